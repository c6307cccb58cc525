// The attract sequence's timeline events: the falling light, the captions and
// the closing picture. Each reads the sequence's clock and ends at its next
// update once the sequence is stopped.
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "screens/attract.h"
#include "screens/title_intro.h"
#include "world/bg.h"
#include "world/room.h"
#include "world/world.h"

namespace {

constexpr int SCENE_MAP_OPENING = 0;
constexpr float FULL = 255.0f;
constexpr int BLEND_NORMAL = 2, BLEND_ADD = 4;
constexpr int STAGE_ADD = 2, STAGE_SUBTRACT = 4;

// The three updates ask this first and return false on it, which ends the event whatever state it
// is in. It comes before tick and the fades so that a stopped sequence is not moved on by another
// step.
bool stopping()
{
    return flag_words[2] & ATTRACT_FW2_STOP;
}

// Milliseconds since the frame before, kept in the task's time and delta slots.
int32_t tick(Task* t, int time_slot, int delta_slot)
{
    // The delta is right only if the time slot was set to the clock beforehand: captions and the
    // picture do that on creation, the light when its fade begins. With the clock at 5016 and the
    // slot at 5000 this gives 16 and leaves 5016 behind.
    const int32_t delta = demo_scene_time - t->work[time_slot];
    t->work[time_slot] = demo_scene_time;
    t->work[delta_slot] = delta;
    return delta;
}

// The pointer is paired with the serial taken at creation, so a controller that has ended, or
// whose record holds another task now, gives null. Callers must test the result before writing to
// its slots.
Task* controller_of(const Task* t, int ptr_slot, int serial_slot)
{
    return TaskRef(t->ptrs[ptr_slot], t->work[serial_slot]).get();
}

// ---- falling light ----

constexpr float LIGHT_DEPTH = -88.0f;
constexpr float LIGHT_CELL = 40.0f;
constexpr float LIGHT_PASS_Y = 100.0f;
constexpr float LIGHT_REST_Y = 215.0f;
constexpr float LIGHT_GROW_AT = 0.2f;
constexpr float LIGHT_ACCEL_Y = 0.1f;

// One cell of the light's texture. The cells are drawn over each other in table order. No rotation
// is marked with -1 because 0 is a real slot, the scale.
struct LightQuad {
    int blend;
    int angle_slot;  // -1: no rotation
    float u, v;
};
constexpr LightQuad light_quads[3] = {
    {BLEND_ADD, -1, 560.0f, 120.0f},
    {BLEND_NORMAL, LIGHT_FLOAT_ANGLE_B, 480.0f, 120.0f},
    {BLEND_ADD, LIGHT_FLOAT_ANGLE_A, 520.0f, 120.0f},
};

// ---- captions ----

constexpr float CAPTION_DEPTH = -10.0f;
constexpr int32_t BOX_W = 640, BOX_H = 480;
constexpr float GLYPH_SIZE = 21.0f, LINE_PITCH = 30.0f;
constexpr int32_t TYPE_FRAMES = 2;
constexpr int32_t TEXT_LINE_MASK = 0x3FFFFFFF;  // the glyph count without the page and box bits
constexpr uint8_t TYPED_ALPHA = 205, TYPED_GREY = 128;

struct CaptionSetting {
    int32_t command;
    int32_t hold;
    float alpha, fade_in, fade_out, drift;
};
// Holds are milliseconds from creation; rates are levels or pixels a millisecond. For command 0,
// 255 / 0.06375 gives a 4000 ms fade each way, so a fade-out begun at 9300 ends near 13300, and by
// then the drift has added 13300 * 0.002255639, about 30 pixels, to y. Changing a hold or a
// fade-out rate therefore also changes where the caption ends up.
constexpr CaptionSetting caption_settings[] = {
    {0, 9300, 0.0f, 0.06375f, 0.06375f, 0.002255639f},
    {1, 4000, 0.0f, 0.0f, 0.1275f, -0.0033333334f},
    {2, 4000, 0.0f, 1.275f, 0.1275f, 0.0f},
    {4, 9000, 255.0f, 0.0f, 0.1275f, -0.0022727272f},
};

const TextLine* caption_line(const Task* t)
{
    // Command 0 always shows the text of the timeline's first event.
    const int32_t n = t->work[CAPTION_WORK_COMMAND] == 0 ? 1 : t->ints[CAPTION_INT_LINE] + 1;
    return text_get_line(ATTRACT_TEXT_TIMELINE, n);
}

// Fades by `rate` a millisecond towards `to`; true on arrival (the level then held there).
bool fade_towards(float& level, float rate, int32_t delta, float to)
{
    // The side of the target the level is on picks the direction, so one positive rate serves both
    // ways. A level already at the target counts as arrived. Overshoot is cut off: 254 + 0.1275 *
    // 16 is 256.04 and becomes 255, which still fits the byte the draw code converts it to.
    if (to > level) {
        level += rate * float(delta);
        if (level < to)
            return false;
    } else {
        level -= rate * float(delta);
        if (level > to)
            return false;
    }
    level = to;
    return true;
}

// Command 1 goes over its glyphs twice. State 0 uncovers grey ones until
// demo_attract_caption_after_hit finds the count at 0; state 1 then lets a bright pass follow at
// the same pace. The pace goes by updates, not by the clock: ten glyphs take twenty updates.
void type_caption(Task* t, int32_t now)
{
    int32_t* w = t->work;
    if (t->state == 0) {
        if (++w[CAPTION_WORK_FRAMES] >= TYPE_FRAMES) {
            w[CAPTION_WORK_FRAMES] = 0;
            w[CAPTION_WORK_TYPED]++;
        }
    } else if (t->state == 1) {
        // The bright count and the skip count rise together, so the grey pass leaves out what the
        // bright pass has taken over. Once the draw has stored a bright count of 0 both stand
        // still; without the test the bright pass would start again at one glyph.
        if (w[CAPTION_WORK_BRIGHT] > 0 && ++w[CAPTION_WORK_FRAMES] >= TYPE_FRAMES) {
            w[CAPTION_WORK_FRAMES] = 0;
            w[CAPTION_WORK_BRIGHT]++;
            w[CAPTION_WORK_SKIPPED]++;
        }
        // The hold counts from creation, so the time spent typing is part of it.
        if (now - w[CAPTION_WORK_CREATED] >= w[CAPTION_WORK_HOLD])
            t->state = 2;
    }
}

// ---- closing picture ----

constexpr int32_t PICTURE_ROOM = 9;
constexpr int32_t PICTURE_PRIORITY = -90;
constexpr int32_t PICTURE_HOLD = 10000;

// Null when there is no set or it has no layers. The callers then skip their write, and the
// picture still runs through its timing.
BgLayer* picture_layer(Task* t)
{
    auto* set = static_cast<BgLayerSet*>(t->ptrs[PICTURE_PTR_SET]);
    return set && set->layers && set->layer_count > 0 ? &set->layers[0] : nullptr;
}

// The layer is created in subtract mode, so the level works backwards: 255 is the dark end and 0
// the full picture. Call this after changing the level, since the layer keeps its own colour.
void picture_colour(Task* t)
{
    if (BgLayer* l = picture_layer(t)) {
        const uint8_t d = uint8_t(t->floats[PICTURE_FLOAT_DARKNESS]);
        l->colour[0] = l->colour[1] = l->colour[2] = d;
        l->colour[3] = 255;
    }
}

}  // namespace

