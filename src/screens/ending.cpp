// The ending's two scene tasks: the first with its walkers and the wash to
// white, the second with the timeline of text 977, the choice of the earned
// guests and the closing that returns to the title.
#include "screens/ending.h"

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "data/text.h"
#include "input/bindings.h"
#include "player/progress.h"
#include "render/fade.h"
#include "render/view.h"
#include "screens/attract.h"
#include "screens/title.h"
#include "world/bg.h"
#include "world/objects.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/world.h"

// Runs the ending as two scene tasks, each with a background set in a pointer slot and a float
// clock whose whole part is published in seq_clock_ms. The first waits until seq_live_sprites is
// 0, starts a wash and hands over once its work slot reports white. The second walks through the
// timeline as the clock passes its lines; a line makes child tasks or raises bits in the flag
// words that they poll. The clock must be stepped before the timeline runs. Once the closable bit
// is up, confirm starts a fade, and at black the game state is rebuilt and the title opened.
int32_t seq_clock_ms = 0;
int32_t seq_live_sprites = 0;
float seq_lead_x = 10000.0f;

namespace {

// The clock moves by this fixed amount per update, not by measured time, so 60 updates make about
// 1000 ms and a slow frame delays events instead of skipping them.
constexpr float FRAME_MS = 16.66666666f;
constexpr int32_t OBJECT_DEPTH = -90;
// Far beyond the 640 px screen, so the finale walker's test x + 40 >= seq_lead_x cannot succeed
// before the first actor has published a position.
constexpr float LEAD_UNKNOWN = 10000.0f;
constexpr int32_t FADE_DRAWER_DEPTH = -5;
constexpr int16_t FRAME_CLEAR_LIST = 59;
constexpr int32_t MUSIC_FADE_FRAMES = 240;
// Both mean a scroll of -2: seq_scroll_ramp_create negates its argument, while the second value
// goes straight into speed_x. The scroll stop task starts from -2 as well, so it depends on
// SECOND_SCROLL.
constexpr float FIRST_SCROLL = 2.0f, SECOND_SCROLL = -2.0f;
constexpr int32_t TEXTURE_TITLE01 = 1;  // the ending maps' tiles lie on "title01.png"
constexpr int32_t PLAY_10_HOURS = 36000000, PLAY_20_HOURS = 72000000, PLAY_40_HOURS = 144000000;

struct LayerSetting {
    int32_t depth;
    float factor;
    uint8_t grey;
    int32_t mode;
};
constexpr LayerSetting first_layers[SEQ_FIRST_LAYERS] = {
    {-130, 0.5f, 255, BG_COLOUR_ADD},
    {-108, 1.0f, 255, BG_COLOUR_ADD},
    {-80, 1.1f, 255, BG_COLOUR_ADD},
    {-68, 1.4f, 255, BG_COLOUR_ADD},
};
// The order matters: the colour tasks in ending_objects.cpp address these layers by index, 0, 2
// and 4 to 8 for the white and 1 and 3 for the darkening. A new row means changing those lists
// too.
constexpr LayerSetting second_layers[SEQ_SECOND_LAYERS] = {
    {-100, 0.0f, 255, BG_COLOUR_ADD},      {-98, 0.0f, 0, BG_COLOUR_SUBTRACT}, {-96, 0.0f, 255, BG_COLOUR_ADD},
    {-94, 0.0f, 0, BG_COLOUR_SUBTRACT},    {-92, 1.0f, 255, BG_COLOUR_ADD},    {-90, 1.2f, 255, BG_COLOUR_ADD},
    {-88, 1.4f, 255, BG_COLOUR_ADD},       {-86, 1.7f, 255, BG_COLOUR_ADD},    {-84, 2.0f, 255, BG_COLOUR_ADD},
};

BgLayerSet* make_layers(int32_t scene_map, const LayerSetting* settings, int32_t count)
{
    // scene_maps may be null; the set is then requested without a map instead of indexing through
    // the null pointer.
    FieldMap* scene = scene_maps ? &scene_maps[scene_map] : nullptr;
    BgLayerSet* set = bg_create(count, 0, scene);
    for (int32_t i = 0; i < count; i++) {
        const LayerSetting& s = settings[i];
        bg_set_layer(set, i, i, s.depth, s.factor, 1.0f, 1, 0.0f, 0.0f, s.grey, s.grey, s.grey, s.grey, s.mode,
                     TEXTURE_TITLE01);
    }
    return set;
}

// The first scene's own colour and scroll changes, kept to be ended with it:
// pointer slots 1 to 3, their serials in work slots 11 to 13.
enum : int { FIRST_UNWASH = 1, FIRST_RAMP = 2, FIRST_WASH = 3, FIRST_SERIALS = 10 };

void keep_child(Task* t, int k, Task* c)
{
    // Slot k holds the pointer and work slot k + 10 the serial, so the wash (3) uses work[13].
    // Since k starts at 1, work[10] stays free for SEQ_WORK_WASHED.
    t->ptrs[k] = c;
    t->work[k + FIRST_SERIALS] = c ? int32_t(c->serial) : 0;
}

// One frame of the scene's float clock.
void clock_step(Task* t)
{
    // The sum is kept as a float because cutting each step to 16 ms would lose about 40 ms a
    // second.
    t->floats[SEQ_FLOAT_CLOCK] += FRAME_MS;
    seq_clock_ms = int32_t(t->floats[SEQ_FLOAT_CLOCK]);
}

// A child on the scene's list + 1; an object that cannot be made leaves no
// arguments behind for the next.
Task* child(Task* t, TaskFn creator)
{
    Task* c = task_create(int16_t(t->list + 1), creator);
    if (!c)
        slot_clear_args();
    return c;
}

BgLayerSet* scene_set(const Task* t)
{
    return static_cast<BgLayerSet*>(t->ptrs[SEQ_PTR_SET]);
}

// The numbers come back as unsigned 16-bit values, so a coordinate that may be negative must be
// cast through int16_t by the caller: 65496 then reads as -40.
uint16_t value(int32_t text, int32_t line, int32_t v)
{
    return demo_attract_value(text_get_line(text, line), v);
}

int32_t event_time(int32_t line)
{
    // Number 1 counts seconds and number 2 the milliseconds on top: 12 and 500 give 12500.
    return int32_t(value(SEQ_TEXT_TIMELINE, line, 1)) * 1000 + int32_t(value(SEQ_TEXT_TIMELINE, line, 2));
}

bool flags_all(int32_t first, int32_t last, uint8_t v)
{
    for (int32_t f = first; f <= last; f++)
        if (scriptdata_read_flag(f) != v)
            return false;
    return true;
}

// ---- guests ----

enum GuestClass { GUEST_SPRITE, GUEST_ANIM, GUEST_WAVE, GUEST_SWING, GUEST_BIG };

struct GuestRule {
    GuestClass kind;
    int32_t picture;  // -1: k + 2
    char lane;        // 'A', 'B', or 0 for a fixed line or none
};

// Row k belongs to evaluation k, and -1 stands for picture k + 2. With every guest earned the
// lanes also arrive at line k + 2: row 6 takes lane B's start, 8, and row 8 finds lane A at 10. A
// guest that is not earned leaves its line to the next one of its lane, so the places fill up
// without gaps.
constexpr GuestRule guest_rules[SEQ_EVALUATIONS] = {
    {GUEST_SPRITE, -1, 'A'}, {GUEST_SPRITE, -1, 'A'}, {GUEST_SPRITE, -1, 'A'}, {GUEST_SPRITE, -1, 'A'},
    {GUEST_SPRITE, -1, 'A'}, {GUEST_SPRITE, -1, 'A'}, {GUEST_ANIM, -1, 'B'},   {GUEST_SPRITE, 9, 'B'},
    {GUEST_SPRITE, -1, 'A'}, {GUEST_ANIM, -1, 'B'},   {GUEST_SPRITE, -1, 'A'}, {GUEST_SPRITE, -1, 'A'},
    {GUEST_SPRITE, -1, 'A'}, {GUEST_SPRITE, -1, 'A'}, {GUEST_ANIM, -1, 'B'},   {GUEST_SPRITE, -1, 'A'},
    {GUEST_WAVE, 0, 0},      {GUEST_ANIM, -1, 'B'},   {GUEST_ANIM, -1, 'B'},   {GUEST_SPRITE, -1, 'A'},
    {GUEST_SWING, 0, 0},     {GUEST_SPRITE, -1, 'A'}, {GUEST_BIG, 0, 0},
};

// The spawn position and depth of a guest from its line of text 979.
void push_position(int32_t line)
{
    task_set_spawn_pos(int16_t(value(SEQ_TEXT_GUESTS, line, 1)), int16_t(value(SEQ_TEXT_GUESTS, line, 2)));
    task_push_float(float(int16_t(value(SEQ_TEXT_GUESTS, line, 3))));
}

void make_guest(Task* t, int32_t k)
{
    const GuestRule& r = guest_rules[k];
    switch (r.kind) {
    case GUEST_SPRITE:
    case GUEST_ANIM: {
        task_push_int(r.picture < 0 ? k + 2 : r.picture);
        push_position(t->work[r.lane == 'A' ? SEQ_WORK_LANE_A : SEQ_WORK_LANE_B]);
        child(t, r.kind == GUEST_SPRITE ? seq_guest_sprite_create : seq_guest_anim_create);
        // The lane moves on even if no task could be made, so that line of text 979 is then used
        // up without a guest.
        if (r.lane == 'A')
            seq_guest_lane_a_next(t);
        else
            seq_guest_lane_b_next(t);
        break;
    }
    case GUEST_WAVE:
        push_position(SEQ_LINE_WAVE_GUEST);
        child(t, seq_guest_wave_create);
        break;
    case GUEST_SWING:
        // No position is pushed here, as this guest sets its own place in swing_from.
        child(t, seq_guest_swing_create);
        break;
    case GUEST_BIG:
        push_position(SEQ_LINE_BIG_GUEST);
        child(t, seq_guest_big_create);
        break;
    }
}

// Command 10: the next earned guest, the evaluation index kept between events.
void next_guest(Task* t)
{
    // The index moves on before the result is looked at, so the next event continues after the
    // guest just found. If the index is 5 and guests 5 and 6 are not earned but 7 is, the loop
    // chooses 7 and leaves 8. Past the table k = 23 fails, the index becomes 24 and -1 is chosen,
    // so the event brings nobody.
    int32_t* w = t->work;
    w[SEQ_WORK_EVALUATING] = 1;
    while (w[SEQ_WORK_EVALUATING]) {
        const int32_t k = w[SEQ_WORK_EVALUATION];
        const bool earned = seq_evaluation_holds(k);
        w[SEQ_WORK_CHOSEN] = k;
        w[SEQ_WORK_EVALUATION] = k + 1;
        if (earned)
            w[SEQ_WORK_EVALUATING] = 0;
        else if (w[SEQ_WORK_EVALUATION] > SEQ_EVALUATIONS) {
            w[SEQ_WORK_CHOSEN] = -1;
            w[SEQ_WORK_EVALUATING] = 0;
        }
    }
    if (w[SEQ_WORK_CHOSEN] >= 0 && w[SEQ_WORK_CHOSEN] < SEQ_EVALUATIONS)
        make_guest(t, w[SEQ_WORK_CHOSEN]);
}

void run_command(Task* t, int32_t line)
{
    // Number 3 of the line is the command and numbers 4 to 6 are its arguments. A command without
    // a case does nothing, and the timeline still moves past it.
    const auto v = [line](int32_t n) { return value(SEQ_TEXT_TIMELINE, line, n); };
    BgLayerSet* set = scene_set(t);
    switch (v(3)) {
    case SEQ_CMD_UNWASH:
        task_push_ptr(set);
        child(t, seq_scene_unwash_create);
        break;
    case SEQ_CMD_ACTOR:
        task_push_int(v(4));
        task_push_int(v(5));
        task_push_int(v(6));
        task_push_ptr(set);
        // seq_actor_create works out the entry speed from this same x of -40, so the two have to
        // change together.
        task_set_spawn_pos(-40, v(6) != 0 ? 286 : 252);
        child(t, seq_actor_create);
        break;
    case SEQ_CMD_SCROLL:
        task_push_float(float(v(4)));
        task_push_ptr(set);
        child(t, seq_scroll_ramp_create);
        // Lets actors in SEQ_ACTOR_WAIT walk on before their 7300 ms are over.
        flag_words[4] |= SEQ_FW4_SCROLLING;
        break;
    case SEQ_CMD_MESSAGE:
        child(t, seq_message_create);
        break;
    case SEQ_CMD_ROLL:
        task_push_int(value(SEQ_TEXT_ROLL, 0, 1));
        task_push_int(value(SEQ_TEXT_ROLL, 0, 2));
        child(t, seq_staff_roll_create);
        break;
    case SEQ_CMD_DARKEN:
        task_push_ptr(set);
        child(t, seq_scene_darken_create);
        break;
    case SEQ_CMD_LIGHT:
        child(t, seq_rising_light_create);
        break;
    case SEQ_CMD_SIGNAL_A:
        // Lasts until seq_ending_part2_after_hit clears it, so an object in a state that does not
        // look at the signal misses it.
        flag_words[3] |= SEQ_FW3_SIGNAL_A;
        break;
    case SEQ_CMD_SIGNAL_B:
        flag_words[3] |= SEQ_FW3_SIGNAL_B;
        break;
    case SEQ_CMD_SIGNAL_C:
        flag_words[3] |= SEQ_FW3_SIGNAL_C;
        break;
    case SEQ_CMD_GUEST:
        next_guest(t);
        break;
    case SEQ_CMD_SIGNAL_D:
        // Not part of the one-frame mask: it stands until the swinging guest is at rest and takes
        // it down.
        flag_words[3] |= SEQ_FW3_SIGNAL_D;
        break;
    case SEQ_CMD_SIGNAL_E:
        flag_words[3] |= SEQ_FW3_SIGNAL_E;
        break;
    case SEQ_CMD_SIGNAL_F:
        flag_words[3] |= SEQ_FW3_SIGNAL_F;
        break;
    case SEQ_CMD_FINALE:
        child(t, seq_finale_walker_create);
        break;
    default:
        break;
    }
}

// Every event whose time the clock has passed, in line order.
void run_timeline(Task* t)
{
    // Several lines may run in one frame. The test is strict, so a line timed 5000 runs once the
    // clock shows 5001 or more. A line that is not yet due ends the loop, so the text must be in
    // ascending order of time; a line with too early a time simply runs right after the one before
    // it.
    int32_t* w = t->work;
    while (w[SEQ_WORK_NEXT_LINE] < w[SEQ_WORK_EVENTS]) {
        w[SEQ_WORK_LINE_TIME] = event_time(w[SEQ_WORK_NEXT_LINE]);
        if (seq_clock_ms <= w[SEQ_WORK_LINE_TIME])
            return;
        run_command(t, w[SEQ_WORK_NEXT_LINE]);
        w[SEQ_WORK_NEXT_LINE]++;
    }
}

// The fade has reached black: a fresh game state under the title.
void close_ending()
{
    flag_words[0] = (flag_words[0] & ~FADE_FW0_REACHED) | FADE_FW0_RESUME;
    world_restart_fresh();
    // The clear opened every list; play's window again, as the restart turn sets it.
    task_request_run_window(0, 26);
    input_lock_mask = -1;
    if (!task_create(FRAME_CLEAR_LIST, game_frame_clear_create))
        slot_clear_args();
    // Opened last because the restart clears the tasks, and the title needs the fresh state, the
    // run window and the frame clear in place.
    title_open();
}

void start_closing(Task* t)
{
    // Noted before fade_start: with a fade already under way no new task is expected, so an
    // unchanged task count means failure only when nothing was fading.
    const bool fading = flag_words[0] & FADE_FW0_BUSY;
    const int16_t used = task_used_count;
    fade_start(6, 6, 6, 0, 1);
    if (!fading && task_used_count == used) {
        // No record for the fade: close as if it had reached black.
        slot_clear_args();
        flag_words[0] |= FADE_FW0_REACHED;
    }
    // From now on seq_timeline_update waits for black and no longer reads confirm, so a second
    // press cannot start another fade.
    t->work[SEQ_WORK_CLOSING] = 1;
    bgm_request(-1, BGM_MODE_STOP, MUSIC_FADE_FRAMES);
}

}  // namespace

