/*
 * Animates map tiles, starts a field's music, and lays a scrolling pattern with lights over the
 * room. A spawner task scrolls the pattern and creates an overlay task that keeps a pointer back
 * to it. When the overlay is drawn, it first has the spawner render pattern and queued lights into
 * an off-screen fog target, then blends that target over the screen with its own alpha and fade.
 * The spawner's run conditions drive the fade, and a fully faded overlay pauses the spawner.
 * Spawner, overlay and lights meet in the fog targets, chosen by layer and view.
 */
#include "world/overlay.h"

#include "audio/bgm.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/mapfile.h"
#include "data/text.h"
#include "render/compose.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/tilegfx.h"
#include "world/world.h"

Task* room_overlay_lights[ROOM_OVERLAY_LIGHT_MAX] = {};
uint8_t room_overlay_light_count = 0;
// Flips between 0 and 1 with each new spawner and picks its fog layer. Starting from 0, the first
// spawner gets layer 1, and a third shares it.
uint8_t room_overlay_counter = 0;

namespace {

constexpr int32_t ANIMATOR_MUSIC_MODE = BGM_MODE_PLAY_KEEP;
constexpr int32_t ANIMATOR_MUSIC_FADE = 60;
constexpr int ANIM_CLASS_ANY = -1;

constexpr float FOG_WRAP_X = 720.0f;  // the pattern is 9 x 7 cells of 80
constexpr float FOG_WRAP_Y = 560.0f;
constexpr float SCREEN_W = float(ROOM_SCREEN_WIDTH);
constexpr float SCREEN_H = float(ROOM_SCREEN_HEIGHT);
constexpr float OVERLAY_FADE_OUT_STEP = 0.016666f;  // about a second
constexpr float OVERLAY_FADE_IN_STEP = 0.1f;
constexpr int32_t OVERLAY_DEFAULT_BLEND = 4;
// Holds the spawner's serial from creation time. Comparing it later keeps the overlay from taking
// another task in the same place for its spawner.
constexpr int32_t OVERLAY_WORK_SPAWNER_SERIAL = 5;

// The states run in a circle. Conditions are read only in FADE_SHOWN and FADE_HIDDEN, so a fade
// once begun runs to its end even if they change meanwhile.
enum : int32_t {
    FADE_SHOWN = 0,
    FADE_OUT = 1,
    FADE_HIDDEN = 2,
    FADE_IN = 3,
};

enum : int32_t {
    END_STOP = 0,
    END_RESTART = 1,
    END_REVERSE = 2,
};

// Light view stamps that do not name a view buffer.
enum : int32_t {
    LIGHT_VIEW_SCREEN = 2,  // fixed to the screen: no scroll
    LIGHT_VIEW_PLAYER = 3,  // follows the player, whose base stands in while a scroll runs
};

FieldMap* active_field(uint8_t field)
{
    const WorldMap* w = world_active();
    return w->fields && field < w->field_count ? &w->fields[field] : nullptr;
}

FieldMap* guardian_map(int map)
{
    return guardian_maps && map >= 0 && map < GUARDIAN_MAP_COUNT ? &guardian_maps[map] : nullptr;
}

// Replaces the tile number in the word with the current frame's and keeps the other bits. The
// first matching list wins. The result is the top bit of that list's first frame, and it is also 0
// when nothing matched, so 0 does not mean the word is unchanged.
int list_anim_frame(const FieldMap* f, uint16_t* word, int anim_class)
{
    for (uint32_t i = 0; f && f->anims && i < f->anim_count; i++) {
        const AnimTileList& list = f->anims[i];
        if (!list.frames || (anim_class != ANIM_CLASS_ANY && (list.header >> 15) != anim_class))
            continue;
        if (list.anim_tile != (*word & TILE_NUMBER_MASK))
            continue;
        *word = uint16_t((*word & ~TILE_NUMBER_MASK) | (list.frames[list.cur_frame] & TILE_NUMBER_MASK));
        return list.frames[0] >> 15;
    }
    return 0;
}

// The time t must run on the same clock as next_time. A list moves at most one frame per call, so
// one that is behind catches up over several calls. Adding to next_time rather than to t keeps
// late calls from stretching the cycle. A duration value of 5 holds a frame for 10 counts.
void list_anim_advance(FieldMap* f, int32_t t)
{
    for (uint32_t i = 0; f && f->anims && i < f->anim_count; i++) {
        AnimTileList& list = f->anims[i];
        if (!list.frames || list.next_time > t)
            continue;
        if (++list.cur_frame >= (list.header & 0x7FFF))
            list.cur_frame = 0;
        // Frame words keep their duration value in bits 11..15.
        list.next_time += 2 * (list.frames[list.cur_frame] >> 11);
    }
}

// The field's track: a number list on line 0 of text m picks one of two tracks
// by a flag; a text without one is the track itself.
bool field_music_track(uint8_t field, int32_t* track)
{
    const int32_t table = extra_pack_active ? TEXT_PACK_ID_FIRST : 0;
    uint16_t m = 0;
    if (!scriptdata_get_number(text_get_line(table, field), 1, &m))
        return false;
    const TextLine* line = text_get_line(m, 0);
    uint16_t flag = 0, on = 0, off = 0;
    // A readable second number is what marks the line as a flag list; otherwise the text number m
    // is itself the track.
    if (scriptdata_get_number(line, 2, &on)) {
        scriptdata_get_number(line, 1, &flag);
        scriptdata_get_number(line, 3, &off);
        *track = scriptdata_read_flag(flag) != 0 ? on : off;
    } else {
        *track = m;
    }
    return true;
}

// A spawner's overlay, null once it has gone.
Task* overlay_spawner(Task* overlay)
{
    Task* s = static_cast<Task*>(overlay->ptrs[OVERLAY_PTR_SPAWNER]);
    return s && s->active && s->serial == uint32_t(overlay->work[OVERLAY_WORK_SPAWNER_SERIAL]) ? s : nullptr;
}

GpuTexture* fog_target_texture(int layer, int view)
{
    // Two views for each layer: layer 1 in view 0 is entry 2. The masks keep the index within 0 to
    // 3.
    return fog_targets[2 * (layer & 1) + (view & 1)].d3d_texture;
}

uint8_t clamp_alpha(float a)
{
    return a <= 0.0f ? 0 : a >= 255.0f ? 255 : uint8_t(a);
}

// Moves alpha by one between ALPHA_B, the low end, and ALPHA_A, the high end. Equal ends mean a
// constant alpha, and a hidden overlay holds its place in the cycle.
void overlay_step_alpha(Task* t)
{
    int32_t* w = t->work;
    int32_t* ints = t->ints;
    if (w[OVERLAY_WORK_HIDDEN] || ints[OVERLAY_INT_ALPHA_A] == ints[OVERLAY_INT_ALPHA_B])
        return;
    // An interval of 3 lets three updates pass and steps on the fourth; an interval of 0 steps on
    // every update.
    if (++w[OVERLAY_WORK_COUNTER] <= ints[OVERLAY_INT_INTERVAL])
        return;
    w[OVERLAY_WORK_COUNTER] = 0;
    int32_t& alpha = w[OVERLAY_WORK_ALPHA];
    alpha += w[OVERLAY_WORK_DIRECTION];
    const int32_t mode = ints[OVERLAY_INT_END_MODE];
    if (w[OVERLAY_WORK_DIRECTION] > 0 && alpha >= ints[OVERLAY_INT_ALPHA_A]) {
        // Making the two ends equal stops all later stepping through the test at the top, while
        // alpha keeps the value it has reached.
        if (mode == END_STOP)
            ints[OVERLAY_INT_ALPHA_A] = ints[OVERLAY_INT_ALPHA_B];
        else if (mode == END_RESTART)
            alpha = ints[OVERLAY_INT_ALPHA_B];
        else if (mode == END_REVERSE)
            w[OVERLAY_WORK_DIRECTION] = -1;
    } else if (w[OVERLAY_WORK_DIRECTION] < 0 && alpha <= ints[OVERLAY_INT_ALPHA_B]) {
        if (mode == END_STOP)
            ints[OVERLAY_INT_ALPHA_A] = ints[OVERLAY_INT_ALPHA_B];
        else if (mode == END_RESTART)
            alpha = ints[OVERLAY_INT_ALPHA_A];
        else if (mode == END_REVERSE)
            w[OVERLAY_WORK_DIRECTION] = 1;
    }
}

// Fades the whole overlay by the spawner's run conditions, apart from the alpha cycle. Fading out
// takes about 60 updates, fading in about 10. Hiding also pauses the spawner, so the pattern
// resumes from where it stood; the pause is lifted as soon as the fade-in begins.
void overlay_step_fade(Task* t, Task* spawner)
{
    int32_t* w = t->work;
    float& fade = t->floats[OVERLAY_FLOAT_FADE];
    switch (w[OVERLAY_WORK_FADE_STATE]) {
    case FADE_SHOWN:
        if (!flag_run_conditions(spawner))
            w[OVERLAY_WORK_FADE_STATE] = FADE_OUT;
        break;
    case FADE_OUT:
        fade -= OVERLAY_FADE_OUT_STEP;
        if (fade <= 0.0f) {
            fade = 0.0f;
            w[OVERLAY_WORK_HIDDEN] = 1;
            spawner->work[SPAWNER_WORK_PAUSED] = 1;
            w[OVERLAY_WORK_FADE_STATE] = FADE_HIDDEN;
        }
        break;
    case FADE_HIDDEN:
        if (flag_run_conditions(spawner)) {
            w[OVERLAY_WORK_HIDDEN] = 0;
            spawner->work[SPAWNER_WORK_PAUSED] = 0;
            fade += OVERLAY_FADE_IN_STEP;
            w[OVERLAY_WORK_FADE_STATE] = FADE_IN;
        }
        break;
    default:
        fade += OVERLAY_FADE_IN_STEP;
        if (fade >= 1.0f) {
            fade = 1.0f;
            w[OVERLAY_WORK_FADE_STATE] = FADE_SHOWN;
        }
        break;
    }
}

}  // namespace

