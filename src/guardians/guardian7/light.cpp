// Guardian 7's scene: the spinning light in the arena's upper left that speeds
// up, fades and sets the flag that wakes the guardian, and the ring backdrop:
// a cover over the arena until the guardian's flag, then three turning,
// swelling copies of a picture of the guardian's map and the turning ring.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/tilegfx.h"

namespace {

// Runs two tasks tied to the guardian's body. The light spins while its tween takes more and more
// steps an update, fades once its second key is done, and sets a flag as it ends. The ring waits
// for its own flag, then lifts the cover; from its first update it also turns three copies of a
// room one way and the ring model the other, each copy swelling, fading and restarting. Room tiles
// are counted at creation, and the draws open their quad batches by those counts.
enum : int {
    PRIORITY = 15,
    SE_LIGHT = 119,
    SE_LIGHT_TURN = 111,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_ADD = 2,
    STAGE_FLAT = 3,
    LIGHT_LAYER = 20,
    LIGHT_PARTS = 11,
    FADE_STEP = 15,
    STEP_FRAMES = 30,
    RING_PARTS_END = 25,  // parts 1..24
    COVER_STEP = 5,
    COPIES = 3,
    COPY_ALPHA_TOP = 125,
    ROOM_COPIES = 3,
    ROOM_COVER = 2,
    // Light slots.
    PTR_BODY = 0,
    PTR_MODEL = 1,
    // In both tasks this int holds a flag number: the light sets it, the ring waits for it.
    INT_FLAG = 0,
    WORK_BODY_SERIAL = 1,
    WORK_STEPS = 2,
    WORK_BRIGHTNESS = 3,
    WORK_STEP_FRAMES = 4,
    FLOAT_SPIN = 0,
    // Ring slots.
    RING_PTR_COPIES = 2,
    RING_PTR_COVER = 3,
    RING_FLOAT_SCALE = 0,  // 0..2
    RING_FLOAT_ANGLE = 3,  // 3..5
    RING_FLOAT_RING_ANGLE = 6,
    RING_WORK_ALPHA = 2,  // 2..4
    RING_WORK_RING_ALPHA = 5,
    RING_WORK_COPY_QUADS = 6,
    RING_WORK_COVER_ALPHA = 7,
    RING_WORK_COVER_QUADS = 8,
};

constexpr float LIGHT_X = 110.0f, LIGHT_Y = 60.0f, SPIN = 1.75f;
constexpr float COPY_TURN = 0.3f, RING_TURN = 0.6f, SWELL = 0.0015f, SWELL_TOP = 3.0f;
constexpr float COPY_RESTART = 0.7f, COPY_FADE_FROM = 2.0f;
constexpr float CENTRE_X = 320.0f, CENTRE_Y = 240.0f, RING_X = -180.0f, RING_Y = -90.0f;
// Each copy starts at a different point of the same swell, so they restart one after another. The
// angles lie 120 degrees apart, and stay so because every copy turns by the same COPY_TURN.
constexpr float COPY_SCALES[COPIES] = {1.7f, 1.2f, 0.7f}, COPY_ANGLES[COPIES] = {60.0f, 180.0f, 300.0f};
constexpr int32_t COPY_ALPHAS[COPIES] = {125, 105, 85};

AnimInstance* model_of(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[PTR_MODEL]);
}

bool body_alive(const Task* t)
{
    // Light and ring share this check because both keep the body in pointer slot 0 and its serial
    // in work slot 1. keep_body stores 0 for a missing body.
    return TaskRef(t->ptrs[PTR_BODY], t->work[WORK_BODY_SERIAL]).alive();
}

void keep_body(Task* t)
{
    const Task* body = static_cast<Task*>(t->ptrs[PTR_BODY]);
    t->work[WORK_BODY_SERIAL] = int32_t(body ? body->serial : 0);
}

void set_alpha(Task* t, uint8_t a)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = a;
}

