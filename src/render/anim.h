// Animation instances: a running animation of one parsed set for one object
// (current sequence and key, a state per part, moves from key to key, joints),
// the drawing of whole figures and of single cells through the object's sprite,
// and the small drawing helpers every object's draw callback uses.
// Game thread only.
#pragma once
#include <cstdint>

#include "render/anim_file.h"

struct SpriteRecord;
struct Task;

struct AnimPartState {
    float x, y;    // centre of the part's cell relative to the object, pixels
    float angle;   // degrees, kept in 0..360 by the moves
    float step_x, step_y, step_angle;  // per-frame change of a move; step_angle is also the spin rate
    float start_x, start_y, start_angle;
    const AnimPose* pose;   // the pose of the current key this part shows; null before the first key
    AnimPartState* parent;  // the part it hangs on during a move, or none
};

struct AnimInstance {
    const AnimSet* set;
    float scale;  // used by the scaled draws
    uint16_t sequence;
    uint16_t key;
    uint16_t counter;       // frames since the key was set or the move began
    uint16_t hold;          // frames before a move begins
    uint16_t tween_length;  // frames the move lasts
    AnimPartState* parts;   // the set's largest part count of them; entry i shows pose i of the key
    // Part states by part id, as the current key names them; ids the key does not
    // use keep what they held (none before any key used them).
    AnimPartState* parts_by_id[256];
};

// A follower steered by anim_homing_move.
struct AnimFollower {
    float x, y;
    float heading;  // degrees
    float carry_x, carry_y;
};

// ---- life and keys ----

// A new instance of the set with that id at scale 1, sequence 0, key 0; an id
// without a set gives an instance of an empty set, which shows and does nothing.
// Null only when the main heap is full.
AnimInstance* anim_create(uint16_t set_id);
// Null is ignored.
void anim_free(AnimInstance* instance);
void anim_set_sequence(uint16_t sequence, AnimInstance* instance, uint16_t key);
void anim_set_key(uint16_t key, AnimInstance* instance);
// The first pose of that key with the part id, or null.
const AnimPose* anim_find_pose(uint16_t sequence, const AnimInstance* instance, uint8_t part_id, uint16_t key);
// The part with that id takes the picture (the cell and the joint data) of the same
// id in another sequence and key, keeping the place and angle the current key gives
// it, until the next key change. A part that key lacks, or one the instance does not
// show, stays as it was.
void anim_borrow_part_picture(AnimInstance* instance, uint8_t part_id, uint16_t sequence, uint16_t key);
// The parts of the current key, and the keys of the current sequence (0 for a set
// without any).
uint16_t anim_current_part_count(const AnimInstance* instance);
uint16_t anim_current_key_count(const AnimInstance* instance);
// One frame of key-by-key play: true when the key changed.
bool anim_frame_timer(AnimInstance* instance, float speed);

// ---- moves ----
void anim_tween_next_key(AnimInstance* instance, float speed);
void anim_tween_to_key(AnimInstance* instance, uint16_t sequence, uint16_t key, int32_t frames);
// One frame of the move: true once it is complete.
bool anim_tween_step(AnimInstance* instance);
void anim_recompute_step(AnimInstance* instance);

// ---- joints and whole-figure changes ----
void anim_attach_joints(AnimInstance* instance);
void anim_attach_part(uint8_t part_id, AnimInstance* instance);
void anim_spin_step(AnimInstance* instance);
void anim_scale_rotate(AnimInstance* instance, float scale, float angle);
void anim_homing_move(AnimFollower* follower, float target_x, float target_y, float heading, float distance,
                      float decay, float turn_rate);

// ---- drawing a figure: one quad batch, four vertices per part ----
void anim_draw(Task* task, AnimInstance* instance, float offset_x, float offset_y);
void anim_draw_uv_shift(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                        float shift_v);
void anim_draw_uv_shift_depth(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                              float shift_v, int16_t depth);
void anim_draw_parts(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                     float shift_v, int16_t counter_base);
// All parts of the current key as one batch at the object's screen position,
// the part with that id cut from its cell moved by (shift_u, shift_v) texels (a
// changed face or expression on the same figure).
void anim_draw_parts_shifting_one(Task* task, AnimInstance* instance, uint8_t part_id, float shift_u,
                                  float shift_v);
// All parts at the instance's scale as one batch at the object's screen position,
// the part with that id cut from its cell moved by (shift_u, shift_v) texels.
void anim_draw_scaled_shifting_one(Task* task, AnimInstance* instance, uint8_t part_id, float shift_u, float shift_v);
void anim_draw_scaled(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                      float shift_v);
void anim_draw_scaled_depth(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                            float shift_v, int16_t counter_base);
// Part states first..last-1 at the instance's scale, about the first part state.
void anim_draw_part_range_scaled(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                                 float shift_v, int32_t first, int32_t last, int16_t counter_base);
// Part states first..last-1, unscaled; the task's screen position is left moved by the offset.
void anim_draw_part_range(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                          float shift_v, int32_t first, int32_t last);
void anim_draw_part_range_plain(Task* task, AnimInstance* instance, float offset_x, float offset_y, int32_t first,
                                int32_t last);
// The part with that id at screen point (x, y); the caller's draw has placed the
// object and bound its texture.
void anim_draw_part(uint8_t part_id, AnimInstance* instance, Task* task, float x, float y);
// The first `count` part states (at most the current key's) at the instance's
// scale about its first part state, placed and cut as anim_draw_part_range_scaled
// places them, into the quad batch the caller has begun, with the task's sprite
// colours and that alpha; base is the screen point of the object. The number of
// quads emitted.
uint32_t anim_emit_parts_scaled(Task* task, const AnimInstance* instance, int32_t count, float base_x, float base_y,
                                float shift_u, float shift_v, uint8_t alpha);
// One part's quad into the caller's own batch.
void anim_draw_cell_at(const AnimPartState* part, Task* task, float x, float y, uint8_t alpha);

// ---- drawing one cell ----
// The cell through the object's sprite, texture and orientation code: rotation in
// degrees about the quad's centre, the scales multiply the cell's size, the shifts
// move the texture rectangle (texels) and the offsets the quad (pixels) from the
// object's screen position.
void anim_draw_cell(uint16_t set_id, uint16_t cell, Task* task, uint16_t rotation, float scale_x, float scale_y,
                    float shift_u, float shift_v, float offset_x, float offset_y);
void anim_draw_cell_unscaled(uint16_t set_id, uint16_t cell, Task* task, uint16_t rotation, float shift_u,
                             float shift_v, float offset_x, float offset_y);
void anim_draw_cell_scaled(uint16_t set_id, uint16_t cell, Task* task, uint16_t rotation, float scale_x,
                           float scale_y, float shift_u, float shift_v, float offset_x, float offset_y);

// ---- object drawing helpers ----
// The task's screen position into draw_x, draw_y and its sprite's texture on stage 0.
void anim_begin_object_draw(Task* task);
void anim_snap_to_pixel(float& x, float& y);
void anim_draw_quad_snapped(const SpriteRecord* sprite, float x, float y, float depth, uint8_t alpha,
                            uint16_t orientation);
// Through the current 2D matrix, which the caller has set.
void anim_draw_quad_snapped_rotated(const SpriteRecord* sprite, float x, float y, float depth, uint8_t alpha,
                                    uint16_t orientation);
