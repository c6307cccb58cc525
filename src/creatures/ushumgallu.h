// The ushumgallu (object type 140): a great winged serpent of three model
// animations, "anime/ushumgallu_body.mdd" (set 164), "anime/ushumgallu_head.mdd"
// (165) and "anime/ushumgallu_tail.mdd" (201, drawn by a child). It comes down
// into the top of its screen and fights from two stations, three attacks at each
// (a lunge spitting growing fireballs, a homing orb and a falling bomb from the
// tail's tip, the bomb marking a floor column through a game flag), then turns
// and flies to the other station. Only its head can be hurt, through a follower;
// the armoured body parts clank. Its tail and attacks live in this file too.
// Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 its kind, p2 strength level s
// (pace a = 1.75 - 0.25 (s + 1)), p3 life, p5 contact damage and the second
// drop's value, p6 fireball speed level, p7 fireball damage, p8..p10 orb speed
// level, life and damage, p11..p13 bomb speed level, life and damage, p14 the
// game flag of floor column 0 (27 columns).
#pragma once
#include <cstdint>

struct AnimInstance;
struct Task;

enum : int {
    USHUMGALLU_SET_BODY = 164,
    USHUMGALLU_SET_HEAD = 165,
    USHUMGALLU_SET_TAIL = 201,
    USHUMGALLU_CELL_FIREBALL = 33,  // of the body set
    USHUMGALLU_CELL_CHARGE = 34,    // the orb's and the bomb's
    USHUMGALLU_PART_HEAD = 5,       // of the head set: the mouth, and the only part that can be hurt
    USHUMGALLU_PART_TIP = 7,        // of the tail set: where the orb and the bomb charge
    USHUMGALLU_COLUMNS = 27,
    USHUMGALLU_STATION_LEFT_X = 20,  // screen points of the later stations
    USHUMGALLU_STATION_RIGHT_X = 260,
    USHUMGALLU_STATION_Y = 20,
};

// Pose families: sequences of all three sets.
enum : uint16_t {
    USHUMGALLU_HOVER = 0,   // + side
    USHUMGALLU_TURN = 2,    // + side: the turn from that side
    USHUMGALLU_LUNGE = 4,   // + side: the head's lunge, the body's and tail's defeated pose
};

// Pointer slots: the body and head instances, the tail object, the follower that
// owns the head's box.
enum : int {
    USHUMGALLU_PTR_BODY = 0,
    USHUMGALLU_PTR_HEAD = 1,
    USHUMGALLU_PTR_TAIL = 2,
    USHUMGALLU_PTR_PROXY = 3,
};

// Work slots (the pose family is the cell number, anim_seq).
enum : int {
    USHUMGALLU_WORK_TIMER = 0,
    USHUMGALLU_WORK_SIDE = 1,
    USHUMGALLU_WORK_COUNT = 2,    // attacks made at this station
    USHUMGALLU_WORK_PATTERN = 3,
    USHUMGALLU_WORK_TURN = 4,     // frame counts from the pace
    USHUMGALLU_WORK_GAP = 5,
    USHUMGALLU_WORK_TAIL_WAIT = 6,
    USHUMGALLU_WORK_RECOVERY = 7,
    USHUMGALLU_WORK_TAIL_SERIAL = 8,
    USHUMGALLU_WORK_COLUMNS = 9,  // the first column flag, or -1 when the columns do not fit the flags
    USHUMGALLU_WORK_SLOTS = 10,
};

// Float slots.
enum : int {
    USHUMGALLU_FLOAT_PACE = 0,
    USHUMGALLU_FLOAT_PHASE = 1,  // the wing beat, degrees
    USHUMGALLU_FLOAT_STEP = 2,
    USHUMGALLU_FLOAT_BOB = 3,
    USHUMGALLU_FLOAT_HOME_X = 4,
    USHUMGALLU_FLOAT_HOME_Y = 5,
    USHUMGALLU_FLOAT_SLOTS = 6,
};

// States.
enum : int32_t {
    USHUMGALLU_ENTRY = 0,
    USHUMGALLU_DESCENDING = 1,
    USHUMGALLU_STATION = 2,
    USHUMGALLU_TURNING = 3,
    USHUMGALLU_LUNGING = 4,
    USHUMGALLU_TAIL_ATTACK = 5,
    USHUMGALLU_DEFEATED = 6,
    USHUMGALLU_FADING = 7,
};

