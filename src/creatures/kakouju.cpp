/*
 * Runs a creature that walks back and forth and, at intervals, drops a fire behind itself that
 * flies, lands, burns and fades. Walking counts up a fire timer whose check spawns the fire as a
 * separate task, handing over its facing and three parameters as pushed integers. Each kind steps
 * its state in its update, registers boxes in its post update and passes hits to the shared
 * creature code. A fire's burn step widens a spread value that its hurting boxes, spark area and
 * drawing all read, so these stay in agreement.
 */
#include "creatures/kakouju.h"

#include <algorithm>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect KAKOUJU_BODY = {5, 0, 30, 40};
// Covers x 10 to 30 inside the body's 5 to 35, so the body overlaps a wall by 5 before the walk is
// blocked.
constexpr CreatureRect KAKOUJU_WALK_BOX = {10, 0, 20, 40};  // what it walks with
constexpr float KAKOUJU_SPEED_STEP = 0.32f;  // walk speed per strength level + 1
constexpr int32_t KAKOUJU_DELAY_BASE = 7;    // the delay is 7 - L
constexpr int32_t KAKOUJU_FIRE_RETRY = 20;   // a missed fire check comes again this much later
constexpr float KAKOUJU_DRAW_Y = -8.0f;
constexpr int32_t KAKOUJU_BOX_ATTRIBUTE = 2;  // the attribute word of its hurting boxes

constexpr float FIRE_SPEED_STEP = 0.21f;  // sideways drift: 1..5 steps of it
constexpr float FIRE_RIGHT_START = 20.0f;  // a fire drifting right starts this far right
// A limit for the left edge: a fire 20 wide held here ends at 640.
constexpr float FIRE_SCREEN_RIGHT = 620.0f;
constexpr CreatureRect FIRE_WALL_BOX = {5, 0, 10, 20};
constexpr float FIRE_GRAVITY = 0.061f;
constexpr float FIRE_FALL_MAX = 7.0f;
constexpr float FIRE_DROP_BELOW = 460.0f;  // lower than this under the view's top it is gone
// From 0 the side flames reach 255 in 17 updates (17 * 15), well before the spread is complete.
constexpr int32_t FIRE_SIDE_STEP = 15;     // the side flames' alpha per update
constexpr float FIRE_SPREAD_STEP = 0.2f;
// At 0.2 per update the full spread takes about 50 updates.
constexpr float FIRE_SPREAD_MAX = 10.0f;
constexpr int32_t FIRE_CELL_HOLD = 2;      // a flame cell shows for 3 updates
constexpr uint8_t FIRE_LIQUID_FIRST = 15;  // area codes of the liquids
constexpr uint8_t FIRE_LIQUID_LAST = 24;
constexpr int FIRE_SPLASH_SIZE = 10;
constexpr CreatureRect FIRE_FLYING_BOX = {5, 5, 10, 15};
constexpr CreatureRect FIRE_CORE_BOX = {0, 4, 20, 16};  // the burning fire's middle
constexpr int FIRE_SOUND = 53;
constexpr float FIRE_SOUND_PITCH = -20.0f;
// Texel rectangles of the burning fire's side tongues and its tall middle.
constexpr float FIRE_TEXEL_U = 320.0f;
constexpr float FIRE_TEXEL_STEP = 20.0f;
constexpr float FIRE_SIDE_V = 76.0f;
constexpr float FIRE_SIDE_SIZE = 20.0f;
constexpr float FIRE_CORE_V = 50.0f;
constexpr float FIRE_CORE_H = 26.0f;

enum : uint16_t {
    KAKOUJU_CELL_WALK_LAST = 5,
    KAKOUJU_CELL_TURN = 6,
    KAKOUJU_CELL_DEFEATED = 7,
    KAKOUJU_CELL_FIRE = 8,  // flying; burning, cells 8..11 (the frame plus 8)
    KAKOUJU_FIRE_FRAME_LAST = 3,
};

// The slot counts must cover each index used on the task: facing, timer, fire timer, delay and
// turn step are the five work slots, the speed is the one float. Raise them when adding a slot.
const CreatureLook kakouju_look = {
    .life_param = 4,
    .work_slots = 5,
    .float_slots = 1,
    .update = kakouju_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = kakouju_hit,
    .draw = kakouju_draw,
    .post_update = kakouju_post_update,
};