void demo_attract_light_create(Task* t)
{
    // A missing controller is allowed and gets serial 0; the light then falls without reporting to
    // anyone.
    t->work[LIGHT_WORK_CONTROLLER_SERIAL] = t->ptrs[LIGHT_PTR_CONTROLLER]
                                                ? int32_t(static_cast<Task*>(t->ptrs[LIGHT_PTR_CONTROLLER])->serial)
                                                : 0;
    float* f = t->floats;
    f[LIGHT_FLOAT_SCALE] = 0.1f;
    f[LIGHT_FLOAT_ANGLE_A] = f[LIGHT_FLOAT_ANGLE_B] = 0.0f;
    f[LIGHT_FLOAT_ACCEL_X] = -0.05f;
    f[LIGHT_FLOAT_ACCEL_Y] = LIGHT_ACCEL_Y;
    f[LIGHT_FLOAT_VX] = f[LIGHT_FLOAT_VY] = 0.0f;
    f[LIGHT_FLOAT_SCALE_STEP] = 0.01f;
    f[LIGHT_FLOAT_ALPHA] = FULL;
    f[LIGHT_FLOAT_ALPHA_RATE] = 0.51f;
    for (int w : {LIGHT_WORK_RELEASED, LIGHT_WORK_TIME, LIGHT_WORK_DELTA, LIGHT_WORK_PASSED})
        t->work[w] = 0;
    t->state = 0;
    t->z = LIGHT_DEPTH;
    t->depth = int32_t(LIGHT_DEPTH);
    sprite_init_on_texture(&t->sprite, &field_buffers[0].second_picture);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->update_fn = demo_attract_light_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = demo_attract_light_draw;
}

