/*
 * Plays the demo as one state machine and then hands over to play. demo_opening_create reads the
 * timings and makes three animation instances; demo_opening_update goes through zoom, figure
 * fade-in, walk, wait and black fade, and starts the game on its way out. The message window and
 * the fade are separate tasks, each remembered by pointer and serial, because either record may be
 * reused while the demo still holds the pointer. demo_opening_destroy frees the instances and ends
 * whichever companions still live.
 */
#include "screens/opening.h"

#include "audio/bgm.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "events/fieldctl.h"
#include "events/msgwin.h"
#include "player/game_start.h"
#include "render/anim.h"
#include "render/compose.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/wipe.h"
#include "world/flags.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr int TEXT_OPENING = 4;
constexpr int32_t LINE_PARAMS = 268;
constexpr int32_t LINE_MESSAGE = 269;
constexpr int PARAM_COUNT = 7;

constexpr int32_t MUSIC_TRACK = 2;
constexpr int32_t MUSIC_PLAY = 1;
constexpr int32_t MUSIC_FADE_FRAMES = 6;
constexpr uint32_t FW4_MUSIC_KEPT = 0x100;

constexpr float DEPTH = -50.0f;
constexpr float WINDOW_DEPTH = -48.0f;
constexpr float FADE_DEPTH = -40.0f;
// Size and opacity arrive together: 0.3 + 60 * 0.011666667 is 1 and 60 * 4.25 is 255. A new frame
// count needs both steps changed with it.
constexpr int32_t ZOOM_FRAMES = 60;
constexpr float SCALE_START = 0.3f;
constexpr float SCALE_STEP = 0.011666667f;
constexpr float PICTURE_ALPHA_STEP = 4.25f;
// The figure is opaque after five updates, 5 * 51 = 255.
constexpr float FIGURE_ALPHA_STEP = 51.0f;
constexpr float OPAQUE = 255.0f;
constexpr int32_t WALK_STEP_HELD = 10;  // the figure stands on the first key of sequence 2
constexpr uint16_t SEQ_PATH = 0, SEQ_FIGURE = 1, SEQ_FIGURE_HELD = 2, SEQ_FIGURE_END = 3;

// The title's third picture, a 560 x 360 window of it.
constexpr int TITLE_PICTURE = 2;
constexpr float PICTURE_W = 560.0f, PICTURE_H = 360.0f;
constexpr float PICTURE_X = 40.0f, PICTURE_Y = 75.0f;
constexpr float ZOOM_CENTRE_X = 320.0f, ZOOM_CENTRE_Y = 240.0f;
constexpr uint16_t MIRRORED = 0x2000;

// Walk steps 10..13 show fixed cells of "00prof.png" in place of the figure's own.
struct FixedCell {
    float u, v, w, h;
    uint16_t orientation;
};
constexpr int32_t FIXED_FIRST = 10;
// Indexed by walk step minus FIXED_FIRST: step 12 takes entry 2, the cell at u 240, v 0, mirrored.
constexpr FixedCell fixed_cells[4] = {
    {280.0f, 192.0f, 40.0f, 48.0f, 0},
    {240.0f, 192.0f, 40.0f, 48.0f, 0},
    {240.0f, 0.0f, 40.0f, 48.0f, MIRRORED},
    {780.0f, 352.0f, 40.0f, 48.0f, MIRRORED},
};

AnimInstance* instance(const Task* t, int slot)
{
    return static_cast<AnimInstance*>(t->ptrs[slot]);
}

void start_sequence(AnimInstance* a, uint16_t sequence)
{
    // The sequence must be set first, since the tween then runs from its key 0 towards the next
    // key.
    anim_set_sequence(sequence, a, 0);
    anim_tween_next_key(a, 1.0f);
}

// One frame of a tween; a completed one moves on to the next key (wrapping).
bool step_and_advance(AnimInstance* a)
{
    if (!anim_tween_step(a))
        return false;
    anim_set_key(uint16_t(a->key + 1), a);
    anim_tween_next_key(a, 1.0f);
    return true;
}