float wrap(float a)
{
    // fmod keeps the sign of its argument, so a negative remainder is lifted by a turn: -0.6
    // becomes 359.4, while 360 becomes 0.
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// Every layer of the room about the screen's centre, in a batch of its tiles.
void draw_room(Task* t, const RoomMap* room, int32_t quads, float angle, float scale)
{
    // An empty room must return before gx_begin: the batch is opened for exactly four vertices a
    // quad, and quads has to equal the number of tiles that the layers emit.
    if (!room || quads <= 0 || t->sprite.valid == 0)
        return;
    sprite_bind_texture(&t->sprite);
    gx_begin(GX_QUADS, uint32_t(4 * quads));
    guardian7_draw_room_layers(t, room, CENTRE_X, CENTRE_Y, angle, scale);
    gx_end();
}

void cover_quad(const Task* t, uint8_t alpha)
{
    gx_set_texture_stage_preset(STAGE_FLAT);
    gx_begin(GX_QUADS, 4);
    const float xs[4] = {0.0f, 640.0f, 640.0f, 0.0f}, ys[4] = {0.0f, 0.0f, 480.0f, 480.0f};
    for (int v = 0; v < 4; v++) {
        gx_vertex_pos(xs[v], ys[v], t->z);
        gx_vertex_colour(alpha, 0, 125, 255);
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_ADD);
}

}  // namespace

const RoomMap* guardian7_map_room(int n)
{
    return boss_map && boss_map->rooms && n < boss_map->room_count ? &boss_map->rooms[n] : nullptr;
}

void guardian7_draw_room_layers(Task* t, const RoomMap* room, float cx, float cy, float angle, float scale)
{
    for (int l = room ? room->layer_count - 1 : -1; l >= 0; l--)
        tilegfx_draw_block_transformed(t, &room->layers[l], cx, cy, angle, scale);
}

int32_t guardian7_room_tiles(const RoomMap* room)
{
    int32_t n = 0;
    for (int l = 0; room && room->layers && l < room->layer_count; l++) {
        const MapLayer& layer = room->layers[l];
        // Counts over the flat word array, depth included: a 40 x 30 x 2 layer has 2400 words, and
        // each one that is not 0 is one quad for the batches.
        const int32_t words = int32_t(layer.width) * layer.height * layer.depth;
        for (int32_t i = 0; layer.tiles && i < words; i++)
            n += layer.tiles[i] != 0;
    }
    return n;
}

// ================================================================ light

void guardian7_light_create(Task* t)
{
    keep_body(t);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    t->x = sx + LIGHT_X;
    t->y = sy + LIGHT_Y;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = LIGHT_LAYER;
    t->sprite.valid = 0;
    room_init_tile_sprite(&t->sprite, t->field_buf);
    t->sprite.width = 20.0f;
    t->sprite.height = 20.0f;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    AnimInstance* m = anim_create(GUARDIAN7_SET_LIGHT);
    t->ptrs[PTR_MODEL] = m;
    anim_set_sequence(0, m, 0);
    anim_tween_next_key(m, 1.0f);
    t->floats[FLOAT_SPIN] = 0.0f;
    t->work[WORK_STEPS] = 1;
    t->work[WORK_BRIGHTNESS] = 0;
    t->work[WORK_STEP_FRAMES] = 0;
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_light_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_light_draw;
    t->destroy_fn = obj_destroy_free_anim_p1;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    se_play_entry(se_entry_for_id(SE_LIGHT), SE_LIGHT, PRIORITY, 1.0f, -250.0f, 0.5f);
}

