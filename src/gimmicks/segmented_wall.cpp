/*
 * Builds or removes a column of segments, keeping the picture, the collision cells and the wall's
 * flag in step. While the wall is absent or standing each update reads the flag and may start a
 * sweep; during a sweep the flag is not read, and the end of the sweep writes the result over it.
 * Each segment runs through a few picture steps, and its cells change when it is finished. The
 * cell helpers need the scroll that obj_refresh_scroll leaves in draw_x and draw_y, so they belong
 * in the update; the draw replaces those values with the screen position.
 */
#include "gimmicks/segmented_wall.h"

#include "core/drawq.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/world.h"

namespace {

// A segment is 40 by 20 pixels, which the collision calls treat as 4 columns and 2 rows of cells.
enum : int {
    F_TEXEL_X = 0,
    F_TEXEL_Y = 1,
    SEGMENT = 20,
    WIDTH = 40,
    COLUMNS = 4,
    LAST_STEP = 3,
    SE_SLOW = 96,
    SE_FAST = 123,
    DUST_PUFFS = 10,
    NO_FLAG = -1,
};

// The wall's flag: the flag of its first spawn condition, none without one.
int32_t wall_flag(const Task* t)
{
    const auto* conds = static_cast<const PlacementFlagOp*>(t->gate_ref);
    return t->gate_param > 0 && conds ? int32_t(conds[0].flag) : NO_FLAG;
}

// Reads go through flag_op, which logs the flag's message and refuses numbers
// outside the flag table.
int32_t wall_read(const Task* t)
{
    // Without a flag the wall reads as absent for good, so it is never built.
    const int32_t flag = wall_flag(t);
    return flag == NO_FLAG ? uint8_t(WALL_ABSENT) : flag_op(0, FLAG_OP_READ, uint16_t(flag));
}

void wall_write(const Task* t, uint8_t value)
{
    const int32_t flag = wall_flag(t);
    if (flag != NO_FLAG)
        flag_op(value, FLAG_OP_SET, uint16_t(flag));
}

int32_t segments(const Task* t)
{
    return t->ints[WALL_P_SEGMENTS];
}

bool bottom_up(const Task* t)
{
    return t->ints[WALL_P_SWEEP] != 0;
}

// Where a build starts and which way it runs; a removal runs the other way.
int32_t build_first(const Task* t)
{
    // With 5 segments a top-down build runs 0 to 4 and its removal 4 to 0; bottom-up, the build
    // runs 4 to 0 and the removal 0 to 4.
    return bottom_up(t) ? segments(t) - 1 : 0;
}
int32_t remove_first(const Task* t)
{
    return bottom_up(t) ? 0 : segments(t) - 1;
}

float screen_x(const Task* t)
{
    // Valid only between obj_refresh_scroll and the next draw, while draw_x is the scroll and not
    // the screen position.
    return t->x - t->draw_x;
}
float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

// The solid part of the column: without p7 the top segment stays open.
void wall_mark_all(const Task* t)
{
    const bool whole = t->ints[WALL_P_SOLID_TOP] != 0;
    // Five segments give 10 rows from the top, or 8 rows starting 20 pixels lower when the top
    // stays open. A single segment with an open top gives 0 rows, and nothing is marked.
    const int32_t rows = 2 * segments(t) - (whole ? 0 : 2);
    if (rows > 0)
        coll_dyngrid_mark_wall(screen_x(t), screen_y(t) + (whole ? 0.0f : float(SEGMENT)), true, rows);
}

void wall_free_all(const Task* t)
{
    // Clears the top segment too, whether or not it was marked.
    if (segments(t) > 0)
        coll_dyngrid_fill(screen_x(t), screen_y(t), COLUMNS, 2 * segments(t), 0);
}

void wall_start_building(Task* t)
{
    // A build can be asked for while the wall stands, so the old cells go first and return segment
    // by segment.
    wall_free_all(t);
    t->work[WALL_WORK_SEGMENT] = build_first(t);
    // The last step counts as no picture yet: the first step of the build wraps it to 0, where the
    // segment starts to show.
    t->anim_seq = LAST_STEP;
    gim_wall_step_effect(t);
    t->state = WALL_BUILDING;
}

void wall_start_removing(Task* t)
{
    t->anim_seq = 0;
    // A removal can also start from an absent wall, so the whole wall is made solid first and then
    // freed one segment at a time.
    wall_mark_all(t);
    t->work[WALL_WORK_SEGMENT] = remove_first(t);
    t->state = WALL_REMOVING;
}

// One step of a build or removal: the segment in work is finished when its
// picture reaches the last step.
void wall_step(Task* t)
{
    int32_t& counter = t->work[WALL_WORK_COUNTER];
    // With 6 step frames the picture changes on every 7th update, with 0 on every update. A built
    // segment takes four changes, so 28 updates when slow and 4 when fast.
    if (++counter <= t->work[WALL_WORK_STEP_FRAMES])
        return;
    counter = 0;
    const uint16_t before = t->anim_seq;
    t->anim_seq = uint16_t(before >= LAST_STEP ? 0 : before + 1);
    // Steps run 3, 0, 1, 2, 3, and only the change from 2 to 3 finishes the segment.
    if (before != 2)
        return;
    const bool building = t->state == WALL_BUILDING;
    int32_t& seg = t->work[WALL_WORK_SEGMENT];
    const float y = screen_y(t) + float(SEGMENT * seg);
    if (!building)
        coll_dyngrid_fill(screen_x(t), y, COLUMNS, 2, 0);
    else if (seg != 0 || t->ints[WALL_P_SOLID_TOP] != 0)
        coll_dyngrid_mark_wall(screen_x(t), y, true, 2);

    // Building top-down and removing bottom-up count upwards; the other two pairs count downwards.
    const int32_t dir = (building != bottom_up(t)) ? 1 : -1;
    const int32_t next = seg + dir;
    if (next < 0 || next >= segments(t)) {
        // The flag and the state change together, so the next update finds them in agreement and
        // starts nothing new.
        wall_write(t, building ? WALL_STANDING : WALL_ABSENT);
        t->state = building ? WALL_STANDING : WALL_ABSENT;
        t->anim_seq = 0;
        return;
    }
    seg = next;
    gim_wall_step_effect(t);
}

void wall_sprite(Task* t, int32_t source)
{
    if (source == 0 || source == 1)
        room_init_tile_sprite(&t->sprite, t->field_buf);
    else if (source == 2 || source == 3)
        room_init_tile_sprite2(&t->sprite, t->field_buf);
    else
        sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_ENEMY);
}

}  // namespace

