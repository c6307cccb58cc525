/*
 * Runs a flying creature from its resting nest to its defeat, with the flies and afterimages it
 * makes. A weapon box touching the nest either sends its column out as flies that return to refill
 * it, or wakes a swarm that glides, spits and swoops until its own life is spent; a model then
 * fades in, hovers and charges. The hit hook reads damage from a proxy that owns the body boxes.
 * Work and float slots change meaning between forms, so a change of form must reset the ones the
 * next form reads. Flies reach their creature through a link checked by serial.
 */
#include "creatures/beelzebub_fry.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "player/progress.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/solid.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float DEGREE = PI / 180.0f;
constexpr uint8_t FULL = 255;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float PLAYER_X = 20.0f, PLAYER_Y = 24.0f;  // the player's centre from its reference point

// Placement and the glide.
constexpr float PLACED_X = 20.0f, PLACED_Y = 40.0f;
constexpr float CENTRE_FROM_TOP = 140.0f;
constexpr float GLIDE_X_RADIUS = 245.0f, SWOOP_RADIUS = 220.0f;
constexpr float FLAT_RADIUS = 100.0f;
constexpr float RATE_STEP = 0.78f, CHARGE_STEP = 1.12f;
constexpr float PACE_BASE = 1.5f, PACE_STEP = 0.25f;
constexpr int32_t CHARGE_RISE = 30;  // frames to top speed
// Each nest fly takes 4 from the column and gives 4 back, so a full column of 80 is worth 20
// flies.
constexpr float NEST_FULL = 80.0f, NEST_STEP = 4.0f, NEST_HALF = 40.0f;
constexpr float REST_BOB = 10.0f, GLIDE_BOB = 20.0f;

// Frame counts.
constexpr int32_t NEST_STEP_EVERY = 5, NEST_PICTURES = 5;
constexpr int32_t GLIDE_STEP_EVERY = 2, GLIDE_PICTURES = 4;
constexpr int32_t AFTERIMAGE_EVERY = 2;
constexpr int32_t WING_EVERY = 4, WINGS = 3;
constexpr int32_t PAUSE_SHORT = 20, PAUSE_LONG = 60, PAUSE_AIM = 2;
constexpr int32_t SPIT_UNTIL = 40, SPIT_END = 60;
constexpr int32_t TRANSFORM_FIRST = 60, TRANSFORM_NEXT = 20;
constexpr int32_t SHAKE = 2;
constexpr int32_t MODEL_FADE = 3;
constexpr int32_t BUZZ_EVERY = 10;
constexpr int32_t ORBITER_EVERY = 60;
constexpr int32_t AIMED_UNTIL = 10;
constexpr int32_t HOLD_SHORT = 10, HOLD_LAST = 30;
constexpr int32_t SERIES_SHORT = 3, SERIES_LONG = 7, SERIES_COUNT = 2;

// Launch points.
constexpr float MOUTH_X = 35.0f, MOUTH_Y = -7.0f;

// Boxes, from the screen position and the bobbing base.
constexpr CreatureRect SWARM_BODY = {-15, -30, 30, 30};
constexpr CreatureRect SWARM_CONTACT = {-15, -30, 30, 60};
constexpr CreatureRect MODEL_CONTACT = {-30, -27, 60, 50};
constexpr CreatureRect MODEL_BODY = {-60, -65, 30, 40};  // from part 5
constexpr CreatureRect MODEL_SPARK = {-60, -30, 30, 40};  // from part 0
constexpr float WAKE_X = -15.0f, WAKE_Y = -40.0f, WAKE_W = 30.0f, WAKE_H = 80.0f;
constexpr int PUBLISHED_WEAPONS = 5;  // the player weapons' place among the published lists
constexpr uint8_t PART_SPARK = 0, PART_BODY = 5, PART_WING = 4, PART_WING2_A = 2, PART_WING2_B = 3;
constexpr uint16_t SEQ_LEFT = 0, SEQ_RIGHT = 1, SEQ_TURN_RIGHT = 2, SEQ_TURN_LEFT = 3, SEQ_WINGS = 4,
                   SEQ_WINGS_MIRRORED = 5;
constexpr uint16_t TURN_MIRROR_KEY = 1, TURN_LAST_KEY = 2;
constexpr float MODEL_X = -45.0f, MODEL_Y = -45.0f;

// Defeat.
constexpr float DROP_X = -40.0f, DROP_WIDTH = 80.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
struct Rising {
    uint8_t variant;
    float dx, dy;
};
constexpr Rising RISING[] = {{0, -20, -23}, {2, -28, -7}, {3, 0, -15}, {1, 20, -23}, {2, 11, 4}};

// Sounds.
constexpr CreatureSound SOUND_NEST_A = {112, 123.0f / 127.0f, 28.0f};
constexpr CreatureSound SOUND_NEST_B = {119, 123.0f / 127.0f, -50.0f};
constexpr CreatureSound SOUND_SPIT = {160, 1.0f, -225.0f};
constexpr CreatureSound SOUND_BUZZ = {112, 123.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_SHAKE_A = {138, 1.0f, 300.0f};
constexpr CreatureSound SOUND_SHAKE_B = {119, 1.0f, -225.0f};
constexpr CreatureSound SOUND_BURN = {138, 1.0f, -250.0f};
constexpr CreatureSound SOUND_TOUCH = {7, 100.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_HURT = {21, 100.0f / 127.0f, 0.0f};
constexpr int SOUND_CHANGE = 8;

// The swarm pictures on the area sheet.
struct Texels {
    float u, v, w, h;
};
constexpr float NEST_U = 500, NEST_TOP_V = 120, NEST_V = 160, NEST_W = 40, NEST_STRIDE = 40, NEST_SIDE_U = 540;
constexpr float WINGS_U = 520, WINGS_V = 160, WINGS_W = 80, WINGS_H = 60, WINGS_STRIDE = 80;
constexpr Texels HEADS[] = {{320, 20, 60, 40}, {540, 80, 60, 40}, {600, 80, 60, 40}, {620, 220, 60, 40}};
constexpr Texels HEAD_WIDE = {680, 220, 80, 40};
constexpr Texels BODIES[] = {{320, 58, 60, 42}, {380, 60, 60, 42}, {440, 60, 60, 42}};
constexpr float CHANGE_U = 760, CHANGE_V = 140, CHANGE_STRIDE = 80, CHANGE_SIZE = 80;
constexpr float CHANGE_LAST_U = 920, CHANGE_LAST_V = 220;

// Flies.
constexpr float FLY_CELL_DELAY = 5.0f;
constexpr float FLY_SPEED_STEP = 1.35f;
constexpr float ORBIT_RATE_STEP = 2.12f;
constexpr float ORBIT_RADIUS = 60.0f, ORBIT_HEIGHT_STEP = 1.2f;
constexpr int32_t ORBIT_FRAMES = 120;
constexpr float DART_STEP = 1.21f, DART_BASE = 4.17f, DART_SLOW = 0.25f, RETURN_TOP = 8.0f;
constexpr float DART_FROM = 210.0f, DART_SPREAD = 1.2f;
constexpr int32_t NEST_HOVER = 60, HOMING_FRAMES = 60;
constexpr float HOMING_TURN = 3.0f;
constexpr float AWAY_STEP = 0.35f;
constexpr float WOBBLE_Y = 4.0f, WOBBLE_Y_STEP = 6.85f, WOBBLE_X = 2.0f, WOBBLE_X_STEP = 13.7f;
constexpr int32_t FLY_LAYER_BEHIND = 9, FLY_LAYER_FRONT = 11, AFTERIMAGE_LAYER = 7;
constexpr CreatureRect FLY_BOX = {-5, -2, 10, 4};
constexpr float FLY_DRAW = -10.0f;
constexpr CreatureSound SOUND_LAUNCH_A = {123, 90.0f / 127.0f, 400.0f};
constexpr CreatureSound SOUND_LAUNCH_B = {125, 93.0f / 127.0f, 200.0f};
constexpr CreatureSound SOUND_HOME_A = {123, 120.0f / 127.0f, 400.0f};
constexpr CreatureSound SOUND_HOME_B = {125, 123.0f / 127.0f, 200.0f};
constexpr int SOUND_SHIELD = 6;
// The parent pointer sits in pointer slot 0 and is paired with a serial in the work slots, so a
// task that later takes over the parent's place is not mistaken for it.
constexpr CreatureParentLink FLY_PARENT = {0, BEELZEBUB_FRY_FLY_WORK_SERIAL};
constexpr uint8_t AFTERIMAGE_BLUE = 100;
constexpr int32_t AFTERIMAGE_FADE = 15;

// The corner colours start with alpha 0, which keeps the model invisible until transforming()
// raises it; the nest and the swarm are drawn with the separate alpha in BEELZEBUB_FRY_WORK_ALPHA.
const CreatureLook fry_look = {
    .front = true,
    .layer = BEELZEBUB_FRY_LAYER,
    .colour = {0, 0, 0, 0},
    .life_param = 7,
    .facing_param = -1,
    .work_slots = BEELZEBUB_FRY_WORK_SLOTS,
    .float_slots = BEELZEBUB_FRY_FLOAT_SLOTS,
    .update = beelzebub_fry_update,
    .queue_draw = beelzebub_fry_queue_draw_dormant,
    .after_hit = beelzebub_fry_hit,
    .draw = beelzebub_fry_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = beelzebub_fry_post_update,
};

// The update and hit hooks and the layer are not set here, because beelzebub_fry_fly_create
// chooses them by the kind of fly.
const CreatureLook fly_look = {
    .front = true,
    .life_param = 2,
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = BEELZEBUB_FRY_FLY_FLOAT_SLOTS,
    .queue_draw = drawq_enqueue_layered,
    .draw = beelzebub_fry_fly_draw,
    .post_update = beelzebub_fry_fly_post_update,
};

// Shares the creature's own draw function, so the slots that function reads must be filled in by
// beelzebub_fry_afterimage_create.
const CreatureLook afterimage_look = {
    .front = true,
    .layer = AFTERIMAGE_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .update = beelzebub_fry_afterimage_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = beelzebub_fry_draw,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[BEELZEBUB_FRY_PTR_MODEL]);
}

bool facing_right(const Task* t)
{
    return (t->orient & CREATURE_MIRROR) != 0;
}

// The clamp matters because the wing periods, the hover time and the model's pace are all reduced
// in proportion to this number; an unbounded placement value could push them below zero.
int32_t level(const Task* t)
{
    return std::clamp(t->ints[6], 0, int32_t(BEELZEBUB_FRY_LEVEL_MAX));
}

// Adds at most one turn, which is enough for what atan2 returns (-PI to PI) but not for an angle
// that has been summed up over many frames.
float wrap_radians(float a)
{
    return a < 0.0f ? a + TWO_PI : a;
}

float wrap_degrees(float a)
{
    return a < 0.0f ? a + 360.0f : a;
}

// The player's centre (from its room position) less the point. Without a player
// there is nothing to aim at: no offset, so every aim falls to 0 degrees.
float player_dx(float x)
{
    return creature_player_here() ? player_ref->base_x + PLAYER_X - x : 0.0f;
}
float player_dy(float y)
{
    return creature_player_here() ? player_ref->base_y + PLAYER_Y - y : 0.0f;
}

// The angle toward the player from the point, 0..360 degrees.
float aim_degrees(float x, float y)
{
    return wrap_degrees(std::atan2(player_dy(y), player_dx(x)) / DEGREE);
}

// The aim from the mouth on the side it faces: facing right 0..90 only (the
// up-right quarter goes to 0), facing left 90..270.
int32_t aim_from(const Task* t, float mouth_y)
{
    // Screen y grows downward, so 90 is straight down. Facing right, 200 becomes 90 and 300
    // becomes 0; facing left, 20 becomes 90 and 350 becomes 270. With no player the raw aim is 0,
    // which the left side turns into 90. The fraction is dropped.
    const bool right = facing_right(t);
    float a = aim_degrees(t->x + (right ? MOUTH_X : -MOUTH_X), t->y + mouth_y);
    if (right) {
        if (a > 90.0f)
            a = a < 270.0f ? 90.0f : 0.0f;
    } else {
        a = std::clamp(a, 90.0f, 270.0f);
    }
    return int32_t(a);
}

// The angle is in degrees and one step is added a call, so a step of 1 gives a cycle of 360 frames
// and a step of 2 one of 180. Only the offset is stored; drawing, boxes and launch points add it
// to y themselves.
void bob(Task* t, float step, float height)
{
    float& a = t->floats[BEELZEBUB_FRY_FLOAT_BOB_ANGLE];
    a += step;
    if (a > 360.0f)
        a -= 360.0f;
    t->floats[BEELZEBUB_FRY_FLOAT_BOB] = height * std::sin(a * DEGREE);
}

void reds(Task* t, uint8_t v)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = v;
}

