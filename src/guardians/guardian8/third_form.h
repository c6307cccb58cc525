// The final guardian's third form, the weeping face, and its attacks: the tear
// drops and their splashes, the spit beam and the rain of spears. Game thread
// only.
//
// Third form (list 3, made by the controller at the screen base + (320, 160)):
//   ptrs[0] the controller, [1] the thunder tunnel, [2] body model (set 260),
//   [3] tear model (set 261), [4] the spear rain while it runs, [5] hit proxy
//   work[0] frames of the step, [1] the controller's serial, [2] glow alpha,
//   [3] face step (0..4, 255 idle), [4] tears falling, [5] spitting,
//   [6] the thunder's serial, [7] the proxy's serial, [8] the rain's serial
//   floats[0, 1] last frame's movement, [2, 3] last frame's position, [4, 5]
//   speed, [6, 7] acceleration, [8] the silhouette's turn, [9] its scale
//   anim_seq the face cell of set 260 shown on part 18; corner colours: alpha
//   the fade, red the hit flash, red/green/blue the silhouette's whitening
//   states: 0 glow, 1 fade-in, 2 fight, 3 spear rain, 4 fading, 5 silhouette
#pragma once
#include <cstdint>

struct Task;
struct SubSlot;

enum : uint16_t {
    GUARDIAN8_SET_THIRD = 260,       // "b08-3"
    GUARDIAN8_SET_THIRD_TEAR = 261,  // "b08-3_tear"
};

enum : int {
    GUARDIAN8_THIRD_PTR_THUNDER = 1,
    GUARDIAN8_THIRD_PTR_BODY = 2,
    GUARDIAN8_THIRD_PTR_TEAR = 3,
    GUARDIAN8_THIRD_PTR_RAIN = 4,
    GUARDIAN8_THIRD_PTR_PROXY = 5,
    GUARDIAN8_THIRD_WORK_FRAMES = 0,
    GUARDIAN8_THIRD_WORK_GLOW = 2,
    GUARDIAN8_THIRD_WORK_FACE = 3,
    GUARDIAN8_THIRD_WORK_TEARS = 4,
    GUARDIAN8_THIRD_WORK_SPITTING = 5,
    GUARDIAN8_THIRD_WORK_THUNDER_SERIAL = 6,
    GUARDIAN8_THIRD_WORK_PROXY_SERIAL = 7,
    GUARDIAN8_THIRD_WORK_RAIN_SERIAL = 8,
    GUARDIAN8_THIRD_FLOAT_VX = 4,
    GUARDIAN8_THIRD_FLOAT_VY = 5,
    GUARDIAN8_THIRD_FLOAT_AX = 6,
    GUARDIAN8_THIRD_FLOAT_AY = 7,
    GUARDIAN8_THIRD_FLOAT_TURN = 8,
    GUARDIAN8_THIRD_FLOAT_SCALE = 9,
    GUARDIAN8_THIRD_FACE_IDLE = 255,
    // States.
    GUARDIAN8_THIRD_GLOW = 0,
    GUARDIAN8_THIRD_FADE_IN = 1,
    GUARDIAN8_THIRD_FIGHT = 2,
    GUARDIAN8_THIRD_RAIN = 3,
    GUARDIAN8_THIRD_FADING = 4,
    GUARDIAN8_THIRD_SILHOUETTE = 5,
};

// The model's origin lies this far up and left of the form's point.
constexpr float GUARDIAN8_THIRD_ORIGIN_X = 120.0f, GUARDIAN8_THIRD_ORIGIN_Y = 60.0f;
// The mouth, from the model's origin.
constexpr float GUARDIAN8_THIRD_MOUTH_X = 148.0f, GUARDIAN8_THIRD_MOUTH_Y = 153.0f;

// ---- the third form ----
bool guardian8_third_form_update(Task* task);
void guardian8_third_form_post_update(Task* task);
bool guardian8_third_form_hit(Task* task);
void guardian8_third_form_draw(Task* task);
void guardian8_third_form_destroy(Task* task);

// ---- its attacks (list 10) ----
// ints: damage; ptr: the controller; float: the column, in view x. 128 spears
// launched one a frame toward the floor below the column until stopped (state 1).
void guardian8_spear_rain_create(Task* task);
bool guardian8_spear_rain_update(Task* task);
void guardian8_spear_rain_post_update(Task* task);
bool guardian8_spear_rain_hit(Task* task);
void guardian8_spear_rain_draw(Task* task);
void guardian8_spear_init(SubSlot* spear);
bool guardian8_spear_update(SubSlot* spear);
// int: damage; ptr: the form. Made at the mouth.
void guardian8_spit_beam_create(Task* task);
bool guardian8_spit_beam_update(Task* task);
void guardian8_spit_beam_draw(Task* task);
// ints: side (0 left eye, 1 right), damage.
void guardian8_tear_drop_create(Task* task);
bool guardian8_tear_drop_update(Task* task);
void guardian8_tear_drop_post_update(Task* task);
bool guardian8_tear_drop_hit(Task* task);
void guardian8_tear_drop_draw(Task* task);
// ints: side, damage. 18 droplets in three modes.
void guardian8_tear_splash_create(Task* task);
bool guardian8_tear_splash_update(Task* task);
void guardian8_tear_splash_post_update(Task* task);
void guardian8_tear_splash_draw(Task* task);
void guardian8_droplet_init(SubSlot* droplet);
bool guardian8_droplet_spray_update(SubSlot* droplet);
bool guardian8_droplet_arc_update(SubSlot* droplet);
bool guardian8_droplet_swell_update(SubSlot* droplet);
// One frame of a droplet's pop, drip and fade; false once it has faded.
bool guardian8_droplet_step(SubSlot* droplet);
