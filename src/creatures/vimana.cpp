/*
 * Runs a flying ship that glides in sideways, patrols up and down firing volleys of three shots,
 * and once defeated drifts as a rideable deck until it falls. A spawner task holds one ship at a
 * time and makes another when that one has ended and its conditions hold. Two states run side by
 * side in the ship: t->state drives the motion in move, while the volley work slot drives aiming,
 * firing and the break-up in act, which runs after move. The post-update registers the boxes, and
 * the after-hit step turns a defeat into the break-up and tracks the rider.
 */
#include "creatures/vimana.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

// Each link names a pointer slot and the work slot of its serial, both in the task that does the
// holding: the spawner's slots for its ship, the ship's slots for its spawner. The serial tells
// the real partner from a later task that was given the same record.
constexpr CreatureParentLink SHIP_LINK = {VIMANA_SPAWNER_PTR_SHIP, VIMANA_SPAWNER_WORK_SERIAL};
constexpr CreatureParentLink SPAWNER_LINK = {VIMANA_PTR_SPAWNER, VIMANA_WORK_SPAWNER_SERIAL};

constexpr uint32_t FW0_SCROLL = 0x1, FW0_HOLD = 0x40000;

// Entry and patrol.
constexpr float ENTRY_LEFT = -130.0f, ENTRY_RIGHT = 20.0f;
constexpr float TOP_SPEED_STEP = 0.15f, START_SPEED = 1.0f;
constexpr float BOB_STEP = 2.0f, BOB_SIZE = 5.0f;
constexpr float GLIDE = 120.0f, GLIDE_BRAKE = 0.0125f;
constexpr float PATROL_STEP = 0.0135f, PATROL_TOP = 20.0f, PATROL_BOTTOM = 1200.0f;
constexpr float FALL_STEP = 0.25f, FALL_MAX = 9.0f;
constexpr int32_t FALL_FADE = 5, FALL_GONE_BELOW = 5;
constexpr int32_t FRAME_PERIOD = 2, HULL_FRAMES = 6;
constexpr float HUM_ABOVE = -120.0f, HUM_BELOW = 360.0f;

// Aiming and volleys.
constexpr int32_t AIM_FRAMES = 60, RECOIL = 4, RECOIL_STEP = 4, VOLLEY_SHOTS = 3;
constexpr float AIM_PLAYER_Y = 24.0f, AIM_SHIP_Y = 60.0f, UPPER_ABOVE = -60.0f, LOWER_BELOW = 40.0f;
constexpr float SIDE_PLAYER_X = 20.0f, SIDE_SHIP_X = 66.0f;
enum : int32_t { PORT_LEFT_TOP = 2, PORT_LEFT_BOTTOM = 4, PORT_RIGHT_TOP = 5, PORT_RIGHT_BOTTOM = 7 };

// Offsets are from the ship's own position. recoil_dir is positive on the left face and negative
// on the right, so a recoiling piece shifts inward on both: port 2 is drawn at x 28 at recoil 4,
// then at 26, 24, 22 and back at 20.
struct Port {
    float shot_x, shot_y;    // the shot's spawn point
    float piece_x, piece_y;  // the port piece at recoil 0
    float recoil_dir;        // the piece moves 2 px a recoil step this way
    // The muzzle flash's three quads.
    float flash[3][2];
};
// Ports 2..4 on the left face, 5..7 on the right.
constexpr Port PORTS[6] = {
    {20, 23, 20, 18, 2, {{-5, 0}, {21, -1}, {40, 24}}},
    {10, 41, 10, 36, 2, {{-15, 18}, {11, 17}, {40, 24}}},
    {0, 61, 0, 56, 2, {{-25, 38}, {1, 37}, {40, 24}}},
    {112, 23, 90, 18, -2, {{85, 0}, {66, -1}, {62, 24}}},
    {122, 41, 100, 36, -2, {{95, 18}, {76, 17}, {62, 24}}},
    {132, 61, 110, 56, -2, {{105, 38}, {86, 37}, {62, 24}}},
};

// Texel rectangles on the area picture.
struct Texels {
    float u, v, w, h;
};
constexpr Texels PORT_PIECE = {578, 220, 22, 10};
constexpr Texels HULL_TOP = {600, 140, 120, 82};
constexpr Texels FLASHES[3] = {{548, 180, 52, 40}, {550, 132, 42, 50}, {518, 134, 30, 60}};
constexpr float HULL_X = 6.0f, HULL_BOTTOM_Y = 80.0f;
constexpr float HULL_W = 120.0f, HULL_BOTTOM_H = 40.0f;
// The six frames lie in two columns of the picture: 0..3 run down from v 220 at u 600, and 4 and 5
// from v 140 at u 720. Frame 2 gives v 300 and frame 5 gives v 180.
constexpr Texels hull_bottom(int32_t f)
{
    return f < 4 ? Texels{600, 220 + 40.0f * float(f), HULL_W, HULL_BOTTOM_H}
                 : Texels{720, 140 + 40.0f * float(f - 4), HULL_W, HULL_BOTTOM_H};
}