void overlay_reset()
{
    for (Task*& light : room_overlay_lights)
        light = nullptr;
    room_overlay_light_count = 0;
    room_overlay_counter = 0;
}

// ---------------------------------------------------------------- the tile animator

void room_tile_animator_create(Task* t)
{
    t->work[ANIMATOR_WORK_MUSIC_DONE] = 0;
    t->work[ANIMATOR_WORK_COUNTER] = 0;
    t->life = 0;
    t->pause_mask = 0;
    t->update_fn = room_tile_animator_update;
    // The music has its own callback, so the time stop that halts the tile animation in the update
    // does not hold it back.
    t->after_hit_fn = room_tile_animator_start_music;
    t->destroy_fn = obj_destroy_release_slot;
}

bool room_tile_animator_update(Task* t)
{
    // The counter stands still while time is stopped, so the animations resume without a jump.
    if ((flag_words[0] & ANIMATOR_FW0_TIME_STOPPED) == 0)
        room_tile_anim_advance(uint8_t(t->ints[ANIMATOR_INT_FIELD]), ++t->work[ANIMATOR_WORK_COUNTER]);
    return true;
}

bool room_tile_animator_start_music(Task* t)
{
    if (t->work[ANIMATOR_WORK_MUSIC_DONE])
        return true;
    t->work[ANIMATOR_WORK_MUSIC_DONE] = 1;
    int32_t track = 0;
    if ((flag_words[4] & (ANIMATOR_FW4_NO_MUSIC | ANIMATOR_FW4_MUSIC_KEPT)) == 0 &&
        field_music_track(uint8_t(t->ints[ANIMATOR_INT_FIELD]), &track))
        bgm_request(track, ANIMATOR_MUSIC_MODE, ANIMATOR_MUSIC_FADE);
    // Cleared after the test, so a kept track suppresses only one request and the next animator
    // can start its music again.
    flag_words[4] &= ~ANIMATOR_FW4_MUSIC_KEPT;
    return true;
}

