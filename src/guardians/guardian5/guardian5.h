// The guardian of slot 5: fought in the air. The arena controller scrolls a
// layered scene of the guardian map past the riding player, stamps the map's
// room 0 into the dynamic grid, hands the player to a scripted ride for the
// opening, drives the scene's speed and drift, and runs the victory. The body is
// a flying machine of three models (first vehicle 246, rider 248, second vehicle
// 247) that is hurt only through five hit proxies on its rider. Game thread only.
//
// Arena controller (the guardian room's task for slot 5; life 1 until the
// victory; never struck):
//   ints[0..30] the gate's values, read by the body and its children:
//     [0] level (tempo and speeds), [1] the body's life, [2] contact damage,
//     [3] drone speed level, [5] laser hold, [6] laser damage, [8] charge spark
//     damage, [10] [11] missile speed level and damage, [12] [13] [14] bomb speed
//     level, damage in flight and bursting, [15] contact damage while ramming,
//     [16] the flag that starts the fight, [17] beam frames, [18] beam damage,
//     [19] the flag set at creation, [20] obstacle life, [21] the wall's contact
//     damage
//   ptrs[0] the layered scene, [1] body, [2] the player action (ride, then the
//     victory's carrying), [3] defeat mark, [4..8] the victory's wall, top down,
//     [10] the burn zone's hazard
//   work[0] victory frames, [1] body serial, [2] action serial, [3] mark serial,
//     [4..8] the wall's serials, [10] hazard serial
//   floats[0] scene speed (px a frame to the left), [1] sweep speed, [2] sweep edge
//   anim_seq  the victory states' sub-step
//
// Body (list 17): see the slot names below; the model's centre lies at
// (x + 220, y + 150).
#pragma once
#include <cstdint>

struct AnimInstance;
struct SubSlot;
struct Task;

enum : uint16_t {
    GUARDIAN5_SET_FIRST = 246,   // "b05_ve_a": jets, launchers, the beam muzzle
    GUARDIAN5_SET_SECOND = 247,  // "b05_ve_b": the ram and the bomb bay
    GUARDIAN5_SET_RIDER = 248,   // "b05_man"
    GUARDIAN5_SET_BITS = 249,    // "b05_bit"
    GUARDIAN5_CELL_JET_FIRST = 75,
    GUARDIAN5_CELL_JET_SECOND = 76,
    GUARDIAN5_CELL_FLAME = 77,
    GUARDIAN5_CELL_FLAME_FLICKER = 78,
    GUARDIAN5_CELL_JET_THIRD = 79,
    GUARDIAN5_CELL_JET_FOURTH = 80,
    GUARDIAN5_CELL_LAUNCH = 82,
    GUARDIAN5_CELL_RIDER_FLAME_FIRST = 96,  // 96..98
};

enum : int {
    GUARDIAN5_BODY_LIST = 17,
    GUARDIAN5_OBSTACLE_LIST = 6,
    GUARDIAN5_MISSILE_LIST = 10,
    GUARDIAN5_DRONE_LIST = 12,
    GUARDIAN5_BEAM_LIST = 13,
    GUARDIAN5_HAZARD_LIST = 16,

    // Arena states.
    GUARDIAN5_ARENA_START = 0,
    GUARDIAN5_ARENA_WAIT = 1,
    GUARDIAN5_ARENA_RIDE = 2,
    GUARDIAN5_ARENA_SPEED_UP = 3,
    GUARDIAN5_ARENA_CARRIED_BACK = 4,
    GUARDIAN5_ARENA_SLOW_DOWN = 5,
    GUARDIAN5_ARENA_FIGHT = 6,
    GUARDIAN5_ARENA_VICTORY = 50,
    GUARDIAN5_ARENA_SWEEP = 51,
    GUARDIAN5_ARENA_BANNER = 52,
    GUARDIAN5_ARENA_FADE = 53,

