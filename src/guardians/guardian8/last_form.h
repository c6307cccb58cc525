// The final guardian's last form and what shares its slots: the attack stance,
// its trail and its life orbs. Game thread only.
//
// Last form (list 10, made by the controller at the screen base + (320, 240)):
//   ptrs[0] the controller, [1] body model, [2] tail model, [3] the offspring,
//   [4] hit proxy
//   work[0] frames of the step, [1] the controller's serial, [2] lives spent,
//   [3] the step (in the first stance the travel: 1 right, 2 left, 3 braking,
//   0 standing), [4..6] attack group levels, [7] a spent life not yet settled,
//   [8] hovering on, [9] life orbs on their way (no damage taken while above
//   0), [10] attack group chosen last, [11] idle frames between attacks,
//   [12] base body sequence of the attack, [13] steer the tail this frame,
//   [14] the trail on, [15] the proxy's serial
//   floats[0, 1] x and y as the last update left them, [2, 3] velocity,
//   [4, 5] acceleration, [6] the hover band's top, [7, 8] target, [9] aim
//   anim_seq the wanted body sequence of an attack, a lunge's step or the
//   death pose; corner colours: red the flash, alpha the models' alpha
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t {
    GUARDIAN8_SET_LAST_BODY = 259,  // "b08-5_body"
    GUARDIAN8_SET_LAST_TAIL = 265,  // "b08-5_tail"
};

enum : int {
    GUARDIAN8_LAST_PTR_BODY = 1,
    GUARDIAN8_LAST_PTR_TAIL = 2,
    GUARDIAN8_LAST_PTR_OFFSPRING = 3,
    GUARDIAN8_LAST_PTR_PROXY = 4,
    GUARDIAN8_LAST_WORK_FRAMES = 0,
    GUARDIAN8_LAST_WORK_LIVES = 2,
    GUARDIAN8_LAST_WORK_STEP = 3,
    GUARDIAN8_LAST_WORK_GROUP0 = 4,
    GUARDIAN8_LAST_WORK_GROUP1 = 5,
    GUARDIAN8_LAST_WORK_GROUP2 = 6,
    GUARDIAN8_LAST_WORK_UNSETTLED = 7,
    GUARDIAN8_LAST_WORK_HOVER = 8,
    GUARDIAN8_LAST_WORK_PENDING = 9,
    GUARDIAN8_LAST_WORK_LAST_GROUP = 10,
    GUARDIAN8_LAST_WORK_IDLE = 11,
    GUARDIAN8_LAST_WORK_BASE_SEQUENCE = 12,
    GUARDIAN8_LAST_WORK_STEER = 13,
    GUARDIAN8_LAST_WORK_TRAIL = 14,
    GUARDIAN8_LAST_WORK_PROXY_SERIAL = 15,
    GUARDIAN8_LAST_FLOAT_X = 0,
    GUARDIAN8_LAST_FLOAT_Y = 1,
    GUARDIAN8_LAST_FLOAT_VX = 2,
    GUARDIAN8_LAST_FLOAT_VY = 3,
    GUARDIAN8_LAST_FLOAT_AX = 4,
    GUARDIAN8_LAST_FLOAT_AY = 5,
    GUARDIAN8_LAST_FLOAT_HOVER_LOW = 6,
    GUARDIAN8_LAST_FLOAT_TX = 7,
    GUARDIAN8_LAST_FLOAT_TY = 8,
    GUARDIAN8_LAST_FLOAT_AIM = 9,
    // The tail's steering, in both forms: the segments' angular speeds and
    // where each segment's parent stood the frame before.
    GUARDIAN8_TAIL_SEGMENTS = 7,
    GUARDIAN8_TAIL_FLOAT_SPEED = 10,
    GUARDIAN8_TAIL_FLOAT_PARENT_X = 17,
    GUARDIAN8_TAIL_FLOAT_PARENT_Y = 24,
};

// ---- the last form ----
bool guardian8_last_form_update(Task* task);
bool guardian8_last_form_hit(Task* task);
void guardian8_last_form_post_update(Task* task);
void guardian8_last_form_draw(Task* task);
void guardian8_last_form_attack_draw(Task* task);
// The hover every stance shares: velocity y grows by the acceleration, which
// flips where the screen y leaves the band from its top (float 6) to 30 px
// below it.
void guardian8_last_form_hover(Task* task);
// What ends every update: both models at half scale, x and y kept.
void guardian8_last_form_end_frame(Task* task);

