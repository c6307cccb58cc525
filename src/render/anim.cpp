/*
 * Plays and draws figures built from parts: a set holds sequences, a sequence holds keys, and a
 * key holds one pose per part. anim_create makes the instance, and anim_set_key fills its part
 * states from a key, which moves and draws depend on. A tween function then stores start values
 * and steps, and anim_tween_step turns the counter into positions, with jointed parts placed on
 * their parents. The draw functions read those part states and send quads through the task's own
 * sprite record, changing its window and size as they go. Position and texture are set up first,
 * by anim_begin_object_draw or by the caller.
 */
#include "render/anim.h"

#include <cmath>
#include <cstring>

#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"

namespace {

constexpr float ANIM_PI = 3.14159265358979f;
constexpr float ANIM_TWO_PI = ANIM_PI * 2.0f;
constexpr float ANIM_DEG_TO_RAD = ANIM_PI / 180.0f;
constexpr float ANIM_RAD_TO_DEG = 180.0f / ANIM_PI;

// What an id without a set plays: nothing.
const AnimSet anim_no_set = {};

// Sequence and key numbers out of range fall back to 0; null when there is none.
const AnimSequence* anim_sequence_of(const AnimSet* set, uint16_t sequence)
{
    if (set->sequence_count == 0) return nullptr;
    return &set->sequences[sequence < set->sequence_count ? sequence : 0];
}

// Null means the set has no sequence or the sequence no key. Otherwise a bad number still yields a
// key: key 7 of a sequence with 3 keys gives key 0.
const AnimKey* anim_key_of(const AnimSet* set, uint16_t sequence, uint16_t key)
{
    const AnimSequence* seq = anim_sequence_of(set, sequence);
    if (seq == nullptr || seq->key_count == 0) return nullptr;
    return &seq->keys[key < seq->key_count ? key : 0];
}

const AnimKey* anim_current_key(const AnimInstance* instance)
{
    return anim_key_of(instance->set, instance->sequence, instance->key);
}

// Corrects by one turn at most, so the input must lie within a turn of the range: -10 becomes 350
// and 370 becomes 10, while exactly 360 is kept.
float anim_wrap_degrees(float angle)
{
    if (angle < 0.0f) return angle + 360.0f;
    if (angle > 360.0f) return angle - 360.0f;
    return angle;
}

float anim_wrap_radians(float angle)
{
    if (angle < 0.0f) angle += ANIM_TWO_PI;
    if (angle > ANIM_TWO_PI) angle -= ANIM_TWO_PI;
    return angle;
}

// The shorter way round: a difference of exactly 180 is kept.
float anim_shorter_turn(float diff)
{
    if (diff > 180.0f) return diff - 360.0f;
    if (diff < -180.0f) return diff + 360.0f;
    return diff;
}

// Puts the part's own attachment point on its parent's. A joint whose point does
// not exist (the parent was kept from another key) leaves the part where it is.
void anim_place_on_parent(AnimPartState* part)
{
    // The caller must have checked that there is a parent; it is read here without a test.
    const AnimPartState* parent = part->parent;
    const AnimPose* own_pose = part->pose;
    const AnimPose* parent_pose = parent->pose;
    if (own_pose == nullptr || parent_pose == nullptr || own_pose->own_point >= own_pose->cell->point_count ||
        own_pose->parent_point >= parent_pose->cell->point_count)
        return;
    const AnimPoint& anchor = parent_pose->cell->points[own_pose->parent_point];
    // Part angles are in degrees, but the angles of the attachment points are already in radians,
    // so only the first term is converted.
    const float tp = anim_wrap_radians(
        parent->angle * ANIM_DEG_TO_RAD +
        ((parent_pose->flags & ANIM_POSE_MIRRORED) != 0 ? anchor.mirrored_angle : anchor.angle));
    const float ax = parent->x + std::cos(tp) * anchor.distance;
    const float ay = parent->y + std::sin(tp) * anchor.distance;
    const AnimPoint& own = own_pose->cell->points[own_pose->own_point];
    const float to = anim_wrap_radians(part->angle * ANIM_DEG_TO_RAD +
                                       ((own_pose->flags & ANIM_POSE_MIRRORED) != 0 ? own.mirrored_angle : own.angle));
    // The part's centre lies back from the joint by its own point's offset. With all angles 0, a
    // parent at x 10 and an anchor distance of 5, the joint is at 15; an own distance of 3 puts
    // the part at 12.
    part->x = ax - std::cos(to) * own.distance;
    part->y = ay - std::sin(to) * own.distance;
}

// Frame t of the move for every part, ascending id.
void anim_apply_frame(AnimInstance* instance, int32_t t)
{
    const float ft = float(t);
    const uint16_t n = anim_current_part_count(instance);
    for (uint16_t id = 0; id < n; ++id) {
        AnimPartState* part = instance->parts_by_id[id];
        if (part == nullptr) continue;
        part->angle = anim_wrap_degrees(part->start_angle + ft * part->step_angle);
        if (part->parent != nullptr) {
            anim_place_on_parent(part);
        } else {
            part->x = part->start_x + ft * part->step_x;
            part->y = part->start_y + ft * part->step_y;
        }
    }
}

// Frames since the hold ended, stopped at the tween length. It is negative during the hold, so
// both callers test the counter against hold first.
int32_t anim_move_frame(const AnimInstance* instance)
{
    const int32_t t = int32_t(instance->counter) - int32_t(instance->hold);
    return t < int32_t(instance->tween_length) ? t : int32_t(instance->tween_length);
}

// Steps of a move of one part from its start values toward target (none: no move);
// a jointed part only turns and follows its parent.
void anim_prepare_move(AnimInstance* instance, AnimPartState* part, const AnimPose* from, const AnimPose* target,
                       float divisor)
{
    // Cleared first, so a part that is missing from the target key drops its joint and stays at
    // its start values.
    part->parent = nullptr;
    part->step_x = part->step_y = part->step_angle = 0.0f;
    if (target == nullptr) return;
    // The joint is taken from the pose being left, not from the target. The position steps stay 0
    // because the parent decides where the part goes.
    if ((from->flags & ANIM_POSE_JOINTED) != 0) {
        part->parent = instance->parts_by_id[from->parent_id];
    } else {
        part->step_x = (target->x - part->start_x) / divisor;
        part->step_y = (target->y - part->start_y) / divisor;
    }
    part->step_angle = anim_shorter_turn(target->angle - part->start_angle) / divisor;
}

}  // namespace

