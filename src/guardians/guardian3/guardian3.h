// The guardian of slot 3: a ride on a raft down a channel drawn as a corridor of
// scaled rows. Game thread only.
//
// Ride controller (the guardian room's task for slot 3; life 0, never drawn):
//   ints[0..30] the gate's values: [0] level, [1] hit points, [2] contact damage,
//   [3], [4] the orb's, [5] the spit's, [6] spits a volley, [7] frames under
//   water, [8] life of phase 2, [9] phase-2 tempo percentage, [10] the flag set
//   when the ride starts (all but [10] read by the body and its shots)
//   ptrs[0] the CorridorScenery, [1] body, [3] the ending's player action, [4]
//   the defeat mark
//   work[0] sway timer, [1] lane 0..4, [2] 2 until the body is made, then 1,
//   [3] second creation step pending, [5] timer of the ending, [6] the ride
//   sound's voice, [7] its volume, [8] its pitch, [9] slow-ramp counter,
//   [10] the body's serial, [11] 1 while the ride sound's voice is held, [12],
//   [13] the serials of pointers 3 and 4
//   floats[0] slide speed, [1] rise target, [2] sway rate, [3] rise and speed
//   rate, [4] speed target, [5] sway target
//
// Corridor rows (list 15, one per ring entry): see CorridorScenery below.
#pragma once
#include <cstdint>

struct FieldMap;
struct SpriteRecord;
struct SubSlot;
struct Task;

