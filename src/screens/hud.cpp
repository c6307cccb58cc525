/*
 * Keeps and draws a status panel whose numbers change at once while its bars creep after the real
 * values. hud_update refreshes the scale from the maximum life, then moves the slide, flash, life
 * bar, alarm and experience bar, keeping their state in the task's work and floats arrays.
 * hud_queue_draw queues the task, and hud_draw serves screen captures first and the panel last.
 * hud_draw_panel finds the task through hud_current, so other screens can call it without holding
 * the task. Requests arrive as bits in flag_words; capture and flash bits are cleared here once
 * served.
 */
#include "screens/hud.h"

#include <cstring>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "save/options.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/stereo.h"
#include "render/texture.h"
#include "world/flags.h"

Task* hud_current = nullptr;

namespace {

// A texel rectangle of the item sheet.
struct Cell {
    float x, y, w, h;
};

constexpr float TRACK = 176.0f;  // the bars' track: 11 units of maximum life
constexpr float TRACK_UNITS = 11.0f;
constexpr float LIFE_POINTS_PER_UNIT = 32.0f;
constexpr float BAR_STEP = 0.5f;
constexpr float BAR_STEP_DEAD = 5.0f;
constexpr float SLIDE_STEP = 3.0f;
constexpr float FLASH_STEP = 10.0f;
constexpr float FLASH_TOP = 255.0f;
constexpr float ROW_0_ABOVE = 0.5f;  // of L
constexpr float ROW_1_ABOVE = 0.2f;
constexpr float ALARM_AT = 0.2f;     // of the maximum life in points
constexpr int SOUND_PRIORITY = 15;
constexpr float BAND_HEIGHT = 59.0f;
// The configuration page moves the panel by at most this much either way.
constexpr uint16_t NO_TURN = 0;

constexpr Cell LEFT_FRAME = {0, 58, 214, 28};
constexpr Cell RIGHT_FRAME = {176, 0, 216, 52};
constexpr Cell COIN_ICON = {334, 62, 20, 20};
constexpr Cell WEIGHT_ICON = {354, 62, 16, 20};
constexpr Cell GLOW = {214, 58, 48, 26};
constexpr Cell END_MARK = {442, 226, 4, 18};
constexpr Cell RIGHT_PIECE = {446, 198, 110, 50};
constexpr Cell SEPARATOR = {136, 0, 6, 16};
constexpr float LIFE_EMPTY_Y = 46.0f;
constexpr float EXP_EMPTY_Y = 54.0f;
constexpr float LIFE_FILL_Y = 18.0f;  // + 8 per colour row
constexpr float EXP_FILL_Y = 42.0f;
constexpr uint8_t BAR_ALPHA = 200;
constexpr float ICON_COLUMN = 362.0f;  // 28 x 28 icons, ten to a row
constexpr float ICON_ROW = 86.0f;
constexpr float ICON = 28.0f;
// Off the screen: where unused digit quads go, so every number is three quads.
constexpr float NOWHERE_X = 640.0f;
constexpr float NOWHERE_Y = 480.0f;

constexpr int ITEM_WEIGHT = 105;
constexpr int ITEM_COIN = 106;
constexpr int ITEM_CHAIN_AMMO = 114;  // shown beside sub-weapon 15
constexpr uint8_t SUB_CHAIN = 15;
constexpr uint8_t SUB_SHOWN_AS_37 = 75;
constexpr uint8_t SUB_ICON_37 = 37;

constexpr int BLEND_NORMAL = 2;
constexpr int BLEND_ADD = 4;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_ADD_COLOUR = 5;

// The capture textures by their place among 6, 7, 8.
constexpr int CAPTURE_FIRST = 0;
constexpr int CAPTURE_SECOND = 1;
constexpr int CAPTURE_THIRD = 2;

int32_t clamp_number(int32_t v)
{
    return v < 0 ? 0 : v > 999 ? 999 : v;
}

void set_cell(SpriteRecord* s, const Cell& c)
{
    sprite_set_uv_rect(s, c.x, c.y, c.w, c.h);
}

void emit(SpriteRecord* s, const Cell& c, float x, float y, uint8_t alpha = 255)
{
    set_cell(s, c);
    sprite_emit_quad(s, x, y, HUD_PANEL_Z, alpha, NO_TURN);
}

void set_digit(SpriteRecord* s, int32_t d)
{
    set_cell(s, Cell{10.0f * float(d), 0, 10, 16});
}

// An icon of the panel's strip: index i in rows of ten.
void emit_icon(SpriteRecord* s, int32_t i, float x, float y)
{
    emit(s, Cell{ICON_COLUMN + ICON * float(i % 10), ICON_ROW + ICON * float(i / 10), ICON, ICON}, x, y);
}

// The player's life in points as the bars read it; 0 once the player is gone.
int32_t player_life_of(const Task* hud)
{
    const Task* p = static_cast<const Task*>(hud->ptrs[HUD_PTR_PLAYER]);
    return p && p->active ? p->life : 0;
}

// A bar's target length in whole pixels: value x L / maximum life in points.
float bar_target(int32_t value, const Task* hud)
{
    const float max_points = hud->floats[HUD_FLOAT_MAX_LIFE];
    // A saved maximum life comes from a file: without one there is no bar.
    if (!(max_points > 0.0f) || value <= 0)
        return 0.0f;
    // Adding 0.5 before the cut rounds to the nearest pixel: with a maximum life of 5, 33 points
    // give 33 x 80 / 160 + 0.5 = 17. A value above the maximum is not cut here and gives a length
    // beyond L.
    return float(int32_t(float(value) * hud->floats[HUD_FLOAT_TRACK] / max_points + 0.5f));
}

// Sets the divisor and the length that bar_target works with, so it must run first. A maximum life
// of 5 gives 160 points and L = 5 / 11 x 176 = 80 pixels.
void take_maximum_life(Task* t)
{
    t->floats[HUD_FLOAT_MAX_LIFE] = float(player_max_life) * LIFE_POINTS_PER_UNIT;
    t->floats[HUD_FLOAT_TRACK] = float(player_max_life) / TRACK_UNITS * TRACK;
}

// Moves v by at most step and lands exactly on target: 17.3 toward 17 by 0.5 gives 17.
// update_life_bar relies on that exact landing to end the flash.
float step_toward(float v, float target, float step)
{
    if (v > target)
        return v - step < target ? target : v - step;
    return v + step > target ? target : v + step;
}

// Starts from wherever the slide stands, so a flag that changes halfway just turns it round. The
// full 59 pixels take 20 updates.
void update_slide(Task* t)
{
    float& slide = t->floats[HUD_FLOAT_SLIDE];
    slide = (flag_words[2] & HUD_FW2_HIDDEN) ? step_toward(slide, HUD_SLIDE_HIDDEN, SLIDE_STEP)
                                              : step_toward(slide, 0.0f, SLIDE_STEP);
}

// A triangle wave while the flag is set: 26 updates up to 255 and 26 back to 0. The direction is
// stored because the level alone does not tell rising from falling.
void update_flash(Task* t)
{
    float& level = t->floats[HUD_FLOAT_FLASH];
    int32_t& on = t->work[HUD_WORK_FLASH_ON];
    int32_t& falling = t->work[HUD_WORK_FLASH_FALLING];
    if (flag_words[3] & HUD_FW3_FLASH) {
        on = 1;
        if (!falling) {
            level += FLASH_STEP;
            if (level >= FLASH_TOP) {
                level = FLASH_TOP;
                falling = 1;
            }
        } else {
            level -= FLASH_STEP;
            if (level <= 0.0f) {
                level = 0.0f;
                falling = 0;
            }
        }
    } else if (on) {
        // Without the flag the level fades from wherever it was. Clearing the direction at the end
        // makes the next flash begin by rising.
        level -= FLASH_STEP;
        if (level <= 0.0f) {
            level = 0.0f;
            on = 0;
            falling = 0;
        }
    }
}

void update_life_bar(Task* t)
{
    const int32_t life = player_life_of(t);
    const float target = bar_target(life, t);
    float& d = t->floats[HUD_FLOAT_LIFE_MOVING];
    if (d > target) {
        d = step_toward(d, target, life >= 1 ? BAR_STEP : BAR_STEP_DEAD);
    } else {
        // The refill's end is the bar caught up: its flash stops there. Word 3's
        // 0x2000000 is the revival's once-a-game mark, never the overlay's to clear.
        d = step_toward(d, target, BAR_STEP);
        // Also true when nothing moves: a flash requested while the bar is already level rises for
        // one update, as update_flash has seen the bit before it is cleared here, and then fades.
        if (d >= target)
            flag_words[3] &= ~HUD_FW3_FLASH;
    }
    t->floats[HUD_FLOAT_LIFE_BAR] = d;
    t->floats[HUD_FLOAT_LIFE_EMPTY] = TRACK - d;
}

// Picks the colour row from the drawn length, not from the life, so the colour turns as the bar
// passes the mark. With L = 80 the rows change at 40 and 16 pixels, and exactly 16 already counts
// as low.
void update_alarm(Task* t)
{
    const float d = t->floats[HUD_FLOAT_LIFE_BAR];
    const float track = t->floats[HUD_FLOAT_TRACK];
    float& row = t->floats[HUD_FLOAT_LIFE_ROW];
    int32_t& alarm = t->work[HUD_WORK_ALARM];
    int32_t& blink = t->work[HUD_WORK_BLINK];
    if (d > track * ROW_0_ABOVE) {
        row = 0.0f;
        alarm = 0;
        return;
    }
    if (d > track * ROW_1_ABOVE) {
        row = 1.0f;
        alarm = 0;
        return;
    }
    row = 2.0f;
    const int32_t life = player_life_of(t);
    // The real life must be low as well as the bar, so a refill the bar has not caught up with
    // raises no alarm. The latch allows one warning until the bar climbs above a fifth of L again.
    if (!alarm && float(life) <= ALARM_AT * t->floats[HUD_FLOAT_MAX_LIFE]) {
        alarm = 1;
        blink = HUD_BLINK_FRAMES;
        if (life >= 1)
            se_play(HUD_SOUND_LOW_LIFE, SOUND_PRIORITY);
    }
    if (blink > 0) {
        // Counts 89, 88, 87, 86: bit 1 is clear for two updates and set for the next two, so the
        // row goes 2, 2, 1, 1. The count ends on 0, which leaves row 2.
        blink--;
        row = (blink & 2) ? 1.0f : 2.0f;
    }
}

// Experience is scaled by the maximum life in points, so both bars share L: with a maximum of 160
// points, 160 experience fills it.
void update_exp_bar(Task* t)
{
    float& e = t->floats[HUD_FLOAT_EXP_MOVING];
    e = step_toward(e, bar_target(player_exp, t), BAR_STEP);
    t->floats[HUD_FLOAT_EXP_BAR] = e;
    t->floats[HUD_FLOAT_EXP_EMPTY] = TRACK - e;
}

float side_margin()
{
    return gx_two_eye_output() ? float(gx_eye_shift) : 0.0f;
}

// The game target into capture texture 6 + i, its pixels kept for a device reset.
void capture_into(int i)
{
    GpuTexture* texture = capture_textures[i];
    gx_copy_screen_to_texture(texture, float(TEX_SCREEN_WIDTH), float(TEX_SCREEN_HEIGHT));
    gx_read_target_pixels(texture, &capture_pixel_buffers[i]);
    capture_keep_bits = uint8_t(capture_keep_bits | 1u << i);
}

// A capture of the screen with the panel over it, while the visible frame keeps
// the screen without it.
void capture_with_panel()
{
    // The bare frame is saved first because it is drawn back over the whole screen at the end to
    // cover the panel.
    capture_into(CAPTURE_THIRD);
    FadeState& area = fade_state;
    // hud_draw_panel places itself by the overlay area, so the area becomes the whole screen for
    // this capture and must be put back before other code reads it.
    const float kept[4] = {area.overlay_x, area.overlay_y, area.overlay_width, area.overlay_height};
    area.overlay_x = area.overlay_y = 0.0f;
    area.overlay_width = float(TEX_SCREEN_WIDTH);
    area.overlay_height = float(TEX_SCREEN_HEIGHT);
    hud_draw_panel(1.0f);
    if (hud_current) {
        const float m = side_margin();
        hud_draw_equipment(&hud_current->sprite, -m, hud_current->floats[HUD_FLOAT_SLIDE] + options_panel_offset(),
                           float(TEX_SCREEN_WIDTH));
    }
    capture_into(CAPTURE_SECOND);
    area.overlay_x = kept[0];
    area.overlay_y = kept[1];
    area.overlay_width = kept[2];
    area.overlay_height = kept[3];
    flag_words[0] &= ~HUD_FW0_CAPTURE_WITH_PANEL;
    static SpriteRecord screen;
    sprite_init_on_texture(&screen, &system_textures[SYSTEM_TEXTURE_CAPTURE_FIRST + CAPTURE_THIRD]);
    screen.width = float(TEX_SCREEN_WIDTH);
    screen.height = float(TEX_SCREEN_HEIGHT);
    sprite_bind_texture(&screen);
    sprite_draw_quad(&screen, 0.0f, 0.0f, float(HUD_DEPTH), NO_TURN);
}

}  // namespace