// Is 0 when there is no key, which makes the loops over parts do nothing. Those that go by id
// visit ids 0..count-1, so a key's part ids have to lie in that range to be moved.
uint16_t anim_current_part_count(const AnimInstance* instance)
{
    const AnimKey* key = anim_current_key(instance);
    return key != nullptr ? key->part_count : 0;
}

uint16_t anim_current_key_count(const AnimInstance* instance)
{
    const AnimSequence* seq = anim_sequence_of(instance->set, instance->sequence);
    return seq != nullptr ? seq->key_count : 0;
}

// ---------------------------------------------------------------- life and keys

AnimInstance* anim_create(uint16_t set_id)
{
    const AnimSet* set = anim_set_by_id(set_id);
    if (set == nullptr) set = &anim_no_set;
    AnimInstance* instance = static_cast<AnimInstance*>(heap_alloc(main_heap, sizeof(AnimInstance)));
    if (instance == nullptr) return nullptr;
    std::memset(static_cast<void*>(instance), 0, sizeof(AnimInstance));
    instance->set = set;
    // The cleared value 0 would shrink scaled draws to nothing.
    instance->scale = 1.0f;
    // Sized for the set's largest key, so changing the key needs no new allocation.
    if (set->largest_part_count != 0) {
        const uint32_t bytes = uint32_t(set->largest_part_count * sizeof(AnimPartState));
        instance->parts = static_cast<AnimPartState*>(heap_alloc(main_heap, bytes));
        if (instance->parts == nullptr) {
            heap_free(instance);
            return nullptr;
        }
        std::memset(static_cast<void*>(instance->parts), 0, bytes);
    }
    return instance;
}

// Frees the part states and the instance; the set is left alone, as it may be in use by other
// instances.
void anim_free(AnimInstance* instance)
{
    if (instance == nullptr) return;
    if (instance->parts != nullptr) heap_free(instance->parts);
    heap_free(instance);
}

void anim_set_sequence(uint16_t sequence, AnimInstance* instance, uint16_t key)
{
    if (instance == nullptr) return;
    // The sequence must be stored before the key is set, because anim_set_key checks the key
    // number against the current sequence. Setting the same sequence again restarts its key.
    instance->sequence = sequence < instance->set->sequence_count ? sequence : 0;
    anim_set_key(key, instance);
}

void anim_set_key(uint16_t key, AnimInstance* instance)
{
    if (instance == nullptr) return;
    const AnimSequence* seq = anim_sequence_of(instance->set, instance->sequence);
    instance->key = seq != nullptr && key < seq->key_count ? key : 0;
    // Restarts the hold and tween count. The hold and tween length themselves stay until a tween
    // function sets them.
    instance->counter = 0;
    const AnimKey* current = anim_current_key(instance);
    if (current == nullptr) return;
    // Slots follow the order of the key's poses, and parts_by_id leads from a part id to its slot.
    // Entries for ids this key lacks are kept, and the parent links stay as the last prepared move
    // left them.
    for (uint16_t i = 0; i < current->part_count; ++i) {
        const AnimPose* pose = &current->poses[i];
        AnimPartState* part = &instance->parts[i];
        part->pose = pose;
        part->x = part->start_x = pose->x;
        part->y = part->start_y = pose->y;
        part->angle = part->start_angle = pose->angle;
        part->step_x = part->step_y = part->step_angle = 0.0f;
        instance->parts_by_id[pose->part_id] = part;
    }
}

