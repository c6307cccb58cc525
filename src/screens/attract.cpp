/*
 * Plays a timed opening sequence and hands over to the title screen. A controller task adds a
 * fixed time per update to a clock, publishes it in demo_scene_time, and starts light, picture and
 * caption tasks from a text timeline while eight background layers follow their own keyframe paths
 * on the same clock. Its phases then turn the layers white in a stagger, replace them with a white
 * overlay and fade that out. The title opens either from the controller, once the music has ended,
 * or from a skip task started by a button press. Flag word 2 keeps the two apart: the stop bit
 * ends the controller and layers, and the over bit ends a waiting skip.
 */
#include "screens/attract.h"

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "data/text.h"
#include "input/bindings.h"
#include "render/fade.h"
#include "render/view.h"
#include "screens/title.h"
#include "world/bg.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/world.h"

// Milliseconds since the sequence began. The controller writes it and the layers read it, so they
// share one clock.
int32_t demo_scene_time = 0;

namespace {

constexpr int SCENE_MAP_OPENING = 0;
constexpr uint8_t LIGHT_FIELD = 1;  // its second area picture holds the light's cells
constexpr int32_t OVERLAY_DEPTH = -5;
constexpr int32_t OBJECT_DEPTH = -65;
// Time advances by this fixed step per update, not by measured time: 75000 ms is about 4500
// updates, however long those take.
constexpr float FRAME_MS = 16.66666666f;
// The three rates are colour levels per millisecond. From 255 to 0, the cover takes 255 / 0.255 =
// 1000 ms and the white 255 / 0.085 = 3000 ms; a layer brightens from 0 to 255 in 100 ms.
constexpr float COVER_RATE = 0.255f;
constexpr float WHITE_RATE = 0.085f;
constexpr float BRIGHTEN_RATE = 2.55f;
constexpr float FULL = 255.0f;
constexpr int32_t RELEASE_STEP_MS = 20;
constexpr int32_t CLEAR_AT_MS = 75000;
constexpr int32_t MUSIC_TRACK = 0;
constexpr int32_t MUSIC_PLAY = 1, MUSIC_FADE_OUT = 0;
constexpr int32_t MUSIC_START_FRAMES = 6, MUSIC_END_FRAMES = 300, MUSIC_SKIP_FRAMES = 10;
constexpr int SKIP_FRAMES = 10;
// Ten steps of 25.5 make exactly 255, so a skip that starts with a clear overlay reaches full
// level on its tenth frame.
constexpr float SKIP_STEP = 25.5f;
constexpr uint8_t OVERLAY_SUBTRACT = 0, OVERLAY_ADD = 1;

// Start values of one layer. The option picks which axes the path may move (see place_layer), and
// the speed becomes the horizontal scroll speed of the layer set.
struct LayerSetting {
    float priority;
    int32_t option;
    float speed;
};
// The index matters: it is also passed on as the layer's room number and selects its path text, so
// reordering rows changes what each layer shows and follows.
constexpr LayerSetting layer_settings[ATTRACT_LAYER_COUNT] = {
    {-90.0f, 0, 0.0f}, {-85.0f, 2, -0.4f}, {-80.0f, 0, 0.0f}, {-75.0f, 0, 0.0f},
    {-70.0f, 0, 0.0f}, {-65.0f, 0, 0.0f},  {-60.0f, 0, 0.0f}, {-55.0f, 0, 0.0f},
};

void set_overlay(uint8_t mode, uint8_t grey)
{
    // The overlay's rectangle and alpha are passed back unchanged; just the blend mode and one
    // grey level for red, green and blue are replaced.
    fade_set_overlay_state(fade_state.overlay_x, fade_state.overlay_y, fade_state.overlay_width,
                           fade_state.overlay_height, mode, grey, grey, grey, fade_state.overlay_alpha);
}

// Silence cannot come while music requests are held or no music is loaded:
// then it counts as come.
bool music_silent()
{
    return !title_music_may_stop() || bgm_current_track == -1;
}

bool stopping()
{
    return flag_words[2] & ATTRACT_FW2_STOP;
}

// Start time of the event on timeline line n (ms).
int32_t event_time(int32_t n)
{
    const TextLine* line = text_get_line(ATTRACT_TEXT_TIMELINE, n);
    // Seconds and milliseconds are separate fields: 12 and 500 give 12500. One 16-bit field could
    // hold no more than 65535 ms, less than the sequence lasts.
    return int32_t(demo_attract_value(line, 2)) * 1000 + int32_t(demo_attract_value(line, 3));
}

Task* layer(Task* t, int k)
{
    return static_cast<Task*>(t->ptrs[k]);
}

void set_layer_state(Task* t, int k, int32_t state)
{
    if (Task* l = layer(t, k))
        l->state = state;
}

// Starts the task for the current timeline line and moves on to the next event. The arguments must
// be pushed before task_create, and are cleared if no task could be made.
void start_event(Task* t)
{
    const int32_t n = t->work[ATTRACT_WORK_LINE];
    const TextLine* line = text_get_line(ATTRACT_TEXT_TIMELINE, n);
    const int32_t command = demo_attract_value(line, 1);
    const int16_t list = int16_t(t->list + 1);
    if (command == ATTRACT_CMD_LIGHT || command == ATTRACT_CMD_PICTURE) {
        task_push_ptr(t);
        // Fields are read as unsigned 16-bit numbers, so the cast to int16_t brings back negative
        // positions: 65516 becomes -20.
        task_spawn_pos.x = float(int16_t(demo_attract_value(line, 4)));
        task_spawn_pos.y = float(int16_t(demo_attract_value(line, 5)));
        Task* e = task_create(list, command == ATTRACT_CMD_LIGHT ? demo_attract_light_create
                                                                 : demo_attract_picture_create);
        if (!e)
            slot_clear_args();
        if (command == ATTRACT_CMD_LIGHT)
            t->ptrs[ATTRACT_PTR_LIGHT] = e;
    } else {
        task_push_int(n);
        if (!task_create(list, demo_attract_caption_create))
            slot_clear_args();
    }
    t->work[ATTRACT_WORK_LINE] += 2;
    if (t->work[ATTRACT_WORK_LINE] < t->work[ATTRACT_WORK_USABLE])
        t->work[ATTRACT_WORK_NEXT_TIME] = event_time(t->work[ATTRACT_WORK_LINE]);
    else
        t->state = 1;
}

// Releases the layers in a stagger: layer 0 and the light at once, layers 1 to 4 one at a time,
// then 5 to 7 together. The clock gains 16 or 17 ms per update, so the 20 ms wait takes two
// updates per step.
void release_step(Task* t, int32_t now)
{
    int32_t& step = t->work[ATTRACT_WORK_RELEASE_STEP];
    int32_t& since = t->work[ATTRACT_WORK_STEP_TIME];
    if (step == 0) {
        set_layer_state(t, 0, LAYER_RELEASE);
        if (auto* light = static_cast<Task*>(t->ptrs[ATTRACT_PTR_LIGHT]))
            light->work[LIGHT_WORK_RELEASED] = 1;
        since = now;
        step = 1;
        return;
    }
    if (now - since < RELEASE_STEP_MS)
        return;
    since = now;
    if (step < 5) {
        set_layer_state(t, step, LAYER_RELEASE);
        step++;
        return;
    }
    for (int k = 5; k < ATTRACT_LAYER_COUNT; k++)
        set_layer_state(t, k, LAYER_RELEASE);
    t->work[ATTRACT_WORK_PHASE] = ATTRACT_WAITING;
}

// Ends the layers and the light that are still there.
void end_scene(Task* t)
{
    for (int k = 0; k < ATTRACT_LAYER_COUNT; k++) {
        if (Task* l = layer(t, k))
            task_kill_with_destroy(l);
        // Clearing the pointers lets demo_attract_destroy call this again after clear_scene
        // without ending a task twice.
        t->ptrs[k] = nullptr;
    }
    if (auto* light = static_cast<Task*>(t->ptrs[ATTRACT_PTR_LIGHT]))
        task_kill_with_destroy(light);
    t->ptrs[ATTRACT_PTR_LIGHT] = nullptr;
}

// Ends every event task still there: the controller keeps only the last light,
// and a caption of an unknown command never ends by itself.
void end_events()
{
    for (int i = 0; task_pool && i < task_capacity; i++) {
        Task* e = &task_pool[i];
        if (e->active && (e->create_fn == demo_attract_light_create || e->create_fn == demo_attract_caption_create ||
                          e->create_fn == demo_attract_picture_create))
            task_kill_with_destroy(e);
    }
}

// Swaps the whitened layers for a full additive overlay in the same update. The step time, last
// used by release_step, is restarted here so that the fade's first delta does not include the
// wait.
void clear_scene(Task* t, int32_t now)
{
    end_scene(t);
    set_overlay(OVERLAY_ADD, 255);
    t->floats[ATTRACT_FLOAT_WHITE] = FULL;
    t->floats[ATTRACT_FLOAT_WHITE_RATE] = WHITE_RATE;
    t->work[ATTRACT_WORK_STEP_TIME] = now;
    t->work[ATTRACT_WORK_PHASE] = ATTRACT_WHITE_FADE;
}

void white_fade(Task* t, int32_t now)
{
    const int32_t delta = now - t->work[ATTRACT_WORK_STEP_TIME];
    t->work[ATTRACT_WORK_WHITE_DELTA] = delta;
    t->work[ATTRACT_WORK_STEP_TIME] = now;
    float& level = t->floats[ATTRACT_FLOAT_WHITE];
    level -= t->floats[ATTRACT_FLOAT_WHITE_RATE] * float(delta);
    // The level is held at 0 before the cast below, because converting a negative float to uint8_t
    // is undefined.
    if (level <= 0.0f) {
        level = 0.0f;
        t->work[ATTRACT_WORK_PHASE] = ATTRACT_DONE;
    }
    set_overlay(OVERLAY_ADD, uint8_t(level));
}

// The layer set's copy placed last, which the path moves.
BgLayer* set_layer(Task* l)
{
    auto* set = static_cast<BgLayerSet*>(l->ptrs[LAYER_PTR_SET]);
    return set && set->layers && set->layer_count > 0 ? &set->layers[0] : nullptr;
}

// Applies a path position to the axes the option allows. Option 0 moves both axes of the newest
// copy and option 1 just its x. Option 2 sets y on both copies and leaves x alone, so a path does
// not disturb the horizontal scroll of layer 1.
void place_layer(Task* l, float x, float y)
{
    BgLayer* bl = set_layer(l);
    if (!bl)
        return;
    BgCopy& c = bl->copies[bl->newest & 1];
    switch (l->ints[LAYER_INT_OPTION]) {
    case 0:
        c.x = x;
        c.y = y;
        break;
    case 1:
        c.x = x;
        break;
    case 2:
        bl->copies[0].y = y;
        bl->copies[1].y = y;
        break;
    default:
        break;
    }
}

// Takes keyframes until one lies ahead; false when the path has ended. A
// keyframe already due snaps the layer to it instead of dividing by a
// remaining time of zero or less.
bool next_keyframe(Task* l, int32_t now)
{
    float& vx = l->floats[LAYER_FLOAT_VX];
    float& vy = l->floats[LAYER_FLOAT_VY];
    for (;;) {
        int32_t& index = l->work[LAYER_WORK_LINE];
        index++;
        if (index >= l->work[LAYER_WORK_USABLE])
            return false;
        // While a move runs, x and y hold its target and the MOVE fields the current position.
        // Starting the next move from the old target removes rounding error left by the steps.
        l->floats[LAYER_FLOAT_MOVE_X] = l->x;
        l->floats[LAYER_FLOAT_MOVE_Y] = l->y;
        const TextLine* line = text_get_line(l->ints[LAYER_INT_TEXT], index);
        const int32_t time = int32_t(demo_attract_value(line, 1)) * 1000 + int32_t(demo_attract_value(line, 2));
        const float tx = float(int16_t(demo_attract_value(line, 3)));
        const float ty = float(int16_t(demo_attract_value(line, 4)));
        l->work[LAYER_WORK_KEY_TIME] = time;
        if (time <= now) {
            vx = vy = 0.0f;
            l->x = l->floats[LAYER_FLOAT_MOVE_X] = tx;
            l->y = l->floats[LAYER_FLOAT_MOVE_Y] = ty;
            continue;
        }
        const float span = float(time - now);
        // Speed in units per millisecond. From x 0 to 100 with the key 2000 ms ahead, vx is 0.05,
        // and a 17 ms update moves the layer 0.85.
        vx = (tx - l->x) / span;
        vy = (ty - l->y) / span;
        l->x = tx;
        l->y = ty;
        return true;
    }
}

// Moves the layer by the time since its last update, fetching a keyframe when the current one is
// due. At the end of the path x and y still hold the last target, so the layer is placed exactly
// there. It stays alive in LAYER_PATH_DONE until it is released.
bool follow_path(Task* l, int32_t now)
{
    if (now >= l->work[LAYER_WORK_KEY_TIME] && !next_keyframe(l, now)) {
        place_layer(l, l->x, l->y);
        l->state = LAYER_PATH_DONE;
        return true;
    }
    const int32_t delta = now - l->work[LAYER_WORK_TIME];
    l->work[LAYER_WORK_TIME] = now;
    l->work[LAYER_WORK_DELTA] = delta;
    l->floats[LAYER_FLOAT_MOVE_X] += l->floats[LAYER_FLOAT_VX] * float(delta);
    l->floats[LAYER_FLOAT_MOVE_Y] += l->floats[LAYER_FLOAT_VY] * float(delta);
    place_layer(l, l->floats[LAYER_FLOAT_MOVE_X], l->floats[LAYER_FLOAT_MOVE_Y]);
    return true;
}

}  // namespace

