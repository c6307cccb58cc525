// Guardian 3's raft: it slides in with the corridor carrying the player, lands
// cell by cell, lets the player go, then follows the player, leans with the
// corridor's sway, bobs on the water and leaves a wake; at the ride's end it
// jumps and drifts away into the distance.
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian3/guardian3.h"
#include "input/bindings.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    WAKE_LIST = 15,
    SPLASH_LEAVING = 4,
    SPLASH_ENTERING = 5,
    BLEND_ALPHA = 2,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    HITBOX_CATEGORY = 1,
};

enum : uint32_t {
    FW1_NO_MENU = 0x100,
    FW2_OVERLAY_OUT = 0x80000,
};

constexpr float START_X = 384.0f, START_Y = 370.0f, SLIDE_TO = 420.0f, LAND_AT = 320.0f;
constexpr float LANDED_BELOW = -120.0f, WATER_LINE = 390.0f;

// The landing's cells: each held while the frame counter is at most `hold`.
constexpr int32_t landing_hold[6] = {30, 20, 2, 10, 10, 5};

// The table of these is indexed by the cell number minus 47, so a cell must be known to lie in
// 47..53 before the lookup.
struct CellSpot {
    float x, y;
};
// The quad's top left from the raft's position, cells 47..53 (51 mirrored: x - 25).
constexpr CellSpot cell_spots[7] = {{-49.0f, 0.0f},   {-44.0f, -18.0f}, {-40.0f, -18.0f}, {-36.0f, -18.0f},
                                    {-35.0f, -10.0f}, {-27.0f, -10.0f}, {-28.0f, -10.0f}};

// The reference counts only while its valid flag is set; callers must handle null.
Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

// Places the player at a fixed distance from the raft, overriding any sideways move of the
// player's own while the raft slides in and lands.
void carry_player(Task* t)
{
    if (Task* p = player())
        p->x = t->x + t->floats[GUARDIAN3_RAFT_FLOAT_PLAYER_OFFSET];
}

void landing_step(Task* t)
{
    // The six hold times cover cells 47..52; stopping at 53 keeps the index inside the table.
    if (t->anim_seq >= GUARDIAN3_RAFT_LAST_CELL)
        return;
    const int cell = t->anim_seq - GUARDIAN3_RAFT_FIRST_CELL;
    // Counting first and comparing with <= makes a cell last one update longer than its hold: cell
    // 47 with hold 30 changes on the 31st call. All six together take 83 calls.
    if (++t->work[GUARDIAN3_RAFT_WORK_FRAMES] <= landing_hold[cell])
        return;
    t->work[GUARDIAN3_RAFT_WORK_FRAMES] = 0;
    // From here the player stands 20 left of the raft, the same distance that lean() keeps during
    // the ride, so the handover causes no jump.
    if (t->anim_seq == 49)
        t->floats[GUARDIAN3_RAFT_FLOAT_PLAYER_OFFSET] = -20.0f;
    if (t->anim_seq == 50)
        t->depth = object_depth_base + 4;
    t->anim_seq++;
}

void lean(Task* t, const CorridorScenery* s)
{
    float& lean = t->floats[GUARDIAN3_RAFT_FLOAT_LEAN];
    // Closes 1/80 of the gap to sway * 0.025 in each update. With a steady sway of 40 the target
    // is 1.0, and the first update from rest gives 0.0125.
    lean += (s->sway * 0.025f - lean) * 0.0125f;
    Task* p = player();
    // Without a player the lean moves nothing.
    if (p) {
        // The direction of control turns round after the landing: the lean pushes the player, and
        // the raft takes its place from the player.
        p->x += lean;
        t->x = p->x + 20.0f;
    }
    t->orient = lean < -0.5f ? SPRITE_MIRROR : 0;
    // The size of the lean picks the cell, its sign the mirroring: -1.2 gives cell 51 mirrored,
    // 0.7 gives cell 52 unmirrored, and -0.3 gives cell 53 unmirrored.
    t->anim_seq = lean < -1.0f || lean > 1.0f ? 51 : lean < -0.5f || lean > 0.5f ? 52 : 53;
}

void splash(Task* t, Task* controller, int32_t kind)
{
    // bob() also runs during the slide and the landing, so the state test keeps those phases free
    // of splashes.
    if (t->state > GUARDIAN3_RAFT_LANDING)
        guardian3_spawn_splash(controller, kind, t->x, t->floats[GUARDIAN3_RAFT_FLOAT_WATER], t->depth - 15);
}

