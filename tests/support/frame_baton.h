// The turns of the running game's thread and a driver that plays it between
// two frames (tools/soak). The game thread runs a frame, then stands in the
// frame hook while the driver reads what the frame left and chooses the next
// keys; the driver's step lets it run one frame and waits until it stands in
// the hook again. The driver reads the game only while the game thread stands
// there, to the end: a game on its way out is not let run again, and a game
// thread that stopped running frames without coming back to the hook is
// waited for until the game has ended. Either way the step throws
// FrameBatonEnded, so that whatever the driver was doing (a walk, a fight)
// stops at once instead of reading on while the game tears itself down.
#pragma once

struct FrameBatonEnded {};

// Game thread, after each frame (app/frame.h's game_frame_hook): stands until
// the driver's next step; returns at once once the driver has let go.
void frame_baton_game_waits();
// The game thread runs no more frames, for good (the game's app_win_main has
// returned): a driver waiting for a frame is told so.
void frame_baton_game_ended();

// Driver: waits until the game thread stands in the hook; false once the game
// has ended without coming there.
bool frame_baton_take();
// Driver, on its turn: one frame (a frame_step_hook). Throws FrameBatonEnded,
// the game thread still standing or gone, when the game is quitting or has
// ended, or when the driver has no turn to give.
void frame_baton_step();
// The game thread never stands in the hook again.
void frame_baton_let_go();

// Start-up state, for tests.
void frame_baton_reset();