enum : int {
    GUARDIAN3_ROWS = 30,
    GUARDIAN3_PART_CHUNKS = 16,  // a part holds at most this many chunks
    // Controller states.
    GUARDIAN3_SLIDE_IN = 0,
    GUARDIAN3_APPROACH = 1,
    GUARDIAN3_BODY_ENTERS = 2,
    GUARDIAN3_FIGHT = 3,
    GUARDIAN3_DEFEAT = 99,
    GUARDIAN3_SETTLE = 100,
    GUARDIAN3_SPRINT = 101,
    GUARDIAN3_SINKING = 102,
    GUARDIAN3_SUNK = 103,
    GUARDIAN3_FADE = 104,
    // Controller slots.
    GUARDIAN3_PTR_SCENERY = 0,
    GUARDIAN3_PTR_BODY = 1,
    GUARDIAN3_PTR_ACTION = 3,
    GUARDIAN3_PTR_MARK = 4,
    GUARDIAN3_WORK_SWAY_TIMER = 0,
    GUARDIAN3_WORK_LANE = 1,
    GUARDIAN3_WORK_BODY_STAGE = 2,
    GUARDIAN3_WORK_SECOND_STEP = 3,
    GUARDIAN3_WORK_END_TIMER = 5,
    GUARDIAN3_WORK_VOICE = 6,
    GUARDIAN3_WORK_VOLUME = 7,
    GUARDIAN3_WORK_PITCH = 8,
    GUARDIAN3_WORK_SLOW_RAMP = 9,
    GUARDIAN3_WORK_BODY_SERIAL = 10,
    GUARDIAN3_WORK_VOICE_HELD = 11,
    GUARDIAN3_WORK_ACTION_SERIAL = 12,
    GUARDIAN3_WORK_MARK_SERIAL = 13,
    GUARDIAN3_FLOAT_SLIDE = 0,
    GUARDIAN3_FLOAT_RISE_TARGET = 1,
    GUARDIAN3_FLOAT_SWAY_RATE = 2,
    GUARDIAN3_FLOAT_RATE = 3,
    GUARDIAN3_FLOAT_SPEED_TARGET = 4,
    GUARDIAN3_FLOAT_SWAY_TARGET = 5,
    GUARDIAN3_INT_FLAG = 10,
    // Row slots.
    GUARDIAN3_ROW_INT_INDEX = 0,
    GUARDIAN3_ROW_PTR_TOP = 0,
    GUARDIAN3_ROW_PTR_BOTTOM = 1,
    GUARDIAN3_ROW_PTR_LEFT = 2,
    GUARDIAN3_ROW_PTR_RIGHT = 3,
    GUARDIAN3_ROW_PTR_SCENERY = 4,
    GUARDIAN3_ROW_PTR_END_LEFT = 5,
    GUARDIAN3_ROW_PTR_END_RIGHT = 6,
    GUARDIAN3_ROW_FLOAT_Z = 0,
    GUARDIAN3_ROW_FLOAT_TURN = 1,
    GUARDIAN3_ROW_FLOAT_SCALE = 2,
    GUARDIAN3_ROW_FLOAT_VX = 3,  // the row's copy of the vanishing point
    GUARDIAN3_ROW_FLOAT_VY = 4,
    GUARDIAN3_ROW_FLOAT_TILT = 5,
    GUARDIAN3_ROW_FLOAT_OX = 6,
    GUARDIAN3_ROW_FLOAT_OY = 7,
    GUARDIAN3_ROW_FLOAT_LEFT = 9,
    GUARDIAN3_ROW_FLOAT_RIGHT = 10,
    GUARDIAN3_ROW_FLOAT_TOP = 11,
    GUARDIAN3_ROW_FLOAT_MASK_DEPTH = 15,
    GUARDIAN3_ROW_FLOAT_NEAR = 16,
    GUARDIAN3_ROW_FLOAT_FAR = 21,
    GUARDIAN3_ROW_WORK_ALPHA_TILES = 0,
    GUARDIAN3_ROW_WORK_MARKED = 1,
    GUARDIAN3_ROW_WORK_MASK_LEFT = 2,
    GUARDIAN3_ROW_WORK_MASK_RIGHT = 3,
    GUARDIAN3_ROW_WORK_LEFT_DRAWN = 5,
    GUARDIAN3_ROW_WORK_RIGHT_DRAWN = 6,
    GUARDIAN3_ROW_WORK_TOP_DRAWN = 7,
    GUARDIAN3_ROW_WORK_END = 8,
    GUARDIAN3_ROW_WORK_LANE = 10,
    // Part and chunk slots: counts of tiles by blend kind 1..3 in work 1..3.
    GUARDIAN3_PART_INT_CHUNKS = 0,
    GUARDIAN3_PART_INT_SHEET = 1,
    GUARDIAN3_CHUNK_INT_SHEET = 0,
    GUARDIAN3_CHUNK_INT_WIDTH = 1,
    GUARDIAN3_CHUNK_INT_HEIGHT = 2,
    GUARDIAN3_CHUNK_INT_INDEX = 3,
    GUARDIAN3_CHUNK_PTR_TILES = 0,
    GUARDIAN3_WORK_KIND_FIRST = 1,  // work 1, 2, 3: tiles of blend kinds 1, 2, 3
    // Entrance layers and their far child.
    GUARDIAN3_CHANNEL_PTR_CONTROLLER = 0,
    GUARDIAN3_CHANNEL_PTR_FIRST = 1,   // pools of one tile-layer sub-slot: room 0
    GUARDIAN3_CHANNEL_PTR_SECOND = 2,  // room 1
    GUARDIAN3_CHANNEL_WORK_SERIAL = 1,
    GUARDIAN3_CHANNEL_FLOAT_SIZE_FIRST = 2,  // 2, 3: room 0's width and height; 4, 5: room 1's
    // Raft.
    GUARDIAN3_SET = 275,
    GUARDIAN3_RAFT_SLIDE = 0,
    GUARDIAN3_RAFT_LANDING = 1,
    GUARDIAN3_RAFT_RIDING = 2,
    GUARDIAN3_RAFT_DRIFTING = 3,
    GUARDIAN3_RAFT_GONE = 4,
    GUARDIAN3_RAFT_FIRST_CELL = 47,
    GUARDIAN3_RAFT_LAST_CELL = 53,
    GUARDIAN3_RAFT_PTR_CONTROLLER = 0,
    GUARDIAN3_RAFT_WORK_FRAMES = 0,
    GUARDIAN3_RAFT_WORK_SERIAL = 1,
    GUARDIAN3_RAFT_WORK_BOB = 2,  // 0 falling, 1 floating, 2 rising back
    GUARDIAN3_RAFT_FLOAT_LEAN = 0,
    GUARDIAN3_RAFT_FLOAT_VY = 1,
    GUARDIAN3_RAFT_FLOAT_PREV_X = 2,
    GUARDIAN3_RAFT_FLOAT_PREV_Y = 3,
    GUARDIAN3_RAFT_FLOAT_MOVED_X = 4,
    GUARDIAN3_RAFT_FLOAT_MOVED_Y = 5,
    GUARDIAN3_RAFT_FLOAT_PLAYER_OFFSET = 6,
    GUARDIAN3_RAFT_FLOAT_WAKE = 7,
    GUARDIAN3_RAFT_FLOAT_WATER = 8,
    GUARDIAN3_RAFT_FLOAT_DRIFT_SPEED = 9,
    GUARDIAN3_RAFT_FLOAT_DRIFT_DEPTH = 10,
    // Spit.
    GUARDIAN3_SPIT_FLYING = 0,
    GUARDIAN3_SPIT_FLOATING = 1,
    GUARDIAN3_SPIT_BURST = 2,
    GUARDIAN3_SPIT_CELL = 41,
    GUARDIAN3_SPIT_INT_DAMAGE = 0,
    GUARDIAN3_SPIT_INT_DEPTH = 1,
    GUARDIAN3_SPIT_PTR_CONTROLLER = 0,
    GUARDIAN3_SPIT_WORK_SERIAL = 1,
    GUARDIAN3_SPIT_WORK_FRONT = 2,
    GUARDIAN3_SPIT_WORK_NEAR = 3,
    GUARDIAN3_SPIT_FLOAT_DEPTH_SPEED = 0,
    GUARDIAN3_SPIT_FLOAT_VX = 1,
    GUARDIAN3_SPIT_FLOAT_VY = 2,
    GUARDIAN3_SPIT_FLOAT_DEPTH = 3,
    // Water effects.
    GUARDIAN3_SPLASH_INT_KIND = 0,
    GUARDIAN3_SPLASH_INT_DEPTH = 1,
    GUARDIAN3_SPLASH_PTR_POOL = 1,
    GUARDIAN3_SPLASH_WORK_HOLD = 0,
    GUARDIAN3_SPLASH_WORK_END = 2,
    GUARDIAN3_SPLASH_WORK_LIVE = 3,
    GUARDIAN3_SPLASH_WORK_BEHIND = 4,
    GUARDIAN3_SPLASH_FLOAT_DEPTH = 1,
    GUARDIAN3_SPLASH_FLOAT_RIDDEN = 2,
    GUARDIAN3_WAKE_WORK_ALPHA = 3,
    GUARDIAN3_WAKE_FLOAT_LEFT = 2,
    GUARDIAN3_WAKE_FLOAT_RIGHT = 3,
    GUARDIAN3_WAVE_WORK_ALPHA = 3,
    GUARDIAN3_WAVE_WORK_FRONT = 4,
    GUARDIAN3_WAVE_WORK_NEAR = 5,
    GUARDIAN3_WAVE_FLOAT_SPEED = 0,
    GUARDIAN3_WAVE_FLOAT_SCALE_X = 2,
    GUARDIAN3_WAVE_FLOAT_SCALE_Y = 3,
    GUARDIAN3_WAVE_FLOAT_DISTANCE = 4,
    // Particle orb (the shared particle orb's slots, its parent the body).
    GUARDIAN3_ORB_PARTICLES = 64,
    GUARDIAN3_ORB_FIRST_CELL = 55,
    GUARDIAN3_BODY_WORK_GLOW = 4,  // the body's charge glow, 0..255
};

