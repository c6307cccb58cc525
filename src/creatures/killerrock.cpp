/*
 * Steers a rock towards the player and turns it into a blast. Each update moves it, tests for a
 * touch, turns the heading and then runs the current state; the fuse, the touch and lost life all
 * lead to the exploding state. The blast itself is spawned by the update that finds the rock in
 * that state, which then ends the task. The red of the sprite's corners shows how far the fuse has
 * burnt.
 */
#include "creatures/killerrock.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float ACCELERATION = 0.045f;
constexpr float TOP_SPEED = 0.48f;
constexpr float TURN = 2.25f;  // degrees every third update
constexpr int32_t STEER_EVERY = 2;
constexpr float MAX_SCREEN_X = 600.0f, MAX_SCREEN_Y = 440.0f;
constexpr float CENTRE = 20.0f;
constexpr CreatureRect BODY = {5, 5, 30, 30};
// The player's aim point and body from its room position.
constexpr float AIM_X = 20.0f, AIM_Y = 24.0f;
constexpr CreatureRect PLAYER_BODY = {10, 12, 19, 36};
constexpr float ROLL_STEP = 3.5f;  // travel per rolling cell
constexpr uint16_t LAST_CELL = 5;
constexpr float FUSE_FULL = 255.0f;
constexpr int SOUND_FUSE = 165;
constexpr float SOUND_FUSE_PITCH = -275.0f;
constexpr float DROP_X = 15.0f, DROP_Y = 20.0f, DROP_WIDTH = 10.0f;
constexpr int32_t BLAST_SCALE = 100, BLAST_CELL_FRAMES = 2;

const CreatureLook killerrock_look = {
    .front = true,
    .sheet = CreatureSheet::system2,
    .life_param = 5,
    .facing_param = -1,
    .work_slots = 3,
    .float_slots = 7,
    .update = killerrock_update,
    .after_hit = killerrock_hit,
    .draw = killerrock_draw,
    .post_update = killerrock_post_update,
};

// Sets red alone on all the corners and leaves green, blue and alpha as they are.
void reds(Task* t, uint8_t value)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = value;
}

// The heading in radians from the rock's centre to the player's aim point.
float toward_player(const Task* t)
{
    // atan2 gives -PI to PI; adding a full turn to negative results matches the range in which the
    // heading is kept.
    float g = std::atan2(player_ref->base_y + AIM_Y - (t->y + CENTRE), player_ref->base_x + AIM_X - (t->x + CENTRE));
    if (g < 0.0f)
        g += TWO_PI;
    return g;
}

// Turns the heading by a fixed 2.25 degrees on every third call, so a half turn takes about 240
// updates and the player can outrun the curve. The step is taken even when the aim is exact, so
// the heading swings slightly around the target.
void steer(Task* t)
{
    if (++t->work[KILLERROCK_WORK_STEER] <= STEER_EVERY)
        return;
    t->work[KILLERROCK_WORK_STEER] = 0;
    float heading = t->floats[KILLERROCK_FLOAT_HEADING] * (180.0f / PI);
    const float d = toward_player(t) * (180.0f / PI) - heading;
    // Chooses the shorter way round across the 0/360 seam. From heading 350 to target 10, d is
    // -340, so the rock turns up through 360; from 10 to 350, d is 340 and it turns down through
    // 0.
    heading += (d >= 0.0f && d < 180.0f) || d < -180.0f ? TURN : -TURN;
    if (heading < 0.0f)
        heading += 360.0f;
    else if (heading >= 360.0f)
        heading -= 360.0f;
    t->floats[KILLERROCK_FLOAT_HEADING] = heading * (PI / 180.0f);
}

void fly(Task* t)
{
    float& speed = t->floats[KILLERROCK_FLOAT_SPEED];
    // The speed is tested before the step is added, so it can end just above the limit: at level 0
    // it stops growing at 0.495, after 11 updates, not at 0.48.
    if (speed < t->floats[KILLERROCK_FLOAT_TOP_SPEED])
        speed += ACCELERATION;
    const float heading = t->floats[KILLERROCK_FLOAT_HEADING];
    const float dx = std::cos(heading) * speed;
    t->x = std::clamp(t->x + dx, t->draw_x, t->draw_x + MAX_SCREEN_X);
    // The travel counts the intended step, not the clamped one, so a rock pressed against the side
    // of the view goes on rolling.
    t->floats[KILLERROCK_FLOAT_TRAVEL] += dx;
    t->y = std::clamp(t->y + std::sin(heading) * speed, t->draw_y, t->draw_y + MAX_SCREEN_Y);
}

// Changes the cell after more than 3.5 px of sideways travel, forwards to the right and backwards
// to the left. At speed 0.495 straight sideways that is every eighth update; vertical flight does
// not roll it.
void roll(Task* t)
{
    float& travel = t->floats[KILLERROCK_FLOAT_TRAVEL];
    if (travel > ROLL_STEP) {
        travel = 0.0f;
        t->anim_seq = t->anim_seq >= LAST_CELL ? 0 : uint16_t(t->anim_seq + 1);
    } else if (travel < -ROLL_STEP) {
        travel = 0.0f;
        t->anim_seq = t->anim_seq == 0 ? LAST_CELL : uint16_t(t->anim_seq - 1);
    }
}

