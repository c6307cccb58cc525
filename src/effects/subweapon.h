// The player's sub-weapon projectiles of kinds 8..15: the live counts that keep
// throws few, the counted creators the launcher calls and the uncounted ones of
// the companion, the projectile frame every kind is built on (its work words,
// creation steps, hit test, box and draw), the flights of every kind with their
// trails, burst and explosion, and the effects of item use (the item bursts and
// the use effect).
// Game thread only.
//
// Projectile slots (room objects: x, y room pixels; draw_x, draw_y the scroll of
// their view, copied at the start of every callback):
//   state     flight phase (0 flying; others per kind)
//   anim_seq  cell of animation set 87 ("subweapon"); orient 0 or mirrored
//   work[0]   per-kind frame counter        work[7]   spin (degrees a frame) or a timer
//   work[1]   direction: 1 toward +x        work[9]   attack id
//   work[2]   blend preset of the draw      work[10]  kind word: the counter given back
//   work[3]   rotation of the cell          work[11]  hit request (SUBWEAPON_HIT_*, or
//   work[4]   box value; 0 registers none             the landed signal's value)
//   work[5]   durability                    work[12]  medium code 0, 1, 2
//   work[6]   the box's attribute (0x100 << kind - 8)
//   floats[0..3] the box (offset from the position, width, height)
//   floats[4..5] draw offset of the cell    floats[6] current speed
//   floats[7..8] vertical and fall speed    floats[11] base speed
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/subslot.h"
#include "core/task.h"

enum : int32_t {
    SUBWEAPON_FIRST_KIND = 8,
    SUBWEAPON_KIND_COUNT = 8,
    SUBWEAPON_LIST = 10,          // where the launcher makes them
    SUBWEAPON_ANIM_SET = 87,      // "subweapon", cut from system texture 0
    SUBWEAPON_ITEM_POWER = 47,    // owned: stronger throws
};

enum : int {
    SW_WORK_COUNTER = 0,
    SW_WORK_DIRECTION = 1,
    SW_WORK_BLEND = 2,
    SW_WORK_ROTATION = 3,
    SW_WORK_DAMAGE = 4,
    SW_WORK_DURABILITY = 5,
    SW_WORK_ATTRIBUTE = 6,
    SW_WORK_SPIN = 7,
    SW_WORK_ATTACK_ID = 9,
    SW_WORK_KIND = 10,
    SW_WORK_HIT = 11,
    SW_WORK_MEDIUM = 12,
    SW_FLOAT_BOX_X = 0,
    SW_FLOAT_BOX_Y = 1,
    SW_FLOAT_BOX_W = 2,
    SW_FLOAT_BOX_H = 3,
    SW_FLOAT_DRAW_X = 4,
    SW_FLOAT_DRAW_Y = 5,
    SW_FLOAT_SPEED = 6,
    SW_FLOAT_VSPEED = 7,
    SW_FLOAT_FALL = 8,
    SW_FLOAT_BASE_SPEED = 11,
};

// Hit requests in work[11] besides a landed blow's signal.
enum : int32_t {
    SUBWEAPON_HIT_WALL = 11,       // the update met a wall: widen the box toward it
    SUBWEAPON_HIT_TURN_BACK = 12,  // widen the box behind
};

// Medium codes of work[12].
enum : int32_t {
    SUBWEAPON_MEDIUM_OPEN = 0,
    SUBWEAPON_MEDIUM_FIRST = 1,   // area codes 5..13
    SUBWEAPON_MEDIUM_SECOND = 2,  // area codes 16..24
};

// Flag word 3 while a creature holds time: projectiles keep still.
constexpr uint32_t SUBWEAPON_FW3_FROZEN = 0x100;

// ---- live counts ----

// Live counted projectiles (or the follow-up that took the count over) per kind
// 8..15. A new game clears them; nothing else does.
extern int8_t subweapon_live_counts[SUBWEAPON_KIND_COUNT];