// Flag-word bits of the ride.
enum : uint32_t {
    GUARDIAN3_FW0_WORLD_PAUSE = 0x40000,  // word 0: the rows stand still
    GUARDIAN3_FW2_DYNAMIC_TERRAIN = 0x4000,
    GUARDIAN3_FW3_END = 0x2,     // word 3: the next row to enter is the end row
    GUARDIAN3_FW3_ENDED = 0x4,   // word 3: the end row has entered; passing rows leave
    GUARDIAN3_FW3_MARK = 0x8,    // word 3: entering rows are marked
    GUARDIAN3_FW3_RIDE = 0x800,  // word 3: the player rides
};

// The corridor: a ring of rows that move toward the viewer and re-enter at the
// far end with the current sway, rise and lane. A heap record.
struct CorridorScenery {
    Task* rows[GUARDIAN3_ROWS];
    uint32_t row_serials[GUARDIAN3_ROWS];
    int32_t last_row;  // the row moved last
    float sway, rise;  // offsets given to entering rows
    uint8_t lane;      // copied into entering rows
    float scroll_speed;
    float shift_x, shift_y;  // offset of the whole corridor
    uint8_t moved;
    float reference_depth;  // the depth of scale 1
    Task* controller;
    uint32_t controller_serial;
};

// ---- ride controller (ride.cpp) ----
// guardian3_create (guardians/guardians.h) makes it.
bool guardian3_update(Task* task);
bool guardian3_hit(Task* task);
// The controller's destroy: the ride sound stopped, the corridor destroyed, its
// markers cleared, then the common room release.
void guardian3_release(Task* task);
// The destroy of guardians that hold no model of their own (guardian 3's ride
// controller, guardian 4's controller): the guardian frame's common release
// without freeing models.
void guardian_room_release(Task* task);

