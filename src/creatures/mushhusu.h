// The mushhusu (object type 142): a huge model creature of set 157 with a back
// part of set 202 that the body drives in step. It stands, breathes, takes one
// heavy step toward +x each time its life falls below 80 % and below 40 %, and
// attacks in turn with a spray of spit blobs and a beam of fast orbs, each wound
// up by a flickering glow. Only its head can be hurt (through a follower); the
// rest deflects weapons, hurts on contact and stands as a solid wall. Defeated,
// it collapses, dissolves and pays out under the item-63 rule. Its back part,
// blobs and orbs live in this file too. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 first drop's kind, p2 speed
// level s (time factor f = 1.75 - 0.25 (s + 1)), p3 life, p4 contact damage, p5
// the second drop's value, p6 blob speed level, p7 blob damage, p8 orb damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MUSHHUSU_SET = 157,
    MUSHHUSU_SET_BACK = 202,
    MUSHHUSU_PART_HEAD = 9,
    MUSHHUSU_PART_GLOW = 30,  // drawn only during the beam
    MUSHHUSU_BODY_PARTS = 30,
    MUSHHUSU_CELL_BLOB = 40,  // 40..42
    MUSHHUSU_CELL_ORB = 43,
};

// Sequences, alike in both instances.
enum : uint16_t {
    MUSHHUSU_SEQ_IDLE_A = 0,
    MUSHHUSU_SEQ_STEP_A = 1,
    MUSHHUSU_SEQ_IDLE_B = 2,
    MUSHHUSU_SEQ_STEP_B = 3,
    MUSHHUSU_SEQ_SPIT = 4,  // + stance
    MUSHHUSU_SEQ_REAR = 6,  // + stance
    MUSHHUSU_SEQ_BEAM = 8,
    MUSHHUSU_SEQ_COLLAPSE = 9,
};

enum : int32_t {
    MUSHHUSU_IDLE = 0,
    MUSHHUSU_STEP = 1,
    MUSHHUSU_WIND_UP = 2,
    MUSHHUSU_SPIT = 3,
    MUSHHUSU_REAR = 4,
    MUSHHUSU_BEAM = 5,
    MUSHHUSU_COLLAPSING = 6,
    MUSHHUSU_DISSOLVING = 7,
};

// The body's slots (anim_seq holds the sequence L chosen for the next change).
enum : int {
    MUSHHUSU_PTR_MODEL = 0,
    MUSHHUSU_PTR_BACK = 1,
    MUSHHUSU_PTR_PROXY = 2,
    MUSHHUSU_FLOAT_PACE = 0,
    MUSHHUSU_FLOAT_STEP_SPEED = 1,  // 1..4: keys 0 and 1 of sequence 1, then of sequence 3
    MUSHHUSU_FLOAT_GLOW = 5,
    MUSHHUSU_FLOAT_GLOW_TURN = 6,
    MUSHHUSU_FLOAT_GLOW_DIRECTION = 7,
    MUSHHUSU_FLOAT_SLOTS = 8,
    MUSHHUSU_WORK_COUNTER = 0,
    MUSHHUSU_WORK_STANCE = 1,
    MUSHHUSU_WORK_PHASE = 2,
    MUSHHUSU_WORK_STEPS = 3,
    MUSHHUSU_WORK_IDLE_WAIT = 4,
    MUSHHUSU_WORK_ATTACK_TWEEN = 5,
    MUSHHUSU_WORK_GLOW_KIND = 6,  // 255 after the killing blow: the death sound is due
    MUSHHUSU_WORK_GLOW_FALLING = 7,
    MUSHHUSU_WORK_THRESHOLD_1 = 8,
    MUSHHUSU_WORK_THRESHOLD_2 = 9,
    MUSHHUSU_WORK_LAST_ATTACK = 10,
    MUSHHUSU_WORK_BACK_SERIAL = 11,
    MUSHHUSU_WORK_SLOTS = 12,
};

// The blob's slots (ints: speed level, damage; floats[0] the heading, radians).
enum : int32_t {
    MUSHHUSU_BLOB_FLYING = 0,
    MUSHHUSU_BLOB_STUCK = 1,
};
enum : int {
    MUSHHUSU_BLOB_FLOAT_HEADING = 0,
    MUSHHUSU_BLOB_FLOAT_SPEED = 1,
    MUSHHUSU_BLOB_FLOAT_SCALE = 2,
    MUSHHUSU_BLOB_WORK_COUNTER = 0,
    MUSHHUSU_BLOB_WORK_STEP = 1,
    MUSHHUSU_BLOB_WORK_STUCK = 2,
    MUSHHUSU_BLOB_WORK_LINGER = 3,
};

void mushhusu_create(Task* t);
bool mushhusu_update(Task* t);
void mushhusu_post_update(Task* t);
bool mushhusu_hit(Task* t);
void mushhusu_draw(Task* t);
// The attack after the last one (0 none, 1 spit, 2 beam), with a draw below 10
// where one is needed.
int32_t mushhusu_next_attack(int32_t last);

// The back part: float argument the time factor, pointer argument the body.
void mushhusu_back_create(Task* t);
void mushhusu_back_draw(Task* t);

// The shots, launched from the head by the body.
void mushhusu_spit_blob(Task* t);
void mushhusu_fire_beam_orb(Task* t);
// The spray's offset (degrees) for a draw r below 10.
float mushhusu_spit_offset(int32_t r);

void mushhusu_blob_create(Task* t);
bool mushhusu_blob_update(Task* t);
void mushhusu_blob_post_update(Task* t);
void mushhusu_blob_draw(Task* t);

void mushhusu_orb_create(Task* t);
bool mushhusu_orb_update(Task* t);
void mushhusu_orb_post_update(Task* t);
void mushhusu_orb_draw(Task* t);