void hud_reset()
{
    hud_current = nullptr;
}

// The player pointer must be in its slot before this runs. The maximum life is taken after the
// floats are zeroed and before bar_target, which returns 0 without it. Both bars start at their
// targets instead of growing from nothing.
void hud_create(Task* t)
{
    t->update_fn = hud_update;
    t->queue_draw_fn = hud_queue_draw;
    t->draw_fn = hud_draw;
    t->destroy_fn = hud_destroy;
    t->state = 0;
    const Task* p = static_cast<const Task*>(t->ptrs[HUD_PTR_PLAYER]);
    t->life = p ? p->life : 0;
    hud_current = t;
    for (int i = HUD_WORK_ALARM; i <= HUD_WORK_FLASH_FALLING; i++)
        t->work[i] = 0;
    t->pause_mask = 0;
    sprite_init_on_system_texture3(&t->sprite);
    std::memset(t->floats, 0, sizeof t->floats);
    take_maximum_life(t);
    const float d = bar_target(player_life_of(t), t);
    const float e = bar_target(player_exp, t);
    t->floats[HUD_FLOAT_LIFE_BAR] = t->floats[HUD_FLOAT_LIFE_MOVING] = d;
    t->floats[HUD_FLOAT_EXP_BAR] = t->floats[HUD_FLOAT_EXP_MOVING] = e;
}

