// Guardian fights on the object bench: the guardian room of a slot entered from a
// stand-in gate, and the player's blows on a guardian's boxes.
#pragma once

#include <cstdint>
#include <vector>

struct MddFileDesc;
struct ObjectBench;
struct Task;

// A guardian bench's start: the bench up (device 0: none, 1: the recording
// executor, 2: the OpenGL one, headless), the guardian frame's room depths, the
// effect sheets and the guardian's sets first..last from its demo writer. False
// when the bench could not start.
bool guardian_bench_start(ObjectBench& bench, int device, uint16_t first, uint16_t last,
                          MddFileDesc (*set)(uint16_t));

// Enters the guardian room of `slot` from a gate on list 16 holding the
// guardian's p0.. (the gate's ints 1..) and the exit table (ints 24..31, -1
// unless given), gives the field a plain 64 x 64 picture (entering released
// the field's), then steps until the room's controller has made the guardian;
// the gate through `gate` when asked. Null when no guardian came within 200 frames.
Task* guardian_bench_enter(ObjectBench& bench, int32_t slot, const std::vector<int32_t>& params,
                           const std::vector<int32_t>& exits = {-1, -1, -1, -1, -1, -1, -1, -1},
                           Task** gate = nullptr);

// One blow of the player's main weapon, 10 x 10 over the middle of the room
// rectangle, struck in the next frame, with the attack id given.
void guardian_bench_strike(ObjectBench& bench, float x, float y, float w, float h, int32_t damage, int32_t attack_id);
