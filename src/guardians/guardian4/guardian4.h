// The guardian of slot 4: a creature that rises from the bottom of an endless
// shaft. The controller makes the shaft; the shaft scrolls two copies of the
// shaft's room downward and wraps them, and makes the walls, the backdrop, eight
// breakable ledges and the body. The body waits with its eye shut until its lid
// hands hold it open, then reaches with its hand or charges and fires a beam.
// Game thread only.
//
// Every object of the fight carries the gate's 32 ints p0..p31 where it holds
// them (controller, shaft, body): p0 level, p1 body life, p2 contact damage, p3
// target scroll speed in thousandths of a pixel, p4..p7 the tentacles', p8/p9
// the spores', p10/p11 the hand shots', p12 charge frames, p13 beam damage,
// p14/p15 the lid hands' life and contact damage, p16/p17 a flag and its value,
// p18 the life below which phase 2 starts, p19 phase 2's tempo percentage.
#pragma once
#include <cstdint>

struct SubSlot;
struct Task;

enum : uint16_t {
    GUARDIAN4_SET_REAR = 250,
    GUARDIAN4_SET_CENTRE = 251,
    GUARDIAN4_SET_FRONT = 252,
    GUARDIAN4_SET_TENTACLE = 253,
    GUARDIAN4_SET_HAND = 254,
};

enum : int {
    // Rooms of the guardian map.
    GUARDIAN4_ROOM_SHAFT = 1,
    GUARDIAN4_ROOM_WALLS = 2,
    GUARDIAN4_ROOM_BACKDROP_FIRST = 3,  // 3..7
    GUARDIAN4_ROOM_BACKDROP_LAST = 7,

    GUARDIAN4_INT_LEVEL = 0,
    GUARDIAN4_INT_LIFE = 1,
    GUARDIAN4_INT_CONTACT = 2,
    GUARDIAN4_INT_SPEED = 3,
    GUARDIAN4_INT_SPORE_FIRST = 8,
    GUARDIAN4_INT_SHOT_FIRST = 10,
    GUARDIAN4_INT_CHARGE = 12,
    GUARDIAN4_INT_BEAM = 13,
    GUARDIAN4_INT_LID_LIFE = 14,
    GUARDIAN4_INT_LID_CONTACT = 15,
    GUARDIAN4_INT_FLAG = 16,
    GUARDIAN4_INT_FLAG_VALUE = 17,
    GUARDIAN4_INT_PHASE2_LIFE = 18,
    GUARDIAN4_INT_PHASE2_TEMPO = 19,

    // Controller.
    GUARDIAN4_CTL_PTR_SHAFT = 0,
    GUARDIAN4_CTL_WORK_SHAFT_SERIAL = 1,
    GUARDIAN4_CTL_WAIT = 0,
    GUARDIAN4_CTL_FIGHT = 1,
    GUARDIAN4_CTL_FADE = 2,

    // Shaft.
    GUARDIAN4_SHAFT_PTR_SPRITE = 0,  // its own sprite record on the area texture
    GUARDIAN4_SHAFT_PTR_POOL = 1,
    GUARDIAN4_SHAFT_PTR_HAZARD = 2,
    GUARDIAN4_SHAFT_WORK_POSITION = 2,
    GUARDIAN4_SHAFT_WORK_STEP = 3,
    GUARDIAN4_SHAFT_WORK_HAZARD_SERIAL = 4,
    GUARDIAN4_SHAFT_WORK_FIGHT = 5,
    GUARDIAN4_SHAFT_WORK_NO_BODY = 6,  // 1 when the pool could not give the body
    GUARDIAN4_SHAFT_FLOAT_SPEED = 0,
    GUARDIAN4_SHAFT_FLOAT_POSITION = 1,
    GUARDIAN4_SHAFT_FLOAT_STEP = 2,
    GUARDIAN4_SHAFT_FLOAT_TARGET = 3,
    GUARDIAN4_SHAFT_FIGHT = 0,
    GUARDIAN4_SHAFT_DEFEAT = 1,
    GUARDIAN4_SHAFT_END = 2,
    GUARDIAN4_SHAFT_CREATED = 99,
    GUARDIAN4_SHAFT_WAITING = 100,

    // Walls and backdrop.
    GUARDIAN4_ARENA_PTR_SHAFT = 0,
    GUARDIAN4_ARENA_WORK_SHAFT_SERIAL = 1,
    GUARDIAN4_WALLS_PTR_POOL = 1,
    GUARDIAN4_WALLS_FLOAT_POSITION = 0,
    GUARDIAN4_WALLS_FLOAT_STEP = 1,
    GUARDIAN4_BACKDROP_POOLS = 5,
    GUARDIAN4_BACKDROP_PTR_POOL_FIRST = 1,  // 1..5
    GUARDIAN4_BACKDROP_SHOWN = 0,           // state: the top layer still follows
    GUARDIAN4_BACKDROP_TOP_GONE = 1,