void ending_reset()
{
    seq_clock_ms = 0;
    seq_live_sprites = 0;
    seq_lead_x = LEAD_UNKNOWN;
}

bool seq_evaluation_holds(int32_t k)
{
    // Guests 0 to 4 have no condition. The three play-time limits nest, so a clear within 10 hours
    // also earns the 20 and 40 hour guests, and a time exactly on a limit counts.
    switch (k) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        return true;
    case 5:
        return flags_all(209, 225, 2);
    case 6:
        return scriptdata_read_flag(280) == 1;
    case 7:
        return world_check_set_a();
    case 8:
        return scriptdata_read_flag(245) == 2;
    case 9:
        return scriptdata_read_flag(900) == 9;
    case 10:
        return scriptdata_read_flag(852) == 10;
    case 11:
        return world_check_set_b();
    case 12:
        return scriptdata_read_flag(808) == 45;
    case 13:
        return play_time_ms <= PLAY_40_HOURS;
    case 14:
        return scriptdata_read_flag(119) == 28;
    case 15:
        return scriptdata_read_flag(235) == 1;
    case 16:
        return play_time_ms <= PLAY_20_HOURS;
    case 17:
        return scriptdata_read_flag(902) == 4;
    case 18:
        return play_time_ms <= PLAY_10_HOURS;
    case 19:
        return scriptdata_read_flag(262) == 2;
    case 20:
        return scriptdata_read_flag(903) != 0;
    case 21:
        return flags_all(904, 906, 1);
    case 22:
        return scriptdata_read_flag(925) == 1;
    default:
        return false;
    }
}