// A splash of a kind at a screen point and a corridor depth, the controller as
// its owner.
void guardian3_spawn_splash(Task* controller, int32_t kind, float x, float y, int32_t depth);

// The ride's children keep the controller in pointer 0 and its serial in work
// 1: the controller while it lives, else null.
Task* guardian3_ride_of(const Task* child);
// The controller's corridor (null before its second creation step).
CorridorScenery* guardian3_corridor_of(const Task* controller);
// The corridor's scroll speed (0 before the corridor is made).
float guardian3_scroll_speed(const Task* controller);

// ---- projection (ride.cpp) ----
// Scale at a depth: reference / depth, and 0.000001 for a depth of 0 or more (or
// any scale not above 0).
float guardian3_scale_at(const CorridorScenery* scenery, float depth);
// Projects (x, y) at the depth about the corridor's centre there; returns the scale.
float guardian3_project_point(const CorridorScenery* scenery, float& x, float& y, float depth);
// The drawing of a corridor object at a depth: the sprite shaded by it and the
// current 2D matrix scaling about the corridor's centre there; returns the scale.
float guardian3_project_matrix(const CorridorScenery* scenery, SpriteRecord* sprite, float depth);
// Projects the task at its int depth, shades its sprite by the depth and keeps
// projected minus actual position in draw_x, draw_y; returns the scale.
float guardian3_project_object(const CorridorScenery* scenery, Task* task);
// A sound placed by projecting (x, y, depth): louder near, panned by screen x.
void guardian3_play_sound_at(const CorridorScenery* scenery, int sound, int pitch, int base_volume, float x,
                             float y, float depth);
// The vertex depth drawing objects of the ride use for a corridor depth.
float guardian3_stereo_depth(float depth);

