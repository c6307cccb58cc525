// The tai-sui (object type 78): a large still mass drawn from model set 123
// ("tai-sui.mdd") with fragments (single cells of the set) at the places of its
// parts 13..33. It takes weapon blows only while a game flag has reached a
// threshold (it glows green while it cannot), throws small shots in upward
// arcs, and after enough weapon damage gathers its fragments, aims them at the
// player and fires them with a fan of aimed shots. Fragments also break away on
// their own, fly off and re-form at home; they never die. Defeated, it gathers
// once more, plays its dying moves, drops its items and sinks under puffs.
// Game thread only.
//
// Parameters: p0 drop amount, p1 drop kind, p2 level L (0..5), p3 life, p4
// contact damage, p5 the orb drop's base value, p6 hit points of each fragment
// and shot, p7 speed level S (also a flying fragment's damage), p8 a shot's
// damage, p9 the flag F, p10 the threshold T.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    TAI_SUI_SET = 123,
    TAI_SUI_FIRST_PART = 13,
    TAI_SUI_LAST_PART = 33,
    TAI_SUI_FRAGMENT_CELL = 9,  // + the fragment's kind
    TAI_SUI_SHOT_CELL = 16,
    TAI_SUI_PTR_MODEL = 0,
    TAI_SUI_WORK_MODE = 2,
    TAI_SUI_WORK_NEXT = 3,
    TAI_SUI_WORK_SHOTS = 4,
    TAI_SUI_WORK_REPORTS = 5,
    TAI_SUI_WORK_STRUCK = 6,
    TAI_SUI_WORK_VULNERABLE = 7,
    TAI_SUI_WORK_COUNTDOWN = 8,
    TAI_SUI_WORK_FRAGMENTS = 9,  // how many fragments were made
    TAI_SUI_WORK_DELAY = 10,     // the shot delay D
    TAI_SUI_WORK_LEVEL = 11,     // L, clamped
    TAI_SUI_FLOAT_TWEEN = 0,
    TAI_SUI_FLOAT_SINK = 1,
    // A fragment.
    TAI_SUI_FRAG_PTR_BODY = 0,
    TAI_SUI_FRAG_WORK_WAIT = 0,
    TAI_SUI_FRAG_WORK_SERIAL = 2,
    TAI_SUI_FRAG_WORK_ANGLE = 3,
    TAI_SUI_FRAG_WORK_TARGET = 4,
    TAI_SUI_FRAG_WORK_STEP = 5,
    TAI_SUI_FRAG_WORK_LAUNCH = 6,
    TAI_SUI_FRAG_WORK_RETURN_WAIT = 7,
    TAI_SUI_FRAG_WORK_LAUNCH_WAIT = 8,
    TAI_SUI_FRAG_WORK_HP = 9,
    TAI_SUI_FRAG_WORK_KIND = 10,
    TAI_SUI_FRAG_FLOAT_HOME_X = 0,
    TAI_SUI_FRAG_FLOAT_HOME_Y = 1,
    TAI_SUI_FRAG_FLOAT_VX = 2,
    TAI_SUI_FRAG_FLOAT_VY = 3,
    // A shot.
    TAI_SUI_SHOT_FLOAT_VX = 0,
    TAI_SUI_SHOT_FLOAT_VY = 1,
    TAI_SUI_SHOT_WORK_ROTATION = 2,
};

// Body modes, which every fragment reads.
enum : int32_t {
    TAI_SUI_IDLE = 0,
    TAI_SUI_GATHER = 1,
    TAI_SUI_FIRE = 2,
    TAI_SUI_DISSOLVE = 3,
};

// Body states.
enum : int32_t {
    TAI_SUI_ACTIVE = 0,
    TAI_SUI_GATHERING = 1,
    TAI_SUI_FIRING = 2,
    TAI_SUI_DYING = 3,
    TAI_SUI_SINKING = 4,
};

// Fragment states.
enum : int32_t {
    TAI_SUI_FRAG_HOME = 0,
    TAI_SUI_FRAG_AIMING = 1,
    TAI_SUI_FRAG_THROWN = 2,
    TAI_SUI_FRAG_FIRED = 3,
    TAI_SUI_FRAG_REFORMING = 4,
    TAI_SUI_FRAG_BROKEN = 5,
};

// Shot states.
enum : int32_t {
    TAI_SUI_SHOT_ARC = 0,
    TAI_SUI_SHOT_AIMED = 1,
    TAI_SUI_SHOT_DOWN = 2,
};

void tai_sui_create(Task* t);
bool tai_sui_update(Task* t);
bool tai_sui_hit(Task* t);
void tai_sui_post_update(Task* t);
void tai_sui_draw(Task* t);
void tai_sui_spawn_fragments(Task* t);
// The fragment kind of a cell by its sheet x.
int32_t tai_sui_fragment_kind(float sheet_x);
void tai_sui_fragment_create(Task* t);
bool tai_sui_fragment_update(Task* t);
bool tai_sui_fragment_hit(Task* t);
void tai_sui_fragment_post_update(Task* t);
void tai_sui_fragment_draw(Task* t);
void tai_sui_fragment_reset(Task* t);
void tai_sui_shot_create(Task* t);
bool tai_sui_shot_update(Task* t);
bool tai_sui_shot_hit(Task* t);
void tai_sui_shot_post_update(Task* t);
void tai_sui_shot_draw(Task* t);
