/*
 * Moves one swimmer through floating, hurt and defeated, held in t->state. gyojinhonnin_update
 * advances cells and position, while gyojinhonnin_hit lowers the hit points and chooses the hurt
 * or defeated state. The velocity lives in two float slots, so the fling at defeat is only a pair
 * of new values that the same move() applies. Floating and hurt share one counter, which is why
 * each change between them sets it to 0.
 */
#include "creatures/gyojinhonnin.h"

#include "audio/se.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect BODY = {0, 5, 40, 30};
constexpr int32_t FLOAT_CELL_DELAY = 6;
constexpr int32_t HURT_UPDATES = 10;
constexpr float BOB_STEP = 0.01f, BOB_TOP = 0.3f;
constexpr int32_t TURN_STEP = 5, TURN_END = 90;
constexpr float FLING_VX = -3.75f, FLING_VY = -8.0f;
constexpr float DRIFT_STEP = 0.25f, DRIFT_TOP = 1.5f;
constexpr float GONE_ABOVE = 20.0f;  // screen y above which the flung creature ends
constexpr float DROP_Y = 20.0f, DROP_WIDTH = 40.0f;
constexpr float CENTRE = 20.0f;
// The step stays just under 10, so no 10-unit row is stepped over; the offsets run from 29.9 to
// 198.2.
constexpr float SURFACE_FIRST = 29.9f, SURFACE_STEP = 9.9f, SURFACE_LAST = 200.0f;
constexpr uint8_t WATER = 5;
constexpr int SPLASH_SIZE = 40;
constexpr int SOUND_DEFEAT = 8;
constexpr int SOUND_HURT = 29;

const CreatureLook gyojinhonnin_look = {
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 6,
    .float_slots = 2,
    .update = gyojinhonnin_update,
    .after_hit = gyojinhonnin_hit,
    .draw = gyojinhonnin_draw,
    .post_update = gyojinhonnin_register_hitboxes,
};

// The flag chooses how vy changes, not which way the creature travels: y grows downward, so a
// positive vy sinks it. From 0 with the flag at 1, vy takes about 30 updates to reach 0.3; the
// next one only flips the flag.
void bob(Task* t)
{
    float& vy = t->floats[GYOJINHONNIN_FLOAT_VY];
    int32_t& rising = t->work[GYOJINHONNIN_WORK_BOB];
    if (rising == 1) {
        if (vy < BOB_TOP)
            vy += BOB_STEP;
        else
            rising = 0;
    } else if (vy > -BOB_TOP) {
        vy -= BOB_STEP;
    } else {
        rising = 1;
    }
}

// Once out of the water, one splash at the first water surface below.
void look_for_the_surface(Task* t)
{
    if (t->work[GYOJINHONNIN_WORK_LEFT_WATER] != 0)
        return;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (coll_cell_at(sx + CENTRE, sy + CENTRE) == WATER)
        return;
    // Set before the search, so a search that meets no water is not repeated until
    // gyojinhonnin_hit clears the flag.
    t->work[GYOJINHONNIN_WORK_LEFT_WATER] = 1;
    for (float f = SURFACE_FIRST; f <= SURFACE_LAST; f += SURFACE_STEP) {
        const float probe = sy + f;
        if (coll_cell_at(sx + CENTRE, probe) != WATER)
            continue;
        // Snaps to the top of the row: a probe at 237.4 gives 230.
        const float row = float(int32_t(int32_t(probe) / 10) * 10);
        fx_spawn_debris_burst(SPLASH_SIZE, t->depth, t->view, 0, sx, row, t->floats[GYOJINHONNIN_FLOAT_VX],
                              t->floats[GYOJINHONNIN_FLOAT_VY]);
        return;
    }
}

void move(Task* t)
{
    t->x += t->floats[GYOJINHONNIN_FLOAT_VX];
    t->y += t->floats[GYOJINHONNIN_FLOAT_VY];
    look_for_the_surface(t);
}

}  // namespace

void gyojinhonnin_create(Task* t)
{
    creature_init(t, gyojinhonnin_look);
    t->work[GYOJINHONNIN_WORK_HP] = t->ints[1];
}