void seq_guest_lane_a_next(Task* t)
{
    int32_t& lane = t->work[SEQ_WORK_LANE_A];
    switch (lane) {
    case 7:
        lane = 10;
        break;
    case 10:
        lane = 12;
        break;
    case 15:
        lane = 17;
        break;
    case 17:
        lane = 21;
        break;
    case 21:
        lane = 23;
        break;
    default:
        lane++;
        break;
    }
}

void seq_guest_lane_b_next(Task* t)
{
    // Steps through 8, 9, 11, 16, 19 and 20, one line for each of the six lane B rows.
    int32_t& lane = t->work[SEQ_WORK_LANE_B];
    switch (lane) {
    case 9:
        lane = 11;
        break;
    case 11:
        lane = 16;
        break;
    case 16:
        lane = 19;
        break;
    default:
        lane++;
        break;
    }
}

// ---- the first scene ----

void seq_ending_part1_create(Task* t)
{
    flag_words[3] |= SEQ_FW3_RUNNING;
    // The count and the clock are zeroed before the walkers are made, because live_sprite adds to
    // the one and sprite_object notes the other.
    seq_live_sprites = 0;
    seq_clock_ms = 0;
    object_depth_base = OBJECT_DEPTH;
    BgLayerSet* set = make_layers(SEQ_SCENE_MAP_FIRST, first_layers, SEQ_FIRST_LAYERS);
    t->ptrs[SEQ_PTR_SET] = set;
    task_push_ptr(set);
    // This task and the ramp write into the set, so they are kept for the destroy; the walkers do
    // not touch the set and are not.
    keep_child(t, FIRST_UNWASH, child(t, seq_layers_unwash_create));
    task_push_float(FIRST_SCROLL);
    task_push_ptr(set);
    keep_child(t, FIRST_RAMP, child(t, seq_scroll_ramp_create));
    child(t, seq_walker_a_create);
    task_push_int(t->ints[0]);
    child(t, seq_walker_b_create);
    t->floats[SEQ_FLOAT_CLOCK] = 0.0f;
    t->work[SEQ_WORK_WASHED] = 0;
    t->state = SEQ_FIRST_RUNNING;
    t->update_fn = seq_ending_part1_update;
    t->destroy_fn = seq_ending_part1_destroy;
}

