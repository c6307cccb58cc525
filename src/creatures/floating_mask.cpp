/*
 * Moves a hovering enemy and its shot. The mask steers an anchor and is placed on it with two sine
 * swings added, so steering, height easing and recoil act on the anchor. The spit stage ties the
 * rest together: it selects the mouth picture, fires the shot, switches the movement from steering
 * to recoil, and lets the spit end once the recoil has died out. One timer, raised at each update,
 * serves both the wait between spits and the stages.
 */
#include "creatures/floating_mask.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TOP_SPEED = 1.12f;
constexpr float PUSH = 0.45f;
constexpr float COAST = 0.75f;
constexpr float RECOIL_EASE = 0.125f;
constexpr float NEAR = 200.0f, FAR = 400.0f;
constexpr float HEIGHT_EASE = 0.0125f;
constexpr float MIDDLE = 30.0f, PLAYER_MIDDLE = 20.0f, HALF_WIDTH = 20.0f;
constexpr float VIEW_MIDDLE = 320.0f, VIEW_LEFT_BAND = 240.0f, VIEW_RIGHT_BAND = 400.0f;
constexpr float TURN_A = 2.0f, TURN_B = 6.0f;
constexpr float SWING_X = 20.0f, SWING_Y = 40.0f;
constexpr float MAX_SCREEN_X = 600.0f, MAX_SCREEN_Y = 420.0f;
constexpr int FADE_IN = 5;
constexpr int32_t LOOK_AFTER = 10;
constexpr int32_t STAGE_FRAMES = 4;
constexpr int32_t STAGE_MOUTH = 3, STAGE_FIRE = 5;
constexpr CreatureRect BODY = {4, 6, 32, 54};
constexpr float SHOT_Y = 24.0f, SHOT_X = 20.0f;
constexpr int SOUND_SPIT = 149;
constexpr float SOUND_SPIT_PITCH = 200.0f;
constexpr float SHOT_SPEED = 0.85f;
constexpr CreatureRect SHOT_BOX = {2, 8, 36, 18};

const CreatureLook mask_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .life_param = 2,
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = 6,
    .update = mask_update,
    .after_hit = mask_hit,
    .draw = mask_draw,
    .post_update = mask_post_update,
};

const CreatureLook shot_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .float_slots = 1,
    .update = mask_shot_update,
    .after_hit = fx_update_until_end_request,
    .draw = mask_shot_draw,
    .post_update = mask_shot_post_update,
};

float wrap(float degrees)
{
    return degrees > 360.0f ? degrees - 360.0f : degrees;
}

float sin_degrees(float degrees)
{
    return std::sin(degrees * (PI / 180.0f));
}

// The anchor's velocity by the distance across from the player.
void steer(Task* t, float& vel)
{
    // dx is negative with the mask left of the player. Beyond 400 px it is pushed closer, from 200
    // to 400 the speed loses a quarter each update, and nearer than 200 it is pushed away. With p0
    // = 0 the speed builds up from rest as 0.45, 0.90, then the cap of 1.12.
    const float top = t->floats[MASK_FLOAT_TOP_SPEED];
    const float ax = t->floats[MASK_FLOAT_ANCHOR_X];
    const float dx = ax - player_ref->base_x;
    const float s = ax + HALF_WIDTH - t->draw_x;
    const float player_s = player_ref->base_x - t->draw_x + PLAYER_MIDDLE;
    const auto right = [&] { vel = std::min(vel + PUSH, top); };
    const auto left = [&] { vel = std::max(vel - PUSH, -top); };
    // A close mask near the screen edge, with the player in the same half, has little room to back
    // off and is pushed across the player instead: s = 150 and player_s = 200 send it right.
    if (dx < -FAR)
        right();
    else if ((dx >= -FAR && dx <= -NEAR) || (dx >= NEAR && dx <= FAR))
        vel *= COAST;
    else if (dx < 0.0f)
        (s < VIEW_LEFT_BAND && player_s < VIEW_MIDDLE) ? right() : left();
    else if (dx < NEAR)
        (s > VIEW_RIGHT_BAND && player_s > VIEW_MIDDLE - 1.0f) ? left() : right();
    else
        left();
}

