/*
 * Runs a guardian fight as three linked tasks: a body that falls in and walks between stations,
 * and two side parts that aim, fire orbs and carry the hitboxes. The body spawns the sides and
 * holds the fight's life, tempo and tint; the sides read these through a checked reference and end
 * when the body is gone. Hits on a side's weak part lower the body's life, and the body's next
 * update turns that into the defeat. The sides report back by raising counters in the body's work
 * words, which the body clears before each new use. After the defeat the states run in a fixed
 * order: fall, break-up with sparks and rising sprites, banner, then fade.
 */
#include "guardians/guardian0/guardian0.h"

#include <cmath>

#include "audio/se.h"
#include "audio/bank.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/shots.h"
#include "guardians/bossroom.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr float G0_PI = 3.14159265358979f;

enum : int {
    SE_PRIORITY = 15,
    SE_LANDING = 17,
    SE_LANDING_LOW = 159,
    SE_SIDES_WAKE = 87,
    SE_LEG_START = 42,
    SE_FALLEN = 20,
    SE_ARMOUR = 7,
    SE_WOUNDED = 19,
    SE_ORB = 9,
    PLAYER_ACTION_VICTORY = 4,
    BANNER_NAME = 0,
    // The victory's music comes in without a fade length of its own: over one
    // frame, as the room's music does.
    VICTORY_MUSIC_FADE = 1,
    RISE_FRAMES = 60,
    SIDES = 2,
    ORB_SOUND_WAIT = 3,
    BODY_PARTS = 19,  // rising sprites of the break-up: parts 0..18 of the body
    SIDE_PARTS = 17,  // and parts 0..16 of each side
    SIDE_ARMOUR_PARTS = 16,
    DYING_SEQUENCE = 5,
    SIDE_DYING_SEQUENCE = 4,
    DYING_FRAMES = 10,
    // Must be a multiple of the 5 that break_up adds to green per frame: from 0 the value meets
    // 125 exactly once, on the 25th frame, and that one frame releases the rising sprites.
    GREEN_SPRITES = 125,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_ADD = 2,
    STAGE_SUBTRACT = 4,
    RISING_LIST = 15,
    // Slots of the body beyond the documented ones.
    WORK_LEFT_SERIAL = 7,
    // Has to follow the left serial directly, because side_ref reaches both by adding the side's
    // index.
    WORK_RIGHT_SERIAL = 8,
    WORK_MARK_SERIAL = 9,
    WORK_ACTION_SERIAL = 10,
    WORK_SIDES_SPARKED = 11,  // bit n: side n's sparks were sent, or will never be
    SIDE_SPARKS = 3,
    SIDE_WORK_FIRE = 0,
    SIDE_WORK_GUARDIAN_SERIAL = 1,
    SIDE_WORK_BONES_ALPHA = 3,
    SIDE_WORK_PROXY_SERIAL = 4,
    SIDE_INT_SIDE = 0,
    SIDE_INT_DAMAGE = 2,
    SIDE_FLOAT_TEMPO = 0,
    ORB_INT_SIDE = 0,
    ORB_FLOAT_HEADING = 0,
};

// Where the figures stand relative to the screen.
constexpr float BODY_X = 320.0f, BODY_START_Y = -80.0f, BODY_FLOOR_Y = 320.0f;
// Each station lies 100 from the centre at 320, the distance station_speed divides by time.
constexpr float STATION_RIGHT = 420.0f, STATION_LEFT = 220.0f;
// With a still view the fall reaches 9 after 36 frames and 166.5 of the 400 down to the floor; 26
// more frames at 9 pass the floor, so the landing comes on frame 62.
constexpr float FALL_STEP = 0.25f, FALL_MAX = 9.0f;
// Added to the body's x both when drawing and when placing the rising sprites; the two must agree
// or the sprites leave from the wrong spot.
constexpr float BODY_DRAW_X = -420.0f;
constexpr float SIDE_REST_RIGHT = 380.0f, SIDE_START_LEFT = -40.0f, SIDE_START_RIGHT = 420.0f;
constexpr float SIDE_OFFSET_LEFT = -110.0f;
constexpr float SIDE_PULL = 0.95f, SIDE_SWAY = 0.2f;
constexpr float SIDE_AIM_LEFT = 51.0f, SIDE_AIM_RIGHT = 129.0f, MUZZLE = 5.0f;
constexpr float MARK_X = 320.0f, MARK_Y = 200.0f;
// A level of 6 or more would make the tempo 0 or less: every move would take no
// time and the speed would divide by 0.
constexpr float TEMPO_MIN = 0.25f;

// The player's height bands for the side parts' next pose.
constexpr float POSE_HIGH = 200.0f, POSE_MIDDLE = 300.0f;

// One speed-up of the fight: once life falls below this share of the starting life, the tempo is
// multiplied by the factor. A smaller tempo means shorter tweens and a faster walk.
struct Phase {
    float life_share;  // of ints[1]
    float tempo_factor;
};
// Ordered from the highest share down, since guardian0_phase_check takes them one after another. A
// tempo of 1.5 becomes 1.35, then 1.08, then 0.864.
constexpr Phase phases[3] = {{0.8f, 0.9f}, {0.5f, 0.8f}, {0.3f, 0.8f}};

// A missing figure reads as key 0, so callers can compare keys without a null test of their own.
uint16_t key_of(const AnimInstance* m)
{
    return m ? m->key : 0;
}

// Moves the key on but starts no tween; the caller does that, or leaves it out to rest on the last
// key.
void next_key(AnimInstance* m)
{
    if (m)
        anim_set_key(uint16_t(m->key + 1), m);
}

AnimInstance* model(Task* t, int n)
{
    return static_cast<AnimInstance*>(t->ptrs[n]);
}

// A whole-frame tween length of the tempo; never below one frame.
int32_t frames_of(float tempo, float frames)
{
    const int32_t n = int32_t(std::lround(tempo * frames));
    return n < 1 ? 1 : n;
}