// Start-up state, for tests.
void subweapon_reset();
// The live count of a kind 8..15; other kinds give def.
int32_t subweapon_live_count(int32_t kind, int32_t def);
// One live count of the kind back; a kind outside 8..15 gives nothing.
void subweapon_give_back(int32_t kind);
// Destroy callback of every counted projectile: gives its kind's count back
// (the kind in work[10]; a word outside 8..15 gives nothing) and releases its slot.
void subweapon_release_counted(Task* task);

// ---- creators ----

// Counted creators (int argument 0: the direction; the spawn position in room
// coordinates), each counting itself.
void subweapon_k8_create(Task* task);
void subweapon_k9_create(Task* task);
void subweapon_k10_create(Task* task);
void subweapon_k11_create(Task* task);
void subweapon_k12_create(Task* task);
void subweapon_k13_create(Task* task);
void subweapon_k14_create(Task* task);
void subweapon_k15_create(Task* task);

// The same projectiles thrown by the companion, uncounted: a plain destroy
// callback (kinds 8, 9, 10 and 13 keep their kind word, which it ignores;
// kinds 11, 12 and 14 carry 0). Kind 13 takes the companion as pointer 0.
void subweapon_free_k8_create(Task* task);
void subweapon_free_k9_create(Task* task);
void subweapon_free_k10_create(Task* task);
void subweapon_free_k11_create(Task* task);
void subweapon_free_k12_create(Task* task);
void subweapon_free_k13_create(Task* task);
void subweapon_free_k14_create(Task* task);

// ---- the projectile frame ----

// What a kind fills the frame with; the second value of a pair applies while
// item 47 is owned.
struct SubweaponValues {
    uint16_t cell;
    int32_t blend;
    float box_x, box_y, box_w, box_h;
    float draw_x, draw_y;
    int32_t damage[2];
    int32_t durability[2];
    float speed[2];
    int32_t spin[2];
    TaskBoolFn update;
};

// The common creation steps: the callbacks and, counted, the count and kind word;
// a new attack id; depth, z and pause mask; the sprite on system texture 0 and
// the cell; the direction from int argument 0; the kind's values, the scroll,
// the medium code, the frame's callbacks with the kind's update, and the launch
// sound (the companion's where it differs).
void subweapon_frame_start(Task* task, int32_t kind, const SubweaponValues& values, bool counted);
// The same without the launch sound, for the shots a throw makes beside the one
// that sounds.
void subweapon_frame_fill(Task* task, int32_t kind, const SubweaponValues& values, bool counted);
// The launch sound of a kind 8..15 (the companion's where it differs), for the
// kinds that make more before it sounds.
void subweapon_launch_sound(int32_t kind, bool counted);
// Whether a creature holds time (flag word 3 bit 0x100).
bool subweapon_frozen();
// The medium code of the cell under the task's position.
int32_t subweapon_medium_at(Task* task);
// Moves the task into the medium of the cell code (a solid cell keeps the one it
// is in): on a change, the splash of that crossing at its screen position (size
// pixels wide, spread vx, strength vy) with sound 99, and work[12] the new
// medium. The medium it was in.
int32_t subweapon_cross_media(Task* task, uint8_t code, int size, float vx, float vy);
// The speed factor of a medium code: 0.65, 0.4, or 1 elsewhere.
float subweapon_medium_factor(int32_t medium);
// Springs back from a landed blow or a wall: a particle fan back along the
// flight, speed x 0.35, direction flipped, state 1, no more boxes or hits, sound 104.
void subweapon_bounce_off(Task* task);
// Turns the cell by step degrees the way the projectile travels, kept in 0..360.
void subweapon_spin(Task* task, bool right, int32_t step);
// One frame of the tumble after a spring-back: on at the reduced speed, turning,
// and falling faster by 0.25 a frame up to 8.
void subweapon_tumble(Task* task);
// One frame of the fade: false once the top-left alpha has reached 0, else
// every corner 15 lower.
bool subweapon_fade(Task* task);

