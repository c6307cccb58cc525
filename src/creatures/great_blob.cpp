/*
 * Runs a boss creature as a state machine that creature144_update steps once per call. It drops,
 * wobbles to rest, then repeats stretch, lurch, slow down and wobble, or a feint, until a hit
 * sends it to the two dying states. Two scale floats carry the motion: the state handlers change
 * them, creature144_update turns them into the box size that creature144_post_update and
 * creature144_hit read, and creature144_draw sizes the body from them. The frame index anim_seq
 * serves here as a step counter within a state, not as a picture, so a handler that changes state
 * also leaves it at the value the next one expects.
 */
#include "creatures/great_blob.h"

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/miniboss.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "input/rumble.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr float WIDTH = 180.0f, HEIGHT = 60.0f;          // the boxes at scale 1
constexpr float PICTURE_W = 200.0f, PICTURE_H = 80.0f;   // the body's quad at scale 1
constexpr float ARRIVAL_X = 100.0f, ARRIVAL_Y = 80.0f;
constexpr float LURCH_STEP = 1.85f;
constexpr float STRETCH_STEP = 0.0185f;
constexpr int32_t REST_BASE = 5, REST_FACTOR = 4;
constexpr float DROP_GRAVITY = 0.5f, DROP_CAP = 10.0f;
constexpr float FEATURE_SIDE = 30.0f;
constexpr float UPPER_Y = -50.0f, LOWER_Y = -20.0f;
constexpr float STRETCHED = 1.2f;
constexpr float SLOWING = 0.0125f;
constexpr int32_t LURCH_FRAMES = 10;  // the count past it ends the lurch
constexpr float DYING_GROWTH = 0.125f, DYING_TALLEST = 2.5f;
constexpr float SUMMON_RISE = 40.0f;
constexpr int16_t SUMMON_LIST = 15;
constexpr int32_t DEFEAT_SUMMONS = 5;
constexpr uint8_t FADE = 15;
constexpr int32_t EXPERIENCE_DROP = 12;
constexpr int32_t BLEND_ADDITIVE = 4, BLEND_ALPHA = 2;

// The settling wobble, by frame: the scales' targets, the share of the way taken
// each update, and the x scale that ends the step (above it when `above`).
struct Wobble {
    float x, y, share, until;
    bool above;
};
// Each `until` lies just short of its target, because a share of the remaining gap never quite
// closes it. The targets alternate above and below 1 with shrinking swings, and `above` must match
// the side the x scale comes from, or the step would end on its first update. The last entry
// returns both scales to 1.
constexpr Wobble wobble[7] = {
    {1.2f, 0.8f, 0.125f, 1.19f, true},   {0.8f, 1.2f, 0.25f, 0.81f, false}, {1.1f, 0.9f, 0.5f, 1.09f, true},
    {0.9f, 1.1f, 0.5f, 0.91f, false},    {1.05f, 0.95f, 0.5f, 1.04f, true}, {0.95f, 1.05f, 0.5f, 0.96f, false},
    {1.0f, 1.0f, 0.5f, 0.9999f, true},
};

// The box the moves resolve against the terrain, from its bottom centre.
constexpr float MOVE_X = -85.0f, MOVE_Y = -50.0f, MOVE_W = 169.0f, MOVE_H = 50.0f;

// The slot counts must cover the highest indices in the header, work 6 and float 9. No placement
// parameter gives the facing; creature144_create draws it.
const CreatureLook great_blob_look = {
    .facing_param = -1,
    .work_slots = 7,
    .float_slots = 10,
    .update = creature144_update,
    .after_hit = creature144_hit,
    .draw = creature144_draw,
    .post_update = creature144_post_update,
};

float& f(Task* t, int slot)
{
    return t->floats[slot];
}

bool right(const Task* t)
{
    return t->work[GREAT_BLOB_WORK_RIGHT] != 0;
}

void approach(float& v, float target, float share)
{
    v += (target - v) * share;
}

// Both scales a share of the way back to 1.
void toward_rest(Task* t, float share)
{
    approach(f(t, GREAT_BLOB_FLOAT_SCALE_X), 1.0f, share);
    approach(f(t, GREAT_BLOB_FLOAT_SCALE_Y), 1.0f, share);
}

