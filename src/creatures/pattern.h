// The creature pattern: what every creature type shares, written once. A creator
// describes its look in a CreatureLook (depth, picture, colours, life, facing, the
// callbacks) and calls creature_init; its after-hit builds a HitRule for the
// moment (spark box, flash, defeat point, drop) and calls creature_after_hit; its
// dying state calls one of the dying steps. A creature file then holds only its
// numbers and what it does differently.
//
// What the pattern leaves to the creature:
//   - damage always comes off `life`; a second pool of hit points (a swarm's, a
//     shot's fragments') is taken in the creature's own after-hit branch;
//   - before_damage runs only for damage above 0: a guard that reacts to a touch
//     without damage runs before creature_after_hit;
//   - float_slots clears the float creation arguments too (they arrive in the
//     float slots): a child made with float arguments keeps float_slots at 0;
//   - a fade at the entrance (alpha rising from 0) is the creature's own code.
//
// Task fields of the pattern:
//   work[0]     the frame timer of creatures that count one (cleared by creature_init)
//   work[1]     the facing: 1 right, 0 left (set from the facing parameter)
//   anim_seq    the cell the draw shows (0 at creation)
//   draw_x/y    the scroll copy of the object's view (obj_refresh_scroll); the
//               cell drawers overwrite it with the screen position while drawing
//   sprite      corner colours: red, green or blue carry the hit flash, alpha the fade
// Game thread only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "world/hitbox.h"
#include "world/spawn_at.h"

struct AnimInstance;

enum : int {
    CREATURE_WORK_TIMER = 0,
    CREATURE_WORK_FACING = 1,
    CREATURE_FADE_STEP = 15,  // alpha (and hit flash) lost per update
    CREATURE_SOUND_HURT = 21,
    CREATURE_SOUND_GUARD = 7,
    CREATURE_SOUND_PRIORITY = 15,
    CREATURE_ITEM_FULL_DEFEAT = 63,  // held, a defeated large creature spends its placement
    CREATURE_LATE_FIELD_FIRST = 19,  // fields 19..21 may show another picture
    CREATURE_LATE_FIELD_LAST = 21,
    CREATURE_SECOND_LOOK_SET = 278,  // "hell.mdd"
    CREATURE_EFFECT_LIST = 14,       // the task list of the effects creatures throw off
};

// Creatures are held by a time stop and by every transition.
constexpr uint32_t CREATURE_PAUSE_MASK = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
// The attacker word of a pushed or falling block's blow.
constexpr uint32_t CREATURE_BLOCK_ATTACK = 0x200000;
// Flag word 4: creatures made while it is set take their second look.
constexpr uint32_t CREATURE_FW4_SECOND_LOOK = 0x400;
// The orientation's mirror bit: a creature facing right.
constexpr uint16_t CREATURE_MIRROR = 0x2000;

// Colour channels of the corner colours, as bits: which bytes a flash or a fade moves.
enum : uint8_t {
    CREATURE_RED = 1,
    CREATURE_GREEN = 2,
    CREATURE_BLUE = 4,
    CREATURE_FLASH_CHANNELS = 0x80,  // as a decay mask: the channels the flash sets
};

// The picture a creature's sprite starts on.
enum class CreatureSheet : uint8_t {
    area2,    // the second area picture of its field buffer (the creature sheet)
    area1,    // the first area picture (the tile sheet)
    system2,  // system texture 2 ("02comenemy.png")
    keep,     // as a late-field sheet: the same as elsewhere
};

// A rectangle relative to the creature's position (room pixels).
struct CreatureRect {
    float x, y, width, height;
};