// Whether the hit pass reports this frame that the task's own box struck
// (attack_hit, or a damage of 1 to 3); the flare and the bomb leave such blows alone.
bool subweapon_blow_landed(const Task* task);
// after-hit: a blow of its own reported through attack_hit becomes a hit request;
// any other damage (a blow taken, or the 1 of a creature body it struck) costs
// durability, ending the projectile when none is left.
bool subweapon_hit_test(Task* task);
// post-update: the projectile's box as a player weapon for this frame, widened
// toward a wall met or behind a turn-back.
void subweapon_register_hitbox(Task* task);
// draw: the cell of set 87 turned by work[3] at the draw offset.
void subweapon_draw(Task* task);

// ---- kind 8, the blade ----
bool subweapon_k8_update(Task* task);

// ---- kind 9, the roller ----
// Words besides the frame's: floats[7] the fall speed, floats[9], [10] the
// position of the last frame (the spawn point at first). Drawn mirrored rolling left.
enum : int {
    SW_FLOAT_PREV_X = 9,
    SW_FLOAT_PREV_Y = 10,
};
bool subweapon_k9_update(Task* task);

// ---- kind 10, the drop, and the spark trails of kinds 10 and 11 ----
// work[7] the side it drifts to after its blow landed (1 left, 0 right).
bool subweapon_k10_update(Task* task);

// A trail follows its projectile (pointer 0, its serial in work[2]) with a pool of
// 31 sparks in ptrs[1]; work[1] counts the sparks showing this frame; state 1
// once the projectile is gone, when it runs out and ends.
enum : int {
    SW_TRAIL_SPARKS = 31,
    SW_TRAIL_WORK_SHOWING = 1,
    SW_TRAIL_WORK_SERIAL = 2,
    SW_TRAIL_PTR_POOL = 1,
};
// A trail of the creator's kind on the projectile's own list, at its position.
void subweapon_trail_attach(Task* projectile, TaskFn create);
void subweapon_k10_trail_create(Task* task);
void subweapon_k11_trail_create(Task* task);
bool subweapon_trail_update(Task* task);
void subweapon_trail_draw(Task* task);
// Sparks: int 0 the base angle in degrees (kind 10); pointer 0 the trail.
void subweapon_k10_trail_init(SubSlot* slot);
bool subweapon_k10_trail_step(SubSlot* slot);
void subweapon_k11_trail_init(SubSlot* slot);
bool subweapon_k11_trail_step(SubSlot* slot);

// ---- kind 11, the flare, and its burst ----
// Words besides the frame's: work[1] the frames left before it bursts, work[0]
// the cell's timer; floats[7] the rising speed, floats[6] its growth per frame.
enum : int {
    SW_WORK_FLARE_FUSE = 1,
};
// A light that follows the parent (fx_child_overlay_create on its list + 1):
// lifetime (0 as long as the parent), frames of the scale and alpha ramps, there
// and back between the two values of each; none with the task pool full.
void subweapon_attach_light(Task* parent, int32_t lifetime, int32_t scale_frames, int32_t alpha_frames,
                            float scale_from, float scale_to, float alpha_from, float alpha_to);
bool subweapon_k11_update(Task* task);
// after-hit: a blow taken bursts it; its own landed blows change nothing.
bool subweapon_k11_hit(Task* task);