void demo_attract_reset()
{
    demo_scene_time = 0;
}

// Reads one number of a line. The result starts at 0, so a field that yields no number counts as
// 0.
uint16_t demo_attract_value(const TextLine* line, int32_t v)
{
    uint16_t value = 0;
    scriptdata_get_number(line, v, &value);
    return value;
}

// Counts the lines that hold data: a last line without a number in field 1 is left out. Nine lines
// with such a last one give 8.
int32_t demo_attract_usable_lines(int32_t text_id)
{
    const int32_t count = text_get_line_count(text_id);
    if (count <= 0)
        return 0;
    uint16_t v = 0;
    return scriptdata_get_number(text_get_line(text_id, count - 1), 1, &v) ? count : count - 1;
}

void demo_attract_create(Task* t)
{
    flag_words[3] |= ATTRACT_FW3_RUNNING;
    // A title that ended an earlier sequence may have left the skip bits.
    flag_words[2] &= ~(ATTRACT_FW2_SKIPPING | ATTRACT_FW2_STOP | ATTRACT_FW2_OVER);
    demo_scene_time = 0;
    // The field must be set before the reload below, which takes it from the buffer.
    field_buffers[0].field = LIGHT_FIELD;
    world_reload_area_textures();

    task_push_int(OVERLAY_DEPTH);
    t->ptrs[ATTRACT_PTR_OVERLAY] = task_create(t->list, fade_overlay_create);
    if (!t->ptrs[ATTRACT_PTR_OVERLAY])
        slot_clear_args();
    object_depth_base = OBJECT_DEPTH;
    for (int k = 0; k < ATTRACT_LAYER_COUNT; k++) {
        const LayerSetting& s = layer_settings[k];
        task_push_int(k);
        task_push_int(ATTRACT_TEXT_PATH_FIRST + k);
        task_push_int(s.option);
        task_push_ptr(t);
        task_push_float(s.priority);
        task_push_float(s.speed);
        task_push_float(0.0f);
        t->ptrs[k] = task_create(int16_t(t->list + 1), demo_attract_layer_create);
        if (!t->ptrs[k])
            slot_clear_args();
    }
    t->ptrs[ATTRACT_PTR_LIGHT] = nullptr;
    t->work[ATTRACT_WORK_LINE] = 0;
    t->work[ATTRACT_WORK_USABLE] = demo_attract_usable_lines(ATTRACT_TEXT_TIMELINE);
    t->work[ATTRACT_WORK_NEXT_TIME] = event_time(0);
    // A timeline without events has nothing to start.
    t->state = t->work[ATTRACT_WORK_USABLE] > 0 ? 0 : 1;
    t->floats[ATTRACT_FLOAT_WHITE] = t->floats[ATTRACT_FLOAT_WHITE_RATE] = t->floats[ATTRACT_FLOAT_CLOCK] = 0.0f;
    t->floats[ATTRACT_FLOAT_COVER] = FULL;
    t->floats[ATTRACT_FLOAT_COVER_RATE] = COVER_RATE;
    // These are plain indices into work, so renumbering the controller's work fields means
    // changing this list too.
    for (int w : {3, 4, 5, 6, 7, 9, 10})
        t->work[w] = 0;
    t->update_fn = demo_attract_update;
    t->destroy_fn = demo_attract_destroy;
    if (!(flag_words[4] & BGM_FW4_HOLD))
        bgm_request(MUSIC_TRACK, MUSIC_PLAY, MUSIC_START_FRAMES);
}