// What a creator sets up through creature_init. The defaults are the most common
// creature: the room's object depth + 6 on the second area picture, black
// corners, opaque, pause mask 3, life from p3, facing from p0.
struct CreatureLook {
    // Depth: the room's foreground depth, or its object depth base + the offset.
    bool front = false;
    int32_t depth_offset = 6;
    int32_t layer = 0;  // the draw layer, for drawq_enqueue_layered
    CreatureSheet sheet = CreatureSheet::area2;
    // In fields 19..21 (the field stamped at spawn): this sheet instead, and a texel
    // shift added to every cell drawn.
    CreatureSheet late_sheet = CreatureSheet::keep;
    float late_shift_u = 0.0f, late_shift_v = 0.0f;
    // The second look: with flag word 4 bit 0x400 set at creation, every cell is
    // shifted from cell 0 of anim_set toward this cell of set 278 (-1: no second look).
    uint16_t anim_set = 0;
    int32_t second_look_cell = -1;
    // The float slot pair that keeps the texel shift (u, then v) for the draw; -1
    // keeps none (then neither shift above is taken).
    int8_t shift_slot = -1;
    // Start colours of the four corners: red, green, blue, alpha (a creature that
    // fades in starts with alpha 0).
    uint8_t colour[4] = {0, 0, 0, 255};
    uint32_t pause_mask = CREATURE_PAUSE_MASK;
    // The int slot (placement parameter) that holds the life; -1: life 1.
    int8_t life_param = 3;
    // The parameter whose non-zero value faces the creature right; -1: facing left.
    int8_t facing_param = 0;
    // The cells hold both directions: the orientation stays 0.
    bool cells_face = false;
    // work[0..work_slots) and floats[0..float_slots) are cleared: records are reused
    // uncleared, and a creator sets every slot its callbacks read.
    uint8_t work_slots = 2;
    uint8_t float_slots = 0;
    TaskBoolFn update = nullptr;
    TaskFn queue_draw = drawq_enqueue_self;
    TaskBoolFn after_hit = nullptr;
    TaskFn draw = nullptr;
    TaskFn destroy = obj_destroy_release_slot;
    TaskFn post_update = nullptr;
};

// The creator's common set-up, in this order: depth and z (the depth cut to a
// signed 16-bit value), the sprite, the callbacks, the pause mask, the life,
// state 0 and cell 0, the cleared slots, the facing, the texel shift.
void creature_init(Task* t, const CreatureLook& look);

// An unseen spawner's set-up: the update, the destroy that releases its slot,
// nothing drawn, no after-hit or post-update, pause mask 3, life 1.
void creature_spawner_init(Task* t, TaskBoolFn update);

// The spawn position of a child made next, in room coordinates.
inline void creature_spawn_at(float x, float y)
{
    world_spawn_at(x, y);
}

// The frame timer has passed the delay: it restarts, and the creature takes its next step.
inline bool creature_timer_over(Task* t, int32_t delay)
{
    if (t->work[CREATURE_WORK_TIMER] <= delay)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// The creature's screen position: its room position less its scroll copy.
inline float creature_screen_x(const Task* t)
{
    return t->x - t->draw_x;
}
inline float creature_screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

// A decision's draw (rng_below) is one of the values that take it.
inline bool creature_draw_among(int r, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), r) != values.end();
}

// A rectangle scan's code (coll_rect_solid) is terrain: bit 7 set.
inline bool creature_terrain(uint8_t code)
{
    return (code & 0x80) != 0;
}

// A new draw depth, with the quads' z to match (the depth as a signed 16-bit value).
inline void creature_set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}

// Whether the creature faces right: its facing word is not 0.
inline bool creature_facing_right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] != 0;
}

// Turns the creature round: the facing word and the mirror bit flip together.
void creature_turn(Task* t);

// The alpha of the first corner, which stands for the whole sprite.
inline uint8_t creature_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

// The boxes of one frame: a body box the player's weapons strike and a box that
// hurts the player.
struct CreatureBoxes {
    CreatureRect body, contact;
    int32_t contact_value = 0;
    int32_t body_value = 0;
    Task* body_owner = nullptr;  // a hit proxy that takes the blows; the creature when null
    // HITBOX_BLOCKABLE_SHOT: a shot box the shield stops, in place of the contact box.
    int32_t contact_category = HITBOX_CREATURE_ATTACK;
    // The contact box's attribute word: the struck player's hit_kind, which its
    // hurt effect and sparks read.
    // Its direction byte stays 0: only a damage zone passes one on (hit_dir).
    int32_t contact_attribute = 0;
    // The body belongs to the proxy in body_owner: no body box while there is none
    // (a full pool gave none; the creature asks again with creature_proxy).
    bool body_by_proxy = false;
};
// Refreshes the scroll copy, then registers the body box (category 3) and the
// contact box at their screen places, owner the creature. A full category drops
// its box for the frame; the other box is still registered.
void creature_register_pair(Task* t, const CreatureBoxes& boxes);
// Body and contact box on one rectangle, body value 0.
void creature_register_pair(Task* t, CreatureRect rect, int32_t contact_value);

// A shot's one box the shield stops (category 5), owner the shot: the rectangle
// relative to the shot's screen place, from the scroll copy, which is refreshed
// first unless `refresh` is false (the shot keeps it current itself). No life test.
void creature_register_shot_box(Task* t, CreatureRect rect, int32_t value, bool refresh = true);