int room_tile_anim_frame(uint8_t field, uint16_t* word)
{
    return list_anim_frame(active_field(field), word, ANIM_CLASS_ANY);
}

int room_shop_tile_anim_frame(uint16_t* word)
{
    return list_anim_frame(world_active_shop_map(), word, ANIM_CLASS_ANY);
}

int room_boss_tile_anim_frame(int map, uint16_t* word, int anim_class)
{
    return list_anim_frame(guardian_map(map), word, anim_class);
}

void room_tile_anim_advance(uint8_t field, int32_t t)
{
    list_anim_advance(active_field(field), t);
}

void room_shop_tile_anim_advance(int32_t t)
{
    list_anim_advance(world_active_shop_map(), t);
}

void room_boss_tile_anim_advance(int map, int32_t t)
{
    list_anim_advance(guardian_map(map), t);
}

// ---------------------------------------------------------------- the overlay spawner

void room_overlay_spawner_create(Task* t)
{
    int32_t* ints = t->ints;
    ints[SPAWNER_INT_DEPTH] = ROOM_OVERLAY_DEPTH;
    world_init_fog_sprite(&t->sprite, ints[SPAWNER_INT_PICTURE]);
    const int32_t block = ints[SPAWNER_INT_PATTERN];
    // A block shorter than its 63 cells counts as missing: no cells are drawn.
    const bool pattern = block >= 0 && block < FOG_DATA_COUNT && fog_data[block] &&
                         fog_data_size[block] >= uint32_t(FOG_PATTERN_SIZE);
    t->ptrs[SPAWNER_PTR_PATTERN] = pattern ? fog_data[block] : nullptr;

    room_overlay_counter ^= 1;
    const int32_t layer = room_overlay_counter;
    t->work[SPAWNER_WORK_LAYER] = layer;
    t->work[SPAWNER_WORK_PAUSED] = 0;
    view_records[t->view & 1].fog_markers[layer] = uint32_t(ints[SPAWNER_INT_MARKER]);

    // 0 is right and 90 down; the cross axis of the four quarter turns is exactly still.
    const int32_t direction = ints[SPAWNER_INT_DIRECTION];
    // Speed is given in hundredths of a pixel per update: 150 with direction 90 moves the pattern
    // down by 1.5.
    const float speed = float(ints[SPAWNER_INT_SPEED]) / 100.0f;
    float* f = t->floats;
    f[SPAWNER_FLOAT_VX] = direction == 90 || direction == 270 ? 0.0f : math_cos_deg(float(direction)) * speed;
    f[SPAWNER_FLOAT_VY] = direction == 180 || direction == 360 ? 0.0f : math_sin_deg(float(direction)) * speed;
    f[SPAWNER_FLOAT_X] = f[SPAWNER_FLOAT_Y] = 0.0f;
    f[SPAWNER_FLOAT_Y_OFFSET] = 0.0f;
    f[SPAWNER_FLOAT_Y_WRAP] = SCREEN_H;
    f[SPAWNER_FLOAT_X_OFFSET] = 0.0f;

    t->update_fn = room_overlay_spawner_update;
    // The spawner never queues itself for drawing; room_overlay_draw renders it just before using
    // its target.
    t->queue_draw_fn = obj_nop_callback;
    t->destroy_fn = room_overlay_destroy;

    // The spawn call takes no arguments, so everything must be pushed before it: ints 2 to 11 and
    // 14 to 16, then the layer, then this task as the overlay's spawner.
    for (int i = 2; i <= 11; i++)
        task_push_int(ints[i]);
    for (int i = 14; i <= 16; i++)
        task_push_int(ints[i]);
    task_push_int(layer);
    task_push_ptr(t);
    room_spawn_overlay();
}

