// Ghosts (animation set 18 "ghost" on the area picture), drawn in front of the
// room and bobbing as they float.
//
// The ghost spawner (object type 31) is invisible: while its placement's
// conditions hold it sends a roaming ghost every p0 + 2 frames while fewer than
// p1 of them live; p2..p6 are handed on as the roamer's ints 0..4.
//
// A roaming ghost fades in at a spot on the screen's side away from the player,
// drifts toward the player with a coarse steering, fades out near the edge it
// heads for or at the end of its lifetime, hides and comes back elsewhere. Its
// ints: 1 speed level L (also the drop kind), 2 life, 3 contact damage (also the
// drop flag). Killed, it runs its spawner's actions once and fades out under a
// growing glow. In fields 19..21 it has another look (cells 360 right and 240
// down, alpha blended) that (de)materialises in three pictures and dies through
// the defeat effect.
//
// The wandering ghost (object type 36) flies at a target point of the screen
// (ints 0, 1), fades in to half, fades out within 80 px of it and ends with
// life 0. Started off the screen it counts toward its parent (pointer 0: work
// slot 1 of the parent loses 1 as it ends). Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    GHOST_SET = 18,
    GHOST_CELL_DEAD = 3,
    // The spawner.
    GHOST_SPAWNER_WORK_COUNT = 0,
    GHOST_SPAWNER_WORK_LIVE = 1,
    // A roaming ghost.
    GHOST_WORK_TIME = 0,      // frames since it came into view (since it vanished, hidden)
    GHOST_WORK_SPAN = 1,      // its lifetime flying, its wait hidden
    GHOST_WORK_SPAWNER_SERIAL = 2,
    GHOST_WORK_PICTURE = 3,   // picture timer
    GHOST_WORK_CHANGE = 4,    // the other look's (de)materialising steps
    GHOST_WORK_OTHER_LOOK = 5,
    GHOST_WORK_SHOWN = 6,     // other look: 0 hidden, 1 changing, 2 shown (after a kill: still to release)
    GHOST_WORK_COPY_ALPHA = 15,
    GHOST_PTR_PARENT = 0,
    GHOST_FLOAT_PHASE = 0,
    GHOST_FLOAT_BOB = 1,
    GHOST_FLOAT_SPEED = 2,
    GHOST_FLOAT_HEADING = 3,
    GHOST_FLOAT_TOWARD = 4,   // the direction to the player at the last steering
    GHOST_FLOAT_VX = 5,
    GHOST_FLOAT_VY = 6,
    GHOST_FLOAT_TO_X = 7,     // wandering: target minus screen position
    GHOST_FLOAT_TO_Y = 8,
    GHOST_FLOAT_COPY_SCALE = 15,
    GHOST_FLOAT_SHIFT_U = 16,
    GHOST_FLOAT_SHIFT_V = 17,
    // A wandering ghost.
    GHOST_WORK_COUNTED = 10,  // 1: started off the screen, counts toward its parent
    GHOST_WORK_PARENT_SERIAL = 11,
    GHOST_PARENT_WORK_ARRIVING = 1,  // the parent's count of ghosts still on their way
};

enum : int32_t {
    GHOST_SPAWNER_ACTIVE = 0,
    GHOST_SPAWNER_PAUSED = 1,
};

enum : int32_t {
    GHOST_COMING = 0,
    GHOST_FLYING = 1,
    GHOST_VANISHING = 2,
    GHOST_HIDDEN = 3,
    GHOST_DYING = 4,
    GHOST_ENDING = 5,  // after a kill in the other look
};

enum : int32_t {
    GHOST_APPROACHING = 0,
    GHOST_FADING_OUT = 1,
    GHOST_ARRIVED = 2,
};

void ghost_spawner_create(Task* t);
bool ghost_spawner_update(Task* t);

void ghost_roamer_create(Task* t);
bool ghost_roamer_update(Task* t);
bool ghost_roamer_hit(Task* t);
void ghost_roamer_post_update(Task* t);
void ghost_roamer_alt_post_update(Task* t);
void ghost_roamer_alt_draw(Task* t);
void ghost_roamer_destroy(Task* t);
// The spot on the side away from the player about the base point (a screen
// point), and the heading and facing toward the player.
void ghost_roamer_pick_spot(Task* t, float base_x, float base_y);
void ghost_roamer_steer(Task* t);

void ghost_create(Task* t);
bool ghost_update(Task* t);
void ghost_draw(Task* t);
// The dying glow: the body's square picture at (u, v) of the sprite's sheet at
// the body's alpha, under a copy grown by copy_scale about its centre at
// copy_alpha; additive, shifted down by the bob.
void ghost_glow_draw(Task* t, float u, float v, float size, float copy_scale, int32_t copy_alpha, float bob);
// Moves by the velocity, held in 0..600 x 20..420 of the screen; true near the
// edge it heads for.
bool ghost_move_in_screen(Task* t);
