/*
 * Runs a creature as a state machine kept in the task's work and float slots: walk, glow up,
 * charge, slow back to the walk, with defeat as the way out. devil_create derives the speeds from
 * the strength level, devil_update steps the current state, and devil_post_update and devil_draw
 * read the glow level it leaves. Two slots change meaning with the state: DEVIL_WORK_WALKED counts
 * walking updates and later flags the slowing, while DEVIL_WORK_DELAY holds the cell delay and
 * later the pending payout. The shared timer paces both the walking cells and the charge, so it is
 * zeroed between those uses.
 */
#include "creatures/devil.h"

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr CreatureRect DEVIL_FEET = {10, 10, 20, 30};
constexpr CreatureRect DEVIL_BODY = {5, 10, 30, 30};
constexpr float DEVIL_WALK_STEP = 0.23f;    // per strength level + 1
constexpr float DEVIL_CHARGE_STEP = 1.85f;
// The charge loses its surplus speed in 1 / 0.02 = 50 slowing updates. The glow needs 255 / 5 = 51
// to die, so walking speed is reached just before the glow is gone.
constexpr float DEVIL_SLOWING_SHARE = 0.02f;  // of the difference, per frame
constexpr int32_t DEVIL_DELAY_BASE = 9;
constexpr int32_t DEVIL_GLOW_CHECK = 120;  // frames walked before each cell step draws
constexpr int32_t DEVIL_CHARGE_CHECK = 300;
// Taken off a count after a failed draw. The walk's count gains 1 an update, the charge's gains 2,
// so the same 30 delays the charge's next draw by only 15 updates.
constexpr int32_t DEVIL_RETRY = 30;
constexpr int DEVIL_GLOW_DRAW = 5;   // the draw of 10 that starts the glow
constexpr int DEVIL_SLOW_DRAW = 1;   // the draw of 10 that ends the charge
constexpr int32_t DEVIL_GLOW_FULL = 255;
// Must divide DEVIL_GLOW_FULL: 51 steps of 5 land exactly on 255. A step of 4 would go from 252 to
// 256, which fails the full-glow test in devil_post_update and becomes alpha 0 as a uint8_t.
constexpr int32_t DEVIL_GLOW_STEP = 5;
constexpr int32_t DEVIL_RING_TURN = 12;
constexpr int32_t DEVIL_PAYOUT = 255;
constexpr float DEVIL_DROP_Y = 20.0f;
constexpr float DEVIL_DROP_WIDTH = 40.0f;
constexpr float DEVIL_RING_OFFSET = -10.0f;
constexpr float DEVIL_COPY_SIZE = 40.0f;
constexpr int DEVIL_SOUND_GLOW = 78;
constexpr float DEVIL_GLOW_PITCH = -275.0f;
constexpr int DEVIL_SOUND_CHARGE = 158;
constexpr float DEVIL_CHARGE_PITCH = -250.0f;
constexpr int DEVIL_SOUND_DEFEAT = 8;

enum : uint16_t {
    DEVIL_CELL_WALK_LAST = 2,
    DEVIL_CELL_CHARGE = 6,
    DEVIL_CELL_RING = 7,
};

const CreatureLook devil_look = {
    .anim_set = DEVIL_SET,
    .second_look_cell = DEVIL_SECOND_LOOK_CELL,
    .shift_slot = DEVIL_FLOAT_SHIFT,
    .cells_face = true,
    .work_slots = 7,
    .float_slots = 5,
    .update = devil_update,
    .after_hit = devil_hit,
    .draw = devil_draw,
    .post_update = devil_post_update,
};

// The glowing cells follow the glow level; below 51 the cell stays.
void glow_cell(Task* t)
{
    // Serves both directions. On the way down the first step, to 250, already replaces the charge
    // cell with 5, and from 50 down cell 3 stays until the walk resumes.
    const int32_t glow = t->work[DEVIL_WORK_GLOW];
    if (glow > 200)
        t->anim_seq = 5;
    else if (glow > 150)
        t->anim_seq = 4;
    else if (glow > 50)
        t->anim_seq = 3;
}

// A move by the speed; a wall or a ledge turns it round (the cells face both ways).
bool move(Task* t, float speed)
{
    const CreatureRect& f = DEVIL_FEET;
    if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), speed, f.x, f.y, f.width, f.height, 0, 1) ==
        COLL_MOVE_FREE)
        return true;
    // Only the facing changes on a blocked update. walking() then skips its cell step, while
    // charging() ignores the result.
    t->work[CREATURE_WORK_FACING] ^= 1;
    return false;
}

