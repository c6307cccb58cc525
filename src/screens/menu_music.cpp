/*
 * Runs and draws a menu page that plays tracks from a list. The input step turns keys into values
 * in the menu task's slots, asks the music layer for a track, then advances a small state machine
 * that waits for the request to take effect, times the track and its beat, and moves on through a
 * silent gap. Drawing takes those slot values as arguments and builds the page in batches of
 * quads, with the texts in between. The shuffled order and the end time of the playing track are
 * file variables, so they do not belong to one task.
 */
#include "screens/menu_music.h"

#include <algorithm>
#include <cstring>

#include "audio/bgm.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "platform/clock.h"
#include "render/gx.h"
#include "render/view.h"
#include "screens/menu.h"
#include "screens/memo_list.h"
#include "screens/menu_draw.h"
#include "screens/menu_pages.h"

namespace {

constexpr int32_t STEREO_DEPTH = 15;
constexpr int BLEND_NORMAL = 2;
constexpr int BLEND_ADD = 4;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;
constexpr int SYSTEM_TEXT = 4;
constexpr int TRACK_TEXT = 9;
constexpr int32_t LINE_SEPARATOR = 38, LINE_TITLE = 200, LINE_TITLE_COLOUR = 201;
constexpr int32_t BEAT_RANGE = 12345, BEAT_SEED = 1379;
constexpr int32_t FADE_FRAMES = 300, START_FADE = 6, SILENT_FRAMES = 60;
// Sixty frames a second for sixty seconds; divided by a track's tempo it gives the frames in one
// beat.
constexpr int32_t FRAMES_PER_MINUTE = 3600;
constexpr float THUMB_RANGE = 272.0f;
constexpr float SPEED_STEP = 5.0f, SPEED_TOP = 90.0f, SPEED_FALL = 0.3f, DISC_STEP = 16.0f;
constexpr int32_t ORDER_MAX = 100;

// The shuffled order and the time the playing track ends (clock_ms).
uint8_t order[ORDER_MAX];
uint32_t play_until = 0;

constexpr MenuCell BORDER_TOP = {716, 578, 70, 40};
constexpr MenuCell BORDER_TOP_END = {716, 578, 64, 40};
constexpr MenuCell BORDER_SIDE = {786, 572, 40, 70};
constexpr MenuCell BORDER_SIDE_END = {786, 572, 40, 34};
constexpr MenuCell FILL = {676, 578, 40, 40};
constexpr MenuCell FILL_BOTTOM = {676, 578, 40, 34};
constexpr MenuCell FILL_EDGE = {676, 578, 8, 40};
constexpr MenuCell FILL_CORNER = {676, 578, 8, 34};
constexpr MenuCell PANEL = {826, 578, 40, 40};
constexpr MenuCell PANEL_BOTTOM = {826, 578, 40, 22};
constexpr MenuCell PANEL_EDGE = {826, 578, 28, 40};
constexpr MenuCell PANEL_CORNER = {826, 578, 28, 22};
constexpr MenuCell BAR_TOP = {20, 214, 12, 12};
constexpr MenuCell BAR_TRACK = {20, 226, 12, 26};
constexpr MenuCell BAR_BOTTOM = {20, 252, 12, 12};
constexpr MenuCell LIGHT_LIT = {424, 572, 44, 26};
constexpr MenuCell LIGHT_UNLIT = {380, 572, 44, 26};
constexpr MenuCell MODE_BUTTON = {468, 572, 44, 26};
constexpr MenuCell THUMB = {20, 266, 12, 30};
constexpr MenuCell TITLE_PLATE = {628, 618, 158, 24};
constexpr MenuCell GLOW = {512, 572, 44, 26};
constexpr MenuCell MODE_ICONS[3] = {{508, 600, 14, 14}, {524, 600, 16, 14}, {542, 600, 12, 14}};
constexpr float MODE_ICON_X[3] = {454, 498, 546};
constexpr MenuCell CURSOR_BAR = {600, 100, 20, 20};
constexpr MenuCell DISC_QUARTER = {0, 548, 52, 52};
constexpr MenuCell DECK_TOP = {242, 554, 120, 88};
constexpr MenuCell DECK_BOTTOM = {120, 574, 120, 34};
// The pieces in the first batch of menu_page4_draw: 28 border, 112 fill, 72 panel, 3 bar, 12
// lights, 3 mode buttons, the thumb and the title plate make 232. A piece added to that batch has
// to be counted here.
constexpr int PANEL_QUADS = 232;
constexpr int LIGHTS = 12;

float depth()
{
    return float(object_depth_base + STEREO_DEPTH);
}

bool disc_equipped()
{
    return menu_item_equipped(MENU_MUSIC_ITEM_DISC);
}

// Value v of the track's number list in text 9 (length 1, tempo 2); 0 when none.
int32_t track_number(int32_t track, int32_t v)
{
    uint16_t value = 0;
    scriptdata_get_number(text_get_line(TRACK_TEXT, 2 * track + 1), v, &value);
    return value;
}

void start_timer(int32_t track)
{
    // The end is an absolute clock_ms time and the track's length counts in seconds, so a length
    // of 90 adds 90000.
    play_until = clock_ms() + uint32_t(1000 * track_number(track, 1));
}

bool timer_passed()
{
    // The unsigned difference read as signed stays right when the clock wraps past 32 bits, as
    // long as the two times are less than 2^31 ms apart. A plain comparison would fail at the
    // wrap.
    return int32_t(clock_ms() - play_until) > 0;
}

// Raises the angle fed to the sine by 5 a frame up to 90, so the disc needs 18 frames from rest to
// full speed. Without the disc item the speed is left as it is.
void speed_up(Task* t)
{
    if (disc_equipped())
        t->floats[MENU_MUSIC_FLOAT_SPEED] = std::min(t->floats[MENU_MUSIC_FLOAT_SPEED] + SPEED_STEP, SPEED_TOP);
}

// The lights' pattern steps from the beat value: lit while the new value is odd.
uint32_t next_beat(uint32_t b)
{
    // A beat of 1 gives 1130, 890 and 2497 in turn, so the first two lights stay dark and the
    // third is lit. The same start gives the same sequence, which the draw relies on when it walks
    // it twice.
    return ((b * 109u + 1021u) % 32767u) % 5000u;
}

// Three columns and four rows: light 7 is in column 1 of row 2, at x 484 and y 152.
float light_x(int i)
{
    return 438.0f + 46.0f * float(i % 3);
}
float light_y(int i)
{
    return 100.0f + 26.0f * float(i / 3);
}

// One frame of playback, run after the keys are read. Waiting is done by comparing the music
// layer's current track with the wanted one each frame. States 1 to 4 go on to the disc step at
// the end, except that state 3 returns early during the silent gap, so the disc stands still
// there.
void play_state_step(Task* t)
{
    int32_t* w = t->work;
    const int32_t c = bgm_current_track;
    const int32_t count = w[MENU_MUSIC_WORK_COUNT];
    const int32_t under_cursor = w[MENU_MUSIC_WORK_FIRST] + w[MENU_MUSIC_WORK_ROW];
    switch (w[MENU_MUSIC_WORK_STATE]) {
    case 1:
        speed_up(t);
        if (c == under_cursor) {
            // The timer starts once the track is current and not at the request, so the delay in
            // between is not taken from the track's length.
            start_timer(under_cursor);
            w[MENU_MUSIC_WORK_BEAT] = rng_hash_mod(BEAT_SEED * under_cursor, BEAT_RANGE);
            w[MENU_MUSIC_WORK_BEAT_FRAMES] = 0;
            w[MENU_MUSIC_WORK_STATE] = 2;
        }
        break;
    case 2: {
        speed_up(t);
        // A tempo of 0 or a missing number becomes 1, which keeps the division below from dividing
        // by zero. At tempo 120 a beat lasts 3600 / 120 = 30 frames.
        const int32_t tempo = std::max(track_number(under_cursor, 2), 1);
        if (++w[MENU_MUSIC_WORK_BEAT_FRAMES] >= FRAMES_PER_MINUTE / tempo) {
            w[MENU_MUSIC_WORK_BEAT_FRAMES] = 0;
            w[MENU_MUSIC_WORK_BEAT] = rng_hash_mod(w[MENU_MUSIC_WORK_BEAT], BEAT_RANGE);
        }
        // Mode 1 is left out, so its track simply goes on. The other modes step the position, back
        // to 0 after the last track, and ask for silence before the next one.
        if (w[MENU_MUSIC_WORK_MODE] != 1 && timer_passed()) {
            if (++w[MENU_MUSIC_WORK_POSITION] >= count)
                w[MENU_MUSIC_WORK_POSITION] = 0;
            bgm_request(-1, 0, FADE_FRAMES);
            w[MENU_MUSIC_WORK_BEAT] = w[MENU_MUSIC_WORK_SILENT] = 0;
            w[MENU_MUSIC_WORK_STATE] = 3;
        }
        break;
    }
    case 3: {
        bool reached = false;
        // Frames count only while the music layer reports no track, so the fade has to end first.
        // `reached` is true in the single frame the count arrives at 60, which makes the request
        // below go out once.
        if (c == -1 && w[MENU_MUSIC_WORK_SILENT] < SILENT_FRAMES)
            reached = ++w[MENU_MUSIC_WORK_SILENT] == SILENT_FRAMES;
        if (w[MENU_MUSIC_WORK_SILENT] < SILENT_FRAMES)
            return;  // no disc step while the gap runs
        const int32_t position = std::clamp(w[MENU_MUSIC_WORK_POSITION], 0, ORDER_MAX - 1);
        const int32_t next = w[MENU_MUSIC_WORK_MODE] == 2 ? order[position] : w[MENU_MUSIC_WORK_POSITION];
        if (reached)
            bgm_request(next, 4, START_FADE);
        speed_up(t);
        if (c == next) {
            // Brings the new track under the cursor. State 2 reads the tempo of the row under the
            // cursor, so the window has to move before that state runs.
            menu_list_window(count, &w[MENU_MUSIC_WORK_FIRST], &w[MENU_MUSIC_WORK_ROW], next);
            start_timer(next);
            w[MENU_MUSIC_WORK_BEAT] = rng_hash_mod(BEAT_SEED * w[MENU_MUSIC_WORK_POSITION], BEAT_RANGE);
            w[MENU_MUSIC_WORK_BEAT_FRAMES] = 0;
            w[MENU_MUSIC_WORK_STATE] = 2;
        }
        break;
    }
    case 4: {
        float& speed = t->floats[MENU_MUSIC_FLOAT_SPEED];
        // From 90 the speed needs about 300 frames to reach 0, as long as the fade a mode change
        // asks for. If the disc never turned, the speed is 0 already and the state ends at once.
        if (disc_equipped())
            speed = std::max(speed - SPEED_FALL, 0.0f);
        if (speed <= 0.0f) {
            w[MENU_MUSIC_WORK_STATE] = 0;
            w[MENU_MUSIC_WORK_BEAT] = 0;
        }
        break;
    }
    default:
        return;  // stopped: no disc step
    }
    float& angle = t->floats[MENU_MUSIC_FLOAT_ANGLE];
    // The sine softens the start and the stop: 16 degrees a frame at speed 90, 8 at speed 30. With
    // steps this small a single subtraction of 360 is enough to wrap the angle.
    angle += DISC_STEP * math_sin_deg(t->floats[MENU_MUSIC_FLOAT_SPEED]);
    if (angle > 360.0f)
        angle -= 360.0f;
}

}  // namespace