void wake(Task* t, Task* controller, const CorridorScenery* s)
{
    float& w = t->floats[GUARDIAN3_RAFT_FLOAT_WAKE];
    // Adds up the distance scrolled, which ties the spacing of the rings to speed and not to time.
    // At speed 4 the sum runs 4, 8, 12, 16 and the fourth update drops a ring; the excess over 13
    // is discarded.
    w += s->scroll_speed;
    if (w <= 13.0f)
        return;
    w = 0.0f;
    // The values are pushed before the spawn, in the order depth, width, controller, and the spawn
    // position is set right before the slot is taken.
    task_push_int(t->depth - 7);
    task_push_float(30.0f);
    task_push_ptr(controller);
    world_spawn_at(t->x, t->floats[GUARDIAN3_RAFT_FLOAT_WATER]);
    slot_spawn(WAKE_LIST, guardian3_wake_create);
}

// Changes the vertical speed that the next update adds to y, with y growing downward. After
// creation at y 370 the speed becomes 0.25, the raft dips to 370.25 and the speed is cut to
// 0.0875, then it turns to -0.4125; on the fourth update y is above the line and is set back to
// 370.
void bob(Task* t, Task* controller, const CorridorScenery* s)
{
    int32_t& state = t->work[GUARDIAN3_RAFT_WORK_BOB];
    float& vy = t->floats[GUARDIAN3_RAFT_FLOAT_VY];
    const float line = t->floats[GUARDIAN3_RAFT_FLOAT_WATER];
    switch (state) {
    case 0:
        if (t->y > line) {
            state = 2;
            // The water takes most of the fall: a speed of 4 enters as 1.4, and the rising case
            // then takes 0.5 off per update down to -2.
            vy *= 0.35f;
            splash(t, controller, SPLASH_ENTERING);
        } else if ((vy += 0.25f) > 8.0f) {
            vy = 8.0f;
        }
        break;
    case 1:
        // While floating, y equals the line exactly, so any difference means something has moved
        // the raft or the line. Wake rings come from this case alone.
        if (t->y < line) {
            state = 0;
            splash(t, controller, SPLASH_LEAVING);
        } else if (t->y > line) {
            state = 2;
            splash(t, controller, SPLASH_ENTERING);
        }
        wake(t, controller, s);
        break;
    default:
        if (t->y < line) {
            state = 1;
            // Snapping to the line and clearing the speed ends the bobbing; without it the raft
            // would overshoot and start falling again.
            t->y = line;
            vy = 0.0f;
        } else if ((vy -= 0.5f) < -2.0f) {
            vy = -2.0f;
        }
        break;
    }
}

void lands(Task* t)
{
    // Leaving the landing state makes this run once. The lean starts the ride from 0, whatever the
    // corridor's sway is by then.
    t->state = GUARDIAN3_RAFT_RIDING;
    t->floats[GUARDIAN3_RAFT_FLOAT_LEAN] = 0.0f;
    t->work[GUARDIAN3_RAFT_WORK_FRAMES] = 0;
    const Task* p = player();
    t->floats[GUARDIAN3_RAFT_FLOAT_WAKE] = p ? p->x : 0.0f;
    input_lock_mask = -1;
    flag_words[2] &= ~FW2_OVERLAY_OUT;
    flag_words[1] &= ~FW1_NO_MENU;
}

}  // namespace

void guardian3_raft_create(Task* t)
{
    const Task* controller = static_cast<Task*>(t->ptrs[GUARDIAN3_RAFT_PTR_CONTROLLER]);
    t->work[GUARDIAN3_RAFT_WORK_SERIAL] = controller ? int32_t(controller->serial) : 0;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = int16_t(object_depth_base + 5) + 1;
    t->z = float(int16_t(object_depth_base + 5));
    t->orient = 0;
    t->x = START_X;
    t->y = START_Y;
    // The remaining floats up to 10 (2, 3, 6 and 8) get their own starting values below.
    for (int i : {0, 1, 4, 5, 7, 9, 10})
        t->floats[i] = 0.0f;
    // Starting the previous position at the real one keeps the first movement difference from
    // being a jump from 0, which would be passed on as carry.
    t->floats[GUARDIAN3_RAFT_FLOAT_PREV_X] = START_X;
    t->floats[GUARDIAN3_RAFT_FLOAT_PREV_Y] = START_Y;
    t->floats[GUARDIAN3_RAFT_FLOAT_WATER] = START_Y;
    const Task* p = player();
    // The player's distance at creation is kept through the slide; without a player it is 0.
    t->floats[GUARDIAN3_RAFT_FLOAT_PLAYER_OFFSET] = p ? p->x - START_X : 0.0f;
    t->life = 1;
    t->state = GUARDIAN3_RAFT_SLIDE;
    t->anim_seq = GUARDIAN3_RAFT_FIRST_CELL;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[GUARDIAN3_RAFT_WORK_FRAMES] = 0;
    t->work[GUARDIAN3_RAFT_WORK_BOB] = 0;
    t->layer = 0;
    t->update_fn = guardian3_raft_update;
    t->post_update_fn = guardian3_raft_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian3_raft_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
}