// On the screen while it lies in it, widened by its size to the left and up.
constexpr float SCREEN_LEFT = -132.0f, SCREEN_TOP = -120.0f, SCREEN_W = 640.0f, SCREEN_H = 480.0f;

// Boxes.
constexpr CreatureRect ATTACK = {20, 20, 92, 100}, BODY = {20, 20, 92, 60};
constexpr CreatureRect DECK = {-4, 80, 139, 40}, SCROLL_BOX = {6, 80, 120, 40};
constexpr float DECK_PIVOT_X = 70.0f, DECK_PIVOT_Y = 20.0f;
constexpr int32_t DECK_KIND = 4;

// Riding.
constexpr float PLAYER_FEET = 48.5f, PLAYER_FEET_WHOLE = 48.0f, PLAYER_MIDDLE = 20.0f;
constexpr float RIDE_ABOVE = -1.0f, RIDE_BELOW = 0.5f, RIDE_LEFT = -4.0f, RIDE_RIGHT = 135.0f;
constexpr int32_t SCREEN_ROWS = 480, ROW_STEP = 48, DECK_BELOW_TOP = 49;

// Break-up and drift.
constexpr int32_t BREAK_FADE = 15, PARTS_FIRST = 1, PARTS_LAST = 7;
constexpr float DROP_Y = 60.0f, DROP_W = 132.0f;
constexpr int32_t EXPERIENCE_DROP = 12;
constexpr int32_t ADRIFT_SPUTTER = 720, ADRIFT_FRAMES = 780;
constexpr float SPUTTER[3][2] = {{66, 100}, {33, 90}, {97, 90}};

// Shots.
constexpr float SHOT_SPEED_STEP = 1.35f;
constexpr float SHOT_BOX_LEFT = -50.0f, SHOT_BOX_RIGHT = 20.0f;
constexpr float SHOT_WALL_X = -10.0f, SHOT_WALL_Y = -5.0f;
constexpr int32_t SHOT_WALL_W = 20, SHOT_WALL_H = 10;
constexpr CreatureRect SHOT_BOX = {0, -5, 30, 10};  // x from the side's box offset
constexpr int32_t SHOT_ATTRIBUTE = 2;
constexpr float SHOT_DRAW_X = -50.0f, SHOT_DRAW_Y = -10.0f;

constexpr CreatureSound SOUND_HUM = {160, 120.0f / 127.0f, 250.0f};
constexpr CreatureSound SOUND_BREAK = {83, 1.0f, 25.0f};
constexpr CreatureSound SOUND_SPUTTER = {48, 1.0f, 250.0f};
constexpr int SOUND_FALLS = 8, SOUND_FIRE = 9, SOUND_SHOT_BLOCKED = 6;

int32_t& work(Task* t, int i)
{
    return t->work[i];
}
float& value(Task* t, int i)
{
    return t->floats[i];
}
AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[VIMANA_PTR_MODEL]);
}
// Null while no proxy could be made, so callers must handle its absence.
Task* proxy(const Task* t)
{
    Task* p = static_cast<Task*>(t->ptrs[VIMANA_PTR_PROXY]);
    return creature_made(p) ? p : nullptr;
}
// Ports are numbered 2..7 and the port slot holds 0 for none. Both this lookup and port_of
// subtract 2 without a check, so neither may be called with port 0.
int32_t& recoil(Task* t, int32_t port)
{
    return t->work[VIMANA_WORK_RECOIL + port - PORT_LEFT_TOP];
}
const Port& port_of(int32_t port)
{
    return PORTS[port - PORT_LEFT_TOP];
}
bool scroll_running()
{
    return (flag_words[0] & FW0_SCROLL) != 0;
}
bool off_screen(float sx, float sy)
{
    return sx < SCREEN_LEFT || sx > SCREEN_W || sy < SCREEN_TOP || sy > SCREEN_H;
}

// ---- the ship's update ----

void animate_hull(Task* t)
{
    int32_t& timer = work(t, VIMANA_WORK_FRAME_TIMER);
    // The counter has to pass the period, so a period of 2 changes the frame on every third update
    // and the whole cycle takes 18. The hum is tied to the wrap back to frame 0, and is skipped
    // when the ship is too far above or below the screen.
    if (++timer <= work(t, VIMANA_WORK_FRAME_PERIOD))
        return;
    timer = 0;
    t->anim_seq = uint16_t((t->anim_seq + 1) % HULL_FRAMES);
    const float sy = creature_screen_y(t);
    if (t->anim_seq == 0 && sy > HUM_ABOVE && sy < HUM_BELOW)
        creature_play(SOUND_HUM);
}