// Searches the instance's set, not its current key, and compares part ids since a part may sit in
// another slot in another key. The first match wins; null when the key lacks the part.
const AnimPose* anim_find_pose(uint16_t sequence, const AnimInstance* instance, uint8_t part_id, uint16_t key)
{
    if (instance == nullptr) return nullptr;
    const AnimKey* k = anim_key_of(instance->set, sequence, key);
    if (k == nullptr) return nullptr;
    for (const AnimPose* pose = k->poses; pose != k->poses + k->part_count; ++pose)
        if (pose->part_id == part_id) return pose;
    return nullptr;
}

// Replaces just the pose, so position, angle and steps go on unchanged while the cell, mirroring
// and attachment points come from the other key. It lasts until the next anim_set_key. An
// anim_tween_next_key called afterwards starts from the borrowed pose's position and angle.
void anim_borrow_part_picture(AnimInstance* instance, uint8_t part_id, uint16_t sequence, uint16_t key)
{
    if (instance == nullptr) return;
    AnimPartState* part = instance->parts_by_id[part_id];
    const AnimPose* pose = anim_find_pose(sequence, instance, part_id, key);
    if (part != nullptr && pose != nullptr) part->pose = pose;
}

// Plays keys without moves between them; true on the call that changes the key. With duration 4
// and speed 1 the fifth call changes it, as 5 is the first count above 4. A larger speed value
// therefore plays more slowly.
bool anim_frame_timer(AnimInstance* instance, float speed)
{
    if (instance == nullptr) return false;
    instance->counter++;
    const AnimKey* key = anim_current_key(instance);
    const float duration = key != nullptr ? float(key->duration) : 0.0f;
    if (!(duration * speed < float(instance->counter))) return false;
    // Past the last key the number is out of range and anim_set_key falls back to 0, which loops
    // the sequence.
    anim_set_key(uint16_t((instance->key + 1) % 256), instance);
    return true;
}

// ---------------------------------------------------------------- moves

void anim_tween_next_key(AnimInstance* instance, float speed)
{
    if (instance == nullptr) return;
    const AnimKey* key = anim_current_key(instance);
    const float duration = key != nullptr ? float(key->duration) : 0.0f;
    const float tween = key != nullptr ? float(key->tween_length) : 0.0f;
    // Duration 4 and tween 3 at speed 1 give hold 5 and length 3: anim_tween_step moves nothing in
    // calls 1..4, shows frame 0 in call 5 and frame 3, the target, in call 8, where it returns
    // true.
    instance->hold = uint16_t(int32_t(duration * speed) + 1);
    instance->tween_length = uint16_t(int32_t(tween * speed));
    // A tween length of 0 would divide by zero below.
    const float divisor = instance->tween_length < 1 ? 1.0f : float(instance->tween_length);
    if (key == nullptr) return;
    const AnimSequence* seq = anim_sequence_of(instance->set, instance->sequence);
    const uint16_t next = uint16_t(instance->key + 1 < seq->key_count ? instance->key + 1 : 0);
    for (uint16_t i = 0; i < key->part_count; ++i) {
        AnimPartState* part = &instance->parts[i];
        const AnimPose* pose = part->pose;
        if (pose == nullptr) continue;
        part->start_x = pose->x;
        part->start_y = pose->y;
        part->start_angle = pose->angle;
        anim_prepare_move(instance, part, pose, anim_find_pose(instance->sequence, instance, pose->part_id, next),
                          divisor);
    }
}

// Moves from wherever the parts are now, even in the middle of another move, toward a key of any
// sequence in the set. The instance's own sequence and key do not change, so the caller has to set
// the target key afterwards.
void anim_tween_to_key(AnimInstance* instance, uint16_t sequence, uint16_t key, int32_t frames)
{
    if (instance == nullptr) return;
    if (frames < 1) frames = 1;
    instance->counter = 1;
    instance->hold = 1;
    // The length is one less than the divisor, so the move ends a step short of the target. With
    // frames 4, three calls of anim_tween_step show 1/4, 2/4 and 3/4 of the way, and the third
    // returns true.
    instance->tween_length = uint16_t(frames - 1);
    const float divisor = float(frames);
    const uint16_t n = anim_current_part_count(instance);
    for (uint16_t i = 0; i < n; ++i) {
        AnimPartState* part = &instance->parts[i];
        if (part->pose == nullptr) continue;
        part->start_x = part->x;
        part->start_y = part->y;
        part->start_angle = part->angle;
        anim_prepare_move(instance, part, part->pose, anim_find_pose(sequence, instance, part->pose->part_id, key),
                          divisor);
    }
}

