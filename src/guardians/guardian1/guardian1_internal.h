// What guardian 1's files share beyond its interface. Game thread only.
#pragma once
#include <cstdint>

struct AnimInstance;
struct Task;

enum : int16_t {
    GUARDIAN1_LIMB_LIST = 4,
};

// The body's limb in pointer slot 1..4 while it lives, else null (also for the
// inert record of a full pool).
Task* guardian1_limb(Task* body, int slot);
// A limb's model (pointer slot 1).
AnimInstance* guardian1_limb_model(Task* limb);
// A limb's body while it is the body the limb was made for.
Task* guardian1_body_of(Task* limb);
// The figure's sprite: opaque black on the field texture.
void guardian1_init_sprite(Task* t);
// The body's next action 0..6 from its place, the player's, the lead, the phase,
// the last action and the weapon arm's state and hold flag; clears the hold flag
// where the rules say. 0 with no player to aim at.
int32_t guardian1_decide(Task* body, float scroll_x);