// The creature's pointer and position must be pushed before the spawn, since the new task picks up
// its parameters from them and copies its looks from the parent pointer.
void afterimage(Task* t)
{
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    slot_spawn(t->list, beelzebub_fry_afterimage_create);
}

// The order of the pushes fixes the fly's parameters: 0 kind, 1 its level, 2 its life, 3 the value
// of its shot box, 4 the aim in degrees. The result has to go through creature_made before it is
// counted, as the pool may have nothing to give.
Task* fly(Task* t, int32_t kind, float x, float y, int32_t aim = 0)
{
    for (int32_t v : {kind, t->ints[9], t->ints[10], t->ints[11], aim})
        task_push_int(v);
    task_push_ptr(t);
    creature_spawn_at(x, y);
    return slot_spawn(t->list, beelzebub_fry_fly_create);
}

// The nest's picture step and its afterimage every third frame.
void nest_pictures(Task* t)
{
    if (++t->work[BEELZEBUB_FRY_WORK_TIMER] > AFTERIMAGE_EVERY) {
        afterimage(t);
        t->work[BEELZEBUB_FRY_WORK_TIMER] = 0;
    }
}

void picture_step(Task* t)
{
    if (++t->work[BEELZEBUB_FRY_WORK_STEP] > NEST_STEP_EVERY) {
        t->work[BEELZEBUB_FRY_WORK_STEP] = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % NEST_PICTURES);
    }
}

void buzz(Task* t)
{
    if (++t->work[BEELZEBUB_FRY_WORK_BUZZ] > BUZZ_EVERY) {
        t->work[BEELZEBUB_FRY_WORK_BUZZ] = 0;
        creature_play(SOUND_BUZZ);
    }
}

// Flips the sideways offset between 0 and 2 pixels on frames where the step counter has just gone
// back to 0, so the caller must advance that counter first. In transforming() that is every third
// frame.
void shake(Task* t)
{
    if (t->work[BEELZEBUB_FRY_WORK_STEP] == 0)
        t->work[BEELZEBUB_FRY_WORK_AIM] = t->work[BEELZEBUB_FRY_WORK_AIM] == 0 ? SHAKE : 0;
}

// The glide angle's step toward the end of the direction; true at an end, which
// starts the pause.
bool glide_angle(Task* t)
{
    // The angle runs between 0 (right end) and 180 (left end): direction 0 raises it, direction 1
    // lowers it. The tests are strict, so landing exactly on an end still costs one more frame
    // before the pause begins.
    float& a = t->floats[BEELZEBUB_FRY_FLOAT_ANGLE];
    const float rate = t->floats[BEELZEBUB_FRY_FLOAT_RATE];
    bool end = false;
    if (t->work[BEELZEBUB_FRY_WORK_DIR] == 0) {
        a += rate;
        if (a > 180.0f) {
            a = 180.0f;
            end = true;
        }
    } else {
        a -= rate;
        if (a < 0.0f) {
            a = 0.0f;
            end = true;
        }
    }
    // Phase 1 is where pausing() starts counting. The phase also picks the head picture in
    // draw_swarm, so the head changes as the pause goes on.
    if (end) {
        t->work[BEELZEBUB_FRY_WORK_PHASE] = 1;
        t->work[BEELZEBUB_FRY_WORK_TIMER] = 0;
        t->anim_seq = 0;
        t->state = BEELZEBUB_FRY_PAUSING;
    }
    return end;
}

// At 0 and 180 degrees the sine is practically 0, so both ends lie at the centre's height whatever
// the vertical radius. That is why the first glide can use its own radius and later swoops
// SWOOP_RADIUS without a jump.
void on_ellipse(Task* t, float radius_y)
{
    const float a = t->floats[BEELZEBUB_FRY_FLOAT_ANGLE] * DEGREE;
    t->x = t->floats[BEELZEBUB_FRY_FLOAT_CENTRE_X] + GLIDE_X_RADIUS * std::cos(a);
    t->y = t->floats[BEELZEBUB_FRY_FLOAT_CENTRE_Y] + radius_y * std::sin(a);
}

// Walks the phase from 1 to 4 with waits of 20, 60 and 2 frames. The waits are passed with a
// greater-than test, so each takes one frame more: 21 + 61 + 3 = 85 frames in all. The aim is
// taken once, at phase 4, and is then held for the whole spit.
void pausing(Task* t)
{
    int32_t& n = t->work[BEELZEBUB_FRY_WORK_TIMER];
    int32_t& phase = t->work[BEELZEBUB_FRY_WORK_PHASE];
    n++;
    const int32_t wait = phase <= 1 ? PAUSE_SHORT : phase == 2 ? PAUSE_LONG : PAUSE_AIM;
    if (phase > 3 || n <= wait)
        return;
    phase++;
    n = 0;
    if (phase == 4) {
        t->work[BEELZEBUB_FRY_WORK_AIM] = aim_from(t, MOUTH_Y);
        t->state = BEELZEBUB_FRY_SPITTING;
    }
}

void spitting(Task* t)
{
    int32_t& n = t->work[BEELZEBUB_FRY_WORK_TIMER];
    n++;
    // Even counts from 2 to 38 give 19 flies. They share one aim, and each adds its own random
    // spread when it is created.
    if (n < SPIT_UNTIL && n % 2 == 0)
        fly(t, BEELZEBUB_FRY_FLY_SPAT, t->x + (facing_right(t) ? MOUTH_X : -MOUTH_X),
            t->y + MOUTH_Y + t->floats[BEELZEBUB_FRY_FLOAT_BOB], t->work[BEELZEBUB_FRY_WORK_AIM]);
    if (n > SPIT_END) {
        // Flipping the direction sends the swoop back the way it came, and phase 0 restores the
        // first head picture.
        t->work[BEELZEBUB_FRY_WORK_DIR] ^= 1;
        t->work[BEELZEBUB_FRY_WORK_PHASE] = 0;
        n = 0;
        t->state = BEELZEBUB_FRY_SWOOPING;
        creature_play(SOUND_SPIT);
    }
}

