/*
 * Lets an unseen rectangle of the room react to being struck. Creation turns the placement's ints
 * into a box and a counter, and the update offers that box for hitting only while the flag
 * conditions hold. The after-hit callback then sifts a blow by damage, direction and weapon, in
 * that order, before it spends the counter. The counter stays in the task's work words between
 * blows and is reloaded once the actions have run.
 */
#include "gimmicks/weapon_switch.h"

#include <cmath>

#include "audio/se.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

enum : int {
    F_LEFT = 0,
    F_TOP = 1,
    F_WIDTH = 2,
    F_HEIGHT = 3,
    CELL = 20,
    SCREEN_W = 640,
    SCREEN_H = 480,
    ANY_DIRECTION = 4,
    SPARK_REJECTED = 0,
    SPARK_ACCEPTED = 1,
    FEEDBACK_FULL = 1,
    MODE_PAIRS = 1,
    DUST_GREY = 127,
};

enum : uint32_t {
    BLOCK_BLOW = 0x200000,
    PLAYER_SIDE = 0x80FF,
    OTHER_SIDE = 0x7F00,
};

constexpr float RAD_TO_DEG = 180.0f / 3.14159265358979f;

// The spark lands on the rectangle in the object's own (room) frame.
void switch_spark(Task* t, uint8_t kind)
{
    fx_spawn_hit_spark(t, t->floats[F_LEFT] + t->draw_x, t->floats[F_TOP] + t->draw_y, t->floats[F_WIDTH],
                       t->floats[F_HEIGHT], kind);
}

// The travel direction of the blow in degrees; false for a blow that names no side.
bool switch_blow_degrees(const Task* t, float* degrees)
{
    // The player's bits are tested first, so a blow carrying bits of both groups is measured from
    // the player's position and not from its own hit angle.
    if (t->hit_kind & PLAYER_SIDE) {
        const Task* p = gim_player();
        if (!p)
            return false;
        const float cx = t->floats[F_LEFT] + t->draw_x + t->floats[F_WIDTH] * 0.5f;
        const float cy = t->floats[F_TOP] + t->draw_y + t->floats[F_HEIGHT] * 0.5f;
        // Y grows downward, so a player straight above the centre gives 90 degrees, code 0 (down).
        // One straight below gives -90, which becomes 270, code 2 (up).
        float d = std::atan2(cy - (p->base_y + 24.0f), cx - (p->base_x + 20.0f)) * RAD_TO_DEG;
        if (d < 0.0f)
            d += 360.0f;
        *degrees = d;
        return true;
    }
    if (t->hit_kind & OTHER_SIDE) {
        *degrees = t->hit_angle;
        return true;
    }
    return false;
}

}  // namespace

int gim_weapon_switch_direction_code(float degrees)
{
    // Dropping the fraction closes the gaps between the ranges: 135.7 becomes 135 and still counts
    // as down, while 45.9 becomes 45 and falls through to right.
    const int d = int(degrees);
    if (d >= 46 && d <= 135)
        return 0;
    if (d >= 136 && d <= 225)
        return 1;
    if (d >= 226 && d <= 315)
        return 2;
    return 3;
}

bool gim_weapon_switch_accepts(int32_t filter, uint32_t hit_kind)
{
    // Filters 0 to 15 test a single bit, so filter 3 accepts a blow carrying 0x8. Filters 16 to 18
    // take a whole byte or both low bytes, and other numbers refuse every blow.
    if (filter >= 0 && filter <= 15)
        return (hit_kind & (1u << filter)) != 0;
    switch (filter) {
    case 16: return (hit_kind & 0x00FFu) != 0;
    case 17: return (hit_kind & 0xFF00u) != 0;
    case 18: return (hit_kind & 0xFFFFu) != 0;
    default: return false;
    }
}