// False once the fall is over.
bool move(Task* t)
{
    float& speed = value(t, VIMANA_FLOAT_SPEED);
    const float top = value(t, VIMANA_FLOAT_TOP_SPEED);
    switch (t->state) {
    case VIMANA_ENTRY: {
        float& angle = value(t, VIMANA_FLOAT_BOB_ANGLE);
        float& distance = value(t, VIMANA_FLOAT_DISTANCE);
        angle += BOB_STEP;
        if (angle >= 360.0f)
            angle -= 360.0f;
        value(t, VIMANA_FLOAT_BOB) = math_sin_deg(angle) * BOB_SIZE;
        distance += speed;
        // At speed 1 the glide passes 120 on update 121 and starts to brake there, by 0.0125 an
        // update. The stop also waits for the bob to be level, which next happens on update 180,
        // when the speed is down to about 0.25 and is cut to 0.
        if (distance > GLIDE) {
            speed = std::max(0.0f, speed - GLIDE_BRAKE);
            // The exact comparison works because the angle starts at 0 or 180 and moves in whole
            // steps of 2, which floats hold exactly. Another step or start angle could miss both
            // values, and the entry would never end. Stopping where the sine is zero also leaves
            // no bob offset behind for the patrol.
            if (angle == 0.0f || angle == 180.0f) {
                // The same slot is the sideways speed during entry and the vertical speed
                // afterwards, so it must be zero before the patrol takes it over.
                angle = distance = speed = 0.0f;
                t->state = t->ints[0] != 0 ? VIMANA_PATROL_UP : VIMANA_PATROL_DOWN;
                creature_set_depth(t, foreground_depth);
                work(t, VIMANA_WORK_VOLLEY) = t->life < 1 ? VIMANA_ADRIFT : VIMANA_AIMING;
            }
        }
        t->x += t->ints[0] != 0 ? speed : -speed;
        return true;
    }
    // The turn points change only the direction of acceleration, so the ship coasts past them
    // before it comes back. With a top speed of 1.5 it needs about 111 updates to stop and runs
    // some 83 pixels beyond the limit.
    case VIMANA_PATROL_UP:
        speed = std::max(speed - PATROL_STEP, -top);
        t->y += speed;
        if (t->y < PATROL_TOP)
            t->state = VIMANA_PATROL_DOWN;
        return true;
    case VIMANA_PATROL_DOWN:
        speed = std::min(speed + PATROL_STEP, top);
        t->y += speed;
        if (t->y > PATROL_BOTTOM)
            t->state = VIMANA_PATROL_UP;
        return true;
    // The fall starts from the patrol's current speed and gains 0.25 an update up to 9. The alpha
    // loses 5 each time from 255, so it reaches 5 on update 50 and the false that ends the ship
    // comes on update 51.
    default: {
        speed = std::min(speed + FALL_STEP, FALL_MAX);
        int32_t& alpha = work(t, VIMANA_WORK_BOTTOM_ALPHA);
        alpha -= FALL_FADE;
        t->y += speed;
        return alpha >= FALL_GONE_BELOW;
    }
    }
}

bool player_on_right(const Task* t)
{
    // Compares the player's x + 20 with the ship's x + 66. A tie counts as right, and without a
    // player the answer is left.
    return creature_player_here() && (player_ref->base_x + SIDE_PLAYER_X) - (t->x + SIDE_SHIP_X) >= 0.0f;
}

// Only records the shot: act sees the fire flag later in the same update and spawns it. Port and
// flag are set together, so a set flag implies a valid port for act and for the draw.
void fire(Task* t, int32_t port)
{
    work(t, VIMANA_WORK_PORT) = port;
    recoil(t, port) = RECOIL;
    work(t, VIMANA_WORK_SHOTS) += 1;
    work(t, VIMANA_WORK_STEP) = 0;
    work(t, VIMANA_WORK_FIRE) = 1;
}

// The port of shot `n` (0..2) of the volley, on the face toward the player.
int32_t volley_port(Task* t, int32_t n)
{
    // The upper volley runs down a face (2, 3, 4 or 5, 6, 7) and the lower one runs up it (4, 3, 2
    // or 7, 6, 5). The side is looked up anew for each shot, so a volley changes face if the
    // player crosses over in the middle of it.
    const bool right = player_on_right(t);
    if (work(t, VIMANA_WORK_VOLLEY) == VIMANA_UPPER_VOLLEY)
        return (right ? PORT_RIGHT_TOP : PORT_LEFT_TOP) + n;
    return (right ? PORT_RIGHT_BOTTOM : PORT_LEFT_BOTTOM) - n;
}