// Speed that covers the 100 between centre and station in tempo x 120 frames: tempo 1.5 gives 180
// frames at about 0.56 each. It has to be worked out again whenever the tempo changes.
float station_speed(float tempo)
{
    return 100.0f / (tempo * 120.0f);
}

void play_pitched(int id, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, 1.0f, pitch, 0.5f);
}

void rumble(Task* t, int32_t frames)
{
    // Pushed values go to the next task spawned, in the order pushed, so nothing else may be
    // spawned between these lines and slot_spawn.
    task_push_int(0);
    task_push_int(frames);
    slot_spawn(t->list, rumble_create);
}

void set_red(SpriteRecord& s, uint8_t red)
{
    for (auto& c : s.corner_colours)
        c[0] = red;
}

// Opaque black on the guardian picture; without one the record draws nothing,
// whatever its last owner left in it.
void init_sprite(Task* t)
{
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
}

// Pairs the stored pointer with the serial noted at spawning, so a side that has ended is not
// mistaken for whatever task uses its record later.
TaskRef side_ref(const Task* t, int i)
{
    return TaskRef(t->ptrs[GUARDIAN0_PTR_LEFT + i], t->work[WORK_LEFT_SERIAL + i]);
}

Task* side(Task* t, int i)
{
    return side_ref(t, i).get();
}

// Both sides have raised the events word `needed` times between them, or could
// not do so: a side the pool did not make or that has gone counts as done.
bool sides_done(const Task* t, int32_t signals, int32_t needed)
{
    const TaskRef sides[SIDES] = {side_ref(t, 0), side_ref(t, 1)};
    return guardian_children_done(signals, needed, sides, SIDES);
}

TaskRef mark_ref(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN0_PTR_MARK], t->work[WORK_MARK_SERIAL]);
}

// The mark waits for three sparks from each side; a side that has gone without
// sending them will never send them, and the mark waits for them no longer.
void excuse_gone_sides(Task* t)
{
    int32_t& sparked = t->work[WORK_SIDES_SPARKED];
    for (int i = 0; i < SIDES; i++) {
        // A set bit means this side's three sparks are already settled; excusing them again would
        // count them twice.
        if ((sparked & (1 << i)) || side_ref(t, i).alive())
            continue;
        fx_defeat_mark_excuse(mark_ref(t).get(), SIDE_SPARKS);
        sparked |= 1 << i;
    }
}

// The start and the wait of the victory both take their settings from here, so they cannot drift
// apart.
GuardianVictory victory()
{
    return guardian_victory(PLAYER_ACTION_VICTORY, BANNER_NAME, VICTORY_MUSIC_FADE);
}

// ---- body ----

void defeat(Task* t)
{
    // The sides are switched over in the same update. Without their post-update and after-hit
    // functions they register no more hitboxes and pass on no more damage while they fall.
    t->state = GUARDIAN0_DYING;
    for (int i = 0; i < SIDES; i++)
        if (Task* s = side(t, i)) {
            s->post_update_fn = nullptr;
            s->after_hit_fn = nullptr;
            s->state = GUARDIAN0_SIDE_DYING;
        }
    t->floats[GUARDIAN0_FLOAT_TEMPO] = 1.0f;
    guardian_defeat_lock();
}

void entry(Task* t, float sy)
{
    float& fall = t->floats[GUARDIAN0_FLOAT_FALL];
    fall += FALL_STEP;
    if (fall > FALL_MAX)
        fall = FALL_MAX;
    t->y += fall;
    // Height is measured from the scrolled view, so the floor stays at the same place on the
    // screen wherever the room is scrolled.
    if (t->y - sy <= BODY_FLOOR_Y)
        return;
    t->y = sy + BODY_FLOOR_Y;
    fade_start_shake_xy(30, 0.0f, 1.0f, 5);
    rumble(t, 30);
    play_pitched(SE_LANDING, -50.0f);
    play_pitched(SE_LANDING_LOW, -100.0f);
    // The same counter serves the pause in rise and later the banner wait, so each user starts by
    // clearing it.
    t->work[GUARDIAN0_WORK_FRAMES] = 0;
    t->state = GUARDIAN0_RISE;
}

// The first attacker tweens to its first attack at once, the other to a random
// pose three times as slowly.
void start_attacks(Task* first, Task* second)
{
    if (first) {
        // The figure is still in sequence 0 while it tweens; side_attack recognises this first
        // approach by that and switches to the sequence in anim_seq when the tween ends.
        first->anim_seq = 1;
        anim_tween_to_key(model(first, GUARDIAN0_SIDE_PTR_FIGURE), 1, 0, 60);
        first->state = GUARDIAN0_SIDE_ATTACK;
    }
    // Drawn before the null test, so the shared generator advances equally whether or not the
    // second side exists.
    const uint16_t pose = uint16_t(rng_next() % 3 + 1);
    if (second) {
        second->anim_seq = pose;
        anim_tween_to_key(model(second, GUARDIAN0_SIDE_PTR_FIGURE), pose, 0, 180);
        second->state = GUARDIAN0_SIDE_POSE;
    }
}