// The order matters: the state moves the raft, bob() then corrects y and sets the next speed, and
// the movement is measured last. The result is what guardian3_raft_post_update hands to the solid
// box.
bool guardian3_raft_update(Task* t)
{
    Task* controller = guardian3_ride_of(t);
    if (!controller)
        return false;
    const CorridorScenery* s = guardian3_corridor_of(controller);
    // The controller can exist before its corridor does; the raft then waits unchanged instead of
    // ending.
    if (!s)
        return true;
    float* f = t->floats;
    switch (t->state) {
    case GUARDIAN3_RAFT_SLIDE:
        t->y += f[GUARDIAN3_RAFT_FLOAT_VY];
        // Covers 1/40 of the remaining way in each update: the first step from 384 toward 420 is
        // 0.9.
        t->x += (SLIDE_TO - t->x) * 0.025f;
        carry_player(t);
        if (s->shift_x > LANDED_BELOW) {
            t->work[GUARDIAN3_RAFT_WORK_FRAMES] = 0;
            t->state = GUARDIAN3_RAFT_LANDING;
        }
        break;
    case GUARDIAN3_RAFT_LANDING: {
        float& line = f[GUARDIAN3_RAFT_FLOAT_WATER];
        // The water line sinks from 370 to 390 in 80 updates, and y is tied to it, so the bob's
        // speed has no effect on y during the landing.
        line += 0.25f;
        if (line > WATER_LINE)
            line = WATER_LINE;
        t->y = line;
        t->x += (LAND_AT - t->x) * 0.0125f;
        landing_step(t);
        carry_player(t);
        const float gap = LAND_AT - t->x;
        // The easing approaches 320 without a defined arrival, hence the tolerance of 1. From x
        // 420 this takes roughly 370 updates, far longer than the 83 of the cells, so the position
        // decides when the ride starts.
        if (t->anim_seq == GUARDIAN3_RAFT_LAST_CELL && gap > -1.0f && gap < 1.0f)
            lands(t);
        break;
    }
    case GUARDIAN3_RAFT_RIDING:
        lean(t, s);
        if (f[GUARDIAN3_RAFT_FLOAT_VY] != 0.0f)
            t->y += f[GUARDIAN3_RAFT_FLOAT_VY];
        // True from the sinking state on. The upward speed of -2 makes the jump, and the drift
        // starts from the raft's z.
        if (controller->state > GUARDIAN3_SPRINT) {
            f[GUARDIAN3_RAFT_FLOAT_VY] = -2.0f;
            t->queue_draw_fn = drawq_enqueue_self_behind;
            f[GUARDIAN3_RAFT_FLOAT_DRIFT_SPEED] = -1.25f;
            f[GUARDIAN3_RAFT_FLOAT_DRIFT_DEPTH] = t->z;
            t->state = GUARDIAN3_RAFT_DRIFTING;
        }
        break;
    case GUARDIAN3_RAFT_DRIFTING:
        lean(t, s);
        if (f[GUARDIAN3_RAFT_FLOAT_VY] != 0.0f)
            t->y += f[GUARDIAN3_RAFT_FLOAT_VY];
        f[GUARDIAN3_RAFT_FLOAT_DRIFT_DEPTH] += f[GUARDIAN3_RAFT_FLOAT_DRIFT_SPEED];
        // At 1.25 per update, 100 units of depth take 80 updates. Past -600 the depth is no longer
        // written, so the cast to int16_t stays in range and the raft keeps its last depth; the
        // task itself lives on until the controller goes.
        if (f[GUARDIAN3_RAFT_FLOAT_DRIFT_DEPTH] < -600.0f)
            t->state = GUARDIAN3_RAFT_GONE;
        else
            t->depth = int16_t(f[GUARDIAN3_RAFT_FLOAT_DRIFT_DEPTH]);
        break;
    default:
        break;
    }
    // Must come before the measurement below, because bob() can set y to the water line.
    if (t->state != GUARDIAN3_RAFT_GONE)
        bob(t, controller, s);
    f[GUARDIAN3_RAFT_FLOAT_MOVED_X] = t->x - f[GUARDIAN3_RAFT_FLOAT_PREV_X];
    f[GUARDIAN3_RAFT_FLOAT_MOVED_Y] = t->y - f[GUARDIAN3_RAFT_FLOAT_PREV_Y];
    f[GUARDIAN3_RAFT_FLOAT_PREV_X] = t->x;
    f[GUARDIAN3_RAFT_FLOAT_PREV_Y] = t->y;
    return true;
}

