// The guardian of slot 7: one large figure (set 243) hanging over the arena,
// with a crown, two jointed arms ending in hands, an eye whose pupil follows the
// player and a core, its only weak point. It sleeps until a flag is set, lands,
// and cycles its attacks by a pattern step and the player's side; two life
// thresholds give three phases, each change a transformation that makes it
// faster. Game thread only.
//
// Body (list 15, made by the guardian-room controller):
//   ints[0] level (tempo 1.75 - 0.25 (level + 1)), [1] life, [2] contact damage,
//   [3..8] the hand shots' speed level and damage of modes 0, 1, 2, [9] the
//   falling columns' damage, [10..12] the arms' stream damage, beam damage and
//   beam cool-down, [13], [14] the scatter shots' speed level and damage,
//   [15], [16] the life below which phases 0 and 1 end, [17] a flag set to
//   [18] at creation, [19] the flag the light part sets, [20] the flag that
//   wakes the guardian
//   ptrs[0] model (set 243), [1] tail, [2] arms part, [3] hit proxy, [4] the
//   defeat mark, later the victory's player action
//   work[0] frames of the state, [1] phase, [2] core overlay, [3] attack pattern
//   step, [4] hover frames before an attack, [9] eye-glow alpha, [10] its
//   direction, [11] first arm, [12] second arm, [13] crown and core (0 off,
//   1 waiting for the player to be clear, 2 solid), [14] light column alpha,
//   [15] defeat begun, [16..19] serials of the tail, arms, proxy and mark or
//   action, [22] step of the defeat's ending
//   floats[0] tempo (every speed below; x 0.9 a transformation), [1] scale,
//   [2], [3] the pupil's gaze offset, [4] rise speed, [5] scale rate, the light
//   column's height factor in the defeat
//   corner colours: the model's tint (subtracted or added by state)
//
// Tail (list + 1): ptrs[0] the body, [1] tail (244), [2] back hair (267);
//   work[1] the body's serial; state the last body state it acted on.
//
// Hand shot (list 14): ptrs[0] the body; ints[0] mode 0..2, [1] side (0
//   mirrored), [2] speed level, [3] damage (taken from the body); floats[0] the
//   flight angle of mode 2.
//
// Scatter shot: see guardian7_scatter_shot_create.
#pragma once
#include <cstdint>

struct AnimInstance;
struct AnimPartState;
struct RoomMap;
struct SubSlot;
struct Task;

enum : uint16_t {
    GUARDIAN7_SET_BODY = 243,
    GUARDIAN7_SET_TAIL = 244,
    GUARDIAN7_SET_RING = 245,
    GUARDIAN7_SET_LIGHT = 264,
    GUARDIAN7_SET_BACK_HAIR = 267,
    GUARDIAN7_SET_ARM_FIRST = 268,  // 268..270 the first arm's segments, 271..273 the second's
    GUARDIAN7_CELL_CORE_FIRST = 2,  // + phase: the core's damage cell
    GUARDIAN7_CELL_EYE_GLOW = 58,
    GUARDIAN7_CELL_HAND_SHOT_FIRST = 65,  // + mode
    GUARDIAN7_CELL_SCATTER = 71,
    GUARDIAN7_CELL_LIGHT = 72,
};