void rise(Task* t, float sx)
{
    AnimInstance* body = model(t, GUARDIAN0_PTR_BODY);
    const float tempo = t->floats[GUARDIAN0_FLOAT_TEMPO];
    // Plays keys 0 and 1 and comes to rest on key 2. The rest of the method waits until key 0 is
    // over.
    if (key_of(body) <= 1 && anim_tween_step(body)) {
        next_key(body);
        anim_tween_next_key(body, tempo);
    }
    if (key_of(body) == 0)
        return;
    int32_t& frames = t->work[GUARDIAN0_WORK_FRAMES];
    if (frames < RISE_FRAMES) {
        // Taken once, on the 60th frame: the sides start their intro here and raise the ready
        // counter when it ends.
        if (++frames == RISE_FRAMES) {
            rumble(t, 40);
            se_play(SE_SIDES_WAKE, SE_PRIORITY);
            for (int i = 0; i < SIDES; i++)
                if (Task* s = side(t, i))
                    s->state = GUARDIAN0_SIDE_INTRO;
        }
        return;
    }
    Task* left = side(t, 0);
    Task* right = side(t, 1);
    if (!sides_done(t, t->work[GUARDIAN0_WORK_READY], SIDES)) {
        // Each frame leaves 95% of the distance to the resting place: the left side goes from -40
        // to -38 towards 0, the right from 420 to 418 towards 380. These are the places the sway
        // in guardian0_side_update uses with the body at the centre, so the handover does not
        // jump.
        if (left)
            left->x = sx + (left->x - sx) * SIDE_PULL;
        if (right) {
            const float d = right->x - sx;
            right->x = sx + d + (SIDE_REST_RIGHT - d) * (1.0f - SIDE_PULL);
        }
        return;
    }
    t->work[GUARDIAN0_WORK_FRAMES] = 0;
    t->work[GUARDIAN0_WORK_READY] = 0;
    // A report left over here would let the first wait pass without an attack having finished.
    t->work[GUARDIAN0_WORK_EVENTS] = 0;
    // The number is dropped, but the call still moves the shared generator on one step before the
    // draw that counts.
    rng_next();
    const int32_t r = rng_next() % 10;
    // Five of the ten remainders choose the right side. The body walks first towards the side that
    // attacks first.
    const bool right_first = r == 0 || r == 2 || r == 5 || r == 7 || r == 8;
    start_attacks(right_first ? right : left, right_first ? left : right);
    anim_set_sequence(right_first ? 1 : 3, body, 0);
    anim_tween_next_key(body, tempo);
    t->state = right_first ? GUARDIAN0_TO_RIGHT : GUARDIAN0_TO_LEFT;
}

void wait_for_side(Task* t)
{
    // Reports come from a side that has finished an attack or from a leg back to the centre. One
    // that arrives during a leg stays pending and ends this wait at once; several together count
    // as one.
    if (t->work[GUARDIAN0_WORK_EVENTS] <= 0)
        return;
    t->work[GUARDIAN0_WORK_EVENTS] = 0;
    se_play(SE_LEG_START, SE_PRIORITY);
    // Indexed by the station code the last leg left in anim_seq, which is also the number of the
    // body's sequence for the next leg. Codes 1 to 4 give the round right, centre, left, centre;
    // any other code keeps waiting.
    static const int32_t next_state[5] = {GUARDIAN0_WAIT, GUARDIAN0_TO_RIGHT, GUARDIAN0_RIGHT_TO_CENTRE,
                                          GUARDIAN0_TO_LEFT, GUARDIAN0_LEFT_TO_CENTRE};
    t->state = next_state[t->anim_seq <= 4 ? t->anim_seq : 0];
}

// One frame of a leg between two stations.
void leg(Task* t, float sx)
{
    struct Leg {
        float direction, limit;
        uint16_t code;  // the station code the leg leads to
        bool reports;   // a leg back to the centre goes on without waiting for a side
    };
    // Indexed by the state's distance from GUARDIAN0_TO_RIGHT, so the four leg states must stay
    // consecutive and in this order.
    static const Leg legs[4] = {{1.0f, STATION_RIGHT, 2, false},
                                {-1.0f, BODY_X, 3, true},
                                {-1.0f, STATION_LEFT, 4, false},
                                {1.0f, BODY_X, 1, true}};
    const Leg& l = legs[t->state - GUARDIAN0_TO_RIGHT];
    // Walking and animation run side by side: the position stops at the station, but the leg ends
    // only when the animation does.
    t->x += l.direction * t->floats[GUARDIAN0_FLOAT_SPEED];
    if (l.direction > 0.0f ? t->x > sx + l.limit : t->x < sx + l.limit)
        t->x = sx + l.limit;

    AnimInstance* body = model(t, GUARDIAN0_PTR_BODY);
    const float tempo = t->floats[GUARDIAN0_FLOAT_TEMPO];
    if (key_of(body) == 0) {
        if (anim_tween_step(body)) {
            // From here anim_seq names the next leg, while the state still names this one. The
            // tween leads into the first key of that next sequence.
            t->anim_seq = l.code;
            next_key(body);
            anim_tween_to_key(body, l.code, 0, frames_of(tempo, 60.0f));
        }
        return;
    }
    if (key_of(body) == 2 || !anim_tween_step(body))
        return;
    anim_set_sequence(t->anim_seq, body, 0);
    // Tempo changes only here, between legs. The check comes before the next tween, which
    // therefore reads the tempo afresh instead of using the local copy from above.
    guardian0_phase_check(t);
    anim_tween_next_key(body, t->floats[GUARDIAN0_FLOAT_TEMPO]);
    if (l.reports)
        t->work[GUARDIAN0_WORK_EVENTS] = 1;
    t->state = GUARDIAN0_WAIT;
}

void fallen(Task* t)
{
    guardian_defeat_slow();
    AnimInstance* body = model(t, GUARDIAN0_PTR_BODY);
    if (!anim_tween_step(body))
        return;
    se_play(SE_FALLEN, SE_PRIORITY);
    // Full alpha makes the bones appear; until now it was 0 and draw_figure left them out.
    t->work[GUARDIAN0_WORK_BONES_ALPHA] = 255;
    anim_set_sequence(DYING_SEQUENCE, body, 0);
    anim_tween_next_key(body, 1.0f);
    // Attack reports may still be standing in this word. From now on it counts the sides that have
    // ended, and an old report would pass for one of them.
    t->work[GUARDIAN0_WORK_EVENTS] = 0;
    // The mark has to exist before the sides send their sparks to it. Both falls take the same
    // number of frames, and the body starts its own no later than the sides.
    Task* mark = fx_spawn_defeat_mark(MARK_X, MARK_Y, foreground_depth);
    t->ptrs[GUARDIAN0_PTR_MARK] = mark;
    t->work[WORK_MARK_SERIAL] = int32_t(mark->serial);
    t->state = GUARDIAN0_BREAK_UP;
}