void gim_wall_create(Task* t)
{
    t->floats[F_TEXEL_X] = float(t->ints[WALL_P_TEXEL_X]);
    t->floats[F_TEXEL_Y] = float(t->ints[WALL_P_TEXEL_Y]);
    t->work[WALL_WORK_COUNTER] = 0;
    t->work[WALL_WORK_STEP_FRAMES] = t->ints[WALL_P_FAST] == 0 ? 6 : 0;
    t->work[WALL_WORK_MARK_ALL] = 0;
    const int32_t v = wall_read(t);
    t->work[WALL_WORK_FOUND] = v;
    switch (v) {
    case WALL_ABSENT: t->state = WALL_ABSENT; break;
    case WALL_BUILDING:
        t->state = WALL_BUILDING;
        t->anim_seq = LAST_STEP;
        t->work[WALL_WORK_SEGMENT] = build_first(t);
        break;
    case WALL_REMOVING:
        t->state = WALL_REMOVING;
        t->anim_seq = 0;
        t->work[WALL_WORK_SEGMENT] = remove_first(t);
        // The cells cannot be marked yet because the scroll has not been refreshed here; the first
        // update does it.
        t->work[WALL_WORK_MARK_ALL] = 1;
        break;
    default:  // 2, and values above 3, show the standing wall
        t->state = WALL_STANDING;
        t->anim_seq = 0;
        t->work[WALL_WORK_SEGMENT] = remove_first(t);
        t->work[WALL_WORK_MARK_ALL] = 1;
        break;
    }
    wall_sprite(t, t->ints[WALL_P_PICTURE]);
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->orient = 0;
    gim_set_depth(t, 0);
    t->update_fn = gim_wall_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_wall_draw;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = gim_wall_destroy;
}

bool gim_wall_update(Task* t)
{
    obj_refresh_scroll(t);
    // Runs before the state switch, so a removal found at creation has its full set of cells
    // before wall_step begins to free them.
    if (t->work[WALL_WORK_MARK_ALL]) {
        t->work[WALL_WORK_MARK_ALL] = 0;
        wall_mark_all(t);
    }
    switch (t->state) {
    case WALL_ABSENT:
        t->work[WALL_WORK_COUNTER] = 0;
        switch (wall_read(t)) {
        case WALL_BUILDING: wall_start_building(t); break;
        case WALL_STANDING:
            // A flag set straight to standing skips the sweep: the cells are marked and the whole
            // wall shows at once. The standing state treats a flag of 0 in the same way and frees
            // everything at once.
            wall_mark_all(t);
            t->anim_seq = 0;
            t->work[WALL_WORK_SEGMENT] = remove_first(t);
            t->state = WALL_STANDING;
            break;
        case WALL_REMOVING: wall_start_removing(t); break;
        default: break;
        }
        break;
    case WALL_STANDING:
        t->work[WALL_WORK_COUNTER] = 0;
        switch (wall_read(t)) {
        case WALL_ABSENT:
            wall_free_all(t);
            t->work[WALL_WORK_SEGMENT] = build_first(t);
            t->state = WALL_ABSENT;
            break;
        case WALL_BUILDING: wall_start_building(t); break;
        case WALL_REMOVING: wall_start_removing(t); break;
        default: break;
        }
        break;
    case WALL_BUILDING:
    case WALL_REMOVING: wall_step(t); break;
    default: break;
    }
    return true;
}