bool guardian7_light_update(Task* t)
{
    if (!body_alive(t))
        return false;
    AnimInstance* m = model_of(t);
    if (!m)
        return false;
    anim_recompute_step(m);
    if (t->state == 1) {
        const int32_t flag = t->ints[INT_FLAG];
        // A flag number outside 0..FLAG_COUNT - 1 sets nothing, but the light still ends here.
        if (flag >= 0 && flag < FLAG_COUNT)
            flag_op(1, FLAG_OP_SET, uint16_t(flag));
        return false;
    }
    if (m->key <= 1) {
        if (m->key == 0)
            t->work[WORK_BRIGHTNESS]++;
        // Every 30 updates the tween gains a step per update: one step through update 29, two from
        // update 30, three from update 60. That is the speeding up.
        if (++t->work[WORK_STEP_FRAMES] >= STEP_FRAMES) {
            t->work[WORK_STEP_FRAMES] = 0;
            t->work[WORK_STEPS]++;
        }
        for (int32_t i = 0; i < t->work[WORK_STEPS]; i++) {
            if (!anim_tween_step(m))
                continue;
            const uint16_t key = m->key;
            anim_set_key(uint16_t(key + 1), m);
            // Brightness counts the updates spent on key 0 and so sets the speed of the second
            // tween: 51 updates give 51 / 255 = 0.2. It is raised before the loop, so the speed is
            // never 0.
            if (key == 0)
                anim_tween_next_key(m, float(t->work[WORK_BRIGHTNESS]) / 255.0f);
            else
                se_play_entry(se_entry_for_id(SE_LIGHT_TURN), SE_LIGHT_TURN, PRIORITY, 1.0f, 200.0f, 0.5f);
            // Steps left over in this update are dropped, so the key moves on by at most one an
            // update.
            break;
        }
    } else {
        const uint8_t a = t->sprite.corner_colours[0][3];
        // The comparison comes before the subtraction so the byte cannot wrap below 0. From 255
        // the 17th fading update reaches 0 and moves to state 1.
        set_alpha(t, a > FADE_STEP ? uint8_t(a - FADE_STEP) : 0);
        if (a <= FADE_STEP)
            t->state = 1;
    }
    t->floats[FLOAT_SPIN] = wrap(t->floats[FLOAT_SPIN] + SPIN);
    anim_scale_rotate(m, 1.0f, t->floats[FLOAT_SPIN]);
    return true;
}

void guardian7_light_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    anim_draw_part_range_scaled(t, model_of(t), 0.0f, 0.0f, 0.0f, 0.0f, 0, LIGHT_PARTS, 0);
}

// ================================================================ ring

