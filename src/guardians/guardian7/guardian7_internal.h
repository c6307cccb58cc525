// What guardian 7's files share among themselves. Game thread only.
#pragma once
#include <cstdint>

struct AnimInstance;
struct RoomMap;
struct Task;

constexpr float GUARDIAN7_PI = 3.14159265358979f;

AnimInstance* guardian7_model(const Task* body);
// trunc(f0 x k) frames, at least 1: a length or a divisor.
int32_t guardian7_frames(float f0, float k);
// The next key of the sequence (key 0 after the last) and its tween at the speed.
void guardian7_next_key(AnimInstance* model, float speed);
// "Play on": once the tween is complete, the next key.
void guardian7_play_on(AnimInstance* model, float speed);
// The body's states drawn with the tint subtracted: asleep, waking and landing,
// rising and high, the defeat, and the return until it lands.
bool guardian7_subtracts(const Task* body);
// Room n of the current guardian map, or null when the map lacks it.
const RoomMap* guardian7_map_room(int n);
// Every layer of the room, last first, about the screen point, into the caller's
// open quad batch (as many quads as guardian7_room_tiles counts).
void guardian7_draw_room_layers(Task* task, const RoomMap* room, float cx, float cy, float angle, float scale);