// A shot's straight flight: with the scroll copy refreshed, the position moves by
// float slots 0 and 1 (the velocity); false once the screen position has left
// 0..640 x 0..480.
bool creature_shot_fly(Task* t);

// The hit proxy (a follower) kept in pointer slot `ptr`: the one there, or a new
// one when there is none yet. A full pool gives none: the slot stays empty and
// the next call asks again.
Task* creature_proxy(Task* t, uint8_t ptr);
// A task the pool really gave: neither null nor the inert record a full pool
// hands out. Only such a child is counted.
inline bool creature_made(const Task* child)
{
    return child && !task_is_inert(child);
}

// When a blow sets the flash.
enum class CreatureFlashOn : uint8_t { every_blow, killing_blow, surviving_blow };

// What creature_after_hit found.
enum class CreatureHit : uint8_t {
    none,      // no blow counted
    hurt,      // struck, still alive
    defeated,  // the killing blow: the creature is in its dying state
    gone,      // fade_ends_here and the fade is over: the after-hit returns false
};

// How the creature takes a blow, built by its after-hit on every call.
struct HitRule {
    CreatureRect spark;       // the struck box, for the hit spark
    int8_t spark_kind = 0;    // 0, 1 or 2; -1 none
    uint8_t flash = CREATURE_RED;
    // The channels that fall by 15 on every call (CREATURE_FLASH_CHANNELS: those of
    // `flash`). Apart from `flash` where a blow sets one of several fading channels.
    uint8_t flash_decay = CREATURE_FLASH_CHANNELS;
    CreatureFlashOn flash_on = CreatureFlashOn::every_blow;
    // The blow is read from this task (a hit proxy that owns the body box); the
    // spark is thrown for it. The creature itself when null.
    Task* damage_from = nullptr;
    bool ignore_block = false;  // blows whose attacker word is exactly 0x200000 do not count
    bool guard_sound = false;   // sound 7 when a guard box stopped a weapon (attack result 1)
    // The after-hit, not the update, ends the fade: gone once the alpha is 0.
    bool fade_ends_here = false;
    // Before damage is applied: guards, shields, direction filters, multipliers.
    // Returns the damage that counts (0 or less: none).
    int32_t (*before_damage)(Task* t, int32_t damage) = nullptr;
    // The defeat: the dying state, the defeat effect's kind (0 rolls the drop, 1
    // does not, -1 none: the creature pays out itself) at (x, y) + point.
    int32_t dying_state = 0;
    int8_t defeat_kind = 0;
    float point_x = 0.0f, point_y = 0.0f;
    uint8_t drop_kind = 0;
    int32_t drop_flag = 0;
    bool quiet_kill = false;  // no hurt sound on the killing blow, even in a time stop
    bool effect_first = false;  // the defeat effect before the time stop's hurt sound
    bool keep_boxes = false;  // the post-update stays at the defeat (boxes in every state)
    // A large creature bound to item 63: without the item the killing blow sets life back to 1.
    bool item63 = false;
    bool kill_sound = false;  // the hurt sound on the killing blow too, time stop or not
    // Life below this is the defeat (0: a creature that lives on with 0 hit points).
    int32_t defeat_below = 1;
};

// The after-hit's common part, in order: the flash fades by 15 on each of its
// decaying channels; with fade_ends_here, gone once the alpha is 0; the guard
// sound; then, while alive, a blow (damage above 0, not an ignored block, through
// before_damage) throws the spark, takes the damage from life and sets the flash.
// Life at defeat_below (1) or more plays sound 21; below it sets the dying state,
// removes the post-update (no more boxes) unless keep_boxes, plays sound 21 only
// in a time stop (flag word 0 bit 0x800) or with kill_sound, and throws the
// defeat effect (or the other way round with effect_first).
CreatureHit creature_after_hit(Task* t, const HitRule& rule);

// The plain after-hit: a spark on the body, the defeat effect with its drop
// (kind 0) at the body's centre; true, as an after-hit returns.
bool creature_plain_hit(Task* t, CreatureRect body, int32_t dying_state, int32_t drop_kind, int32_t drop_flag);

// The standard dying update. On the first one (`first`, recognised by the
// creature: the alpha still 255, a dead cell not yet shown) the slot is released
// with the life, so the placement is spent and its actions run; then false when
// the alpha is 0, else the four alphas lose 15. From 255: 17 fading updates, and
// the 18th ends the task.
bool creature_dying_step(Task* t, bool first);

// The defeat payout of a creature bound to item 63. Held: the slot is released
// with life below 1 (the placement is spent and all its actions run). Not held:
// life 1, every action but the first runs through flag_op, and the slot is marked
// released without spending the placement, so the creature comes back on the next
// room load.
void creature_item63_release(Task* t);