bool room_overlay_spawner_update(Task* t)
{
    // Direction 0 means no scrolling, so a pattern that moves right needs 360.
    if (t->work[SPAWNER_WORK_PAUSED] || t->ints[SPAWNER_INT_DIRECTION] == 0)
        return true;
    float* f = t->floats;
    const float vx = f[SPAWNER_FLOAT_VX], vy = f[SPAWNER_FLOAT_VY];
    f[SPAWNER_FLOAT_X] += vx;
    // Moving by the full pattern width leaves the picture unchanged: going left, x = -81 becomes
    // 639.
    if (vx > 0.0f && f[SPAWNER_FLOAT_X] > SCREEN_W)
        f[SPAWNER_FLOAT_X] -= FOG_WRAP_X;
    else if (vx <= 0.0f && f[SPAWNER_FLOAT_X] < -float(FOG_CELL))
        f[SPAWNER_FLOAT_X] += FOG_WRAP_X;
    f[SPAWNER_FLOAT_Y] += vy;
    if (vy > 0.0f && f[SPAWNER_FLOAT_Y] > SCREEN_H)
        f[SPAWNER_FLOAT_Y] -= FOG_WRAP_Y;
    else if (vy <= 0.0f && f[SPAWNER_FLOAT_Y] < -float(FOG_CELL))
        f[SPAWNER_FLOAT_Y] += FOG_WRAP_Y;
    return true;
}

