#include "events/popup.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_pose.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "screens/menu_draw.h"
#include "world/flags.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

constexpr int INPUT_BANK = 0;
constexpr int SOUND_NOTICE = 39;
constexpr int SOUND_PRIORITY = 15;
constexpr int16_t PLAY_RUN_FIRST = 0;
constexpr int16_t PLAY_RUN_END = 26;

constexpr int32_t DEPTH_ITEM_GET = -11;
constexpr int32_t DEPTH_OTHERS = -5;
constexpr int CAPTURE_SPRITE_TEXTURE = 7;
constexpr int ITEM_SHEET = 3;  // "00item.png": the banner
constexpr int MENU_SHEET = 4;  // "01menu.png": the icons

constexpr float ANGLE_STEP = 10.0f;
constexpr float ANGLE_OPEN = 90.0f;
constexpr float SLIDE_DISTANCE = 20.0f;
constexpr float BANNER_X = 135.0f;
constexpr float BANNER_Y = 100.0f;
constexpr float BANNER_U = 650.0f, BANNER_V = 60.0f, BANNER_W = 370.0f, BANNER_H = 98.0f;
constexpr int32_t BANNER_STEREO_DEPTH = 30;  // over the room's objects
constexpr float NOTICE_STEREO_DEPTH = -9.0f;
constexpr float ICON_X = 144.0f, ICON_Y = 128.0f;

// The player's held-item pose counter (its work slot 6): the icon shows above the
// player once it is below this.
constexpr int32_t POSE_ICON_AT = 11;
constexpr int32_t PLAYER_FACING_RIGHT = 2;  // the player's state word, for the icon's side
constexpr float ICON_ABOVE_DX = 14.0f, ICON_ABOVE_DY = -30.0f;
constexpr int32_t ICON_ABOVE_STEREO_DEPTH = 5;

// The sentence texts.
constexpr int TEXT_NAMES = 1;     // line n: the name of item n
constexpr int TEXT_SENTENCE = 3;  // lines 0..2 for A and B, 9..12 and 13..16 for C and D
constexpr int TEXT_NOTICES = 4;
constexpr int32_t BLOCK_D = 9;
constexpr int32_t BLOCK_C_SECOND = 13;
constexpr int32_t NOTICE_NAME_FIRST = 58;  // D's name: line n + 58 of text 4
constexpr int32_t LINE_ALREADY_HELD = 284;
constexpr uint8_t LANG_ONE_LINE = 1;       // "jp": the item sentence is one line

constexpr float TEXT_X = 189.0f;
constexpr float TEXT_W = 300.0f;
constexpr float TEXT_SIZE = 21.0f;
constexpr float LINE_1_Y = 112.0f, LINE_2_Y = 136.0f, LINE_3_Y = 160.0f;
constexpr float ITEM_LINE_Y = 124.0f, ITEM_SECOND_LINE_Y = 152.0f;
constexpr float PITCH_TIGHT = 24.0f, PITCH_WIDE = 28.0f;
constexpr float NOTICE_X = 148.0f;
constexpr int32_t NOTICE_W = 353;

bool pressed(int action)
{
    return action_pressed(INPUT_BANK, action) != 0;
}

bool held_by_hold_bit()
{
    return (flag_words[2] & POPUP_FW2_HOLD) != 0;
}

const TextLine* line_of(int text, int32_t line)
{
    return text_get_line(text, line);
}

// What every window's creator sets: the callbacks it is given, the motion at
// rest, the counters at 0 and the capture sprite.
void popup_common_create(Task* t, TaskBoolFn update, TaskFn draw, int32_t depth)
{
    t->update_fn = update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = draw;
    t->after_hit_fn = nullptr;
    t->destroy_fn = nullptr;
    t->state = POPUP_OPENING;
    t->pause_mask = 0;
    t->depth = depth;
    for (int i = POPUP_FLOAT_OPACITY; i <= POPUP_FLOAT_ANGLE; i++)
        t->floats[i] = 0.0f;
    t->work[POPUP_WORK_DRAWING] = 0;
    for (int i = 3; i <= POPUP_WORK_SHOWN; i++)
        t->work[i] = 0;
    sprite_init_on_system_texture(&t->sprite, CAPTURE_SPRITE_TEXTURE);
}