// One frame of an animation that plays once: it stops on its last key. False
// while it stands there.
bool step_to_last_key(AnimInstance* a, bool* key_done)
{
    *key_done = false;
    // With four keys the animation stops at key 3. The call that arrives there still returns true
    // with key_done set; the next one returns false, so a caller sees the last key completed
    // before it sees the end.
    if (a->key + 1 >= anim_current_key_count(a))
        return false;
    *key_done = step_and_advance(a);
    return true;
}

// A companion on the demo's list, held in its slots with its serial; null, the
// pushed arguments dropped, when no record is free.
Task* create_companion(Task* t, TaskFn creator, int ptr_slot, int serial_slot)
{
    // The caller has already pushed the creator's arguments, and nothing else may push or create a
    // task in between.
    Task* companion = task_create(OPENING_LIST, creator);
    if (!companion)
        slot_clear_args();
    t->ptrs[ptr_slot] = companion;
    t->work[serial_slot] = companion ? int32_t(companion->serial) : 0;
    return companion;
}

void open_window(Task* t)
{
    // The order of the pushes in each of the three groups is the argument order msgwin_create
    // receives, so a value cannot be moved on its own.
    for (int32_t v : {640, 480, TEXT_OPENING, LINE_MESSAGE, demo_opening_param(t, OPENING_PARAM_SOUND), 0, 0,
                      demo_opening_param(t, OPENING_PARAM_GLYPH_FRAMES)})
        task_push_int(v);
    for (float v : {float(demo_opening_param(t, OPENING_PARAM_WINDOW_X)),
                    float(demo_opening_param(t, OPENING_PARAM_WINDOW_Y)), WINDOW_DEPTH,
                    float(demo_opening_param(t, OPENING_PARAM_GLYPH_SIZE))})
        task_push_float(v);
    // This address points into the demo's own record, which is one reason demo_opening_destroy
    // must end the window along with the demo.
    task_push_ptr(&t->work[OPENING_WORK_DONE]);
    task_push_ptr(nullptr);
    // Without a record the demo goes on without its text.
    create_companion(t, msgwin_create, OPENING_PTR_WINDOW, OPENING_WORK_WINDOW_SERIAL);
}

// False when no record was free for the fade.
bool start_fade(Task* t)
{
    // Step then depth, matching float slots 0 and 1 of the fade; its alpha in slot 2 is set by
    // demo_opening_fade_create.
    task_push_float(t->floats[OPENING_FLOAT_FADE_STEP]);
    task_push_float(FADE_DEPTH);
    return create_companion(t, demo_opening_fade_create, OPENING_PTR_FADE, OPENING_WORK_FADE_SERIAL) != nullptr;
}

// Both callers return false straight afterwards, so the game is started once per demo.
void start_game()
{
    flag_words[0] &= ~OPENING_FW0_DYING;
    task_push_int(0);
    if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create))
        slot_clear_args();
    world_start_new_game(280.0f, 152.0f);
}

void walk(Task* t)
{
    AnimInstance* path = instance(t, OPENING_PTR_PATH);
    AnimInstance* figure = instance(t, OPENING_PTR_FIGURE);
    bool key_done = false;
    // The path leads: each key it completes raises the walk step, which selects the held pose here
    // and the fixed cells in demo_opening_draw. Once it stands on its last key, the figure takes
    // its end sequence and the waiting begins.
    if (step_to_last_key(path, &key_done)) {
        if (key_done)
            t->work[OPENING_WORK_WALK_STEP]++;
    } else {
        start_sequence(figure, SEQ_FIGURE_END);
        t->state = OPENING_WAIT;
    }
    // key_done is overwritten here, which is harmless to the count only because the path's result
    // has been used above. The line is stepped in this state alone and later stays as the walk
    // left it.
    step_to_last_key(instance(t, OPENING_PTR_LINE), &key_done);
    // This holds on every frame the step stays at 10, so the sequence is restarted each time and
    // the figure does not move on through its keys. Normal playing resumes with the restart's
    // sequence at step 11.
    if (t->work[OPENING_WORK_WALK_STEP] == WALK_STEP_HELD)
        start_sequence(figure, SEQ_FIGURE_HELD);
    step_and_advance(figure);
}