enum : int {
    // Body states.
    GUARDIAN7_DORMANT = 0,
    GUARDIAN7_WAKING = 1,
    GUARDIAN7_LANDING = 2,
    GUARDIAN7_HOVER = 3,
    GUARDIAN7_FIRST_HAND = 4,
    GUARDIAN7_SECOND_HAND = 5,
    GUARDIAN7_BOTH_ARMS = 6,
    GUARDIAN7_RISING = 7,
    GUARDIAN7_HIGH = 8,
    GUARDIAN7_RETURN = 9,
    GUARDIAN7_SCATTER = 10,
    GUARDIAN7_TRANSFORM = 11,
    GUARDIAN7_DEFEAT = 12,
    // Model sequences.
    GUARDIAN7_SEQ_DORMANT = 0,
    GUARDIAN7_SEQ_LANDING = 1,
    GUARDIAN7_SEQ_HOVER = 2,
    GUARDIAN7_SEQ_FIRST_HAND = 3,
    GUARDIAN7_SEQ_SECOND_HAND = 4,
    GUARDIAN7_SEQ_TRANSFORM = 5,
    GUARDIAN7_SEQ_RISING = 6,
    GUARDIAN7_SEQ_HIGH = 7,
    GUARDIAN7_SEQ_SCATTER = 8,
    GUARDIAN7_SEQ_BOTH_ARMS = 9,
    // Model parts.
    GUARDIAN7_PART_CROWN = 1,
    GUARDIAN7_PART_FIRST_SHOULDER = 2,
    GUARDIAN7_PART_FIRST_FOREARM = 3,
    GUARDIAN7_PART_FIRST_HAND = 4,
    GUARDIAN7_PART_SECOND_SHOULDER = 5,
    GUARDIAN7_PART_SECOND_FOREARM = 6,
    GUARDIAN7_PART_SECOND_HAND = 7,
    GUARDIAN7_PART_LEFT_KNOB = 8,
    GUARDIAN7_PART_RIGHT_KNOB = 11,
    GUARDIAN7_PART_CORE = 14,
    GUARDIAN7_PART_FACE = 17,
    GUARDIAN7_PART_PUPIL = 22,
    // Body slots.
    GUARDIAN7_PTR_MODEL = 0,
    GUARDIAN7_PTR_TAIL = 1,
    GUARDIAN7_PTR_ARMS = 2,
    GUARDIAN7_PTR_PROXY = 3,
    GUARDIAN7_PTR_MARK = 4,
    GUARDIAN7_WORK_FRAMES = 0,
    GUARDIAN7_WORK_PHASE = 1,
    GUARDIAN7_WORK_CORE_OVERLAY = 2,
    GUARDIAN7_WORK_STEP = 3,
    GUARDIAN7_WORK_IDLE = 4,
    GUARDIAN7_WORK_EYE = 9,
    GUARDIAN7_WORK_EYE_FALLING = 10,
    GUARDIAN7_WORK_FIRST_ARM = 11,
    GUARDIAN7_WORK_SECOND_ARM = 12,
    GUARDIAN7_WORK_CROWN = 13,
    GUARDIAN7_WORK_LIGHT = 14,
    GUARDIAN7_WORK_DEFEAT_BEGUN = 15,
    GUARDIAN7_WORK_TAIL_SERIAL = 16,
    GUARDIAN7_WORK_ARMS_SERIAL = 17,
    GUARDIAN7_WORK_PROXY_SERIAL = 18,
    GUARDIAN7_WORK_MARK_SERIAL = 19,
    GUARDIAN7_WORK_ENDING = 22,
    GUARDIAN7_FLOAT_TEMPO = 0,
    GUARDIAN7_FLOAT_SCALE = 1,
    GUARDIAN7_FLOAT_GAZE_X = 2,
    GUARDIAN7_FLOAT_GAZE_Y = 3,
    GUARDIAN7_FLOAT_RISE = 4,
    GUARDIAN7_FLOAT_RATE = 5,
    GUARDIAN7_INT_LEVEL = 0,
    GUARDIAN7_INT_LIFE = 1,
    GUARDIAN7_INT_CONTACT = 2,
    GUARDIAN7_INT_HAND_SHOTS = 3,  // 3, 4 mode 0; 5, 6 mode 1; 7, 8 mode 2
    GUARDIAN7_INT_COLUMNS = 9,
    GUARDIAN7_INT_STREAM_DAMAGE = 10,
    GUARDIAN7_INT_BEAM_DAMAGE = 11,
    GUARDIAN7_INT_BEAM_COOL = 12,
    GUARDIAN7_INT_SCATTER_SPEED = 13,
    GUARDIAN7_INT_SCATTER_DAMAGE = 14,
    GUARDIAN7_INT_PHASE1_BELOW = 15,
    GUARDIAN7_INT_PHASE2_BELOW = 16,
    GUARDIAN7_INT_SET_FLAG = 17,
    GUARDIAN7_INT_SET_VALUE = 18,
    GUARDIAN7_INT_LIGHT_FLAG = 19,
    GUARDIAN7_INT_WAKE_FLAG = 20,
    // Tail slots.
    GUARDIAN7_TAIL_PTR_BODY = 0,
    GUARDIAN7_TAIL_PTR_TAIL = 1,
    GUARDIAN7_TAIL_PTR_HAIR = 2,
    GUARDIAN7_TAIL_WORK_BODY_SERIAL = 1,
    // Hand shot slots and states.
    GUARDIAN7_SHOT_PTR_BODY = 0,
    GUARDIAN7_SHOT_INT_MODE = 0,
    GUARDIAN7_SHOT_INT_SIDE = 1,
    GUARDIAN7_SHOT_INT_LEVEL = 2,
    GUARDIAN7_SHOT_INT_DAMAGE = 3,
    GUARDIAN7_SHOT_WORK_BODY_SERIAL = 1,
    GUARDIAN7_SHOT_WORK_BURST_AT = 2,
    GUARDIAN7_SHOT_FLOAT_ANGLE = 0,
    GUARDIAN7_SHOT_FLOAT_SPIN_ANGLE = 1,
    GUARDIAN7_SHOT_FLOAT_SPIN = 2,
    GUARDIAN7_SHOT_FLOAT_SPEED = 3,
    GUARDIAN7_SHOT_FLOAT_TARGET_SPEED = 4,
    GUARDIAN7_SHOT_FLOAT_HEADING = 5,  // mode 0 radians, mode 1 degrees
    GUARDIAN7_SHOT_FLOAT_CENTRE_X = 6,
    GUARDIAN7_SHOT_FLOAT_CENTRE_Y = 7,
    GUARDIAN7_SHOT_FLOAT_RADIUS = 8,
    GUARDIAN7_SHOT_FLOAT_VX = 9,
    GUARDIAN7_SHOT_FLOAT_VY = 10,
    GUARDIAN7_SHOT_FLOAT_FLOWN = 11,
    GUARDIAN7_SHOT_ORBIT = 0,
    GUARDIAN7_SHOT_RELEASE = 1,
    GUARDIAN7_SHOT_FADING = 2,
    GUARDIAN7_SHOT_HOMING = 3,
    GUARDIAN7_SHOT_STRAIGHT = 4,
    GUARDIAN7_SHOT_BURST = 5,
    // Scatter shot slots.
    GUARDIAN7_SCATTER_INT_SPEED = 0,
    GUARDIAN7_SCATTER_INT_DAMAGE = 1,
    GUARDIAN7_SCATTER_INT_LOOK = 2,
    GUARDIAN7_SCATTER_WORK_SET = 1,
    GUARDIAN7_SCATTER_WORK_ROTATION = 2,
    GUARDIAN7_SCATTER_FLOAT_VX = 0,
    GUARDIAN7_SCATTER_FLOAT_VY = 1,
    GUARDIAN7_SCATTER_FLOAT_ANGLE = 2,  // radians
    GUARDIAN7_SCATTER_FLYING = 0,
    GUARDIAN7_SCATTER_RELEASE = 1,
    GUARDIAN7_SCATTER_FADING = 2,
};