// One update of the controller. The clock is advanced and published first, since the cover, the
// timeline and the phases below work from the same time. Returning false ends the task.
bool demo_attract_update(Task* t)
{
    if (stopping())
        return false;
    t->floats[ATTRACT_FLOAT_CLOCK] += FRAME_MS;
    // The clock itself stays a float and is cut to whole milliseconds just for use. Adding 16 per
    // update instead would reach 72000, not 75000, after 4500 updates.
    const int32_t now = int32_t(t->floats[ATTRACT_FLOAT_CLOCK]);
    demo_scene_time = now;

    float& cover = t->floats[ATTRACT_FLOAT_COVER];
    // Once the cover reaches 0 this block is no longer entered, which leaves the overlay free for
    // the white fade.
    if (cover > 0.0f) {
        const int32_t delta = now - t->work[ATTRACT_WORK_COVER_TIME];
        t->work[ATTRACT_WORK_COVER_DELTA] = delta;
        t->work[ATTRACT_WORK_COVER_TIME] = now;
        cover -= t->floats[ATTRACT_FLOAT_COVER_RATE] * float(delta);
        if (cover < 0.0f)
            cover = 0.0f;
        set_overlay(OVERLAY_SUBTRACT, uint8_t(cover));
    }

    // At most one event starts per update, so two events with the same time start on successive
    // updates.
    if (t->state == 0 && now >= t->work[ATTRACT_WORK_NEXT_TIME])
        start_event(t);

    switch (t->work[ATTRACT_WORK_PHASE]) {
    case ATTRACT_RELEASING:
        release_step(t, now);
        break;
    case ATTRACT_WAITING: {
        const Task* last = layer(t, ATTRACT_LAYER_COUNT - 1);
        // Layer 7 belongs to the last group released, so its state stands for the whole stagger.
        // If it could not be created, the time alone decides; otherwise this phase would not end.
        if (now >= CLEAR_AT_MS && (!last || last->state == LAYER_WHITE))
            clear_scene(t, now);
        break;
    }
    case ATTRACT_WHITE_FADE:
        white_fade(t, now);
        break;
    default:
        break;
    }

    int32_t& music = t->work[ATTRACT_WORK_MUSIC];
    // 1 requests the closing fade of the music, and 2 waits for silence. If title_open gives no
    // task, the state stays 2 and the next update tries again.
    if (music == 1) {
        bgm_request(-1, MUSIC_FADE_OUT, MUSIC_END_FRAMES);
        music = 2;
    } else if (music == 2 && music_silent()) {
        // The over bit only after the title exists: the title clears it, and a
        // skip still waiting must see it to end without a second title.
        if (title_open()) {
            flag_words[2] |= ATTRACT_FW2_OVER;
            return false;
        }
    }

    // The skip task sets the skipping bit when it is created, so further presses start no second
    // one. If no task could be made, the bit stays clear and another press tries again.
    if (!(flag_words[2] & ATTRACT_FW2_SKIPPING) && action_any_pressed()) {
        if (!task_create(ATTRACT_LIST, demo_attract_skip_create))
            slot_clear_args();
        bgm_request(-1, MUSIC_FADE_OUT, MUSIC_SKIP_FRAMES);
    }
    return true;
}