    // Arena slots.
    GUARDIAN5_ARENA_PTR_SCENE = 0,
    GUARDIAN5_ARENA_PTR_BODY = 1,
    GUARDIAN5_ARENA_PTR_ACTION = 2,
    GUARDIAN5_ARENA_PTR_MARK = 3,
    GUARDIAN5_ARENA_PTR_WALL = 4,  // 4..8
    GUARDIAN5_ARENA_PTR_HAZARD = 10,
    GUARDIAN5_ARENA_WORK_FRAMES = 0,
    GUARDIAN5_ARENA_WORK_BODY_SERIAL = 1,
    GUARDIAN5_ARENA_WORK_ACTION_SERIAL = 2,
    GUARDIAN5_ARENA_WORK_MARK_SERIAL = 3,
    GUARDIAN5_ARENA_WORK_WALL_SERIAL = 4,  // 4..8
    GUARDIAN5_ARENA_WORK_HAZARD_SERIAL = 10,
    GUARDIAN5_ARENA_FLOAT_SPEED = 0,
    GUARDIAN5_ARENA_FLOAT_SWEEP_SPEED = 1,
    GUARDIAN5_ARENA_FLOAT_SWEEP_EDGE = 2,
    GUARDIAN5_INT_LEVEL = 0,
    GUARDIAN5_INT_LIFE = 1,
    GUARDIAN5_INT_CONTACT = 2,
    GUARDIAN5_INT_CHARGE_DAMAGE = 8,
    GUARDIAN5_INT_MISSILE_SPEED = 10,
    GUARDIAN5_INT_MISSILE_DAMAGE = 11,
    GUARDIAN5_INT_BOMB_SPEED = 12,
    GUARDIAN5_INT_BOMB_DAMAGE = 13,
    GUARDIAN5_INT_BOMB_BURST_DAMAGE = 14,
    GUARDIAN5_INT_RAM_CONTACT = 15,
    GUARDIAN5_INT_START_FLAG = 16,
    GUARDIAN5_INT_BEAM_FRAMES = 17,
    GUARDIAN5_INT_BEAM_DAMAGE = 18,
    GUARDIAN5_INT_CREATED_FLAG = 19,
    GUARDIAN5_INT_WALL_CONTACT = 21,

    // Body states: the fight 0..10, the finale 11..16, the opening 100..108.
    GUARDIAN5_CHOOSE = 0,
    GUARDIAN5_CLIMB = 1,
    GUARDIAN5_DIVE = 2,
    GUARDIAN5_DROP_BACK = 3,
    GUARDIAN5_MISSILES = 4,
    GUARDIAN5_CHARGE = 5,
    GUARDIAN5_BEAM = 6,
    GUARDIAN5_WIND_UP = 7,
    GUARDIAN5_RAM = 8,
    GUARDIAN5_RETURN = 9,
    GUARDIAN5_RETURN_FROM_BOMBS = 10,
    GUARDIAN5_FINALE = 11,
    GUARDIAN5_FALLING = 12,
    GUARDIAN5_GAME_OVER = 13,
    GUARDIAN5_STRUCK_DOWN = 14,
    GUARDIAN5_WRECK_FALLS = 15,
    GUARDIAN5_WRECK_BOUNCES = 16,
    GUARDIAN5_FAR_OFF = 100,
    GUARDIAN5_LEFT_BEHIND = 101,
    GUARDIAN5_FLY_IN = 102,
    GUARDIAN5_DRIFT_BACK = 103,
    GUARDIAN5_WAIT_RIDE = 104,
    GUARDIAN5_FLEE = 106,
    GUARDIAN5_TAKE_PLACE = 107,
    GUARDIAN5_UNFOLD = 108,

    // Lanes.
    GUARDIAN5_LANE_TOP = 0,
    GUARDIAN5_LANE_MIDDLE = 1,
    GUARDIAN5_LANE_BOTTOM = 2,
    // Attack modes.
    GUARDIAN5_MODE_NONE = 0,
    GUARDIAN5_MODE_MISSILES = 1,
    GUARDIAN5_MODE_BEAM = 2,
    GUARDIAN5_MODE_BOMBS = 3,