// Advances the prepared move by one frame. True means the last frame is now shown; the key is not
// changed here. Further calls keep returning true and hold that frame.
bool anim_tween_step(AnimInstance* instance)
{
    if (instance == nullptr) return false;
    instance->counter++;
    if (instance->counter < instance->hold) return false;
    anim_apply_frame(instance, anim_move_frame(instance));
    return int32_t(instance->counter) - int32_t(instance->hold) >= int32_t(instance->tween_length);
}

// Rebuilds the part states from the start values and the counter without advancing it. This undoes
// what anim_scale_rotate did to scale, positions and angles, so a figure can be turned afresh from
// its plain pose in each frame.
void anim_recompute_step(AnimInstance* instance)
{
    if (instance == nullptr) return;
    instance->scale = 1.0f;
    const uint16_t n = anim_current_part_count(instance);
    for (uint16_t id = 0; id < n; ++id) {
        AnimPartState* part = instance->parts_by_id[id];
        if (part == nullptr) continue;
        part->x = part->start_x;
        part->y = part->start_y;
        part->angle = part->start_angle;
    }
    // A counter of 0 means no frame has been counted since the key was set, so the start values
    // are already right.
    if (instance->counter != 0 && instance->counter >= instance->hold)
        anim_apply_frame(instance, anim_move_frame(instance));
}

// ---------------------------------------------------------------- joints and whole figures

void anim_attach_joints(AnimInstance* instance)
{
    if (instance == nullptr) return;
    const uint16_t n = anim_current_part_count(instance);
    for (uint16_t id = 0; id < n; ++id) {
        AnimPartState* part = instance->parts_by_id[id];
        if (part != nullptr && part->parent != nullptr) anim_place_on_parent(part);
    }
}

// Places this one part; parts jointed to it do not follow until they are placed too.
void anim_attach_part(uint8_t part_id, AnimInstance* instance)
{
    if (instance == nullptr) return;
    AnimPartState* part = instance->parts_by_id[part_id];
    if (part != nullptr && part->parent != nullptr) anim_place_on_parent(part);
}

// Turns the parts by their angle steps with no end frame. Unlike anim_apply_frame it adds to the
// current angle, and a part without a parent keeps its position.
void anim_spin_step(AnimInstance* instance)
{
    if (instance == nullptr) return;
    const uint16_t n = anim_current_part_count(instance);
    for (uint16_t id = 0; id < n; ++id) {
        AnimPartState* part = instance->parts_by_id[id];
        if (part == nullptr) continue;
        part->angle = anim_wrap_degrees(part->angle + part->step_angle);
        if (part->parent != nullptr) anim_place_on_parent(part);
    }
}

// Turns the whole figure about part 0 and stores the scale for the scaled draw functions. The turn
// is added to the present state, so repeated calls turn further unless anim_recompute_step runs in
// between.
void anim_scale_rotate(AnimInstance* instance, float scale, float angle)
{
    if (instance == nullptr) return;
    // An angle beyond one turn counts as none, and a negative one is made positive: -90 becomes
    // 270.
    if (angle < -360.0f || angle > 360.0f) angle = 0.0f;
    if (angle < 0.0f) angle += 360.0f;
    if (scale < 0.0f) scale = 1.0f;
    instance->scale = scale;
    if (angle == 0.0f) return;
    AnimPartState* pivot = instance->parts_by_id[0];
    if (pivot == nullptr) return;
    auto turn = [angle](AnimPartState* part) {
        part->angle += angle;
        if (part->angle > 360.0f) part->angle -= 360.0f;
    };
    turn(pivot);
    const float radians = angle * ANIM_DEG_TO_RAD;
    const uint16_t n = anim_current_part_count(instance);
    for (uint16_t id = 1; id < n; ++id) {
        AnimPartState* part = instance->parts_by_id[id];
        // An id kept from an earlier key may lead to the pivot's own slot, which must not be
        // turned twice.
        if (part == nullptr || part == pivot) continue;
        turn(part);
        // The part keeps its distance from the pivot and gains the angle: one 10 to the right of
        // the pivot, turned by 90, ends at the same x with y 10 larger.
        const float dx = part->x - pivot->x;
        const float dy = part->y - pivot->y;
        float theta = std::atan2(dy, dx);
        if (theta < 0.0f) theta += ANIM_TWO_PI;
        theta += radians;
        if (theta > ANIM_TWO_PI) theta -= ANIM_TWO_PI;
        const float r = std::sqrt(dx * dx + dy * dy);
        part->x = pivot->x + r * std::cos(theta);
        part->y = pivot->y + r * std::sin(theta);
    }
}