// The burst (int argument 0: the kind word it carries on, given back once its
// last flame and spark are gone): flames in ptrs[0], falling sparks in ptrs[1].
// Words: the quads of the bright pass, the flames and the sparks counted this
// frame; the blow's value and attack id. Floats: the glow's scale and draw
// offset, the blow's half side and side, the scale's growth flashing in and fading.
enum : int {
    SW_BURST_WORK_BRIGHT = 1,
    SW_BURST_WORK_FLAMES = 2,
    SW_BURST_WORK_SPARKS = 3,
    SW_BURST_FLOAT_SCALE = 0,
    SW_BURST_FLOAT_OFFSET = 1,
    SW_BURST_FLOAT_HALF = 2,
    SW_BURST_FLOAT_SIDE = 3,
    SW_BURST_FLOAT_FLASH = 4,
    SW_BURST_FLOAT_GROW = 5,
};
void subweapon_k11_effect_create(Task* task);
bool subweapon_k11_effect_update(Task* task);
void subweapon_k11_effect_post_update(Task* task);
void subweapon_k11_effect_draw(Task* task);
void subweapon_k11_effect_destroy(Task* task);
// Flames: float 0 the angle (radians); ints the index 0..2 (its cell) and the
// ring (0 inner, 1 outer); pointer 0 the burst.
void subweapon_k11_flame_init(SubSlot* slot);
bool subweapon_k11_flame_step(SubSlot* slot);

// ---- kind 13, the returning blade ----
// Words besides the frame's: state 0 out, 1 back, 2 ending; work[0] the cell's
// timer; floats[6] the base speed, [8] the current one, [7] the vertical speed.
// The companion's keeps the companion in ptrs[0] and its serial in work[13].
enum : int {
    SW_WORK_RETURN_SERIAL = 13,
};
bool subweapon_k13_update(Task* task);
// after-hit: the frame's hit test, then caught by the player on the way back it
// gives one ammunition back and ends.
bool subweapon_k13_hit(Task* task);
bool subweapon_free_k13_update(Task* task);
bool subweapon_free_k13_hit(Task* task);
// Its climb or sink toward target_y (kept while `known` is false) in floats[7],
// held within the screen and stopped by a ceiling or a floor.
void subweapon_return_home(Task* task, bool known, float target_y);

// ---- kind 12, the bomb ----
// Words besides the frame's: work[13] the cell code under it, work[14] the fuse
// phase (0 unlit, 1 lying still, 2 and 3 blinking), work[0] the fuse count,
// work[11] a wall met this frame; floats[6], [7] its velocity (signed), floats[8]
// the roll.
enum : int {
    SW_WORK_BOMB_CELL = 13,
    SW_WORK_BOMB_FUSE = 14,
};
bool subweapon_k12_update(Task* task);
// The bomb's fuse: counts while lit, turns red and back every 5th count from the
// 31st, and is true once the count passes 60.
bool subweapon_bomb_fuse(Task* task);
// One frame of a bomb's flight (the bombs the creatures throw share it): the
// medium's pull and currents, the floor's bounce and settling (which lights the
// fuse), the walls' rebound, the roll's turn, and the crossings of the media.
// The player's bombs also drift with the arena and mark a wall met in work[11].
enum class SubweaponBombFlight : uint8_t { flies, bursts, gone };
SubweaponBombFlight subweapon_bomb_fly(Task* task, bool players);
// after-hit: a blow taken explodes it; its own landed blows change nothing.
bool subweapon_k12_hit(Task* task);
// post-update: a box of value 0, a contact for weapon targets, widened behind
// the bomb in a frame it met a wall.
void subweapon_k12_register_hitbox(Task* task);

// ---- the explosion ----
// The bomb's explosion (int argument 0: the kind word it carries on, whose count
// it gives back once its last particle is gone). Its particles run as sub-slots
// of one pool in ptrs[0] (13 while item 47 is owned, else 8), filled puffs first,
// then flames, then debris pieces; creature explosions that reuse the draw and
// the particles fill theirs in the same layout.
void subweapon_explosion_create(Task* task);
bool subweapon_explosion_update(Task* task);
void subweapon_explosion_post_update(Task* task);
void subweapon_explosion_draw(Task* task);
void subweapon_explosion_destroy(Task* task);

// Explosion words: the particles that counted this frame in the dark batch and
// the bright one; the blow's frame count; floats the size factor, -60 times it
// (the blow's half side, negative) and the blow's vertical offset.
enum : int {
    SW_EXPL_WORK_COUNT = 0,
    SW_EXPL_WORK_DARK = 1,
    SW_EXPL_WORK_BRIGHT = 2,
    SW_EXPL_FLOAT_SIZE = 0,
    SW_EXPL_FLOAT_HALF = 3,
    SW_EXPL_FLOAT_RISE = 5,
};