// One update of the opening and closing motion: true on the update the window
// has closed. While closing only the opacity follows the angle, unless the
// window slides back as it fades.
bool popup_step_motion(Task* t, bool slide_back)
{
    float& angle = t->floats[POPUP_FLOAT_ANGLE];
    if (t->state == POPUP_OPENING) {
        angle += ANGLE_STEP;
        if (angle >= ANGLE_OPEN) {
            angle = ANGLE_OPEN;
            t->state = POPUP_SHOWN;
        }
        t->floats[POPUP_FLOAT_OPACITY] = math_sin_deg(angle);
        t->floats[POPUP_FLOAT_SLIDE] = math_cos_deg(angle);
        return false;
    }
    if (t->state != POPUP_CLOSING)
        return false;
    angle -= ANGLE_STEP;
    const bool closed = angle <= 0.0f;
    if (closed)
        angle = 0.0f;
    t->floats[POPUP_FLOAT_OPACITY] = math_sin_deg(angle);
    if (slide_back)
        t->floats[POPUP_FLOAT_SLIDE] = math_cos_deg(angle);
    return closed;
}

// A frame in state 1 is counted (the conversation window reads the count);
// confirm closes the windows that close themselves.
void popup_count_shown(Task* t, bool confirm_closes)
{
    if (t->state != POPUP_SHOWN)
        return;
    t->work[POPUP_WORK_SHOWN]++;
    if (confirm_closes && pressed(ACTION_CONFIRM))
        t->state = POPUP_CLOSING;
}

// The banner, faded and slid by the motion; true when the content is to be drawn.
bool popup_draw_banner(const Task* t, float z)
{
    gx_set_blend_preset(2);
    const uint8_t alpha = uint8_t(int32_t(255.0f * t->floats[POPUP_FLOAT_OPACITY]));
    const float offset = SLIDE_DISTANCE * t->floats[POPUP_FLOAT_SLIDE];
    SpriteRecord banner;
    sprite_init_on_system_texture(&banner, ITEM_SHEET);
    sprite_set_uv_rect(&banner, BANNER_U, BANNER_V, BANNER_W, BANNER_H);
    sprite_bind_texture(&banner);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&banner, BANNER_X, BANNER_Y + offset, z, alpha, 0);
    gx_end();
    if (t->state != POPUP_SHOWN)
        return false;
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
    return true;
}

void popup_draw_icon(int32_t item, float x, float y, float z)
{
    SpriteRecord icon;
    sprite_init_on_system_texture(&icon, MENU_SHEET);
    sprite_bind_texture(&icon);
    gx_begin(GX_QUADS, 4);
    menu_draw_item_icon(&icon, x, y, z, uint8_t(item));
    gx_end();
}

void draw_in_width(const TextLine* line, float x, float y, float z, float pitch)
{
    text_draw_in_width(line, nullptr, int32_t(TEXT_W), x, y, z, TEXT_SIZE, pitch);
}

