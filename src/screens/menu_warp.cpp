/*
 * Runs the warp screen as a single task with two views, the field map and a ring of destinations,
 * and drives it through the states in menu_warp_update. Creating it builds and filters two
 * destination lists, picks the entry that fits the current field and starts a second task that
 * lowers the music. Confirming a destination starts a third task, the effect at the player; when
 * that ends it moves the screen on to the fade to black, after which the warp is made and the
 * screen ends. Closing and the player's death are handled in menu_warp_after_hit instead. The
 * tasks steer each other by writing the state field, so a pointer to another task is checked
 * before it is used.
 */
#include "screens/menu_warp.h"

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/caption.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_hazard.h"
#include "player/progress.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "screens/menu_draw.h"
#include "screens/slide_panel.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/scroll.h"
#include "world/world.h"

// The music duck that runs now, or null. It can outlive the screen that started it, since it
// raises the gain again after the screen has closed.
Task* menu_music_duck_task = nullptr;

void menu_warp_reset()
{
    // Forgets the duck without ending it or restoring the gain.
    menu_music_duck_task = nullptr;
}

namespace {

constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_MOVE = 18;
constexpr int SOUND_OPEN = 120;
constexpr int SOUND_BACK = 121;
constexpr int SOUND_REFUSED = 91;
constexpr int SOUND_SWITCH = 58;
constexpr int SOUND_WARP = 114;

constexpr int PANEL_LIST = 0;
constexpr int PANEL_MAP_KIND = 0, PANEL_MAP_LINE = 1;
constexpr int PANEL_RING_KIND = 1, PANEL_RING_LINE = 2;
constexpr int PANEL_NO_WARP_LINE = 267;

constexpr int ITEM_WARP = 40;
constexpr int ITEM_WARP_REWARD = 83;
constexpr int ITEM_NO_WARP_HINT = 82;
constexpr int ITEM_TWIN_LISTS = 103;
constexpr int ITEM_WARP_GLOW = 74;

constexpr uint16_t FLAG_NAME_LATER = 550;

constexpr uint32_t FW0_WORLD_PAUSED = 0x800;
constexpr int BLINK_FRAMES = 30;
constexpr int TURN_STEPS = 10;
// Alpha lost per frame when a view fades: 255 is down to 5 after ten frames and reaches 0 on the
// eleventh.
constexpr int32_t FADE_STEP = 25;
constexpr int32_t BLACK_STEP = 10;
constexpr int32_t OVERLAY_ALPHA = 120;
constexpr float SCALE_STEP = 0.1f;
constexpr float SCALE_TOP = 1.5f;
constexpr int BGM_CLOSE_FADE = 1;
constexpr float DUCK_TO = 0.6f;

constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_FACTOR = 5;
constexpr int EFFECT_FRONT = 5;

TaskRef duck_of(const Task* t)
{
    // The duck may have ended (and its record gone to another task) before the
    // screen writes to it: only the one that still runs is told.
    Task* d = static_cast<Task*>(t->ptrs[MENU_WARP_PTR_DUCK]);
    return d && d == menu_music_duck_task ? TaskRef(d) : TaskRef();
}

void tell_duck(const Task* t, int32_t state)
{
    if (Task* d = duck_of(t).get())
        d->state = state;
}

WarpList& list_of(Task* t, int32_t n)
{
    return *static_cast<WarpList*>(t->ptrs[n == 0 ? MENU_WARP_PTR_LIST0 : MENU_WARP_PTR_LIST1]);
}

int32_t shown(const Task* t)
{
    return t->work[MENU_WARP_WORK_LIST] == 1 ? 1 : 0;
}

int32_t& cursor_of(Task* t, int32_t n)
{
    return t->work[n == 0 ? MENU_WARP_WORK_CURSOR0 : MENU_WARP_WORK_CURSOR1];
}

float step_of(const Task* t)
{
    // A tenth of the angle between two entries of the list in view.
    return t->floats[shown(t) == 0 ? MENU_WARP_FLOAT_STEP0 : MENU_WARP_FLOAT_STEP1];
}

// Value v of line `line` of a text; 0 when it has none.
int32_t text_value(int32_t text_id, int32_t line, int32_t v)
{
    uint16_t value = 0;
    scriptdata_get_number(text_get_line(text_id, line), v, &value);
    return value;
}

// Drops the destinations the active world cannot enter, keeping the order.
void drop_missing_places(WarpList& w)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < w.count; i++) {
        // The casts keep just the low byte, so a field of 256 would be looked up as 0; the
        // comparisons with 255 reject such an entry whatever the lookup says.
        if (!room_place_valid(world_active(), uint8_t(w.field[i]), uint8_t(w.room[i]), uint8_t(w.screen[i])) ||
            w.field[i] > 255 || w.room[i] > 255 || w.screen[i] > 255)
            continue;
        w.name_id[kept] = w.name_id[i];
        w.field[kept] = w.field[i];
        w.room[kept] = w.room[i];
        w.screen[kept] = w.screen[i];
        w.x[kept] = w.x[i];
        w.y[kept] = w.y[i];
        kept++;
    }
    w.count = kept;
}