// Both the position and the anchor move by the same amount.
void keep_in_view(Task* t)
{
    // Moving just the position would be undone when the next update places the mask from its
    // anchor again. A screen x of -5 adds 5 to both, which keeps the swing offset intact.
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    float mx = 0.0f, my = 0.0f;
    if (sx < 0.0f)
        mx = -sx;
    else if (sx > MAX_SCREEN_X)
        mx = MAX_SCREEN_X - sx;
    if (sy < 0.0f)
        my = -sy;
    else if (sy > MAX_SCREEN_Y)
        my = MAX_SCREEN_Y - sy;
    t->x += mx;
    t->floats[MASK_FLOAT_ANCHOR_X] += mx;
    t->y += my;
    t->floats[MASK_FLOAT_ANCHOR_Y] += my;
}

bool player_to_the_right(const Task* t)
{
    return player_ref->base_x + PLAYER_MIDDLE > t->x + HALF_WIDTH;
}

void hovering(Task* t)
{
    mask_hover_move(t);
    int32_t& face = t->work[MASK_WORK_FACE_TIMER];
    face++;
    const bool mirrored = (t->orient & CREATURE_MIRROR) != 0;
    // The plain face lasts 11 updates, then the mask looks toward the player's side. When the
    // player crosses over, it passes through the plain face again before looking the other way.
    if (t->anim_seq != MASK_CELL_LOOKING) {
        if (face > LOOK_AFTER) {
            face = 0;
            t->anim_seq = MASK_CELL_LOOKING;
            t->orient = player_to_the_right(t) ? CREATURE_MIRROR : 0;
        }
    } else if (mirrored != player_to_the_right(t) && face > LOOK_AFTER) {
        t->anim_seq = MASK_CELL_FACE;
        face = 0;
        t->orient = 0;
    }
    // The spit timer goes on counting while the mask turns or the player is not in front, so an
    // overdue spit starts as soon as the look lines up. With equal x it waits.
    if (t->work[MASK_WORK_SPIT_TIMER] <= t->ints[4] || t->anim_seq != MASK_CELL_LOOKING)
        return;
    const bool right = (t->orient & CREATURE_MIRROR) != 0;
    if ((right && t->x < player_ref->base_x) || (!right && t->x > player_ref->base_x)) {
        t->work[MASK_WORK_SPIT_TIMER] = 0;
        t->work[MASK_WORK_SPIT_RIGHT] = right ? 1 : 0;
        t->state = MASK_SPITTING;
        t->work[MASK_WORK_SPIT_STAGE] = STAGE_MOUTH;
    }
}

void spit(Task* t)
{
    const bool right = t->work[MASK_WORK_SPIT_RIGHT] != 0;
    // mask_shot_create reads these as ints 0, 1 and 2, so the order of the pushes matters.
    task_push_int(t->work[MASK_WORK_SPIT_RIGHT]);
    task_push_int(t->ints[5]);
    task_push_int(t->ints[6]);
    creature_spawn_at(right ? t->x + SHOT_X : t->x - SHOT_X, t->y + SHOT_Y);
    const float top = t->floats[MASK_FLOAT_TOP_SPEED];
    // The recoil starts at top speed against the shot; from this stage on mask_hover_move just
    // lowers it.
    t->floats[MASK_FLOAT_VELOCITY] = right ? -top : top;
    slot_spawn(t->list, mask_shot_create)->view = t->view;
    se_play_entry(se_entry_for_id(SOUND_SPIT), SOUND_SPIT, CREATURE_SOUND_PRIORITY, 1.0f, SOUND_SPIT_PITCH, 0.5f);
}

void spitting(Task* t)
{
    mask_hover_move(t);
    int32_t& stage = t->work[MASK_WORK_SPIT_STAGE];
    // Each step takes 5 updates, so the shot leaves 10 updates after the mouth appears.
    if (t->work[MASK_WORK_SPIT_TIMER] > STAGE_FRAMES) {
        t->work[MASK_WORK_SPIT_TIMER] = 0;
        if (++stage == STAGE_FIRE)
            spit(t);
    }
    // The exact comparison works because the recoil is clamped to 0.0f. From 1.12 it takes 9
    // updates to get there.
    if (stage > STAGE_FIRE && t->floats[MASK_FLOAT_VELOCITY] == 0.0f) {
        stage = 0;
        t->work[MASK_WORK_SPIT_TIMER] = 0;
        t->state = MASK_HOVERING;
    }
}

}  // namespace

