// The weapon that holds a scripted blow of the player's main weapon, as a swing's
// attack object holds the player's own: the hit pass tells a box's owner what
// the box struck through its damage field, which on the player would read as a
// hit and knock it back. Every scripted blow (the fight helpers, the runs'
// strikers, tools/field-shot) registers its boxes through here.
#pragma once
#include <cstdint>

struct Task;

// The attribute of the main weapon's boxes: the first weapon's bit.
constexpr int32_t SCRIPTED_MAIN_WEAPON = 0x1;

// The stand-in weapon of this frame's blows: made on the player's list by the
// first blow that needs it, and ended by its after-hit in the first frame that
// brings it no box. Null (nothing to hold a blow) without a player or with the
// task pool full.
Task* scripted_weapon();
// Registers a main-weapon box of `damage` at (x, y), width x height in screen
// coordinates, with a new attack id, held by the stand-in weapon; false
// (nothing registered) when there is no weapon. Call it where boxes are
// registered (a post-update).
bool scripted_blow(int32_t damage, float x, float y, float width, float height);
// The same with the attack id given: several boxes of one blow share it, so a
// creature met by two of them is struck once.
bool scripted_blow_with_id(int32_t attack_id, int32_t damage, float x, float y, float width, float height);
