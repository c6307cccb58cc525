// The status overlay: the strip of panels at the top of play (life bar and life
// number, experience bar, coin and weight counts, the selected main weapon, the
// sub-weapon with its ammunition and the use item). One task on list 59, made
// with the player, that stays for the whole game: its bars follow the player's
// values a little each frame, it slides out of view while a scene hides it, it
// warns when life runs low, and its draw callback also takes the screen captures
// that menus and save screens ask for through flag bits. The menu, the save
// screen and the warp screen draw the same panel from the current overlay's
// fields. Game thread only.
#pragma once
#include <cstdint>

struct SpriteRecord;
struct Task;

enum : int {
    HUD_TASK_LIST = 59,
    HUD_DEPTH = -10,          // its place in the draw queue
    // Task slots.
    HUD_PTR_PLAYER = 0,
    HUD_WORK_ALARM = 0,       // the low-life alarm latched
    HUD_WORK_BLINK = 1,       // frames of the low-life blink left
    HUD_WORK_FLASH_ON = 2,
    HUD_WORK_FLASH_FALLING = 3,
    HUD_FLOAT_MAX_LIFE = 2,   // maximum life in points
    HUD_FLOAT_LIFE_BAR = 3,   // D: the drawn life bar, pixels
    HUD_FLOAT_LIFE_EMPTY = 4, // 176 - D
    HUD_FLOAT_EXP_BAR = 5,    // E
    HUD_FLOAT_EXP_EMPTY = 6,  // 176 - E
    HUD_FLOAT_LIFE_ROW = 8,   // the life bar's colour row 0, 1 or 2
    HUD_FLOAT_LIFE_MOVING = 9,
    HUD_FLOAT_EXP_MOVING = 10,
    HUD_FLOAT_TRACK = 24,     // L: the length of the maximum life
    HUD_FLOAT_SLIDE = 25,     // 0 shown .. -59 hidden
    HUD_FLOAT_FLASH = 26,     // 0..255
};

constexpr int32_t HUD_BLINK_FRAMES = 90;
constexpr float HUD_SLIDE_HIDDEN = -59.0f;
constexpr float HUD_PANEL_Z = -9.0f;
constexpr int HUD_SOUND_LOW_LIFE = 27;

// Flag-word bits the overlay reads and clears, as bits of their word.
enum : uint32_t {
    HUD_FW0_CAPTURE_WITH_PANEL = 0x10000,  // word 0: a capture with the panel drawn over it
    HUD_FW0_WARP_SCREEN = 0x40000,         // word 0: no panel
    HUD_FW0_MENU = 0x4000,                 // word 0: no panel
    HUD_FW2_CAPTURE = 0x10000,             // word 2: a capture into the first texture
    HUD_FW2_HIDDEN = 0x80000,              // word 2: the panel slides out
    HUD_FW2_NO_PANEL = 0x400000,
    // Word 3: a refill shows (surplus experience, a guardian's room left): the life
    // bar flashes until it has caught up with the refilled life.
    HUD_FW3_FLASH = 0x200000,
    HUD_FW4_NO_PANEL = 0x8,
};

// The overlay task the panel routines draw from; null before the first.
extern Task* hud_current;

// Start-up state, for tests.
void hud_reset();

// Creation callback (list 59; pointer argument 0 the player).
void hud_create(Task* task);
bool hud_update(Task* task);
void hud_queue_draw(Task* task);
void hud_draw(Task* task);
void hud_destroy(Task* task);

// The whole panel of the current overlay, its slide times k, clipped to its band.
void hud_draw_panel(float k);
// The same on the screen plane in two-eye output, for screens that draw it.
void hud_draw_panel_mono();
// The weapon and item icons of the panel's right end.
void hud_draw_equipment(SpriteRecord* sprite, float left, float top, float width);
// Into the caller's quad batch, always three quads: a number 0..999 (a value
// outside shows as the nearest of the two), ones at x + 16; leading zeros go off
// the screen.
void hud_draw_number3(float x, float y, float z, int32_t value, SpriteRecord* sprite);
// Into the caller's quad batch, three quads: the last digits of first and
// second with a separator between.
void hud_draw_number(float x, float y, float z, int32_t first, int32_t second, SpriteRecord* sprite);
// The icon of a use item on the panel's strip of 28 x 28 icons; 0 for none.
uint8_t hud_item_icon_index(uint8_t item);