// The order matters: the bars are scaled by the maximum life, and update_alarm reads the length
// update_life_bar has just stored.
bool hud_update(Task* t)
{
    take_maximum_life(t);
    update_slide(t);
    update_flash(t);
    update_life_bar(t);
    update_alarm(t);
    update_exp_bar(t);
    return true;
}

void hud_queue_draw(Task* t)
{
    // A full queue costs this frame its panel. Capture bits are cleared only when hud_draw runs,
    // so those requests stay set.
    if (draw_queue.count >= DRAWQ_CAPACITY)
        return;
    draw_queue.entries[draw_queue.count++] = DrawQueueEntry{HUD_DEPTH, 0, t->index};
}

void hud_draw(Task*)
{
    GxFlatInTwoEyes flat;
    // Captures come before the test for a hidden panel, so they are served even when none is
    // shown. If this bit and the one for a capture with the panel are both set, the later capture
    // overwrites the second texture.
    if (flag_words[0] & FW0_BACKDROP_CAPTURE) {
        capture_into(CAPTURE_SECOND);
        flag_words[0] &= ~FW0_BACKDROP_CAPTURE;
    }
    if (flag_words[2] & HUD_FW2_CAPTURE) {
        capture_into(CAPTURE_FIRST);
        flag_words[2] &= ~HUD_FW2_CAPTURE;
    }
    if (flag_words[0] & HUD_FW0_CAPTURE_WITH_PANEL)
        capture_with_panel();
    if ((flag_words[2] & HUD_FW2_NO_PANEL) || (flag_words[0] & (HUD_FW0_WARP_SCREEN | HUD_FW0_MENU)) ||
        (flag_words[4] & HUD_FW4_NO_PANEL))
        return;
    gx_hand_over_overlay();
    hud_draw_panel(1.0f);
}