void swooping(Task* t)
{
    // Past the lowest point (90 degrees) it turns to face back toward the middle: going right it
    // ends facing left, going left it ends facing right. Its next spit is therefore aimed into the
    // screen. On the frame that reaches an end the facing is left alone.
    if (!glide_angle(t)) {
        const float a = t->floats[BEELZEBUB_FRY_FLOAT_ANGLE];
        if (t->work[BEELZEBUB_FRY_WORK_DIR] == 1 && a < 90.0f)
            t->orient = 0;
        else if (t->work[BEELZEBUB_FRY_WORK_DIR] == 0 && a > 90.0f)
            t->orient = CREATURE_MIRROR;
    }
    on_ellipse(t, SWOOP_RADIUS);
}

// The model's key and the move toward the next.
void next_key(Task* t, AnimInstance* m, uint16_t key)
{
    // The wings go on after the key is set and before the move to the next key begins. Both groups
    // are posed, so the wing parts follow their own counters and not the body's key.
    anim_set_key(key, m);
    beelzebub_fry_pose_wings(t, 3);
    anim_tween_next_key(m, t->floats[BEELZEBUB_FRY_FLOAT_PACE]);
}

void model_step(Task* t)
{
    AnimInstance* m = model(t);
    if (m && anim_tween_step(m))
        next_key(t, m, uint16_t(m->key + 1));
}

// Picture 0 lasts 61 frames and pictures 1 and 2 last 21 each; from picture 3 on, the model fades
// in while the change picture fades out. The creature registers no body box for its proxy during
// this, so it loses no life.
void transforming(Task* t)
{
    int32_t& n = t->work[BEELZEBUB_FRY_WORK_TIMER];
    if (t->anim_seq == 0 && n == 0)
        se_play(SOUND_CHANGE, CREATURE_SOUND_PRIORITY);
    if (++t->work[BEELZEBUB_FRY_WORK_STEP] > AFTERIMAGE_EVERY) {
        t->work[BEELZEBUB_FRY_WORK_STEP] = 0;
        afterimage(t);
    }
    bob(t, 2.0f, GLIDE_BOB);
    n++;
    switch (t->anim_seq) {
    case 0:
        if (n > TRANSFORM_FIRST) {
            t->anim_seq = 1;
            n = 0;
            creature_play(SOUND_SHAKE_A);
            creature_play(SOUND_SHAKE_B);
        }
        return;
    case 1:
    case 2:
        if (n > TRANSFORM_NEXT) {
            t->anim_seq++;
            n = 0;
        }
        shake(t);
        return;
    default:
        break;
    }
    beelzebub_fry_flap(t);
    buzz(t);
    shake(t);
    // The model gains 3 and the picture loses 3 each frame. 255 is 85 times 3, so the alpha byte
    // lands exactly on full after 85 frames; a step that does not divide 255 would wrap past it
    // and the state would not end on time.
    if (creature_alpha(t) < FULL) {
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(c[3] + MODEL_FADE);
        t->work[BEELZEBUB_FRY_WORK_ALPHA] -= MODEL_FADE;
    } else {
        // These slots get new meanings in the true form: the direction becomes the count of
        // orbiters, the step their timer and the aim the number of charge series done. Leftovers
        // from the swarm or the shake would corrupt all three.
        for (int w : {BEELZEBUB_FRY_WORK_DIR, BEELZEBUB_FRY_WORK_STEP, BEELZEBUB_FRY_WORK_ALPHA,
                      BEELZEBUB_FRY_WORK_AIM, BEELZEBUB_FRY_WORK_TIMER})
            t->work[w] = 0;
        t->floats[BEELZEBUB_FRY_FLOAT_SPEED] = 0.0f;
        t->state = BEELZEBUB_FRY_HOVERING;
    }
    model_step(t);
}

void aim_charge(Task* t)
{
    t->floats[BEELZEBUB_FRY_FLOAT_HEADING] = wrap_radians(std::atan2(player_dy(t->y), player_dx(t->x)));
}

void hovering(Task* t)
{
    beelzebub_fry_spawn_orbiter(t);
    int32_t& n = t->work[BEELZEBUB_FRY_WORK_TIMER];
    n++;
    buzz(t);
    // Counts 2, 4, 6 and 8 each send a fly, so there are four at the start of a hover, and unlike
    // the spat ones each takes a fresh aim.
    if (n < AIMED_UNTIL && n % 2 == 0)
        fly(t, BEELZEBUB_FRY_FLY_AIMED, t->x, t->y + t->floats[BEELZEBUB_FRY_FLOAT_BOB], aim_from(t, 0.0f));
    if (n > t->work[BEELZEBUB_FRY_WORK_HOVER]) {
        // The timer now counts down the frames a charge is held at top speed, no longer up as in
        // the hover.
        n = HOLD_SHORT;
        t->work[BEELZEBUB_FRY_WORK_CHARGE_PHASE] = 0;
        t->state = BEELZEBUB_FRY_CHARGING;
        aim_charge(t);
        // The aim slot holds the series already finished: 0 and 1 give three charges, 2 gives
        // seven. A full round is therefore 3, 3 and 7 charges, each series with a hover before it.
        t->work[BEELZEBUB_FRY_WORK_CHARGES] = t->work[BEELZEBUB_FRY_WORK_AIM] > 1 ? SERIES_LONG : SERIES_SHORT;
    }
}

// Each charge speeds up along a fixed heading, holds its top speed while the timer runs down, then
// slows to a stop. The acceleration is a thirtieth of the top speed, so the rise and the fall take
// about 30 frames each.
void charging(Task* t)
{
    beelzebub_fry_spawn_orbiter(t);
    buzz(t);
    int32_t& n = t->work[BEELZEBUB_FRY_WORK_TIMER];
    float& speed = t->floats[BEELZEBUB_FRY_FLOAT_SPEED];
    const float top = t->floats[BEELZEBUB_FRY_FLOAT_RATE], accel = t->floats[BEELZEBUB_FRY_FLOAT_ACCEL];
    if (t->work[BEELZEBUB_FRY_WORK_CHARGE_PHASE] == 0) {
        speed += accel;
        if (speed > top) {
            speed = top;
            if (--n < 1) {
                n = 0;
                t->work[BEELZEBUB_FRY_WORK_CHARGE_PHASE] = 1;
            }
        }
    } else {
        speed -= accel;
        // Dropping below 0 ends the charge. Speed is set to 0 before the move below, so the
        // creature stands still for this frame while the next heading is taken from the player's
        // present position.
        if (speed < 0.0f) {
            int32_t& left = t->work[BEELZEBUB_FRY_WORK_CHARGES];
            left--;
            speed = 0.0f;
            t->work[BEELZEBUB_FRY_WORK_CHARGE_PHASE] = 0;
            if (left == 0) {
                int32_t& series = t->work[BEELZEBUB_FRY_WORK_AIM];
                series++;
                n = 0;
                // After the third series the orbiters are called off before another round can
                // start; the series count goes back to 0 with it.
                if (series > SERIES_COUNT) {
                    t->state = BEELZEBUB_FRY_CALLING_OFF;
                    series = 0;
                } else {
                    t->state = BEELZEBUB_FRY_HOVERING;
                }
            } else {
                // The last charge of a series is held three times as long, 30 frames in place of
                // 10.
                n = left == 1 ? HOLD_LAST : HOLD_SHORT;
            }
            aim_charge(t);
        }
    }
    if (speed > 0.0f) {
        const float h = t->floats[BEELZEBUB_FRY_FLOAT_HEADING];
        t->x += std::cos(h) * speed;
        t->y += std::sin(h) * speed;
        // The position is held inside the screen by its centre. The clamp is applied to the
        // scrolled position, so the creature is also carried along if the view moves while it
        // charges.
        t->x = t->draw_x + std::clamp(t->x - t->draw_x, 0.0f, SCREEN_W);
        t->y = t->draw_y + std::clamp(t->y - t->draw_y, 0.0f, SCREEN_H);
    }
}

// A set without the wanted sequence, or a model with no set, falls back to sequence 0. The key and
// wings are then put on at once, so no frame shows the new sequence half posed.
void start_sequence(Task* t, AnimInstance* m, uint16_t k)
{
    anim_set_sequence(m->set && m->set->sequence_count > k ? k : 0, m, 0);
    next_key(t, m, 0);
    beelzebub_fry_flap(t);
}

void stepping(Task* t, AnimInstance* m)
{
    if (anim_tween_step(m))
        next_key(t, m, uint16_t(m->key + 1));
    beelzebub_fry_flap(t);
}