// A carry shrinks toward 0 by the decay and stops rather than change sign.
static float anim_decay_carry(float carry, float decay)
{
    if (carry > 0.0f) {
        // With decay 0.5, a carry of 2 becomes 1.5 and a carry of 0.3 becomes 0.
        carry -= decay;
        return carry > 0.0f ? carry : 0.0f;
    }
    if (carry < 0.0f) {
        carry += decay;
        return carry < 0.0f ? carry : 0.0f;
    }
    return carry;
}

// Drags a follower behind a target like a link of a chain. It first drifts on by its decayed
// carry, then turns from the given heading toward the target by at most turn_rate degrees, and is
// pulled in when farther away than distance.
void anim_homing_move(AnimFollower* follower, float target_x, float target_y, float heading, float distance,
                      float decay, float turn_rate)
{
    // Taken before the drift, so the carry stored at the end is the whole displacement of this
    // call.
    const float x0 = follower->x, y0 = follower->y;
    follower->carry_x = anim_decay_carry(follower->carry_x, decay);
    follower->carry_y = anim_decay_carry(follower->carry_y, decay);
    follower->x += follower->carry_x;
    follower->y += follower->carry_y;

    float direction = std::atan2(target_y - follower->y, target_x - follower->x) * ANIM_RAD_TO_DEG;
    if (direction < 0.0f) direction += 360.0f;
    // A negative difference means the target's direction lies ahead of the heading. With heading
    // 350, direction 10 and rate 5 the difference is 340, wrapped to -20, and the result is 355.
    const float diff = anim_shorter_turn(heading - direction);
    float turned = direction;
    if (diff < -turn_rate) {
        turned = heading + turn_rate;
        if (turned > 360.0f) turned -= 360.0f;
    } else if (diff > turn_rate) {
        turned = heading - turn_rate;
        if (turned < 0.0f) turned += 360.0f;
    }
    follower->heading = turned;

    const float dx = target_x - follower->x, dy = target_y - follower->y;
    // Within reach the follower is not pulled: it keeps the drifted position and the decayed
    // carry, though its heading has been updated.
    if (std::sqrt(dx * dx + dy * dy) <= distance) return;
    const float radians = turned * ANIM_DEG_TO_RAD;
    // Sets the follower exactly distance behind the target along the limited heading, so a slow
    // turn rate makes it swing round in an arc.
    follower->x = target_x - distance * std::cos(radians);
    follower->y = target_y - distance * std::sin(radians);
    follower->carry_x = follower->x - x0;
    follower->carry_y = follower->y - y0;
}

// ---------------------------------------------------------------- object drawing helpers

void anim_begin_object_draw(Task* task)
{
    obj_screen_position(task);
    sprite_bind_texture(&task->sprite);
}

void anim_snap_to_pixel(float& x, float& y)
{
    auto snap = [](float v) {
        const float whole = std::trunc(v);
        // Truncation goes toward zero, and only a positive fraction can round up: 10.5 gives 11
        // and 10.4 gives 10, but -2.7 gives -2.
        return v - whole > 0.499 ? whole + 1.0f : whole;
    };
    x = snap(x);
    y = snap(y);
}

void anim_draw_quad_snapped(const SpriteRecord* sprite, float x, float y, float depth, uint8_t alpha,
                            uint16_t orientation)
{
    anim_snap_to_pixel(x, y);
    // Angle 0 and scale 1 replace whatever transform an earlier rotated part left behind.
    math_set_rotation_scale_about(0.0f, 1.0f, x, y);
    sprite_emit_quad(sprite, x, y, depth, alpha, orientation);
}

// Uses the transform in force, so the caller must set the rotation just before. Snapping shifts
// the corner, not the centre the rotation was set about.
void anim_draw_quad_snapped_rotated(const SpriteRecord* sprite, float x, float y, float depth, uint8_t alpha,
                                    uint16_t orientation)
{
    anim_snap_to_pixel(x, y);
    sprite_emit_quad_transformed(sprite, x, y, depth, alpha, orientation);
}

// ---------------------------------------------------------------- figures