// The light falls, rests, then fades. Spin and fall advance by a fixed step an update, so they
// last a number of updates; the fade goes by the clock.
bool demo_attract_light_update(Task* t)
{
    if (stopping())
        return false;
    float* f = t->floats;
    // The angles turn in opposite senses, a full turn in 18 updates. One correction is enough
    // because the step is smaller than a turn: -20 becomes 340.
    f[LIGHT_FLOAT_ANGLE_A] += 20.0f;
    if (f[LIGHT_FLOAT_ANGLE_A] > 360.0f)
        f[LIGHT_FLOAT_ANGLE_A] -= 360.0f;
    f[LIGHT_FLOAT_ANGLE_B] -= 20.0f;
    if (f[LIGHT_FLOAT_ANGLE_B] < 0.0f)
        f[LIGHT_FLOAT_ANGLE_B] += 360.0f;
    if (t->state == 0) {
        f[LIGHT_FLOAT_VX] += f[LIGHT_FLOAT_ACCEL_X];
        f[LIGHT_FLOAT_VY] += f[LIGHT_FLOAT_ACCEL_Y];
        f[LIGHT_FLOAT_SCALE] += f[LIGHT_FLOAT_SCALE_STEP];
        // Reached after about ten steps of 0.01 from 0.1. The acceleration then doubles and the
        // growth becomes 0.1 an update. The comparison lets this happen once: the slot was filled
        // from the same constant, so it matches exactly until the doubling makes it 0.2. Without
        // it the steps would multiply on every later update.
        if (f[LIGHT_FLOAT_SCALE] >= LIGHT_GROW_AT && f[LIGHT_FLOAT_ACCEL_Y] == LIGHT_ACCEL_Y) {
            f[LIGHT_FLOAT_ACCEL_X] *= 2.0f;
            f[LIGHT_FLOAT_ACCEL_Y] *= 2.0f;
            f[LIGHT_FLOAT_SCALE_STEP] *= 10.0f;
        }
        if (t->work[LIGHT_WORK_RELEASED] >= 1)
            f[LIGHT_FLOAT_SCALE] = 1.0f;
        t->x += f[LIGHT_FLOAT_VX];
        t->y += f[LIGHT_FLOAT_VY];
        // The flag makes the crossing of y 100 set the phase one time. Otherwise each later update
        // of the fall would put the controller back to ATTRACT_RELEASING, undoing any phase it had
        // moved on to.
        if (t->work[LIGHT_WORK_PASSED] == 0 && t->y > LIGHT_PASS_Y) {
            t->work[LIGHT_WORK_PASSED] = 1;
            if (Task* c = controller_of(t, LIGHT_PTR_CONTROLLER, LIGHT_WORK_CONTROLLER_SERIAL))
                c->work[ATTRACT_WORK_PHASE] = ATTRACT_RELEASING;
        }
        if (t->y > LIGHT_REST_Y) {
            t->y = LIGHT_REST_Y;
            t->state = 1;
        }
    } else if (t->state == 1) {
        if (t->work[LIGHT_WORK_RELEASED] >= 1) {
            // Until now the slot holds the 0 from creation. Stamping it here makes the first fade
            // step cover one frame and not the whole clock so far. At 0.51 a millisecond the 255
            // levels then take 500 ms.
            t->work[LIGHT_WORK_TIME] = demo_scene_time;
            t->state = 2;
        }
    } else {
        const int32_t delta = tick(t, LIGHT_WORK_TIME, LIGHT_WORK_DELTA);
        f[LIGHT_FLOAT_ALPHA] -= f[LIGHT_FLOAT_ALPHA_RATE] * float(delta);
        // Held at 0 because the draw converts the level to a byte, and a negative float has no
        // defined conversion. The task lives on at alpha 0 until the sequence stops.
        if (f[LIGHT_FLOAT_ALPHA] < 0.0f)
            f[LIGHT_FLOAT_ALPHA] = 0.0f;
    }
    return true;
}

