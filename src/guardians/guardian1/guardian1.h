// The guardian of slot 1: a walking colossus of five models moving in step. The
// body owns the one state machine and writes its limbs' sequences, keys, states
// and x; the limbs (list 4) run before the body (list 15), so they act on the
// orders of the frame before. Game thread only.
//
// Body (list 15, made by the guardian-room controller):
//   ints[0] level (tempo 1.5 - 0.25 level), [1] life, [2] contact damage of the
//   body, the slamming arm and the legs, [3..5] orb speed, damage, growth,
//   [6] the arm's other contact damage, [7] the armoured phase's lowest life,
//   [8] tempo after the phase change in percent, [9] [10] thrown weapon speed
//   and damage, [11] [12] game flag and its value at the intro, [13] rock damage,
//   [14] debris damage
//   ptrs[0] body model (set 213), [1] left arm, [2] weapon arm, [3] left leg,
//   [4] right leg, [5] the hit proxy, [6] the defeat mark, then the victory's
//   player action
//   work[0] frames in the wait or state, [1] lead 0/1, [2] phase 0 armoured,
//   1 threshold reached, 2 exposed, [3] glow variant, [4] glow alpha, [5] pulse
//   direction, [6] idle frames between decisions, [7] last action (the phase
//   change's step in state 6), [8] variant flip counter, [9] [10] the top and the
//   plate solid once the player was clear, [11] defeat request, [12] plate flash,
//   [13] first landing of the collapse; [14..17] the limbs' serials, [18] the
//   proxy's, [19] pointer 6's
//   floats[0] tempo, [1] [2] rightward walk speeds, [3] [4] leftward, [5] [6]
//   the falling plate's screen position, [8] [9] the glow's offset
//   anim_seq the stance sequence the body returns to
//
// Limbs: ptrs[0] the body, [1] the model; work[1] the body's serial.
//   Left arm: work[0] collapse frames, [2] phase-2 flag, [3..5] glow variant,
//   alpha, direction, [8] variant flip counter, [9] platforms armed.
//   Weapon arm (the body reads and writes): work[2] glow and weapon stage,
//   [4] glow alpha, [7] the cannon's hold flag; floats[0] tempo, [3] the
//   weapon's aim; ptrs[2] the weapon model; anim_seq its cannon sequence.
//   Legs: work[13] first landing of the collapse.
#pragma once
#include <cstdint>

struct AnimInstance;
struct AnimPartState;
struct SubSlot;
struct Task;

enum : uint16_t {
    GUARDIAN1_SET_BODY = 213,
    GUARDIAN1_SET_ARM_WEAPON = 214,
    GUARDIAN1_SET_ARM_LEFT = 215,
    GUARDIAN1_SET_LEG_RIGHT = 216,
    GUARDIAN1_SET_LEG_LEFT = 217,
    GUARDIAN1_SET_WEAPON = 218,
};