// Particle creation arguments. Puff or flame: floats angle (radians, 0 right,
// growing downward), speed, scale; ints type (SW_SPARK_*), delay, burn frames,
// fade step; pointer the explosion. Debris piece: floats angle, speed, scale;
// ints flight frames, fade step; pointer the explosion. Trail segment: int type
// 0..3 (0, 1 bright; 2, 3 dark); floats scale, rotation; pointers the explosion
// and its leader (the piece, or the segment before it).
enum : int32_t {
    SW_SPARK_FLAME = 0,
    SW_SPARK_PUFF = 1,
};
// A run of explosion particles n = 0..count-1: the angle (degrees) base + step x n
// + a draw below 101 times jitter (or the mean of the first two particles'
// angles), the offset from the centre along it, speed and scale as base plus a
// draw times the factor (a factor of 0 draws nothing). Flames draw their burn
// (8 + a draw below 5) and then their fade step, debris its flight (16 + a draw
// below 8) and then its fade step, before the speed and the scale. Explosions
// that reuse the draw fill their pools with such runs.
enum class SubweaponParticle : uint8_t { puff, flame, debris };
using SubweaponDivisors = int32_t[10];  // 255 / divisor[draw below 10] is the fade step
inline constexpr SubweaponDivisors subweapon_flame_divisors = {10, 8, 12, 14, 10, 14, 8, 12, 16, 16};
inline constexpr SubweaponDivisors subweapon_late_flame_divisors = {10, 8, 12, 10, 14, 14, 8, 12, 16, 16};
inline constexpr SubweaponDivisors subweapon_debris_divisors_large = {23, 20, 24, 25, 23, 25, 20, 24, 26, 26};
inline constexpr SubweaponDivisors subweapon_debris_divisors_small = {23, 22, 24, 25, 23, 25, 22, 24, 26, 26};
struct SubweaponExplosionRun {
    SubweaponParticle kind;
    int32_t count;
    bool mean_angle;
    float angle, step, jitter;
    float rx[4], ry[4];
    int32_t delay;
    const SubweaponDivisors* divisors;
    float speed, speed_r;
    float scale, scale_r;
};
void subweapon_explosion_start(Task* explosion, SubSlotPool* pool, const SubweaponExplosionRun* runs,
                               size_t run_count);
void subweapon_explosion_spark_init(SubSlot* slot);
bool subweapon_explosion_spark_step(SubSlot* slot);
void subweapon_explosion_debris_init(SubSlot* slot);
bool subweapon_explosion_debris_step(SubSlot* slot);
void subweapon_explosion_smoke_init(SubSlot* slot);
bool subweapon_explosion_smoke_step(SubSlot* slot);

// ---- kind 14, the volley ----
// Shot words besides the frame's: work[7] the lying time left, work[13] set
// while airborne; floats[6] the horizontal speed (a magnitude), [7] the vertical
// one, [8] the distance since the picture last turned.
enum : int {
    SW_WORK_VOLLEY_AIRBORNE = 13,
};
// A side shot: int argument 0 the volley's direction argument, 1 its index 0..3.
void subweapon_k14_side_create(Task* task);
bool subweapon_k14_update(Task* task);
// post-update: the weapon box, and while it lies or fades a box that strikes the
// player too.
void subweapon_k14_register_hitbox(Task* task);

// ---- kind 15, the beam ----
// work[7] the beam's alpha; floats[0..3] the traced box in screen coordinates.
bool subweapon_k15_update(Task* task);
void subweapon_k15_post_update(Task* task);
void subweapon_k15_draw(Task* task);

// ---- item use ----

// The composite effect of use-item 21 with the menu's effect choice (-1 none).
void fx_spawn_item_use_effect(int32_t kind);