// A and B: the icon and the sentence around the item's name.
void popup_draw_item_sentence(const Task* t, float z)
{
    const int32_t item = t->ints[POPUP_INT_ID];
    popup_draw_icon(item, ICON_X, ICON_Y, z);
    const TextLine* name = line_of(TEXT_NAMES, item);
    if (language_index == LANG_ONE_LINE) {
        draw_in_width(line_of(TEXT_SENTENCE, 0), TEXT_X, ITEM_LINE_Y, z, PITCH_TIGHT);
        draw_in_width(name, text_pen_x, ITEM_LINE_Y, z, PITCH_TIGHT);
        draw_in_width(line_of(TEXT_SENTENCE, 1), text_pen_x, ITEM_LINE_Y, z, PITCH_TIGHT);
        draw_in_width(line_of(TEXT_SENTENCE, 2), TEXT_X, ITEM_SECOND_LINE_Y, z, PITCH_TIGHT);
        return;
    }
    const int32_t box_w = int32_t(TEXT_W), box_h = 480;
    draw_in_width(line_of(TEXT_SENTENCE, 0), TEXT_X, ITEM_LINE_Y, z, PITCH_WIDE);
    text_draw_in_box(line_of(TEXT_SENTENCE, 1), nullptr, box_w, box_h, TEXT_X, ITEM_SECOND_LINE_Y, z, TEXT_SIZE);
    // The name goes on in the same box, from where the pen stopped.
    text_draw_lines(name, 0, 0, nullptr, box_w, box_h, TEXT_X, text_pen_y, z, TEXT_SIZE, PITCH_WIDE,
                    text_pen_x - TEXT_X, 0.0f, 1, 0, nullptr, 0.0f, 0.0f, 2, 0, 0, 0);
    text_draw_in_box(line_of(TEXT_SENTENCE, 2), nullptr, box_w, box_h, text_pen_x, text_pen_y, z, TEXT_SIZE);
}

// C and D: four lines of a sentence block with a name on the second.
void popup_draw_block(int32_t s, const TextLine* name, float z, bool name_on_pen_line)
{
    draw_in_width(line_of(TEXT_SENTENCE, s), TEXT_X, LINE_1_Y, z, PITCH_TIGHT);
    draw_in_width(line_of(TEXT_SENTENCE, s + 1), TEXT_X, LINE_2_Y, z, PITCH_TIGHT);
    if (name_on_pen_line) {
        draw_in_width(name, text_pen_x, LINE_2_Y, z, PITCH_TIGHT);
        draw_in_width(line_of(TEXT_SENTENCE, s + 2), text_pen_x, LINE_2_Y, z, PITCH_TIGHT);
        draw_in_width(line_of(TEXT_SENTENCE, s + 3), TEXT_X, LINE_3_Y, z, PITCH_TIGHT);
        return;
    }
    // The name and the closing line flow from the pen; the third line is left out.
    draw_in_width(name, text_pen_x, text_pen_y, z, PITCH_TIGHT);
    draw_in_width(line_of(TEXT_SENTENCE, s + 3), text_pen_x, text_pen_y, z, PITCH_TIGHT);
}

float banner_depth()
{
    return float(object_depth_base + BANNER_STEREO_DEPTH);
}

}  // namespace

// ---- A: item-get ----

void popup_item_get_create(Task* t)
{
    popup_common_create(t, popup_item_get_update, popup_item_get_draw, DEPTH_ITEM_GET);
    t->after_hit_fn = popup_item_get_hit;
    if (!(flag_words[1] & POPUP_FW1_ITEM_WINDOW_OPEN) && !(flag_words[0] & POPUP_FW0_EVENT_HELD)) {
        flag_words[1] |= POPUP_FW1_ITEM_WINDOW_OPEN | POPUP_FW1_PLAYER_HELD;
        flag_words[4] |= POPUP_FW4_WINDOW;
        t->work[POPUP_WORK_DUPLICATE] = 0;
        t->destroy_fn = popup_item_get_destroy;
    } else {
        t->work[POPUP_WORK_DUPLICATE] = 1;
    }
    flag_words[1] |= POPUP_FW1_ITEM_WINDOW;
}

bool popup_item_get_update(Task* t)
{
    // The open window gives play back; this one never showed.
    if (t->work[POPUP_WORK_DUPLICATE] == 1)
        return false;
    const bool opening = t->state == POPUP_OPENING;
    if (popup_step_motion(t, false))
        t->state = POPUP_CLOSED;
    if (opening) {
        if (Task* p = player_task) {
            if (p->work[6] > 1)
                p->work[6]--;
            if (p->work[6] < POSE_ICON_AT)
                t->work[POPUP_WORK_SHOWN] = 1;
            player_set_pose_frame(p, 0);
        }
    }
    return true;
}