// Keeps the entry in the middle row, 7, except near the ends, where the window stops and the row
// moves instead. With 25 entries, index 5 gives first 0 and row 5, index 12 gives first 5 and row
// 7, and index 20 gives first 10 and row 10. The count must be at least 15, or first can come out
// negative.
void menu_list_window(int32_t count, int32_t* first, int32_t* row, int32_t index)
{
    const int32_t half = MENU_MUSIC_ROWS / 2 + 1;  // 8
    if (index < half) {
        *first = 0;
        *row = index;
    } else if (index > count - half) {
        *first = count - MENU_MUSIC_ROWS;
        *row = index - count + MENU_MUSIC_ROWS;
    } else {
        *first = index - (half - 1);
        *row = half - 1;
    }
}

const uint8_t* menu_music_order()
{
    return order;
}

void menu_music_enter(Task* t)
{
    for (int f = 20; f <= 23; f++)
        t->floats[f] = 0.0f;
    for (int w = 20; w <= 30; w++)
        t->work[w] = 0;
    // Track 0 is a real track, so the 0 from the loop could not stand for none.
    t->work[MENU_MUSIC_WORK_SAVED] = -1;
}

void menu_music_input(Task* t)
{
    if (menu_key_cancel()) {
        menu_close(t);
        return;
    }
    int32_t* w = t->work;
    // Taken afresh each frame, because the length of the list follows the equipment.
    const int32_t count = disc_equipped() ? MENU_MUSIC_TRACKS_ALL : MENU_MUSIC_TRACKS;
    w[MENU_MUSIC_WORK_COUNT] = count;
    int32_t& first = w[MENU_MUSIC_WORK_FIRST];
    int32_t& row = w[MENU_MUSIC_WORK_ROW];
    if (menu_key_repeat(SYSTEM_UP)) {
        if (--row < 0) {
            row = 0;
            first = std::max(first - 1, 0);
        }
    } else if (menu_key_repeat(SYSTEM_DOWN)) {
        if (++row > MENU_MUSIC_ROWS - 1) {
            row = MENU_MUSIC_ROWS - 1;
            first = std::min(first + 1, count - MENU_MUSIC_ROWS);
        }
    }
    // With 25 tracks first 4 puts the thumb at 108.8, and first 9 and 10 both put it at the full
    // 272.
    t->floats[MENU_MUSIC_FLOAT_THUMB] =
        first < count - MENU_MUSIC_ROWS - 1 ? THUMB_RANGE * float(first) / float(count - MENU_MUSIC_ROWS) : THUMB_RANGE;

    int32_t& mode = w[MENU_MUSIC_WORK_MODE];
    const bool left = menu_key_repeat(SYSTEM_LEFT);
    const bool right = !left && menu_key_repeat(SYSTEM_RIGHT);
    if (left)
        mode = std::max(mode - 1, 0);
    else if (right)
        mode = std::min(mode + 1, 2);
    // This tests the key and not a change of mode, so left in mode 0 also stops the page's music.
    // The saved track is requested but stays saved, so a later confirm does not replace it.
    if (left || right) {
        int32_t& state = w[MENU_MUSIC_WORK_STATE];
        if (state >= 1 && state <= 3)
            state = 4;
        if (w[MENU_MUSIC_WORK_SAVED] != -1)
            bgm_request(w[MENU_MUSIC_WORK_SAVED], 4, FADE_FRAMES);
    }

    if (menu_key_confirm()) {
        int32_t& saved = w[MENU_MUSIC_WORK_SAVED];
        const int32_t track = first + row;
        int32_t start = track;
        if (mode == 0) {
            // Stored only while nothing is saved; a later confirm would otherwise save a track
            // this page started itself.
            if (saved == -1)
                saved = bgm_current_track;
            w[MENU_MUSIC_WORK_POSITION] = track;
        } else {
            if (mode == 2) {
                // A new shuffle is made at each confirm in mode 2. Playback begins with start and
                // the position is set to 0 below, so the first timed advance goes to order[1].
                start = rng_below(count);
                std::memcpy(order, rng_permutation(start, count), size_t(std::min(count, ORDER_MAX)));
            }
            if (saved == -1)
                saved = bgm_requested_track;
        }
        w[MENU_MUSIC_WORK_STATE] = 1;
        bgm_request(start, 1, START_FADE);
        // State 1 waits until the current track is the one under the cursor, so the cursor has to
        // be put on the random start as well.
        if (mode == 2) {
            menu_list_window(count, &first, &row, start);
            w[MENU_MUSIC_WORK_POSITION] = 0;
        }
        t->floats[MENU_MUSIC_FLOAT_SPEED] = 0.0f;
    }
    play_state_step(t);
}

