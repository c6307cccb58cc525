// The beams' chain of contact boxes.
#include "guardians/guardian7/guardian7.h"

#include "core/task.h"
#include "world/hitbox.h"
#include "world/room.h"

namespace {
// Covers a beam's line on the screen with small damaging boxes, from its start to its tip, reading
// everything but the scroll from the beam task's slots.
constexpr float BEAM_BOX_STEP = 10.0f;
constexpr float BEAM_BOX_WIDTH = 7.0f;
constexpr float BEAM_BOX_HEIGHT = 8.0f;
constexpr float BEAM_BOX_HALF = 4.0f;

void beam_box(Task* t, float x, float y)
{
    hitbox_add(0, t, x - BEAM_BOX_HALF, y - BEAM_BOX_HALF, BEAM_BOX_WIDTH, BEAM_BOX_HEIGHT,
               t->ints[GUARDIAN7_BEAM_INT_DAMAGE], HITBOX_CREATURE_ATTACK);
}
}  // namespace

void guardian7_beam_register_hitboxes(Task* t)
{
    const float length = t->floats[GUARDIAN7_BEAM_FLOAT_LENGTH];
    if (length <= 0.0f)
        return;
    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    const float x0 = t->floats[GUARDIAN7_BEAM_FLOAT_START_X] - scroll_x;
    const float y0 = t->floats[GUARDIAN7_BEAM_FLOAT_START_Y] - scroll_y;
    const float dx = t->floats[GUARDIAN7_BEAM_FLOAT_DIR_X], dy = t->floats[GUARDIAN7_BEAM_FLOAT_DIR_Y];
    for (float d = 0.0f; d < length; d += BEAM_BOX_STEP)
        beam_box(t, x0 + d * dx, y0 + d * dy);
    // The loop stops short of the length, so this box alone marks the tip: a length of 20 gives
    // boxes at 0, 10 and 20, with none doubled.
    beam_box(t, x0 + length * dx, y0 + length * dy);
}