// Hands the panel its owner and slot number. Changing views depends on that slot reading null
// again once the panel has gone.
void make_panel(Task* t, int32_t kind, int32_t line, int32_t slot)
{
    task_push_int(kind);
    task_push_int(line);
    task_push_ptr(t);
    task_push_int(slot);
    t->ptrs[slot] = task_create(PANEL_LIST, menu_slide_panel_create);
}

// Only asks the panel to leave; the pointer stays in the slot, so the caller can wait for the
// panel to finish.
void panel_leave(Task* t, int32_t slot)
{
    if (Task* p = static_cast<Task*>(t->ptrs[slot]))
        p->state = SLIDE_PANEL_LEAVING;
}

// Ends a panel at once, without its leaving phase, and clears the slot so that a later panel_leave
// finds nothing to write to.
void panel_end_now(Task* t, int32_t slot)
{
    Task* p = static_cast<Task*>(t->ptrs[slot]);
    if (!p || !p->active)
        return;
    if (p->destroy_fn)
        p->destroy_fn(p);
    task_kill(p);
    t->ptrs[slot] = nullptr;
}

// The name picture of the current field: the 160 x 40 cell of the picture sheet.
void name_cell(int32_t f, float* u, float* v)
{
    int32_t cx = 0, cy = 0;
    if (extra_pack_active) {
        // With the extra pack the sheet is a plain grid of six cells per row: field 8 is column 2,
        // row 1, so u is 320 and v is 40.
        cx = f % 6;
        cy = f / 6;
    } else if (f == 18) {
        *u = 480.0f;
        *v = 40.0f;
        return;
    } else if (f == 10) {
        // Once the flag is set, field 10 uses column 4, row 1, the cell its own number would give;
        // before that it uses a picture at v 184, off the 40 pixel rows.
        const bool later = scriptdata_read_flag(FLAG_NAME_LATER) != 0;
        *u = later ? 640.0f : 0.0f;
        *v = later ? 40.0f : 184.0f;
        return;
    } else if (f == 22) {
        *u = 160.0f;
        *v = 0.0f;
        return;
    } else if (f == 23 || f == 24) {
        *u = 160.0f;
        *v = 184.0f;
        return;
    } else if (f == 25) {
        *u = 800.0f;
        *v = 0.0f;
        return;
    } else {
        // Fields 15 and 16 share cell 15 and field 17 takes cell 16. Fields 19 to 21 become 18 to
        // 20 and are then folded onto cell 17, which is column 5, row 2: u 800, v 80.
        int32_t g = f > 15 ? f - 1 : f;
        if (g == 18 || g == 19 || g == 20)
            g = 17;
        cx = g % 6;
        cy = g / 6;
    }
    *u = 160.0f * float(cx);
    *v = 40.0f * float(cy);
}

// Looks for field f in the first list, then in the second if the item for it is equipped. The
// other list's cursor goes to the twin field, so switching lists lands on the matching place. The
// loops don't stop at a match, so the last entry of a field wins. A cursor without a match keeps
// the value it had.
void pick_initial_cursor(Task* t, int32_t f)
{
    const WarpList& l0 = list_of(t, 0);
    const WarpList& l1 = list_of(t, 1);
    int32_t list = -1;
    auto last_in = [](const WarpList& w, int32_t field, int32_t* out) {
        for (int32_t j = 0; j < w.count; j++)
            if (w.field[j] == field)
                *out = j;
    };
    // Field 7 is its own twin, so the room has to tell the lists apart: above room 8 the first
    // list is skipped and the second one is tried.
    if (!(f == 7 && cur_room > 8)) {
        for (int32_t i = 0; i < l0.count; i++) {
            if (l0.field[i] != f)
                continue;
            list = 0;
            t->work[MENU_WARP_WORK_CURSOR0] = i;
            last_in(l1, menu_warp_twin_field(f), &t->work[MENU_WARP_WORK_CURSOR1]);
        }
    }
    if (list < 0 && menu_item_equipped(ITEM_TWIN_LISTS)) {
        // Field 15 is looked up as 16, the number that field 6 has as its twin.
        const int32_t g = f == 15 ? 16 : f;
        for (int32_t j = 0; j < l1.count; j++) {
            if (l1.field[j] != g)
                continue;
            list = 1;
            t->work[MENU_WARP_WORK_CURSOR1] = j;
            last_in(l0, menu_warp_twin_field(g), &t->work[MENU_WARP_WORK_CURSOR0]);
        }
    }
    // Without any match the first list is shown.
    t->work[MENU_WARP_WORK_LIST] = list < 0 ? 0 : list;
}