    // Body slots.
    GUARDIAN5_PTR_ARENA = 0,
    GUARDIAN5_PTR_FIRST = 1,
    GUARDIAN5_PTR_RIDER = 2,
    GUARDIAN5_PTR_SECOND = 3,
    GUARDIAN5_PTR_PROXY_HEAD = 4,  // proxies in 4, 6, 7, 8, 9
    GUARDIAN5_PTR_BEAM = 5,
    GUARDIAN5_INT_ANIM_FRAMES = 0,
    GUARDIAN5_INT_ANIM_STEP = 1,
    GUARDIAN5_INT_ANIM_PERIOD = 2,
    GUARDIAN5_INT_WALL_FRAMES = 3,
    GUARDIAN5_INT_WALL_ENABLE = 4,
    GUARDIAN5_INT_BODY_CONTACT = 5,
    GUARDIAN5_INT_BODY_RAM_CONTACT = 6,
    GUARDIAN5_INT_JET1_FRAMES = 7,
    GUARDIAN5_INT_JET2_FRAMES = 8,
    GUARDIAN5_INT_MEMORY = 9,
    GUARDIAN5_INT_PHASE1_BELOW = 10,
    GUARDIAN5_INT_FINALE_FRAMES = 11,
    GUARDIAN5_INT_CHARGE_TIME = 16,
    GUARDIAN5_WORK_TIMER = 0,
    GUARDIAN5_WORK_ARENA_SERIAL = 1,
    GUARDIAN5_WORK_STEP = 2,  // climb and dive sub-step; the opening's flicker
    GUARDIAN5_WORK_LANE = 3,
    GUARDIAN5_WORK_JET1 = 4,
    GUARDIAN5_WORK_JET1_FRAME = 5,
    GUARDIAN5_WORK_JET2 = 6,
    GUARDIAN5_WORK_JET2_FRAME = 7,
    GUARDIAN5_WORK_MODE = 8,
    GUARDIAN5_WORK_PHASE = 9,
    GUARDIAN5_WORK_FLAME_ALPHA = 12,
    GUARDIAN5_WORK_GAME_OVER = 13,
    GUARDIAN5_WORK_ENGINE = 18,
    GUARDIAN5_WORK_PROXY_SERIAL = 20,  // 20..24, in proxy order
    GUARDIAN5_WORK_BEAM_SERIAL = 25,
    GUARDIAN5_FLOAT_TEMPO = 0,
    GUARDIAN5_FLOAT_TILT = 1,
    GUARDIAN5_FLOAT_CLIMB = 2,  // climb and dive speed; the finale's fall speed
    GUARDIAN5_FLOAT_RAM = 3,
    GUARDIAN5_FLOAT_SPEED = 4,
    GUARDIAN5_FLOAT_TILT_STEP = 5,
    GUARDIAN5_FLOAT_JET1_ANGLE = 6,
    GUARDIAN5_FLOAT_JET2_ANGLE = 7,
    GUARDIAN5_FLOAT_TARGET = 8,
    GUARDIAN5_FLOAT_TILT_APPLIED = 9,
    GUARDIAN5_FLOAT_SCALE = 10,

    // Parts.
    GUARDIAN5_PART_JET1 = 18,
    GUARDIAN5_PART_JET2 = 19,
    GUARDIAN5_PART_LAUNCHER_FIRST = 20,  // 20..25
    GUARDIAN5_PART_FLAME_UPPER = 33,
    GUARDIAN5_PART_FLAME_LOWER = 34,
    GUARDIAN5_PROXIES = 5,
    GUARDIAN5_LAUNCHERS = 6,
};

// The proxies' pointer slots and the rider's parts they follow, in the order a
// frame's blows are looked at.
extern const int guardian5_proxy_slot[GUARDIAN5_PROXIES];
// The launch flashes' work slots, launcher by launcher.
extern const int guardian5_flash_slot[GUARDIAN5_LAUNCHERS];

// ---- arena (arena.cpp) ----
// guardian5_create (guardians/guardians.h) makes the arena controller.
bool guardian5_arena_update(Task* task);
void guardian5_arena_sweep_draw(Task* task);
void guardian5_arena_destroy(Task* task);
// The arena of a body or child, by pointer and kept serial; null once gone.
Task* guardian5_arena_of(const Task* task, int ptr, int serial);