enum : int {
    GUARDIAN7_ARMS_WORK_FIRED = 12,      // beams of the volley in flight
    GUARDIAN7_ARMS_WORK_COOL_FIRST = 16,  // 16..21: the segments' beam cool-downs
    GUARDIAN7_BEAM_INT_DAMAGE = 0,
    GUARDIAN7_BEAM_FLOAT_LENGTH = 2,
    GUARDIAN7_BEAM_FLOAT_DIR_X = 3,  // the unit direction on the screen
    GUARDIAN7_BEAM_FLOAT_DIR_Y = 4,
    GUARDIAN7_BEAM_FLOAT_START_X = 6,  // the start point in room coordinates
    GUARDIAN7_BEAM_FLOAT_START_Y = 7,
};

// ---- body (body.cpp) ----
// guardian7_create (guardians/guardians.h) makes the body.
bool guardian7_update(Task* task);
// The after-hit, installed when the guardian lands: the flash, armour clinks,
// blows on the core, transformations and the defeat.
bool guardian7_hit(Task* task);
// The pupil's offset from where the player stands: up 4 while the player is at
// y 163 or above, and 4 left or right near the screen's edges.
void guardian7_track_gaze(Task* task);
// The hand shots of the phase from a hand (part 4 or 7).
void guardian7_fire_hand_shots(const AnimPartState* hand, Task* task);
// The destroy of guardian 7, also installed by the guardian of slot 1: frees the
// body's model in pointer slot 0, then the guardian frame's common release.
void guardian7_release(Task* task);
// The next attack from the hover: the state (4, 5, 6, 7 or 10) that the phase,
// the pattern step and the player's x choose; advances the step. Without a
// player the arm attacks take the side below x 300.
int32_t guardian7_choose_attack(Task* task);