void fade_bones(Task* t)
{
    int32_t& a = t->work[GUARDIAN0_WORK_BONES_ALPHA];
    // The last step stops at 0 rather than going below it; from 255 the fade takes 85 calls.
    a = a > 3 ? a - 3 : 0;
}

void break_up(Task* t)
{
    uint8_t(&c)[4][4] = t->sprite.corner_colours;
    // Green and blue climb by 5 a frame and reach 255 exactly after 51 frames, which ends the
    // climb.
    if (c[0][1] != 255) {
        for (auto& corner : c) {
            corner[1] = uint8_t(corner[1] + 5);
            corner[2] = uint8_t(corner[2] + 5);
        }
        // The sprites rise from the parts where they are drawn.
        if (c[0][1] == GREEN_SPRITES)
            for (int id = 0; id < BODY_PARTS; id++) {
                const GuardianPartPose p = guardian_part_pose(model(t, GUARDIAN0_PTR_BODY), id);
                fx_spawn_rising_sprite(uint8_t(rng_next() % 4), RISING_LIST, t->x + BODY_DRAW_X + p.x, t->y + p.y);
            }
    }
    // The figure starts to fade on the frame after the sprites leave. 255 is 85 steps of 3, so the
    // byte lands on 0 without wrapping.
    if (c[0][1] > GREEN_SPRITES && c[0][3] != 0)
        for (auto& corner : c)
            corner[3] = uint8_t(corner[3] - 3);

    AnimInstance* body = model(t, GUARDIAN0_PTR_BODY);
    AnimInstance* bones = model(t, GUARDIAN0_PTR_BONES);
    excuse_gone_sides(t);
    // Read before the tweens step, so the tests below speak of the key this frame began with.
    const uint16_t key = key_of(body);
    // Key 2 is the resting pose. The body stays until both sides have ended or gone and the mark
    // is idle, since the victory start takes over the mark.
    if (key == 2) {
        fade_bones(t);
        // The sides raise the events word as they end.
        if (!sides_done(t, t->work[GUARDIAN0_WORK_EVENTS], SIDES) || !guardian_mark_idle(mark_ref(t)))
            return;
        t->state = GUARDIAN0_BANNER;
        t->work[GUARDIAN0_WORK_FRAMES] = 0;
        Task* action = guardian_victory_start(mark_ref(t), victory());
        t->ptrs[GUARDIAN0_PTR_ACTION] = action;
        t->work[WORK_ACTION_SERIAL] = int32_t(action->serial);
        return;
    }
    if (key == 1)
        fade_bones(t);
    anim_tween_step(bones);
    if (!anim_tween_step(body))
        return;
    next_key(body);
    next_key(bones);
    // No tween is started after key 1, so figure and bones stay on key 2.
    if (key != 1) {
        anim_tween_next_key(body, 1.0f);
        anim_tween_next_key(bones, 1.0f);
    }
}

void draw_figure(Task* t, AnimInstance* figure, AnimInstance* bones, float offset_x, bool subtract)
{
    gx_set_blend_preset(BLEND_ALPHA);
    // The bones are drawn first and so lie under the figure. They borrow the record's colours for
    // black at their own alpha; the figure's colours must be put back, because break_up steps them
    // further each frame.
    const int32_t bones_alpha = t->work[GUARDIAN0_WORK_BONES_ALPHA];
    if (bones_alpha > 0) {
        uint8_t saved[4][4];
        for (int i = 0; i < 4; i++)
            for (int k = 0; k < 4; k++)
                saved[i][k] = t->sprite.corner_colours[i][k];
        sprite_set_colours(&t->sprite, 0, 0, 0, uint8_t(bones_alpha));
        anim_draw_parts(t, bones, offset_x, 0.0f, 0.0f, 0.0f, 0);
        for (int i = 0; i < 4; i++)
            for (int k = 0; k < 4; k++)
                t->sprite.corner_colours[i][k] = saved[i][k];
    }
    if (t->sprite.corner_colours[0][3] == 0)
        return;
    if (!subtract) {
        anim_draw_parts(t, figure, offset_x, 0.0f, 0.0f, 0.0f, 0);
        return;
    }
    // The stage setting outlasts this call, so it is set back to STAGE_ADD for whatever is drawn
    // next.
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    anim_draw_parts(t, figure, offset_x, 0.0f, 0.0f, 0.0f, 0);
    gx_set_texture_stage_preset(STAGE_ADD);
}

// ---- side parts ----

Task* guardian_of(Task* s)
{
    // Null once the guardian has gone; the side's update ends the side on that.
    return TaskRef(s->ptrs[GUARDIAN0_SIDE_PTR_GUARDIAN], s->work[SIDE_WORK_GUARDIAN_SERIAL]).get();
}

bool is_right(const Task* s)
{
    return s->ints[SIDE_INT_SIDE] != 0;
}

void side_tween_on(Task* s, AnimInstance* m)
{
    next_key(m);
    anim_tween_next_key(m, s->floats[SIDE_FLOAT_TEMPO]);
}

void fire_orb(Task* s, Task* g)
{
    AnimInstance* m = model(s, GUARDIAN0_SIDE_PTR_FIGURE);
    // Degrees: the weak part's turn plus a fixed aim for each side. On the left a turn of 320
    // gives 371, brought back to 11, before the change to radians.
    float a = guardian_part_pose(m, GUARDIAN0_SIDE_PART_WEAK).angle + (is_right(s) ? SIDE_AIM_RIGHT : SIDE_AIM_LEFT);
    if (a > 360.0f)
        a -= 360.0f;
    a = a * G0_PI / 180.0f;
    const GuardianPartPose muzzle = guardian_part_pose(m, GUARDIAN0_SIDE_PART_MUZZLE);
    // The orb receives these in order: the side as its int 0, two of the guardian's ints as 1 and
    // 2, and the heading in radians as its float 0.
    task_push_int(s->ints[SIDE_INT_SIDE]);
    task_push_int(g->ints[3]);
    task_push_int(g->ints[4]);
    task_push_float(a);
    // Starts the orb 5 ahead of the muzzle part along its heading. The position applies to the
    // next spawn, so it is set just before slot_spawn.
    world_spawn_at(s->x + s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET] + muzzle.x + std::cos(a) * MUZZLE,
                   s->y + muzzle.y + std::sin(a) * MUZZLE);
    slot_spawn(s->list, guardian0_orb_create);
    // Both sides share this wait in the guardian's record, so two sides firing together do not
    // double the sound. The body counts it down once per update.
    if (g->work[GUARDIAN0_WORK_ORB_SOUND] < 1) {
        se_play(SE_ORB, SE_PRIORITY);
        g->work[GUARDIAN0_WORK_ORB_SOUND] = ORB_SOUND_WAIT;
    }
}