void start_duck(Task* t)
{
    // A duck that is still raising the gain is turned round rather than replaced. A new one would
    // take the half-raised gain as the full one and restore the music to that.
    if (menu_music_duck_task)
        menu_music_duck_task->state = MENU_DUCK_LOWERING;
    else
        menu_music_duck_task = task_create(MENU_DUCK_LIST, menu_music_duck_create);
    t->ptrs[MENU_WARP_PTR_DUCK] = menu_music_duck_task;
}

// One turn step, the cursor moving by `by` on the tenth.
void turn(Task* t, float by, int32_t by_entry)
{
    // The key press already made step 1, so this runs nine times, for steps 2 to 10.
    t->work[MENU_WARP_WORK_STEP] += 1;
    if (t->work[MENU_WARP_WORK_STEP] != TURN_STEPS) {
        t->floats[MENU_WARP_FLOAT_OFFSET] += by;
        return;
    }
    // On the tenth step the cursor moves by a whole entry instead of the offset by another tenth.
    // With 8 entries the step is 4.5 degrees: the offset gets to 40.5 either way, then drops to 0
    // as the next entry takes over at 45.
    t->floats[MENU_WARP_FLOAT_OFFSET] = 0.0f;
    t->state = MENU_WARP_RING;
    t->work[MENU_WARP_WORK_INPUT] = 1;
    const int32_t count = list_of(t, shown(t)).count;
    int32_t& c = cursor_of(t, shown(t));
    // Wraps at both ends: with 5 entries, 4 + 1 becomes 0 and 0 - 1 becomes 4. An empty list
    // leaves the cursor at 0.
    c += by_entry;
    if (c >= count)
        c = 0;
    if (c < 0)
        c = count > 0 ? count - 1 : 0;
    t->work[MENU_WARP_WORK_MOVING] = 0;
}

// Starts a turn or a zoom. The end of the move has to set the input slot back to 1, or the ring
// would stay deaf to keys after it.
void begin_move(Task* t, int32_t state)
{
    t->state = state;
    t->work[MENU_WARP_WORK_STEP] = 1;
    t->work[MENU_WARP_WORK_MOVING] = 1;
    t->work[MENU_WARP_WORK_INPUT] = 0;
}

void confirm(Task* t)
{
    // Ending, unlike raising, makes the duck stop on its next update, and its destroy function
    // puts the full gain back in one go.
    tell_duck(t, MENU_DUCK_ENDING);
    // The update has no case for this state, so the screen just waits until the effect's destroy
    // function moves it on.
    t->state = MENU_WARP_EFFECT;
    // The fade to black counts up from this slot, so it must start at 0: at 10 per frame it
    // reaches 255 on the 26th frame.
    t->work[MENU_WARP_WORK_OVERLAY] = 0;
    player_freeze_keep_flags();
    Task* effect = nullptr;
    if (player_task) {
        task_push_ptr(t);
        effect = task_create(player_task->list, menu_warp_effect_create);
    }
    // Without the effect the fade to black follows at once.
    if (!effect)
        t->state = MENU_WARP_TO_BLACK;
    se_play(SOUND_WARP, SOUND_PRIORITY);
}