// The attacks a station's decision starts.
enum class UshumgalluAttack : uint8_t { lunge, orb, bomb };
// The first attack of a station and its pattern, for the draw r (0..9).
struct UshumgalluOpening {
    int32_t pattern;
    UshumgalluAttack attack;
};
UshumgalluOpening ushumgallu_opening(int r);
// The second (n = 1) or third (n = 2) attack of a pattern.
UshumgalluAttack ushumgallu_next_attack(int32_t pattern, int32_t n);

void ushumgallu_create(Task* t);
bool ushumgallu_update(Task* t);
void ushumgallu_post_update(Task* t);
bool ushumgallu_hit(Task* t);
void ushumgallu_draw(Task* t);
// The wing beat and bob, stepping the body and the tail (either may be null).
void ushumgallu_step_body(Task* t, AnimInstance* body, AnimInstance* tail);
// The lunge's start: the head turns toward its lunge family, state 4.
void ushumgallu_start_bite(Task* t, AnimInstance* head);

// The tail: float argument the pace, pointer argument the creature.
void ushumgallu_tail_create(Task* t);
void ushumgallu_tail_draw(Task* t);
// An update that keeps a child while its parent (pointer slot 0) lives with the
// serial kept in work slot 0: false once the parent has ended or its record went
// to another task.
bool ushumgallu_parent_alive(Task* t);

// ---- the attacks ----

// The orb's and the bomb's slots: the creature in ptrs[0], its serial in work[1].
enum : int {
    USHUMGALLU_SHOT_WORK_COUNT = 0,   // the orb's flight frames
    USHUMGALLU_SHOT_WORK_SERIAL = 1,
    USHUMGALLU_SHOT_WORK_TARGET = 2,  // the bomb's column flag
    USHUMGALLU_SHOT_FLOAT_SPEED = 1,  // floats[0] is the fireball's direction
    USHUMGALLU_SHOT_FLOAT_SCALE = 2,
    USHUMGALLU_SHOT_FLOAT_SPIN = 3,
    USHUMGALLU_SHOT_FLOAT_GROWTH = 4,  // the fireball's
    USHUMGALLU_SHOT_FLOAT_HEADING = 4,  // the orb's (degrees) and the bomb's (radians)
    USHUMGALLU_SHOT_FLOAT_LANDING_X = 5,
};

// The orb's and the bomb's states.
enum : int32_t {
    USHUMGALLU_CHARGING = 0,
    USHUMGALLU_ORB_FLYING = 1,
    USHUMGALLU_ORB_LEFT = 2,  // the creature went while it charged: it fades in place
    USHUMGALLU_BOMB_FALLING = 1,
    USHUMGALLU_BOMB_LANDED = 2,
    USHUMGALLU_BOMB_MARKING = 3,
    USHUMGALLU_SHOT_FADING = 4,
};

// The spawn place of the next child at the tail's tip (the creature's own place
// without a tail).
void ushumgallu_tail_tip(AnimInstance* tail, Task* creature);
void ushumgallu_fire_breath(AnimInstance* head, Task* creature);
void ushumgallu_fire_orb(AnimInstance* tail, Task* creature);
void ushumgallu_fire_bomb(AnimInstance* tail, Task* creature);
// The bomb's column: the player's screen x cut to 20 against the bomb's own
// screen x, then a marked column dodged by the side's rule (flags from `first`).
int32_t ushumgallu_bomb_column(float player_x, float bomb_screen_x, int32_t side, int32_t first);

// Int arguments side, speed level, damage; float argument the direction (radians).
void ushumgallu_breath_create(Task* t);
bool ushumgallu_breath_update(Task* t);
void ushumgallu_breath_post_update(Task* t);
void ushumgallu_breath_draw(Task* t);

// Int arguments side, speed level, life, damage; pointer argument the creature.
void ushumgallu_orb_create(Task* t);
bool ushumgallu_orb_update(Task* t);
void ushumgallu_orb_post_update(Task* t);
void ushumgallu_orb_draw(Task* t);

// Int arguments side, speed level, life, damage, the first column flag; pointer
// argument the creature.
void ushumgallu_bomb_create(Task* t);
bool ushumgallu_bomb_update(Task* t);
void ushumgallu_bomb_post_update(Task* t);
void ushumgallu_bomb_draw(Task* t);

// The orb's and the bomb's after-hit.
bool ushumgallu_charge_hit(Task* t);