void side_attack(Task* s, Task* g)
{
    AnimInstance* m = model(s, GUARDIAN0_SIDE_PTR_FIGURE);
    if (!m)
        return;
    // The first approach after start_attacks; later attacks arrive through the pose state with
    // their sequence already set.
    if (m->sequence == 0) {
        if (anim_tween_step(m)) {
            anim_set_sequence(s->anim_seq, m, 0);
            anim_tween_next_key(m, s->floats[SIDE_FLOAT_TEMPO]);
        }
        return;
    }
    switch (m->key) {
    case 2:
        // Fires on every third frame of key 2, the 3rd, 6th, 9th and so on. The count returns to 0
        // when the key ends, so each volley starts with the same delay.
        if (++s->work[SIDE_WORK_FIRE] % 3 == 0)
            fire_orb(s, g);
        if (anim_tween_step(m)) {
            side_tween_on(s, m);
            s->work[SIDE_WORK_FIRE] = 0;
        }
        break;
    case 3:
        if (anim_tween_step(m)) {
            next_key(m);
            // The body's current tempo is taken before the pose is picked, because the pose
            // tween's length is worked out from the side's own copy.
            s->floats[SIDE_FLOAT_TEMPO] = g->floats[GUARDIAN0_FLOAT_TEMPO];
            guardian0_side_pick_pose(s);
            // Lets a body waiting at a station set off again.
            g->work[GUARDIAN0_WORK_EVENTS]++;
            s->state = GUARDIAN0_SIDE_POSE;
        }
        break;
    default:
        if (anim_tween_step(m)) {
            side_tween_on(s, m);
            s->work[SIDE_WORK_FIRE] = 0;
        }
        break;
    }
}

void side_spawn_sparks(Task* s, Task* g, float sx, float sy)
{
    // The number of parts has to match SIDE_SPARKS, the count the mark is excused from when a side
    // goes without sending any.
    static const int parts[SIDE_SPARKS] = {GUARDIAN0_SIDE_PART_WEAK, 9, 2};
    Task* mark = mark_ref(g).get();
    for (int id : parts) {
        const GuardianPartPose p = guardian_part_pose(model(s, GUARDIAN0_SIDE_PTR_FIGURE), id);
        // Sparks take screen coordinates like the mark, so the scroll is subtracted; the rising
        // sprites and orbs take room coordinates.
        fx_spawn_converging_spark(mark, s->x - sx + s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET] + p.x, s->y - sy + p.y);
    }
    g->work[WORK_SIDES_SPARKED] |= 1 << (is_right(s) ? 1 : 0);
}

bool side_break_up(Task* s, Task* g)
{
    // Copied every frame so the side's bones fade in step with the body's.
    s->work[SIDE_WORK_BONES_ALPHA] = g->work[GUARDIAN0_WORK_BONES_ALPHA];
    AnimInstance* m = model(s, GUARDIAN0_SIDE_PTR_FIGURE);
    AnimInstance* bones = model(s, GUARDIAN0_SIDE_PTR_BONES);
    // The side's colours are copies of the body's, so it sees the value 125 on one frame as well
    // and releases its sprites once.
    if (s->sprite.corner_colours[0][1] == GREEN_SPRITES)
        for (int id = 0; id < SIDE_PARTS; id++) {
            const GuardianPartPose p = guardian_part_pose(m, id);
            fx_spawn_rising_sprite(uint8_t(rng_next() % 4), RISING_LIST,
                                   s->x + s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET] + p.x, s->y + p.y);
        }
    const uint16_t key = key_of(m);
    if (key < 2) {
        anim_tween_step(bones);
        if (anim_tween_step(m)) {
            next_key(m);
            next_key(bones);
            if (key_of(m) < 2) {
                anim_tween_next_key(m, 1.0f);
                anim_tween_next_key(bones, 1.0f);
            }
        }
        return true;
    }
    // The side stays until the bones are fully faded, then reports to break_up and ends by
    // returning false.
    if (key == 2 && s->work[SIDE_WORK_BONES_ALPHA] < 1) {
        g->work[GUARDIAN0_WORK_EVENTS]++;
        return false;
    }
    return true;
}

}  // namespace

// ================================================================ body