void guardian3_raft_post_update(Task* t)
{
    const float* f = t->floats;
    const bool wide = t->state <= GUARDIAN3_RAFT_LANDING;
    // Once it rides, the raft's sideways move is the player's own step (it
    // follows the player) and the lean it has already pushed the player by:
    // handed back as the box's carry, each step would be taken again in every
    // frame after it, so that a short walk sped the player on for good and a
    // knock-back drifted it to the screen's edge. It carries the player by its
    // bob alone then.
    const float carry_x = wide ? f[GUARDIAN3_RAFT_FLOAT_MOVED_X] : 0.0f;
    // The box starts 10 below the raft's y. At x 320 it spans 261 to 378 before the ride and 282
    // to 357 from then on.
    coll_solidbox_add(t->x - (wide ? 59.0f : 38.0f), t->y + 10.0f, wide ? 117.0f : 75.0f, 20.0f, 0.0f, 0.0f, 0.0f, t,
                      carry_x, f[GUARDIAN3_RAFT_FLOAT_MOVED_Y], 0);
    // This box is what guardian3_raft_at searches for, so the raft cannot be found there before it
    // rides.
    if (!wide)
        hitbox_add(0, t, t->x - 24.0f, t->y - 15.0f, 47.0f, 55.0f, 0, HITBOX_CATEGORY);
}

void guardian3_raft_draw(Task* t)
{
    const Task* controller = guardian3_ride_of(t);
    const CorridorScenery* s = controller ? guardian3_corridor_of(controller) : nullptr;
    const AnimSet* set = anim_set_by_id(GUARDIAN3_SET);
    // Both the set's cells and cell_spots are indexed by the cell number further down, so the
    // range is checked first.
    if (!s || !set || t->anim_seq >= set->cell_count || t->anim_seq < GUARDIAN3_RAFT_FIRST_CELL ||
        t->anim_seq > GUARDIAN3_RAFT_LAST_CELL)
        return;
    const float depth = float(t->depth);
    guardian3_project_matrix(s, &t->sprite, depth);
    const AnimCell& cell = set->cells[t->anim_seq];
    sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ALPHA);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const CellSpot& spot = cell_spots[t->anim_seq - GUARDIAN3_RAFT_FIRST_CELL];
    const bool mirrored = (t->orient & SPRITE_MIRROR) != 0;
    // Mirrored, cell 51 starts 25 left of the raft instead of 35: at x 320 that is 295 against
    // 285.
    float qx = t->x + (t->anim_seq == 51 && mirrored ? -25.0f : spot.x), qy = t->y + spot.y;
    const float z = guardian3_stereo_depth(depth);
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    // Every cell from the pixel-snapped point, through the matrix.
    gx_begin(GX_QUADS, 4);
    anim_draw_quad_snapped_rotated(&t->sprite, qx, qy, z, alpha, t->orient);
    gx_end();
    // Puts the texture stage back so that the subtracting preset does not carry over into later
    // draws.
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}

Task* guardian3_raft_at(float x, float y, float width, float height)
{
    // The lists are published before the arrays and counts are read.
    hitbox_publish_lists();
    const HitBox* boxes = hitbox_arrays[HITBOX_CATEGORY];
    for (int32_t i = 0; boxes && i < hitbox_counts[HITBOX_CATEGORY]; i++) {
        const HitBox& b = boxes[i];
        // A raft is recognised by its create function, as other tasks may own boxes of this
        // category. The first overlapping one is returned.
        if (b.owner && b.owner->create_fn == guardian3_raft_create &&
            math_rects_overlap(x, y, width, height, b.x, b.y, b.width, b.height))
            return b.owner;
    }
    return nullptr;
}