void hud_destroy(Task*)
{
    flag_words[3] &= ~HUD_FW3_FLASH;
}

// k scales only the slide: 1 follows it, 0 draws the panel in its shown place even while it is
// hidden.
void hud_draw_panel(float k)
{
    Task* t = hud_current;
    if (!t)
        return;
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    const FadeState& area = fade_state;
    const float m = side_margin();
    const float x0 = area.overlay_x + m;
    const float right = area.overlay_x + area.overlay_width - m;
    const float band_top = area.overlay_y + options_panel_offset();
    const float y0 = band_top + t->floats[HUD_FLOAT_SLIDE] * k;
    const float d = t->floats[HUD_FLOAT_LIFE_BAR];
    const float e = t->floats[HUD_FLOAT_EXP_BAR];
    const float track = t->floats[HUD_FLOAT_TRACK];
    // The clip starts at the band's top, so a panel sliding up is cut off there.
    gx_set_clip_rect(0.0f, band_top, float(TEX_SCREEN_WIDTH), BAND_HEIGHT);

    gx_set_blend_preset(BLEND_NORMAL);
    sprite_set_colours(s, 0, 0, 0, 255);
    // 60 vertices are 15 quads: two frames, two empty parts, two icons and three numbers of three
    // quads. Adding or removing a quad changes this count.
    gx_begin(GX_QUADS, 60);
    emit(s, LEFT_FRAME, x0, y0);
    emit(s, RIGHT_FRAME, right - 216.0f, y0);
    emit(s, Cell{0, LIFE_EMPTY_Y, TRACK - d, 8}, x0 + 36.0f + d, y0 + 4.0f, BAR_ALPHA);
    emit(s, Cell{0, EXP_EMPTY_Y, TRACK - e, 4}, x0 + 36.0f + e, y0 + 14.0f, BAR_ALPHA);
    emit(s, COIN_ICON, right - 206.0f, y0);
    emit(s, WEIGHT_ICON, right - 154.0f, y0);
    hud_draw_number3(x0, y0 + 2.0f, HUD_PANEL_Z, player_life_of(t), s);
    hud_draw_number3(right - 186.0f, y0, HUD_PANEL_Z, inv_count(ITEM_COIN), s);
    hud_draw_number3(right - 138.0f, y0, HUD_PANEL_Z, inv_count(ITEM_WEIGHT), s);
    gx_end();

    gx_set_blend_preset(BLEND_ADD);
    gx_set_texture_stage_preset(STAGE_ADD_COLOUR);
    gx_begin(GX_QUADS, 20);
    emit(s, GLOW, x0, y0);
    // Only the life fill takes the flash level as its colour; the zeros put back after it keep the
    // later pieces steady.
    const uint8_t flash = uint8_t(int32_t(t->floats[HUD_FLOAT_FLASH]));
    sprite_set_colours(s, flash, flash, flash, 255);
    const float row = float(int32_t(t->floats[HUD_FLOAT_LIFE_ROW]));
    emit(s, Cell{0, LIFE_FILL_Y + 8.0f * row, d, 8}, x0 + 36.0f, y0 + 4.0f, BAR_ALPHA);
    sprite_set_colours(s, 0, 0, 0, 255);
    emit(s, Cell{0, EXP_FILL_Y, e, 4}, x0 + 36.0f, y0 + 14.0f, BAR_ALPHA);
    // The mark is 4 wide and the track starts at x0 + 36, so this centres it on the end of L.
    emit(s, END_MARK, x0 + 34.0f + track, y0 + 2.0f);
    emit(s, RIGHT_PIECE, right - 110.0f, y0);
    gx_end();

    gx_set_texture_stage_preset(STAGE_ADD);
    // Left is passed less m, so left + width comes out at the same right edge as the frame above.
    hud_draw_equipment(s, area.overlay_x - m, y0, area.overlay_width);
    gx_reset_clip_rect();
    gx_set_blend_preset(BLEND_NORMAL);
}