// The true form's bob and its turn toward the player.
void true_form_tail(Task* t)
{
    bob(t, 2.0f, GLIDE_BOB);
    AnimInstance* m = model(t);
    if (!m)
        return;
    // With no player this is 0, which counts as the left side.
    const float d = player_dx(t->x);
    switch (m->sequence) {
    case SEQ_LEFT:
        if (d > 0.0f)
            start_sequence(t, m, SEQ_TURN_RIGHT);
        else
            stepping(t, m);
        return;
    case SEQ_RIGHT:
        if (d <= 0.0f)
            start_sequence(t, m, SEQ_TURN_LEFT);
        else
            stepping(t, m);
        return;
    default:
        break;
    }
    // Once a turn has begun it plays through keys 0, 1 and 2 whatever the player does; the side is
    // looked at again only in the resting sequence that follows.
    const uint16_t turning = m->sequence;
    if (anim_tween_step(m)) {
        // The facing flips halfway through the turn, when key 1 has run out. It has to come before
        // next_key, because the wing poses chosen there depend on the facing.
        if (m->key == TURN_MIRROR_KEY)
            t->orient ^= CREATURE_MIRROR;
        if (m->key < TURN_LAST_KEY)
            next_key(t, m, uint16_t(m->key + 1));
        else
            start_sequence(t, m, turning == SEQ_TURN_RIGHT ? SEQ_RIGHT : SEQ_LEFT);
    }
    beelzebub_fry_flap(t);
}

void defeated(Task* t)
{
    int32_t& n = t->work[BEELZEBUB_FRY_WORK_TIMER];
    if (n == 0) {
        slot_release(t, t->life);
        se_play(SOUND_CHANGE, CREATURE_SOUND_PRIORITY);
    }
    n++;
    // The red flash is worn down in beelzebub_fry_hit, so that hook must stay in place until red
    // reads 0; removing it earlier would leave this state waiting for ever.
    if (t->sprite.corner_colours[0][0] == 0) {
        n = 0;
        t->state = BEELZEBUB_FRY_BURNING_OUT;
        t->after_hit_fn = nullptr;
        creature_play(SOUND_BURN);
    }
}

void pay_out(Task* t)
{
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
    drop_spawn(t, t->ints[2], t->ints[1], 0, t->x + DROP_X, t->y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[12], t->x + DROP_X, t->y, DROP_WIDTH);
}

void hurt_sound_in_time_stop()
{
    if (flag_words[0] & FW0_TIME_STOPPED)
        creature_play(SOUND_HURT);
}

// Ends the swarm once its life is spent. The direction slot is left alone here and is cleared when
// the fade-in ends, before orbiters are counted in it.
void transform(Task* t)
{
    t->state = BEELZEBUB_FRY_TRANSFORMING;
    t->anim_seq = 0;
    for (int w : {BEELZEBUB_FRY_WORK_TIMER, BEELZEBUB_FRY_WORK_STEP, BEELZEBUB_FRY_WORK_WING_COUNT,
                  BEELZEBUB_FRY_WORK_WING2_COUNT, BEELZEBUB_FRY_WORK_AIM})
        t->work[w] = 0;
    // The rate slot held degrees per frame for the glide and from here holds the charge's top
    // speed in pixels: 1.12 at level 0, 2.24 at level 1.
    const float top = float(level(t) + 1) * CHARGE_STEP;
    t->floats[BEELZEBUB_FRY_FLOAT_RATE] = top;
    t->floats[BEELZEBUB_FRY_FLOAT_ACCEL] = top / float(CHARGE_RISE);
    if (AnimInstance* m = model(t)) {
        const bool two = m->set && m->set->sequence_count > 1;
        anim_set_sequence(facing_right(t) && two ? SEQ_RIGHT : SEQ_LEFT, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, t->floats[BEELZEBUB_FRY_FLOAT_PACE]);
    }
    hurt_sound_in_time_stop();
}

// A blow on the proxy: the spark over the rectangle (room pixels), the flash and
// the damage taken from `pool`; true when the pool is spent.
bool take_blow(Task* t, Task* proxy, CreatureRect at, int32_t& pool)
{
    // Damage is read from the proxy because the body boxes are registered in its name; the
    // creature's own boxes are for contact and for attracting weapons. No proxy means no damage.
    const int32_t damage = proxy ? proxy->damage : 0;
    if (damage <= 0)
        return false;
    fx_spawn_hit_spark(proxy, at.x, at.y, at.width, at.height, 1);
    reds(t, FULL);
    pool -= damage;
    // The pool counts as spent at 0 or below. The usual hurt sound is left out for that last blow,
    // and the callers play it only when time is stopped.
    if (pool >= 1) {
        creature_play(SOUND_HURT);
        return false;
    }
    return true;
}

void quad(SpriteRecord* s, const Texels& tx, float x, float y, float z, uint8_t alpha, uint16_t orient)
{
    sprite_set_uv_rect(s, tx.u, tx.v, tx.w, tx.h);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(s, x, y, z, alpha, orient);
    gx_end();
}

// The column's foot stays at b + 40 and its top sinks as it empties. At 60 the lower piece is 40
// high and the upper 20, with its top at b - 20; at 24 only a lower piece remains, starting at b +
// 16. The upper piece takes one extra row so that no gap shows at the joint.
void draw_nest(Task* t, float sx, float b, uint8_t alpha)
{
    const float column = t->floats[BEELZEBUB_FRY_FLOAT_NEST];
    const float h = std::min(column, NEST_HALF);
    if (column > NEST_HALF) {
        const float g = column - NEST_HALF;
        quad(&t->sprite, {NEST_U, NEST_TOP_V - g, NEST_W, g + 1.0f}, sx - NEST_HALF / 2.0f, b - g, t->z, alpha,
             t->orient);
    }
    const uint16_t f = t->anim_seq;
    // Five steps use four pictures: step 4 shows the picture of step 1 again.
    const float u = f == 1 || f == 4 ? NEST_SIDE_U : NEST_U + NEST_STRIDE * float(f);
    quad(&t->sprite, {u, NEST_V - h, NEST_W, h}, sx - NEST_HALF / 2.0f, b + NEST_HALF - h, t->z, alpha, t->orient);
}

void draw_swarm(Task* t, float sx, float b, uint8_t alpha)
{
    SpriteRecord* s = &t->sprite;
    const int32_t wing = std::clamp(t->work[BEELZEBUB_FRY_WORK_WING], 0, WINGS - 1);
    quad(s, {WINGS_U + WINGS_STRIDE * float(wing), WINGS_V, WINGS_W, WINGS_H}, sx - 40.0f, b - 34.0f, t->z, alpha,
         t->orient);
    // The head follows the pause phase, with phase 4 (spitting) as the wide one. That picture is
    // 80 across, and its extra 20 pixels must reach out on the mouth's side, hence the different
    // left edges for the two facings.
    const int32_t head = std::max(t->work[BEELZEBUB_FRY_WORK_PHASE], 0);
    if (head < 4)
        quad(s, HEADS[head], sx - 30.0f, b - 40.0f, t->z, alpha, t->orient);
    else if (facing_right(t))
        quad(s, HEAD_WIDE, sx - 30.0f, b - 40.0f, t->z, alpha, t->orient);
    else
        quad(s, HEAD_WIDE, sx - 50.0f, b - 40.0f, t->z, alpha, 0);
    const uint16_t f = t->anim_seq;
    // Steps 0, 1, 2, 3 show bodies 0, 1, 2, 1, a swing to and fro rather than a loop.
    quad(s, BODIES[f == 0 ? 0 : f == 2 ? 2 : 1], sx - 30.0f, b - 2.0f, t->z, alpha, t->orient);
}

void draw_change(Task* t, float sx, float b, uint8_t alpha)
{
    const uint16_t f = t->anim_seq;
    const Texels tx = f < 3 ? Texels{CHANGE_U + CHANGE_STRIDE * float(f), CHANGE_V, CHANGE_SIZE, CHANGE_SIZE}
                            : Texels{CHANGE_LAST_U, CHANGE_LAST_V, CHANGE_SIZE, CHANGE_SIZE};
    // The aim slot is the shake offset here, which is why transform() clears it: an aim in degrees
    // left in it would throw the picture far to the side.
    quad(&t->sprite, tx, sx + float(t->work[BEELZEBUB_FRY_WORK_AIM]) - 40.0f, b - 40.0f, t->z, alpha, t->orient);
}

}  // namespace

void beelzebub_fry_create(Task* t)
{
    t->ptrs[BEELZEBUB_FRY_PTR_MODEL] = anim_create(BEELZEBUB_FRY_SET);
    t->ptrs[BEELZEBUB_FRY_PTR_PROXY] = nullptr;
    creature_proxy(t, BEELZEBUB_FRY_PTR_PROXY);
    creature_init(t, fry_look);
    t->x += PLACED_X;
    t->y += PLACED_Y;
    const int32_t s = level(t);
    t->work[BEELZEBUB_FRY_WORK_ALPHA] = FULL;
    t->work[BEELZEBUB_FRY_WORK_SWARM_LIFE] = t->ints[4];
    // At level 0 these are 4, 12 and 80 frames, at level 1 they are 3, 10 and 65: a higher level
    // flaps faster and hovers for less time between charges.
    t->work[BEELZEBUB_FRY_WORK_WING_PERIOD] = 4 - s;
    t->work[BEELZEBUB_FRY_WORK_WING2_PERIOD] = 12 - 2 * s;
    t->work[BEELZEBUB_FRY_WORK_HOVER] = 80 - 15 * s;
    t->floats[BEELZEBUB_FRY_FLOAT_NEST] = NEST_FULL;
    // Integer division finds the screen-sized page the creature was placed in. An x of 900 gives 1
    // * 640 + 320 = 960, the middle of the second page. It must follow the placement offsets,
    // which could carry the point across a page edge.
    t->floats[BEELZEBUB_FRY_FLOAT_CENTRE_X] = float(int32_t(t->x) / int32_t(SCREEN_W) * int32_t(SCREEN_W)) +
                                              SCREEN_W / 2.0f;
    t->floats[BEELZEBUB_FRY_FLOAT_CENTRE_Y] = float(int32_t(t->y) / int32_t(SCREEN_H) * int32_t(SCREEN_H)) +
                                              CENTRE_FROM_TOP;
    // Degrees of glide per frame, taken from a parameter of its own and not from the level. With 0
    // there it is 0.78, so a full half-turn from end to end takes 231 frames.
    t->floats[BEELZEBUB_FRY_FLOAT_RATE] = float(t->ints[3] + 1) * RATE_STEP;
    t->floats[BEELZEBUB_FRY_FLOAT_PACE] = PACE_BASE - PACE_STEP * float(s);
}