// Handles at most one key per frame, in the order turn, switch list, confirm, back. The
// actions-off flag holds back turning and confirming here, but not the list switch.
void ring_input(Task* t)
{
    const bool actions_off = (flag_words[0] & FIELDCTL_FW0_ACTIONS_OFF) != 0;
    if (!(flag_words[1] & FW1_CODES_OFF) && !actions_off) {
        int32_t state = -1;
        if (action_test_system(KEY_REPEAT, SYSTEM_LEFT)) {
            // The first of the ten steps is taken with the press itself, so the ring moves in the
            // same frame.
            t->floats[MENU_WARP_FLOAT_OFFSET] -= step_of(t);
            state = MENU_WARP_TURN_NEXT;
        } else if (action_test_system(KEY_REPEAT, SYSTEM_RIGHT)) {
            t->floats[MENU_WARP_FLOAT_OFFSET] += step_of(t);
            state = MENU_WARP_TURN_PREVIOUS;
        }
        if (state >= 0) {
            begin_move(t, state);
            se_play(SOUND_MOVE, SOUND_PRIORITY);
            return;
        }
    }
    if (action_test_system(KEY_PRESSED, SYSTEM_DOWN)) {
        // Without the item, or with an empty second list, the press is used up and nothing
        // happens.
        if (menu_item_equipped(ITEM_TWIN_LISTS) && list_of(t, 1).count > 0) {
            t->floats[MENU_WARP_FLOAT_SCALE] += SCALE_STEP;
            begin_move(t, MENU_WARP_ZOOM_OUT);
            se_play(SOUND_SWITCH, SOUND_PRIORITY);
        }
        return;
    }
    if (!actions_off && action_confirm_pressed()) {
        // An empty list has no destination to warp to, so confirm is ignored.
        if (list_of(t, shown(t)).count > 0)
            confirm(t);
        return;
    }
    if (action_pressed(0, ACTION_ITEM) || action_pressed(0, ACTION_CANCEL)) {
        panel_leave(t, MENU_WARP_PTR_PANEL);
        t->state = MENU_WARP_RING_TO_MAP;
        se_play(SOUND_BACK, SOUND_PRIORITY);
    }
}

void map_input(Task* t)
{
    // The blink is advanced before the checks below, so it goes on while input is blocked. The
    // phase flips every 30 frames, a full cycle of 60.
    int32_t& blink = t->work[MENU_WARP_WORK_BLINK];
    if (++blink == BLINK_FRAMES) {
        t->work[MENU_WARP_WORK_BLINK_PHASE] ^= 1;
        blink = 0;
    }
    // This panel is created only when the player can warp, so a null slot also keeps the ring shut
    // for a player who can't.
    if (!t->ptrs[MENU_WARP_PTR_PANEL] || (flag_words[0] & FIELDCTL_FW0_ACTIONS_OFF))
        return;
    if (!action_bound_pressed(ACTION_ITEM) || (flag_words[1] & MENU_WARP_FW1_NO_WARP))
        return;
    // A list can be empty after the filtering; the ring is then refused with a sound.
    if (list_of(t, shown(t)).count == 0) {
        se_play(SOUND_REFUSED, SOUND_PRIORITY);
        return;
    }
    panel_leave(t, MENU_WARP_PTR_PANEL);
    t->state = MENU_WARP_MAP_TO_RING;
    se_play(SOUND_OPEN, SOUND_PRIORITY);
    flag_words[2] |= MENU_WARP_FW2_LEAVING_MAP;
}

// Fades one view's alpha out, then waits for the old panel to go; true once the
// next view may begin.
bool faded_and_panel_gone(Task* t, int32_t alpha_slot)
{
    // While the panel is still leaving, the alpha drops below 0 on each call and is put back to 0,
    // so calling this repeatedly does no harm.
    int32_t& a = t->work[alpha_slot];
    a -= FADE_STEP;
    if (a > 0)
        return false;
    a = 0;
    return t->ptrs[MENU_WARP_PTR_PANEL] == nullptr;
}

// Returns false so that the caller can pass it straight on and end the screen. The duck raises the
// music on its own afterwards.
bool close(Task* t)
{
    if (!(flag_words[0] & FW0_WORLD_PAUSED) && bgm_requested_track != -1)
        bgm_request(bgm_requested_track, BGM_MODE_PLAY_KEEP, BGM_CLOSE_FADE);
    tell_duck(t, MENU_DUCK_RAISING);
    return false;
}

}  // namespace

// Pairs a field with its counterpart for the cursor of the other list. The mapping doesn't always
// lead back: 0, 1 and 9 give 10, but 10 gives 0; 15 and 16 both give 6, and 6 gives 16. Unlisted
// fields give 1.
int32_t menu_warp_twin_field(int32_t field)
{
    switch (field) {
    case 0: case 1: case 9: return 10;
    case 2: return 11;
    case 3: return 12;
    case 4: return 13;
    case 5: return 14;
    case 6: return 16;
    case 7: return 7;
    case 8: return 17;
    case 10: return 0;
    case 11: return 2;
    case 12: return 3;
    case 13: return 4;
    case 14: return 5;
    case 15: case 16: return 6;
    case 17: return 8;
    default: return 1;
    }
}