// The glow-copy fade: on the first update the slot is released; then the four
// alphas lose 15 (to 0 at the least) and, while above 0, the copy loses 10 alpha
// and grows by 0.04. False once the alpha and the copy are both gone (from 255:
// the 26th update).
bool creature_glow_fade_step(Task* t, bool first, int32_t& copy_alpha, float& copy_scale);

// A watched game flag (read as script routines read it) at 1 or 2 sends the
// creature away for good: its after-hit and post-update go (no more blows or
// boxes) and its reds become 0; at 2 a parent aura (effect list 14) is made at
// (x, y) + aura. The flag's value, which the creature's fade then follows (0 and
// other values: it stays).
uint8_t creature_watch_flag(Task* t, int32_t flag, float aura_x, float aura_y);

// The two fades of a creature that a watched game flag sends away (it has taken
// away its after-hit and post-update and set its reds to 0). `count` is its own
// count of the fade; `glow` throws one flying glow from it.
// Green: a glow with sound 115 at counts 1, 7, 13 and 19; then false once the
// alpha is 0, else green gains 5 and alpha loses 5 (from 255: 51 updates).
bool creature_flag_fade_green(Task* t, int32_t count, TaskFn glow);
// Red: one glow at count 30, without sound; red gains 5 up to 255, then alpha
// loses 15, and the update that finds it at 0 is false.
bool creature_flag_fade_red(Task* t, int32_t count, TaskFn glow);

// What creature_long_fade_step did.
enum class CreatureFade : uint8_t {
    runs,
    payout,  // green reached 255 in this update: the creature pays out now
    over,    // alpha reached 0: the update returns false
};
// The long fade of large creatures. While green is below 255 the `rising`
// channels (green among them) gain 5; the update that brings green to 255 is the
// payout. Then the `late` channels gain 5 and alpha loses 5 each update (51
// updates); the update that finds the alpha at 0 is over, as the dying step's.
// The others (parts drawn apart) take the creature's colours while they live.
CreatureFade creature_long_fade_step(Task* t, uint8_t rising, uint8_t late, const TaskRef* others = nullptr,
                                     int other_count = 0);
// The same with the payout: `pay_out` runs on the payout update. False once the
// fade is over, as the creature's update returns.
bool creature_long_fade_paying(Task* t, uint8_t rising, uint8_t late, TaskFn pay_out, const TaskRef* others = nullptr,
                               int other_count = 0);

// The long fade of a model creature: the `rising` channels (green and blue unless
// told), then the `late` ones (the step above); `pay_out` runs on the payout
// update, and once green is full the model finishes its move from key 0 to key 1
// and stays there. A companion drawn apart (a tail) takes the creature's colours
// while it lives, and its model steps with the creature's and takes key 1 with
// it. False when it is over.
struct AnimInstance;
struct CreatureFadeCompanion {
    TaskRef task;
    AnimInstance* model = nullptr;
};
bool creature_model_long_fade(Task* t, AnimInstance* model, TaskFn pay_out,
                              uint8_t rising = CREATURE_GREEN | CREATURE_BLUE, uint8_t late = CREATURE_RED,
                              const CreatureFadeCompanion& companion = {});

// A child's hold on its parent: the parent in pointer slot `ptr`, its serial in
// work slot `serial`, kept by creature_hold_parent at creation.
struct CreatureParentLink {
    uint8_t ptr;
    uint8_t serial;
};
void creature_hold_parent(Task* child, Task* parent, CreatureParentLink link);
// The parent still lives (the same task in its record).
bool creature_parent_alive(const Task* child, CreatureParentLink link);
// Reports the child's end once: while the parent lives, its work[count_slot]
// loses 1 while above 0 (none for -1) and, with run_actions, its placement's
// actions run through flag_op without spending it; then the link is cut either
// way. The parent when it was reached, else null.
Task* creature_report_to_parent(Task* child, CreatureParentLink link, int count_slot, bool run_actions);
// The parent's placement actions through flag_op, without spending it and
// keeping the link (the child reports its end later): only while the parent
// lives with its slot and placement.
void creature_parent_actions(const Task* child, CreatureParentLink link);
// A parent's hold on a child whose signal it waits for, in the same two slots.
void creature_hold_child(Task* parent, Task* child, CreatureParentLink link);
// Whether the wait is over for the child: it has ended, its record went to
// another task, or the pool never gave it (the inert record).
bool creature_child_done(const Task* parent, CreatureParentLink link);