void hud_draw_panel_mono()
{
    {
        GxFlatInTwoEyes flat;
        hud_draw_panel(1.0f);
    }
    gx_set_texture_stage_preset(STAGE_ADD);
}

void hud_draw_equipment(SpriteRecord* s, float left, float top, float width)
{
    if (!equipment_table)
        return;
    const uint8_t main = equipment_table[EQUIP_SLOT_MAIN_WEAPON];
    const uint8_t sub = equipment_table[EQUIP_SLOT_SUB_WEAPON];
    const uint8_t use = equipment_table[EQUIP_SLOT_USE_ITEM];
    const bool has_main = main != INV_EMPTY_SLOT;
    const bool has_sub = sub != INV_EMPTY_SLOT;
    const bool has_use = use != INV_EMPTY_SLOT;
    // These sub-weapons show no ammunition, so they take one quad instead of four.
    const bool counted = has_sub && sub != 16 && sub != 17 && sub != 18 && sub != SUB_SHOWN_AS_37;
    // Sized by what is drawn: no main weapon, no quad for it.
    const uint32_t quads = uint32_t(has_main) + uint32_t(has_sub) + (counted ? 3u : 0u) + uint32_t(has_use);
    if (quads == 0)
        return;
    const float right = left + width;
    sprite_bind_texture(s);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 4 * quads);
    if (has_main)
        emit(s, Cell{ICON_COLUMN + ICON * float(main), ICON_ROW, ICON, ICON}, right - 70.0f, top + 16.0f);
    if (has_sub) {
        emit_icon(s, sub == SUB_SHOWN_AS_37 ? SUB_ICON_37 : sub, right - 32.0f, top + 18.0f);
        if (sub == SUB_CHAIN)
            hud_draw_number(right - 28.0f, top + 2.0f, HUD_PANEL_Z, inv_count(ITEM_CHAIN_AMMO),
                            inv_ammo_count(SUB_CHAIN), s);
        else if (counted)
            hud_draw_number3(right - 28.0f, top + 2.0f, HUD_PANEL_Z, inv_ammo_count(sub), s);
    }
    if (has_use)
        emit_icon(s, hud_item_icon_index(use), right - 106.0f, top + 4.0f);
    gx_end();
}

