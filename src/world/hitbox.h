// The hit-box registry: the boxes every object registers for one frame in one of
// 13 categories, resolved once per frame after drawing. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HITBOX_CATEGORY_COUNT = 13,
    HITBOX_PLAYER_BODY = 0,
    HITBOX_PLAYER_ATTACK = 1,
    HITBOX_SHIELD = 2,
    HITBOX_CREATURE_BODY = 3,
    HITBOX_CREATURE_ATTACK = 4,
    HITBOX_BLOCKABLE_SHOT = 5,
    HITBOX_WEAPON_TARGET = 6,
    HITBOX_WEAPON_TARGET_B = 7,
    HITBOX_CONTACT_DAMAGE = 8,
    HITBOX_BLOCKABLE_SHOT_B = 9,
    HITBOX_DAMAGE_ZONE = 10,
    HITBOX_NONE = 11,
    HITBOX_TOUCH_SENSOR = 12,
};

struct HitBox {
    float x, y, width, height;  // in the owners' own coordinates
    int32_t value;              // damage dealt; 0 for boxes that only detect
    int32_t category;
    Task* owner;
    int32_t attack_id;
    int32_t attribute;          // becomes the struck object's hit_kind
    uint8_t direction;          // becomes its hit_dir, from damage zones only
};

// How many boxes each category holds in a frame.
extern const int32_t hitbox_capacity[HITBOX_CATEGORY_COUNT];
// The category arrays (null before hitbox_alloc_arrays) and their counts.
extern HitBox* hitbox_arrays[HITBOX_CATEGORY_COUNT];
extern int32_t hitbox_counts[HITBOX_CATEGORY_COUNT];
// The last attack id handed out.
extern int32_t hitbox_id_counter;

// The category arrays, from the main heap with the other per-game buffers.
void hitbox_alloc_arrays();
// A new game: every category empty, the attack id counter back to 1.
void hitbox_new_game();
// Start-up state (arrays forgotten, not freed), for tests.
void hitbox_reset();

// Appends a box and returns its category's new count; a full category, category
// 11 and categories past 12 store nothing.
int32_t hitbox_register(int32_t category, int32_t value, float x, float y, float width, float height, Task* owner,
                        int32_t attack_id, int32_t attribute, uint8_t direction);
// hitbox_register with attribute 0 and direction 0.
int32_t hitbox_add(int32_t attack_id, Task* owner, float x, float y, float width, float height, int32_t value,
                   int32_t category);
// hitbox_register with direction 0.
int32_t hitbox_add_with_attr(int32_t attribute, int32_t attack_id, float x, float y, float width, float height,
                             Task* owner, int32_t value, int32_t category);
// A new attack id, never 0.
int32_t hitbox_next_id();
// Each category's count into slots 64 on and its array into slots 96 on of the
// query result block, in the order 3, 5, 6, 12, 0, 1, 2, 9, 4, 8, 10, 7.
void hitbox_publish_lists();
// Whether a creature body stands on the line y (its bottom within a pixel of it),
// its centre strictly inside x .. x + width.
bool hitbox_body_on_line(float x, float y, float width);

// Contact-memory words: an attack id in bits 0..30, bit 31 touched this frame.
enum : uint32_t {
    HITBOX_CONTACT_TOUCHED = 0x80000000u,
    HITBOX_CONTACT_ID = 0x7FFFFFFFu,
};
// What hitbox_note_contact found.
enum : int32_t {
    HITBOX_CONTACT_FULL = 0,  // four other ids remembered: no room for this one
    HITBOX_CONTACT_NEW = 1,
    HITBOX_CONTACT_KNOWN = 2,
};

// The player's damage value of the touch sensors.
constexpr int32_t HITBOX_TOUCH_VALUE = 12345;

// Direction in degrees from the centre of one box to the centre of another: 0
// right, 90 down, 180 left, 270 up.
float hitbox_angle(const HitBox& from, const HitBox& to);
// Remembers the attack id in the owner's contact memory. An id of 0 matches an
// empty word, so it is never new.
int32_t hitbox_note_contact(int32_t attack_id, Task* owner);
// Once per frame per owner: ids touched this frame stay, the others are forgotten.
void hitbox_age_contacts(Task* owner);
// Tests the frame's boxes category pair by category pair, writes the owners'
// per-frame contact fields and empties every category.
void hitbox_resolve_frame();