void room_overlay_spawner_render(Task* t)
{
    GpuTexture* target = fog_target_texture(t->work[SPAWNER_WORK_LAYER], t->view);
    // Without its target the pattern would land on the game target itself.
    if (t->work[SPAWNER_WORK_PAUSED] || !target)
        return;
    gx_bind_texture_target(target, true);
    if (const uint8_t* pattern = static_cast<const uint8_t*>(t->ptrs[SPAWNER_PTR_PATTERN])) {
        const float* f = t->floats;
        SpriteRecord* s = &t->sprite;
        sprite_bind_texture(s);
        gx_begin(GX_QUADS, 4 * FOG_PATTERN_SIZE);
        float y = f[SPAWNER_FLOAT_Y] + f[SPAWNER_FLOAT_Y_OFFSET];
        for (int r = 0; r < FOG_PATTERN_ROWS; r++) {
            float x = f[SPAWNER_FLOAT_X] + f[SPAWNER_FLOAT_X_OFFSET];
            for (int k = 0; k < FOG_PATTERN_COLUMNS; k++) {
                const int e = pattern[r * FOG_PATTERN_COLUMNS + k];
                sprite_set_uv_keep_size(s, float(e % FOG_PICTURE_COLUMNS * FOG_CELL),
                                        float(e / FOG_PICTURE_COLUMNS * FOG_CELL), float(FOG_CELL), float(FOG_CELL));
                sprite_emit_quad_snapped(s, x, y, float(FOG_TARGET_DEPTH), 0);
                x += float(FOG_CELL);
                // Columns that start past the right edge come back on the left. On a 640-pixel
                // screen with the first column at 10, the ninth would be at 650 and is drawn at
                // -70, filling the gap.
                if (x >= SCREEN_W)
                    x -= FOG_WRAP_X;
            }
            y += float(FOG_CELL);
            if (y >= f[SPAWNER_FLOAT_Y_WRAP])
                y -= FOG_WRAP_Y;
        }
        gx_end();
    }
    for (int i = 0; i < room_overlay_light_count; i++)
        room_overlay_capture_draw(room_overlay_lights[i]);
    // The pattern and the lights both bind fog targets, so the main target is restored only after
    // the last light.
    gx_restore_main_target();
}