void set_scales(Task* t, float x, float y)
{
    f(t, GREAT_BLOB_FLOAT_SCALE_X) = x;
    f(t, GREAT_BLOB_FLOAT_SCALE_Y) = y;
}

// The features an eighth of the way toward a side (the facing one, or the other).
void features_toward(Task* t, bool to_right)
{
    approach(f(t, GREAT_BLOB_FLOAT_FEATURE_X), to_right ? FEATURE_SIDE : -FEATURE_SIDE, 0.125f);
}

// The terrain box keeps its size while the scales change, so squashing and stretching don't alter
// where the blob fits. Callers take any non-zero result as a stop.
uint8_t move(Task* t, bool to_right, float distance)
{
    return coll_move_simple(uint8_t(to_right), t, distance, MOVE_X, MOVE_Y, MOVE_W, MOVE_H);
}

// A stretch step; the x scale gained.
float stretch(Task* t)
{
    // Width gains what height loses, so the two scales keep adding up to 2. That is why the full
    // stretch is set as 1.2 and 2 - 1.2 = 0.8.
    const float old = f(t, GREAT_BLOB_FLOAT_SCALE_X);
    f(t, GREAT_BLOB_FLOAT_SCALE_X) += f(t, GREAT_BLOB_FLOAT_STRETCH);
    f(t, GREAT_BLOB_FLOAT_SCALE_Y) -= f(t, GREAT_BLOB_FLOAT_STRETCH);
    return f(t, GREAT_BLOB_FLOAT_SCALE_X) - old;
}

void turn(Task* t)
{
    t->work[GREAT_BLOB_WORK_RIGHT] ^= 1;
}

bool kind_one(int32_t r, const int32_t (&draws)[5])
{
    for (int32_t d : draws)
        if (r == d)
            return true;
    return false;
}

// Releases a copy every p6 + 1 updates while fewer than p7 are counted. At the limit the timer
// isn't advanced at all, so it resumes from where it stood once the count falls. Five of the ten
// draws give kind 1, which makes the two facings equally likely.
void summon_while_alive(Task* t)
{
    int32_t& count = t->work[GREAT_BLOB_WORK_SUMMONED];
    int32_t& timer = t->work[GREAT_BLOB_WORK_TIMER];
    if (count < t->ints[7] && ++timer > t->ints[6]) {
        // Counted whether or not the pool gave the copy.
        count++;
        timer = 0;
        creature144_summon(t, kind_one(rng_below(10), {1, 3, 4, 5, 8}) ? 1 : 0);
    }
    // Keeps the upper feature on the body as its height changes: at y scale 0.8 it sits at 0.2 x
    // 30 - 50 = -44, at 1.3 it rises to -59. This runs before the state handler, so it uses the
    // height left by the previous update.
    f(t, GREAT_BLOB_FLOAT_UPPER_Y) = (1.0f - f(t, GREAT_BLOB_FLOAT_SCALE_Y)) * FEATURE_SIDE + UPPER_Y;
}

void dropping(Task* t)
{
    float& speed = f(t, GREAT_BLOB_FLOAT_SPEED);
    // From a standstill the fall reaches its cap of 10 after 20 updates.
    speed = speed + DROP_GRAVITY > DROP_CAP ? DROP_CAP : speed + DROP_GRAVITY;
    t->y += speed;
    obj_refresh_scroll(t);
    const float d = coll_floor_distance(nullptr, t, -60.0f, -1.0f, 120, 1);
    if (d >= 0.0f)
        return;
    // The distance is negative here, so adding it lifts the blob back onto the floor it has sunk
    // past.
    t->y += d;
    t->state = GREAT_BLOB_SETTLING;
    t->anim_seq = 0;
    speed = 0.0f;
    creature_play_pitched(159, -150.0f);
    fade_start_shake(30);
    // Creation arguments are pushed before the spawn that takes them.
    task_push_int(0);
    task_push_int(10);
    slot_spawn(t->list, rumble_create);
    fx_spawn_dust_burst(t, 2, t->x - 80.0f, t->y, 160.0f);
}

