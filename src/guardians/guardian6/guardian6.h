// The guardian of slot 6: a sorcerer in two forms. Five caster figures draw a
// pentagram, a magic circle opens and the first form fades in from white; it
// casts a fixed cycle of bolt rain, spark fans and pillars until its life
// reaches the threshold, then collapses. Four summoned casters keep the corners
// of the arena. Game thread only.
//
// Body (list 15, made by the guardian-room controller):
//   ints[0] level, [1] life, [2] contact damage, [3], [4] bolt speed class and
//   damage, [5], [6] pillar level and damage, [7], [8] spark speed and damage,
//   [9], [10] orb speed and damage, [11] frames between the circle's volleys,
//   [12] summon delay, [13] life at which the first form ends, [14], [15] the
//   flag set to a byte in the greeting, [16..22] the summoned casters' values
//   ptrs[0] first-form model (set 219), [1] second-form body (220), [2] wing
//   (221), [3] the magic circle, [4] the hit proxy, [5] mark or player action
//   work: see the GUARDIAN6_WORK_* names; [30], [31] the circle's and the
//   proxy's serials
//   floats[0] tempo, [1] the circle's ease, [2], [3] the circle's target,
//   [4], [5] the defeat's speeds, [6] the first form's draw scale, [7] spin
//
// Children: the circle on the body's list; figures, bolts, sparks and orbs on
// the body's list; summoned casters one list above it (list + 1);
// pillars one list below (list - 1).
#pragma once
#include <cstdint>

struct AnimInstance;
struct Task;

enum : uint16_t {
    GUARDIAN6_SET_FIRST = 219,
    GUARDIAN6_SET_BODY = 220,
    GUARDIAN6_SET_WING = 221,
    GUARDIAN6_CELL_PILLAR_GLYPH = 54,
    GUARDIAN6_CELL_PILLAR_FLASH = 55,
    GUARDIAN6_CELL_SEGMENT = 56,
    GUARDIAN6_CELL_PILLAR_MARK = 72,
    GUARDIAN6_CELL_GATE = 73,
};

enum : int {
    // Body states.
    GUARDIAN6_FIGURES = 0,
    GUARDIAN6_PENTAGRAM = 1,
    GUARDIAN6_FADE_IN = 2,
    GUARDIAN6_GREETING = 3,
    GUARDIAN6_IDLE = 4,
    GUARDIAN6_PILLARS = 5,
    GUARDIAN6_BOLT_RAIN = 6,
    GUARDIAN6_SPARKS = 7,
    GUARDIAN6_COLLAPSE = 8,
    GUARDIAN6_COLLAPSED = 9,
    GUARDIAN6_TRANSFORM = 10,
    GUARDIAN6_SECOND_FADE_OUT = 11,
    GUARDIAN6_GLIDE = 12,
    GUARDIAN6_SECOND_FADE_IN = 13,
    GUARDIAN6_CHOOSE_CENTRE = 14,
    GUARDIAN6_CHOOSE_SIDE = 15,
    GUARDIAN6_PILLAR_RAIN = 16,
    GUARDIAN6_ORBS = 17,
    GUARDIAN6_VOLLEYS = 18,
    GUARDIAN6_BROKEN_OFF = 19,
    GUARDIAN6_DEFEAT = 20,
    GUARDIAN6_FLOOR = 21,
    GUARDIAN6_CRAWL = 22,
    GUARDIAN6_DEATH = 23,
    GUARDIAN6_DEATH_FADE = 24,
    GUARDIAN6_VICTORY = 25,
    GUARDIAN6_BANNER = 26,
    GUARDIAN6_END_FADE = 27,
    GUARDIAN6_HOLD = 1010,
    // Pointer slots.
    GUARDIAN6_PTR_FIRST = 0,
    GUARDIAN6_PTR_BODY = 1,
    GUARDIAN6_PTR_WING = 2,
    GUARDIAN6_PTR_CIRCLE = 3,
    GUARDIAN6_PTR_PROXY = 4,
    GUARDIAN6_PTR_MARK = 5,
    // Work slots.
    GUARDIAN6_WORK_TIMER = 0,
    GUARDIAN6_WORK_FORM = 1,     // the intro's step in state 1
    GUARDIAN6_WORK_COUNT = 2,    // arrivals in the intro, the attack count in the first form, the side after
    GUARDIAN6_WORK_BROKEN = 3,
    GUARDIAN6_WORK_CAST_SEQ = 4,
    GUARDIAN6_WORK_CAST_STEP = 5,
    GUARDIAN6_WORK_ATTACK = 6,
    GUARDIAN6_WORK_GLOW = 7,
    GUARDIAN6_WORK_ATTACKING = 8,  // also: the fragments drift in the defeat
    GUARDIAN6_WORK_SHIMMER = 9,
    GUARDIAN6_WORK_DEFEAT_GLOW = 10,
    GUARDIAN6_WORK_FRAGMENTS = 11,
    GUARDIAN6_WORK_ORBS = 13,
    GUARDIAN6_WORK_ORB_GAP = 12,
    GUARDIAN6_WORK_SPEED_STEP = 14,
    GUARDIAN6_WORK_SPEED_LIFE = 15,
    GUARDIAN6_WORK_PATTERN = 16,
    GUARDIAN6_WORK_OCCUPIED = 17,  // 17..20 by spot
    GUARDIAN6_WORK_MARK_SERIAL = 21,  // the mark's, then the player action's
    GUARDIAN6_WORK_SUMMON = 23,       // 23..26 by spot
    GUARDIAN6_WORK_VOICE = 27,
    GUARDIAN6_WORK_VOICE_VOLUME = 28,
    GUARDIAN6_WORK_VOICE_FADES = 29,
    GUARDIAN6_WORK_CIRCLE_SERIAL = 30,
    GUARDIAN6_WORK_PROXY_SERIAL = 31,
    GUARDIAN6_FLOAT_TEMPO = 0,
    GUARDIAN6_FLOAT_EASE = 1,
    GUARDIAN6_FLOAT_TARGET_X = 2,
    GUARDIAN6_FLOAT_TARGET_Y = 3,
    GUARDIAN6_FLOAT_FALL_X = 4,
    GUARDIAN6_FLOAT_FALL_Y = 5,
    GUARDIAN6_FLOAT_SCALE = 6,
    GUARDIAN6_FLOAT_SPIN = 7,
    // Forms (work 1 after the intro).
    GUARDIAN6_FORM_FIRST = 0,
    GUARDIAN6_FORM_ENDED = 1,
    GUARDIAN6_FORM_SECOND = 2,
    GUARDIAN6_FORM_FALLEN = 3,
    // Model parts.
    GUARDIAN6_PART_TRUNK = 0,
    GUARDIAN6_PART_WEAK = 1,
    GUARDIAN6_PART_CAST = 9,
    GUARDIAN6_PART_HEAD = 10,
    GUARDIAN6_PART_HAND = 7,  // of the second form's body
    GUARDIAN6_PART_SPIN = 18,