    // Ledge.
    GUARDIAN4_LEDGE_INT_SIDE = 0,
    GUARDIAN4_LEDGE_PTR_SHAFT = 0,
    GUARDIAN4_LEDGE_PTR_POOL = 1,
    GUARDIAN4_LEDGE_WORK_SHAFT_SERIAL = 1,
    GUARDIAN4_LEDGE_WORK_DRAWN = 2,
    GUARDIAN4_LEDGE_WORK_WHOLE = 3,
    GUARDIAN4_LEDGE_BLOCKS = 8,
    GUARDIAN4_LEDGE_STEADY = 0,
    GUARDIAN4_LEDGE_WRAPPED = 1,
    // Block (a sub-slot of the ledge's pool).
    GUARDIAN4_BLOCK_INT_SIDE = 0,
    GUARDIAN4_BLOCK_INT_INDEX = 1,
    GUARDIAN4_BLOCK_PTR_LEDGE = 0,
    GUARDIAN4_BLOCK_VAR_STATE = 0,
    GUARDIAN4_BLOCK_VAR_FALL = 1,  // float
    GUARDIAN4_BLOCK_VAR_BASE_FRAME = 2,
    GUARDIAN4_BLOCK_VAR_FRAME = 3,
    GUARDIAN4_BLOCK_VAR_TIMER = 4,
    GUARDIAN4_BLOCK_VAR_STEP = 5,
    GUARDIAN4_BLOCK_VAR_LEDGE_SERIAL = 6,
    GUARDIAN4_BLOCK_WHOLE = 0,
    GUARDIAN4_BLOCK_CRUMBLING = 1,
    GUARDIAN4_BLOCK_GONE = 2,

    // Body.
    GUARDIAN4_PTR_SHAFT = 0,
    GUARDIAN4_PTR_CENTRE = 1,
    GUARDIAN4_PTR_FRONT = 2,
    GUARDIAN4_PTR_REAR = 3,
    GUARDIAN4_PTR_HAND = 4,
    GUARDIAN4_PTR_PROXY = 5,
    GUARDIAN4_PTR_MARK = 6,  // the defeat mark, later the player action
    GUARDIAN4_WORK_FRAMES = 0,
    GUARDIAN4_WORK_SHAFT_SERIAL = 1,
    GUARDIAN4_WORK_LAST_ATTACK = 2,
    GUARDIAN4_WORK_UNUSED = 3,   // cleared at creation and at the defeat, never read
    GUARDIAN4_WORK_HOLDING = 4,  // lid hands holding the eyelid
    GUARDIAN4_WORK_PHASE2 = 5,
    GUARDIAN4_WORK_SHOT_AT = 7,
    GUARDIAN4_WORK_HOLD_FRAMES = 8,
    GUARDIAN4_WORK_SPORE_TICK = 9,
    GUARDIAN4_WORK_CENTRE_SERIAL = 10,
    GUARDIAN4_WORK_FRONT_SERIAL = 11,
    GUARDIAN4_WORK_PROXY_SERIAL = 12,
    GUARDIAN4_WORK_MARK_SERIAL = 13,
    GUARDIAN4_WORK_HANDS_MISSING = 14,  // lid hands the pool could not give: they count as holding
    GUARDIAN4_FLOAT_TEMPO = 0,
    GUARDIAN4_FLOAT_RISE = 1,
    GUARDIAN4_FLOAT_REACH = 2,  // the hand's height above its base
    GUARDIAN4_FLOAT_AIM = 3,    // degrees, 0 up, clockwise
    GUARDIAN4_FLOAT_HAND_TEMPO = 4,
    GUARDIAN4_FLOAT_REACH_SPEED = 5,
    GUARDIAN4_ATTACK_NONE = 255,
    GUARDIAN4_ATTACK_REACH = 1,
    GUARDIAN4_ATTACK_CHARGE = 2,
    // The eyelid (the body's frame word).
    GUARDIAN4_EYE_SHUT = 3,
    GUARDIAN4_EYE_OPEN = 8,
    // Body states.
    GUARDIAN4_CLOSING = 1,
    GUARDIAN4_REACH = 2,
    GUARDIAN4_AIM = 3,
    GUARDIAN4_RETURN = 4,
    GUARDIAN4_CHARGE = 5,
    GUARDIAN4_BEAM = 6,
    GUARDIAN4_WAITING = 7,
    GUARDIAN4_DEFEAT = 8,
    GUARDIAN4_FADING = 9,
    GUARDIAN4_BANNER = 10,
    GUARDIAN4_DONE = 11,
    GUARDIAN4_RISING = 100,
    GUARDIAN4_SETTLING = 101,