// While the nest is dormant, the wake test runs each frame in the draw hook against the published
// weapon boxes. Touching is enough and damage plays no part. On waking, the hook is replaced by
// the plain one, so the test stops until beelzebub_fry_update restores it.
void beelzebub_fry_queue_draw_dormant(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    hitbox_publish_lists();
    const CollQueryResult* r = coll_result();
    const HitBox* weapons = static_cast<const HitBox*>(r->ref[PUBLISHED_WEAPONS]);
    bool struck = false;
    for (int i = 0; weapons && i < r->word[PUBLISHED_WEAPONS] && !struck; i++) {
        const HitBox& w = weapons[i];
        struck = math_rects_overlap(w.x, w.y, w.width, w.height, sx + WAKE_X, sy + WAKE_Y, WAKE_W, WAKE_H);
    }
    if (struck) {
        if (t->ints[0] != 0) {
            t->state = BEELZEBUB_FRY_GLIDING;
            creature_play(SOUND_SPIT);
            const float dx = t->x - t->floats[BEELZEBUB_FRY_FLOAT_CENTRE_X];
            const float dy = t->y - t->floats[BEELZEBUB_FRY_FLOAT_CENTRE_Y];
            const float a = wrap_radians(std::atan2(dy, dx));
            const float sin_a = std::sin(a);
            // This radius makes the ellipse give back the present y, so the glide starts at the
            // creature's own height. When the angle is exactly 0 the division would be 0 by 0, so
            // a fixed radius of 100 is used.
            t->floats[BEELZEBUB_FRY_FLOAT_RADIUS] = sin_a == 0.0f ? FLAT_RADIUS : dy / sin_a;
            t->floats[BEELZEBUB_FRY_FLOAT_ANGLE] = a / DEGREE;
            t->depth = foreground_depth;
            t->z = float(int16_t(t->depth));
            const bool right = player_dx(t->x) > 0.0f;
            t->orient = right ? CREATURE_MIRROR : 0;
            // Facing right goes with direction 0, which ends at the left side of the ellipse, and
            // facing left with the opposite one. Either way it arrives looking into the screen, as
            // its first spit needs.
            t->work[BEELZEBUB_FRY_WORK_DIR] = right ? 0 : 1;
            t->anim_seq = 0;
            t->work[BEELZEBUB_FRY_WORK_TIMER] = 0;
            // Clears a run of slots by number, so it depends on their order in the enum. The
            // direction set above must stay outside the run or it would be lost.
            for (int w = BEELZEBUB_FRY_WORK_WING; w <= BEELZEBUB_FRY_WORK_AIM; w++)
                t->work[w] = 0;
        } else {
            t->state = BEELZEBUB_FRY_RELEASING;
            creature_play(SOUND_NEST_A);
            creature_play(SOUND_NEST_B);
        }
        t->queue_draw_fn = drawq_enqueue_layered;
    }
    drawq_request_layer(t->layer, t->depth, t->index, t);
}

bool beelzebub_fry_update(Task* t)
{
    obj_refresh_scroll(t);
    creature_proxy(t, BEELZEBUB_FRY_PTR_PROXY);
    float& nest = t->floats[BEELZEBUB_FRY_FLOAT_NEST];
    switch (t->state) {
    case BEELZEBUB_FRY_RESTING:
        picture_step(t);
        bob(t, 1.0f, REST_BOB);
        break;
    case BEELZEBUB_FRY_RELEASING:
        nest_pictures(t);
        picture_step(t);
        // The column is lowered first, because the fly starts at the column's new top, 40 - nest
        // below the creature's position plus the bob.
        nest -= NEST_STEP;
        // A fly the pool did not give takes nothing from the column.
        if (!creature_made(fly(t, BEELZEBUB_FRY_FLY_NEST, t->x,
                               t->y + NEST_HALF - nest + t->floats[BEELZEBUB_FRY_FLOAT_BOB])))
            nest += NEST_STEP;
        if (nest < 1.0f) {
            nest = 0.0f;
            t->state = BEELZEBUB_FRY_RELEASED;
        }
        bob(t, 1.0f, REST_BOB);
        break;
    // The emptied nest spends one frame in this state, for which beelzebub_fry_draw draws nothing.
    case BEELZEBUB_FRY_RELEASED:
        t->state = BEELZEBUB_FRY_WAITING;
        break;
    case BEELZEBUB_FRY_WAITING:
        nest_pictures(t);
        picture_step(t);
        // The column is refilled by the returning flies, each adding its 4 in
        // beelzebub_fry_nest_fly_update. Only when it is full does the nest rest again and get
        // back the hook that lets it be woken.
        if (nest >= NEST_FULL) {
            t->work[BEELZEBUB_FRY_WORK_TIMER] = 0;
            t->state = BEELZEBUB_FRY_RESTING;
            t->queue_draw_fn = beelzebub_fry_queue_draw_dormant;
        }
        bob(t, 1.0f, REST_BOB);
        break;
    case BEELZEBUB_FRY_GLIDING:
        beelzebub_fry_glide_step(t);
        glide_angle(t);
        on_ellipse(t, t->floats[BEELZEBUB_FRY_FLOAT_RADIUS]);
        break;
    case BEELZEBUB_FRY_PAUSING:
        beelzebub_fry_glide_step(t);
        pausing(t);
        break;
    case BEELZEBUB_FRY_SPITTING:
        beelzebub_fry_glide_step(t);
        spitting(t);
        break;
    case BEELZEBUB_FRY_SWOOPING:
        beelzebub_fry_glide_step(t);
        swooping(t);
        break;
    case BEELZEBUB_FRY_TRANSFORMING:
        transforming(t);
        break;
    case BEELZEBUB_FRY_HOVERING:
        hovering(t);
        true_form_tail(t);
        break;
    case BEELZEBUB_FRY_CHARGING:
        charging(t);
        true_form_tail(t);
        break;
    case BEELZEBUB_FRY_CALLING_OFF:
        // The direction slot is the orbiter count here. Orbiters that see this state report
        // themselves off it and fly away, so the creature hovers again once the count is down to
        // 0.
        if (t->work[BEELZEBUB_FRY_WORK_DIR] < 1)
            t->state = BEELZEBUB_FRY_HOVERING;
        buzz(t);
        true_form_tail(t);
        break;
    case BEELZEBUB_FRY_DEFEATED:
        defeated(t);
        break;
    // Burning out is handled here: the fade is stepped each frame, the drops appear at its payout
    // moment, and the task ends when the fade is over.
    default:
        const CreatureFade fade = creature_long_fade_step(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED);
        if (fade == CreatureFade::over)
            return false;
        if (fade == CreatureFade::payout)
            pay_out(t);
        break;
    }
    return true;
}

// Shared by the four swarm states. The picture changes every third frame and leaves an afterimage
// with it, while the wings change every fifth.
void beelzebub_fry_glide_step(Task* t)
{
    if (++t->work[BEELZEBUB_FRY_WORK_STEP] > GLIDE_STEP_EVERY) {
        t->work[BEELZEBUB_FRY_WORK_STEP] = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % GLIDE_PICTURES);
        afterimage(t);
    }
    if (++t->work[BEELZEBUB_FRY_WORK_WING_COUNT] > WING_EVERY) {
        t->work[BEELZEBUB_FRY_WORK_WING_COUNT] = 0;
        t->work[BEELZEBUB_FRY_WORK_WING] = (t->work[BEELZEBUB_FRY_WORK_WING] + 1) % WINGS;
    }
    bob(t, 2.0f, GLIDE_BOB);
}

void beelzebub_fry_spawn_orbiter(Task* t)
{
    int32_t& count = t->work[BEELZEBUB_FRY_WORK_DIR];
    int32_t& n = t->work[BEELZEBUB_FRY_WORK_STEP];
    // With the full number out, the timer is held at 0, so a lost orbiter is replaced only after a
    // whole wait of 61 frames.
    if (count >= BEELZEBUB_FRY_ORBITERS) {
        n = 0;
        return;
    }
    if (++n <= ORBITER_EVERY)
        return;
    n = 0;
    // Only an orbiter the pool gave is counted: the call-off waits for the count.
    if (creature_made(fly(t, BEELZEBUB_FRY_FLY_ORBITER, t->x, t->y + t->floats[BEELZEBUB_FRY_FLOAT_BOB])))
        count++;
}