void guardian7_ring_create(Task* t)
{
    keep_body(t);
    t->depth = object_depth_base - 7;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    AnimInstance* m = anim_create(GUARDIAN7_SET_RING);
    t->ptrs[PTR_MODEL] = m;
    anim_set_sequence(0, m, 0);
    anim_tween_next_key(m, 1.0f);
    const RoomMap* copies = guardian7_map_room(ROOM_COPIES);
    const RoomMap* cover = guardian7_map_room(ROOM_COVER);
    t->ptrs[RING_PTR_COPIES] = const_cast<RoomMap*>(copies);
    t->ptrs[RING_PTR_COVER] = const_cast<RoomMap*>(cover);
    for (int k = 0; k < COPIES; k++) {
        t->floats[RING_FLOAT_SCALE + k] = COPY_SCALES[k];
        t->floats[RING_FLOAT_ANGLE + k] = COPY_ANGLES[k];
        t->work[RING_WORK_ALPHA + k] = COPY_ALPHAS[k];
    }
    t->floats[RING_FLOAT_RING_ANGLE] = 360.0f;
    t->work[RING_WORK_RING_ALPHA] = 255;
    t->work[RING_WORK_COPY_QUADS] = COPIES * guardian7_room_tiles(copies);
    t->work[RING_WORK_COVER_QUADS] = guardian7_room_tiles(cover);
    t->work[RING_WORK_COVER_ALPHA] = 255;
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_ring_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian7_ring_draw;
    t->destroy_fn = obj_destroy_free_anim_p1;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

bool guardian7_ring_update(Task* t)
{
    // Up to state 2 the ring ends with the body; from state 3 it may outlive the body so that its
    // fade can finish.
    if (t->state <= 2 && !body_alive(t))
        return false;
    AnimInstance* m = model_of(t);
    if (m) {
        anim_recompute_step(m);
        guardian7_play_on(m, 1.0f);
    }
    for (int k = 0; k < COPIES; k++)
        t->floats[RING_FLOAT_ANGLE + k] = wrap(t->floats[RING_FLOAT_ANGLE + k] + COPY_TURN);
    float& ring_angle = t->floats[RING_FLOAT_RING_ANGLE];
    ring_angle = wrap(ring_angle - RING_TURN);
    anim_scale_rotate(m, 1.0f, ring_angle);
    for (int k = 0; k < COPIES; k++) {
        float& s = t->floats[RING_FLOAT_SCALE + k];
        // From 0.7 at 0.0015 an update, a copy needs about 867 updates to pass 2.0, where its fade
        // begins.
        s = s + SWELL > SWELL_TOP ? SWELL_TOP : s + SWELL;
        int32_t& a = t->work[RING_WORK_ALPHA + k];
        if (t->state >= 3) {
            a = a > 0 ? a - 1 : 0;
            continue;
        }
        // A restarted copy fades in while below full size: from alpha 0 it has 125 after 125
        // updates, at a scale of about 0.89, well before 1.0 stops the climb.
        if (s < 1.0f && a < COPY_ALPHA_TOP)
            a++;
        if (s > COPY_FADE_FROM) {
            // At two an update, 125 runs down to 1 in 62 updates. Anything below 2 counts as gone,
            // so an odd alpha cannot step past 0, and the jump back to COPY_RESTART happens
            // unseen.
            a -= 2;
            if (a < 2) {
                a = 0;
                s = COPY_RESTART;
            }
        }
    }
    int32_t& ring_alpha = t->work[RING_WORK_RING_ALPHA];
    // The ring starts at 255 and loses 1 an update, so it fades longer than the copies, whose
    // alpha is at most 125; its reaching 0 can therefore end the whole task.
    if (t->state >= 3 && ring_alpha > 0)
        ring_alpha--;
    // A flag set before the ring was made lifts the cover from its first update.
    if (t->state == 0) {
        const int32_t flag = t->ints[INT_FLAG];
        // A flag number out of range counts as set, so the cover cannot stay for good. The next
        // test sees state 1 in this same update, so lifting starts at once.
        if (flag < 0 || flag >= FLAG_COUNT || scriptdata_read_flag(flag) != 0)
            t->state = 1;
    }
    if (t->state == 1) {
        int32_t& cover = t->work[RING_WORK_COVER_ALPHA];
        // 255 falls by 5 an update, so the cover is gone after 51 updates.
        cover -= COVER_STEP;
        if (cover < 1) {
            cover = 0;
            t->state = 2;
        }
    }
    if (t->state == 3 && ring_alpha == 0)
        t->state = 4;
    else if (t->state == 4)
        return false;
    return true;
}

void guardian7_ring_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    const float z = t->z;
    t->z = float(object_depth_base - 25);
    const RoomMap* copies = static_cast<RoomMap*>(t->ptrs[RING_PTR_COPIES]);
    const int32_t per_copy = t->work[RING_WORK_COPY_QUADS] / COPIES;
    for (int k = 0; k < COPIES; k++) {
        set_alpha(t, uint8_t(t->work[RING_WORK_ALPHA + k]));
        draw_room(t, copies, per_copy, t->floats[RING_FLOAT_ANGLE + k], t->floats[RING_FLOAT_SCALE + k]);
    }
    t->z = z;
    set_alpha(t, uint8_t(t->work[RING_WORK_RING_ALPHA]));
    anim_draw_part_range_scaled(t, model_of(t), RING_X, RING_Y, 0.0f, 0.0f, 1, RING_PARTS_END, 0);
    const int32_t cover = t->work[RING_WORK_COVER_ALPHA];
    if (cover > 0) {
        cover_quad(t, uint8_t(cover));
        gx_set_blend_preset(BLEND_ALPHA);
        set_alpha(t, uint8_t(cover));
        draw_room(t, static_cast<RoomMap*>(t->ptrs[RING_PTR_COVER]), t->work[RING_WORK_COVER_QUADS], 0.0f, 1.0f);
    }
    set_alpha(t, 0);
}
