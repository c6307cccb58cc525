// The hekaton (object type 69): a large floating creature drawn from two looping
// model animations (the body, set 107, and the hand model, set 112) behind a
// turning dark halo. It fades in from a dark silhouette, drifts toward the player
// in bursts, and keeps four hands orbiting it that are flung off along their
// orbit's tangent; a new set follows when all four are gone. Its weapon target
// belongs to a follower, which lets a blow count only once in 15 frames. Defeated
// it turns pale under rising red streaks, drops two items and sinks away
// trembling. Its position is the centre of the body. The hands, their afterimages
// and the streaks live in this file too. Game thread only.
//
// Placement parameters: p1 first drop's kind, p2 speed level S (top drift speed
// (S + 1) x 1.25; the first drop's amount), p3 life, p4 contact damage, p5 the
// second drop's value, p6 the hands' level, p7 each hand's life, p8 each hand's damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HEKATON_SET_BODY = 107,
    HEKATON_SET_HANDS = 112,
    HEKATON_CELL_HAND = 14,  // of the body's set: the flying hand
    HEKATON_HANDS = 4,
    HEKATON_HAND_LIST = 16,
    HEKATON_PTR_BODY = 0,
    HEKATON_PTR_HAND_MODEL = 1,
    HEKATON_PTR_FOLLOWER = 2,
    HEKATON_LAYER = 10,
    HEKATON_LAYER_BEHIND = 5,
    HEKATON_LAYER_FRONT = 15,
};

// Work slots of the body (work[0] is the pattern's timer: the counter).
enum : int {
    HEKATON_WORK_CRUISE = 2,
    HEKATON_WORK_PHASE = 3,
    HEKATON_WORK_HANDS = 4,  // living hands; 100 until the first set is due
    HEKATON_WORK_TREMBLE = 5,
    HEKATON_WORK_SLOTS = 6,
};

// Float slots of the body.
enum : int {
    HEKATON_FLOAT_DIR_X = 0,
    HEKATON_FLOAT_DIR_Y = 1,
    HEKATON_FLOAT_SPEED = 2,
    HEKATON_FLOAT_TOP = 3,
    HEKATON_FLOAT_SINK_X = 4,  // the x it trembles about while sinking
    HEKATON_FLOAT_HALO = 5,    // degrees
    HEKATON_FLOAT_SLOTS = 6,
};

// The drift phases.
enum : int32_t {
    HEKATON_WAITING = 0,
    HEKATON_ACCELERATING = 1,
    HEKATON_BRAKING = 2,
};

// States of the body.
enum : int32_t {
    HEKATON_FADING_IN = 0,
    HEKATON_ACTIVE = 1,
    HEKATON_STRUCK_DOWN = 2,
    HEKATON_PALING = 3,
    HEKATON_SINKING = 4,
};

// The hand's slots: the body in ptrs[0] and its serial in work[0]; ints[0] its index.
enum : int {
    HEKATON_HAND_WORK_ORBIT_DIR = 1,
    HEKATON_HAND_WORK_TURN = 2,  // the cell's turn, whole degrees
    HEKATON_HAND_WORK_ORBIT_TIME = 3,
    HEKATON_HAND_WORK_DAMAGE = 4,
    HEKATON_HAND_WORK_SLOTS = 5,
    HEKATON_HAND_FLOAT_A = 0,
    HEKATON_HAND_FLOAT_B = 1,
    HEKATON_HAND_FLOAT_ORBIT_SPEED = 2,
    HEKATON_HAND_FLOAT_TILT_SPEED = 3,
    HEKATON_HAND_FLOAT_SPEED = 4,
    HEKATON_HAND_FLOAT_TOP = 5,
    HEKATON_HAND_FLOAT_DIR_X = 6,
    HEKATON_HAND_FLOAT_DIR_Y = 7,
    HEKATON_HAND_FLOAT_SLOTS = 8,
};

// States of the hand.
enum : int32_t {
    HEKATON_HAND_ORBITING = 0,
    HEKATON_HAND_FLYING = 1,
    HEKATON_HAND_FADING = 2,
};

// The streaks' slots: the body in ptrs[0], its serial in work[0]; floats 0..2 the
// heights.
enum : int {
    HEKATON_STREAKS_FLOAT_H0 = 0,
};

void hekaton_create(Task* t);
bool hekaton_update(Task* t);
bool hekaton_hit(Task* t);
void hekaton_register_hitboxes(Task* t);
void hekaton_draw(Task* t);
// Steps both models (each loops through sequence 0) and turns the halo.
void hekaton_step_models(Task* t);

void hekaton_hand_create(Task* t);
bool hekaton_hand_update(Task* t);
bool hekaton_hand_hit(Task* t);
void hekaton_hand_register_hitboxes(Task* t);
void hekaton_hand_draw(Task* t);
void hekaton_hand_destroy(Task* t);

void hekaton_afterimage_create(Task* t);
bool hekaton_afterimage_update(Task* t);
void hekaton_afterimage_draw(Task* t);

void hekaton_streaks_create(Task* t);
bool hekaton_streaks_update(Task* t);
void hekaton_streaks_draw(Task* t);
// One flat quad 2 px wide from (x, y) down by the height, in the colour (alpha, red, 0, 0).
void hekaton_draw_streak(float x, float y, float depth, float height, uint8_t red, uint8_t alpha);