// Every part of the instance's current key as one batch, each part's cell
// centred on its point (the task's position plus the offset plus the part's),
// turned by its angle. fixed: the cell every part shows instead, or null.
void draw_parts(Task* t, AnimInstance* a, float offset_x, float offset_y, uint8_t alpha, const FixedCell* fixed)
{
    // gx_begin needs the vertex count in advance, so the parts that have a cell are counted first.
    // The test must match the one in the drawing loop, or the batch would hold a different number
    // of quads than announced.
    const uint16_t count = anim_current_part_count(a);
    uint32_t drawn = 0;
    for (uint16_t i = 0; i < count; i++)
        drawn += a->parts[i].pose && a->parts[i].pose->cell;
    if (drawn == 0)
        return;
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_begin(GX_QUADS, 4 * drawn);
    for (uint16_t i = 0; i < count; i++) {
        const AnimPartState& part = a->parts[i];
        if (!part.pose || !part.pose->cell)
            continue;
        const AnimCell* cell = part.pose->cell;
        uint16_t orientation = (part.pose->flags & ANIM_POSE_MIRRORED) ? MIRRORED : 0;
        // The fixed cell replaces both the texture rectangle and the mirroring; the part's place
        // and angle still come from the animation.
        if (fixed) {
            sprite_set_uv_rect(s, fixed->u, fixed->v, fixed->w, fixed->h);
            orientation = fixed->orientation;
        } else {
            sprite_set_uv_rect(s, cell->x, cell->y, cell->width, cell->height);
        }
        const float px = t->x + offset_x + part.x, py = t->y + offset_y + part.y;
        // The rotation is set for each part just before its quad, around the same point the quad
        // is centred on. A 40 by 48 cell at point (100, 100) has its unturned corner at (80, 76).
        math_set_rotation_about(part.angle, px, py);
        sprite_emit_quad_transformed(s, px - s->width * 0.5f, py - s->height * 0.5f, DEPTH, alpha, orientation);
    }
    gx_end();
}

}  // namespace

int32_t demo_opening_param(const Task* t, int n)
{
    // Parameter 7 lies apart from the others because slot 10, next after parameter 6, is the
    // window's signal word.
    if (n == OPENING_PARAM_SOUND)
        return t->work[OPENING_WORK_PARAM_7];
    // Parameters 1..6 map to work slots 4..9; a number outside 1..7 reads as 0.
    return n >= 1 && n < OPENING_PARAM_SOUND ? t->work[OPENING_WORK_PARAM_FIRST + n - 1] : 0;
}

void demo_opening_create(Task* t)
{
    const TextLine* numbers = text_get_line(TEXT_OPENING, LINE_PARAMS);
    for (int n = 1; n <= PARAM_COUNT; n++) {
        // Reset for each parameter, so one that is not filled in becomes 0 and does not repeat the
        // number before it.
        uint16_t v = 0;
        scriptdata_get_number(numbers, n, &v);
        // The sound is signed: -1 types without one.
        const int32_t value = n == OPENING_PARAM_SOUND ? int32_t(int16_t(v)) : int32_t(v);
        t->work[n == OPENING_PARAM_SOUND ? OPENING_WORK_PARAM_7 : OPENING_WORK_PARAM_FIRST + n - 1] = value;
    }
    const int32_t fade_frames = demo_opening_param(t, OPENING_PARAM_FADE);
    // Zero frames would divide by zero; the full step makes the screen black in one update
    // instead. 30 frames give 8.5 per update.
    t->floats[OPENING_FLOAT_FADE_STEP] = fade_frames == 0 ? OPAQUE : OPAQUE / float(fade_frames);
    t->floats[OPENING_FLOAT_SCALE] = SCALE_START;
    t->floats[OPENING_FLOAT_PICTURE_ALPHA] = 0.0f;
    t->floats[OPENING_FLOAT_FIGURE_ALPHA] = 0.0f;
    for (int w : {OPENING_WORK_LINE_SHOWN, OPENING_WORK_FIGURE_SHOWN, OPENING_WORK_FRAMES, OPENING_WORK_WALK_STEP,
                  OPENING_WORK_DONE, OPENING_WORK_WINDOW_SERIAL, OPENING_WORK_FADE_SERIAL})
        t->work[w] = 0;
    // Cleared now because the destroy function looks at both slots, even if the demo ends before
    // either companion was made.
    t->ptrs[OPENING_PTR_WINDOW] = nullptr;
    t->ptrs[OPENING_PTR_FADE] = nullptr;
    t->state = OPENING_ZOOM;
    t->pause_mask = 0;
    t->x = t->y = 0.0f;
    t->z = DEPTH;
    t->depth = int32_t(DEPTH);
    sprite_init_on_system_texture0(&t->sprite);
    t->update_fn = demo_opening_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = demo_opening_draw;
    t->destroy_fn = demo_opening_destroy;

    const struct {
        int slot;
        uint16_t set, sequence;
    } instances[] = {{OPENING_PTR_PATH, OPENING_ANIM_PATH, SEQ_PATH},
                     {OPENING_PTR_LINE, OPENING_ANIM_LINE, 0},
                     {OPENING_PTR_FIGURE, OPENING_ANIM_PATH, SEQ_FIGURE}};
    // Path and figure use the same animation set but need an instance each, since each keeps its
    // own sequence and key.
    for (const auto& i : instances) {
        AnimInstance* a = anim_create(i.set);
        t->ptrs[i.slot] = a;
        start_sequence(a, i.sequence);
    }
    // With this bit set no track is requested, and the music is left as it is.
    if (!(flag_words[4] & FW4_MUSIC_KEPT))
        bgm_request(MUSIC_TRACK, MUSIC_PLAY, MUSIC_FADE_FRAMES);
    rng_restore_saved();
}

