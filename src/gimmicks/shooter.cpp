/*
 * Runs a wall turret through a cycle of timed states and flies the shots it makes. The shooter's
 * update adds one to a count on each call, and to_state clears that count at a change, so a limit
 * is measured from the start of its state. Opening steps the picture cells up and closing steps
 * them down, and the draw uses the cell, mirror flag and offset that the update left in the task.
 * When the open time runs out, fire spawns a shot, which takes its aim once, on creation, and is
 * then moved in a straight line until it leaves the screen.
 */
#include "gimmicks/shooter.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "creatures/andras.h"
#include "creatures/girtablilu.h"
#include "effects/fx.h"
#include "gimmicks/gim_shared.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"

namespace {

constexpr int32_t DEPTH_BELOW_BASE = 9;
constexpr uint16_t MIRROR = 8192;
constexpr uint16_t OPEN_CELL = 10;
constexpr int32_t STEP_FRAMES = 3;    // a cell is held while the count is 3 or below
constexpr int32_t OPEN_FRAMES = 60;
constexpr int32_t FIRED_FRAMES = 30;
constexpr int32_t SOUND_PRIORITY = 15;
constexpr float DOOR_PITCH = 50.0f;
constexpr float MUZZLE_X = 40.0f, MUZZLE_Y = 35.0f;
constexpr float SHIFTED_OFFSET = 20.0f;
constexpr float SPEED_STEP = 0.78f;
// The point aimed at, from the player's base.
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr int32_t SHOT_STEP_FRAMES = 4;
constexpr int32_t SHOT_STEPS = 5;
constexpr uint16_t SHOT_CELLS[SHOT_STEPS] = {11, 12, 13, 12, 12};
constexpr float SHOT_OFFSET = -20.0f;

void door_sound()
{
    se_play_entry(se_entry_for_id(GIM_SHOOTER_SOUND_DOOR), GIM_SHOOTER_SOUND_DOOR, SOUND_PRIORITY, 1.0f, DOOR_PITCH,
                  0.5f);
}

void dust(Task* t)
{
    fx_spawn_dust_cloud(t->list, t->view, 1, t->x, t->y, 80.0f, 100.0f, 127, 127, 87);
}

void burst(Task* t)
{
    fx_spawn_burst_particles(t->list, t->view, 0, t->x, t->y, 80.0f, 100.0f);
}

void to_state(Task* t, int32_t state)
{
    // The count restarts together with the state; a state entered with an old count would run out
    // early.
    t->state = state;
    t->work[GIM_SHOOTER_WORK_COUNT] = 0;
}

bool player_there()
{
    // Both must hold before the player's base position may be read.
    return player_ref_valid && player_ref;
}

// With no player to aim at the shooter goes through its cycle without a shot.
void fire(Task* t)
{
    if (!player_there())
        return;
    // The pushed values become the shot's ints in push order, speed in ints[0] and damage in
    // ints[1], so they go in before the spawn and in this order.
    task_push_int(t->ints[GIM_SHOOTER_P_SPEED]);
    task_push_int(t->ints[GIM_SHOOTER_P_DAMAGE]);
    gim_spawn_child(t->list, t->view, t->x + MUZZLE_X, t->y + MUZZLE_Y, gim_shooter_shot_create);
}

// The cells whose picture sits 20 px to the right of the others.
float draw_offset(const Task* t)
{
    const uint16_t cell = t->anim_seq;
    // Cells 3 and 6 depend on the mirror flag: mirrored, cells 3 to 5 are shifted; unmirrored,
    // cells 4 to 6.
    const bool shifted = cell == 4 || cell == 5 || (cell == 3 && t->orient != 0) || (cell == 6 && t->orient == 0);
    return shifted ? SHIFTED_OFFSET : 0.0f;
}

}  // namespace

void gim_shooter_create(Task* t)
{
    t->update_fn = gim_shooter_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_shooter_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->depth = object_depth_base - DEPTH_BELOW_BASE;
    t->z = float(int16_t(t->depth));
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->anim_seq = GIM_SHOOTER_CLOSED_CELL;
    t->orient = 0;
    t->state = GIM_SHOOTER_CLOSED;
    t->work[GIM_SHOOTER_WORK_COUNT] = 0;
    t->floats[GIM_SHOOTER_FLOAT_OFFSET] = 0.0f;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
}