// The two wing groups beat on separate counters and are posed only when one of them has moved. The
// second group keeps its key in the phase slot, which the swarm used for its pause; the remainder
// brings any leftover back into 0..2.
void beelzebub_fry_flap(Task* t)
{
    int groups = 0;
    if (++t->work[BEELZEBUB_FRY_WORK_WING_COUNT] > t->work[BEELZEBUB_FRY_WORK_WING_PERIOD]) {
        t->work[BEELZEBUB_FRY_WORK_WING_COUNT] = 0;
        t->work[BEELZEBUB_FRY_WORK_WING] = (t->work[BEELZEBUB_FRY_WORK_WING] + 1) % WINGS;
        groups |= 1;
    }
    if (++t->work[BEELZEBUB_FRY_WORK_WING2_COUNT] > t->work[BEELZEBUB_FRY_WORK_WING2_PERIOD]) {
        t->work[BEELZEBUB_FRY_WORK_WING2_COUNT] = 0;
        t->work[BEELZEBUB_FRY_WORK_PHASE] = (t->work[BEELZEBUB_FRY_WORK_PHASE] + 1) % WINGS;
        groups |= 2;
    }
    if (groups)
        beelzebub_fry_pose_wings(t, groups);
}

void beelzebub_fry_pose_wings(Task* t, int groups)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    // The mirrored facing has a wing sequence of its own. If the model lacks the part or the pose,
    // the part simply keeps the pose it had.
    const uint16_t seq = facing_right(t) ? SEQ_WINGS_MIRRORED : SEQ_WINGS;
    auto pose = [&](uint8_t part, int32_t key) {
        AnimPartState* p = m->parts_by_id[part];
        if (const AnimPose* found = p ? anim_find_pose(seq, m, part, uint16_t(key)) : nullptr)
            p->pose = found;
    };
    if (groups & 1)
        pose(PART_WING, t->work[BEELZEBUB_FRY_WORK_WING]);
    if (groups & 2) {
        pose(PART_WING2_A, t->work[BEELZEBUB_FRY_WORK_PHASE]);
        pose(PART_WING2_B, t->work[BEELZEBUB_FRY_WORK_PHASE]);
    }
}

bool beelzebub_fry_hit(Task* t)
{
    // One corner stands for all four, as reds() sets them together. The fade comes before the blow
    // is looked at, so a new hit starts again from full red.
    if (t->sprite.corner_colours[0][0] != 0)
        for (auto& c : t->sprite.corner_colours)
            c[0] = uint8_t(c[0] - CREATURE_FADE_STEP);
    if (t->attack_hit == 1)
        creature_play(SOUND_TOUCH);
    Task* proxy = creature_proxy(t, BEELZEBUB_FRY_PTR_PROXY);
    const float bob_y = t->floats[BEELZEBUB_FRY_FLOAT_BOB];
    // The tests rely on the order of the states: a state added between these bounds would take
    // blows too. The swarm loses its own pool, taken from parameter 4, and the model loses the
    // task's life; between the two, transforming takes none.
    if (t->state >= BEELZEBUB_FRY_GLIDING && t->state <= BEELZEBUB_FRY_SWOOPING) {
        const CreatureRect at = {t->x + SWARM_BODY.x, t->y + bob_y + SWARM_BODY.y, SWARM_BODY.width,
                                 SWARM_BODY.height};
        if (take_blow(t, proxy, at, t->work[BEELZEBUB_FRY_WORK_SWARM_LIFE]))
            transform(t);
    } else if (t->state >= BEELZEBUB_FRY_HOVERING && t->state <= BEELZEBUB_FRY_CALLING_OFF) {
        const GuardianPartPose p = guardian_part_pose(model(t), PART_SPARK);
        const CreatureRect at = {t->x + MODEL_SPARK.x + p.x, t->y + bob_y + MODEL_SPARK.y + p.y, MODEL_SPARK.width,
                                 MODEL_SPARK.height};
        if (take_blow(t, proxy, at, t->life)) {
            t->state = BEELZEBUB_FRY_DEFEATED;
            t->work[BEELZEBUB_FRY_WORK_TIMER] = 0;
            // Without this hook no more boxes are registered, so the defeated creature neither
            // hurts on contact nor can be struck again.
            t->post_update_fn = nullptr;
            hurt_sound_in_time_stop();
        }
    }
    return true;
}

void beelzebub_fry_post_update(Task* t)
{
    obj_refresh_scroll(t);
    Task* proxy = creature_proxy(t, BEELZEBUB_FRY_PTR_PROXY);
    const float sx = t->x - t->draw_x, b = t->y - t->draw_y + t->floats[BEELZEBUB_FRY_FLOAT_BOB];
    // Boxes are given in screen pixels and follow the bob. With no proxy the body box is skipped
    // for that frame, since there would be nobody to receive the damage.
    auto box = [&](int32_t category, int32_t value, Task* owner, CreatureRect r, float ox = 0.0f, float oy = 0.0f) {
        if (owner)
            hitbox_register(category, value, sx + r.x + ox, b + r.y + oy, r.width, r.height, owner, 0, 0, 0);
    };
    // Gliding is not among these states, so a freshly woken swarm has no boxes until its first
    // pause.
    switch (t->state) {
    case BEELZEBUB_FRY_PAUSING:
    case BEELZEBUB_FRY_SPITTING:
    case BEELZEBUB_FRY_SWOOPING:
        box(HITBOX_CREATURE_BODY, 0, proxy, SWARM_BODY);
        box(HITBOX_CREATURE_ATTACK, t->ints[5], t, SWARM_CONTACT);
        return;
    case BEELZEBUB_FRY_TRANSFORMING:
        box(HITBOX_WEAPON_TARGET, 1, t, SWARM_BODY);
        box(HITBOX_CREATURE_ATTACK, t->ints[5], t, SWARM_CONTACT);
        return;
    case BEELZEBUB_FRY_HOVERING:
    case BEELZEBUB_FRY_CHARGING:
    case BEELZEBUB_FRY_CALLING_OFF: {
        box(HITBOX_CREATURE_ATTACK, t->ints[8], t, MODEL_CONTACT);
        // The body box rides on a part of the model, so it moves with the animation, while the
        // contact box stays fixed to the creature's position.
        const GuardianPartPose p = guardian_part_pose(model(t), PART_BODY);
        box(HITBOX_CREATURE_BODY, 0, proxy, MODEL_BODY, p.x, p.y);
        return;
    }
    default:
        return;
    }
}

void beelzebub_fry_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x;
    // The bob is cut to whole pixels for drawing, whereas the boxes keep its fraction.
    const float b = t->y - t->draw_y + std::trunc(t->floats[BEELZEBUB_FRY_FLOAT_BOB]);
    const uint8_t alpha = uint8_t(std::clamp(t->work[BEELZEBUB_FRY_WORK_ALPHA], 0, 255));
    const float model_y = std::trunc(t->floats[BEELZEBUB_FRY_FLOAT_BOB]) + MODEL_Y;
    gx_set_blend_preset(2);
    sprite_bind_texture(&t->sprite);
    switch (t->state) {
    case BEELZEBUB_FRY_RESTING:
    case BEELZEBUB_FRY_RELEASING:
    case BEELZEBUB_FRY_WAITING:
        draw_nest(t, sx, b, alpha);
        return;
    case BEELZEBUB_FRY_RELEASED:
        return;
    case BEELZEBUB_FRY_GLIDING:
    case BEELZEBUB_FRY_PAUSING:
    case BEELZEBUB_FRY_SPITTING:
    case BEELZEBUB_FRY_SWOOPING:
        draw_swarm(t, sx, b, alpha);
        return;
    case BEELZEBUB_FRY_TRANSFORMING:
        draw_change(t, sx, b, alpha);
        if (creature_alpha(t) > 0)
            anim_draw(t, model(t), MODEL_X, model_y);
        return;
    case BEELZEBUB_FRY_BURNING_OUT:
        // The special texture stage is used for the burning model only; the usual stage and a zero
        // factor are put back afterwards so that the setting does not carry over to what is drawn
        // next.
        gx_set_texture_stage_preset(4);
        anim_draw(t, model(t), MODEL_X, model_y);
        gx_set_texture_stage_preset(2);
        gx_set_texture_factor(0);
        return;
    default:
        anim_draw_parts(t, model(t), MODEL_X, model_y, 0.0f, 0.0f, 0);
        return;
    }
}

// ---- the flies ----