    // Centre part (what the body reads and writes of it).
    GUARDIAN4_CENTRE_PTR_BODY = 0,
    GUARDIAN4_CENTRE_PTR_MODEL = 1,
    GUARDIAN4_CENTRE_WORK_BODY_SERIAL = 1,
    GUARDIAN4_CENTRE_WORK_PULLED_IN = 2,
    GUARDIAN4_CENTRE_WORK_MUZZLE = 5,
    GUARDIAN4_CENTRE_WORK_FIGHT = 6,
    GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE = 0,
    GUARDIAN4_CENTRE_FLOAT_GLOW_RATE = 1,
    GUARDIAN4_CENTRE_FLOAT_DROP = 2,
    // Front part.
    GUARDIAN4_FRONT_PTR_BODY = 0,
    GUARDIAN4_FRONT_PTR_MODEL = 1,
    GUARDIAN4_FRONT_WORK_BODY_SERIAL = 1,
    // Lid hand.
    GUARDIAN4_LID_INT_SIDE = 0,
    GUARDIAN4_LID_PTR_BODY = 0,
    GUARDIAN4_LID_WORK_BODY_SERIAL = 1,
};

// ---- controller and body (body.cpp) ----
// guardian4_create (guardians/guardians.h) makes the controller.
bool guardian4_controller_update(Task* task);
bool guardian4_controller_hit(Task* task);
void guardian4_body_create(Task* task);
bool guardian4_update(Task* task);
bool guardian4_body_hit(Task* task);
void guardian4_body_post_update(Task* task);
void guardian4_body_draw(Task* task);
void guardian4_body_destroy(Task* task);
void guardian4_aim_hand(Task* task);
// The tempo of level p0: 1.75 - (p0 + 1) x 0.25, never below guardian 0's
// positive minimum.
float guardian4_tempo(int32_t level);

// ---- shaft, walls and backdrop (shaft.cpp) ----
void guardian4_shaft_create(Task* task);
bool guardian4_shaft_update(Task* task);
void guardian4_shaft_post_update(Task* task);
void guardian4_shaft_queue_draw(Task* task);
void guardian4_shaft_draw(Task* task);
void guardian4_shaft_destroy(Task* task);
void guardian4_walls_create(Task* task);
bool guardian4_walls_update(Task* task);
void guardian4_walls_post_update(Task* task);
void guardian4_walls_draw(Task* task);
void guardian4_backdrop_create(Task* task);
bool guardian4_backdrop_update(Task* task);
void guardian4_backdrop_draw(Task* task);
void guardian4_backdrop_destroy(Task* task);
// The shaft of an arena object (walls, backdrop, ledge, body) while it is the
// same live task.
Task* guardian4_shaft_of(const Task* task, int ptr, int serial_work);
// The wall stubs' and ledges' lower limit: 480 while the shaft is in its defeat
// state, else 410.
float guardian4_ledge_limit(const Task* shaft);

// ---- ledges (ledges.cpp) ----
void guardian4_ledge_create(Task* task);
bool guardian4_ledge_update(Task* task);
void guardian4_ledge_post_update(Task* task);
void guardian4_ledge_queue_draw(Task* task);
void guardian4_ledge_draw(Task* task);
void guardian4_ledge_block_init(SubSlot* block);
bool guardian4_ledge_block_update(SubSlot* block);

// ---- centre part and tentacles (centre.cpp) ----
void guardian4_centre_create(Task* task);
bool guardian4_centre_update(Task* task);
void guardian4_centre_draw(Task* task);
void guardian4_tentacle_create(Task* task);
bool guardian4_tentacle_update(Task* task);
bool guardian4_tentacle_hit(Task* task);
void guardian4_tentacle_post_update(Task* task);
void guardian4_tentacle_draw(Task* task);

// ---- lid hands (lid_hands.cpp) ----
void guardian4_lid_hand_create(Task* task);
bool guardian4_lid_hand_update(Task* task);
bool guardian4_lid_hand_hit(Task* task);
void guardian4_lid_hand_post_update(Task* task);
void guardian4_lid_hand_draw(Task* task);

// ---- front part (front.cpp) ----
void guardian4_front_create(Task* task);
bool guardian4_front_update(Task* task);
void guardian4_front_draw(Task* task);

// ---- spores, hand shot, beam and charge (attacks.cpp) ----
void guardian4_spore_create(Task* task);
bool guardian4_spore_update(Task* task);
bool guardian4_spore_hit(Task* task);
void guardian4_spore_post_update(Task* task);
void guardian4_spore_draw(Task* task);
void guardian4_hand_shot_create(Task* task);
bool guardian4_hand_shot_update(Task* task);
void guardian4_hand_shot_post_update(Task* task);
void guardian4_hand_shot_draw(Task* task);
void guardian4_beam_create(Task* task);
bool guardian4_beam_update(Task* task);
void guardian4_beam_post_update(Task* task);
void guardian4_beam_draw(Task* task);
void guardian4_charge_create(Task* task);
bool guardian4_charge_update(Task* task);
void guardian4_charge_draw(Task* task);
void guardian4_charge_ray_init(SubSlot* ray);
bool guardian4_charge_ray_update(SubSlot* ray);