void aim(Task* t)
{
    // Waits 60 updates, then tests the player's height on each update until it falls in a band.
    // The counter stays at 60 meanwhile, so a player coming into range is answered at once; it is
    // reset when a volley starts.
    int32_t& aiming = work(t, VIMANA_WORK_AIM);
    if (aiming < AIM_FRAMES) {
        aiming++;
        return;
    }
    work(t, VIMANA_WORK_PORT) = 0;
    if (!creature_player_here())
        return;
    // With the player at y 300 and the ship at y 290, d is 324 - 350 = -26, which picks the upper
    // volley. The bands meet at 0, which belongs to the lower one; at -60 or below and at 40 or
    // above nothing is fired.
    const float d = (player_ref->base_y + AIM_PLAYER_Y) - (t->y + AIM_SHIP_Y);
    int32_t volley = VIMANA_AIMING;
    if (d > UPPER_ABOVE && d < 0.0f)
        volley = VIMANA_UPPER_VOLLEY;
    else if (d >= 0.0f && d < LOWER_BELOW)
        volley = VIMANA_LOWER_VOLLEY;
    if (volley == VIMANA_AIMING)
        return;
    work(t, VIMANA_WORK_VOLLEY) = volley;
    work(t, VIMANA_WORK_STEP) = work(t, VIMANA_WORK_SHOTS) = aiming = 0;
}

void volley(Task* t)
{
    // The shot count doubles as the phase: 0 means the volley has yet to open. After that the
    // recoil of the last port fired drops by one every 4 updates, so the next shot comes 16
    // updates later, when it reaches 0. The third recoil also runs out before aiming resumes.
    int32_t& shots = work(t, VIMANA_WORK_SHOTS);
    if (shots == 0) {
        fire(t, volley_port(t, 0));
        return;
    }
    int32_t& step = work(t, VIMANA_WORK_STEP);
    if (++step < RECOIL_STEP)
        return;
    step = 0;
    int32_t& r = recoil(t, work(t, VIMANA_WORK_PORT));
    if (r > 0)
        r--;
    if (r != 0)
        return;
    if (shots < VOLLEY_SHOTS) {
        // The count is passed before fire raises it, so after one shot it is 1 and picks the
        // volley's second port.
        fire(t, volley_port(t, shots));
        return;
    }
    shots = 0;
    work(t, VIMANA_WORK_PORT) = 0;
    work(t, VIMANA_WORK_VOLLEY) = VIMANA_AIMING;
}

void spark_at_parts(Task* t)
{
    const AnimInstance* m = model(t);
    fx_spawn_spark_k4(t->x, t->y);
    for (int id = PARTS_FIRST; id <= PARTS_LAST; id++) {
        // A part the set lacks gives no spark.
        const AnimPartState* part = m ? m->parts_by_id[id] : nullptr;
        if (part)
            fx_spawn_spark_k4(t->x + part->x, t->y + part->y);
    }
}

// Steps the model through its keys 0, 1 and 2, one move at a time, and hands over to the drifting
// wreck at the end. Without a model there is nothing to play and the wreck drifts at once.
void break_up(Task* t)
{
    AnimInstance* m = model(t);
    if (!m) {
        work(t, VIMANA_WORK_VOLLEY) = VIMANA_ADRIFT;
        return;
    }
    // Fades the corner colours by 15 an update from key 2 on, stopping at 0. The hull's bottom has
    // its own alpha slot and stays solid, since it is still the deck.
    if (m->key > 1 && creature_alpha(t) != 0)
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(std::max(0, corner[3] - BREAK_FADE));
    if (!anim_tween_step(m))
        return;
    // The key is kept from before the advance, because the tests below need both the key just
    // finished and the one the model really took.
    const uint16_t key = m->key;
    if (key < 2)
        creature_model_set_key(m, uint16_t(key + 1), 1.0f);
    // Key 0 is finished once in a break-up, which is what keeps the two drops from being made
    // twice.
    if (key == 0) {
        drop_spawn_simple(t, t->ints[2], t->ints[1], t->x, t->y + DROP_Y, DROP_W);
        drop_spawn(t, EXPERIENCE_DROP, 0, t->ints[6], t->x, t->y + DROP_Y, DROP_W);
    }
    // A model short of keys comes back to key 0: the break-up is over, and its drops are not made again.
    if (key >= 2 || m->key != key + 1)
        work(t, VIMANA_WORK_VOLLEY) = VIMANA_ADRIFT;
}