void guardian0_create(Task* t)
{
    guardian_start_free();
    init_sprite(t);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    t->depth = object_depth_base - 3;
    t->z = float(int16_t(t->depth));
    t->x = sx + BODY_X;
    t->y = sy + BODY_START_Y;
    // Life counts down from ints[1], which itself stays unchanged as the full life that the phase
    // shares refer to.
    t->life = t->ints[1];
    t->orient = 0;
    t->anim_seq = 0;
    t->state = GUARDIAN0_ENTRY;
    t->update_fn = guardian0_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = guardian0_hit;
    t->draw_fn = guardian0_draw;
    t->destroy_fn = guardian0_release;
    t->post_update_fn = nullptr;

    // Level 0 gives 1.5, level 4 gives 0.5 and level 5 gives 0.25; higher levels are held at 0.25.
    float tempo = 1.5f - 0.25f * float(t->ints[0]);
    if (tempo < TEMPO_MIN)
        tempo = TEMPO_MIN;
    t->floats[GUARDIAN0_FLOAT_TEMPO] = tempo;
    AnimInstance* body = anim_create(GUARDIAN0_SET_BODY);
    AnimInstance* bones = anim_create(GUARDIAN0_SET_BODY_BONES);
    t->ptrs[GUARDIAN0_PTR_BODY] = body;
    t->ptrs[GUARDIAN0_PTR_BONES] = bones;
    anim_set_sequence(0, body, 0);
    anim_set_sequence(0, bones, 0);
    anim_tween_next_key(body, tempo);
    anim_tween_next_key(bones, 1.0f);

    // Must come before the sides are spawned, or it would wipe the serials stored in the loop
    // below.
    for (int32_t& w : t->work)
        w = 0;
    for (int i = 0; i < SIDES; i++) {
        // The side finds the body as its pointer, its index as int 0 and the tempo as float 0.
        task_push_ptr(t);
        task_push_int(i);
        task_push_float(tempo);
        Task* s = slot_spawn(int16_t(t->list + 1), guardian0_side_create);
        t->ptrs[GUARDIAN0_PTR_LEFT + i] = s;
        t->work[WORK_LEFT_SERIAL + i] = int32_t(s->serial);
    }
    t->ptrs[GUARDIAN0_PTR_MARK] = nullptr;
    t->ptrs[GUARDIAN0_PTR_ACTION] = nullptr;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->floats[GUARDIAN0_FLOAT_SPEED] = station_speed(tempo);
    t->floats[GUARDIAN0_FLOAT_FALL] = 0.0f;
}

bool guardian0_update(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    // Tested before the switch, so the dying state already runs in this same update. The
    // comparison relies on every fighting state being numbered below GUARDIAN0_DYING and keeps the
    // defeat from starting twice.
    if (t->state < GUARDIAN0_DYING && t->life < 1)
        defeat(t);
    if (t->work[GUARDIAN0_WORK_ORB_SOUND] > 0)
        t->work[GUARDIAN0_WORK_ORB_SOUND]--;

    switch (t->state) {
    case GUARDIAN0_ENTRY:
        entry(t, sy);
        break;
    case GUARDIAN0_RISE:
        rise(t, sx);
        break;
    case GUARDIAN0_WAIT:
        wait_for_side(t);
        break;
    case GUARDIAN0_TO_RIGHT:
    case GUARDIAN0_RIGHT_TO_CENTRE:
    case GUARDIAN0_TO_LEFT:
    case GUARDIAN0_LEFT_TO_CENTRE:
        leg(t, sx);
        break;
    case GUARDIAN0_DYING:
        anim_tween_to_key(model(t, GUARDIAN0_PTR_BODY), DYING_SEQUENCE, 0, DYING_FRAMES);
        guardian_defeat_music();
        t->state = GUARDIAN0_FALLEN;
        break;
    case GUARDIAN0_FALLEN:
        fallen(t);
        break;
    case GUARDIAN0_BREAK_UP:
        break_up(t);
        break;
    case GUARDIAN0_BANNER:
        // A side that is still there ends only when the bones are at 0, but if both had gone early
        // the bones may still be showing here.
        fade_bones(t);
        if (guardian_victory_wait(t->work[GUARDIAN0_WORK_FRAMES], victory()))
            t->state = GUARDIAN0_FADE;
        break;
    case GUARDIAN0_FADE:
        // Returning false ends the body.
        if (guardian_victory_end(TaskRef(t->ptrs[GUARDIAN0_PTR_ACTION], t->work[WORK_ACTION_SERIAL])))
            return false;
        break;
    default:
        break;
    }
    return true;
}

// Takes at most one step per call. With a full life of 1000 the steps come below 800, 500 and 300;
// a drop from 900 to 400 needs two calls, that is two legs. After the third step the phase is 3
// and nothing more changes.
void guardian0_phase_check(Task* t)
{
    int32_t& phase = t->work[GUARDIAN0_WORK_PHASE];
    if (phase < 0 || phase > 2)
        return;
    const Phase& p = phases[phase];
    if (!(float(t->life) < float(t->ints[1]) * p.life_share))
        return;
    float& tempo = t->floats[GUARDIAN0_FLOAT_TEMPO];
    tempo *= p.tempo_factor;
    phase++;
    t->floats[GUARDIAN0_FLOAT_SPEED] = station_speed(tempo);
}

bool guardian0_hit(Task* t)
{
    // Wears off the red flash. Red is set to 0 or 255, and 255 is 17 steps of 15, so it reaches 0
    // exactly and cannot wrap.
    if (t->sprite.corner_colours[0][0] != 0)
        for (auto& c : t->sprite.corner_colours)
            c[0] = uint8_t(c[0] - 15);
    return true;
}

void guardian0_draw(Task* t)
{
    draw_figure(t, model(t, GUARDIAN0_PTR_BODY), model(t, GUARDIAN0_PTR_BONES), BODY_DRAW_X,
                t->state == GUARDIAN0_BREAK_UP);
}

void guardian0_release(Task* t)
{
    // One bit for each pointer slot that holds a figure. The other slots point to tasks and must
    // stay out of the mask.
    guardian_release(t, 1u << GUARDIAN0_PTR_BODY | 1u << GUARDIAN0_PTR_BONES);
}

// ================================================================ side parts