void demo_attract_light_draw(Task* t)
{
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    const uint8_t alpha = uint8_t(t->floats[LIGHT_FLOAT_ALPHA]);
    for (const LightQuad& q : light_quads) {
        gx_set_blend_preset(q.blend);
        sprite_set_uv_rect(s, q.u, q.v, LIGHT_CELL, LIGHT_CELL);
        const float angle = q.angle_slot < 0 ? 0.0f : t->floats[q.angle_slot];
        // Adding 20, half the 40 pixel cell, makes the quad turn and grow about its own centre and
        // not its corner. It is set again for each quad because the angles differ.
        math_set_rotation_scale_about(angle, t->floats[LIGHT_FLOAT_SCALE], t->x + LIGHT_CELL / 2,
                                      t->y + LIGHT_CELL / 2);
        gx_begin(GX_QUADS, 4);
        sprite_emit_quad_transformed(s, t->x, t->y, LIGHT_DEPTH, alpha, 0);
        gx_end();
    }
}

// ---- captions ----

void demo_attract_caption_create(Task* t)
{
    const int32_t n = t->ints[CAPTION_INT_LINE];
    // An event takes two lines. Line n gives the command as value 1 and the position as values 4
    // and 5; line n + 1 holds the text or, for command 2, the font rectangle.
    const TextLine* line = text_get_line(ATTRACT_TEXT_TIMELINE, n);
    int32_t* w = t->work;
    w[CAPTION_WORK_COMMAND] = demo_attract_value(line, 1);
    t->x = float(demo_attract_value(line, 4));
    t->y = float(demo_attract_value(line, 5));
    w[CAPTION_WORK_CREATED] = w[CAPTION_WORK_TIME] = demo_scene_time;
    // Other commands show nothing and set no timing.
    w[CAPTION_WORK_HOLD] = 0;
    for (int i = CAPTION_FLOAT_RECT; i <= CAPTION_FLOAT_FADE_OUT; i++)
        t->floats[i] = 0.0f;
    for (const CaptionSetting& s : caption_settings) {
        if (s.command != w[CAPTION_WORK_COMMAND])
            continue;
        w[CAPTION_WORK_HOLD] = s.hold;
        t->floats[CAPTION_FLOAT_ALPHA] = s.alpha;
        t->floats[CAPTION_FLOAT_FADE_IN] = s.fade_in;
        t->floats[CAPTION_FLOAT_FADE_OUT] = s.fade_out;
        t->floats[CAPTION_FLOAT_DRIFT] = s.drift;
    }
    if (w[CAPTION_WORK_COMMAND] == 2) {
        const TextLine* rect = text_get_line(ATTRACT_TEXT_TIMELINE, n + 1);
        for (int i = 0; i < 4; i++)
            t->floats[CAPTION_FLOAT_RECT + i] = float(demo_attract_value(rect, i + 1));
    }
    w[CAPTION_WORK_DELTA] = 0;
    // Starts at 1, not 0, because a count of 0 is the sign that typing is over.
    w[CAPTION_WORK_TYPED] = 1;
    w[CAPTION_WORK_BRIGHT] = w[CAPTION_WORK_SKIPPED] = w[CAPTION_WORK_FRAMES] = 0;
    t->state = 0;
    t->z = CAPTION_DEPTH;
    t->depth = int32_t(CAPTION_DEPTH);
    t->update_fn = demo_attract_caption_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = demo_attract_caption_after_hit;
    t->draw_fn = demo_attract_caption_draw;
}