void seq_ending_part1_destroy(Task* t)
{
    // A scene cut short (no walkers, no wash) must not leave its colour and
    // scroll changes writing into the set it frees.
    for (int k : {FIRST_UNWASH, FIRST_RAMP, FIRST_WASH}) {
        // The serial tells whether the record still belongs to the child. A ramp that ended long
        // ago may have had its record reused, and the bare pointer would then kill an unrelated
        // task.
        if (Task* c = TaskRef(t->ptrs[k], t->work[k + FIRST_SERIALS]).get())
            task_kill_with_destroy(c);
        t->ptrs[k] = nullptr;
    }
    seq_layers_destroy(t);
}

bool seq_ending_part1_update(Task* t)
{
    // Runs until no live sprite is left, washes, then hands over. It returns false only after the
    // second scene has been made; with no record free it stays and tries again on the next frame,
    // the picture still white.
    clock_step(t);
    if (t->state == SEQ_FIRST_RUNNING) {
        if (seq_live_sprites == 0) {
            // The wash reads the set from pointer 0 and the scene from pointer 1, so the order of
            // the two pushes matters.
            task_push_ptr(scene_set(t));
            task_push_ptr(t);
            t->work[SEQ_WORK_WASHED] = 0;
            // Without a wash the scene goes on as if white.
            Task* wash = child(t, seq_layers_wash_create);
            keep_child(t, FIRST_WASH, wash);
            if (!wash)
                t->work[SEQ_WORK_WASHED] = 1;
            t->state = SEQ_FIRST_WASHING;
        }
        return true;
    }
    if (t->work[SEQ_WORK_WASHED] != 1)
        return true;
    if (!task_create(0, seq_ending_part2_create)) {
        slot_clear_args();
        return true;
    }
    return false;
}