// Plays the wobble table from whatever entry anim_seq holds on arrival: 0 after the drop, 2 after
// a lurch, 3 after a feint, so smaller moves skip the wide swings. The exact 1.0 at the end
// removes the small gap the approach leaves, and the next stretch starts from a clean shape.
void settling(Task* t)
{
    const Wobble& w = wobble[t->anim_seq < 6 ? t->anim_seq : 6];
    approach(f(t, GREAT_BLOB_FLOAT_SCALE_X), w.x, w.share);
    approach(f(t, GREAT_BLOB_FLOAT_SCALE_Y), w.y, w.share);
    const float x = f(t, GREAT_BLOB_FLOAT_SCALE_X);
    if (w.above ? x <= w.until : x >= w.until)
        return;
    if (t->anim_seq < 6) {
        t->anim_seq++;
        return;
    }
    set_scales(t, 1.0f, 1.0f);
    t->anim_seq = 0;
    t->state = GREAT_BLOB_RESTING;
}

void resting(Task* t)
{
    int32_t& rest = t->work[GREAT_BLOB_WORK_REST];
    // Strength 0 waits 20 updates; strength 5 gives a rest time of 0 and decides at once.
    if (rest < t->work[GREAT_BLOB_WORK_REST_TIME]) {
        rest++;
        return;
    }
    rest = 0;
    t->work[GREAT_BLOB_WORK_LOOKING] = 0;
    t->anim_seq = 0;
    // A blocked lurch forces a turn without a draw, otherwise the blob could push at the same wall
    // again. Clearing the flag here is what lets the next lurch move.
    if (t->work[GREAT_BLOB_WORK_BLOCKED] != 0) {
        turn(t);
        t->work[GREAT_BLOB_WORK_BLOCKED] = 0;
        t->state = GREAT_BLOB_STRETCHING_BACK;
        return;
    }
    const int32_t r = rng_below(10);
    // Of ten draws, three turn round and stretch, one feints and six stretch the way it already
    // faces. Both stretching states run the same handler.
    if (r == 0 || r == 5 || r == 7) {
        turn(t);
        t->state = GREAT_BLOB_STRETCHING_BACK;
    } else {
        t->state = r == 6 ? GREAT_BLOB_FEINT : GREAT_BLOB_STRETCHING;
    }
}

void stretching(Task* t)
{
    const float gained = stretch(t);
    // At strength 0 the scale grows by 0.0185 an update and passes this limit on the 11th. That
    // last update only snaps the shape and sets the lurch speed; it doesn't move the blob.
    if (f(t, GREAT_BLOB_FLOAT_SCALE_X) > 1.19999f) {
        t->anim_seq = 0;
        set_scales(t, STRETCHED, 2.0f - STRETCHED);
        f(t, GREAT_BLOB_FLOAT_SPEED) = f(t, GREAT_BLOB_FLOAT_LURCH);
        t->state = GREAT_BLOB_LURCHING;
        return;
    }
    features_toward(t, right(t));
    // The picture is 200 wide, so a scale gain g widens it by 100 x g on each side. Moving by that
    // amount keeps the rear edge in place while the front reaches out, unless terrain stops it.
    move(t, right(t), gained * 100.0f);
}

// The lurch at the current speed; a stop blocks it for the rest of the move.
void lurch(Task* t)
{
    if (move(t, right(t), f(t, GREAT_BLOB_FLOAT_SPEED)) != 0) {
        t->work[GREAT_BLOB_WORK_BLOCKED] = 1;
        f(t, GREAT_BLOB_FLOAT_SPEED) = 0.0f;
    }
}

void lurching(Task* t)
{
    features_toward(t, right(t));
    if (t->work[GREAT_BLOB_WORK_BLOCKED] == 0)
        lurch(t);
    // The count runs on even when the lurch is blocked, so the state lasts 11 updates either way.
    // The counter is shared with resting and must go back to 0 before that state.
    if (++t->work[GREAT_BLOB_WORK_REST] > LURCH_FRAMES) {
        t->work[GREAT_BLOB_WORK_REST] = 0;
        t->state = GREAT_BLOB_SLOWING;
    }
}