bool demo_attract_caption_update(Task* t)
{
    if (stopping())
        return false;
    const int32_t now = demo_scene_time;
    const int32_t delta = tick(t, CAPTION_WORK_TIME, CAPTION_WORK_DELTA);
    float* f = t->floats;
    float& alpha = f[CAPTION_FLOAT_ALPHA];
    const int32_t held = now - t->work[CAPTION_WORK_CREATED];
    switch (t->work[CAPTION_WORK_COMMAND]) {
    case 0:
    case 2:
        t->y += f[CAPTION_FLOAT_DRIFT] * float(delta);
        // The hold is tested after the fade-in but measured from creation, so it includes it:
        // command 2 is full after 200 ms, stays until 4000 and is gone near 6000.
        if (t->state == 0) {
            if (fade_towards(alpha, f[CAPTION_FLOAT_FADE_IN], delta, FULL))
                t->state = 1;
        } else if (t->state == 1) {
            if (held >= t->work[CAPTION_WORK_HOLD])
                t->state = 2;
        } else if (fade_towards(alpha, f[CAPTION_FLOAT_FADE_OUT], delta, 0.0f)) {
            return false;
        }
        return true;
    case 1:
        t->y += f[CAPTION_FLOAT_DRIFT] * float(delta);
        // For command 1 the level runs the other way. The draw passes it on as it is, where
        // commands 0 and 4 pass 255 minus it, so this fade-out climbs from 0 to 255.
        if (t->state < 2)
            type_caption(t, now);
        else if (fade_towards(alpha, f[CAPTION_FLOAT_FADE_OUT], delta, FULL))
            return false;
        return true;
    case 4:
        t->y += f[CAPTION_FLOAT_DRIFT] * float(delta);
        if (t->state == 0) {
            if (held >= t->work[CAPTION_WORK_HOLD])
                t->state = 1;
        } else if (fade_towards(alpha, f[CAPTION_FLOAT_FADE_OUT], delta, 0.0f)) {
            return false;
        }
        return true;
    default:
        return true;
    }
}

// Moves from typing to brightening once the draw has stored a count of 0. It has to run before
// type_caption's next step, which would raise the 0 to 1 and start the typing over. The skip count
// of 1 is what lets the draw begin the bright pass.
bool demo_attract_caption_after_hit(Task* t)
{
    int32_t* w = t->work;
    if (w[CAPTION_WORK_COMMAND] == 1 && t->state == 0 && w[CAPTION_WORK_TYPED] == 0) {
        w[CAPTION_WORK_BRIGHT] = 1;
        w[CAPTION_WORK_SKIPPED] = 1;
        w[CAPTION_WORK_FRAMES] = 0;
        t->state = 1;
    }
    return true;
}

void demo_attract_caption_draw(Task* t)
{
    const uint8_t a = uint8_t(t->floats[CAPTION_FLOAT_ALPHA]);
    int32_t* w = t->work;
    switch (w[CAPTION_WORK_COMMAND]) {
    case 0:
    case 4:
        text_set_colour(0, 0, 0, uint8_t(255 - a));
        text_draw_in_box(caption_line(t), nullptr, BOX_W, BOX_H, t->x, t->y, CAPTION_DEPTH, GLYPH_SIZE);
        break;
    case 2: {
        const float* r = &t->floats[CAPTION_FLOAT_RECT];
        gx_set_blend_preset(BLEND_NORMAL);
        text_draw_font02_rect(r[0], r[1], r[2], r[3], t->x, t->y, CAPTION_DEPTH, a);
        break;
    }
    case 1: {
        const TextLine* line = caption_line(t);
        gx_set_blend_preset(BLEND_NORMAL);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        text_set_colour(TYPED_GREY, TYPED_GREY, TYPED_GREY, uint8_t(255 - TYPED_ALPHA));
        // Drawing also moves the state: the returned count replaces the one passed in, and
        // type_caption and the after-hit callback work from it. Unmasked, the top two bits would
        // turn it into a huge or negative count on the next frame.
        w[CAPTION_WORK_TYPED] =
            text_draw_lines(line, 0, w[CAPTION_WORK_TYPED], nullptr, BOX_W, BOX_H, t->x, t->y, CAPTION_DEPTH,
                            GLYPH_SIZE, LINE_PITCH, 0.0f, 0.0f, 0, 1, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0,
                            w[CAPTION_WORK_SKIPPED]) &
            TEXT_LINE_MASK;
        if (w[CAPTION_WORK_SKIPPED] > 0) {
            text_set_colour(0, 0, 0, a);
            w[CAPTION_WORK_BRIGHT] =
                text_draw_lines(line, 0, w[CAPTION_WORK_BRIGHT], nullptr, BOX_W, BOX_H, t->x, t->y, CAPTION_DEPTH,
                                GLYPH_SIZE, LINE_PITCH, 0.0f, 0.0f, 0, 0, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0,
                                0) &
                TEXT_LINE_MASK;
        }
        // Puts the add stage back, so that the subtract preset does not stay on for what is drawn
        // next.
        gx_set_texture_stage_preset(STAGE_ADD);
        gx_set_texture_factor(0);
        break;
    }
    default:
        break;
    }
}