bool demo_opening_update(Task* t)
{
    int32_t& frames = t->work[OPENING_WORK_FRAMES];
    switch (t->state) {
    case OPENING_ZOOM: {
        float& scale = t->floats[OPENING_FLOAT_SCALE];
        float& alpha = t->floats[OPENING_FLOAT_PICTURE_ALPHA];
        scale = scale + SCALE_STEP > 1.0f ? 1.0f : scale + SCALE_STEP;
        alpha = alpha + PICTURE_ALPHA_STEP > OPAQUE ? OPAQUE : alpha + PICTURE_ALPHA_STEP;
        if (++frames < ZOOM_FRAMES)
            break;
        // Set exactly, because 60 float additions may stop a little short of the target.
        scale = 1.0f;
        alpha = OPAQUE;
        t->state = OPENING_FIGURE_IN;
        t->work[OPENING_WORK_FIGURE_SHOWN] = 1;
        // The wait after the walk uses the same counter and expects it to start from 0.
        frames = 0;
        // The text starts with the figure's fade-in and runs beside the walk; no later state
        // checks whether it has finished.
        open_window(t);
        break;
    }
    case OPENING_FIGURE_IN: {
        float& alpha = t->floats[OPENING_FLOAT_FIGURE_ALPHA];
        alpha += FIGURE_ALPHA_STEP;
        if (alpha >= OPAQUE) {
            alpha = OPAQUE;
            t->work[OPENING_WORK_LINE_SHOWN] = 1;
            t->state = OPENING_WALK;
        }
        break;
    }
    case OPENING_WALK:
        walk(t);
        break;
    case OPENING_WAIT:
        step_and_advance(instance(t, OPENING_PTR_FIGURE));
        // Counted before the test, so a wait of 0 or 1 both pass on the first update here.
        if (++frames < demo_opening_param(t, OPENING_PARAM_WAIT))
            break;
        t->state = OPENING_FADE;
        if (start_fade(t))
            break;
        // Without a fade the game starts at once.
        start_game();
        return false;
    case OPENING_FADE: {
        step_and_advance(instance(t, OPENING_PTR_FIGURE));
        const Task* fade = TaskRef(t->ptrs[OPENING_PTR_FADE], t->work[OPENING_WORK_FADE_SERIAL]).get();
        // A fade that has vanished counts as finished, or the demo would stay in this state for
        // good.
        if (!fade || fade->state == 1)
            t->state = OPENING_START;
        break;
    }
    default:
        start_game();
        return false;
    }
    return true;
}

