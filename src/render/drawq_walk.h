// The draw-queue walk: once per frame, every queued task's draw callback in
// depth order inside the scene, then the present. Game thread only.
#pragma once

// Sorts the queue, draws it and presents; a present that finds the device lost
// releases the device's resources. Then the queue is empty and the capture
// buffers nobody keeps are freed.
void drawq_render_frame();

// Frees the capture buffers whose keep bit is clear.
void game_free_deferred_buffers();

// The running game's own device resources (the world's pictures, the texts, the
// system textures), released when a present finds the device lost. The game
// installs its release at start-up (game_install_callbacks); unset, only the
// renderer's own resources are released.
extern void (*drawq_release_game_resources)();