void menu_warp_create(Task* t)
{
    t->update_fn = menu_warp_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = menu_warp_after_hit;
    t->draw_fn = menu_warp_draw;
    t->destroy_fn = menu_warp_destroy;
    t->pause_mask = 0;
    sprite_init_on_system_texture3(&t->sprite);
    t->depth = MENU_WARP_DEPTH;
    // Null means "no panel" to the helpers above, so the slots have to be cleared before any panel
    // is made.
    for (int i = 0; i <= MENU_WARP_PTR_NO_WARP_PANEL; i++)
        t->ptrs[i] = nullptr;

    const int32_t f = cur_field;
    name_cell(f, &t->floats[MENU_WARP_FLOAT_NAME_U], &t->floats[MENU_WARP_FLOAT_NAME_V]);
    const TextLine* caption = world_script_entry_text(f);
    t->ptrs[MENU_WARP_PTR_CAPTION] = const_cast<TextLine*>(caption);
    // The id of the text that holds the screen names: the override if there is one, else value 1
    // of the field's line.
    const int32_t caption_text = caption_override_active
                                     ? int32_t(caption_override_text)
                                     : text_value(extra_pack_active ? int32_t(TEXT_PACK_ID_FIRST) : 0, f, 1);
    const int32_t k = world_screen_base_index(uint8_t(f), cur_room, cur_screen);
    t->work[MENU_WARP_WORK_SCREEN_INDEX] = k;
    t->ptrs[MENU_WARP_PTR_SCREEN_NAME] = const_cast<TextLine*>(text_get_line(caption_text, k + 3));

    t->work[MENU_WARP_WORK_BLINK] = 0;
    t->work[MENU_WARP_WORK_BLINK_PHASE] = 0;
    // Only a player with one of the two items and no block by the flag gets the panel that lets
    // the map open the ring. A blocked player gets the no-warp line instead, and one without the
    // items gets that line only with the hint item.
    const bool warps = inv_count(ITEM_WARP) != 0 || inv_count(ITEM_WARP_REWARD) != 0;
    if (!warps) {
        if (inv_count(ITEM_NO_WARP_HINT) != 0)
            make_panel(t, SLIDE_PANEL_SHOWN_AS_GIVEN, PANEL_NO_WARP_LINE, MENU_WARP_PTR_NO_WARP_PANEL);
    } else if (!(flag_words[1] & MENU_WARP_FW1_NO_WARP)) {
        make_panel(t, PANEL_MAP_KIND, PANEL_MAP_LINE, MENU_WARP_PTR_PANEL);
    } else {
        make_panel(t, SLIDE_PANEL_SHOWN_AS_GIVEN, PANEL_NO_WARP_LINE, MENU_WARP_PTR_NO_WARP_PANEL);
    }

    for (int32_t n = 0; n < WARP_LIST_COUNT; n++) {
        warp_build_destination_list(n);
        // The filtering must come before the counts are read below, as the angles are worked out
        // from them.
        drop_missing_places(warp_lists[n]);
        t->ptrs[MENU_WARP_PTR_LIST0 + n] = &warp_lists[n];
    }
    const int32_t count0 = warp_lists[0].count, count1 = warp_lists[1].count;
    // An empty list gets an angle of 0 instead of a division by zero. With 12 entries the angle is
    // 30 and the step 3.
    t->floats[MENU_WARP_FLOAT_ANGLE0] = count0 > 0 ? 360.0f / float(count0) : 0.0f;
    t->floats[MENU_WARP_FLOAT_STEP0] = t->floats[MENU_WARP_FLOAT_ANGLE0] / 10.0f;
    t->floats[MENU_WARP_FLOAT_ANGLE1] = count1 > 0 ? 360.0f / float(count1) : 0.0f;
    t->floats[MENU_WARP_FLOAT_STEP1] = t->floats[MENU_WARP_FLOAT_ANGLE1] / 10.0f;

    t->work[MENU_WARP_WORK_MAP_ALPHA] = 255;
    // Both cursors are zeroed before pick_initial_cursor, which leaves them alone when it finds no
    // match.
    t->work[MENU_WARP_WORK_CURSOR0] = 0;
    t->work[MENU_WARP_WORK_CURSOR1] = 0;
    t->floats[MENU_WARP_FLOAT_SCALE] = 1.0f;
    t->floats[MENU_WARP_FLOAT_OFFSET] = 0.0f;
    pick_initial_cursor(t, f);

    t->work[MENU_WARP_WORK_STEP] = 0;
    t->work[MENU_WARP_WORK_RING_ALPHA] = 255;
    t->work[MENU_WARP_WORK_MOVING] = 0;
    t->work[MENU_WARP_WORK_ICON] = 0;
    t->work[MENU_WARP_WORK_INPUT] = 1;
    t->work[MENU_WARP_WORK_OVERLAY] = OVERLAY_ALPHA;
    t->work[MENU_WARP_WORK_FRAMES] = 0;
    t->state = MENU_WARP_MAP;
    start_duck(t);
}