// ---- the models the second and last forms share (pointers 1 and 2) ----
struct AnimInstance;
AnimInstance* guardian8_form_body(const Task* form);
AnimInstance* guardian8_form_tail(const Task* form);
// Both models made, at sequence 0 key 0 and moving on.
void guardian8_form_models_create(Task* form);
// The sequence when the set has it, else sequence 0, at the key.
void guardian8_form_sequence(AnimInstance* m, uint16_t sequence, uint16_t key);
// The same at key 0, moving toward key 1.
void guardian8_form_start(AnimInstance* m, uint16_t sequence);
// The next key, and the move toward the key after it.
void guardian8_form_next_key(AnimInstance* m);
// Both models to the key, moving on from it.
void guardian8_form_both_to_key(Task* form, uint16_t key);
// A sound of the bank entry of that id at priority 15, centred.
void guardian8_form_sound(int id, float volume, float pitch);
void guardian8_form_add_to_corners(Task* form, int channel, int amount);
void guardian8_form_set_corners(Task* form, int channel, uint8_t value);
// Corner 0's alpha, and one alpha into all four corners.
uint8_t guardian8_alpha(const Task* task);
void guardian8_set_alpha(Task* task, int alpha);
// An angle in degrees brought into 0..360, and b - a brought into -180..180.
float guardian8_wrap_angle(float a);
float guardian8_angle_difference(float a, float b);

// ---- what it calls ----
bool guardian8_last_form_attack_update(Task* task);
// ---- the trail of frozen copies the form leaves (list below the form) ----
// ptr: the last form. Ends once the form has gone.
void guardian8_last_form_trail_create(Task* task);
bool guardian8_last_form_trail_update(Task* task);
void guardian8_last_form_trail_draw(Task* task);
// A record: int its index; ptrs the form, the record before it (none for the
// head), its own body and tail copies.
struct SubSlot;
void guardian8_trail_slot_init(SubSlot* record);
bool guardian8_trail_head_update(SubSlot* record);
bool guardian8_trail_follow_update(SubSlot* record);
void guardian8_trail_slot_release(SubSlot* record);
// The target takes the source's sequence (0 where its set lacks it) and key,
// its scale and frame counters, and every part's place and angle.
void guardian8_copy_model_pose(const AnimInstance* source, AnimInstance* target);
// The first n parts of the model (at most its key's) into the quad batch the
// caller has begun, placed as anim_draw_part_range_scaled places them, at the
// object's screen point + (x, y), with its corner colours and corner-0 alpha.
// The number of quads emitted.
uint32_t guardian8_emit_model_parts(int32_t n, Task* object, const AnimInstance* model, float x, float y,
                                    float shift_u, float shift_v);
// The tail of the second and last forms (models in pointers 1 and 2): part 0
// on the body's part 0; segments 1..7 re-attached, turned by their angular
// speed (decaying by 0.25) and aimed at the parent's travel in the room + 90
// degrees,
// within 60 degrees of the parent's angle (segment 1: of its own last angle).
void guardian8_steer_tail(Task* form);
// ints: side (1 right), kind, damage; ptr: the controller.
void guardian8_strip_wave_create(Task* task);
// ints: delay n (5 n frames), fade step, wander frames; ptr: the parent;
// floats: launch angle, target x, y. Orbs of the controller vanish once it has
// passed its last form.
void guardian8_spark_orb_create(Task* task);
bool guardian8_spark_orb_update(Task* task);
void guardian8_spark_orb_draw(Task* task);
// The tiles of blend kind 1 of the layer, last plane first, through the current
// 2D matrix at (ox, oy) (each coordinate snapped up past a fraction of 0.499)
// with the object's depth and corner-0 alpha. The caller opens and closes the
// quad primitive.
struct MapLayer;
void guardian8_draw_glow_tiles(Task* task, float ox, float oy, const MapLayer* layer);
// ptr: the last form; int: the kind (the lives spent, 1..7). Made at the
// screen point of the spawn position; ends once the form has gone.
void guardian8_life_orb_create(Task* task);
bool guardian8_life_orb_update(Task* task);
void guardian8_life_orb_draw(Task* task);
// The orb's spark, made at the orb (ptr: the last form): it spirals into the
// form and, faded out there, lowers the form's count of pending orbs.
void guardian8_life_spark_create(Task* task);
bool guardian8_life_spark_update(Task* task);
// The offspring (ptr: the controller), with room 10's tiles behind it.
void guardian8_baby_create(Task* task);
bool guardian8_baby_update(Task* task);
void guardian8_baby_draw(Task* task);
void guardian8_baby_release(Task* task);

// ---- the reward orb (list 15, ptr: the controller) ----
bool guardian8_reward_orb_update(Task* task);
void guardian8_reward_orb_draw(Task* task);
// The orb's sparkle cloud: ptr the orb, int the number of sparkles.
void guardian8_sparkle_cloud_create(Task* task);
bool guardian8_sparkle_cloud_update(Task* task);
void guardian8_sparkle_cloud_draw(Task* task);
struct SubSlot;
void guardian8_sparkle_init(SubSlot* sparkle);
bool guardian8_sparkle_update(SubSlot* sparkle);