void menu_page4_draw(float angle, int32_t beat, float thumb, float row, int32_t mode, int32_t first)
{
    const float z = depth();
    static SpriteRecord s;
    sprite_init_on_system_texture(&s, 4);
    sprite_bind_texture(&s);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 4 * PANEL_QUADS);
    for (uint16_t o : {uint16_t(0), uint16_t(SPRITE_TURN_HALF)}) {
        const float y = o ? 408.0f : 54.0f;
        for (int k = 0; k < 8; k++)
            menu_piece(&s, BORDER_TOP, 16.0f + 70.0f * float(k), y, z, o);
        menu_piece(&s, BORDER_TOP_END, 576.0f, y, z, o);
    }
    for (uint16_t o : {uint16_t(0), uint16_t(SPRITE_MIRROR)}) {
        const float x = o ? 584.0f : 16.0f;
        for (int k = 0; k < 4; k++)
            menu_piece(&s, BORDER_SIDE, x, 94.0f + 70.0f * float(k), z, o);
        menu_piece(&s, BORDER_SIDE_END, x, 374.0f, z, o);
    }
    for (int n = 0; n < 7; n++)
        for (int m = 0; m < 13; m++)
            menu_piece(&s, FILL, 56.0f + 40.0f * float(m), 94.0f + 40.0f * float(n), z);
    for (int m = 0; m < 13; m++)
        menu_piece(&s, FILL_BOTTOM, 56.0f + 40.0f * float(m), 374.0f, z);
    for (int n = 0; n < 7; n++)
        menu_piece(&s, FILL_EDGE, 576.0f, 94.0f + 40.0f * float(n), z);
    menu_piece(&s, FILL_CORNER, 576.0f, 374.0f, z);
    for (int n = 0; n < 7; n++)
        for (int m = 0; m < 8; m++)
            menu_piece(&s, PANEL, 60.0f + 40.0f * float(m), 100.0f + 40.0f * float(n), z);
    for (int m = 0; m < 8; m++)
        menu_piece(&s, PANEL_BOTTOM, 60.0f + 40.0f * float(m), 380.0f, z);
    for (int n = 0; n < 7; n++)
        menu_piece(&s, PANEL_EDGE, 380.0f, 100.0f + 40.0f * float(n), z);
    menu_piece(&s, PANEL_CORNER, 380.0f, 380.0f, z);
    menu_piece(&s, BAR_TOP, 408.0f, 100.0f, z);
    menu_stretched(&s, BAR_TRACK, 12.0f, 278.0f, 408.0f, 112.0f, z);
    menu_piece(&s, BAR_BOTTOM, 408.0f, 390.0f, z);
    uint32_t b = uint32_t(beat);
    // The lit lights are counted in this pass because the glow batch needs its size before its
    // pieces are emitted.
    int lit = 0;
    for (int i = 0; i < LIGHTS; i++) {
        bool on = false;
        if (b != 0) {
            b = next_beat(b);
            on = (b & 1u) != 0;
        }
        lit += on;
        menu_piece(&s, on ? LIGHT_LIT : LIGHT_UNLIT, light_x(i), light_y(i), z);
    }
    for (int m = 0; m < 3; m++)
        menu_piece(&s, MODE_BUTTON, 438.0f + 46.0f * float(m), 218.0f, z);
    menu_piece(&s, THUMB, 408.0f, 100.0f + thumb, z);
    menu_piece(&s, TITLE_PLATE, 20.0f, 62.0f, z);
    gx_end();

    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 4 * (lit + 1));
    if (lit > 0) {
        // Starts again from the same beat, so the glows land on the lights lit above. Stopping at
        // 0 agrees with the first pass, where the lights after a 0 stay dark.
        b = uint32_t(beat);
        for (int i = 0; i < LIGHTS && b != 0; i++) {
            b = next_beat(b);
            if (b & 1u)
                menu_piece(&s, GLOW, light_x(i), light_y(i), z);
        }
    }
    menu_piece(&s, GLOW, 438.0f + 46.0f * float(std::clamp(mode, 0, 2)), 218.0f, z);
    gx_end();

    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 16);
    for (int m = 0; m < 3; m++)
        menu_piece(&s, MODE_ICONS[m], MODE_ICON_X[m], 220.0f, z);
    menu_stretched(&s, CURSOR_BAR, 348.0f, 20.0f, 60.0f, 100.0f + 20.0f * row, z);
    gx_end();

    menu_page4_draw_texts(first);

    // The texts were drawn in between, so the texture and the blend are set again before the deck.
    sprite_bind_texture(&s);
    gx_set_blend_preset(BLEND_NORMAL);
    const bool disc = disc_equipped();
    gx_begin(GX_QUADS, disc ? 24 : 8);
    if (disc) {
        // One 52 x 52 cell in four quarter turns makes the whole disc. The quarters meet at (512,
        // 341), which is also the centre of the rotation. The deck pieces follow in the same batch
        // without the rotation, on top of the disc.
        math_set_rotation_about(angle, 512.0f, 341.0f);
        sprite_set_uv_rect(&s, DISC_QUARTER.x, DISC_QUARTER.y, DISC_QUARTER.w, DISC_QUARTER.h);
        sprite_emit_quad_transformed(&s, 512.0f, 289.0f, z, 255, 0);
        sprite_emit_quad_transformed(&s, 512.0f, 341.0f, z, 255, SPRITE_TURN_QUARTER);
        sprite_emit_quad_transformed(&s, 460.0f, 341.0f, z, 255, SPRITE_TURN_HALF);
        sprite_emit_quad_transformed(&s, 460.0f, 289.0f, z, 255, SPRITE_TURN_THREE_QUARTERS);
    }
    menu_piece(&s, DECK_TOP, 450.0f, 278.0f, z);
    menu_piece(&s, DECK_BOTTOM, 450.0f, 366.0f, z);
    gx_end();
}

