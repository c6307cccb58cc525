// The running game's device resources: every texture the game holds, released
// when the device is lost and loaded again once it is back.
#pragma once

void game_release_device_resources();
void game_reload_device_resources();