bool gim_shooter_update(Task* t)
{
    const int32_t c = ++t->work[GIM_SHOOTER_WORK_COUNT];
    const bool turned = t->ints[GIM_SHOOTER_P_TURN] != 0;
    switch (t->state) {
    case GIM_SHOOTER_CLOSED:
        // The count has already been raised, so a wait of 0 opens on the first update and a wait
        // of 90 on the 91st.
        if (c > t->ints[GIM_SHOOTER_P_WAIT]) {
            to_state(t, GIM_SHOOTER_OPENING);
            t->anim_seq = 0;
            door_sound();
            // The mirror flag matters while the cells move: closing uses the opposite of opening,
            // and the open and closed cells are drawn unmirrored.
            t->orient = turned ? MIRROR : 0;
            dust(t);
        }
        break;
    case GIM_SHOOTER_OPENING:
        // The fourth update gets past this test, so a cell stays up for 4 updates, and cells 0 to
        // 9 make the opening last 40.
        if (c <= STEP_FRAMES)
            break;
        t->work[GIM_SHOOTER_WORK_COUNT] = 0;
        if (t->anim_seq < OPEN_CELL - 1) {
            t->anim_seq++;
            break;
        }
        to_state(t, GIM_SHOOTER_OPEN);
        t->anim_seq = OPEN_CELL;
        se_play(GIM_SHOOTER_SOUND_STOP, SOUND_PRIORITY);
        t->orient = 0;
        burst(t);
        break;
    case GIM_SHOOTER_OPEN:
        if (c > OPEN_FRAMES) {
            to_state(t, GIM_SHOOTER_FIRED);
            se_play(GIM_SHOOTER_SOUND_FIRE, SOUND_PRIORITY);
            fire(t);
        }
        break;
    case GIM_SHOOTER_FIRED:
        if (c > FIRED_FRAMES) {
            to_state(t, GIM_SHOOTER_CLOSING);
            door_sound();
            dust(t);
            t->orient = turned ? 0 : MIRROR;
        }
        break;
    default:
        if (c <= STEP_FRAMES)
            break;
        t->work[GIM_SHOOTER_WORK_COUNT] = 0;
        // Closing starts at the open cell 10 and holds cell 0 for its full time before the closed
        // cell replaces it: 11 holds of 4 updates, 44 in all.
        if (t->anim_seq > 0) {
            t->anim_seq--;
            break;
        }
        to_state(t, GIM_SHOOTER_CLOSED);
        t->anim_seq = GIM_SHOOTER_CLOSED_CELL;
        t->orient = 0;
        se_play(GIM_SHOOTER_SOUND_STOP, SOUND_PRIORITY);
        burst(t);
        break;
    }
    // Worked out after the switch, so that the offset fits the cell and mirror flag this update
    // leaves and not the previous ones.
    t->floats[GIM_SHOOTER_FLOAT_OFFSET] = draw_offset(t);
    return true;
}

void gim_shooter_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(GIM_SHOOTER_ANIM_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[GIM_SHOOTER_FLOAT_OFFSET], 0.0f);
}

void gim_shooter_shot_create(Task* t)
{
    t->update_fn = gim_shooter_shot_update;
    t->post_update_fn = andras_register_shot_hitbox;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_shooter_shot_draw;
    t->after_hit_fn = girtablilu_update_until_killed;
    t->destroy_fn = obj_destroy_release_slot;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->anim_seq = GIM_SHOOTER_SHOT_FIRST_CELL;
    t->orient = 0;
    t->state = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->work[GIM_SHOOTER_SHOT_WORK_COUNT] = 0;
    t->work[GIM_SHOOTER_SHOT_WORK_STEP] = 0;
    // The shooter makes no shot without a player; one made then flies right.
    float a = 0.0f;
    if (player_there()) {
        a = std::atan2((player_ref->base_y + PLAYER_CENTRE_Y) - t->y, (player_ref->base_x + PLAYER_CENTRE_X) - t->x);
        if (a < 0.0f)
            a += 2.0f * float(M_PI);
    }
    // A speed step of 0 still moves the shot, by 0.78 px an update; 4 gives 3.9.
    const float v = float(t->ints[0] + 1) * SPEED_STEP;
    t->floats[0] = v * std::cos(a);
    t->floats[1] = v * std::sin(a);
}

bool gim_shooter_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    // A cell lasts 5 updates. The step is raised before the table is read, so the first cell 16 is
    // followed by 12, 13, 12, 12 and only then by 11.
    if (++t->work[GIM_SHOOTER_SHOT_WORK_COUNT] > SHOT_STEP_FRAMES) {
        t->work[GIM_SHOOTER_SHOT_WORK_COUNT] = 0;
        int32_t& step = t->work[GIM_SHOOTER_SHOT_WORK_STEP];
        step = (step + 1) % SHOT_STEPS;
        t->anim_seq = SHOT_CELLS[step];
    }
    t->x += t->floats[0];
    t->y += t->floats[1];
    // The place on the screen after the move. The edges count as inside: 640 across keeps the
    // shot, and the first step beyond returns false and ends it.
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    return sx >= 0.0f && sx <= SCREEN_W && sy >= 0.0f && sy <= SCREEN_H;
}

void gim_shooter_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(GIM_SHOOTER_ANIM_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, SHOT_OFFSET, SHOT_OFFSET);
}