void menu_page4_draw_texts(int32_t first)
{
    const float z = depth();
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    menu_set_line_colour(LINE_TITLE_COLOUR);
    text_draw_lines(text_get_line(SYSTEM_TEXT, LINE_TITLE), 0, 0, nullptr, 640, 480, 26.0f, 66.0f, z, 16.0f, 30.0f,
                    0.0f, 0.0f, 1, 0, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0, 0);
    gx_set_texture_stage_preset(STAGE_ADD);
    gx_set_texture_factor(0);
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
    for (int32_t row = 0; row < MENU_MUSIC_ROWS; row++) {
        const int32_t t = first + row;
        const float y = 101.0f + 20.0f * float(row);
        // The clamp keeps both digit indices within 0..9. Track 6 is shown as 07.
        const int32_t number = std::clamp(t + 1, 0, 99);
        const uint16_t digits[3] = {world_script_shorts[number / 10], world_script_shorts[number % 10],
                                    TEXT_CODE_NEWLINE};
        TextLine line;
        text_line_from_codes(digits, &line);
        text_draw_lines(&line, 0, 0, nullptr, 640, 480, 63.0f, y, z, 18.0f, 30.0f, 0.0f, 0.0f, 1, 0, nullptr, 0.0f,
                        0.0f, BLEND_NORMAL, 0, 0, 0);
        // The separator and the title both start at text_pen_x, where the text before them ended,
        // so these three draws must stay in this order.
        text_draw_lines(text_get_line(SYSTEM_TEXT, LINE_SEPARATOR), 0, 0, nullptr, 640, 480, text_pen_x, y, z, 18.0f,
                        30.0f, 0.0f, 0.0f, 1, 0, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0, 0);
        text_draw_lines(text_get_line(TRACK_TEXT, 2 * t), 0, 0, nullptr, 640, 480, text_pen_x, y, z, 18.0f, 30.0f,
                        0.0f, 0.0f, 1, 0, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0, 0);
    }
}