void adrift(Task* t)
{
    // The step counter was cleared by the defeat and the break-up leaves it alone, so it counts
    // from 1 here. The sputter comes at 720 as a warning, and the fall starts on update 781. The
    // patrol motion goes on all the while.
    const int32_t step = ++work(t, VIMANA_WORK_STEP);
    if (step == ADRIFT_SPUTTER) {
        creature_play(SOUND_SPUTTER);
        for (const auto& at : SPUTTER)
            fx_spawn_spark_k4(t->x + at[0], t->y + at[1]);
    }
    if (step <= ADRIFT_FRAMES)
        return;
    work(t, VIMANA_WORK_VOLLEY) = VIMANA_FALLEN;
    t->state = VIMANA_FALLING;
    se_play(SOUND_FALLS, CREATURE_SOUND_PRIORITY);
    // Without the post-update no boxes are registered, so the deck stops being solid and lets its
    // rider go as the fall begins.
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
}

void act(Task* t)
{
    // The flag lasts from one act to the next, which gives each shot one spawn and lets the draw
    // that follows show its flash.
    work(t, VIMANA_WORK_FIRE) = 0;
    switch (work(t, VIMANA_WORK_VOLLEY)) {
    case VIMANA_AIMING:
        aim(t);
        break;
    case VIMANA_UPPER_VOLLEY:
    case VIMANA_LOWER_VOLLEY:
        volley(t);
        break;
    case VIMANA_JUST_DESTROYED: {
        creature_play(SOUND_BREAK);
        spark_at_parts(t);
        Task* spawner = static_cast<Task*>(t->ptrs[VIMANA_PTR_SPAWNER]);
        // The spawner is touched only after the serial check, as the pointer alone may lead to a
        // record now used by another task. It runs the placement's actions at its own next update.
        if (creature_parent_alive(t, SPAWNER_LINK))
            spawner->work[VIMANA_SPAWNER_WORK_REQUEST] = 1;
        work(t, VIMANA_WORK_VOLLEY) = VIMANA_BREAKING_UP;
        break_up(t);
        break;
    }
    case VIMANA_BREAKING_UP:
        break_up(t);
        break;
    case VIMANA_ADRIFT:
        adrift(t);
        break;
    default:
        break;
    }
    if (work(t, VIMANA_WORK_FIRE) == 0)
        return;
    const Port& p = port_of(work(t, VIMANA_WORK_PORT));
    creature_spawn_at(t->x + p.shot_x, t->y + p.shot_y);
    // The arguments must be pushed in the order the shot reads them: the side first, as its
    // ints[0].
    task_push_int(work(t, VIMANA_WORK_PORT) >= PORT_RIGHT_TOP ? 1 : 0);
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    se_play(SOUND_FIRE, CREATURE_SOUND_PRIORITY);
    slot_spawn(t->list, vimana_shot_create);
}

// ---- the ship's draw ----

void emit(SpriteRecord* s, const Texels& r, float x, float y, float z, uint8_t alpha, uint16_t orient)
{
    sprite_set_uv_rect(s, r.u, r.v, r.w, r.h);
    sprite_emit_quad(s, x, y, z, alpha, orient);
}

}  // namespace

// ---- the spawner ----

void vimana_create(Task* t)
{
    t->update_fn = vimana_spawner_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->pause_mask = CREATURE_PAUSE_MASK;
    t->life = 1;
    t->state = VIMANA_SPAWNING;
    t->ptrs[VIMANA_SPAWNER_PTR_SHIP] = nullptr;
    // No ship is held yet, so the serial starts at -1.
    t->work[VIMANA_SPAWNER_WORK_SERIAL] = -1;
    t->work[VIMANA_SPAWNER_WORK_REQUEST] = 0;
}

bool vimana_spawner_update(Task* t)
{
    // Clearing the pointer of an ended ship is what allows the next one to be made further down.
    if (t->ptrs[VIMANA_SPAWNER_PTR_SHIP] && creature_child_done(t, SHIP_LINK))
        t->ptrs[VIMANA_SPAWNER_PTR_SHIP] = nullptr;
    if (t->work[VIMANA_SPAWNER_WORK_REQUEST] > 0) {
        t->work[VIMANA_SPAWNER_WORK_REQUEST] = 0;
        // The placement stays: its actions run, the slot is kept.
        if (t->slot)
            flag_run_actions(t->slot->placement, 0);
    }
    // When the conditions hold again, this update only changes the state, so the ship comes one
    // update later at the earliest. Failing conditions hold back new ships but leave a living one
    // alone.
    if (t->state == VIMANA_CONDITIONS_FAILED) {
        if (flag_run_conditions(t))
            t->state = VIMANA_SPAWNING;
        return true;
    }
    if (!flag_run_conditions(t)) {
        t->state = VIMANA_CONDITIONS_FAILED;
        return true;
    }
    if (t->ptrs[VIMANA_SPAWNER_PTR_SHIP])
        return true;
    creature_spawn_at(t->x, t->y);
    // The ship gets the placement's nine values in their own order, then the field and room it was
    // made in, which its update compares with the current ones.
    for (int i = 0; i <= 8; i++)
        task_push_int(t->ints[i]);
    task_push_int(cur_field);
    task_push_int(cur_room);
    task_push_ptr(t);
    Task* ship = task_create(VIMANA_SHIP_LIST, vimana_ship_create);
    // A refused ship leaves none: the next frame asks again.
    if (creature_made(ship))
        creature_hold_child(t, ship, SHIP_LINK);
    return true;
}