const CreatureLook kakouju_fire_look = {
    .layer = 5,
    .life_param = -1,
    .work_slots = 4,
    .float_slots = 3,
    .update = kakouju_fire_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = kakouju_fire_hit,
    .draw = kakouju_fire_draw,
    .post_update = kakouju_fire_post_update,
};

void play_fire_sound()
{
    se_play_entry(se_entry_for_id(FIRE_SOUND), FIRE_SOUND, CREATURE_SOUND_PRIORITY, 1.0f, FIRE_SOUND_PITCH, 0.5f);
}

// The fire check, once the fire timer has passed the interval.
void fire_check(Task* t)
{
    // The timer has to exceed the interval, so with ints[3] = 100 the first check that can fire
    // comes at 101.
    if (t->work[KAKOUJU_WORK_FIRE] <= t->ints[3])
        return;
    const int r = rng_below(10);
    // Three of the ten outcomes put the fire off. With an interval of 100 the timer drops from 101
    // to 81 and passes the interval again 20 walking updates later.
    if (r == 2 || r == 4 || r == 7) {
        t->work[KAKOUJU_WORK_FIRE] -= KAKOUJU_FIRE_RETRY;
        return;
    }
    t->work[KAKOUJU_WORK_FIRE] = 0;
    // The push order is the fire's parameter order: facing first, then its own values. Changing it
    // here means changing the indices the fire reads.
    task_push_int(1 - t->work[CREATURE_WORK_FACING]);  // behind it
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    task_push_int(t->ints[9]);
    creature_spawn_at(t->x, t->y);
    Task* fire = slot_spawn(t->list, kakouju_fire_create);
    fire->view = t->view;
}

void walking(Task* t)
{
    // Counted only here, so the time spent turning does not bring the next fire closer.
    t->work[KAKOUJU_WORK_FIRE]++;
    const CreatureRect& b = KAKOUJU_WALK_BOX;
    // The move itself happens inside this call. A blocked walk goes straight to turning and skips
    // both the animation step and the fire check for this update.
    if (coll_move(t, uint8_t(creature_facing_right(t)), t->floats[KAKOUJU_FLOAT_SPEED], b.x, b.y, b.width, b.height, 0, 1) !=
        COLL_MOVE_FREE) {
        t->state = KAKOUJU_TURNING;
        // Cleared so that the first half of the turn lasts its full delay, whatever the walk
        // animation had counted.
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[KAKOUJU_WORK_TURN] = 0;
        t->anim_seq = KAKOUJU_CELL_TURN;
        return;
    }
    if (t->work[CREATURE_WORK_TIMER] > t->work[KAKOUJU_WORK_DELAY]) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = t->anim_seq >= KAKOUJU_CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
    }
    fire_check(t);
}

void turning(Task* t)
{
    // Each half of the turn lasts delay + 1 updates. At level 0 the delay is 7, so the creature
    // flips after 8 updates and walks again after 16.
    if (t->work[CREATURE_WORK_TIMER] <= t->work[KAKOUJU_WORK_DELAY])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    const int32_t step = ++t->work[KAKOUJU_WORK_TURN];
    if (step == 1) {
        creature_turn(t);
    } else if (step == 2) {
        t->state = KAKOUJU_WALKING;
        t->work[KAKOUJU_WORK_TURN] = 0;
        t->anim_seq = 0;
    }
}

// ---- the fire ----

float& fire_spread(Task* t)
{
    return t->floats[KAKOUJU_FIRE_FLOAT_SPREAD];
}

// Sideways while it flies: held at the screen's sides and out of walls.
void fire_drift(Task* t)
{
    const float speed = t->floats[KAKOUJU_FIRE_FLOAT_SPEED];
    const CreatureRect& w = FIRE_WALL_BOX;
    if (t->work[CREATURE_WORK_FACING] == 0) {
        t->x -= speed;
        if (t->x - t->draw_x < 0.0f) {
            // A fire stopped at the screen's edge skips the wall test for this update.
            t->x = t->draw_x;
        } else if (const float d = coll_wall_distance(nullptr, t, w.x, w.y, 0, int32_t(w.width), int32_t(w.height));
                   d > 0.0f) {
            // On this side a positive distance means the box is inside a wall and is added to push
            // the fire back right; the other direction gets a negative one.
            t->x += d;
        }
        return;
    }
    t->x += speed;
    if (t->x - t->draw_x > FIRE_SCREEN_RIGHT) {
        t->x = t->draw_x + FIRE_SCREEN_RIGHT;
    } else if (const float d = coll_wall_distance(nullptr, t, w.x, w.y, 1, int32_t(w.width), int32_t(w.height));
               d < 0.0f) {
        t->x += d;
    }
}