// ---- body (body.cpp) ----
void guardian5_body_create(Task* task);
bool guardian5_update(Task* task);
void guardian5_queue_draw(Task* task);
void guardian5_destroy(Task* task);
// The frame work that runs after every state step.
void guardian5_frame_work(Task* body, Task* arena, float sx, float sy);
void guardian5_pose_beam(Task* body);
void guardian5_pose_ram(Task* body);
void guardian5_pose_drop_back(Task* body);
void guardian5_pose_missiles(Task* body);
void guardian5_pick_lane(Task* body);
void guardian5_spawn_obstacle_wall(Task* body, Task* arena);
void guardian5_spawn_burst(Task* body, float dx, float dy, float scale, float angle);
// Sound 149 every 6th frame (work 18 counts), the engine's drone.
void guardian5_engine_sound(Task* body);
// A sound of the guardian at priority 15, centre pan.
void guardian5_play(int id, float volume, float pitch);
AnimInstance* guardian5_model(const Task* body, int ptr);
// Sequence k of the model at key 0, its tween started at the speed.
void guardian5_select(AnimInstance* model, uint16_t sequence, float speed);
// One frame of the model's tween; at its end the next key and its tween, and true.
bool guardian5_step(AnimInstance* model, float speed);
// One frame of all three models; at the first vehicle's end the next key for all
// three at the tempo, and true.
bool guardian5_step_all(Task* body);
// Writes the jet angles (floats 6 and 7) into the first vehicle's parts 18 and 19.
void guardian5_set_jet_parts(Task* body);
// The sprite on the guardian picture (the field texture), opaque black.
void guardian5_init_sprite(Task* task);
// A shell's drawn heading: its direction of flight in whole degrees, turned back
// by a right angle (the cells point down).
int32_t guardian5_heading(float vx, float vy);
// Where a jet's flame points: its part's angle less 45, kept in 0..360.
float guardian5_jet_direction(float part_angle);
// Jet intensity one step toward on (+51 up to 255) or off (-51 down to 0).
void guardian5_jet(Task* body, int slot, bool on);

// ---- fight states (fight.cpp) ----
// States 0..10; false ends the body.
void guardian5_fight_state(Task* body, Task* arena, float sx, float sy);
void guardian5_choose(Task* body, float sy);

// ---- damage and boxes (damage.cpp) ----
bool guardian5_hit(Task* body);
void guardian5_post_update(Task* body);
void guardian5_spawn_smoke(Task* body, int32_t kind, int32_t puffs, float dx, float dy, float angle);

// ---- finale (finale.cpp) ----
// States 11..16; false ends the body.
bool guardian5_finale_state(Task* body, Task* arena, float sx, float sy);
// The model's next key and its tween at the speed.
void guardian5_step_key(AnimInstance* model, float speed);
// The thrown rider (on the body's list, the body as pointer argument): it moves
// and draws the body's rider model.
void guardian5_rider_create(Task* task);
bool guardian5_rider_update(Task* task);
bool guardian5_rider_hit(Task* task);
void guardian5_rider_post_update(Task* task);
void guardian5_rider_draw(Task* task);
// The blast's flash (the thrown rider as pointer argument) and the glow draw it
// shares with the muzzle flash.
void guardian5_blast_flash_create(Task* task);
bool guardian5_blast_flash_update(Task* task);
void guardian5_glow_draw(Task* task);
// The glow picture of the effect sheet, additive, as a square of the side
// centred on the screen point, turned by `angle` about it when `turned`.
void guardian5_effect_quad(Task* task, float x, float y, float side, int32_t alpha, bool turned = false,
                           float angle = 0.0f);

// ---- drawing (draw.cpp) ----
void guardian5_draw(Task* body);
// One cell of the first vehicle's set through the task's sprite as a quad of
// w x h at the screen point (x, y) (a w of 0 keeps the cell's size), turned by
// `angle` about (px, py) when `turned`.
void guardian5_cell_quad(Task* task, int cell, float x, float y, float w, float h, uint8_t alpha,
                         uint16_t orient = 0, bool turned = false, float angle = 0.0f, float px = 0.0f,
                         float py = 0.0f);