namespace {

// The top left corner's alpha serves for the whole figure; the other corners' alpha is not read
// here.
uint8_t anim_sprite_alpha(const Task* task)
{
    return task->sprite.corner_colours[SPRITE_CORNER_TOP_LEFT][3];
}

// One part's quad around its centre (cx, cy); the sprite holds the quad's size and window.
void anim_emit_part(Task* task, const AnimPartState* part, float cx, float cy, float half_w, float half_h,
                    uint8_t alpha)
{
    const uint16_t orientation = (part->pose->flags & ANIM_POSE_MIRRORED) != 0 ? SPRITE_MIRROR : 0;
    if (part->angle == 0.0f) {
        // Part positions are centres, while the quad is placed by its top left corner: a 16 by 8
        // cell centred on 100, 50 starts at 92, 46.
        anim_draw_quad_snapped(&task->sprite, cx - half_w, cy - half_h, task->z, alpha, orientation);
    } else {
        math_set_rotation_about(part->angle, cx, cy);
        anim_draw_quad_snapped_rotated(&task->sprite, cx - half_w, cy - half_h, task->z, alpha, orientation);
    }
}

// The quad of a part at its own size: 0.4 smaller than the cell, window inset by 0.4.
void anim_emit_part_unscaled(Task* task, const AnimPartState* part, float base_x, float base_y, float shift_u,
                             float shift_v, uint8_t alpha)
{
    const AnimCell* cell = part->pose->cell;
    sprite_set_uv_rect(&task->sprite, cell->x + shift_u, cell->y + shift_v, cell->width, cell->height);
    anim_emit_part(task, part, base_x + part->x, base_y + part->y, cell->width / 2.0f, cell->height / 2.0f, alpha);
}

// The quad of a part at the instance's scale about the pivot part state.
void anim_emit_part_scaled(Task* task, const AnimPartState* part, const AnimPartState* pivot, float scale,
                           float base_x, float base_y, float shift_u, float shift_v, uint8_t alpha)
{
    const AnimCell* cell = part->pose->cell;
    sprite_set_uv_keep_size(&task->sprite, cell->x + shift_u, cell->y + shift_v, cell->width, cell->height);
    const float w = cell->width * scale, h = cell->height * scale;
    // The window call leaves the quad's size alone, so it is set here. The window keeps the cell's
    // size, which stretches the picture by the scale.
    task->sprite.width = w;
    task->sprite.height = h;
    float px = pivot->x, py = pivot->y;
    // Distances from the pivot grow with the scale while directions stay. At scale 2 a part 10 to
    // the right of the pivot is drawn 20 to the right; the stored part state is not changed.
    if (part != pivot) {
        const float dx = part->x - pivot->x, dy = part->y - pivot->y;
        float theta = std::atan2(dy, dx);
        if (theta < 0.0f) theta += ANIM_TWO_PI;
        const float r = std::sqrt(dx * dx + dy * dy) * scale;
        px += std::cos(theta) * r;
        py += std::sin(theta) * r;
    }
    anim_emit_part(task, part, base_x + px, base_y + py, w / 2.0f, h / 2.0f, alpha);
}

// Part states first..last-1 as one batch at base; scaled, at the instance's scale
// about the array's first part state.
// A shift_part of 0..255 moves only that part's window; -1 moves every part's.
void anim_draw_states(Task* task, AnimInstance* instance, int32_t first, int32_t last, float base_x, float base_y,
                      float shift_u, float shift_v, int16_t counter_base, bool scaled, int32_t shift_part = -1)
{
    // The batch announces its vertex count up front, so parts with a pose are counted first, by
    // the same test that skips parts in the drawing loop. Changing one test means changing the
    // other.
    uint32_t drawn = 0;
    for (int32_t i = first; i < last; ++i)
        if (instance->parts[i].pose != nullptr) drawn++;
    // Nothing to draw opens no batch: a single-quad batch would show stale vertices.
    if (drawn == 0 || task->sprite.valid == 0) {
        // The fixed depth set by anim_draw_uv_shift_depth holds for one figure, so it is dropped
        // on this way out as well.
        gx_fixed_depth_on = 0;
        gx_fixed_depth = 0;
        return;
    }
    gx_part_batch = 1;
    gx_part_counter = counter_base;
    gx_begin(GX_QUADS, 4 * drawn);
    const uint8_t alpha = anim_sprite_alpha(task);
    // The pivot is slot 0 even when the range starts later, so pieces drawn in separate ranges
    // still fit together.
    const AnimPartState* pivot = &instance->parts[0];
    const float scale = instance->scale;
    for (int32_t i = first; i < last; ++i) {
        const AnimPartState* part = &instance->parts[i];
        if (part->pose == nullptr) continue;
        // The unscaled path does not look at shift_part and shifts the windows of all its parts.
        if (!scaled) {
            anim_emit_part_unscaled(task, part, base_x, base_y, shift_u, shift_v, alpha);
            continue;
        }
        const bool moved = shift_part < 0 || part->pose->part_id == shift_part;
        anim_emit_part_scaled(task, part, pivot, scale, base_x, base_y, moved ? shift_u : 0.0f,
                              moved ? shift_v : 0.0f, alpha);
    }
    gx_end();
    gx_fixed_depth_on = 0;
    gx_fixed_depth = 0;
}

// The range cut to the current key's parts; false when nothing remains.
bool anim_clip_range(const AnimInstance* instance, int32_t& first, int32_t& last)
{
    const int32_t n = anim_current_part_count(instance);
    if (first < 0) first = 0;
    if (last > n) last = n;
    return last - first >= 1;
}

}  // namespace