void fire_burn(Task* t)
{
    // A burn time of N gives N updates that stay in this state; the next one switches to fading.
    // The rest of the step still runs on that update.
    if (--t->work[KAKOUJU_FIRE_WORK_BURN] < 0)
        t->state = KAKOUJU_FIRE_FADING;
    int32_t& side = t->work[KAKOUJU_FIRE_WORK_SIDE_ALPHA];
    side = std::min(side + FIRE_SIDE_STEP, 255);
    fire_spread(t) = std::min(fire_spread(t) + FIRE_SPREAD_STEP, FIRE_SPREAD_MAX);
    if (t->work[CREATURE_WORK_TIMER] > FIRE_CELL_HOLD) {
        t->work[CREATURE_WORK_TIMER] = 0;
        // Still 8 from the flight at the landing: the first step shows 0.
        t->anim_seq = t->anim_seq >= KAKOUJU_FIRE_FRAME_LAST ? 0 : uint16_t(t->anim_seq + 1);
    }
}

// False once the fire has faded out.
bool fire_fade(Task* t)
{
    // Tested before the subtraction, so the fire is removed on the update after its alpha reaches
    // 0.
    if (creature_alpha(t) == 0)
        return false;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(c[3] - CREATURE_FADE_STEP);
    int32_t& side = t->work[KAKOUJU_FIRE_WORK_SIDE_ALPHA];
    // Clamped because repeated steps of 15 could go below 0, and the drawing narrows this value to
    // a byte, where a negative would show as nearly opaque.
    side = side < 16 ? 0 : side - FIRE_SIDE_STEP;
    return true;
}

// The fall, the ceiling and the floor; false when the fire is gone.
bool fire_fall(Task* t)
{
    float& fall = t->floats[KAKOUJU_FIRE_FLOAT_FALL];
    // Runs in each state, not just in flight, so a burning or fading fire drops again when the
    // floor under it is gone.
    t->y += fall;
    if (t->y - t->draw_y < 0.0f)
        t->y = t->draw_y;
    else if (t->y - t->draw_y > FIRE_DROP_BELOW)
        return false;
    if (const float up = coll_ceiling_distance(t, FIRE_WALL_BOX.x, FIRE_WALL_BOX.y, int32_t(FIRE_WALL_BOX.width));
        up > 0.0f) {
        if (t->state != KAKOUJU_FIRE_FLYING) {
            // A ceiling or a solid box come down on a burning fire puts it out.
            fx_spawn_defeat_effect(0, t, 0, 0, t->x + 10.0f, t->y + 10.0f, 0);
            t->life = 0;
            slot_release(t, 0);
            t->state = KAKOUJU_FIRE_FADING;
            return false;
        }
        // A flying fire is only pushed down out of the ceiling and keeps its fall speed.
        t->y += up;
    }
    const float down = coll_floor_distance(nullptr, t, FIRE_WALL_BOX.x, FIRE_WALL_BOX.y, int32_t(FIRE_WALL_BOX.width),
                                           int32_t(FIRE_WALL_BOX.height));
    if (down < 0.0f) {
        t->y += down;
        // Without this reset a resting fire would keep the speed it landed with and be driven into
        // the floor on each update.
        fall = 0.0f;
        if (t->state == KAKOUJU_FIRE_FLYING) {
            t->state = KAKOUJU_FIRE_BURNING;
            play_fire_sound();
            // Drifting has already ended with the flying state, but the splash in the update still
            // reads this speed.
            t->floats[KAKOUJU_FIRE_FLOAT_SPEED] = 0.0f;
        }
    } else {
        // From rest the fall gains 0.061 per update and reaches the limit of 7 after about 115
        // updates.
        fall = std::min(fall + FIRE_GRAVITY, FIRE_FALL_MAX);
    }
    return true;
}

void fire_box(Task* t, int32_t category, CreatureRect r, int32_t value, int32_t attribute)
{
    // World position minus the scroll offset gives screen coordinates, which the boxes are
    // registered in.
    hitbox_register(category, value, t->x - t->draw_x + r.x, t->y - t->draw_y + r.y, r.width, r.height, t, 0,
                    attribute, 0);
}

}  // namespace

