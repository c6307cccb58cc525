// The umu-dabrutu (object type 132): a large floating creature of animation set
// 160 ("anime/umu_dabrutu.mdd") wrapped in a four-bar glowing aura. While the
// aura is bright weapons only clink off it. It comes out of white, keeps to the
// side of the screen away from the player, dashes at the player three times
// (each dash dims the aura for a while) and then summons four sweeping waves,
// released with a small hop; it hums while they are out. Its body box belongs to
// a follower. Its waves live in this file too. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 its kind, p2 strength level
// s (pace e = 1.75 - 0.25 (s + 1)), p3 life, p4 contact damage, p5 the second
// drop's value, p6..p8 the waves' strength level, life and contact damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    UMU_SET = 160,
    UMU_PTR_MODEL = 0,
    UMU_PTR_PROXY = 2,
    UMU_PART_FACE = 2,   // takes the dying pose at once
    UMU_WAVES = 4,
    UMU_AURA_ROW_U = 544,  // the aura's and the waves' 120 x 40 rows on the area picture
    UMU_AURA_ROW_V = 768,
};

// Work slots (the sequence it heads for is the cell number, anim_seq).
enum : int {
    UMU_WORK_TIMER = 0,
    UMU_WORK_FACING = 1,  // 1 faces right
    UMU_WORK_DASHES = 2,
    UMU_WORK_PHASE = 3,   // of a dash
    UMU_WORK_AURA = 4,    // 0..255: the aura's alpha, bright above 100
    UMU_WORK_AURA_RISING = 5,
    UMU_WORK_AURA_TIMER = 6,
    UMU_WORK_AURA_CELL_TIMER = 7,
    UMU_WORK_AURA_CELL = 8,
    UMU_WORK_SWING = 9,   // 9..12: each aura bar's swing, 1 up
    UMU_WORK_HUM = 13,
    UMU_WORK_RELEASE = 16,  // the waves read it: 1 lets them sweep
    UMU_WORK_WAVES = 17,    // the waves alive, lowered by each wave's end
    UMU_WORK_SLOTS = 18,
};

// Float slots.
enum : int {
    UMU_FLOAT_SPEED = 0,
    UMU_FLOAT_TARGET_X = 1,
    UMU_FLOAT_TARGET_Y = 2,
    UMU_FLOAT_HOP_VX = 3,
    UMU_FLOAT_HOP_VY = 4,
    UMU_FLOAT_ANGLE = 5,  // 5..8: the aura bars' angles, degrees
    UMU_FLOAT_PACE = 9,
    UMU_FLOAT_SLOTS = 10,
};

// States.
enum : int32_t {
    UMU_APPEARING = 0,
    UMU_RESTING = 1,
    UMU_MOVING = 2,
    UMU_DASHING = 3,
    UMU_SUMMONING = 4,
    UMU_SETTLING = 5,
    UMU_DYING = 6,
    UMU_FADING = 7,
};

void umu_dabrutu_create(Task* t);
bool umu_dabrutu_update(Task* t);
bool umu_dabrutu_hit(Task* t);
void umu_dabrutu_post_update(Task* t);
void umu_dabrutu_draw(Task* t);

// The wave: ints strength level, life, contact damage, direction (1 sweeps
// right); pointer the summoner, its serial kept in work[3].
enum : int {
    UMU_WAVE_WORK_CELL_TIMER = 0,
    UMU_WAVE_WORK_CELL = 1,
    UMU_WAVE_WORK_DELAY = 2,
    UMU_WAVE_WORK_SERIAL = 3,
    UMU_WAVE_WORK_SWING = 4,  // 4..9
    UMU_WAVE_FLOAT_SPEED = 0,
    UMU_WAVE_FLOAT_ANGLE = 1,  // 1..6
    UMU_WAVE_BARS = 6,
};
enum : int32_t {
    UMU_WAVE_WAITING = 0,
    UMU_WAVE_SWEEPING = 1,
    UMU_WAVE_FADING = 2,
};
void umu_dabrutu_wave_create(Task* t);
bool umu_dabrutu_wave_update(Task* t);
void umu_dabrutu_wave_post_update(Task* t);
bool umu_dabrutu_wave_hit(Task* t);
void umu_dabrutu_wave_draw(Task* t);
void umu_dabrutu_wave_destroy(Task* t);
