// The player's end sequences: the death poses, the timed pose sequences of
// drowning and the slow sinking deaths, each leading to a new game state and
// the game-over screen. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// Sequence kinds (the creation int).
enum : int32_t {
    SEQUENCE_DEATH = 0,
    SEQUENCE_DROWN = 1,       // the first water kind
    SEQUENCE_DROWN_DEEP = 2,  // the second water kind
    SEQUENCE_SINK_DOWN = 3,
    SEQUENCE_SINK_ASIDE = 4,
    SEQUENCE_FINAL_WAIT = 100,  // what the pose sequences 1 and 2 end in
};

// Task slots of the sequence (its step is the task's state, its pose frame anim_seq).
enum : int {
    SEQUENCE_INT_KIND = 0,
    SEQUENCE_WORK_FRAMES = 0,
    SEQUENCE_WORK_DONE = 1,
    SEQUENCE_WORK_STEP_INDEX = 2,
    SEQUENCE_WORK_HOLDS = 3,  // work[3..11]: the hold lengths of step indices 3..11
};

// Flag-word bits of the sequences.
enum : uint32_t {
    FW0_SEQUENCE_ENDING = 0x10000,  // word 0: the sequence reached its end
    FW4_SINKING_DOWN = 0x40,        // word 4
    FW4_SINKING = 0x80,             // word 4
};

// Creation callback (task list 4; int: the kind 0..4).
void player_sequence_create(Task* task);
bool player_sequence_update(Task* task);
// After-hit: once the sequence is done, a new game state and the game-over screen.
bool player_sequence_end(Task* task);
