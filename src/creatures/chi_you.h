// Chi-you (object type 97): a large jointed creature holding the right part of
// a screen, throwing copies of the player's sub-weapons. Game thread only.
//
// It is drawn as a model animation of set 125 ("anime/chi-you.mdd") kept in
// pointer slot 0; two hit proxies follow it (pointer slot 1 the head's, slot 2
// the guard's) and the object it holds before a throw is in slot 3. It idles,
// walks in heavy steps that shake the screen, and throws: an attack kind other
// than the arc blade is only chosen while the player holds its sub-weapon item.
// Only the head takes damage, and only while it walks, attacks or staggers;
// elsewhere a blow on the head makes it flinch, and blows on its guard pile up
// until an idle chi-you staggers. A player low on the screen is held left of it.
// Its defeat ends a walking step first, then burns it away.
//
// Placement parameters: p0 first drop's amount, p1 its kind, p2 strength level
// c (pace 1.5 - 0.25 c, steps (c + 1) x 1.85 and 0.75 of that, recovery 10 - 2 c
// frames), p3 life, p4 contact damage, p5 the second drop's value, p6..p10 the
// damage of the arc blade, spinning blade, rolling ball, returning blade and
// bomb, p11 the far shot's, p12 the guard's threshold.
//
// Its bomb's explosion: 13 particles (8 without item 47) in a pool in pointer
// slot 0, drawn and ended as the sub-weapons' explosion is; a square box that
// hurts the player on its first 21 updates (108 px of value 16 with item 47,
// else 84 px of value 8). Its int argument 0 stays 0, so its end gives back no
// sub-weapon's live count.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    CHI_YOU_SET = 125,
    CHI_YOU_PART_HEAD = 2,
    CHI_YOU_PART_GUARD = 14,
};

// Sequences of the set.
enum : uint16_t {
    CHI_YOU_SEQ_IDLE = 0,
    CHI_YOU_SEQ_FLINCH = 1,
    CHI_YOU_SEQ_WALK_RIGHT = 2,
    CHI_YOU_SEQ_WALK_LEFT = 3,
    CHI_YOU_SEQ_ATTACK = 4,  // the arc blade's, and every kind whose item is missing
    CHI_YOU_SEQ_FAR_SHOT = 9,
    CHI_YOU_SEQ_DYING = 10,
};

enum : int32_t {
    CHI_YOU_IDLE = 0,
    CHI_YOU_WALK_LEFT = 1,
    CHI_YOU_WALK_RIGHT = 2,
    CHI_YOU_FLINCH = 3,
    CHI_YOU_ATTACK = 4,
    CHI_YOU_FAR_SHOT = 5,
    CHI_YOU_STAGGER = 6,
    CHI_YOU_DYING = 7,
    CHI_YOU_BURNING = 8,
};

enum : int {
    CHI_YOU_PTR_MODEL = 0,
    CHI_YOU_PTR_HEAD = 1,
    CHI_YOU_PTR_GUARD = 2,
    CHI_YOU_PTR_HELD = 3,
};

enum : int {
    CHI_YOU_WORK_TIMER = 0,
    CHI_YOU_WORK_SUB = 1,
    CHI_YOU_WORK_KIND = 2,    // attack kind 0..5 (5: the far shot)
    CHI_YOU_WORK_ARMOUR = 3,  // guard damage taken; 255 marks the defeating blow
    CHI_YOU_WORK_RECOVERY = 4,
    CHI_YOU_WORK_SLOTS = 5,
};

enum : int {
    CHI_YOU_FLOAT_PACE = 0,
    CHI_YOU_FLOAT_RIGHT_STEP = 1,
    CHI_YOU_FLOAT_LEFT_STEP = 2,
    CHI_YOU_FLOAT_SLOTS = 3,
};

// Attack kinds and the sub-weapon items that allow them.
enum : int32_t {
    CHI_YOU_KIND_ARC_BLADE = 0,
    CHI_YOU_KIND_SPIN_BLADE = 1,  // item 8
    CHI_YOU_KIND_ROLL_BALL = 2,   // item 9
    CHI_YOU_KIND_BOMB = 3,        // item 12
    CHI_YOU_KIND_RETURN_BLADE = 4,  // item 13
    CHI_YOU_KIND_FAR_SHOT = 5,    // item 15
};

