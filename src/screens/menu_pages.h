// What the in-game menu's list pages share: their keys (the cursor keys of the
// current device in repeat mode or just pressed, confirm and cancel on bank 0),
// their sounds, and the pieces of the menu sheet they draw, at their own size or
// stretched. Game thread only.
#pragma once
#include <cstdint>

#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "render/sprite.h"

enum : int {
    MENU_SOUND_PRIORITY = 15,
    MENU_SOUND_MOVE = 18,
    MENU_SOUND_CONFIRM = 120,
    MENU_SOUND_BACK = 121,
};

// A texel rectangle of a sheet.
struct MenuCell {
    float x, y, w, h;
};

inline bool menu_key_confirm()
{
    return action_pressed(0, ACTION_CONFIRM) != 0;
}
inline bool menu_key_cancel()
{
    return action_pressed(0, ACTION_CANCEL) != 0;
}
inline bool menu_key_action(int action)
{
    return action_pressed(0, action) != 0;
}
// A cursor key with its repeat pulses.
inline bool menu_key_repeat(int system_action)
{
    return action_test_system(KEY_REPEAT, system_action) != 0;
}
inline bool menu_key_just(int system_action)
{
    return action_test_system(KEY_PRESSED, system_action) != 0;
}

// A piece at its own size (0.4 smaller than its cell), into the open batch.
inline void menu_piece(SpriteRecord* s, const MenuCell& c, float x, float y, float z, uint16_t orientation = 0)
{
    sprite_set_uv_rect(s, c.x, c.y, c.w, c.h);
    sprite_emit_quad(s, x, y, z, 255, orientation);
}

// A piece stretched to exactly w x h, into the open batch.
inline void menu_stretched(SpriteRecord* s, const MenuCell& c, float w, float h, float x, float y, float z,
                           uint16_t orientation = 0)
{
    sprite_set_uv_keep_size(s, c.x, c.y, c.w, c.h);
    s->width = w;
    s->height = h;
    sprite_emit_quad(s, x, y, z, 255, orientation);
}