void mask_create(Task* t)
{
    creature_init(t, mask_look);
    t->floats[MASK_FLOAT_TOP_SPEED] = float(t->ints[0] + 1) * TOP_SPEED;
    t->floats[MASK_FLOAT_ANCHOR_X] = t->x;
    t->floats[MASK_FLOAT_ANCHOR_Y] = t->y;
    const int r = rng_below(5);
    // Draws 0 and 1 give phases 180 and 0, draw 2 gives 180 and 180, the others 0 and 0. The sine
    // is practically 0 at both angles, so the hover starts at the spawn point without a jump.
    t->floats[MASK_FLOAT_PHASE_A] = r <= 2 ? 180.0f : 0.0f;
    t->floats[MASK_FLOAT_PHASE_B] = r == 2 ? 180.0f : 0.0f;
}

void mask_hover_move(Task* t)
{
    float& vel = t->floats[MASK_FLOAT_VELOCITY];
    float& ax = t->floats[MASK_FLOAT_ANCHOR_X];
    float& ay = t->floats[MASK_FLOAT_ANCHOR_Y];
    float& a = t->floats[MASK_FLOAT_PHASE_A];
    float& b = t->floats[MASK_FLOAT_PHASE_B];
    // During the recoil the sideways swing and the height easing stand still; the vertical swing
    // goes on.
    if (t->work[MASK_WORK_SPIT_STAGE] >= STAGE_FIRE) {
        ax += vel;
        vel = vel > 0.0f ? std::max(vel - RECOIL_EASE, 0.0f) : std::min(vel + RECOIL_EASE, 0.0f);
    } else {
        steer(t, vel);
        ax += vel;
        // Closes 1/80 of the gap between the two middles: 80 px apart, the anchor moves 1 px.
        ay = ay + MIDDLE + HEIGHT_EASE * (player_ref->base_y + PLAYER_MIDDLE - (ay + MIDDLE)) - MIDDLE;
        a = wrap(a + TURN_A);
    }
    b = wrap(b + TURN_B);
    t->x = ax + SWING_X * sin_degrees(a);
    t->y = ay + SWING_Y * sin_degrees(b);
    keep_in_view(t);
}

bool mask_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[MASK_WORK_SPIT_TIMER]++;
    switch (t->state) {
    case MASK_FADING_IN:
        // Alpha climbs from 0 in 51 steps of 5, and mask_post_update registers no boxes meanwhile.
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(std::min(c[3] + FADE_IN, 255));
        if (creature_alpha(t) == 255) {
            t->work[MASK_WORK_SPIT_TIMER] = 0;
            t->anim_seq = MASK_CELL_FACE;
            t->state = MASK_HOVERING;
        }
        return true;
    case MASK_HOVERING:
        // Without a valid player the mask stands still, since its movement reads the player's
        // position. The spit timer still counts.
        if (player_ref_valid && player_ref)
            hovering(t);
        return true;
    case MASK_SPITTING:
        if (player_ref_valid && player_ref)
            spitting(t);
        return true;
    default:
        return creature_dying_step(t, creature_alpha(t) == 255);
    }
}

void mask_post_update(Task* t)
{
    if (t->life > 0 && t->state != MASK_FADING_IN)
        creature_register_pair(t, BODY, t->ints[3]);
}

bool mask_hit(Task* t)
{
    const HitRule rule = {.spark = BODY,
                          .ignore_block = true,
                          .dying_state = MASK_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 33.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[7]};
    // The drawing goes by the stage and not the state, so a mask defeated in mid-spit would
    // otherwise fade with its mouth still drawn.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[MASK_WORK_SPIT_STAGE] = 0;
    return true;
}

void mask_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(MASK_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    switch (t->work[MASK_WORK_SPIT_STAGE]) {
    case 3:
        anim_draw_cell(MASK_SET, 3, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 25.0f);
        break;
    case 4:
        anim_draw_cell(MASK_SET, 4, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, t->work[MASK_WORK_SPIT_RIGHT] ? 8.0f : 0.0f, 15.0f);
        break;
    case 5:
        anim_draw_cell(MASK_SET, 5, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 15.0f);
        break;
    default:
        break;
    }
}

// ---- the shot ----

void mask_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->floats[0] = float(t->ints[1] + 1) * SHOT_SPEED;
    t->orient = t->ints[0] == 1 ? CREATURE_MIRROR : 0;
}

bool mask_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    const bool right = t->ints[0] == 1;
    t->x += right ? t->floats[0] : -t->floats[0];
    const float sx = t->x - t->draw_x;
    // The shot ends once it passes the edge it flies toward; the opposite edge is not tested.
    return right ? sx <= MAX_SCREEN_X : sx >= 0.0f;
}

void mask_shot_post_update(Task* t)
{
    creature_register_shot_box(t, SHOT_BOX, t->ints[2], false);
}

void mask_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(MASK_SET, MASK_CELL_SHOT, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}