// A model creature's change of sequence: sequence `seq` from its key 0, or
// sequence 0 when the set lacks it. A missing instance is ignored.
void creature_play_sequence(AnimInstance* model, uint16_t seq);
// The sequence when the model's set has it, else sequence 0.
uint16_t creature_model_sequence(const AnimInstance* model, uint16_t seq);
// A move over `frames` toward key `key` of the sequence (0 when the set lacks
// it). A missing instance is ignored.
void creature_model_tween_to(AnimInstance* model, uint16_t seq, uint16_t key, int32_t frames);
// Key `key` of the current sequence at once, then a move toward the next key at
// the speed (a key past the last is key 0). A missing instance is ignored.
void creature_model_set_key(AnimInstance* model, uint16_t key, float speed);

// The pattern's draw: blend preset 2 and cell anim_seq of the set, shifted by the
// texel shift and the screen offset.
void creature_draw_cell(Task* t, uint16_t set, float shift_u, float shift_v, float offset_x, float offset_y);

// The time stop holds the world (flag word 0 bit 0x800).
bool creature_time_stopped();

// A valid player a creature may aim at, chase or read (player_ref).
bool creature_player_here();

// A creature's sound at full volume with a pitch offset (cents), centre pan, at
// the creatures' priority.
void creature_play_pitched(int id, float pitch);
// A sound with its volume (0..1) and pitch offset, played the same way.
struct CreatureSound {
    int id;
    float volume, pitch;
};
void creature_play(CreatureSound s);

// One cell of the set, scaled alike on both axes, with the first corner's alpha
// (which the cell drawer reads for the whole quad) replaced for this draw only: a
// glow ring or an expanding glow copy. The blend preset is the caller's.
void creature_draw_cell_alpha(Task* t, uint16_t set, uint16_t cell, uint16_t rotation, float scale, float shift_u,
                              float shift_v, float offset_x, float offset_y, uint8_t alpha);

// Ground walkers that climb look for a ladder (and jump up steps) only in the
// left half of a 20-pixel column (the room x cut to 16 bits).
bool creature_ladder_half(const Task* t);
enum class CreatureLadder : uint8_t { none, up, down };
// After more than 120 walked frames, the ladder taken by chance from the
// walker's 40 x 40 box: one at its feet on
// draws 3 and 7 of ten, otherwise one below its floor on draws 5 and 9 (each draw
// made only when its ladder is there). The walker is set on the ladder's column
// (the next one when its own holds no ladder cell at its top, or 62 pixels down
// for the way down), and steps 20 pixels down onto a ladder below.
CreatureLadder creature_ladder_choice(Task* t, int32_t walked);

// The body of a walker takes blows only from the side it moves toward, except
// for `frames` updates after such a blow, counted down in `window` by the
// creature: the damage that counts, for a HitRule's before_damage.
int32_t creature_direction_window(Task* t, int32_t& window, int32_t frames, float vx, float vy);

// A blow on a guard (mask, shield) spends its strength instead of life; an
// attacker word of exactly 0x20 empties it. With strength left: sound 7 and a
// spark of kind 0 over the guard (relative to the creature); else sound 88 and a
// spark of kind 2. True when it broke.
bool creature_guard_wear(Task* t, int32_t& strength, CreatureRect guard);

// What a walker stopped away from the screen's edges tries, by a draw of ten:
// the jump onto a step first, the hop down a gap first, or nothing (it turns).
enum class CreatureHopTry : uint8_t { turn, step_first, drop_first };
CreatureHopTry creature_hop_draw(bool right);
// Whether a draw of ten sends a walker up the step ahead on its own.
bool creature_jump_up_draw(bool right);

// The start of a guarded walker's update: the scroll copy, the frame timer up by
// one, no motion yet in float slots `motion` and `motion` + 1 (a frame that ends
// before its motion is worked out reports none), and its directional window
// (work slot) down by one while open.
void creature_walker_frame(Task* t, int motion, int window);
// The floor under a walker on the ground, over its box: a distance within 10
// pixels is followed; then above the screen's top it is held at the top and
// falls, and below `bottom` it is gone. Any other distance: it falls. A fall is
// started by `start_fall` (the frame's update then ends).
enum class CreatureFloor : uint8_t { held, falls, gone };
CreatureFloor creature_follow_floor(Task* t, CreatureRect box, float bottom, TaskFn start_fall);
// Across by `step` while airborne, facing right or left: held within the
// screen's 0..600 and pushed out of walls by the wall box.
void creature_walker_drift(Task* t, float step, bool right, CreatureRect wall);
