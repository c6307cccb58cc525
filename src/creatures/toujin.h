// The toujin (object type 98): a walker that guards its upper body. It walks
// to and fro; seeing the player ahead at about its height with nothing solid
// between, it winds up (a glowing spark gathers at its hand) and throws volleys
// of shots. Blows on its upper body are parried: from the front it recoils and
// is stunned, from behind it turns round; only blows on its feet, and blows from
// the front while it winds up or throws, do damage. Drawn from animation set 78
// on system texture 2: cells 0..5 walking (5 also turning), 6 and 7 winding up,
// 8 throwing, 9..11 recoiling and getting up, 12..16 turning after a blow from
// behind, 17 defeated, 18..20 the shot; the cells face left, mirrored when it
// faces right. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength
// level s (from 0: walk speed (s + 1) x 0.35, cell delay 8 - s); p3 life; p4
// contact damage; p5 the drop's flag; p6 the shots' level (from 0: speed
// (p6 + 1) x 1.35, cell delay 5 - p6); p7 shots a volley; p8 updates between a
// volley's shots (one follows once a counter passes it); p9 the shots' damage.
//
// Shot creation arguments: ints facing right, level, damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    TOUJIN_SET = 78,
    TOUJIN_WORK_DELAY = 2,
    TOUJIN_WORK_WAIT = 3,     // updates stunned, shots thrown
    TOUJIN_WORK_PHASE = 4,
    TOUJIN_WORK_GLOW = 5,     // the spark's alpha
    TOUJIN_WORK_FLICKER = 6,
    TOUJIN_FLOAT_WALK = 0,
    TOUJIN_CELL_DEAD = 17,
    // Shot slots.
    TOUJIN_SHOT_WORK_DELAY = 2,
    TOUJIN_SHOT_FLOAT_SPEED = 0,
};

enum : int32_t {
    TOUJIN_WALKING = 0,
    TOUJIN_TURNING = 1,
    TOUJIN_WINDING_UP = 2,
    TOUJIN_THROWING = 3,
    TOUJIN_RECOILING = 4,
    TOUJIN_TURNING_ROUND = 5,
    TOUJIN_STUNNED = 6,
    TOUJIN_GETTING_UP = 7,
    TOUJIN_DYING = 8,
};

void toujin_create(Task* t);
bool toujin_update(Task* t);
void toujin_post_update(Task* t);
bool toujin_hit(Task* t);
void toujin_draw(Task* t);
// The player ahead of it, about its height ((y - 8) - py strictly within 30),
// with no terrain in a 20 px high strip between from 10 px below its top.
bool toujin_sees_player(Task* t);

void toujin_shot_create(Task* t);
bool toujin_shot_update(Task* t);
void toujin_shot_post_update(Task* t);
void toujin_shot_draw(Task* t);