void walking(Task* t)
{
    t->work[DEVIL_WORK_WALKED]++;
    // The move stands first so that it happens on every walking update; the timer only gates the
    // cell step. A step missed through a block comes with the next free move, since the timer
    // keeps running.
    if (!move(t, t->floats[DEVIL_FLOAT_WALK]) || t->work[CREATURE_WORK_TIMER] <= t->work[DEVIL_WORK_DELAY])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    // Right the cells run 2, 1, 0; left 0, 1, 2.
    if (t->work[CREATURE_WORK_FACING])
        t->anim_seq = t->anim_seq == 0 ? uint16_t(DEVIL_CELL_WALK_LAST) : uint16_t(t->anim_seq - 1);
    else
        t->anim_seq = t->anim_seq >= DEVIL_CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
    if (t->work[DEVIL_WORK_WALKED] <= DEVIL_GLOW_CHECK)
        return;
    if (rng_below(10) != DEVIL_GLOW_DRAW) {
        // At level 0 cells step every 10 updates, so a draw failed at a count of 130 leaves 100
        // and the next one comes three steps later, at 130 again.
        t->work[DEVIL_WORK_WALKED] -= DEVIL_RETRY;
        return;
    }
    t->work[DEVIL_WORK_GLOW] = 0;
    t->state = DEVIL_GLOWING_UP;
    t->anim_seq = 0;
    creature_play_pitched(DEVIL_SOUND_GLOW, DEVIL_GLOW_PITCH);
}

void glowing_up(Task* t)
{
    // There is no move in this state: it stands still for 51 updates while the glow climbs, and
    // the 52nd starts the charge.
    if (t->work[DEVIL_WORK_GLOW] < DEVIL_GLOW_FULL) {
        t->work[DEVIL_WORK_GLOW] += DEVIL_GLOW_STEP;
        glow_cell(t);
        return;
    }
    t->floats[DEVIL_FLOAT_SPEED] = t->floats[DEVIL_FLOAT_CHARGE];
    t->work[CREATURE_WORK_TIMER] = 0;
    t->anim_seq = DEVIL_CELL_CHARGE;
    t->state = DEVIL_CHARGING;
    // Zero means "not slowing yet" to charging(). The old walked count left here would end the
    // charge at once.
    t->work[DEVIL_WORK_WALKED] = 0;
    creature_play_pitched(DEVIL_SOUND_CHARGE, DEVIL_CHARGE_PITCH);
}

void charging(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    int32_t& slowing = t->work[DEVIL_WORK_WALKED];
    if (slowing == 0) {
        // devil_update has already advanced this same timer, so it gains 2 an update: the first
        // draw falls on update 151, at 302.
        if (++counter > DEVIL_CHARGE_CHECK) {
            if (rng_below(10) == DEVIL_SLOW_DRAW) {
                slowing = 1;
                counter = 0;
            } else {
                counter -= DEVIL_RETRY;
            }
        }
    } else {
        float& speed = t->floats[DEVIL_FLOAT_SPEED];
        speed -= t->floats[DEVIL_FLOAT_SLOWING];
        // The glow lasts one update longer than the surplus speed, so without this limit the last
        // subtraction would go below the walk.
        if (speed < t->floats[DEVIL_FLOAT_WALK])
            speed = t->floats[DEVIL_FLOAT_WALK];
        if (t->work[DEVIL_WORK_GLOW] > 0) {
            t->work[DEVIL_WORK_GLOW] -= DEVIL_GLOW_STEP;
            glow_cell(t);
        } else {
            speed = t->floats[DEVIL_FLOAT_WALK];
            t->anim_seq = 0;
            t->state = DEVIL_WALKING;
            counter = 0;
        }
    }
    move(t, t->floats[DEVIL_FLOAT_SPEED]);
}

}  // namespace

void devil_create(Task* t)
{
    creature_init(t, devil_look);
    const int32_t n = t->ints[2];
    // The timer has to exceed this, so level 0 changes cell every 10 updates and level 9 or more
    // on every update.
    t->work[DEVIL_WORK_DELAY] = DEVIL_DELAY_BASE - n;
    t->work[DEVIL_WORK_COPY_ALPHA] = 255;
    t->floats[DEVIL_FLOAT_WALK] = float(n + 1) * DEVIL_WALK_STEP;
    t->floats[DEVIL_FLOAT_CHARGE] = float(n + 1) * DEVIL_CHARGE_STEP;
    t->floats[DEVIL_FLOAT_SPEED] = t->floats[DEVIL_FLOAT_WALK];
    // At level 0 this is (1.85 - 0.23) x 0.02 = 0.0324 a frame.
    t->floats[DEVIL_FLOAT_SLOWING] = (t->floats[DEVIL_FLOAT_CHARGE] - t->floats[DEVIL_FLOAT_WALK]) * DEVIL_SLOWING_SHARE;
    t->floats[DEVIL_FLOAT_COPY_SCALE] = 1.0f;
}