enum : int {
    // Body states.
    GUARDIAN1_STANCE = 0,
    GUARDIAN1_WALK_RIGHT = 1,
    GUARDIAN1_WALK_LEFT = 2,
    GUARDIAN1_SLAM_SHORT = 3,
    GUARDIAN1_SLAM_LONG = 4,
    GUARDIAN1_WEAPON_ATTACK = 5,
    GUARDIAN1_PHASE_CHANGE = 6,
    GUARDIAN1_CANNON_WAIT = 7,
    GUARDIAN1_DEFEAT = 8,
    GUARDIAN1_DYING = 9,
    GUARDIAN1_COLLAPSE = 10,
    GUARDIAN1_SILHOUETTE = 11,
    GUARDIAN1_BANNER = 12,
    GUARDIAN1_FADE = 13,
    GUARDIAN1_INTRO = 255,
    GUARDIAN1_EMERGE = 256,
    // Limb states the body writes.
    GUARDIAN1_LIMB_FIGHT = 1,
    GUARDIAN1_ARM_SLAM = 2,
    GUARDIAN1_ARMR_AIM = 2,
    GUARDIAN1_ARMR_THROW = 3,
    GUARDIAN1_ARMR_CANNON = 4,
    GUARDIAN1_ARMR_CANNON_FIRED = 5,
    GUARDIAN1_LEG_COLLAPSE = 4,
    GUARDIAN1_LIMB_FREEZE = 8,
    GUARDIAN1_ARM_COLLAPSE = 9,
    // Body slots.
    GUARDIAN1_PTR_MODEL = 0,
    GUARDIAN1_PTR_ARM_LEFT = 1,
    GUARDIAN1_PTR_ARM_WEAPON = 2,
    GUARDIAN1_PTR_LEG_LEFT = 3,
    GUARDIAN1_PTR_LEG_RIGHT = 4,
    GUARDIAN1_PTR_PROXY = 5,
    GUARDIAN1_PTR_MARK = 6,
    GUARDIAN1_WORK_FRAMES = 0,
    GUARDIAN1_WORK_LEAD = 1,
    GUARDIAN1_WORK_PHASE = 2,
    GUARDIAN1_WORK_GLOW_VARIANT = 3,
    GUARDIAN1_WORK_GLOW_ALPHA = 4,
    GUARDIAN1_WORK_GLOW_DIR = 5,
    GUARDIAN1_WORK_IDLE = 6,
    GUARDIAN1_WORK_LAST = 7,
    GUARDIAN1_WORK_GLOW_COUNT = 8,
    GUARDIAN1_WORK_TOP_SOLID = 9,
    GUARDIAN1_WORK_PLATE_SOLID = 10,
    GUARDIAN1_WORK_DEFEAT = 11,
    GUARDIAN1_WORK_FLASH = 12,
    GUARDIAN1_WORK_LANDED = 13,
    GUARDIAN1_WORK_LIMB_SERIAL = 14,  // + limb pointer slot - 1
    GUARDIAN1_WORK_PROXY_SERIAL = 18,
    GUARDIAN1_WORK_MARK_SERIAL = 19,
    GUARDIAN1_FLOAT_TEMPO = 0,
    GUARDIAN1_FLOAT_RIGHT_SPEED = 1,
    GUARDIAN1_FLOAT_RIGHT_LAST = 2,
    GUARDIAN1_FLOAT_LEFT_SPEED = 3,
    GUARDIAN1_FLOAT_LEFT_LAST = 4,
    GUARDIAN1_FLOAT_PLATE_X = 5,
    GUARDIAN1_FLOAT_PLATE_Y = 6,
    GUARDIAN1_FLOAT_GLOW_X = 8,
    GUARDIAN1_FLOAT_GLOW_Y = 9,
    // Limb slots.
    GUARDIAN1_LIMB_PTR_BODY = 0,
    GUARDIAN1_LIMB_PTR_MODEL = 1,
    GUARDIAN1_ARMR_PTR_WEAPON = 2,
    GUARDIAN1_LIMB_WORK_FRAMES = 0,
    GUARDIAN1_LIMB_WORK_SERIAL = 1,
    GUARDIAN1_LIMB_WORK_PHASE = 2,
    GUARDIAN1_LIMB_WORK_GLOW_VARIANT = 3,
    GUARDIAN1_LIMB_WORK_GLOW_ALPHA = 4,
    GUARDIAN1_LIMB_WORK_GLOW_DIR = 5,
    GUARDIAN1_ARMR_WORK_HOLD = 7,
    GUARDIAN1_LIMB_WORK_GLOW_COUNT = 8,
    GUARDIAN1_ARM_WORK_ARMED = 9,
    GUARDIAN1_LEG_WORK_LANDED = 13,
    GUARDIAN1_LIMB_FLOAT_TEMPO = 0,
    GUARDIAN1_ARMR_FLOAT_AIM = 3,
    // Model parts the code reads.
    GUARDIAN1_PART_TOP = 0,
    GUARDIAN1_PART_SHOULDER = 2,
    GUARDIAN1_PART_CORE = 3,
    GUARDIAN1_PART_PLATE = 4,
    GUARDIAN1_PART_GLOW = 5,
    GUARDIAN1_ARM_PART_FIST = 3,
    GUARDIAN1_ARM_PART_SPIKE = 4,
    GUARDIAN1_ARMR_PART_WEAPON = 6,
};

// The floor line of the collapse, a screen row.
constexpr float GUARDIAN1_FLOOR_Y = 440.0f;
// Part 0's box rectangles start this far above the part's centre.
constexpr float GUARDIAN1_TOP_ABOVE = 39.0f;

// ---- body and battle ----
void guardian1_create(Task* t);
bool guardian1_update(Task* t);
bool guardian1_hit(Task* t);
// Walk speeds (floats 1..4) and the idle time (work 6) from the tempo in float 0.
void guardian1_apply_tempo(Task* t);
void guardian1_heavy_landing(Task* t);
void guardian1_light_landing(Task* t);
// Four debris pieces thrown up and slightly right from the part (relative to t).
void guardian1_slam_debris(const AnimPartState* part, Task* t, int32_t damage);