void beelzebub_fry_fly_create(Task* t)
{
    Task* parent = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, fly_look);
    const int32_t kind = t->ints[0], m = t->ints[1];
    creature_hold_parent(t, parent, FLY_PARENT);
    t->work[BEELZEBUB_FRY_FLY_WORK_DELAY] = int32_t(FLY_CELL_DELAY) - m;
    // Each wobble starts at 0 or 180 degrees, chosen apart for the two axes, so neighbouring flies
    // do not all swing the same way.
    t->floats[3] = float(rng_below(2)) * 180.0f;
    t->floats[5] = float(rng_below(2)) * 180.0f;
    t->floats[BEELZEBUB_FRY_FLY_FLOAT_TOP_SPEED] = float(m + 1) * FLY_SPEED_STEP;
    float* f = t->floats;
    if (kind == BEELZEBUB_FRY_FLY_NEST) {
        t->update_fn = beelzebub_fry_nest_fly_update;
        t->after_hit_fn = nullptr;
        t->layer = FLY_LAYER_FRONT;
        f[BEELZEBUB_FRY_FLY_FLOAT_SPEED] = float(rng_below(5) + 1) * DART_STEP + DART_BASE;
        // Between 210 and 330 degrees, which is upward as y grows downward. The starting speed is
        // 5.38 to 10.22 and decides how far the fly gets before it stops.
        f[BEELZEBUB_FRY_FLY_FLOAT_DIR] = (DART_FROM + DART_SPREAD * float(rng_below(101))) * DEGREE;
        t->orient = std::cos(f[BEELZEBUB_FRY_FLY_FLOAT_DIR]) < 0.0f ? CREATURE_MIRROR : 0;
        return;
    }
    t->update_fn = beelzebub_fry_fly_update;
    t->after_hit_fn = beelzebub_fry_fly_hit;
    t->layer = FLY_LAYER_BEHIND;
    if (kind == BEELZEBUB_FRY_FLY_ORBITER) {
        t->destroy_fn = beelzebub_fry_orbiter_destroy;
        t->orient = 0;
        // From 240 to 1320 frames in steps of 120, so the orbiters of one creature tend to leave
        // their circle at different times.
        t->work[BEELZEBUB_FRY_FLY_WORK_TIMER] = (rng_below(10) + 2) * ORBIT_FRAMES;
        // The circle is a slice of a ball of radius 60: a height of 36 leaves a radius of 48. The
        // speed slot holds this height while the fly orbits, and the direction slot the degrees it
        // turns per frame.
        const float height = ORBIT_RADIUS - ORBIT_HEIGHT_STEP * float(rng_below(101));
        f[BEELZEBUB_FRY_FLY_FLOAT_SPEED] = height;
        f[BEELZEBUB_FRY_FLY_FLOAT_DIR] = float(m + 1) * ORBIT_RATE_STEP;
        f[BEELZEBUB_FRY_FLY_FLOAT_A] = rng_below(2) == 1 ? 270.0f : 90.0f;
        // At the poles the float product may pass the radius by a hair.
        f[BEELZEBUB_FRY_FLY_FLOAT_RADIUS] = std::sqrt(std::max(ORBIT_RADIUS * ORBIT_RADIUS - height * height, 0.0f));
        return;
    }
    creature_play(SOUND_LAUNCH_A);
    creature_play(SOUND_LAUNCH_B);
    // Shot flies let go of the parent and so keep flying after its defeat. The local pointer is
    // still used below, for the side the spit leaves from.
    t->ptrs[0] = nullptr;
    t->state = BEELZEBUB_FRY_FLY_STRAIGHT;
    int32_t a = t->ints[4];
    if (kind == BEELZEBUB_FRY_FLY_SPAT) {
        const int32_t r = rng_below(10);
        const bool right = parent && (parent->orient & CREATURE_MIRROR) != 0;
        // Rolls 0 to 3 give 0 to 9 degrees, 4 gives 0 and 5 to 9 give -3 to -15. The sign is
        // turned for the right side so that both facings lean the same way, further down than up.
        // An aim of 5 less 9 is -4 and wraps to 356.
        const int32_t spread = r < 4 ? 3 * r : r > 4 ? -(3 * r - 12) : 0;
        a += right ? -spread : spread;
        if (a > 360)
            a -= 360;
        else if (a < 0)
            a += 360;
        t->ints[4] = a;
    }
    const float speed = 2.0f * f[BEELZEBUB_FRY_FLY_FLOAT_TOP_SPEED];
    f[BEELZEBUB_FRY_FLY_FLOAT_A] = speed * std::cos(float(a) * DEGREE);
    f[BEELZEBUB_FRY_FLY_FLOAT_B] = speed * std::sin(float(a) * DEGREE);
    t->orient = f[BEELZEBUB_FRY_FLY_FLOAT_A] < 0.0f ? 0 : CREATURE_MIRROR;
}

namespace {

void cell_toggle(Task* t)
{
    if (++t->work[BEELZEBUB_FRY_FLY_WORK_CELL] > t->work[BEELZEBUB_FRY_FLY_WORK_DELAY]) {
        t->work[BEELZEBUB_FRY_FLY_WORK_CELL] = 0;
        t->anim_seq ^= 1;
    }
}

// The sideways angle turns twice as fast as the upright one, so the fly traces a figure of eight,
// 4 pixels up and down and 2 to each side. Only the drawing and the boxes shift; the path in x and
// y is untouched.
void wobble(Task* t)
{
    t->floats[3] += WOBBLE_Y_STEP;
    t->floats[BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_Y] = WOBBLE_Y * std::sin(t->floats[3] * DEGREE);
    t->floats[5] += WOBBLE_X_STEP;
    t->floats[BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_X] = WOBBLE_X * std::sin(t->floats[5] * DEGREE);
}

bool on_screen(const Task* t)
{
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    return sx >= 0.0f && sx <= SCREEN_W && sy >= 0.0f && sy <= SCREEN_H;
}

void pop(Task* t)
{
    fx_spawn_defeat_effect(0, t, 0, 0, t->x, t->y, 0);
}

// The circle is seen from the side: x swings with the cosine while y keeps the fly's fixed height
// above or below the creature.
void orbit(Task* t, const Task* parent)
{
    float& a = t->floats[BEELZEBUB_FRY_FLY_FLOAT_A];
    const float before = a;
    a += t->floats[BEELZEBUB_FRY_FLY_FLOAT_DIR];
    bool crossed = false;
    if (before < 180.0f) {
        if (a >= 180.0f) {
            t->orient = CREATURE_MIRROR;
            crossed = true;
        }
    } else if (a >= 360.0f) {
        a -= 360.0f;
        t->orient = 0;
        crossed = true;
    }
    // Passing 180 or 360 degrees means passing the edge of the circle, so the fly changes between
    // the layer behind the creature and the one in front. beelzebub_fry_fly_post_update reads this
    // layer to decide whether it can touch.
    if (crossed)
        t->layer = t->layer == FLY_LAYER_BEHIND ? FLY_LAYER_FRONT : FLY_LAYER_BEHIND;
    if (!parent)
        return;
    t->x = parent->x + t->floats[BEELZEBUB_FRY_FLY_FLOAT_RADIUS] * std::cos(a * DEGREE);
    t->y = parent->y + parent->floats[BEELZEBUB_FRY_FLOAT_BOB] + t->floats[BEELZEBUB_FRY_FLY_FLOAT_SPEED];
}

void homing_turn(Task* t)
{
    float& course = t->floats[BEELZEBUB_FRY_FLY_FLOAT_B];
    const float target = aim_degrees(t->x, t->y);
    // The difference is brought into -180..180 so that the fly turns the short way round: from 10
    // toward 350 it is 340, which becomes -20, and the course goes to 7.
    float d = target - course;
    while (d > 180.0f)
        d -= 360.0f;
    while (d < -180.0f)
        d += 360.0f;
    // Within 3 degrees the course is set to the target, otherwise it would swing to and fro across
    // it.
    if (std::fabs(d) < HOMING_TURN)
        course = target;
    else
        course += d > 0.0f ? HOMING_TURN : -HOMING_TURN;
    if (course >= 360.0f)
        course -= 360.0f;
    course = wrap_degrees(course);
    t->floats[BEELZEBUB_FRY_FLY_FLOAT_A] = course * DEGREE;
}

}  // namespace