// ---------------------------------------------------------------- the overlay object

void room_overlay_create(Task* t)
{
    Task* spawner = static_cast<Task*>(t->ptrs[OVERLAY_PTR_SPAWNER]);
    t->work[OVERLAY_WORK_SPAWNER_SERIAL] = spawner ? int32_t(spawner->serial) : 0;
    // The spawner's view: both draw into the same fog target.
    if (spawner)
        t->view = spawner->view;
    const int32_t* ints = t->ints;
    world_init_fog_target_sprite(&t->sprite, ints[OVERLAY_INT_LAYER], t->view);
    sprite_set_colours(&t->sprite, uint8_t(ints[OVERLAY_INT_RED]), uint8_t(ints[OVERLAY_INT_GREEN]),
                       uint8_t(ints[OVERLAY_INT_BLUE]), 255);
    t->depth = ints[OVERLAY_INT_DEPTH];
    t->z = float(t->depth);
    t->floats[OVERLAY_FLOAT_FADE] = 1.0f;
    t->work[OVERLAY_WORK_FADE_STATE] = FADE_SHOWN;
    t->work[OVERLAY_WORK_HIDDEN] = 0;
    t->work[OVERLAY_WORK_COUNTER] = 0;
    // A nonzero interval starts at the low alpha and counts up; an interval of 0 starts at the
    // high alpha and counts down on every update.
    const bool counting_up = ints[OVERLAY_INT_INTERVAL] != 0;
    t->work[OVERLAY_WORK_ALPHA] = counting_up ? ints[OVERLAY_INT_ALPHA_B] : ints[OVERLAY_INT_ALPHA_A];
    t->work[OVERLAY_WORK_DIRECTION] = counting_up ? 1 : -1;
    t->pause_mask = 0;
    t->update_fn = room_overlay_update;
    t->queue_draw_fn = room_overlay_queue_draw;
    t->draw_fn = room_overlay_draw;
    t->destroy_fn = room_overlay_destroy;
}

bool room_overlay_update(Task* t)
{
    overlay_step_alpha(t);
    if (Task* spawner = overlay_spawner(t))
        overlay_step_fade(t, spawner);
    return true;
}

void room_overlay_queue_draw(Task* t)
{
    // A hidden overlay is not queued, so its spawner's pattern is not rendered either.
    if (!t->work[OVERLAY_WORK_HIDDEN])
        drawq_enqueue_self(t);
}

void room_overlay_draw(Task* t)
{
    // Must come first: rendering the spawner binds its own texture and target, which would undo
    // the state set below.
    if (Task* spawner = overlay_spawner(t))
        room_overlay_spawner_render(spawner);
    if (!fog_target_texture(t->ints[OVERLAY_INT_LAYER], t->view))
        return;
    sprite_bind_texture(&t->sprite);
    const int32_t op = t->ints[OVERLAY_INT_BLEND_OP];
    if (op >= 0 && op < OVERLAY_DEFAULT_BLEND) {
        gx_set_blend_factors(op, t->ints[OVERLAY_INT_BLEND_SRC], t->ints[OVERLAY_INT_BLEND_DST]);
        gx_blend_preset = 10;  // set behind the cache: the next preset applies again
    } else {
        gx_set_blend_preset(2);
    }
    float x, y;
    room_view_overshoot(t->view, &x, &y);
    gx_set_viewport(0, 0, int16_t(ROOM_SCREEN_WIDTH), int16_t(ROOM_SCREEN_HEIGHT));
    // The fade scales the cycling alpha: 128 at half fade gives 64.
    const uint8_t alpha = clamp_alpha(float(t->work[OVERLAY_WORK_ALPHA]) * t->floats[OVERLAY_FLOAT_FADE]);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, x, y, float(t->depth), alpha, 0);
    gx_end();
}