void slowing(Task* t)
{
    if (t->work[GREAT_BLOB_WORK_BLOCKED] == 0) {
        float& speed = f(t, GREAT_BLOB_FLOAT_SPEED);
        // The speed loses only 1.25% an update; it's the shape that ends this state. Halving the
        // gap from 1.2 brings the x scale below 1.0001 in 11 updates.
        speed -= speed * SLOWING;
        toward_rest(t, 0.5f);
        lurch(t);
    } else {
        toward_rest(t, 0.5f);
    }
    if (f(t, GREAT_BLOB_FLOAT_SCALE_X) < 1.0001f) {
        set_scales(t, 1.0f, 1.0f);
        t->anim_seq = 2;
        t->state = GREAT_BLOB_SETTLING;
    }
}

// Backs away while it stretches, then springs forward as it comes back to shape.
void feint(Task* t)
{
    if (t->anim_seq == 0) {
        const float gained = stretch(t);
        if (f(t, GREAT_BLOB_FLOAT_SCALE_X) > 1.199999f) {
            t->anim_seq = 1;
            // Until the next decision in resting, this makes creature144_update swing the features
            // quickly to the facing side, after the backward stretch drew them to the other.
            t->work[GREAT_BLOB_WORK_LOOKING] = 1;
            set_scales(t, STRETCHED, 2.0f - STRETCHED);
        } else {
            features_toward(t, !right(t));
            move(t, !right(t), gained * 100.0f);
        }
    } else if (t->anim_seq == 1) {
        const float old = f(t, GREAT_BLOB_FLOAT_SCALE_X);
        toward_rest(t, 0.5f);
        // The width lost becomes forward movement at the same 100 per unit of scale. With the
        // backward steps of the stretch, this keeps the front edge nearly still while the rear
        // swells out and snaps in.
        move(t, right(t), (old - f(t, GREAT_BLOB_FLOAT_SCALE_X)) * 100.0f);
        if (f(t, GREAT_BLOB_FLOAT_SCALE_X) < 1.0001f) {
            f(t, GREAT_BLOB_FLOAT_SPEED) = 0.0f;
            t->anim_seq = 3;
            t->state = GREAT_BLOB_SETTLING;
        }
    }
}

void hurt_to_death(Task* t)
{
    toward_rest(t, 0.25f);
    // Waits for the first corner's red to return to 0, because dying starts its glow from there
    // and recognises its first update by it. The hit callback is then removed so that
    // creature144_hit can't restart the sequence.
    if (t->sprite.corner_colours[0][0] != 0)
        return;
    t->after_hit_fn = nullptr;
    set_scales(t, 1.0f, 1.0f);
    t->state = GREAT_BLOB_DYING;
}

// Runs once, on the update that brings red to 255. The slot is released here, while the fade is
// still to come, and the five copies aren't added to the summon count.
void pay_out(Task* t)
{
    const float x = t->x - 10.0f, y = t->y - 30.0f;
    drop_spawn(t, t->ints[1], t->ints[0], 0, x, y, 20.0f);
    drop_spawn(t, EXPERIENCE_DROP, 0, t->ints[5], x, y, 20.0f);
    for (int i = 0; i < DEFEAT_SUMMONS; i++)
        creature144_summon(t, kind_one(rng_below(10), {1, 2, 5, 7, 8}) ? 0 : 1);
    slot_release(t, t->life);
}