// ---- the ship ----

void vimana_ship_create(Task* t)
{
    Task* spawner = static_cast<Task*>(t->ptrs[VIMANA_PTR_SPAWNER]);
    creature_hold_parent(t, spawner, SPAWNER_LINK);
    AnimInstance* m = anim_create(VIMANA_SET);
    t->ptrs[VIMANA_PTR_MODEL] = m;
    if (m) {
        anim_set_key(0, m);
        anim_tween_next_key(m, 1.0f);
    }
    t->ptrs[VIMANA_PTR_PROXY] = nullptr;
    creature_proxy(t, VIMANA_PTR_PROXY);
    creature_set_depth(t, object_depth_base + 6);
    t->layer = 5;
    if (spawner) {
        t->field_buf = spawner->field_buf;
        t->view = spawner->view;
    }
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);

    t->update_fn = vimana_ship_update;
    t->queue_draw_fn = vimana_ship_queue_draw;
    t->after_hit_fn = vimana_ship_hit;
    t->draw_fn = vimana_ship_draw;
    t->post_update_fn = vimana_ship_post_update;
    t->destroy_fn = obj_destroy_free_anim_p1;
    t->pause_mask = CREATURE_PAUSE_MASK;
    t->state = VIMANA_ENTRY;
    t->anim_seq = 0;
    t->orient = 0;
    t->life = t->ints[4];
    // The parent's serial was stored by creature_hold_parent above and lies among the work slots
    // cleared next. Without saving it, the ship would fail its parent check and end at its first
    // update.
    const int32_t serial = t->work[VIMANA_WORK_SPAWNER_SERIAL];
    for (int i = 0; i < VIMANA_WORK_SLOTS; i++)
        t->work[i] = 0;
    t->work[VIMANA_WORK_SPAWNER_SERIAL] = serial;
    for (int i = 0; i < VIMANA_FLOAT_SLOTS; i++)
        t->floats[i] = 0.0f;
    work(t, VIMANA_WORK_VOLLEY) = VIMANA_ENTERING;
    work(t, VIMANA_WORK_BOTTOM_ALPHA) = 255;
    work(t, VIMANA_WORK_FRAME_PERIOD) = FRAME_PERIOD;
    // Level 0 gives a top patrol speed of 0.15, level 9 gives 1.5.
    value(t, VIMANA_FLOAT_TOP_SPEED) = float(t->ints[3] + 1) * TOP_SPEED_STEP;
    value(t, VIMANA_FLOAT_SPEED) = START_SPEED;
    // Both angles have a zero sine, so the bob starts level; the choice decides which way it
    // swings first.
    value(t, VIMANA_FLOAT_BOB_ANGLE) = creature_draw_among(rng_below(10), {0, 1, 4, 5, 7}) ? 180.0f : 0.0f;
    if (spawner) {
        t->x = spawner->x + (t->ints[0] != 0 ? ENTRY_LEFT : ENTRY_RIGHT);
        t->y = spawner->y;
    }
}

bool vimana_ship_update(Task* t)
{
    if (!creature_parent_alive(t, SPAWNER_LINK))
        return false;
    // This comes before the room check, so a ship is kept, frozen, while the view scrolls, and is
    // only ended afterwards if the room is no longer its own.
    if (flag_words[0] & (FW0_SCROLL | FW0_HOLD))
        return true;
    if (cur_field != t->ints[VIMANA_INT_FIELD] || cur_room != t->ints[VIMANA_INT_ROOM])
        return false;
    obj_refresh_scroll(t);
    // A proxy a full pool refused is asked for again.
    creature_proxy(t, VIMANA_PTR_PROXY);
    animate_hull(t);
    if (!move(t))
        return false;
    act(t);
    return true;
}