bool menu_warp_update(Task* t)
{
    // Written on every update, so the view doesn't shake while the screen is open.
    screen_shake_offset = ShakeOffset{0.0f, 0.0f};
    switch (t->state) {
    case MENU_WARP_MAP:
        map_input(t);
        break;
    case MENU_WARP_MAP_TO_RING:
        if (faded_and_panel_gone(t, MENU_WARP_WORK_MAP_ALPHA)) {
            make_panel(t, PANEL_RING_KIND, PANEL_RING_LINE, MENU_WARP_PTR_PANEL);
            t->state = MENU_WARP_RING;
            // The map is out of view now; its alpha is refilled so that it is opaque when the ring
            // gives way to it again.
            t->work[MENU_WARP_WORK_MAP_ALPHA] = 255;
            flag_words[1] |= MENU_WARP_FW1_RING;
        }
        break;
    case MENU_WARP_RING:
        if (t->work[MENU_WARP_WORK_INPUT] == 1)
            ring_input(t);
        break;
    case MENU_WARP_TURN_NEXT:
        turn(t, -step_of(t), 1);
        break;
    case MENU_WARP_TURN_PREVIOUS:
        turn(t, step_of(t), -1);
        break;
    case MENU_WARP_ZOOM_OUT: {
        float& s = t->floats[MENU_WARP_FLOAT_SCALE];
        s += SCALE_STEP;
        if (s >= SCALE_TOP) {
            // The lists change places at the largest scale, between zooming out and zooming in.
            // Each list keeps its own cursor.
            t->work[MENU_WARP_WORK_LIST] = shown(t) ^ 1;
            s = SCALE_TOP;
            t->state = MENU_WARP_ZOOM_IN;
        }
        break;
    }
    case MENU_WARP_ZOOM_IN: {
        float& s = t->floats[MENU_WARP_FLOAT_SCALE];
        s -= SCALE_STEP;
        // Repeated steps of 0.1 don't add up exactly in floats, so the scale is tested with a
        // range and then set to exactly 1.
        if (s <= 1.0f) {
            t->state = MENU_WARP_RING;
            t->floats[MENU_WARP_FLOAT_OFFSET] = 0.0f;
            t->work[MENU_WARP_WORK_INPUT] = 1;
            s = 1.0f;
            t->work[MENU_WARP_WORK_MOVING] = 0;
        }
        break;
    }
    case MENU_WARP_RING_TO_MAP:
        if (faded_and_panel_gone(t, MENU_WARP_WORK_RING_ALPHA)) {
            make_panel(t, PANEL_MAP_KIND, PANEL_MAP_LINE, MENU_WARP_PTR_PANEL);
            t->state = MENU_WARP_MAP;
            t->work[MENU_WARP_WORK_RING_ALPHA] = 255;
            flag_words[1] &= ~MENU_WARP_FW1_RING;
            flag_words[2] &= ~MENU_WARP_FW2_LEAVING_MAP;
        }
        break;
    case MENU_WARP_TO_BLACK: {
        int32_t& a = t->work[MENU_WARP_WORK_OVERLAY];
        a += BLACK_STEP;
        if (a >= 255) {
            a = 255;
            t->state = MENU_WARP_WARPING;
            // The frozen flag is lifted one update before the warp, when the screen is fully
            // black.
            flag_words[1] &= ~FW1_FROZEN;
        }
        break;
    }
    case MENU_WARP_WARPING: {
        player_release_hold();
        const int32_t n = shown(t);
        const WarpList& w = list_of(t, n);
        const int32_t c = cursor_of(t, n);
        // The cursor is checked against the list once more before it is used as an index. The
        // screen ends whether or not a warp was made.
        if (c >= 0 && c < w.count)
            warp_to(uint8_t(w.field[c]), uint8_t(w.room[c]), uint8_t(w.screen[c]), w.x[c], w.y[c]);
        return false;
    }
    default:
        break;
    }
    return true;
}