// The glow rises to full red, pays out, then the blob fades; false at alpha 0.
bool dying(Task* t)
{
    uint8_t(&first)[4] = t->sprite.corner_colours[0];
    if (first[0] == 0 && first[3] == 255) {
        se_play(138, CREATURE_SOUND_PRIORITY);
        se_play(8, CREATURE_SOUND_PRIORITY);
    }
    float& ys = f(t, GREAT_BLOB_FLOAT_SCALE_Y);
    // Only the height grows, from 1 to 2.5 in 12 updates, and the upper feature climbs with it
    // from about -64 to -105.
    ys = ys + DYING_GROWTH > DYING_TALLEST ? DYING_TALLEST : ys + DYING_GROWTH;
    f(t, GREAT_BLOB_FLOAT_UPPER_Y) = -30.0f - ys * FEATURE_SIDE;
    // FADE divides 255 exactly, so red reaches 255 in 17 updates and alpha reaches 0 in 17 more. A
    // step that didn't divide it would wrap the bytes past the values tested here. The first
    // corner stands for all four, which must therefore change together.
    if (first[0] < 255) {
        for (auto& corner : t->sprite.corner_colours)
            corner[0] = uint8_t(corner[0] + FADE);
        if (first[0] == 255)
            pay_out(t);
        return true;
    }
    if (first[3] == 0)
        return false;
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = uint8_t(corner[3] - FADE);
    return true;
}

// One quad of the cell through the blob's sprite at its own size less 0.4 (or
// the size given), with its top left at (x, y) when not centred.
void quad(Task* t, const AnimCell& cell, float x, float y, float w, float h)
{
    // Comes first because centring reads the sprite size that belongs to this cell; a given size
    // has to be written after it.
    sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    if (w > 0.0f) {
        t->sprite.width = w;
        t->sprite.height = h;
    } else {
        x -= t->sprite.width / 2.0f;
        y -= t->sprite.height / 2.0f;
    }
    anim_draw_quad_snapped(&t->sprite, x, y, t->z, creature_alpha(t), t->orient);
}

}  // namespace

void creature144_create(Task* t)
{
    creature_init(t, great_blob_look);
    // Cleared before creature_proxy works on the slot. creature144_hit later reads the follower
    // straight from it.
    t->ptrs[GREAT_BLOB_PTR_FOLLOWER] = nullptr;
    creature_proxy(t, GREAT_BLOB_PTR_FOLLOWER);
    t->x += ARRIVAL_X;
    t->y += ARRIVAL_Y;
    const int32_t r = rng_below(10);
    t->work[GREAT_BLOB_WORK_RIGHT] = r == 2 || r == 3 || r == 6 || r == 8 || r == 9;
    const int32_t level = t->ints[2];
    // Strength shortens the rest and speeds up the moves: 2 gives a rest of 12 updates, a stretch
    // step of 0.0555 and a lurch of 5.55.
    t->work[GREAT_BLOB_WORK_REST_TIME] = (REST_BASE - level) * REST_FACTOR;
    f(t, GREAT_BLOB_FLOAT_STRETCH) = float(level + 1) * STRETCH_STEP;
    f(t, GREAT_BLOB_FLOAT_LURCH) = float(level + 1) * LURCH_STEP;
    // Starts tall and narrow for the fall, with the x scale below the first wobble target, as that
    // entry needs.
    set_scales(t, 0.7f, 1.3f);
    f(t, GREAT_BLOB_FLOAT_UPPER_Y) = UPPER_Y;
    f(t, GREAT_BLOB_FLOAT_LOWER_Y) = LOWER_Y;
    f(t, GREAT_BLOB_FLOAT_BOX_W) = WIDTH;
    f(t, GREAT_BLOB_FLOAT_BOX_H) = HEIGHT;
}

Task* creature144_summon(Task* t, int32_t kind)
{
    // Position, integers and the pointer to this blob must all be set before the spawn, in the
    // order miniboss_create takes them.
    creature_spawn_at(t->x, t->y - SUMMON_RISE);
    for (int32_t v : {kind, 0, t->ints[8], t->ints[9], t->ints[10], 0, t->ints[11], t->ints[12], t->ints[13],
                      t->ints[14], 1})
        task_push_int(v);
    task_push_ptr(t);
    return slot_spawn(SUMMON_LIST, miniboss_create);
}