bool gyojinhonnin_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    counter++;
    switch (t->state) {
    case GYOJINHONNIN_FLOATING:
        if (counter > FLOAT_CELL_DELAY) {
            counter = 0;
            t->anim_seq = t->anim_seq >= 2 ? 0 : uint16_t(t->anim_seq + 1);
        }
        break;
    case GYOJINHONNIN_HURT:
        // After a blow zeroes the counter, ten updates show the hurt cell and the eleventh returns
        // to floating. Bobbing goes on meanwhile.
        if (counter > HURT_UPDATES) {
            counter = 0;
            t->state = GYOJINHONNIN_FLOATING;
            t->anim_seq = 0;
        } else {
            t->anim_seq = GYOJINHONNIN_HURT_CELL;
        }
        break;
    default: {
        // The cell doubles as a once-only mark: sound, drop and the zeroing of life belong to the
        // first defeated update.
        if (t->anim_seq != GYOJINHONNIN_DEAD_CELL) {
            se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
            t->life = 0;
            drop_spawn(t, t->ints[0] & 0xFF, 0, t->ints[3], t->x, t->y + DROP_Y, DROP_WIDTH);
            t->anim_seq = GYOJINHONNIN_DEAD_CELL;
        }
        // The turn reaches 90 degrees in 18 updates. vx climbs from -3.75, passes through 0 after
        // 15 updates and stops at 1.5 after 21, while vy keeps its fling value.
        if (t->work[GYOJINHONNIN_WORK_ANGLE] < TURN_END)
            t->work[GYOJINHONNIN_WORK_ANGLE] += TURN_STEP;
        if (t->floats[GYOJINHONNIN_FLOAT_VX] < DRIFT_TOP)
            t->floats[GYOJINHONNIN_FLOAT_VX] += DRIFT_STEP;
        if (t->y - t->draw_y < GONE_ABOVE) {
            slot_release(t, t->life);
            return false;
        }
        move(t);
        return true;
    }
    }
    bob(t);
    move(t);
    return true;
}

bool gyojinhonnin_hit(Task* t)
{
    // Fading comes before the damage test, so a blow in the same call still leaves the corners at
    // 255.
    if (t->sprite.corner_colours[0][0] != 0)
        for (auto& corner : t->sprite.corner_colours)
            corner[0] = uint8_t(corner[0] - CREATURE_FADE_STEP);
    if (t->damage <= 0)
        return true;
    fx_spawn_hit_spark(t, t->x + BODY.x, t->y + BODY.y, BODY.width, BODY.height, 0);
    for (auto& corner : t->sprite.corner_colours)
        corner[0] = 255;
    int32_t& hp = t->work[GYOJINHONNIN_WORK_HP];
    hp -= t->damage;
    if (hp >= 1) {
        t->state = GYOJINHONNIN_HURT;
        t->work[CREATURE_WORK_TIMER] = 0;
        if (!creature_time_stopped())
            se_play(SOUND_HURT, CREATURE_SOUND_PRIORITY);
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        return true;
    }
    t->state = GYOJINHONNIN_DEFEATED;
    t->floats[GYOJINHONNIN_FLOAT_VX] = FLING_VX;
    t->floats[GYOJINHONNIN_FLOAT_VY] = FLING_VY;
    t->work[GYOJINHONNIN_WORK_ANGLE] = 0;
    // Floating may already have set this flag; clearing it gives the fling its own splash.
    t->work[GYOJINHONNIN_WORK_LEFT_WATER] = 0;
    // Stops further boxes at once, although life stays positive until the first defeated update.
    t->post_update_fn = nullptr;
    if (creature_time_stopped())
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    return true;
}

void gyojinhonnin_register_hitboxes(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[2]);
}

void gyojinhonnin_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(GYOJINHONNIN_SET, t->anim_seq, t, uint16_t(t->work[GYOJINHONNIN_WORK_ANGLE]), 1.0f, 1.0f, 0.0f,
                   0.0f, 0.0f, 0.0f);
}