// ---- corridor scenery (scenery.cpp) ----
// Null when the heap cannot give the record.
CorridorScenery* guardian3_scenery_create(float reference_depth);
void guardian3_scenery_destroy(CorridorScenery* scenery);
void guardian3_scenery_height_at(const CorridorScenery* scenery, float depth, float* x, float* y);
void guardian3_scenery_depth_shade(SpriteRecord* sprite, float depth);
// The live row of ring entry i, or null.
Task* guardian3_scenery_row(const CorridorScenery* scenery, int i);
// The tile picture of a room of the map at (x, y): a part task holding one chunk
// task per plane (at most GUARDIAN3_PART_CHUNKS); null when the pool is full.
Task* guardian3_scenery_part_create(int room, FieldMap* map, float x, float y);
void guardian3_scenery_chunk_create(Task* task);
void guardian3_scenery_part_task_create(Task* task);
void guardian3_scenery_part_destroy(Task* task);
void guardian3_scenery_row_create(Task* task);
bool guardian3_scenery_row_update(Task* task);
bool guardian3_scenery_row_recycle(Task* task);
void guardian3_scenery_row_draw(Task* task);
void guardian3_scenery_row_destroy(Task* task);
void guardian3_scenery_part_draw(Task* part, float x, float y, float depth);
void guardian3_scenery_part_draw_alpha(Task* part, float x, float y, float depth);
void guardian3_scenery_chunk_draw_alpha(const SpriteRecord* sprite, Task* chunk, float x, float y, float depth);
void guardian3_scenery_chunk_draw_additive(const SpriteRecord* sprite, Task* chunk, float x, float y, float depth);
void guardian3_scenery_chunk_draw_special(const SpriteRecord* sprite, Task* chunk, float x, float y, float depth);
void guardian3_scenery_controller_create(Task* task);
bool guardian3_scenery_controller_update(Task* task);

// ---- channel entrance layers (channel.cpp) ----
void guardian3_channel_create(Task* task);
bool guardian3_channel_update(Task* task);
void guardian3_channel_draw(Task* task);
void guardian3_channel_destroy(Task* task);
void guardian3_channel_far_create(Task* task);
bool guardian3_channel_far_update(Task* task);
void guardian3_channel_far_draw(Task* task);
// Chunks first..last - 1 of the sub-slot (those with tiles) at the object's
// screen position + offset, through its sprite, each at its own depth.
void guardian3_draw_tile_layer(Task* task, SubSlot* layer, float offset_x, float offset_y, int32_t first,
                               int32_t last);

// ---- body (body.cpp) ----
// The body: the controller as pointer 0; the gate's values read from it.
void guardian3_body_create(Task* task);
bool guardian3_body_update(Task* task);
void guardian3_body_post_update(Task* task);
void guardian3_body_draw(Task* task);
bool guardian3_body_hit(Task* task);
// Two surface waves and a sound where the body breaks the water.
void guardian3_body_splash(Task* body, Task* controller);

// ---- water effects (water.cpp) ----
// A splash: ints kind, depth; the controller as pointer 0.
void guardian3_splash_create(Task* task);
bool guardian3_splash_update(Task* task);
void guardian3_splash_post_update(Task* task);
void guardian3_splash_queue_draw(Task* task);
void guardian3_splash_draw(Task* task);
// A wake ring: int depth, float width; the controller as pointer 0.
void guardian3_wake_create(Task* task);
bool guardian3_wake_update(Task* task);
void guardian3_wake_draw(Task* task);
// A surface wave: ints direction (0 left, 1 right), depth; the controller as
// pointer 0.
void guardian3_wave_create(Task* task);
bool guardian3_wave_update(Task* task);
void guardian3_wave_queue_draw(Task* task);
void guardian3_wave_draw(Task* task);

// ---- spit and particle orb (spit.cpp) ----
// Spit: the controller as pointer 0, ints damage and depth, float depth speed.
void guardian3_spit_create(Task* task);
bool guardian3_spit_update(Task* task);
void guardian3_spit_queue_draw(Task* task);
void guardian3_spit_draw(Task* task);
// Orb: the body as pointer 0, ints speed level, damage and side.
void guardian3_orb_create(Task* task);
bool guardian3_orb_update(Task* task);
void guardian3_orb_draw(Task* task);

// ---- raft (raft.cpp) ----
void guardian3_raft_create(Task* task);
bool guardian3_raft_update(Task* task);
void guardian3_raft_post_update(Task* task);
void guardian3_raft_draw(Task* task);
// The raft whose category-1 box overlaps the rectangle, or null.
Task* guardian3_raft_at(float x, float y, float width, float height);