void guardian0_side_create(Task* s)
{
    Task* g = static_cast<Task*>(s->ptrs[GUARDIAN0_SIDE_PTR_GUARDIAN]);
    init_sprite(s);
    float sx, sy;
    room_get_scroll(s->view, &sx, &sy);
    s->y = sy;
    s->depth = foreground_depth - 2;
    s->z = float(int16_t(s->depth));
    const bool right = is_right(s);
    s->ptrs[GUARDIAN0_SIDE_PTR_FIGURE] = anim_create(right ? GUARDIAN0_SET_RIGHT : GUARDIAN0_SET_LEFT);
    s->ptrs[GUARDIAN0_SIDE_PTR_BONES] = anim_create(right ? GUARDIAN0_SET_RIGHT_BONES : GUARDIAN0_SET_LEFT_BONES);
    s->layer = right ? 11 : 10;
    s->x = sx + (right ? SIDE_START_RIGHT : SIDE_START_LEFT);
    // The left figure is drawn 110 to the left of its x. Drawing, hitboxes, muzzle, sparks and
    // rising sprites all add this offset and must go on agreeing.
    s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET] = right ? 0.0f : SIDE_OFFSET_LEFT;
    s->update_fn = guardian0_side_update;
    s->queue_draw_fn = drawq_enqueue_layered;
    s->after_hit_fn = guardian0_side_hit;
    s->draw_fn = guardian0_side_draw;
    s->post_update_fn = guardian0_side_register_hitboxes;
    s->destroy_fn = obj_destroy_free_anims_p1_p2;
    // Not the fight's life: a side loses none of its own, its hits are charged to the guardian.
    s->life = 1;
    s->anim_seq = 0;
    s->orient = 0;
    s->state = GUARDIAN0_SIDE_IDLE;
    s->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    s->ints[SIDE_INT_DAMAGE] = g ? g->ints[2] : 0;
    s->work[SIDE_WORK_FIRE] = 0;
    s->work[2] = 0;
    s->work[SIDE_WORK_BONES_ALPHA] = 0;
    s->work[SIDE_WORK_GUARDIAN_SERIAL] = g ? int32_t(g->serial) : 0;
    AnimInstance* m = model(s, GUARDIAN0_SIDE_PTR_FIGURE);
    AnimInstance* bones = model(s, GUARDIAN0_SIDE_PTR_BONES);
    anim_set_sequence(0, m, 0);
    anim_set_sequence(0, bones, 0);
    anim_tween_next_key(m, s->floats[SIDE_FLOAT_TEMPO]);
    anim_tween_next_key(bones, 1.0f);
    // The follower owns the weak part's hitbox, so damage done there arrives in its record, apart
    // from hits on the armour, which belong to the side itself.
    Task* proxy = obj_attach_follower(s);
    s->ptrs[GUARDIAN0_SIDE_PTR_PROXY] = proxy;
    s->work[SIDE_WORK_PROXY_SERIAL] = proxy ? int32_t(proxy->serial) : 0;
}

bool guardian0_side_update(Task* s)
{
    Task* g = guardian_of(s);
    if (!g)
        return false;
    // Taking over the body's colours gives the sides the red flash, the brightening and the fade
    // of the break-up without any state of their own.
    const uint8_t* c = g->sprite.corner_colours[0];
    sprite_set_colours(&s->sprite, c[0], c[1], c[2], c[3]);
    float sx, sy;
    room_get_scroll(s->view, &sx, &sy);
    // The sides lean against the body by a fifth of its way: with the body at 420 they stand 20
    // further left, at 220 they stand 20 further right. Up to the end of GUARDIAN0_RISE, rise
    // places them instead.
    if (g->state > GUARDIAN0_RISE)
        s->x = sx + (BODY_X - (g->x - sx)) * SIDE_SWAY + (is_right(s) ? SIDE_REST_RIGHT : 0.0f);

    AnimInstance* m = model(s, GUARDIAN0_SIDE_PTR_FIGURE);
    switch (s->state) {
    case GUARDIAN0_SIDE_INTRO:
        if (anim_tween_step(m)) {
            const uint16_t ended = key_of(m);
            next_key(m);
            // The intro ends with key 3; rise waits for this report from both sides.
            if (ended == 3) {
                s->state = GUARDIAN0_SIDE_IDLE;
                g->work[GUARDIAN0_WORK_READY]++;
            } else {
                anim_tween_next_key(m, s->floats[SIDE_FLOAT_TEMPO]);
            }
        }
        break;
    case GUARDIAN0_SIDE_ATTACK:
        side_attack(s, g);
        break;
    case GUARDIAN0_SIDE_POSE:
        if (anim_tween_step(m)) {
            anim_set_sequence(s->anim_seq, m, 0);
            anim_tween_next_key(m, s->floats[SIDE_FLOAT_TEMPO]);
            // The attack's first key still runs on the tempo used above; the body's current one
            // counts from the next key.
            s->floats[SIDE_FLOAT_TEMPO] = g->floats[GUARDIAN0_FLOAT_TEMPO];
            s->state = GUARDIAN0_SIDE_ATTACK;
        }
        break;
    case GUARDIAN0_SIDE_DYING:
        anim_tween_to_key(m, SIDE_DYING_SEQUENCE, 0, DYING_FRAMES);
        // Points the weak part straight at its pose in the dying sequence; if none is found, the
        // part keeps the pose it has.
        if (m && m->parts_by_id[GUARDIAN0_SIDE_PART_WEAK])
            if (const AnimPose* pose = anim_find_pose(SIDE_DYING_SEQUENCE, m, GUARDIAN0_SIDE_PART_WEAK, 0))
                m->parts_by_id[GUARDIAN0_SIDE_PART_WEAK]->pose = pose;
        s->state = GUARDIAN0_SIDE_FALLEN;
        break;
    case GUARDIAN0_SIDE_FALLEN:
        if (anim_tween_step(m)) {
            anim_set_sequence(SIDE_DYING_SEQUENCE, m, 0);
            anim_tween_next_key(m, 1.0f);
            side_spawn_sparks(s, g, sx, sy);
            s->state = GUARDIAN0_SIDE_BREAK_UP;
        }
        break;
    case GUARDIAN0_SIDE_BREAK_UP:
        return side_break_up(s, g);
    default:
        break;
    }
    return true;
}

void guardian0_side_pick_pose(Task* s)
{
    const Task* p = player_ref_valid && player_ref ? player_ref : player_task;
    // The player's height plus 24 picks the pose: y 150 gives 174 and pose 1, y 180 gives 204 and
    // pose 2, y 276 gives 300 and pose 3. With no player the height is 24, hence pose 1.
    const float h = (p ? p->y : 0.0f) + 24.0f;
    s->anim_seq = h < POSE_HIGH ? 1 : h < POSE_MIDDLE ? 2 : 3;
    anim_tween_to_key(model(s, GUARDIAN0_SIDE_PTR_FIGURE), s->anim_seq, 0,
                      frames_of(s->floats[SIDE_FLOAT_TEMPO], 120.0f));
}