// ---- charge and beam (beam.cpp) ----
// The charge glow (on the body's list; the body as pointer argument, the ints
// charge time and spark damage), its six sparks and its muzzle flash.
void guardian5_charge_create(Task* task);
bool guardian5_charge_update(Task* task);
void guardian5_charge_post_update(Task* task);
void guardian5_charge_draw(Task* task);
void guardian5_spark_init(SubSlot* spark);
bool guardian5_spark_update(SubSlot* spark);
void guardian5_muzzle_flash_create(Task* task);
bool guardian5_muzzle_flash_update(Task* task);
// The beam emitter (list 13; the body as pointer argument, the ints firing
// period less 1 and damage) and its segments (on the list before it).
void guardian5_beam_create(Task* task);
bool guardian5_beam_update(Task* task);
void guardian5_beam_post_update(Task* task);
void guardian5_beam_draw(Task* task);
void guardian5_beam_segment_create(Task* task);
bool guardian5_beam_segment_update(Task* task);
void guardian5_beam_segment_post_update(Task* task);
void guardian5_beam_segment_draw(Task* task);

// ---- bombs (bombs.cpp) ----
// On the body's list at a bay position; the arena as pointer argument, the ints
// speed class, speed level, damage in flight and of the blast, the float launch
// angle.
void guardian5_bomb_create(Task* task);
bool guardian5_bomb_update(Task* task);
// The after-hit the bombs share with the mortar shot.
bool guardian5_bomb_hit(Task* task);
void guardian5_bomb_post_update(Task* task);
void guardian5_bomb_queue_draw(Task* task);
void guardian5_bomb_draw(Task* task);

// ---- mortar shot (shot.cpp) ----
// Fired by the final guardian and the placed emitter: the spawn position, one
// pointer argument (unread) and the ints look (0 the guardian picture, any other
// the area picture), gravity level, damage in flight and of the burst.
void guardian5_shot_create(Task* task);
bool guardian5_shot_update(Task* task);
void guardian5_shot_post_update(Task* task);
void guardian5_shot_draw(Task* task);

// ---- missiles (missiles.cpp) ----
// On list 10 at a launcher; the float body tilt, the ints speed level and damage.
void guardian5_missile_create(Task* task);
bool guardian5_missile_update(Task* task);
void guardian5_missile_post_update(Task* task);
void guardian5_missile_draw(Task* task);

// ---- drones (drones.cpp) ----
// On list 12; the arena and the body as pointer arguments, the int contact damage.
void guardian5_drone_create(Task* task);
bool guardian5_bit_update(Task* task);
bool guardian5_bit_hit(Task* task);
void guardian5_bit_post_update(Task* task);
void guardian5_bit_draw(Task* task);
// The laser (on the list after the drone's): the int damage, the float direction,
// the drone as pointer argument.
void guardian5_bit_laser_create(Task* task);
bool guardian5_bit_laser_update(Task* task);
void guardian5_bit_laser_post_update(Task* task);
void guardian5_bit_laser_draw(Task* task);

// ---- obstacles and debris (obstacles.cpp) ----
// On list 6; the arena as pointer argument, the ints index in the wall and
// contact damage.
void guardian5_obstacle_create(Task* task);
bool guardian5_obstacle_update(Task* task);
bool guardian5_obstacle_hit(Task* task);
void guardian5_obstacle_queue_draw(Task* task);
void guardian5_obstacle_post_update(Task* task);
void guardian5_obstacle_draw(Task* task);
// On the body's list at a flame anchor; the arena as pointer argument, the ints
// piece (0 or 1) and the body's depth.
void guardian5_debris_create(Task* task);
bool guardian5_debris_update(Task* task);
void guardian5_debris_post_update(Task* task);
void guardian5_debris_draw(Task* task);

// ---- bursts and smoke (effects.cpp) ----
// The burst (on the body's list at its point; the body as pointer argument, the
// floats scale and rotation): it swells and fades in 24 frames.
void guardian5_burst_create(Task* task);
bool guardian5_burst_update(Task* task);
void guardian5_burst_draw(Task* task);
// The smoke emitter (on the list after the body's, at the body): the body as
// pointer argument, the ints model slot (1 or 3) and part, the floats offset
// distance and direction and the puffs' direction.
void guardian5_smoke_create(Task* task);
bool guardian5_smoke_update(Task* task);
void guardian5_smoke_draw(Task* task);
void guardian5_puff_init(SubSlot* puff);
bool guardian5_puff_update(SubSlot* puff);