bool devil_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    if (t->work[DEVIL_WORK_GLOW] > 0) {
        int32_t& angle = t->work[DEVIL_WORK_ANGLE];
        angle += DEVIL_RING_TURN;
        // 360 itself is kept; the next turn makes 372, which becomes 12.
        if (angle > 360)
            angle -= 360;
    }
    switch (t->state) {
    case DEVIL_WALKING:
        walking(t);
        return true;
    case DEVIL_GLOWING_UP:
        glowing_up(t);
        return true;
    case DEVIL_CHARGING:
        charging(t);
        return true;
    default: {
        // devil_hit leaves 255 in the delay slot. Clearing it here makes the drop, the sound and
        // the first fade step happen once only.
        const bool first = t->work[DEVIL_WORK_DELAY] == DEVIL_PAYOUT;
        if (first) {
            t->work[DEVIL_WORK_DELAY] = 0;
            drop_spawn(t, t->ints[1], 0, t->ints[5], t->x, t->y + DEVIL_DROP_Y, DEVIL_DROP_WIDTH);
        }
        const bool lives = creature_glow_fade_step(t, first, t->work[DEVIL_WORK_COPY_ALPHA],
                                                   t->floats[DEVIL_FLOAT_COPY_SCALE]);
        if (first)
            se_play(DEVIL_SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
        return lives;
    }
    }
}

void devil_post_update(Task* t)
{
    // Once defeated it registers no boxes, so the fading body neither hurts nor takes hits.
    if (t->life <= 0)
        return;
    obj_refresh_scroll(t);
    const CreatureRect& b = DEVIL_BODY;
    const float x = t->x - t->draw_x + b.x, y = t->y - t->draw_y + b.y;
    // At full glow weapons clang on it.
    const int32_t category = t->work[DEVIL_WORK_GLOW] == DEVIL_GLOW_FULL ? HITBOX_WEAPON_TARGET : HITBOX_CREATURE_BODY;
    // Two boxes share one rectangle: this one receives blows and carries no damage, the next one
    // deals p4 to whoever touches it.
    hitbox_add(0, t, x, y, b.width, b.height, 0, category);
    hitbox_add(0, t, x, y, b.width, b.height, t->ints[4], HITBOX_CREATURE_ATTACK);
}

bool devil_hit(Task* t)
{
    const bool guarded = t->attack_hit == 1;
    const HitRule rule = {
        .spark = DEVIL_BODY,
        .guard_sound = true,
        // A blow on the guard box costs nothing.
        .before_damage = [](Task* self, int32_t damage) { return self->attack_hit == 1 ? 0 : damage; },
        .dying_state = DEVIL_DEFEATED,
        .defeat_kind = -1,
    };
    // before_damage turns a guarded blow into 0, so the spark is spawned here for the guard case.
    if (guarded) {
        const CreatureRect& b = DEVIL_BODY;
        fx_spawn_hit_spark(t, t->x + b.x, t->y + b.y, b.width, b.height, 0);
    }
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[DEVIL_WORK_DELAY] = DEVIL_PAYOUT;
    }
    return true;
}

void devil_draw(Task* t)
{
    const float u = t->floats[DEVIL_FLOAT_SHIFT], v = t->floats[DEVIL_FLOAT_SHIFT + 1];
    gx_set_blend_preset(4);
    if (t->state <= DEVIL_CHARGING) {
        const int32_t glow = t->work[DEVIL_WORK_GLOW];
        if (glow > 0)
            creature_draw_cell_alpha(t, DEVIL_SET, DEVIL_CELL_RING, uint16_t(t->work[DEVIL_WORK_ANGLE]), 1.0f, u, v,
                                     DEVIL_RING_OFFSET, DEVIL_RING_OFFSET, uint8_t(glow));
        anim_draw_cell(DEVIL_SET, t->anim_seq, t, 0, 1.0f, 1.0f, u, v, 0.0f, 0.0f);
        return;
    }
    anim_draw_cell(DEVIL_SET, t->anim_seq, t, 0, 1.0f, 1.0f, u, v, 0.0f, 0.0f);
    const float s = t->floats[DEVIL_FLOAT_COPY_SCALE];
    // Keeps the growing copy centred on the 40-unit cell: at scale 1.5 it is 60 wide, and (40 -
    // 60) / 2 = -10 shifts it back by half the growth.
    const float offset = (DEVIL_COPY_SIZE - DEVIL_COPY_SIZE * s) / 2.0f;
    creature_draw_cell_alpha(t, DEVIL_SET, t->anim_seq, 0, s, u, v, offset, offset,
                             uint8_t(t->work[DEVIL_WORK_COPY_ALPHA]));
}