bool menu_warp_after_hit(Task* t)
{
    // Death closes the screen from any state. The panels are ended on the spot instead of being
    // left to slide out.
    if (player_task && player_task->life < 1) {
        if (!(flag_words[0] & FW0_WORLD_PAUSED))
            bgm_request(bgm_requested_track, BGM_MODE_PLAY_KEEP, BGM_CLOSE_FADE);
        tell_duck(t, MENU_DUCK_RAISING);
        panel_end_now(t, MENU_WARP_PTR_PANEL);
        panel_end_now(t, MENU_WARP_PTR_NO_WARP_PANEL);
        return false;
    }
    t->work[MENU_WARP_WORK_FRAMES] += 1;
    // The press that opened the screen is not read as a closing press.
    if (t->work[MENU_WARP_WORK_FRAMES] < 2 || t->state >= MENU_WARP_TO_BLACK ||
        (flag_words[0] & FIELDCTL_FW0_ACTIONS_OFF))
        return true;
    // This key closes both views, while cancel closes only the map; in the ring, cancel goes back
    // to the map through ring_input.
    if (action_bound_pressed(ACTION_WARP_SCREEN))
        return close(t);
    if (t->state == MENU_WARP_MAP && action_cancel_pressed())
        return close(t);
    return true;
}

// Shared by closing, death and the warp, so it undoes the flags of both views whichever was open.
// The duck isn't touched, because each of these ways out has already told it to raise or to end.
void menu_warp_destroy(Task* t)
{
    panel_leave(t, MENU_WARP_PTR_PANEL);
    panel_leave(t, MENU_WARP_PTR_NO_WARP_PANEL);
    flag_words[0] &= ~(uint32_t(FIELDCTL_FW0_WARP_SCREEN) | uint32_t(MENU_WARP_FW0_CLEARED));
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    // The player's task gets its normal update back here, whatever it was left with.
    if (player_task)
        player_task->update_fn = player_update;
    flag_words[1] &= ~MENU_WARP_FW1_RING;
    flag_words[2] &= ~MENU_WARP_FW2_LEAVING_MAP;
}

// ---- the music duck ----

void menu_music_duck_create(Task* t)
{
    // The duck has to keep running while other tasks are paused, or the gain would stop partway.
    t->pause_mask = TASK_PAUSE_NEVER;
    const float g0 = bgm_get_gain();
    t->floats[MENU_DUCK_FLOAT_GAIN] = g0;
    // With a gain of 1.0 the target is 0.6 and the step 0.04, so lowering takes about ten frames.
    t->floats[MENU_DUCK_FLOAT_TARGET] = DUCK_TO * g0;
    t->floats[MENU_DUCK_FLOAT_STEP] = (g0 - t->floats[MENU_DUCK_FLOAT_TARGET]) / 10.0f;
    t->floats[MENU_DUCK_FLOAT_CURRENT] = g0;
    t->state = MENU_DUCK_LOWERING;
    t->update_fn = menu_music_duck_update;
    t->destroy_fn = menu_music_duck_destroy;
}

// Lowers or raises the gain by one step per update and clamps it at the end. While holding it does
// nothing until another task changes its state.
bool menu_music_duck_update(Task* t)
{
    float& current = t->floats[MENU_DUCK_FLOAT_CURRENT];
    const float g0 = t->floats[MENU_DUCK_FLOAT_GAIN];
    const float target = t->floats[MENU_DUCK_FLOAT_TARGET];
    switch (t->state) {
    case MENU_DUCK_LOWERING:
        current -= t->floats[MENU_DUCK_FLOAT_STEP];
        if (target >= current) {
            current = target;
            t->state = MENU_DUCK_HOLDING;
        }
        bgm_set_gain(current);
        return true;
    case MENU_DUCK_RAISING:
        current += t->floats[MENU_DUCK_FLOAT_STEP];
        // The last step isn't written here: returning false ends the task, and the destroy
        // function sets the exact starting gain.
        if (g0 <= current) {
            current = g0;
            return false;
        }
        bgm_set_gain(current);
        return true;
    case MENU_DUCK_ENDING:
        return false;
    default:
        return true;
    }
}

