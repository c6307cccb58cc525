// The guardian of slot 0: a large figure that drops into the room and sways
// between four stations while its two side parts fire growing orbs. The body
// has no boxes of its own; the side parts carry every box, and a blow on a side
// part's weak point comes off the body's life. Game thread only.
//
// Body (list 15, made by the guardian-room controller):
//   ints[0] level (tempo 1.5 - 0.25 level), [1] life and the base of the phases,
//   [2] contact damage, [3] orb power, [4] orb damage
//   ptrs[0] body figure (set 207), [1] its bones (208), [2] left side, [3] right
//   side, [4] the defeat mark, [5] the victory's player action
//   work[0] frames in the state, [1] sides through their entry, [2] phase 0..3,
//   [3] bones' alpha during the defeat, [5] events reported by the sides (an
//   attack finished; at the defeat, a side gone), [6] orb-sound wait, [7], [8]
//   the sides' serials, [9] the mark's, [10] the player action's
//   floats[0] tempo (larger is slower), [1] station speed, [2] fall speed
//   anim_seq the station code 1..4 of the next leg
//
// Side part (list 16, ints[0] 0 left, 1 right):
//   ints[2] contact damage; floats[0] tempo, [1] the figures' x offset
//   ptrs[0] the body, [1] figure (209 left, 211 right), [2] bones (210, 212),
//   [3] the hit proxy
//   work[0] frames of the firing key, [1] the body's serial, [3] bones' alpha,
//   [4] the proxy's serial; anim_seq the next attack sequence 1..3
//
// Orb (on the side's list): ints[0] side, [1] power, [2] damage; the growing
// orb's slots (effects/shots.h), drawn from cells 8..10 of set 207.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t {
    GUARDIAN0_SET_BODY = 207,
    GUARDIAN0_SET_BODY_BONES = 208,
    GUARDIAN0_SET_LEFT = 209,
    GUARDIAN0_SET_LEFT_BONES = 210,
    GUARDIAN0_SET_RIGHT = 211,
    GUARDIAN0_SET_RIGHT_BONES = 212,
    GUARDIAN0_ORB_FIRST_CELL = 8,  // of the body's set
};

enum : int {
    // Body states.
    GUARDIAN0_ENTRY = 0,
    GUARDIAN0_RISE = 1,
    GUARDIAN0_WAIT = 2,
    GUARDIAN0_TO_RIGHT = 3,
    GUARDIAN0_RIGHT_TO_CENTRE = 4,
    GUARDIAN0_TO_LEFT = 5,
    GUARDIAN0_LEFT_TO_CENTRE = 6,
    GUARDIAN0_DYING = 7,
    GUARDIAN0_FALLEN = 8,
    GUARDIAN0_BREAK_UP = 9,
    GUARDIAN0_BANNER = 10,
    GUARDIAN0_FADE = 11,
    // Side states.
    GUARDIAN0_SIDE_IDLE = 0,
    GUARDIAN0_SIDE_INTRO = 1,
    GUARDIAN0_SIDE_ATTACK = 2,
    GUARDIAN0_SIDE_POSE = 3,
    GUARDIAN0_SIDE_DYING = 4,
    GUARDIAN0_SIDE_FALLEN = 5,
    GUARDIAN0_SIDE_BREAK_UP = 6,
    // Slots named where tests read them.
    GUARDIAN0_PTR_BODY = 0,
    GUARDIAN0_PTR_BONES = 1,
    GUARDIAN0_PTR_LEFT = 2,
    GUARDIAN0_PTR_RIGHT = 3,
    GUARDIAN0_PTR_MARK = 4,
    GUARDIAN0_PTR_ACTION = 5,
    GUARDIAN0_WORK_FRAMES = 0,
    GUARDIAN0_WORK_READY = 1,
    GUARDIAN0_WORK_PHASE = 2,
    GUARDIAN0_WORK_BONES_ALPHA = 3,
    GUARDIAN0_WORK_EVENTS = 5,
    GUARDIAN0_WORK_ORB_SOUND = 6,
    GUARDIAN0_FLOAT_TEMPO = 0,
    GUARDIAN0_FLOAT_SPEED = 1,
    GUARDIAN0_FLOAT_FALL = 2,
    GUARDIAN0_SIDE_PTR_GUARDIAN = 0,
    GUARDIAN0_SIDE_PTR_FIGURE = 1,
    GUARDIAN0_SIDE_PTR_BONES = 2,
    GUARDIAN0_SIDE_PTR_PROXY = 3,
    GUARDIAN0_SIDE_FLOAT_OFFSET = 1,
    // Model parts the side parts use.
    GUARDIAN0_SIDE_PART_WEAK = 16,
    GUARDIAN0_SIDE_PART_GUARD = 17,
    GUARDIAN0_SIDE_PART_MUZZLE = 15,
};

void guardian0_create(Task* task);
bool guardian0_update(Task* task);
void guardian0_phase_check(Task* task);
bool guardian0_hit(Task* task);
void guardian0_draw(Task* task);
void guardian0_release(Task* task);

void guardian0_side_create(Task* task);
bool guardian0_side_update(Task* task);
bool guardian0_side_hit(Task* task);
void guardian0_side_register_hitboxes(Task* task);
void guardian0_side_draw(Task* task);
void guardian0_side_pick_pose(Task* task);

void guardian0_orb_create(Task* task);
void guardian0_orb_draw(Task* task);