bool creature144_update(Task* t)
{
    if (t->life > 0 && t->state != GREAT_BLOB_DROPPING)
        summon_while_alive(t);
    if (t->work[GREAT_BLOB_WORK_LOOKING] != 0)
        approach(f(t, GREAT_BLOB_FLOAT_FEATURE_X), right(t) ? FEATURE_SIDE : -FEATURE_SIDE, 0.5f);

    switch (t->state) {
    case GREAT_BLOB_DROPPING: dropping(t); break;
    case GREAT_BLOB_SETTLING: settling(t); break;
    case GREAT_BLOB_RESTING: resting(t); break;
    case GREAT_BLOB_STRETCHING:
    case GREAT_BLOB_STRETCHING_BACK: stretching(t); break;
    case GREAT_BLOB_LURCHING: lurching(t); break;
    case GREAT_BLOB_SLOWING: slowing(t); break;
    case GREAT_BLOB_FEINT: feint(t); break;
    case GREAT_BLOB_HURT_TO_DEATH: hurt_to_death(t); break;
    case GREAT_BLOB_DYING:
        if (!dying(t))
            return false;
        break;
    default: break;
    }

    // Done after the state handler, so the boxes registered for this update match the shape just
    // reached.
    f(t, GREAT_BLOB_FLOAT_BOX_W) = f(t, GREAT_BLOB_FLOAT_SCALE_X) * WIDTH;
    f(t, GREAT_BLOB_FLOAT_BOX_H) = f(t, GREAT_BLOB_FLOAT_SCALE_Y) * HEIGHT;
    return true;
}

void creature144_post_update(Task* t)
{
    const float w = f(t, GREAT_BLOB_FLOAT_BOX_W), h = f(t, GREAT_BLOB_FLOAT_BOX_H);
    // Measured from the bottom centre: at scale 1 it starts at (-90, -60) and is 179 x 59.
    const CreatureRect box = {-w / 2.0f, -h, w - 1.0f, h - 1.0f};
    creature_register_pair(t, CreatureBoxes{.body = box,
                                            .contact = box,
                                            .contact_value = t->ints[4],
                                            .body_owner = creature_proxy(t, GREAT_BLOB_PTR_FOLLOWER),
                                            .body_by_proxy = true});
}

// Takes the damage from the follower, which creature144_post_update also names as the body box's
// owner. A fatal blow leads to the hurt state; the rewards wait for pay_out.
bool creature144_hit(Task* t)
{
    const float w = f(t, GREAT_BLOB_FLOAT_BOX_W), h = f(t, GREAT_BLOB_FLOAT_BOX_H);
    creature_after_hit(t, HitRule{.spark = {-w / 2.0f, -h / 2.0f, w - 1.0f, h - 1.0f},
                                  .spark_kind = 1,
                                  .damage_from = static_cast<Task*>(t->ptrs[GREAT_BLOB_PTR_FOLLOWER]),
                                  .dying_state = GREAT_BLOB_HURT_TO_DEATH,
                                  .defeat_kind = -1,
                                  .kill_sound = true});
    return true;
}

void creature144_draw(Task* t)
{
    const AnimSet* set = anim_set_by_id(GREAT_BLOB_SET);
    obj_refresh_scroll(t);
    if (!set || set->cell_count < 3)
        return;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    sprite_bind_texture(&t->sprite);

    gx_set_blend_preset(BLEND_ADDITIVE);
    // The vertex count must match what is drawn before gx_end: 4 for the body, 8 for the two
    // features. The blend preset changes between the batches, and the features come second so that
    // they lie over the body.
    gx_begin(GX_QUADS, 4);
    const float w = f(t, GREAT_BLOB_FLOAT_SCALE_X) * PICTURE_W, h = f(t, GREAT_BLOB_FLOAT_SCALE_Y) * PICTURE_H;
    quad(t, set->cells[0], sx - w / 2.0f, sy - h, w, h);
    gx_end();

    gx_set_blend_preset(BLEND_ALPHA);
    gx_begin(GX_QUADS, 8);
    const float fx = sx + f(t, GREAT_BLOB_FLOAT_FEATURE_X);
    quad(t, set->cells[2], fx, sy + f(t, GREAT_BLOB_FLOAT_LOWER_Y), 0.0f, 0.0f);
    quad(t, set->cells[1], fx, sy + f(t, GREAT_BLOB_FLOAT_UPPER_Y), 0.0f, 0.0f);
    gx_end();
}