bool beelzebub_fry_fly_update(Task* t)
{
    obj_refresh_scroll(t);
    float* f = t->floats;
    int32_t& n = t->work[BEELZEBUB_FRY_FLY_WORK_TIMER];
    Task* parent = nullptr;
    // Checked before the fly's own state, so an orbiter that has already left its circle also
    // reacts to the parent. If the parent is gone or dead the fly bursts and fades out.
    if (t->ptrs[0]) {
        parent = TaskRef(t->ptrs[0], t->work[BEELZEBUB_FRY_FLY_WORK_SERIAL]).get();
        if (!parent || parent->life < 1) {
            t->ptrs[0] = nullptr;
            parent = nullptr;
            pop(t);
            t->state = BEELZEBUB_FRY_FLY_FADING;
        } else if (parent->state == BEELZEBUB_FRY_CALLING_OFF) {
            t->state = BEELZEBUB_FRY_FLY_AWAY;
            n = 0;
            f[BEELZEBUB_FRY_FLY_FLOAT_A] = 0.0f;
            const float away = wrap_radians(std::atan2(t->y - parent->y, t->x - parent->x));
            f[BEELZEBUB_FRY_FLY_FLOAT_B] = away;
            t->orient = std::cos(away) >= 0.0f ? CREATURE_MIRROR : 0;
            creature_report_to_parent(t, FLY_PARENT, BEELZEBUB_FRY_WORK_DIR, false);
            // The count has just been reported, so the ordinary destroy hook takes over; the
            // orbiter's own would report the same fly a second time.
            t->destroy_fn = obj_destroy_release_slot;
            parent = nullptr;
        }
    }
    cell_toggle(t);
    if (t->state != BEELZEBUB_FRY_FLY_STRAIGHT && t->state != BEELZEBUB_FRY_FLY_HOMING)
        wobble(t);
    switch (t->state) {
    case BEELZEBUB_FRY_FLY_ORBITING:
        if (--n < 1) {
            t->state = BEELZEBUB_FRY_FLY_HOVERING;
            // A hover of 70 frames at fly level 0, and 10 fewer for each level above it.
            n = 10 * (7 - t->ints[1]);
        } else {
            orbit(t, parent);
        }
        return true;
    case BEELZEBUB_FRY_FLY_HOVERING:
        if (--n < 1) {
            t->state = BEELZEBUB_FRY_FLY_HOMING;
            n = 0;
            const float a = wrap_radians(std::atan2(player_dy(t->y), player_dx(t->x)));
            // The course is kept twice, in radians for the movement and in degrees for
            // homing_turn, which has to update both.
            f[BEELZEBUB_FRY_FLY_FLOAT_A] = a;
            f[BEELZEBUB_FRY_FLY_FLOAT_B] = a / DEGREE;
            const float deg = f[BEELZEBUB_FRY_FLY_FLOAT_B];
            t->orient = deg >= 270.0f || deg < 90.0f ? CREATURE_MIRROR : 0;
            creature_play(SOUND_HOME_A);
            creature_play(SOUND_HOME_B);
        }
        return true;
    case BEELZEBUB_FRY_FLY_STRAIGHT:
        t->x += f[BEELZEBUB_FRY_FLY_FLOAT_A];
        t->y += f[BEELZEBUB_FRY_FLY_FLOAT_B];
        return on_screen(t);
    case BEELZEBUB_FRY_FLY_AWAY: {
        float& speed = f[BEELZEBUB_FRY_FLY_FLOAT_A];
        speed = std::min(speed + AWAY_STEP, f[BEELZEBUB_FRY_FLY_FLOAT_TOP_SPEED]);
        t->x += std::cos(f[BEELZEBUB_FRY_FLY_FLOAT_B]) * speed;
        t->y += std::sin(f[BEELZEBUB_FRY_FLY_FLOAT_B]) * speed;
        return on_screen(t);
    }
    case BEELZEBUB_FRY_FLY_HOMING: {
        // For 60 frames the fly corrects its course now and then and may leave the screen; after
        // that it flies straight and ends once it is outside. With a cell delay of 5 it turns at
        // counts 5 to 55, at most 11 times 3 = 33 degrees.
        n++;
        // The re-aim period is the cell delay, kept at 1 or more.
        if (n < HOMING_FRAMES && n % std::max(1, t->work[BEELZEBUB_FRY_FLY_WORK_DELAY]) == 0)
            homing_turn(t);
        const float course = f[BEELZEBUB_FRY_FLY_FLOAT_A];
        const float vx = std::cos(course) * f[BEELZEBUB_FRY_FLY_FLOAT_TOP_SPEED];
        t->x += vx;
        t->y += std::sin(course) * f[BEELZEBUB_FRY_FLY_FLOAT_TOP_SPEED];
        t->orient = vx < 0.0f ? 0 : CREATURE_MIRROR;
        return n < HOMING_FRAMES || on_screen(t);
    }
    default:
        if (creature_alpha(t) == 0)
            return false;
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(c[3] - CREATURE_FADE_STEP);
        return true;
    }
}

// Darts out while slowing down, hovers, then flies back to the nest and puts its share into the
// column.
bool beelzebub_fry_nest_fly_update(Task* t)
{
    obj_refresh_scroll(t);
    // These flies cannot finish without the nest, so they end at once when it is gone.
    Task* parent = TaskRef(t->ptrs[0], t->work[BEELZEBUB_FRY_FLY_WORK_SERIAL]).get();
    if (!parent)
        return false;
    cell_toggle(t);
    wobble(t);
    float& speed = t->floats[BEELZEBUB_FRY_FLY_FLOAT_SPEED];
    switch (t->state) {
    case 0: {
        const float dir = t->floats[BEELZEBUB_FRY_FLY_FLOAT_DIR];
        t->x += std::cos(dir) * speed;
        t->y += std::sin(dir) * speed;
        speed -= DART_SLOW;
        if (speed < 0.0f) {
            speed = 0.0f;
            t->state = 1;
        }
        t->x = t->draw_x + std::clamp(t->x - t->draw_x, 0.0f, SCREEN_W);
        t->y = t->draw_y + std::clamp(t->y - t->draw_y, 0.0f, SCREEN_H);
        return true;
    }
    case 1:
        if (++t->work[BEELZEBUB_FRY_FLY_WORK_TIMER] > NEST_HOVER) {
            t->state = 2;
            t->layer = FLY_LAYER_BEHIND;
        }
        return true;
    default: {
        speed = std::min(speed + DART_SLOW, RETURN_TOP);
        float& nest = parent->floats[BEELZEBUB_FRY_FLOAT_NEST];
        const float dx = parent->x - t->x;
        // The target is the present top of the column, found anew each frame, since it rises as
        // other flies land and moves with the bob.
        const float dy = parent->y + NEST_HALF - nest + parent->floats[BEELZEBUB_FRY_FLOAT_BOB] - t->y;
        const float a = std::atan2(dy, dx);
        t->x += std::cos(a) * speed;
        t->y += std::sin(a) * speed;
        // Arrival means that this frame's step was longer than the distance left. Leaving the
        // screen counts as a return as well, because a share that never came back would keep the
        // nest waiting for ever.
        if (speed * speed > dx * dx + dy * dy || !on_screen(t)) {
            nest += NEST_STEP;
            return false;
        }
        return true;
    }
    }
}

bool beelzebub_fry_fly_hit(Task* t)
{
    // A touch with no damage on the fly itself plays the shield sound and ends it. If a weapon
    // also struck it in the same frame, the damage is handled below instead.
    if (t->attack_hit == 1 && t->damage <= 0) {
        se_play(SOUND_SHIELD, CREATURE_SOUND_PRIORITY);
        return false;
    }
    if (t->attack_hit == 2)
        return false;
    const float* f = t->floats;
    const HitRule rule = {
        .spark = {f[BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_X] + FLY_BOX.x, f[BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_Y] + FLY_BOX.y,
                  FLY_BOX.width, FLY_BOX.height},
        .dying_state = BEELZEBUB_FRY_FLY_FADING,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        slot_release(t, t->life);
    return true;
}

void beelzebub_fry_fly_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // An orbiter in state 0 has no boxes on the half of its circle behind the creature, so there
    // it neither hurts nor can be shot. Nest flies dart out in state 0 too, but on the front
    // layer, and keep theirs.
    if (t->state == 0 && t->layer <= FLY_LAYER_BEHIND)
        return;
    const float x = t->x - t->draw_x + t->floats[BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_X] + FLY_BOX.x;
    const float y = t->y - t->draw_y + t->floats[BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_Y] + FLY_BOX.y;
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[3], x, y, FLY_BOX.width, FLY_BOX.height, t, 0, 0, 0);
    // Nest flies get no body box and cannot be shot down, which lets the column count on all of
    // them coming back.
    if (t->ints[0] != BEELZEBUB_FRY_FLY_NEST)
        hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, FLY_BOX.width, FLY_BOX.height, t, 0, 0, 0);
}

void beelzebub_fry_fly_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(BEELZEBUB_FRY_SET, uint16_t(t->anim_seq + BEELZEBUB_FRY_FLY_CELL), t, 0, 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_X] + FLY_DRAW,
                   t->floats[BEELZEBUB_FRY_FLY_FLOAT_WOBBLE_Y] + FLY_DRAW);
}

void beelzebub_fry_orbiter_destroy(Task* t)
{
    // Reporting from the destroy hook covers the other ways an orbiter can end, such as being shot
    // or flying off the screen, so its place can be filled again.
    creature_report_to_parent(t, FLY_PARENT, BEELZEBUB_FRY_WORK_DIR, false);
    slot_release(t, t->life);
}

// ---- the afterimages ----

void beelzebub_fry_afterimage_create(Task* t)
{
    const Task* parent = static_cast<const Task*>(t->ptrs[0]);
    creature_init(t, afterimage_look);
    // The parent is read only during creation; after that the afterimage fades by itself and does
    // not depend on the creature still being there.
    t->ptrs[0] = nullptr;
    if (!parent)
        return;
    // With the parent's state copied, beelzebub_fry_draw takes the same branch and shows the
    // picture of this moment, including the head, the wings and the shake offset.
    t->state = parent->state;
    t->anim_seq = parent->anim_seq;
    t->orient = parent->orient;
    for (int w : {BEELZEBUB_FRY_WORK_ALPHA, BEELZEBUB_FRY_WORK_WING, BEELZEBUB_FRY_WORK_PHASE, BEELZEBUB_FRY_WORK_AIM})
        t->work[w] = parent->work[w];
    // Copied by number, so the column and bob heights that the drawing reads must stay among the
    // first three floats.
    for (int f = 0; f < 3; f++)
        t->floats[f] = parent->floats[f];
    for (auto& c : t->sprite.corner_colours)
        c[2] = AFTERIMAGE_BLUE;
}

// Starting from 255 it is drawn with ever lower alpha for 16 updates and ends on the 17th, when 0
// is reached. One made late in the transformation starts fainter and ends sooner.
bool beelzebub_fry_afterimage_update(Task* t)
{
    t->work[BEELZEBUB_FRY_WORK_ALPHA] -= AFTERIMAGE_FADE;
    return t->work[BEELZEBUB_FRY_WORK_ALPHA] > AFTERIMAGE_FADE - 1;
}