void demo_attract_destroy(Task* t)
{
    auto* overlay = static_cast<Task*>(t->ptrs[ATTRACT_PTR_OVERLAY]);
    if (overlay && overlay->active) {
        if (overlay->destroy_fn)
            overlay->destroy_fn(overlay);
        task_kill(overlay);
    }
    t->ptrs[ATTRACT_PTR_OVERLAY] = nullptr;
    // A sequence that ends by itself must leave nothing drawing over the title
    // or holding a record. (A stopped sequence's tasks end by themselves.)
    if (!stopping()) {
        end_scene(t);
        end_events();
    }
    flag_words[3] &= ~ATTRACT_FW3_RUNNING;
}

// ---- skip ----

void demo_attract_skip_create(Task* t)
{
    flag_words[2] |= ATTRACT_FW2_SKIPPING;
    t->work[SKIP_WORK_FRAMES] = 0;
    // Darkening continues from the overlay's present level rather than from 0. Starting at 102, it
    // needs 6 steps: 102 + 6 * 25.5 = 255.
    t->floats[SKIP_FLOAT_LEVEL] = float(fade_state.overlay_red);
    t->floats[SKIP_FLOAT_STEP] = SKIP_STEP;
    t->state = 0;
    t->update_fn = demo_attract_skip_update;
    t->after_hit_fn = obj_callback_true;
}