void vimana_ship_queue_draw(Task* t)
{
    // The update stands still during a scroll, so the deck is tied to its rider here, just before
    // drawing. It puts the deck at the player's y + 48, which the after-hit step measures as -0.5
    // from the feet, inside its -1..0.5 band, so the ride survives the end of the scroll.
    if (work(t, VIMANA_WORK_RIDING) != 0 && scroll_running() && creature_player_here())
        t->y = player_ref->base_y + PLAYER_FEET_WHOLE - HULL_BOTTOM_Y;
    drawq_enqueue_layered(t);
}

void vimana_ship_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t) + value(t, VIMANA_FLOAT_BOB), sy = creature_screen_y(t);
    if (off_screen(sx, sy))
        return;
    // A living ship hurts on contact and takes blows through its proxy; a defeated one has neither
    // box and becomes solid ground instead.
    if (t->life < 1) {
        coll_solidbox_add(sx + DECK.x, sy + DECK.y, DECK.width, DECK.height, 0.0f, DECK_PIVOT_X, DECK_PIVOT_Y, t,
                          0.0f, value(t, VIMANA_FLOAT_SPEED), DECK_KIND);
    } else {
        hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[5], sx + ATTACK.x, sy + ATTACK.y, ATTACK.width, ATTACK.height,
                        t, 0, 0, 0);
        // Until the proxy exists the body takes no blows.
        if (Task* p = proxy(t))
            hitbox_add(0, p, sx + BODY.x, sy + BODY.y, BODY.width, BODY.height, 0, HITBOX_CREATURE_BODY);
    }
    if (scroll_running())
        hitbox_register(HITBOX_WEAPON_TARGET, 1, sx + SCROLL_BOX.x, sy + SCROLL_BOX.y, SCROLL_BOX.width,
                        SCROLL_BOX.height, t, 0, 0, 0);
}

bool vimana_ship_hit(Task* t)
{
    Task* p = proxy(t);
    HitRule rule;
    rule.spark = BODY;
    rule.spark_kind = 1;
    rule.damage_from = p;
    rule.guard_sound = true;
    rule.dying_state = t->state;  // the motion goes on; the break-up is the volley state's
    rule.defeat_kind = -1;
    rule.keep_boxes = true;  // the wreck is a deck
    // Without its proxy no blow counts; the flash still fades.
    if (!p)
        rule.defeat_below = INT32_MAX;
    // The volley's counters are cleared with the change of state: a pending flash is dropped, and
    // the step slot is ready to time the drifting.
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        work(t, VIMANA_WORK_VOLLEY) = VIMANA_JUST_DESTROYED;
        work(t, VIMANA_WORK_SHOTS) = work(t, VIMANA_WORK_STEP) = work(t, VIMANA_WORK_FIRE) = 0;
    }
    if (t->life >= 1 || !creature_player_here())
        return true;

    int32_t& riding = work(t, VIMANA_WORK_RIDING);
    const Task* player = player_ref;
    if (t->box_contact > 1) {
        riding = 1;
    } else if (t->box_contact == 0 && !scroll_running()) {
        // With no contact reported, a ride goes on only while the feet are within -1..0.5 of the
        // deck and the player's middle is over it, from -4 to 135. This bridges frames without
        // contact but ends the ride on a jump or a step off the edge.
        if (riding != 0) {
            const float feet = (t->y + HULL_BOTTOM_Y) - (player->base_y + PLAYER_FEET);
            const float middle = player->base_x + PLAYER_MIDDLE;
            riding = feet >= RIDE_ABOVE && feet <= RIDE_BELOW && middle >= t->x + RIDE_LEFT &&
                     middle <= t->x + RIDE_RIGHT;
        }
    } else if (t->box_contact == 0) {
        const bool in_air = player->state == PLAYER_FALLING || player->state == PLAYER_AIR;
        // During a scroll, a player in the air above the deck and not already on it may need it
        // moved to land on.
        if (in_air && t->view == view_index && player->ptrs[0] != t && player->base_y < t->y + HULL_BOTTOM_Y) {
            const int32_t deck = int32_t(t->y + HULL_BOTTOM_Y);
            // Applies if the deck lies in the first 48 pixels of a 480-pixel screen, and lowers it
            // to 49 below that screen's top. A deck at 500 has 500 % 480 = 20, so it goes to 480 +
            // 49 = 529 and the ship's y becomes 449.
            if (deck % SCREEN_ROWS < ROW_STEP)
                t->y = float(deck - deck % ROW_STEP + DECK_BELOW_TOP) - HULL_BOTTOM_Y;
        }
    }
    return true;
}

