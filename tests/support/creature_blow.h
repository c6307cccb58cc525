// A creature's blow on the player where no creature stands: 2 points with the
// hurt flash on the player's east or west half, in the frame after it is asked
// for, the knock-back carrying the player away from that side.
#pragma once

// Makes the task that deals the blows (once a game); false on a full pool.
bool creature_blow_start();
// The next frame's blow, from the east or the west.
void creature_blow_next_frame(bool from_east);