// Darkens the screen, then sets the stop bit so that the controller ends without opening a title,
// and opens the title itself once the music is silent. If the controller opened the title first,
// the over bit ends this task instead.
bool demo_attract_skip_update(Task* t)
{
    if (flag_words[2] & ATTRACT_FW2_OVER)
        return false;
    float& level = t->floats[SKIP_FLOAT_LEVEL];
    if (t->state == 0) {
        t->work[SKIP_WORK_FRAMES]++;
        level += t->floats[SKIP_FLOAT_STEP];
        if (level >= FULL || t->work[SKIP_WORK_FRAMES] >= SKIP_FRAMES) {
            level = FULL;
            flag_words[2] |= ATTRACT_FW2_STOP;
            t->state = 1;
        }
        set_overlay(OVERLAY_SUBTRACT, uint8_t(level));
        return true;
    }
    if (!music_silent())
        return true;
    set_overlay(OVERLAY_SUBTRACT, 0);
    // Without a record for the title, try again next frame rather than leave a
    // black screen.
    return title_open() == nullptr;
}

// ---- display layers ----

void demo_attract_layer_create(Task* t)
{
    t->work[LAYER_WORK_LINE] = 0;
    t->work[LAYER_WORK_USABLE] = demo_attract_usable_lines(t->ints[LAYER_INT_TEXT]);
    const TextLine* start = text_get_line(t->ints[LAYER_INT_TEXT], 0);
    t->x = float(int16_t(demo_attract_value(start, 3)));
    t->y = float(int16_t(demo_attract_value(start, 4)));
    FieldMap* scene = scene_maps ? &scene_maps[SCENE_MAP_OPENING] : nullptr;
    BgLayerSet* set = bg_create(1, 0, scene);
    t->ptrs[LAYER_PTR_SET] = set;
    // The velocity fields still carry the creation arguments here: VX the priority, VY the
    // horizontal speed. They must be used before they are zeroed below for the path.
    bg_set_layer(set, 0, t->ints[LAYER_INT_ROOM], int32_t(t->floats[LAYER_FLOAT_VX]), 1.0f, 1.0f, 1, t->x, t->y, 0,
                 0, 0, 255, BG_COLOUR_ADD, 0);
    if (set) {
        set->speed_x = t->floats[LAYER_FLOAT_VY];
        set->speed_y = t->floats[LAYER_FLOAT_SPEED2];
    }
    t->floats[LAYER_FLOAT_VX] = t->floats[LAYER_FLOAT_VY] = 0.0f;
    t->floats[LAYER_FLOAT_MOVE_X] = t->x;
    t->floats[LAYER_FLOAT_MOVE_Y] = t->y;
    // A key time of 0 is already due, so the first update fetches the first keyframe.
    t->work[LAYER_WORK_KEY_TIME] = 0;
    t->work[LAYER_WORK_TIME] = demo_scene_time;
    t->work[LAYER_WORK_DELTA] = 0;
    t->state = LAYER_FOLLOWING;
    t->update_fn = demo_attract_layer_update;
    t->destroy_fn = seq_layers_destroy;
}

