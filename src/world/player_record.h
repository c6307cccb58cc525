// The player's record: the task the player runs on and its state, its life and
// experience, its item counts, equipment table and equip list. The world's
// rooms, scrolls, solids, hit boxes and wipes read it, and every object finds
// the player through it; the player's modules (player/) fill it and keep it.
// Game thread only.
#pragma once
#include <cstdint>

struct AnimInstance;
struct Task;

// State numbers of the player's task.
enum : int32_t {
    PLAYER_FALLING = 0,
    PLAYER_GROUND = 1,
    PLAYER_LADDER = 2,
    PLAYER_LADDER_DOWN = 4,
    PLAYER_JUMP_START = 5,
    PLAYER_AIR = 6,
    PLAYER_STUN = 7,
    PLAYER_LADDER_SIDE = 8,
    PLAYER_KNOCKBACK = 9,
    PLAYER_CLING_LEFT = 10,
    PLAYER_CLING_RIGHT = 11,
    PLAYER_LOCK_ITEM = 12,
    PLAYER_FLYING = 15,
    PLAYER_FLYING_HURT = 16,
    PLAYER_DYING = 1000,
};

// Poses (anim_seq) the movement sets.
enum : uint16_t {
    POSE_WALK = 0,
    POSE_STAND = 1,
    POSE_DYING = 2,
    POSE_AIR = 3,
    POSE_CLIMB = 4,
    POSE_SWING = 5,
    POSE_HURT = 6,
    POSE_LADDER_SIDE = 7,
    POSE_SLOPE_PUSH = 8,
    POSE_SLIDE = 9,
    POSE_SLOPE_UP = 10,
    POSE_SLOPE_DOWN = 11,
    POSE_SLOPE_STAND = 12,
    POSE_CLING = 13,
    POSE_KEY_ITEM = 14,
    POSE_DROWN = 15,  // the end sequences' poses
    POSE_DROWN_DEEP = 16,
    POSE_SINK_DOWN = 17,
    POSE_SINK = 18,
    POSE_KEEP = 19,  // shows what was shown before
};

enum : uint8_t {
    PLAYER_LEFT = 0,
    PLAYER_RIGHT = 1,
    PLAYER_NO_DIR = 2,
    PLAYER_NO_CONTACT = 255,
};

// Flag-word bits the player's routines read and write, as bits of their word.
enum : uint32_t {
    FW0_EVENT_HELD = 0x4,          // word 0: an event moves the player
    FW0_HAZARD_RUNS = 0x400,       // word 0
    FW0_INSTANT_SCROLL = 0x8000,   // word 0: kept in the options block
    FW0_TALK = 0x6000,             // word 0: a conversation runs (with the backdrop capture)
    FW0_TALK_REFUSED = 0x40000,    // word 0
    FW0_DYING = 0x1000000,         // word 0
    FW2_DOOR_PASSAGE = 0x800000,   // word 2
    FW3_PLAYER_IDLE = 0x100,       // word 3: the player does nothing
    FW3_NO_DUST = 0x800,           // word 3
    FW3_ITEM_ACTION = 0x100000,    // word 3: an item action runs
    FW4_ITEM_POSE = 0x300000,      // word 4: the held item's pose and glow
};

struct PlayerState {
    uint8_t facing;       // 0 left, 1 right
    uint8_t move_dir;     // of the walk, jump or knock-back: PLAYER_LEFT, PLAYER_RIGHT, PLAYER_NO_DIR
    uint8_t attack_kind;  // 0, or the selected main weapon + 1 while a swing runs
    uint16_t pose_key;
    int32_t pose_timer;
    float walk_vel;       // -1..1
    float fall_dist;
    uint8_t invuln;
    uint8_t item_action;
    uint8_t item_pose;
    uint8_t on_box;
    float fly_vx, fly_vy;
    float clip_rect[4];
    float sink_pos_x, sink_pos_y, sink_x, sink_y;
    int32_t sink_down, sink_right;
    uint8_t prompt_shown;
    float push_x, push_y;
    float prev_x, prev_y;
    float last_dx, last_dy;
    float older_dx, older_dy;
    float body_rect[4];
    uint8_t last_contact_dir;
    uint16_t tint_normal[3];   // blue, green, red
    uint16_t tint_special[3];
    uint8_t view;              // the view buffer whose scroll gives base_x, base_y
    AnimInstance* anim_body;
    AnimInstance* anim_hand_back;
    AnimInstance* anim_hand_front;
    AnimInstance* anim_weapon;
    AnimInstance* anim_afterimage;
    AnimInstance* anim_weapon_extra;
};

extern PlayerState player_state;
// The player's task, set when the player is created and never cleared; null
// before the first player exists.
extern Task* player_task;
// The same pointer for the routines that may run without a player: valid only
// while player_ref_valid is 1.
extern Task* player_ref;
extern uint8_t player_ref_valid;
// Maximum life in units of 32 life points, and the experience gauge. A save
// keeps the maximum in one byte: upgrades stop at PLAYER_MAX_LIFE_LIMIT.
extern int32_t player_max_life;
constexpr int32_t PLAYER_MAX_LIFE_LIMIT = 255;
extern int32_t player_exp;

// Life, 0 when below 1.
int32_t player_life();

enum : int {
    INV_ITEM_COUNT = 255,
    EQUIPMENT_TABLE_SIZE = 82,
    INV_EMPTY_SLOT = 255,
    // Bytes of the equipment table that the save image keeps.
    EQUIP_SLOT_MAIN_WEAPON = 5,   // the selected main weapon, item 0..7
    EQUIP_SLOT_MAIN_CURSOR = 6,   // the menu cursor of the main-weapon list
    EQUIP_SLOT_SUB_WEAPON = 27,   // the selected sub-weapon or usable, 255 for none
    EQUIP_SLOT_SUB_CURSOR = 28,
    EQUIP_SLOT_USE_ITEM = 44,     // the selected use-item, 255 for none
    EQUIP_SLOT_USE_CURSOR = 45,
    EQUIP_FIRST_ITEM = 85,
    EQUIP_ITEM_COUNT = 20,  // items 85..104, and places in the list
    EQUIP_LAST_ITEM = EQUIP_FIRST_ITEM + EQUIP_ITEM_COUNT - 1,
};

// The 255 signed 16-bit item counts and the equipment table, from the main heap
// with the other per-game buffers (null until the world data is set up).
extern int16_t* inv_counts;
extern uint8_t* equipment_table;
// Item ids in equip order, filled from the front, 0 = empty; no gaps.
extern uint8_t equip_list[EQUIP_ITEM_COUNT];
// One byte per item 85..104 (index item - EQUIP_FIRST_ITEM), 1 while it is equipped.
extern uint8_t equip_flags[EQUIP_ITEM_COUNT];