void flying(Task* t)
{
    const float dx = player_ref->base_x + AIM_X - (t->x + CENTRE), dy = player_ref->base_y + AIM_Y - (t->y + CENTRE);
    // Both sides are squared, so no root is needed.
    if (t->floats[KILLERROCK_FLOAT_TRIGGER_SQ] > dx * dx + dy * dy) {
        t->state = KILLERROCK_FUSE;
        // The fuse starts from the red the sprite has now, so the tint rises without a jump and a
        // redder rock burns for a shorter time. With a step of 4.25, a start at 128 passes 255
        // after 30 updates.
        t->floats[KILLERROCK_FLOAT_FUSE] = float(t->sprite.corner_colours[0][0]);
        se_play_entry(se_entry_for_id(SOUND_FUSE), SOUND_FUSE, CREATURE_SOUND_PRIORITY, 1.0f, SOUND_FUSE_PITCH,
                      0.5f);
    } else {
        roll(t);
    }
}

void burning(Task* t)
{
    float& fuse = t->floats[KILLERROCK_FLOAT_FUSE];
    fuse += t->floats[KILLERROCK_FLOAT_FUSE_STEP];
    // The limit is tested before the conversion, because a value past 255 does not fit the byte.
    if (fuse > FUSE_FULL) {
        reds(t, 255);
        t->state = KILLERROCK_EXPLODING;
    } else {
        reds(t, uint8_t(fuse));
    }
}

void explode(Task* t)
{
    // Only a rock whose life ran out leaves a drop; one that blew up by fuse or touch still has
    // life.
    if (t->life < 1)
        drop_spawn(t, t->ints[0], 0, t->ints[6], t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
    slot_release(t, t->life);
    // The pushed values are the blast's parameters, so their order has to match what its create
    // function reads.
    task_push_int(t->ints[7]);
    task_push_int(BLAST_SCALE);
    task_push_int(BLAST_CELL_FRAMES);
    task_push_int(t->depth);
    creature_spawn_at(t->x + CENTRE, t->y + CENTRE);
    slot_spawn(t->list, fx_blast_create)->view = t->view;
}

}  // namespace

void killerrock_create(Task* t)
{
    creature_init(t, killerrock_look);
    // Leaves the aiming to the first update that has a player; that update sets the heading and
    // does not move the rock.
    t->work[KILLERROCK_WORK_AIM] = 1;
    // A fuse shorter than one frame would divide by zero.
    t->floats[KILLERROCK_FLOAT_FUSE_STEP] = FUSE_FULL / float(std::max(t->ints[3], 1));
    t->floats[KILLERROCK_FLOAT_TRIGGER_SQ] = float(t->ints[2]) * float(t->ints[2]);
    t->floats[KILLERROCK_FLOAT_TOP_SPEED] = TOP_SPEED * float(t->ints[1] + 1);
}

bool killerrock_update(Task* t)
{
    obj_refresh_scroll(t);
    if (!player_ref_valid || !player_ref) {
        // It steers by the player; without one it only keeps a pending blast.
        if (t->state != KILLERROCK_EXPLODING)
            return true;
        explode(t);
        return false;
    }
    if (t->work[KILLERROCK_WORK_AIM]) {
        t->floats[KILLERROCK_FLOAT_HEADING] = toward_player(t);
        t->work[KILLERROCK_WORK_AIM] = 0;
        return true;
    }
    fly(t);
    // A rock already touched is not tested again, since a lasting overlap would reset the count
    // each time and put off the blast. A touch during the fuse replaces it.
    if (t->state == KILLERROCK_FLYING || t->state == KILLERROCK_FUSE) {
        const CreatureRect& p = PLAYER_BODY;
        if (math_rects_overlap(t->x + BODY.x, t->y + BODY.y, BODY.width, BODY.height, player_ref->base_x + p.x,
                               player_ref->base_y + p.y, p.width, p.height)) {
            reds(t, 255);
            t->state = KILLERROCK_TOUCHED;
            t->work[KILLERROCK_WORK_TOUCHED] = 0;
        }
    }
    steer(t);
    switch (t->state) {
    case KILLERROCK_FLYING:
        flying(t);
        return true;
    case KILLERROCK_FUSE:
        burning(t);
        return true;
    case KILLERROCK_TOUCHED:
        // The update of the touch already counts as 1. With p4 at 30 the state changes 30 updates
        // after the touch, and the blast follows on the next one.
        if (++t->work[KILLERROCK_WORK_TOUCHED] > t->ints[4])
            t->state = KILLERROCK_EXPLODING;
        return true;
    default:
        explode(t);
        return false;
    }
}

void killerrock_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[6]);
}

// Lets the shared step flash the rock only while it is flying; later the corner reds carry the
// fuse or touch tint. No defeat kind is given because explode() makes the drop, on the update
// after the life runs out.
bool killerrock_hit(Task* t)
{
    const HitRule rule = {.spark = BODY,
                          .flash_decay = t->state == KILLERROCK_FLYING ? uint8_t(CREATURE_FLASH_CHANNELS) : uint8_t(0),
                          .ignore_block = true,
                          .dying_state = KILLERROCK_EXPLODING,
                          .defeat_kind = -1};
    creature_after_hit(t, rule);
    return true;
}

void killerrock_draw(Task* t)
{
    creature_draw_cell(t, KILLERROCK_SET, 0.0f, 0.0f, 0.0f, 0.0f);
}