void anim_draw_parts(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                     float shift_v, int16_t counter_base)
{
    if (instance == nullptr) return;
    anim_begin_object_draw(task);
    anim_draw_states(task, instance, 0, anim_current_part_count(instance), task->draw_x + offset_x,
                     task->draw_y + offset_y, shift_u, shift_v, counter_base, false);
}

// Has its own loop because the unscaled path of anim_draw_states cannot shift a single part. It
// neither sets nor clears the fixed depth.
void anim_draw_parts_shifting_one(Task* task, AnimInstance* instance, uint8_t part_id, float shift_u,
                                  float shift_v)
{
    if (instance == nullptr) return;
    anim_begin_object_draw(task);
    const int32_t n = anim_current_part_count(instance);
    uint32_t drawn = 0;
    for (int32_t i = 0; i < n; ++i)
        if (instance->parts[i].pose != nullptr) drawn++;
    if (drawn == 0 || task->sprite.valid == 0) return;
    gx_part_batch = 1;
    gx_part_counter = 0;
    gx_begin(GX_QUADS, 4 * drawn);
    const uint8_t alpha = anim_sprite_alpha(task);
    for (int32_t i = 0; i < n; ++i) {
        const AnimPartState* part = &instance->parts[i];
        if (part->pose == nullptr) continue;
        const bool moved = part->pose->part_id == part_id;
        anim_emit_part_unscaled(task, part, task->draw_x, task->draw_y, moved ? shift_u : 0.0f,
                                moved ? shift_v : 0.0f, alpha);
    }
    gx_end();
}

void anim_draw(Task* task, AnimInstance* instance, float offset_x, float offset_y)
{
    anim_draw_parts(task, instance, offset_x, offset_y, 0.0f, 0.0f, 0);
}

void anim_draw_uv_shift(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                        float shift_v)
{
    anim_draw_parts(task, instance, offset_x, offset_y, shift_u, shift_v, 0);
}

void anim_draw_uv_shift_depth(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                              float shift_v, int16_t depth)
{
    if (instance == nullptr) return;
    // Set after the null test, since anim_draw_states, which clears it again, is not reached for a
    // null instance.
    gx_fixed_depth_on = 1;
    gx_fixed_depth = depth;
    anim_draw_parts(task, instance, offset_x, offset_y, shift_u, shift_v, 0);
}

// Range numbers are slots in the order of the key's poses, not part ids. The offset goes into the
// base alone and the task's draw position keeps its value, unlike in anim_draw_part_range.
void anim_draw_part_range_scaled(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                                 float shift_v, int32_t first, int32_t last, int16_t counter_base)
{
    if (instance == nullptr || !anim_clip_range(instance, first, last)) return;
    anim_begin_object_draw(task);
    anim_draw_states(task, instance, first, last, task->draw_x + offset_x, task->draw_y + offset_y, shift_u, shift_v,
                     counter_base, true);
}

void anim_draw_scaled_shifting_one(Task* task, AnimInstance* instance, uint8_t part_id, float shift_u, float shift_v)
{
    if (instance == nullptr) return;
    anim_begin_object_draw(task);
    anim_draw_states(task, instance, 0, anim_current_part_count(instance), task->draw_x, task->draw_y, shift_u,
                     shift_v, 0, true, part_id);
}

void anim_draw_scaled(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                      float shift_v)
{
    anim_draw_scaled_depth(task, instance, offset_x, offset_y, shift_u, shift_v, 0);
}

// Despite its name this passes a part counter base and leaves the fixed depth off.
void anim_draw_scaled_depth(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                            float shift_v, int16_t counter_base)
{
    if (instance == nullptr) return;
    anim_draw_part_range_scaled(task, instance, offset_x, offset_y, shift_u, shift_v, 0,
                                anim_current_part_count(instance), counter_base);
}

void anim_draw_part_range(Task* task, AnimInstance* instance, float offset_x, float offset_y, float shift_u,
                          float shift_v, int32_t first, int32_t last)
{
    if (instance == nullptr || !anim_clip_range(instance, first, last)) return;
    anim_begin_object_draw(task);
    // Written back to the task, so code that reads draw_x and draw_y afterwards sees the shifted
    // position. The range is clipped first, so an empty range leaves the task as it was.
    task->draw_x += offset_x;
    task->draw_y += offset_y;
    anim_draw_states(task, instance, first, last, task->draw_x, task->draw_y, shift_u, shift_v, 0, false);
}