void demo_opening_draw(Task* t)
{
    gx_set_blend_preset(2);
    // The picture has a record of its own, as the task's sprite belongs to the system texture that
    // draw_parts uses.
    SpriteRecord picture;
    sprite_init_on_texture(&picture, &title_textures[TITLE_PICTURE]);
    sprite_set_uv_rect(&picture, 0.0f, 0.0f, PICTURE_W, PICTURE_H);
    // The transform has to be in place before the quad is emitted. At scale 0.3 the left edge at
    // 40 is drawn at 320 - 280 * 0.3 = 236.
    math_set_rotation_scale_about(0.0f, t->floats[OPENING_FLOAT_SCALE], ZOOM_CENTRE_X, ZOOM_CENTRE_Y);
    sprite_bind_texture(&picture);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(&picture, PICTURE_X, PICTURE_Y, DEPTH,
                                 uint8_t(int32_t(t->floats[OPENING_FLOAT_PICTURE_ALPHA])), 0);
    gx_end();

    if (t->work[OPENING_WORK_LINE_SHOWN])
        draw_parts(t, instance(t, OPENING_PTR_LINE), 0.0f, 0.0f, 255, nullptr);
    if (t->work[OPENING_WORK_FIGURE_SHOWN]) {
        // The figure's own animation only gives its pose; where it stands comes from the first
        // part of the path's current key, added as an offset. A key without parts leaves the
        // offset at 0.
        const AnimInstance* path = instance(t, OPENING_PTR_PATH);
        const bool on_path = anim_current_part_count(path) > 0;
        const int32_t step = t->work[OPENING_WORK_WALK_STEP];
        const FixedCell* fixed = step >= FIXED_FIRST && step < FIXED_FIRST + 4 ? &fixed_cells[step - FIXED_FIRST]
                                                                                 : nullptr;
        // The alpha is capped at 255 in the update, so the narrowing cast cannot wrap round to a
        // faint figure.
        draw_parts(t, instance(t, OPENING_PTR_FIGURE), on_path ? path->parts[0].x : 0.0f,
                   on_path ? path->parts[0].y : 0.0f, uint8_t(int32_t(t->floats[OPENING_FLOAT_FIGURE_ALPHA])), fixed);
    }
    gx_hand_over_overlay();
}

void demo_opening_destroy(Task* t)
{
    for (int slot : {OPENING_PTR_PATH, OPENING_PTR_LINE, OPENING_PTR_FIGURE}) {
        anim_free(instance(t, slot));
        t->ptrs[slot] = nullptr;
    }
    const struct {
        int ptr, serial;
    } companions[] = {{OPENING_PTR_WINDOW, OPENING_WORK_WINDOW_SERIAL}, {OPENING_PTR_FADE, OPENING_WORK_FADE_SERIAL}};
    for (const auto& c : companions) {
        // Resolved through the serial: the window may have ended by itself, and its record may now
        // hold a task that must not be killed.
        if (Task* companion = TaskRef(t->ptrs[c.ptr], t->work[c.serial]).get())
            task_kill_with_destroy(companion);
        t->ptrs[c.ptr] = nullptr;
    }
}

void demo_opening_fade_create(Task* t)
{
    t->floats[OPENING_FADE_FLOAT_ALPHA] = 0.0f;
    // Both arguments are in place when the creator runs, so the queue depth can be taken from the
    // pushed float.
    t->depth = int32_t(t->floats[OPENING_FADE_FLOAT_DEPTH]);
    t->state = 0;
    t->pause_mask = 0;
    t->update_fn = demo_opening_fade_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = demo_opening_fade_draw;
}

bool demo_opening_fade_update(Task* t)
{
    // Once black, the fade stays alive and goes on drawing, which keeps the screen covered until
    // the demo kills it.
    if (t->state != 0)
        return true;
    float& alpha = t->floats[OPENING_FADE_FLOAT_ALPHA];
    // With a step of 8.5 the alpha reaches 255 on the 30th update; state 1 is what the demo waits
    // for.
    alpha += t->floats[OPENING_FADE_FLOAT_STEP];
    if (alpha >= OPAQUE) {
        alpha = OPAQUE;
        t->state = 1;
    }
    return true;
}

void demo_opening_fade_draw(Task* t)
{
    wipe_draw_black_screen(uint8_t(int32_t(t->floats[OPENING_FADE_FLOAT_ALPHA])),
                           t->floats[OPENING_FADE_FLOAT_DEPTH]);
}