void gim_weapon_switch_create(Task* t)
{
    // The remainder leaves the position within one screen: an x of 1300 becomes 20.
    t->floats[F_LEFT] = float(int32_t(t->x) % SCREEN_W);
    t->floats[F_TOP] = float(int32_t(t->y) % SCREEN_H);
    t->floats[F_WIDTH] = float(t->ints[WEAPON_SWITCH_P_WIDTH] * CELL);
    t->floats[F_HEIGHT] = float(t->ints[WEAPON_SWITCH_P_HEIGHT] * CELL);
    t->work[WEAPON_SWITCH_WORK_COUNTER] = t->ints[WEAPON_SWITCH_P_COUNTER];
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = gim_weapon_switch_update;
    t->after_hit_fn = gim_weapon_switch_after_hit;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_weapon_switch_update(Task* t)
{
    // Without its box a failing switch cannot be struck at all this frame.
    if (flag_run_conditions(t))
        hitbox_add(0, t, t->floats[F_LEFT], t->floats[F_TOP], t->floats[F_WIDTH], t->floats[F_HEIGHT], 0,
                   HITBOX_CREATURE_BODY);
    return true;
}

bool gim_weapon_switch_after_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    obj_refresh_scroll(t);
    if (t->hit_kind == BLOCK_BLOW)
        return true;
    const int32_t* p = t->ints;
    // A value of 4 or more skips the direction test. A blow from the wrong side ends here
    // silently, without the rejection spark, sound or actions.
    if (p[WEAPON_SWITCH_P_DIRECTION] < ANY_DIRECTION) {
        float degrees = 0.0f;
        if (!switch_blow_degrees(t, &degrees) ||
            gim_weapon_switch_direction_code(degrees) != p[WEAPON_SWITCH_P_DIRECTION])
            return true;
    }

    const bool feedback = p[WEAPON_SWITCH_P_FEEDBACK] > 0;
    if (!gim_weapon_switch_accepts(p[WEAPON_SWITCH_P_WEAPON], t->hit_kind)) {
        if (feedback)
            switch_spark(t, SPARK_REJECTED);
        if (p[WEAPON_SWITCH_P_SOUND_REJECTED] >= 0)
            se_play(p[WEAPON_SWITCH_P_SOUND_REJECTED], GIM_SE_PRIORITY);
        if (p[WEAPON_SWITCH_P_MODE] != 0) {
            flag_apply(flag_action_at(t, 1));
            flag_apply(flag_action_at(t, 3));
        }
        return true;
    }

    if (feedback)
        switch_spark(t, SPARK_ACCEPTED);
    if (p[WEAPON_SWITCH_P_SOUND_ACCEPTED] >= 0)
        se_play(p[WEAPON_SWITCH_P_SOUND_ACCEPTED], GIM_SE_PRIORITY);
    int32_t& counter = t->work[WEAPON_SWITCH_WORK_COUNTER];
    // The counter loses one per blow or the blow's whole damage. From 3, two blows of damage 2
    // give 1 and then -1, which fires.
    counter -= p[WEAPON_SWITCH_P_COUNT_BLOWS] != 0 ? 1 : t->damage;
    if (counter < 1) {
        if (p[WEAPON_SWITCH_P_MODE] == MODE_PAIRS) {
            flag_apply(flag_action_at(t, 0));
            flag_apply(flag_action_at(t, 2));
        } else {
            // Actions 0..3 in order, up to the first the placement lacks.
            for (int i = 0; i < 4 && i < flag_action_count(t); i++)
                flag_apply(flag_action_at(t, i));
        }
        // The reload starts from the full count, so damage beyond zero is not carried into the
        // next round.
        counter = p[WEAPON_SWITCH_P_COUNTER];
    } else if (p[WEAPON_SWITCH_P_FEEDBACK] == FEEDBACK_FULL) {
        const float w = t->floats[F_WIDTH], h = t->floats[F_HEIGHT];
        fx_spawn_burst_particles(t->list, t->view, p[WEAPON_SWITCH_P_BURST_CLASS], t->x, t->y, w, h);
        fx_spawn_dust_cloud(t->list, t->view, p[WEAPON_SWITCH_P_DUST_CLASS], t->x, t->y, w, h, DUST_GREY, DUST_GREY,
                            DUST_GREY);
    }
    return true;
}
