// The mandragora (object type 65): a root that waits hidden in the ground,
// trembles, springs up with a cry, screams a while and sinks back. It does not
// move, and only out of the ground can it be struck or hurt the player. Its
// cells are on the common enemy picture, alike in every field: 0..3 hidden,
// 4..7 springing up, 8..11 screaming, 12..15 sinking, 16 defeated. Game thread
// only.
//
// Placement parameters: p0 drop kind, p1 life, p2 contact damage, p3 the drop's
// extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t { MANDRAGORA_SET = 42 };  // "mandragora.mdd"

enum : int {
    MANDRAGORA_WORK_STEPS = 1,  // the step count of the state
    MANDRAGORA_WORK_WAIT = 2,   // the hidden wait; the scream's direction (0 rising)
    MANDRAGORA_FLOAT_GROUND = 0,  // drawn this far below y: 20 in the ground, 0 out
};

enum : int32_t {
    MANDRAGORA_HIDDEN = 0,
    MANDRAGORA_TREMBLING = 1,
    MANDRAGORA_SPRINGING = 2,
    MANDRAGORA_SCREAMING = 3,
    MANDRAGORA_SINKING = 4,
    MANDRAGORA_DEFEATED = 5,
};

void mandragora_create(Task* t);
bool mandragora_update(Task* t);
void mandragora_post_update(Task* t);
bool mandragora_hit(Task* t);
void mandragora_draw(Task* t);