void menu_music_duck_destroy(Task* t)
{
    // Restores the gain read at creation on every way out, also when the duck is ended halfway
    // through lowering.
    bgm_set_gain(t->floats[MENU_DUCK_FLOAT_GAIN]);
    // Cleared only if it still names this task, so that a newer duck isn't lost.
    if (menu_music_duck_task == t)
        menu_music_duck_task = nullptr;
}

// ---- the warp-out effect ----

void menu_warp_effect_create(Task* t)
{
    // The pointer was pushed by confirm and is already in its slot when this runs.
    Task* screen = static_cast<Task*>(t->ptrs[MENU_WARP_EFFECT_PTR_SCREEN]);
    // The serial is kept beside the pointer so that the effect can later tell whether the record
    // still belongs to the same screen.
    t->work[MENU_WARP_EFFECT_WORK_SCREEN_SERIAL] = screen ? int32_t(screen->serial) : 0;
    sprite_init_on_system_texture0(&t->sprite);
    t->depth = foreground_depth + EFFECT_FRONT;
    t->x = player_task ? player_task->x : 0.0f;
    t->y = player_task ? player_task->y - 7.0f : 0.0f;
    t->ints[0] = 0;    // red
    t->ints[1] = 0;    // green
    t->ints[2] = 0;    // blue
    t->ints[3] = 255;  // alpha
    t->floats[0] = 0.0f;  // stretch across
    t->floats[1] = 0.0f;  // stretch down
    t->state = MENU_WARP_EFFECT_BRIGHTENING;
    t->update_fn = menu_warp_effect_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_warp_effect_draw;
    t->destroy_fn = menu_warp_effect_destroy;
}

// Two phases. Blue reaches 255 after 17 updates, with green at 170 and red at 85, and these
// colours stay. Then alpha falls by 10 per update and the task ends on the 26th, at -5.
bool menu_warp_effect_update(Task* t)
{
    if (t->state == MENU_WARP_EFFECT_BRIGHTENING) {
        t->ints[0] += 5;
        t->ints[1] += 10;
        t->ints[2] += 15;
        if (t->ints[2] >= 255) {
            t->ints[2] = 255;
            t->state = MENU_WARP_EFFECT_STRETCHING;
        }
        return true;
    }
    float& w = t->floats[0];
    // Doubling makes a slow start and a fast finish: 0.0001, 0.0003, 0.0007, and the cap on the
    // 19th update. The cap leaves the 40 wide sprite a width of 1, so it never turns inside out.
    w = 2.0f * w + 0.0001f;
    if (w > 39.0f)
        w = 39.0f;
    // The height has no cap and soon runs far past the screen.
    t->floats[1] = 2.0f * t->floats[1] + 0.001f;
    t->ints[3] -= 10;
    return t->ints[3] > 0;
}

void menu_warp_effect_draw(Task* t)
{
    gx_reset_clip_rect();
    gx_set_blend_preset(BLEND_NORMAL);
    gx_set_texture_stage_preset(STAGE_FACTOR);
    gx_set_texture_factor(0);
    SpriteRecord* s = &t->sprite;
    // The casts don't wrap: blue is capped at 255 with the others below it, and the task ends once
    // alpha is no longer above 0.
    sprite_set_colours(s, uint8_t(t->ints[0]), uint8_t(t->ints[1]), uint8_t(t->ints[2]), uint8_t(t->ints[3]));
    sprite_set_uv_rect(s, 680.0f, inv_count(ITEM_WARP_GLOW) != 0 ? 360.0f : 0.0f, 40.0f, 56.0f);
    const float w = t->floats[0], h = t->floats[1];
    s->width = 40.0f - w;
    s->height = 56.0f + h;
    sprite_bind_texture(s);
    // Measured from the quad's top left corner, the shift by w / 2 keeps it centred as it narrows,
    // and y - h keeps its bottom edge in place, so it grows upwards only.
    sprite_draw_quad(s, t->x + w / 2.0f, t->y - h, float(t->depth), 0);
    gx_set_texture_stage_preset(STAGE_ADD);
}

void menu_warp_effect_destroy(Task* t)
{
    // Runs however the effect ends, so the screen isn't left waiting. If the screen has gone in
    // the meantime, the serial no longer matches and nothing is written.
    if (Task* screen = TaskRef(t->ptrs[MENU_WARP_EFFECT_PTR_SCREEN], t->work[MENU_WARP_EFFECT_WORK_SCREEN_SERIAL]).get())
        screen->state = MENU_WARP_TO_BLACK;
}
