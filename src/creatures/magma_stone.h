// The magma stone spawner (object type 61): unseen, it throws bursts of glowing
// stones up from a span. A stone leaps with a splash, spins, and falls back into
// lava or lands on the ground, where it crumbles into four fragments. Stones and
// fragments hurt and can be struck down; a struck-down stone gives a kind-12
// drop. Set 39 ("magmastone.mdd"). Game thread only.
//
// Placement parameters: p0 the span's width (stones rise between x and x + 2w,
// w = p0 / 2); p1 the wait before each burst; p2 the burst's length (p2 + 1
// stones, at least 2); p3 the frames between its stones; p4 a stone's life; p5
// its contact damage; p6 its drop's value; p7 a fragment's life; p8 its damage;
// p9 its defeat effect's extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MAGMASTONE_SET = 39,
    MAGMASTONE_SOUND_LEAP = 46,
    MAGMASTONE_SOUND_CRUMBLE = 44,
    MAGMASTONE_SOUND_SPLASH = 99,
    MAGMASTONE_SOUND_FRAGMENT_LANDS = 102,
    MAGMASTONE_SOUND_PAYOUT = 8,
    MAGMASTONE_DROP_KIND = 12,
    // The spawner.
    MAGMASTONE_WORK_THROWN = 1,  // stones of this burst after the first
    MAGMASTONE_WORK_HALF_SPAN = 2,
    // Stones and fragments.
    MAGMASTONE_FLOAT_VX = 0,
    MAGMASTONE_FLOAT_VY = 1,
    MAGMASTONE_FLOAT_SPIN = 2,
    MAGMASTONE_WORK_ROTATION = 2,
    MAGMASTONE_WORK_LOOK = 3,     // the stone's cell base: 0, 3 or 6
    MAGMASTONE_WORK_VISIBLE = 4,  // 0 while the stone is above the view
    MAGMASTONE_FIRST_FRAGMENT_CELL = 9,
    MAGMASTONE_STONE_CRUMBLE_CELL = 12,
    MAGMASTONE_STONE_STRUCK_CELL = 13,
    MAGMASTONE_FRAGMENT_CRUMBLE_CELL = 15,
};

enum : int32_t {
    MAGMASTONE_WAITING = 0,
    MAGMASTONE_THROWING = 1,
    MAGMASTONE_FLYING = 0,
    MAGMASTONE_CRUMBLING = 1,
    MAGMASTONE_FADING = 2,
};

void magmastone_create(Task* t);
bool magmastone_update(Task* t);
void magmastone_spawn_stone(Task* t);

void magmastone_stone_create(Task* t);
bool magmastone_stone_update(Task* t);
bool magmastone_stone_hit(Task* t);
void magmastone_stone_post_update(Task* t);
void magmastone_stone_draw(Task* t);

void magmastone_fragment_create(Task* t);
bool magmastone_fragment_update(Task* t);
bool magmastone_fragment_hit(Task* t);
void magmastone_fragment_post_update(Task* t);
void magmastone_fragment_draw(Task* t);