// What a decision at idle key 1 chose: the state, the attack kind and the
// sequence it restarts at.
struct ChiYouChoice {
    int32_t state, kind;
    uint16_t sequence;
};
// A walk from chi-you's screen x `d` and its middle less the player's `v`
// (a draw of ten only where neither decides).
ChiYouChoice chi_you_walk_decision(float d, float v);
// An attack (or a walk right for a player right of its middle) from `v`, with a
// draw of five for the kind unless the player is far.
ChiYouChoice chi_you_attack_decision(float v);

void chi_you_create(Task* t);
bool chi_you_update(Task* t);
bool chi_you_hit(Task* t);
void chi_you_post_update(Task* t);
void chi_you_draw(Task* t);

// Its bomb (attack kind 3): int arguments the part that carries it and its
// damage (unused: its box hurts nobody), pointer argument chi-you. Held on the
// part, turned with it, until chi-you lets go (state 1); then it flies as the
// player's bomb does, from (-3.2, -5), its fuse lit by a rest on a side or flat
// and still, and explodes when the fuse burns down, when a blow strikes it, at a
// ceiling, or when chi-you ends while holding it. It runs through the time stop.
enum : int {
    CHI_YOU_ATTACK_PTR_PARENT = 0,
    CHI_YOU_ATTACK_WORK_PARENT_SERIAL = 8,
    // Float words besides the sub-weapons' own (speed 6, vertical or fall speed 7).
    CHI_YOU_ATTACK_FLOAT_ROLL = 8,        // the rolling ball's count of frames on a floor
    CHI_YOU_ATTACK_FLOAT_PREV_X = 9,      // the rolling ball's position of the last frame
    CHI_YOU_ATTACK_FLOAT_PREV_Y = 10,
    CHI_YOU_ATTACK_FLOAT_HEADING = 12,    // the arc blade's heading (degrees, 0 right, 90 down)
    CHI_YOU_ATTACK_FLOAT_NOW_SPEED = 13,  // the returning blade's current speed
};
void chi_you_bomb_create(Task* t);
bool chi_you_bomb_update(Task* t);
bool chi_you_bomb_hit(Task* t);

// Its spinning blade: int arguments the carrying part and its damage, pointer
// argument chi-you. Held on the part until let go, it flies left at 7.8 a frame
// (5.2 without item 47) spinning; at a wall or the shield it throws a fan,
// slows to 0.35 of its speed and falls harmless, fading; a blow on the player
// ends it.
bool chi_you_spin_blade_update(Task* t);
void chi_you_spin_blade_create(Task* t);

// Its arc blade: int arguments the carrying part and its damage, pointer
// argument chi-you. Drawn from chi-you's own cells 39..42, it fades in while
// held; let go, it heads 310 degrees and turns down (or 110 and turns up, by a
// draw of two) 3.78 degrees a frame at 7.8, sweeping an arc, then flies straight
// off the screen. Blocked or hurting, it fades over 17 frames flying on.
void chi_you_arc_blade_create(Task* t);
bool chi_you_arc_blade_update(Task* t);

// Its rolling ball: int arguments the carrying part and its damage, pointer
// argument chi-you. It rolls and falls from the hand even while held; let go it
// rolls left at 2.9 (2.3 without item 47), landing with a thud and a fan and
// now and then throwing a glow spark back; it takes 3 blows (2). At a wall or
// the shield it throws a fan and rolls back to the right, falling and fading.
void chi_you_roll_ball_create(Task* t);
bool chi_you_roll_ball_update(Task* t);

// Its returning blade: int arguments the carrying part and its damage, pointer
// argument chi-you. It flies left at 7 (5 without item 47), slowing, tracking
// the player's height; at the screen's left edge it waits until its speed runs
// out, then comes back right, speeding up. A block or a wall turns it back; a
// second block, or a wall on the way back, ends it. It takes 255 blows (5).
void chi_you_return_blade_create(Task* t);
bool chi_you_return_blade_update(Task* t);

// Its far shot: int arguments 0 and its damage, pointer argument chi-you. It
// flies left at 17.8 a frame (12.2 without item 47) and bursts 20 px from the
// screen's left edge or where it is blocked; its burst shows cells 7, 8 and 9
// of the sub-weapon set for 3 updates each.
void chi_you_far_shot_create(Task* t);
bool chi_you_far_shot_update(Task* t);
void chi_you_far_shot_burst_create(Task* t);
bool chi_you_far_shot_burst_update(Task* t);
// Shared by the thrown objects and the far shot.
bool chi_you_attack_hit(Task* t);
void chi_you_attack_post_update(Task* t);
void chi_you_glow_shot_draw(Task* t);

void chi_you_bomb_explosion_create(Task* t);
