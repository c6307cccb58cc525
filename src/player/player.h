// The player character object: its task (slots as the player uses them, below),
// its module state, the pointers by which other objects find it, and the small
// routines other subsystems call. Game thread only.
//
// Task slots of the player:
//   ints[0]  creation: life; then the ladder-align request (1 walk left, 2 right)
//   ints[1]  creation: maximum life; then the step counter of ladder transitions
//   ints[2]  jump held since the take-off      ints[3]  landing recovery frames
//   ints[4]  blink phase                       ints[5]  air action spent
//   ints[6]  blink counter                     ints[7]  area code at the body centre
//   ints[8]  frames in water while knocked back
//   ints[9]  an area reaction applied          ints[10] water state: 0 out, 1 shallow, 2 deep
//   ints[11] wall-kick and cling-release counter
//   ints[12] heavy fall                        ints[13] ladder latch
//   ints[15] water pose bits, ints[16], ints[17] their key and counter
//   ints[19] the last update was held           ints[20] fast swing
//   ints[21] swing kind with item 62           ints[22] 0, read by the swing object
//   ints[23] attack id of the swing            ints[24] swing frame counter
//   ints[25] dying                             ints[26] input-lock countdown, state 30's timer
//   ints[27] ceiling override                  ints[30] item pose countdown
//   ptrs[0]  carrier                           ptrs[1]  companion overlay effect
//   work[0]  walking into a pushable box       work[1]  frame of the area-32 sprite
//   work[2..5] event pose sequence             work[6]  item action countdown
//   work[7]  terrain kind under the feet       work[9]  kind of the last box pushed out of
//   work[10] hard-landing stun frames          work[11] item-action kind
//   work[12] air-bubble timer
//   floats[0] creation: x; then the fall speed of state 0
//   floats[1] creation: y; then the vertical speed (negative is up)
//   floats[5] horizontal speed factor          floats[6] walking speed
//   floats[7] ground grip, or the step factor  floats[8] environment factor g
//   floats[9] horizontal speed in the air and in water; else the frame's x change
//   floats[10] ground speed of the frame       floats[11] top of the box under the feet, or -1000
//   aux       x, y, z when the update began    base_x, base_y  position in the room
#pragma once
#include <cstdint>

struct AnimInstance;
struct Task;

// The player's falling, shared by its update and its special states.
constexpr float PLAYER_GRAVITY = 0.15f;
constexpr float PLAYER_HEAVY_GRAVITY = 0.45f;  // the heavy fall
constexpr float PLAYER_FALL_CAP = 9.0f;
constexpr float PLAYER_WATER_G = 0.5f;  // the speed factor in water

enum : int {
    PLAYER_LIST = 5,
    PLAYER_WIDTH = 40,
    PLAYER_HEIGHT = 48,
    PLAYER_DEPTH_OFFSET = 5,  // the player draws at the object depth base + 5
};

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
// Maximum life in units of 32 life points, and the experience gauge.
extern int32_t player_max_life;
extern int32_t player_exp;
// The effect chosen for use-item 21 (-1 none); unequipping item 93 clears it.
extern int32_t menu_effect_choice;

// Start-up state, for tests.
void player_reset();

// Creation callback (list 5; ints life and maximum life, floats x and y).
void player_create(Task* task);
void player_destroy(Task* task);
// The update callback (player_update.cpp).
bool player_update(Task* task);

// Pushes by conveyors, currents, carriers and wind, used up by the next update.
void player_add_push(float dx, float dy);
// A new pose from its first key.
void player_set_pose(uint16_t pose, Task* task);
// Life, 0 when below 1.
int32_t player_life();
// A map object's action key at a lock: from standing, spends item 105 in state 12.
bool player_begin_state12();
// Opens the conversation window with the three ints and six floats as its arguments.
bool player_start_talk(int32_t a, int32_t b, int32_t c, float f0, float f1, float f2, float f3, float f4,
                       float f5);