bool popup_item_get_hit(Task* t)
{
    if (flag_words[0] & POPUP_FW0_TALK_STARTING)
        return true;
    if (t->work[POPUP_WORK_DRAWING] == 0)
        t->work[POPUP_WORK_DRAWING] = 1;
    else if (t->state == POPUP_SHOWN && (pressed(ACTION_CONFIRM) || pressed(ACTION_CANCEL)))
        t->state = POPUP_CLOSING;
    return t->state != POPUP_CLOSED;
}

void popup_item_get_draw(Task* t)
{
    if (t->work[POPUP_WORK_DRAWING] != 1)
        return;
    const float z = banner_depth();
    if (popup_draw_banner(t, z))
        popup_draw_item_sentence(t, z);
    const Task* p = player_task;
    if (t->work[POPUP_WORK_SHOWN] == 1 && p) {
        const float dx = p->state == PLAYER_FACING_RIGHT ? ICON_ABOVE_DX : -ICON_ABOVE_DX;
        popup_draw_icon(t->ints[POPUP_INT_ID], p->x + dx, p->y + ICON_ABOVE_DY,
                        float(object_depth_base + ICON_ABOVE_STEREO_DEPTH));
    }
}

void popup_item_get_destroy(Task*)
{
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    flag_words[0] &= ~POPUP_FW0_PLAY_HELD;
    flag_words[3] &= ~POPUP_FW3_ITEM_ACTION;
    flag_words[4] &= ~POPUP_FW4_WINDOW;
    flag_words[1] &= ~(POPUP_FW1_ITEM_WINDOW_OPEN | POPUP_FW1_PLAYER_HELD | POPUP_FW1_ITEM_WINDOW);
    task_request_run_window(PLAY_RUN_FIRST, PLAY_RUN_END);
}

// ---- B and the text notice ----

void popup_item_received_create(Task* t)
{
    popup_common_create(t, popup_item_received_update, popup_item_received_draw, DEPTH_OTHERS);
}

void popup_text_notice_create(Task* t)
{
    popup_common_create(t, popup_item_received_update, popup_text_notice_draw, DEPTH_OTHERS);
}

bool popup_item_received_update(Task* t)
{
    if (held_by_hold_bit())
        return true;
    popup_count_shown(t, false);
    if (popup_step_motion(t, false))
        t->state = POPUP_CLOSED;
    return true;
}

void popup_item_received_draw(Task* t)
{
    if (held_by_hold_bit())
        return;
    const float z = banner_depth();
    if (popup_draw_banner(t, z))
        popup_draw_item_sentence(t, z);
}

void popup_text_notice_draw(Task* t)
{
    if (held_by_hold_bit())
        return;
    const float z = banner_depth();
    if (!popup_draw_banner(t, z))
        return;
    const TextLine* line = line_of(TEXT_NOTICES, t->ints[POPUP_INT_ID]);
    int32_t breaks = 0;
    text_layout_lines(line, nullptr, NOTICE_W, 480, NOTICE_X, LINE_1_Y, z, TEXT_SIZE, PITCH_TIGHT, 0.0f, 0.0f, &breaks);
    if (breaks < 2)
        text_draw_in_width(line, nullptr, NOTICE_W, NOTICE_X, ITEM_LINE_Y, z, TEXT_SIZE, PITCH_WIDE);
    else
        text_draw_in_width(line, nullptr, NOTICE_W, NOTICE_X, LINE_1_Y, z, TEXT_SIZE, PITCH_TIGHT);
}

// ---- C: pick-up ----

void popup_pickup_create(Task* t)
{
    popup_common_create(t, popup_pickup_update, popup_pickup_draw, DEPTH_OTHERS);
    t->work[POPUP_WORK_FIRST_LINE] = t->ints[POPUP_INT_STYLE] != 0 ? BLOCK_C_SECOND : BLOCK_D;
    const Task* owner = static_cast<const Task*>(t->ptrs[POPUP_PTR_OWNER]);
    t->work[POPUP_WORK_OWNER_SERIAL] = owner ? int32_t(owner->serial) : 0;
}

