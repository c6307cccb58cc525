// The final guardian's last form and what shares its slots: the attack stance,
// its trail and its life orbs. Game thread only.
//
// Last form (list 10, made by the controller at the screen base + (320, 240)):
//   ptrs[0] the controller, [1] body model, [2] tail model, [3] the offspring,
//   [4] hit proxy
//   work[0] frames of the step, [1] the controller's serial, [2] lives spent,
//   [3] the step (in the first stance the travel: 1 right, 2 left, 3 braking,
//   0 standing), [4..6] attack group levels, [7] a spent life not yet settled,
//   [8] hovering on, [9] life orbs on their way (no damage taken while above
//   0), [10] attack group chosen last, [11] idle frames between attacks,
//   [12] base body sequence of the attack, [13] steer the tail this frame,
//   [14] the trail on, [15] the proxy's serial
//   floats[0, 1] x and y as the last update left them, [2, 3] velocity,
//   [4, 5] acceleration, [6] the hover band's top, [7, 8] target, [9] aim
//   anim_seq the wanted body sequence of an attack, a lunge's step or the
//   death pose; corner colours: red the flash, alpha the models' alpha
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t {
    GUARDIAN8_SET_LAST_BODY = 259,  // "b08-5_body"
    GUARDIAN8_SET_LAST_TAIL = 265,  // "b08-5_tail"
};

enum : int {
    GUARDIAN8_LAST_PTR_BODY = 1,
    GUARDIAN8_LAST_PTR_TAIL = 2,
    GUARDIAN8_LAST_PTR_OFFSPRING = 3,
    GUARDIAN8_LAST_PTR_PROXY = 4,
    GUARDIAN8_LAST_WORK_FRAMES = 0,
    GUARDIAN8_LAST_WORK_LIVES = 2,
    GUARDIAN8_LAST_WORK_STEP = 3,
    GUARDIAN8_LAST_WORK_GROUP0 = 4,
    GUARDIAN8_LAST_WORK_GROUP1 = 5,
    GUARDIAN8_LAST_WORK_GROUP2 = 6,
    GUARDIAN8_LAST_WORK_UNSETTLED = 7,
    GUARDIAN8_LAST_WORK_HOVER = 8,
    GUARDIAN8_LAST_WORK_PENDING = 9,
    GUARDIAN8_LAST_WORK_LAST_GROUP = 10,
    GUARDIAN8_LAST_WORK_IDLE = 11,
    GUARDIAN8_LAST_WORK_BASE_SEQUENCE = 12,
    GUARDIAN8_LAST_WORK_STEER = 13,
    GUARDIAN8_LAST_WORK_TRAIL = 14,
    GUARDIAN8_LAST_WORK_PROXY_SERIAL = 15,
    GUARDIAN8_LAST_FLOAT_X = 0,
    GUARDIAN8_LAST_FLOAT_Y = 1,
    GUARDIAN8_LAST_FLOAT_VX = 2,
    GUARDIAN8_LAST_FLOAT_VY = 3,
    GUARDIAN8_LAST_FLOAT_AX = 4,
    GUARDIAN8_LAST_FLOAT_AY = 5,
    GUARDIAN8_LAST_FLOAT_HOVER_LOW = 6,
    GUARDIAN8_LAST_FLOAT_TX = 7,
    GUARDIAN8_LAST_FLOAT_TY = 8,
    GUARDIAN8_LAST_FLOAT_AIM = 9,
};

// ---- the last form ----
bool guardian8_last_form_update(Task* task);
bool guardian8_last_form_hit(Task* task);
void guardian8_last_form_post_update(Task* task);
void guardian8_last_form_draw(Task* task);
void guardian8_last_form_attack_draw(Task* task);
// The hover every stance shares: velocity y grows by the acceleration, which
// flips above the band's top (float 6) and below screen y 300.
void guardian8_last_form_hover(Task* task);
// What ends every update: both models at half scale, x and y kept.
void guardian8_last_form_end_frame(Task* task);

// ---- what it calls ----
bool guardian8_last_form_attack_update(Task* task);
// ptr: the last form.
void guardian8_last_form_trail_create(Task* task);
// The tail of the second and last forms follows the body's part 0.
void guardian8_steer_tail(Task* form);
// ints: side (1 right), kind, damage; ptr: the controller.
void guardian8_strip_wave_create(Task* task);
// ints: delay n (5 n frames), fade step, wander frames; ptr: the parent;
// floats: launch angle, target x, y.
void guardian8_spark_orb_create(Task* task);
// ptr: the last form; int: the kind (the lives spent, 1..7).
void guardian8_life_orb_create(Task* task);
// ptr: the controller.
void guardian8_baby_create(Task* task);