// Shared by spawner and overlay. The pattern block and the fog target belong to global tables, so
// neither task has them to free.
void room_overlay_destroy(Task*) {}

// ---------------------------------------------------------------- lights

void room_overlay_queue_light(Task* light)
{
    if (room_overlay_light_count < ROOM_OVERLAY_LIGHT_MAX)
        room_overlay_lights[room_overlay_light_count++] = light;
}

void room_overlay_capture_draw(Task* light)
{
    const Task* parent = static_cast<const Task*>(light->ptrs[LIGHT_PTR_PARENT]);
    // A light can outlast its parent; the serial also rejects a different task now found at that
    // address.
    if (!parent || !parent->active || parent->serial != uint32_t(light->work[LIGHT_WORK_PARENT_SERIAL]))
        return;
    const int32_t stamp = light->work[LIGHT_WORK_VIEW];
    int view = stamp & 1;
    float px = parent->x, py = parent->y, sx = 0.0f, sy = 0.0f;
    // These stamps name no view, so the light takes the current one; the value must be 0 or 1 for
    // the target choice below.
    if (stamp == LIGHT_VIEW_SCREEN || stamp == LIGHT_VIEW_PLAYER)
        view = view_index;
    if (stamp == LIGHT_VIEW_PLAYER && (flag_words[0] & FW0_SCROLL_HELD) && player_task) {
        px = player_task->base_x;
        py = player_task->base_y;
    }
    if (stamp != LIGHT_VIEW_SCREEN)
        room_get_scroll(view, &sx, &sy);
    float ox, oy;
    room_view_overshoot(view, &ox, &oy);
    const float* f = light->floats;
    // A copy, so the scaled size does not go back into the light's own sprite.
    SpriteRecord sprite = light->sprite;
    sprite.width = f[LIGHT_FLOAT_WIDTH] * f[LIGHT_FLOAT_SCALE];
    sprite.height = f[LIGHT_FLOAT_HEIGHT] * f[LIGHT_FLOAT_SCALE];
    // Centres the light on its parent: at 300 with scroll 100, width 64 and scale 2, the left edge
    // is 300 - 100 - 64 = 136, before offset and overshoot.
    const float x = px - sx + f[LIGHT_FLOAT_OFFSET_X] - sprite.width / 2.0f + ox;
    const float y = py - sy + f[LIGHT_FLOAT_OFFSET_Y] - sprite.height / 2.0f + oy;
    const uint8_t alpha = clamp_alpha(float(int32_t(f[LIGHT_FLOAT_ALPHA])));
    sprite_bind_texture(&sprite);
    for (int v : {view, view ^ 1}) {
        for (int layer = 0; layer < 2; layer++) {
            GpuTexture* target = fog_target_texture(layer, v);
            // A layer whose spawner set a marker of 0 takes no lights. The same screen position is
            // used for both views.
            if (!view_records[v].fog_markers[layer] || !target)
                continue;
            gx_bind_texture_target(target, false);
            gx_begin(GX_QUADS, 4);
            sprite_emit_quad(&sprite, x, y, float(FOG_TARGET_DEPTH), alpha, 0);
            gx_end();
        }
    }
}

void room_view_overshoot(int view, float* x, float* y)
{
    const ViewRecord v = view >= 0 && view <= 1 ? view_records[view] : ViewRecord{};
    // The furthest scroll that still shows only the room. A scroll of -5 gives an offset of 5; one
    // 8 beyond this limit gives -8; any scroll between gives 0.
    const float right = v.room_width * float(MAP_TILE) - SCREEN_W;
    const float bottom = v.room_height * float(MAP_TILE) - SCREEN_H;
    *x = v.scroll_x < 0.0f ? -v.scroll_x : v.scroll_x > right ? right - v.scroll_x : 0.0f;
    *y = v.scroll_y < 0.0f ? -v.scroll_y : v.scroll_y > bottom ? bottom - v.scroll_y : 0.0f;
}