// ---- the second scene ----

void seq_ending_part2_create(Task* t)
{
    flag_words[3] |= SEQ_FW3_RUNNING;
    seq_clock_ms = 0;
    seq_live_sprites = 0;
    object_depth_base = OBJECT_DEPTH;
    BgLayerSet* set = make_layers(SEQ_SCENE_MAP_SECOND, second_layers, SEQ_SECOND_LAYERS);
    t->ptrs[SEQ_PTR_SET] = set;
    if (set) {
        // The second scene moves at full speed from its first frame; an arriving actor later
        // starts the task that brakes it.
        set->speed_x = SECOND_SCROLL;
        set->speed_y = 0.0f;
    }
    task_push_int(FADE_DRAWER_DEPTH);
    t->ptrs[SEQ_PTR_FADE_DRAWER] = task_create(t->list, fade_overlay_create);
    if (!t->ptrs[SEQ_PTR_FADE_DRAWER])
        slot_clear_args();
    // Texts without a trailing number list lose nothing; a missing one has no events.
    t->work[SEQ_WORK_EVENTS] = demo_attract_usable_lines(SEQ_TEXT_TIMELINE);
    // The lane slots 3 and 8 are left out because they get their own start values below, and slot
    // 0 because it has just received the event count.
    for (int w : {1, 2, 4, 5, 6, 7, 9})
        t->work[w] = 0;
    t->work[SEQ_WORK_LANE_A] = SEQ_LANE_A_START;
    t->work[SEQ_WORK_LANE_B] = SEQ_LANE_B_START;
    seq_lead_x = LEAD_UNKNOWN;
    t->floats[SEQ_FLOAT_CLOCK] = 0.0f;
    t->update_fn = seq_timeline_update;
    t->after_hit_fn = seq_ending_part2_after_hit;
    t->destroy_fn = seq_ending_part2_destroy;
    seq_live_sprites = 0;
}

bool seq_timeline_update(Task* t)
{
    // The clock comes first so that events are judged by this frame's time. The timeline keeps
    // running under the fade until black is reached.
    clock_step(t);
    if (t->work[SEQ_WORK_CLOSING] == 1) {
        if (flag_words[0] & FADE_FW0_REACHED) {
            close_ending();
            return true;  // the record is no longer the scene's
        }
    } else if ((flag_words[3] & SEQ_FW3_CLOSABLE) && action_pressed(0, ACTION_CONFIRM)) {
        start_closing(t);
    }
    run_timeline(t);
    return true;
}

bool seq_ending_part2_after_hit(Task*)
{
    // Leaves the arrived, leaving and closable bits and signal D standing, as they are not in the
    // mask.
    flag_words[3] &= ~SEQ_FW3_ONE_FRAME;
    return true;
}

void seq_ending_part2_destroy(Task* t)
{
    bg_destroy(scene_set(t));
    t->ptrs[SEQ_PTR_SET] = nullptr;
    flag_words[3] &= ~SEQ_FW3_RUNNING;
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
}