bool guardian0_side_hit(Task* s)
{
    Task* g = guardian_of(s);
    Task* proxy = static_cast<Task*>(s->ptrs[GUARDIAN0_SIDE_PTR_PROXY]);
    // Only damage on the follower counts as a wound. A follower that has gone yields 0, and the
    // hit is then treated as one on the armour.
    const int32_t d = TaskRef(proxy, s->work[SIDE_WORK_PROXY_SERIAL]).alive() ? proxy->damage : 0;
    if (d < 1 || !g) {
        if (s->attack_hit == 1)
            se_play(SE_ARMOUR, SE_PRIORITY);
        return true;
    }
    // The flash is set on the guardian, from which both sides copy it.
    set_red(g->sprite, 255);
    const GuardianPartPose weak = guardian_part_pose(model(s, GUARDIAN0_SIDE_PTR_FIGURE), GUARDIAN0_SIDE_PART_WEAK);
    fx_spawn_hit_spark(proxy, s->x + s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET] + weak.x - 30.0f, s->y + weak.y - 30.0f,
                       59.0f, 59.0f, 1);
    // Only the life is lowered here; the change of state is left to guardian0_update, so a blow
    // from either side leads to the same defeat.
    g->life -= d;
    if (g->life < 1) {
        guardian_defeat_blow();
    } else {
        se_play(SE_WOUNDED, SE_PRIORITY);
    }
    return true;
}

void guardian0_side_register_hitboxes(Task* s)
{
    float sx, sy;
    room_get_scroll(s->view, &sx, &sy);
    // Hitboxes are registered in screen coordinates, hence the scroll is taken off.
    const float x0 = s->x - sx + s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET], y0 = s->y - sy;
    const AnimInstance* m = model(s, GUARDIAN0_SIDE_PTR_FIGURE);
    Task* proxy = static_cast<Task*>(s->ptrs[GUARDIAN0_SIDE_PTR_PROXY]);
    const int32_t contact = s->ints[SIDE_INT_DAMAGE];
    const auto box = [&](int id, int32_t category, int32_t value, Task* owner, float dx, float dy, float w, float h) {
        const GuardianPartPose p = guardian_part_pose(m, id);
        hitbox_register(category, value, x0 + p.x + dx, y0 + p.y + dy, w, h, owner, 0, 0, 0);
    };
    // The same part carries two boxes: this one, owned by the follower, takes the wounds, and the
    // next, owned by the side, hurts on contact. Its size matches the spark in guardian0_side_hit.
    box(GUARDIAN0_SIDE_PART_WEAK, HITBOX_CREATURE_BODY, 0, proxy, -30.0f, -30.0f, 59.0f, 59.0f);
    box(GUARDIAN0_SIDE_PART_WEAK, HITBOX_CREATURE_ATTACK, contact, s, -30.0f, -30.0f, 59.0f, 59.0f);
    box(GUARDIAN0_SIDE_PART_GUARD, HITBOX_WEAPON_TARGET, 1, s, -20.0f, -20.0f, 39.0f, 39.0f);
    box(GUARDIAN0_SIDE_PART_GUARD, HITBOX_CREATURE_ATTACK, contact, s, -20.0f, -10.0f, 39.0f, 19.0f);
    for (int id = 0; id < SIDE_ARMOUR_PARTS; id++) {
        box(id, HITBOX_WEAPON_TARGET, 1, s, -22.0f, -22.0f, 43.0f, 43.0f);
        box(id, HITBOX_CREATURE_ATTACK, contact, s, -22.0f, -22.0f, 43.0f, 43.0f);
    }
}

void guardian0_side_draw(Task* s)
{
    const float offset = s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET];
    // The bones' alpha lives in work 3 of both records.
    draw_figure(s, model(s, GUARDIAN0_SIDE_PTR_FIGURE), model(s, GUARDIAN0_SIDE_PTR_BONES), offset,
                s->state == GUARDIAN0_SIDE_BREAK_UP);
}

// ================================================================ orb

void guardian0_orb_create(Task* t)
{
    init_sprite(t);
    t->depth = foreground_depth - 2;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->update_fn = shot_growing_orb_update;
    t->after_hit_fn = shot_growing_orb_hit;
    t->post_update_fn = shot_growing_orb_register_box;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian0_orb_draw;
    t->destroy_fn = obj_destroy_release_slot;
    // The picture is mirrored for orbs from the left side.
    t->orient = t->ints[ORB_INT_SIDE] == 0 ? SPRITE_MIRROR : 0;
    t->state = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    // A spread of -2 to +1.75 degrees in quarter steps, from one generator step.
    const int32_t r = rng_next();
    // A heading of 1 degree with the lowest spread gives -1, which becomes 359. The remainder by
    // 32767 turns a draw of 32767 into 0, so it counts as the lowest spread, not the highest.
    float a = t->floats[ORB_FLOAT_HEADING] * 180.0f / G0_PI - 2.0f + float((r % 32767) % 16) * 0.25f;
    if (a < 0.0f)
        a += 360.0f;
    else if (a > 360.0f)
        a -= 360.0f;
    t->floats[ORB_FLOAT_HEADING] = a * G0_PI / 180.0f;
    // Comes last, when the heading has its spread and is back in radians.
    shot_growing_orb_set_off(t);
}

void guardian0_orb_draw(Task* t)
{
    const float scale = t->floats[3];
    gx_set_blend_preset(BLEND_ADD);
    // The offset grows with the scale, -15 at 0.5 and -30 at 1, so the orb swells around its own
    // position instead of away from a corner.
    anim_draw_cell(GUARDIAN0_SET_BODY, uint16_t(GUARDIAN0_ORB_FIRST_CELL + t->anim_seq), t, 0, scale, scale, 0.0f,
                   0.0f, -30.0f * scale, -30.0f * scale);
}