void vimana_ship_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t) + value(t, VIMANA_FLOAT_BOB);
    if (off_screen(sx, sy))
        return;
    // A copy is used because each quad writes its own texture rectangle into the record.
    SpriteRecord s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(2);
    const float z = t->z;
    const uint8_t alpha = creature_alpha(t);
    const uint8_t bottom_alpha = uint8_t(std::clamp(work(t, VIMANA_WORK_BOTTOM_ALPHA), 0, 255));
    const int32_t volley_state = work(t, VIMANA_WORK_VOLLEY);
    const bool whole = volley_state == VIMANA_AIMING || volley_state == VIMANA_UPPER_VOLLEY ||
                       volley_state == VIMANA_LOWER_VOLLEY || volley_state == VIMANA_ENTERING;
    // The count is four vertices a quad and must match what is emitted: six ports and two hull
    // halves make 32, the bottom alone 4. Change it along with the quads.
    gx_begin(0x80, whole ? 32u : 4u);
    if (whole)
        for (int32_t port = PORT_LEFT_TOP; port <= PORT_RIGHT_BOTTOM; port++) {
            const Port& p = port_of(port);
            const float r = float(recoil(t, port));
            emit(&s, PORT_PIECE, sx + p.piece_x + p.recoil_dir * r, sy + p.piece_y, z, alpha,
                 port < PORT_RIGHT_TOP ? CREATURE_MIRROR : 0);
        }
    emit(&s, hull_bottom(t->anim_seq), sx + HULL_X, sy + HULL_BOTTOM_Y, z, bottom_alpha, 0);
    if (whole)
        emit(&s, HULL_TOP, sx + HULL_X, sy, z, alpha, 0);
    gx_end();
    // The model stands in for the ports and the hull's top while they come apart, and the bottom
    // is still drawn above as a quad.
    if (volley_state == VIMANA_BREAKING_UP && model(t))
        anim_draw(t, model(t), 0.0f, 0.0f);
    if (work(t, VIMANA_WORK_FIRE) == 0)
        return;
    const int32_t port = work(t, VIMANA_WORK_PORT);
    const Port& p = port_of(port);
    gx_set_blend_preset(4);
    gx_begin(0x80, 12u);
    for (int i = 0; i < 3; i++)
        emit(&s, FLASHES[i], sx + p.flash[i][0], sy + p.flash[i][1], z, 255,
             port < PORT_RIGHT_TOP ? CREATURE_MIRROR : 0);
    gx_end();
}

// ---- a shot ----

void vimana_shot_create(Task* t)
{
    creature_set_depth(t, object_depth_base + 6);
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->update_fn = vimana_shot_update;
    t->after_hit_fn = vimana_shot_hit;
    t->post_update_fn = vimana_shot_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = vimana_shot_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = CREATURE_PAUSE_MASK;
    t->life = 1;
    t->state = 0;
    t->anim_seq = VIMANA_SHOT_CELL;
    const bool right = t->ints[0] != 0;
    t->orient = right ? 0 : CREATURE_MIRROR;
    // The box is 30 wide, so it covers 20..50 ahead of a shot going right and -50..-20 for one
    // going left, mirrored about its position.
    value(t, VIMANA_SHOT_FLOAT_BOX_X) = right ? SHOT_BOX_RIGHT : SHOT_BOX_LEFT;
    value(t, VIMANA_SHOT_FLOAT_SPEED) = float(t->ints[2] + 1) * SHOT_SPEED_STEP;
}

bool vimana_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state != 0)
        return false;
    const bool right = t->ints[0] != 0;
    const float speed = value(t, VIMANA_SHOT_FLOAT_SPEED);
    t->x += right ? speed : -speed;
    const float sx = creature_screen_x(t);
    if (right ? sx > SCREEN_W : sx < 0.0f)
        return false;
    const float o = coll_wall_distance(nullptr, t, SHOT_WALL_X, SHOT_WALL_Y, right ? 1 : 0, SHOT_WALL_W, SHOT_WALL_H);
    // At a wall: it ends at its next update.
    if (right ? o < 0.0f : o > 0.0f) {
        t->state = 1;
        t->x += o;
    }
    return true;
}

bool vimana_shot_hit(Task* t)
{
    // A result of 1 ends the shot immediately with the blocked sound, while 2 marks it to end at
    // its next update.
    if (t->attack_hit == 1) {
        se_play(SOUND_SHOT_BLOCKED, CREATURE_SOUND_PRIORITY);
        return false;
    }
    if (t->attack_hit == 2)
        t->state = 1;
    return true;
}

void vimana_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[2], creature_screen_x(t) + value(t, VIMANA_SHOT_FLOAT_BOX_X),
                    creature_screen_y(t) + SHOT_BOX.y, SHOT_BOX.width, SHOT_BOX.height, t, 0, SHOT_ATTRIBUTE, 0);
}

void vimana_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(VIMANA_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, SHOT_DRAW_X, SHOT_DRAW_Y);
}