void kakouju_create(Task* t)
{
    creature_init(t, kakouju_look);
    // A level below 0 would walk it backwards.
    const int32_t level = std::max(t->ints[2], 0);
    // Higher levels animate and turn faster as well as walking faster: level 2 gives a delay of 5
    // and a speed of 0.96. Above level 7 the delay is negative, and the cell then changes on every
    // walking update.
    t->work[KAKOUJU_WORK_DELAY] = KAKOUJU_DELAY_BASE - level;
    t->floats[KAKOUJU_FLOAT_SPEED] = float(level + 1) * KAKOUJU_SPEED_STEP;
}

bool kakouju_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case KAKOUJU_WALKING:
        walking(t);
        return true;
    case KAKOUJU_TURNING:
        turning(t);
        return true;
    default: {
        // The defeated cell doubles as the marker that dying has begun, so it must be read before
        // it is set. Only the first dying update passes true.
        const bool first = t->anim_seq != KAKOUJU_CELL_DEFEATED;
        t->anim_seq = KAKOUJU_CELL_DEFEATED;
        return creature_dying_step(t, first);
    }
    }
}

bool kakouju_hit(Task* t)
{
    creature_after_hit(t, HitRule{.spark = KAKOUJU_BODY,
                                  .dying_state = KAKOUJU_DEFEATED,
                                  .point_x = 20.0f,
                                  .point_y = 16.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[6]});
    // Stays true even on defeat: the dying step in the update decides when the creature is
    // removed.
    return true;
}

void kakouju_post_update(Task* t)
{
    // Once its life is gone the creature registers no boxes, so it neither hurts nor takes hits
    // while dying.
    if (t->life > 0)
        creature_register_pair(t, CreatureBoxes{.body = KAKOUJU_BODY,
                                                .contact = KAKOUJU_BODY,
                                                .contact_value = t->ints[5],
                                                .contact_attribute = KAKOUJU_BOX_ATTRIBUTE});
}

void kakouju_draw(Task* t)
{
    creature_draw_cell(t, KAKOUJU_SET, 0.0f, 0.0f, 0.0f, KAKOUJU_DRAW_Y);
}

// ---- the fire ----

void kakouju_fire_create(Task* t)
{
    creature_init(t, kakouju_fire_look);
    if (t->work[CREATURE_WORK_FACING] != 0)
        t->x += FIRE_RIGHT_START;
    // One of five speeds from 0.21 to 1.05, so fires dropped from the same spot land apart.
    t->floats[KAKOUJU_FIRE_FLOAT_SPEED] = float(rng_below(5) + 1) * FIRE_SPEED_STEP;
    t->work[KAKOUJU_FIRE_WORK_BURN] = t->ints[KAKOUJU_FIRE_INT_BURN];
    t->anim_seq = KAKOUJU_CELL_FIRE;
    play_fire_sound();
}

bool kakouju_fire_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case KAKOUJU_FIRE_FLYING:
        fire_drift(t);
        break;
    case KAKOUJU_FIRE_BURNING:
        fire_burn(t);
        break;
    default:
        if (!fire_fade(t))
            return false;
        break;
    }
    // Falls after the state step, so a fire that lands now takes its first burn step on the next
    // update.
    if (!fire_fall(t))
        return false;
    // Samples a single point, the fire's upper left corner after this update's movement. Codes 15
    // to 24 end the fire in a splash that takes over its speeds.
    const uint8_t code = coll_cell_at(t->x - t->draw_x, t->y - t->draw_y);
    if (code >= FIRE_LIQUID_FIRST && code <= FIRE_LIQUID_LAST) {
        fx_spawn_debris_burst(FIRE_SPLASH_SIZE, t->depth, t->view, 1, t->x - t->draw_x + 10.0f, t->y - t->draw_y,
                              t->floats[KAKOUJU_FIRE_FLOAT_SPEED], t->floats[KAKOUJU_FIRE_FLOAT_FALL]);
        return false;
    }
    return true;
}