bool demo_attract_layer_update(Task* t)
{
    if (stopping())
        return false;
    const int32_t now = demo_scene_time;
    switch (t->state) {
    case LAYER_FOLLOWING:
        return follow_path(t, now);
    case LAYER_RELEASE:
        // From here VX holds the brightness and VY its rate, no longer velocities, so a release
        // also stops a path still under way. Setting the time to now makes the first delta 0, and
        // brightening starts from 0.
        t->work[LAYER_WORK_TIME] = now;
        t->floats[LAYER_FLOAT_VX] = 0.0f;
        t->floats[LAYER_FLOAT_VY] = BRIGHTEN_RATE;
        t->state = LAYER_BRIGHTENING;
        [[fallthrough]];
    case LAYER_BRIGHTENING: {
        const int32_t delta = now - t->work[LAYER_WORK_TIME];
        t->work[LAYER_WORK_TIME] = now;
        float& b = t->floats[LAYER_FLOAT_VX];
        b += t->floats[LAYER_FLOAT_VY] * float(delta);
        // The level is capped before the cast to uint8_t, which could not hold a value such as
        // 260.
        if (b >= FULL) {
            b = FULL;
            t->state = LAYER_WHITE;
        }
        if (BgLayer* bl = set_layer(t)) {
            bl->colour[0] = bl->colour[1] = bl->colour[2] = uint8_t(b);
            bl->colour[3] = 255;
        }
        return true;
    }
    // A layer that has finished its path or turned white stays in place until the controller ends
    // it or the stop bit is set.
    default:
        return true;
    }
}

void seq_layers_destroy(Task* t)
{
    bg_destroy(static_cast<BgLayerSet*>(t->ptrs[LAYER_PTR_SET]));
    t->ptrs[LAYER_PTR_SET] = nullptr;
}
