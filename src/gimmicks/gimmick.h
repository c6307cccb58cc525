// What the placed gimmicks share: their draw depth, the player
// as they may read it, their sounds, and the after-hit callback that clinks when
// a weapon strikes a hard object. Game thread only.
#pragma once
#include <cstdint>

struct RoomMap;
struct Task;

// Flag-word bits the gimmicks read and write, as bits of their word.
enum : uint32_t {
    GIM_FW0_EDGES_HELD = 0x1000,  // word 0: the screen-edge transitions wait
    GIM_FW0_MENU_OPEN = 0x40000,  // word 0: the in-game menu is open
};

enum : int {
    GIM_SE_PRIORITY = 15,
    GIM_DEPTH_OFFSET = 6,  // the gimmicks draw just in front of the player
};

// Orientation code of a mirrored sprite.
constexpr uint16_t GIM_MIRRORED = 0x2000;

// draw depth = the room's object depth base + offset; z the depth cut to 16 bits.
void gim_set_depth(Task* task, int32_t offset);
// The player while its reference is valid, else null: objects that push,
// carry or weigh the player do nothing to it without one.
Task* gim_player();
// The player's vertical movement (positive down) of the update before its last
// completed one.
float gim_player_prev_dy();
// The player's push flag: it walks against a solid box of kind 1.
bool gim_player_pushing(const Task* player);
bool gim_player_facing_right();
// Plays sound id at volume / 127 and a pitch offset in cents, centre pan, priority 15.
void gim_play(int id, int volume, float pitch);

// One frame of an accelerating motion's speed: it gains the acceleration and is
// held at the top speed once past it (above it for a positive acceleration,
// below it for a negative one); true on the frame it gets there.
bool gim_speed_up(float& speed, float acceleration, float top);
// A motion's repeating sound: sound id (negative: none) started while the counter
// is 0 (priority 15, the pan code, volume 0..127, pitch in quarter units); the
// counter then counts and returns to 0 once past the period.
void gim_motion_sound(int32_t& counter, int32_t id, int32_t period, int32_t pan_code, int32_t volume, int32_t pitch);
// Room n of the current field, whose tiles the tiled pictures copy; null for a
// number outside the field's rooms.
RoomMap* gim_tiled_room(int32_t room);
// The sprite on the picture a picture-source parameter names (the decorations,
// pictures, moving blocks, push blocks, push doors and shatter walls share it):
// 0 the field's first area texture, 1 its second, 2 "00prof", 3 "02comenemy",
// 4 and 6 "00item", 5 "01menu", any other value "01effect".
void gim_init_picture_sprite(Task* task, int32_t source);
// A placed picture's blend parameter: 0 normal (preset 2), 1 additive (4), any
// other value preset 9.
int32_t gim_picture_blend_preset(int32_t blend);

// After-hit callback: sound 7 when a weapon struck the object this frame. Every
// hit is accepted.
bool gim_hit_clink(Task* task);

// Update of the placed objects that only live while their placement conditions
// hold: they end at the first update that finds them failing.
bool gim_conditions_hold_update(Task* task);