bool kakouju_fire_hit(Task* t)
{
    // A shield ends a flying fire; one that struck the player goes on.
    if (t->attack_hit == 1)
        return fx_update_until_end_request(t);
    const bool flying = t->state == KAKOUJU_FIRE_FLYING;
    const float spread = fire_spread(t);
    // The spark area follows the flames: at the full spread of 10 it runs from x -10 and is 40
    // wide.
    const HitRule rule = {.spark = flying ? FIRE_FLYING_BOX : CreatureRect{-spread, 0, 2 * spread + 20, 20},
                          .dying_state = KAKOUJU_FIRE_FADING,
                          .defeat_kind = int8_t(flying ? 2 : 0),
                          .point_x = 10.0f,
                          .point_y = 10.0f};
    if (creature_after_hit(t, rule) != CreatureHit::defeated)
        return true;
    slot_release(t, t->life);
    // A defeated fire goes at once, without the gradual fade that a burnt-out one gets.
    return false;
}

void kakouju_fire_post_update(Task* t)
{
    // The first fade step already lowers the alpha, so a fading fire can no longer hurt or be hit.
    if (creature_alpha(t) != 255)
        return;
    obj_refresh_scroll(t);
    const int32_t damage = t->ints[KAKOUJU_FIRE_INT_DAMAGE];
    if (t->state == KAKOUJU_FIRE_FLYING) {
        fire_box(t, HITBOX_CREATURE_BODY, FIRE_FLYING_BOX, 0, 0);
        // In flight the fire is registered as a blockable shot; once landed it uses the plain
        // attack category instead.
        fire_box(t, HITBOX_BLOCKABLE_SHOT, FIRE_FLYING_BOX, damage, KAKOUJU_BOX_ATTRIBUTE);
        return;
    }
    const float spread = fire_spread(t);
    // A low strip that widens with the flames, from 20 wide at landing to 40 at full spread. The
    // core box adds height in the middle only.
    const CreatureRect floor = {-spread, 10, 2 * spread + 20, 10};
    fire_box(t, HITBOX_CREATURE_BODY, floor, 0, 0);
    fire_box(t, HITBOX_CREATURE_ATTACK, floor, damage, KAKOUJU_BOX_ATTRIBUTE);
    fire_box(t, HITBOX_CREATURE_ATTACK, FIRE_CORE_BOX, damage, KAKOUJU_BOX_ATTRIBUTE);
}

void kakouju_fire_draw(Task* t)
{
    gx_set_blend_preset(4);
    if (t->state == KAKOUJU_FIRE_FLYING) {
        anim_draw_cell(KAKOUJU_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const AnimSet* set = anim_set_by_id(KAKOUJU_SET);
    // In flight the sequence holds the cell number itself, while burning it holds a frame 0 to 3,
    // hence the added 8 here.
    const int cell_no = t->anim_seq + KAKOUJU_CELL_FIRE;
    if (!set || cell_no >= set->cell_count)
        return;
    const AnimCell& cell = set->cells[cell_no];
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y, spread = fire_spread(t);
    const uint8_t side = uint8_t(t->work[KAKOUJU_FIRE_WORK_SIDE_ALPHA]), alpha = creature_alpha(t);
    const float u = FIRE_TEXEL_U + FIRE_TEXEL_STEP * float(t->anim_seq);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    // Quads, six of them with four vertices each. The count must match what is emitted before
    // gx_end, so adding or dropping a quad means changing the 6.
    gx_begin(0x80, 6 * 4);
    sprite_set_uv_rect(&s, cell.x, cell.y, cell.width, cell.height);
    // The same cell is drawn at both sides and in the middle. The sides use their own alpha, which
    // lets them grow in while the middle is already solid.
    sprite_emit_quad(&s, sx - spread, sy + 4.0f, t->z, side, 0);
    sprite_emit_quad(&s, sx + spread, sy + 4.0f, t->z, side, 0);
    sprite_emit_quad(&s, sx, sy + 4.0f, t->z, alpha, 0);
    sprite_set_uv_rect(&s, u, FIRE_SIDE_V, FIRE_SIDE_SIZE, FIRE_SIDE_SIZE);
    sprite_emit_quad(&s, sx - spread, sy, t->z, side, 0);
    sprite_emit_quad(&s, sx + spread, sy, t->z, side, 0);
    sprite_set_uv_rect(&s, u, FIRE_CORE_V, FIRE_SIDE_SIZE, FIRE_CORE_H);
    // Six higher than the side tongues but 26 tall instead of 20, so all three end on the same
    // line, 20 below the fire's top.
    sprite_emit_quad(&s, sx, sy - 6.0f, t->z, alpha, 0);
    gx_end();
}
