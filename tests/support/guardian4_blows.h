// A blow of the player's main weapon on guardian 4's eye, for scripted fights
// (tests, tools/field-shot's "blow").
#pragma once
#include <cstdint>

struct Task;

// The running guardian 4's body, or null.
Task* guardian4_running_body();
// The middle of the body's eye box on the screen; false when no body runs or it
// takes no more blows.
bool guardian4_eye_at(float& x, float& y);
// Registers a 10 x 10 attack of the player's main weapon, with a new attack id,
// over the eye; false (nothing registered) when guardian4_eye_at finds none.
// Call it where boxes are registered (a post-update).
bool guardian4_eye_blow(int32_t damage);
// Whether a running task is a tentacle that takes blows (waving or growing
// out): false for one pulled in or sinking, and for any other task.
bool guardian4_tentacle_out(const Task& t);
// The running tentacle in the task pool from index `from` on that takes blows
// (waving or growing out), with its index in *at and where its parts are drawn
// from (screen pixels); null when there is none more.
const Task* guardian4_next_tentacle_out(int from, int* at, float& x, float& y);
// The blow of a scripted fight: while the body settles, one on segment 4 of
// every tentacle still out (so they are beaten and pulled in together); later
// guardian4_eye_blow. False when nothing was struck.
bool guardian4_fight_blow(int32_t damage);
