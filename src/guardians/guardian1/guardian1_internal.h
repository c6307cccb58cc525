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
// The state of the body's limb in pointer slot 1..4, while it lives.
void guardian1_set_limb_state(Task* body, int slot, int32_t state);
// A limb's model (pointer slot 1).
AnimInstance* guardian1_limb_model(Task* limb);
// A limb's body while it is the body the limb was made for.
Task* guardian1_body_of(Task* limb);
// The figure's sprite: opaque black on the field texture.
void guardian1_init_sprite(Task* t);
// What the weapon arm, the orb, the thrown weapon and the debris set alike: the
// figure's sprite, the view scroll, depth 8 above the room's base, the layer,
// life 1, orientation 0.
void guardian1_init_object(Task* t, int16_t layer);
// A sound at priority 15 from the centre.
void guardian1_play(int id, float pitch, float volume = 1.0f);
// The body's next action 0..6 from its place, the player's, the lead, the phase,
// the last action and the weapon arm's state and hold flag; clears the hold flag
// where the rules say. 0 with no player to aim at.
int32_t guardian1_decide(Task* body, float scroll_x);
// The defeat mark, then the victory's player action, kept in pointer slot 6.
void guardian1_keep_in_slot6(Task* body, Task* t);
// One frame of the defeat states 8..13; false when the fight is over.
bool guardian1_defeat_update(Task* body, float scroll_x);