// ---- boxes and drawing (body_draw.cpp) ----
// From state 3 on: the armour pairs, the arms' and crown's solid boxes once the
// player is clear of them, the face and knobs, and the core.
void guardian7_post_update(Task* task);
void guardian7_draw(Task* task);
// The model as one quad batch: scaled about its root, the pupil moved by the
// gaze, and the core's damage cell over the core while the overlay is on.
void guardian7_draw_model(Task* task);

// ---- tail and back hair (tail.cpp) ----
void guardian7_tail_create(Task* task);
bool guardian7_tail_update(Task* task);
void guardian7_tail_draw(Task* task);

// ---- hand shots and scatter shot (shots.cpp) ----
void guardian7_hand_shot_create(Task* task);
bool guardian7_hand_shot_update(Task* task);
bool guardian7_hand_shot_hit(Task* task);
void guardian7_hand_shot_post_update(Task* task);
void guardian7_hand_shot_draw(Task* task);
// A small straight shot in one of 32 directions (k x 11.25 degrees, one step of
// the generator), also fired by the attack emitter and the final guardian. The
// spawn position is its start; pointer 0 the firing object (unused); ints: 0
// speed level ((level + 1) x 1.95 px a frame), 1 damage of its box, 2 look (0
// cell 71 of set 243 on layer 15 of the layered queue; 1 cell 21 of set 277;
// 2 or more cell 20 of set 278 on the area picture, both on the depth queue).
void guardian7_scatter_shot_create(Task* task);
bool guardian7_scatter_shot_update(Task* task);
bool guardian7_scatter_shot_hit(Task* task);
void guardian7_scatter_shot_post_update(Task* task);
void guardian7_scatter_shot_draw(Task* task);

// ---- light and ring (light.cpp) ----
// The light (list 13): ptrs[0] the body; ints[0] the flag it sets once its show
// has faded, on the frame after, as it ends.
void guardian7_light_create(Task* task);
bool guardian7_light_update(Task* task);
void guardian7_light_draw(Task* task);
// The ring backdrop (list 5): ptrs[0] the body; ints[0] the flag that lifts its
// cover (the wake flag). It draws rooms 3 (the copies) and 2 (the cover) of the
// guardian map; a room the map lacks draws nothing.
void guardian7_ring_create(Task* task);
bool guardian7_ring_update(Task* task);
void guardian7_ring_draw(Task* task);
// The non-empty tiles of all of a room's layers and planes (0 for none).
int32_t guardian7_room_tiles(const RoomMap* room);