// Takes the sound from the state and the dust's place from the segment in work, so that slot must
// be set before the call. Fast walls make a sound but no dust.
void gim_wall_step_effect(Task* t)
{
    const bool building = t->state == WALL_BUILDING;
    if (t->ints[WALL_P_FAST] != 0) {
        if (building)
            gim_play(SE_FAST, 100, 0.0f);
        else
            gim_play(SE_FAST, 120, -25.0f);
        return;
    }
    if (building)
        gim_play(SE_SLOW, 125, 75.0f);
    else
        gim_play(SE_SLOW, 120, 25.0f);
    const int32_t sweep = t->ints[WALL_P_SWEEP];
    // Sweep 0 pushes the colour 184, 127, 127, sweep 1 pushes 184, 127, 184, and other values push
    // 127 three times.
    const int32_t blue = sweep == 1 ? 184 : 127;
    const int32_t red = sweep == 0 || sweep == 1 ? 184 : 127;
    for (int32_t v : {0, 0, int32_t(WIDTH), int32_t(SEGMENT), int32_t(DUST_PUFFS), red, 127, blue})
        task_push_int(v);
    // Dust appears at the segment in work: segment 3 lies 60 pixels below the wall's top.
    world_spawn_at(t->x, t->y + float(SEGMENT * t->work[WALL_WORK_SEGMENT]));
    Task* d = slot_spawn(t->list, fx_dust_cloud_create);
    if (d && d != game_root_task)
        d->view = t->view;
}

void gim_wall_destroy(Task* t)
{
    // An interrupted build or removal is found finished on the next visit.
    const int32_t v = wall_read(t);
    // Goes by the flag and not the state, so a sweep that was asked for but not yet started is
    // settled as well.
    if (v == WALL_BUILDING)
        wall_write(t, WALL_STANDING);
    else if (v == WALL_REMOVING)
        wall_write(t, WALL_ABSENT);
    slot_release(t, t->life);
}

void gim_wall_draw(Task* t)
{
    if (t->state == WALL_ABSENT)
        return;
    obj_prepare_draw(t);
    gx_set_blend_preset(t->ints[WALL_P_FAST] != 0 ? 4 : 2);
    const float sx = t->draw_x, sy = t->draw_y;
    const int32_t n = segments(t), seg = t->work[WALL_WORK_SEGMENT];
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    const float u = t->floats[F_TEXEL_X], v = t->floats[F_TEXEL_Y];
    // Segments passed by a build, or not yet reached by a removal, lie on the
    // same side of the one in work: above it for the top-down sweep.
    const auto shown = [&](int32_t i) {
        if (t->state == WALL_STANDING)
            return true;
        return bottom_up(t) ? i > seg : i < seg;
    };
    int32_t count = 0;
    for (int32_t i = 0; i < n; i++)
        count += shown(i) ? 1 : 0;
    // At the last step the segment in work has no picture, and the bounds keep a segment number
    // outside the wall from being drawn.
    const bool in_work = t->state != WALL_STANDING && t->anim_seq < LAST_STEP && seg >= 0 && seg < n;
    if (count + (in_work ? 1 : 0) == 0)
        return;
    // Counted with the same tests as the quads below, since the two must agree. A top-down build
    // at segment 2 of 5 draws segments 0 and 1 and the one in work: 3 quads, 12 vertices.
    gx_begin(GX_QUADS, uint32_t(count + (in_work ? 1 : 0)) * 4u);
    sprite_set_uv_rect(&t->sprite, u, v, float(WIDTH), float(SEGMENT));
    for (int32_t i = 0; i < n; i++)
        if (shown(i))
            sprite_emit_quad(&t->sprite, sx, sy + float(SEGMENT * i), t->z, alpha, t->orient);
    if (in_work) {
        // The pictures lie below each other in the texture, 20 texels apart, with the whole
        // segment first. A removal shows them as 0, 1, 2 and a build as 2, 1, 0, so one set serves
        // both.
        const int32_t step = t->state == WALL_BUILDING ? 2 - t->anim_seq : t->anim_seq;
        sprite_set_uv_rect(&t->sprite, u, v + float(SEGMENT * step), float(WIDTH), float(SEGMENT));
        sprite_emit_quad(&t->sprite, sx, sy + float(SEGMENT * seg), t->z, alpha, t->orient);
    }
    gx_end();
}