// ---- body boxes and drawing ----
void guardian1_register_hitboxes(Task* t);
void guardian1_draw(Task* t);
// One additive quad of the boss picture at the part: the short form (the body's
// core) or the long form (the arms), in one of two variants.
void guardian1_draw_core_glow(Task* t, const AnimPartState* part, int32_t variant, int32_t alpha, bool long_form);

// ---- defeat and collapse ----
// Every part of the model in the pointer slot stops where it stands; work 0 = 0.
void guardian1_freeze_pose(Task* t, int slot);
void guardian1_limb_freeze_pose(Task* t);
// One falling step of every part of the model in the pointer slot: true when all
// rest on the floor line.
bool guardian1_collapse_step(Task* t, int slot);
// One falling step of one part, v the task's screen y: false only when the part
// already rests on the floor line.
bool guardian1_part_fall_step(Task* t, AnimPartState* part, float v);
void guardian1_part_burst(Task* t, const AnimPartState* part);
void guardian1_part_dust(Task* t, const AnimPartState* part);

// ---- left arm ----
void guardian1_arml_create(Task* t);
bool guardian1_arml_update(Task* t);
void guardian1_arml_register_hitboxes(Task* t);
void guardian1_arml_draw(Task* t);
bool guardian1_arml_collapse_step(Task* t);
// The limbs' after-hit, also the thrown weapon's and guardian 5's debris: sound
// 7 when a weapon struck one of its armour boxes (attack result 1). Life is
// never touched and the object always lives on.
bool guardian1_limb_hit(Task* t);

// ---- legs ----
void guardian1_legl_create(Task* t);
void guardian1_legr_create(Task* t);
bool guardian1_leg_update(Task* t);
void guardian1_legl_register_hitboxes(Task* t);
void guardian1_legr_register_hitboxes(Task* t);
void guardian1_leg_draw(Task* t);

// ---- weapon arm ----
void guardian1_armr_create(Task* t);
bool guardian1_armr_update(Task* t);
void guardian1_armr_draw(Task* t);
bool guardian1_armr_collapse_step(Task* t);

// ---- orb (the shared homing shot is in shot.h) ----
enum : int32_t {
    GUARDIAN1_ORB_GROWING = 0,
    GUARDIAN1_ORB_GROWN = 1,
    GUARDIAN1_ORB_LAUNCH = 2,
    GUARDIAN1_ORB_FLYING = 3,
    GUARDIAN1_ORB_ROLLING = 4,
    GUARDIAN1_ORB_FADING = 5,
};
// Pushed by the weapon arm at the tip: ints speed level, damage, growth frames;
// the arm as pointer 0.
void guardian1_orb_create(Task* t);
bool guardian1_orb_update(Task* t);
void guardian1_orb_draw(Task* t);

// ---- thrown weapon ----
enum : int32_t {
    GUARDIAN1_WEAPON_HOMING = 0,
    GUARDIAN1_WEAPON_PULLING_UP = 1,
    GUARDIAN1_WEAPON_AWAY = 2,
    GUARDIAN1_WEAPON_RETURNING = 3,
    GUARDIAN1_WEAPON_END = 4,
};
// Pushed by the cannon at its muzzle: ints speed level, damage; float the
// heading (screen degrees from +x); pointers the body, the arm, the weapon model.
void guardian1_weapon_create(Task* t);
bool guardian1_weapon_update(Task* t);
void guardian1_weapon_register_hitboxes(Task* t);
void guardian1_weapon_draw(Task* t);

// ---- debris and dust cloud ----
// ints[0] 0 a rock, 1 a piece; [1] [2] the damages the landing (rocks, their
// pieces) or the slam (the pieces' table value, the blow's) hands on; floats 0, 1
// a piece's speed.
void guardian1_debris_create(Task* t);
bool guardian1_debris_update(Task* t);
void guardian1_debris_register_hitboxes(Task* t);
bool guardian1_debris_hit(Task* t);
void guardian1_debris_draw(Task* t);
// Pushed: the left leg as pointer 0; at the spawn position. 120 puffs in one pool.
void guardian1_dust_cloud_create(Task* t);
bool guardian1_dust_cloud_update(Task* t);
void guardian1_dust_cloud_draw(Task* t);
void guardian1_dust_puff_init(SubSlot* s);
bool guardian1_dust_puff_update(SubSlot* s);
