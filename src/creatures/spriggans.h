// The spriggans (object type 70): a giant of three models (a front body, a head
// on its neck, and a rear body drawn by a second object behind it) that cannot
// be beaten. It stands until the player's weapons have struck it p1 times, then
// roars and takes a last step; later provocations start its head attack, which
// sweeps a beam from its eye across the room once it has seen the player in
// front. After a beam it walks, shaking the ground at each footfall; walked into
// a wall or the screen side, it steps in place until its walk is interrupted and
// then walks no more. Its body is a solid box that carries a standing player.
// Sets 108 ("spriggans_body_f.mdd"), 113 ("spriggans_head.mdd") and 114
// ("spriggans_body_r.mdd"); the eye glow, beam and impact flash are texels of
// the area picture. It ends only when its rear object is gone.
// Game thread only.
//
// Parameters: p0 speed level (pace factor f = 3 / (p0 + 1)); p1 provocations;
// p2 contact damage; p3 beam damage; p4 facing (non-zero: right).
// A beam's ints: damage, facing.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SPRIGGANS_BODY_SET = 108,
    SPRIGGANS_HEAD_SET = 113,
    SPRIGGANS_REAR_SET = 114,
    SPRIGGANS_BEAM_LIST = 16,
    SPRIGGANS_REAR_LIST = 4,
    SPRIGGANS_PTR_BODY = 0,
    SPRIGGANS_PTR_HEAD = 1,
    SPRIGGANS_PTR_BEAM = 2,
    SPRIGGANS_PTR_REAR = 3,
    SPRIGGANS_WORK_TIMER = 0,
    SPRIGGANS_WORK_FACING = 1,
    SPRIGGANS_WORK_PAUSE = 2,
    SPRIGGANS_WORK_BEAM_SERIAL = 3,
    SPRIGGANS_WORK_TARGET_SEEN = 4,
    SPRIGGANS_WORK_REAR_SERIAL = 5,
    SPRIGGANS_WORK_BLOCKED = 6,
    SPRIGGANS_WORK_SLOTS = 7,
    SPRIGGANS_FLOAT_F = 0,
    SPRIGGANS_FLOAT_LIFT = 1,    // 23 / (20 f): the lifting phase of a step
    SPRIGGANS_FLOAT_SWING = 2,   // 3 / f: the swinging phase
    SPRIGGANS_FLOAT_LAST_1 = 3,  // 0.75 / f and 2 / f: the last step after the roar
    SPRIGGANS_FLOAT_LAST_2 = 4,
    SPRIGGANS_FLOAT_DX = 5,      // this frame's x motion
    SPRIGGANS_FLOAT_PREV_X = 6,
    SPRIGGANS_FLOAT_SLOTS = 7,
    // The rear object.
    SPRIGGANS_REAR_PTR_MAIN = 0,
    SPRIGGANS_REAR_PTR_BODY = 1,
    SPRIGGANS_REAR_WORK_MAIN_SERIAL = 0,
    // The beam.
    SPRIGGANS_BEAM_WORK_TIMER = 0,
    SPRIGGANS_BEAM_WORK_IMPACT = 1,  // 0: the beam ends on terrain
    SPRIGGANS_BEAM_WORK_SLOTS = 2,
    SPRIGGANS_BEAM_FLOAT_ANGLE = 0,
    SPRIGGANS_BEAM_FLOAT_LENGTH = 1,
    SPRIGGANS_BEAM_FLOAT_IMPACT_X = 2,
    SPRIGGANS_BEAM_FLOAT_IMPACT_Y = 3,
    SPRIGGANS_BEAM_FLOAT_DIR_X = 4,
    SPRIGGANS_BEAM_FLOAT_DIR_Y = 5,
    SPRIGGANS_BEAM_FLOAT_SLOTS = 6,
};

enum : int32_t {
    SPRIGGANS_STANDING = 0,
    SPRIGGANS_LAST_STEP = 1,
    SPRIGGANS_WALKING = 2,
    SPRIGGANS_HEAD_ATTACK = 3,
    SPRIGGANS_BEAMING = 4,
};

void spriggans_create(Task* t);
bool spriggans_update(Task* t);
void spriggans_post_update(Task* t);
bool spriggans_hit(Task* t);
void spriggans_queue_draw(Task* t);
void spriggans_draw(Task* t);
void spriggans_rear_create(Task* t);
bool spriggans_rear_update(Task* t);
void spriggans_rear_draw(Task* t);
void spriggans_beam_create(Task* t);
bool spriggans_beam_update(Task* t);
void spriggans_beam_post_update(Task* t);
bool spriggans_beam_hit(Task* t);
void spriggans_beam_draw(Task* t);