    // The magic circle.
    GUARDIAN6_CIRCLE_HIDDEN = 0,
    GUARDIAN6_CIRCLE_OPENING = 1,
    GUARDIAN6_CIRCLE_SHRINKING = 4,
    GUARDIAN6_CIRCLE_REAPPEARING = 6,
    GUARDIAN6_CIRCLE_FOLLOWING = 8,
    GUARDIAN6_CIRCLE_FIRING = 9,
    GUARDIAN6_CIRCLE_ENDING = 10,
    GUARDIAN6_CIRCLE_WORK_VOLLEY_TIMER = 0,
    GUARDIAN6_CIRCLE_WORK_VOLLEYS = 5,
    GUARDIAN6_CIRCLE_FLOAT_SPEED = 4,
    GUARDIAN6_CIRCLE_FLOAT_TARGET = 5,
    GUARDIAN6_CIRCLE_PTR_PARENT = 0,
    GUARDIAN6_CIRCLE_WORK_PARENT = 1,

    // Pillars: int 0 the kind.
    GUARDIAN6_PILLAR_DELAYED = 0,
    GUARDIAN6_PILLAR_AT_ONCE = 1,
    GUARDIAN6_PILLAR_SEGMENT = 2,
    GUARDIAN6_PILLAR_WORK_DELAY = 1,
    GUARDIAN6_PILLAR_WORK_WARNING = 2,
    GUARDIAN6_PILLAR_WORK_PULSE = 3,
    GUARDIAN6_PILLAR_WORK_GLOW = 4,
    GUARDIAN6_PILLAR_WORK_PHASE = 5,
    GUARDIAN6_PILLAR_WORK_TOP_SERIAL = 6,
    GUARDIAN6_PILLAR_WORK_BOTTOM_SERIAL = 7,
    GUARDIAN6_PILLAR_FLOAT_OPENING = 0,
    GUARDIAN6_PILLAR_FLOAT_GROWTH = 1,
    GUARDIAN6_PILLAR_FLOAT_TOP = 2,
    GUARDIAN6_PILLAR_FLOAT_BOTTOM = 3,
    GUARDIAN6_PILLAR_FLOAT_HEIGHT = 4,
    GUARDIAN6_SEGMENT_FLOAT_RISE = 0,
    GUARDIAN6_SEGMENT_FLOAT_WOBBLE_RATE = 1,
    GUARDIAN6_SEGMENT_FLOAT_WOBBLE = 2,
    GUARDIAN6_SEGMENT_FLOAT_PHASE = 3,
    GUARDIAN6_SEGMENT_FLOAT_OFFSET = 4,
    GUARDIAN6_SEGMENT_FLOAT_NARROW = 5,
    GUARDIAN6_SEGMENT_FLOAT_TALL = 6,
    GUARDIAN6_SEGMENT_FLOAT_SCALE = 7,