// ---- closing picture ----

void demo_attract_picture_create(Task* t)
{
    t->work[PICTURE_WORK_CONTROLLER_SERIAL] =
        t->ptrs[PICTURE_PTR_CONTROLLER] ? int32_t(static_cast<Task*>(t->ptrs[PICTURE_PTR_CONTROLLER])->serial) : 0;
    FieldMap* scene = scene_maps ? &scene_maps[SCENE_MAP_OPENING] : nullptr;
    BgLayerSet* set = bg_create(1, 0, scene);
    t->ptrs[PICTURE_PTR_SET] = set;
    // The colour starts at 255 like the darkness slot, so a frame drawn before the first update
    // shows the dark end of the fade and not the open picture.
    bg_set_layer(set, 0, PICTURE_ROOM, PICTURE_PRIORITY, 1.0f, 1.0f, 0, t->x, t->y, 255, 255, 255, 255,
                 BG_COLOUR_SUBTRACT, 0);
    t->floats[PICTURE_FLOAT_FADE_IN] = 0.1275f;
    t->floats[PICTURE_FLOAT_DRIFT] = -0.0055555557f;
    t->floats[PICTURE_FLOAT_DARKNESS] = FULL;
    t->floats[PICTURE_FLOAT_FADE_OUT] = 0.098076925f;
    t->work[PICTURE_WORK_CREATED] = t->work[PICTURE_WORK_TIME] = demo_scene_time;
    t->work[PICTURE_WORK_DELTA] = 0;
    t->state = 0;
    t->update_fn = demo_attract_picture_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = demo_bg_destroy;
}

// The picture clears in 2000 ms, stays until 10000 ms after creation and darkens again in 2600.
// Over those 12600 ms the drift takes about 70 pixels off y.
bool demo_attract_picture_update(Task* t)
{
    if (stopping())
        return false;
    const int32_t now = demo_scene_time;
    const int32_t delta = tick(t, PICTURE_WORK_TIME, PICTURE_WORK_DELTA);
    float* f = t->floats;
    t->y += f[PICTURE_FLOAT_DRIFT] * float(delta);
    if (BgLayer* l = picture_layer(t))
        l->copies[l->newest & 1].y = t->y;
    float& dark = f[PICTURE_FLOAT_DARKNESS];
    if (t->state == 0) {
        if (fade_towards(dark, f[PICTURE_FLOAT_FADE_IN], delta, 0.0f))
            t->state = 1;
        picture_colour(t);
    } else if (t->state == 1) {
        if (now - t->work[PICTURE_WORK_CREATED] >= PICTURE_HOLD) {
            t->state = 2;
            // The music slot is set in the update that starts the darkening. The state has already
            // changed, so this is done once.
            if (Task* c = controller_of(t, PICTURE_PTR_CONTROLLER, PICTURE_WORK_CONTROLLER_SERIAL))
                c->work[ATTRACT_WORK_MUSIC] = 1;
        }
    } else {
        if (fade_towards(dark, f[PICTURE_FLOAT_FADE_OUT], delta, FULL))
            return false;
        picture_colour(t);
    }
    return true;
}