// ---- arms, glows and sweep streams (arms.cpp) ----
// The arms part (the body's list + 1): ptrs[0] the body, [1..6] the segments
// (sets 268..273), [7] the seven glows; ints[0] beam damage, [1] each segment's
// cool-down between its beams, [2] beam charge frames, [3] stream damage;
// work[0] beam timer, [1] the body's serial, [2] idle tween frames, [3..8] the
// segments' idle keys, [9] arms shown, [10] beam delay, [11] beams a volley,
// [12] beams of the volley in flight, [13] sweep step (0 aiming, 1 waiting for
// the body's swing, 2 turning, 3 done), [14] glow quads this frame, [15] the
// sweep turns down, [16..21] cool-downs, [22] transformation set up;
// floats[0] the sweep angle (degrees, clockwise), [1] the last aim.
void guardian7_arms_create(Task* task);
bool guardian7_arms_update(Task* task);
void guardian7_arms_draw(Task* task);
void guardian7_arms_destroy(Task* task);
// The segments' idle wandering and, in the attacking states, the volleys.
void guardian7_arms_wander(Task* task);
// The segment set to key k, then turned toward a random neighbour key (one
// step over n frames, two over 2n, wrapped into 0..4); returns the new key.
int32_t guardian7_segment_pick_key(int32_t k, AnimInstance* segment, int32_t n);
// A beam from the tip part of a segment, aimed by the volley's count.
void guardian7_beam_fire(const AnimPartState* tip, Task* arms, int32_t cool_slot);
// One glow of the sweep (a sub-slot of the arms part): ints index, damage.
void guardian7_glow_init(SubSlot* glow);
// A stream of the sweep (list 10): ptrs[0] the arms part; ints[0] damage;
// floats[0] its angle in degrees, which its glow keeps turning.
void guardian7_sweep_create(Task* task);
bool guardian7_sweep_update(Task* task);
void guardian7_sweep_post_update(Task* task);
void guardian7_sweep_draw(Task* task);

// ---- pictures of the guardian map's rooms (pictures.cpp) ----
// The descent picture (list 10, while the guardian is high): ptrs[0] the body;
// ints[0] the columns' damage. Room 5 rises from below; in place, it makes the
// falling columns and fades, and ends once they have. It ends at once when the
// body has gone.
void guardian7_descent_create(Task* task);
bool guardian7_descent_update(Task* task);
void guardian7_descent_draw(Task* task);
// The falling columns (list 10): ptrs[0] the descent picture; ints[0] their
// damage. Room 5 upside down drops from above with fifteen columns of room 6
// whose contact boxes are as high as they are drawn; one shake, sound and
// rumble as the fall passes 360. They end on their next update once the
// descent picture has gone.
void guardian7_columns_create(Task* task);
bool guardian7_columns_update(Task* task);
void guardian7_columns_post_update(Task* task);
void guardian7_columns_draw(Task* task);
// The defeat picture (list 15, at the view's centre): room 4 flashed in by 15
// a frame, then faded by 5.
void guardian7_defeat_picture_create(Task* task);
bool guardian7_defeat_picture_update(Task* task);
void guardian7_defeat_picture_draw(Task* task);

// ---- beams (beam.cpp) ----
// A beam from an arm segment's tip (spawned at the tip, on the arms part's list
// + 1): ptrs[0] the arms part; ints 0 damage of its boxes, 1 charge frames, 2 the
// arms part's work slot of its segment's cool-down (16..21); floats[0] its
// direction in radians. It ends once shrunk to nothing, or at once when its
// cool-down ends before it is 3 px long; ending, it gives one beam of the
// volley back to the arms part (work 12).
void guardian7_beam_create(Task* task);
bool guardian7_beam_update(Task* task);
void guardian7_beam_destroy(Task* task);
void guardian7_beam_draw(Task* task);
// Where a beam strikes terrain: eight sparks rising from the point, started 0,
// 2 .. 14 frames apart and again while the beam lives. ptrs[0] the beam.
void guardian7_impact_create(Task* task);
bool guardian7_impact_update(Task* task);
void guardian7_impact_draw(Task* task);
// A beam's chain of contact boxes, also the final guardian's spit beam's: while
// the length is above 0, from the start point less the view scroll, a 7 x 8
// box (category 4, value int slot 0, owner the beam) every 10 px along the
// direction below the length and one at the length, each centred less (4, 4):
// a length of 35 gives boxes at 0, 10, 20, 30 and 35.
void guardian7_beam_register_hitboxes(Task* t);