    // Bolts: int 0 the kind (0 gate that fades in, 1 gate at once, 2 segment).
    GUARDIAN6_BOLT_GATE = 0,
    GUARDIAN6_BOLT_GATE_AT_ONCE = 1,
    GUARDIAN6_BOLT_SEGMENT = 2,
    GUARDIAN6_BOLT_WORK_ROTATION = 0,
    GUARDIAN6_BOLT_WORK_SHAPE = 1,
    GUARDIAN6_BOLT_WORK_DIRECTION = 2,
    GUARDIAN6_BOLT_WORK_FADE_STEP = 3,
    GUARDIAN6_BOLT_FLOAT_TARGET_X = 0,
    GUARDIAN6_BOLT_FLOAT_TARGET_Y = 1,
    GUARDIAN6_BOLT_FLOAT_END_X = 2,
    GUARDIAN6_BOLT_FLOAT_END_Y = 3,
    GUARDIAN6_BOLT_FLOAT_BOX = 4,  // x, y, width, height

    // Orbs.
    GUARDIAN6_ORB_FLOAT_TOP = 0,
    GUARDIAN6_ORB_FLOAT_ACCEL = 1,
    GUARDIAN6_ORB_FLOAT_SPEED = 2,
    GUARDIAN6_ORB_FLOAT_HEADING = 3,
};

// ---- body ----
void guardian6_create(Task* task);
bool guardian6_update(Task* task);
bool guardian6_hit(Task* task);
void guardian6_register_hitboxes(Task* task);
void guardian6_draw(Task* task);
void guardian6_release(Task* task);
// The first form's states 3..9, one frame.
void guardian6_first_form(Task* task);
// State 10; false ends the guardian.
bool guardian6_transform(Task* task);
// The hold and states 11..27; false ends the guardian.
bool guardian6_second_form(Task* task);
// The hit that takes the second form's life below 1.
void guardian6_defeat_begin(Task* task);
// States 20..27; false ends the guardian.
bool guardian6_defeat(Task* task);
// The pose of part 9 in key work[5] of cast sequence work[4] made part 9's pose;
// its index in the key, or -1 when the key has none.
int guardian6_select_cast_pose(AnimInstance* model, Task* guardian);

// ---- spawns (positions relative to the screen base unless said) ----
void guardian6_spawn_pillar(Task* guardian, int32_t kind, float x);
void guardian6_spawn_bolt(Task* guardian, int32_t kind, float ax, float ay, float tx, float ty);
// Relative to the anchor.
void guardian6_spawn_spark(Task* guardian, float dx, float dy, int32_t heading);
void guardian6_spawn_orb(Task* guardian);
void guardian6_spawn_figure(Task* guardian, float angle, int32_t variant, int32_t mirror, int32_t heading);

// ---- magic circle ----
void guardian6_circle_create(Task* task);
bool guardian6_circle_update(Task* task);
void guardian6_circle_draw(Task* task);

// ---- pillars ----
void guardian6_pillar_create(Task* task);
bool guardian6_pillar_base_update(Task* task);
void guardian6_pillar_post_update(Task* task);
void guardian6_pillar_draw(Task* task);
bool guardian6_segment_update(Task* task);
void guardian6_segment_draw(Task* task);
// ints (level, count, pillar level, pillar damage).
void guardian6_pillar_rain_create(Task* task);
bool guardian6_pillar_rain_update(Task* task);

// ---- bolts ----
void guardian6_bolt_create(Task* task);
bool guardian6_bolt_gate_update(Task* task);
void guardian6_bolt_gate_draw(Task* task);
bool guardian6_bolt_update(Task* task);
void guardian6_bolt_post_update(Task* task);

// ---- sparks and orbs ----
void guardian6_spark_create(Task* task);
bool guardian6_spark_update(Task* task);
bool guardian6_spark_hit(Task* task);
void guardian6_spark_post_update(Task* task);
void guardian6_spark_draw(Task* task);
void guardian6_orb_create(Task* task);
bool guardian6_orb_update(Task* task);
bool guardian6_orb_hit(Task* task);
void guardian6_orb_post_update(Task* task);
void guardian6_orb_draw(Task* task);