void hud_draw_number3(float x, float y, float z, int32_t value, SpriteRecord* s)
{
    const int32_t v = clamp_number(value);
    // The clamp keeps v / 100 to one digit. Only leading zeros are dropped: 7 shows alone, 105
    // keeps its middle 0.
    const int32_t ones = v % 10, tens = v / 10 % 10, hundreds = v / 100;
    set_digit(s, ones);
    sprite_emit_quad(s, x + 16.0f, y, z, 255, NO_TURN);
    set_digit(s, tens);
    if (v < 100 && tens == 0)
        sprite_emit_quad(s, NOWHERE_X, NOWHERE_Y, z, 255, NO_TURN);
    else
        sprite_emit_quad(s, x + 8.0f, y, z, 255, NO_TURN);
    set_digit(s, hundreds);
    if (hundreds == 0)
        sprite_emit_quad(s, NOWHERE_X, NOWHERE_Y, z, 255, NO_TURN);
    else
        sprite_emit_quad(s, x, y, z, 255, NO_TURN);
}

void hud_draw_number(float x, float y, float z, int32_t first, int32_t second, SpriteRecord* s)
{
    set_digit(s, clamp_number(first) % 10);
    sprite_emit_quad(s, x, y, z, 255, NO_TURN);
    set_cell(s, SEPARATOR);
    sprite_emit_quad(s, x + 10.0f, y, z, 255, NO_TURN);
    set_digit(s, clamp_number(second) % 10);
    sprite_emit_quad(s, x + 16.0f, y, z, 255, NO_TURN);
}

uint8_t hud_item_icon_index(uint8_t item)
{
    // Items 74 to 76 map to 0, as does an item outside both ranges, and hud_draw_equipment then
    // draws icon 0. Icon 37 for sub-weapon 75 is chosen there, not here.
    static const uint8_t from_72[10] = {35, 36, 0, 0, 0, 38, 39, 40, 41, 42};  // items 72..81
    if (item < 35)
        return item;
    if (item >= 72 && item <= 81)
        return from_72[item - 72];
    return 0;
}