void anim_draw_part_range_plain(Task* task, AnimInstance* instance, float offset_x, float offset_y, int32_t first,
                                int32_t last)
{
    anim_draw_part_range(task, instance, offset_x, offset_y, 0.0f, 0.0f, first, last);
}

// Takes a screen position for the figure's origin and adds the part's own position to it. It
// neither computes the task's position nor binds the texture; the caller has to do that.
void anim_draw_part(uint8_t part_id, AnimInstance* instance, Task* task, float x, float y)
{
    if (instance == nullptr) return;
    const AnimPartState* part = instance->parts_by_id[part_id];
    // An id the set never showed has no part to draw.
    if (part == nullptr || part->pose == nullptr || task->sprite.valid == 0) return;
    gx_begin(GX_QUADS, 4);
    anim_emit_part_unscaled(task, part, x, y, 0.0f, 0.0f, anim_sprite_alpha(task));
    gx_end();
}

// Emits into a batch the caller has opened and returns the number of quads, at 4 vertices each.
// Parts without a pose are skipped, so the result can be smaller than count.
uint32_t anim_emit_parts_scaled(Task* task, const AnimInstance* instance, int32_t count, float base_x, float base_y,
                                float shift_u, float shift_v, uint8_t alpha)
{
    if (instance == nullptr) return 0;
    const int32_t n = anim_current_part_count(instance);
    if (count > n) count = n;
    uint32_t emitted = 0;
    for (int32_t i = 0; i < count; ++i) {
        const AnimPartState* part = &instance->parts[i];
        if (part->pose == nullptr) continue;
        anim_emit_part_scaled(task, part, &instance->parts[0], instance->scale, base_x, base_y, shift_u, shift_v,
                              alpha);
        emitted++;
    }
    return emitted;
}

// Opens no batch and binds no texture, so it belongs between the caller's gx_begin and gx_end. The
// alpha is the caller's, not the sprite's.
void anim_draw_cell_at(const AnimPartState* part, Task* task, float x, float y, uint8_t alpha)
{
    if (part == nullptr || part->pose == nullptr) return;
    anim_emit_part_unscaled(task, part, x, y, 0.0f, 0.0f, alpha);
}

// ---------------------------------------------------------------- single cells

void anim_draw_cell(uint16_t set_id, uint16_t cell_index, Task* task, uint16_t rotation, float scale_x,
                    float scale_y, float shift_u, float shift_v, float offset_x, float offset_y)
{
    const AnimSet* set = anim_set_by_id(set_id);
    if (set == nullptr || cell_index >= set->cell_count) return;
    const AnimCell* cell = &set->cells[cell_index];
    const float w = cell->width * scale_x, h = cell->height * scale_y;
    // An empty quad is dropped before any drawing state is touched.
    if (w == 0.0f || h == 0.0f) return;
    anim_begin_object_draw(task);
    if (task->sprite.valid == 0) return;  // a single-quad batch with nothing in it would show stale vertices
    // Here the position is the cell's top left corner, unlike a part's, which is its centre.
    // Scaling therefore grows the cell to the right and down.
    const float left = task->draw_x + offset_x, top = task->draw_y + offset_y;
    gx_part_batch = 1;
    gx_part_counter = 0;
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_keep_size(&task->sprite, cell->x + shift_u, cell->y + shift_v, cell->width, cell->height);
    task->sprite.width = w;
    task->sprite.height = h;
    const uint8_t alpha = anim_sprite_alpha(task);
    if (rotation == 0) {
        anim_draw_quad_snapped(&task->sprite, left, top, task->z, alpha, task->orient);
    } else {
        // Turns about the middle of the scaled cell: 16 by 16 at scale 2 with its corner at 100,
        // 50 turns about 116, 66. The rotation is in whole degrees.
        math_set_rotation_about(float(rotation), left + w / 2.0f, top + h / 2.0f);
        anim_draw_quad_snapped_rotated(&task->sprite, left, top, task->z, alpha, task->orient);
    }
    gx_end();
}

void anim_draw_cell_unscaled(uint16_t set_id, uint16_t cell, Task* task, uint16_t rotation, float shift_u,
                             float shift_v, float offset_x, float offset_y)
{
    anim_draw_cell(set_id, cell, task, rotation, 1.0f, 1.0f, shift_u, shift_v, offset_x, offset_y);
}

void anim_draw_cell_scaled(uint16_t set_id, uint16_t cell, Task* task, uint16_t rotation, float scale_x,
                           float scale_y, float shift_u, float shift_v, float offset_x, float offset_y)
{
    anim_draw_cell(set_id, cell, task, rotation, scale_x, scale_y, shift_u, shift_v, offset_x, offset_y);
}