bool popup_pickup_update(Task* t)
{
    if (held_by_hold_bit())
        return true;
    popup_count_shown(t, true);
    if (!popup_step_motion(t, true))
        return true;
    t->state = POPUP_CLOSED;
    // An owner that has ended no longer holds the window.
    if (Task* owner = TaskRef(t->ptrs[POPUP_PTR_OWNER], t->work[POPUP_WORK_OWNER_SERIAL]).get())
        owner->ptrs[0] = nullptr;
    return false;
}

void popup_pickup_draw(Task* t)
{
    if (held_by_hold_bit())
        return;
    const float z = banner_depth();
    if (!popup_draw_banner(t, z))
        return;
    if (t->ints[POPUP_INT_FIXED_LINE] != 0) {
        text_draw_in_width(line_of(TEXT_NOTICES, LINE_ALREADY_HELD), nullptr, NOTICE_W, NOTICE_X, ITEM_LINE_Y, z,
                           TEXT_SIZE, PITCH_WIDE);
        return;
    }
    popup_draw_icon(t->ints[POPUP_INT_ID], ICON_X, ICON_Y, z);
    popup_draw_block(t->work[POPUP_WORK_FIRST_LINE], line_of(TEXT_NAMES, t->ints[POPUP_INT_ID]), z, true);
}

// ---- D: item notice ----

void popup_item_notice_create(Task* t)
{
    popup_common_create(t, popup_item_notice_update, popup_item_notice_draw, DEPTH_OTHERS);
    t->destroy_fn = popup_item_notice_destroy;
    t->work[POPUP_WORK_FIRST_LINE] = BLOCK_D;
    flag_words[4] |= POPUP_FW4_WINDOW;
}

bool popup_item_notice_update(Task* t)
{
    if (held_by_hold_bit())
        return true;
    popup_count_shown(t, true);
    return !popup_step_motion(t, false);
}

void popup_item_notice_draw(Task* t)
{
    if (held_by_hold_bit())
        return;
    const float z = NOTICE_STEREO_DEPTH;
    if (!popup_draw_banner(t, z))
        return;
    const TextLine* name = line_of(TEXT_NOTICES, t->ints[POPUP_INT_ID] + NOTICE_NAME_FIRST);
    popup_draw_block(t->work[POPUP_WORK_FIRST_LINE], name, z, language_index == LANG_ONE_LINE);
}

void popup_item_notice_destroy(Task*)
{
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    flag_words[0] &= ~POPUP_FW0_PLAY_HELD;
    flag_words[4] &= ~POPUP_FW4_WINDOW;
}

// ---- the watcher ----

void popup_watcher_create(Task* t)
{
    t->update_fn = popup_watcher_update;
    t->pause_mask = 0;
    t->ptrs[POPUP_WATCHER_PTR_NOTICE] = nullptr;
    t->work[POPUP_WATCHER_WORK_NOTICE_SERIAL] = 0;
}

bool popup_watcher_update(Task* t)
{
    // A second notice waits for the first to end: its destroy gives play back.
    if (TaskRef(t->ptrs[POPUP_WATCHER_PTR_NOTICE], t->work[POPUP_WATCHER_WORK_NOTICE_SERIAL]).alive())
        return true;
    const int32_t request = popup_pending;
    popup_pending = -1;
    if (request == -1)
        return true;
    task_push_int(request);
    task_push_int(0);
    Task* notice = task_create(POPUP_NOTICE_LIST, popup_item_notice_create);
    t->ptrs[POPUP_WATCHER_PTR_NOTICE] = notice;
    t->work[POPUP_WATCHER_WORK_NOTICE_SERIAL] = notice ? int32_t(notice->serial) : 0;
    if (!notice) {
        // No record free: the request is served on a later frame.
        slot_clear_args();
        popup_pending = request;
        return true;
    }
    se_play(SOUND_NOTICE, SOUND_PRIORITY);
    task_pause_bits |= TASK_PAUSE_TRANSITION;
    flag_words[0] |= POPUP_FW0_PLAY_HELD;
    return true;
}
