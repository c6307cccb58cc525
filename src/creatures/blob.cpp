#include "creatures/blob.h"

#include <algorithm>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/player_record.h"

const BlobPoint blob_points[12] = {
    {160, 120}, {480, 360}, {160, 360}, {160, 360}, {480, 120}, {160, 120},
    {480, 120}, {480, 120}, {480, 360}, {160, 360}, {160, 120}, {480, 360},
};

namespace {

constexpr float STEP = 20.0f;
constexpr uint8_t SOLID = 0x80;
constexpr float SOUND_OUT_PITCH = 275.0f;
constexpr int32_t DEFEAT_MARK = 255;
constexpr int32_t PLACE_AGAIN = -1;  // in the rotation slot: a search start made with the room

// Pivot (x, y) and corner (x, y) of the arm quad by side: cells 0..7, then cell 8.
constexpr float GEOMETRY[4][2][4] = {
    {{0, -30, -20, -50}, {0, -40, -30, -60}},
    {{30, 0, 10, -20}, {40, 0, 10, -20}},
    {{0, 30, -20, 10}, {0, 40, -30, 20}},
    {{-30, 0, -50, -20}, {-40, 0, -70, -20}},
};
// The arm rectangle by side: cells 5..7, then cell 8.
constexpr BlobRect ARM[4][2] = {
    {{-15, -50, 30, 40}, {-15, -70, 30, 60}},
    {{10, -15, 40, 30}, {10, -15, 60, 30}},
    {{-15, 10, 30, 40}, {-15, 10, 30, 60}},
    {{-50, -15, 40, 30}, {-70, -15, 60, 30}},
};
// Where the player's reference position must lie, from the blob's position (all
// bounds exclusive): dy low, high, dx low, high.
constexpr float WINDOW[4][4] = {
    {-100, -47, -60, 60},
    {-78, 50, 19, 140},
    {-1, 80, -60, 60},
    {-78, 50, -120, 11},
};

// The settle test of a side: where the player must be, where the blob must be,
// the rectangle that must be free and the cell that must be solid.
struct SettleTest {
    int8_t player;  // 0 py < sy, 1 px > sx, 2 py > sy, 3 px < sx
    float max_sx, min_sx, max_sy, min_sy;  // exclusive
    float free_x, free_y;
    int32_t free_w, free_h;
    float cell_x, cell_y;
};
constexpr float NONE_LOW = -1e9f, NONE_HIGH = 1e9f;
constexpr SettleTest SETTLE[4] = {
    {0, 620, NONE_LOW, NONE_HIGH, 60, 4, -58, 34, 56, 34, 4},
    {1, 560, NONE_LOW, 460, NONE_LOW, 22, 4, 56, 34, 4, 34},
    {2, 620, NONE_LOW, 420, NONE_LOW, 4, 22, 34, 56, 34, 4},
    {3, NONE_HIGH, 40, 460, NONE_LOW, -58, 4, 56, 34, 4, 34},
};

const CreatureLook blob_look = {
    .front = true,
    .life_param = 4,
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = 4,
    .update = blob_update,
    .after_hit = blob_hit,
    .draw = blob_draw,
    .post_update = blob_post_update,
};

// Sides outside 0..3 (a search start reads no table) are side 3.
int32_t side_of(const Task* t)
{
    const int32_t s = t->work[BLOB_WORK_SIDE];
    return s >= 0 && s <= 3 ? s : 3;
}

bool solid(float x, float y)
{
    return coll_cell_at(x, y) >= SOLID;
}

bool arm_out(const Task* t)
{
    return t->anim_seq >= BLOB_FIRST_ARM_CELL && t->anim_seq <= BLOB_FULL_ARM_CELL;
}

void set_arm_geometry(Task* t)
{
    const int32_t side = side_of(t);
    const bool full = t->anim_seq == BLOB_FULL_ARM_CELL;
    for (int i = 0; i < 4; i++)
        t->floats[BLOB_FLOAT_PIVOT + i] = GEOMETRY[side][full ? 1 : 0][i];
    if (full)
        return;
    t->work[BLOB_WORK_ROTATION] = side == 0 || side == 2 ? 90 : 0;
    t->orient = side == 0 || side == 3 ? CREATURE_MIRROR : 0;
}

// To the side's surface: sides 0 and 2 sit 20 in and 10 down, 1 and 3 10 in and 20 down.
void offset_for_side(Task* t, int32_t side)
{
    const bool vertical = side == 0 || side == 2;
    t->x += vertical ? 20.0f : 10.0f;
    t->y += vertical ? 10.0f : 20.0f;
}

// To the drawn screen point, kept in the corner slots until it settles.
void relocate(Task* t)
{
    const BlobPoint& p = blob_points[rng_below(12)];
    t->floats[BLOB_FLOAT_CORNER] = p.x;
    t->floats[BLOB_FLOAT_CORNER + 1] = p.y;
    t->x = p.x + t->draw_x;
    t->y = p.y + t->draw_y;
    t->state = BLOB_SEARCHING;
}

void settle(Task* t, int32_t side)
{
    t->anim_seq = 0;
    t->state = BLOB_HIDDEN;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[BLOB_WORK_SIDE] = side;
    offset_for_side(t, side);
    set_arm_geometry(t);
}

bool in_window(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float* w = WINDOW[side_of(t)];
    const float dx = player_ref->base_x - t->x, dy = player_ref->base_y - t->y;
    return dy > w[0] && dy < w[1] && dx > w[2] && dx < w[3];
}

// One 20-pixel step sideways and one up or down toward the player's screen
// position, stopping at the first solid cell.
void search(Task* t)
{
    float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (solid(sx, sy)) {
        t->state = BLOB_SETTLING;
        return;
    }
    const float px = player_ref->x, py = player_ref->y;
    const auto move = [&](float& pos, float& screen, float by) {
        pos += by;
        screen += by;
    };
    if (px < t->x) {
        if (sx > 19.0f) {
            move(t->x, sx, -STEP);
        } else if (solid(sx + 24.0f, sy + 4.0f)) {
            t->x += STEP;
            t->state = BLOB_SETTLING;
            return;
        }
    } else if (sx < 620.0f) {
        move(t->x, sx, STEP);
    } else if (solid(sx - 16.0f, sy + 4.0f)) {
        t->x -= STEP;
        t->state = BLOB_SETTLING;
        return;
    }
    if (solid(sx + 4.0f, sy + 4.0f)) {
        t->state = BLOB_SETTLING;
        return;
    }
    if (py < t->y) {
        if (sy > 19.0f) {
            move(t->y, sy, -STEP);
        } else if (solid(sx + 4.0f, sy + 24.0f)) {
            t->y += STEP;
            t->state = BLOB_SETTLING;
            return;
        }
    } else if (sy < 480.0f) {
        move(t->y, sy, STEP);
    } else if (solid(sx + 4.0f, sy - 16.0f)) {
        t->y -= STEP;
        t->state = BLOB_SETTLING;
        return;
    }
    if (solid(sx + 4.0f, sy + 4.0f))
        t->state = BLOB_SETTLING;
}

bool side_fits(int32_t side, float sx, float sy, float px, float py)
{
    const SettleTest& s = SETTLE[side];
    const bool player = s.player == 0 ? py < sy : s.player == 1 ? px > sx : s.player == 2 ? py > sy : px < sx;
    return player && sx < s.max_sx && sx > s.min_sx && sy < s.max_sy && sy > s.min_sy &&
           !(coll_rect_hits_terrain(sx + s.free_x, sy + s.free_y, s.free_w, s.free_h) & SOLID) &&
           solid(sx + s.cell_x, sy + s.cell_y);
}

// Snaps onto the terrain toward the player, then takes the first side of 0..3
// that fits; none fitting, it tries again next frame.
void settle_step(Task* t)
{
    const float px = player_ref->x, py = player_ref->y;
    float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (px < sx) {
        if (sx > 0.0f && solid(sx - 16.0f, sy + 4.0f)) {
            t->x -= STEP;
            sx -= STEP;
        }
    } else if (sx < 620.0f && solid(sx + 24.0f, sy + 4.0f)) {
        t->x += STEP;
        sx += STEP;
    }
    if (py < sy) {
        if (sy > 0.0f && solid(sx + 4.0f, sy - 16.0f)) {
            t->y -= STEP;
            sy -= STEP;
        }
    } else if (sy < 460.0f && solid(sx + 4.0f, sy + 24.0f)) {
        t->y += STEP;
        sy += STEP;
    }
    for (int32_t side = 0; side < 4; side++) {
        if (side_fits(side, sx, sy, px, py)) {
            settle(t, side);
            return;
        }
    }
}

// A step of the stretch or the retraction is due.
bool step_due(Task* t)
{
    if (t->work[CREATURE_WORK_TIMER] <= t->work[BLOB_WORK_DELAY])
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

}  // namespace

BlobRect blob_arm_rect(int32_t side, uint16_t cell)
{
    return ARM[side >= 0 && side <= 3 ? side : 3][cell == BLOB_FULL_ARM_CELL ? 1 : 0];
}

void blob_create(Task* t)
{
    creature_init(t, blob_look);
    obj_refresh_scroll(t);
    const int32_t side = t->ints[0];
    t->work[BLOB_WORK_SIDE] = side;
    if (side == BLOB_SEARCH_SIDE) {
        relocate(t);
        // A room's objects are made while its view's scroll is parked far away:
        // the first update places it again by the scroll of the shown room.
        t->work[BLOB_WORK_ROTATION] = PLACE_AGAIN;
    } else {
        offset_for_side(t, side_of(t));
        set_arm_geometry(t);
    }
    t->work[BLOB_WORK_DELAY] = 6 - t->ints[2];
}

bool blob_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->work[BLOB_WORK_ROTATION] == PLACE_AGAIN) {
        t->work[BLOB_WORK_ROTATION] = 0;
        t->x = t->floats[BLOB_FLOAT_CORNER] + t->draw_x;
        t->y = t->floats[BLOB_FLOAT_CORNER + 1] + t->draw_y;
    }
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case BLOB_HIDDEN:
        if (t->work[CREATURE_WORK_TIMER] > BLOB_HIDDEN_FRAMES) {
            relocate(t);
        } else if (in_window(t)) {
            t->state = BLOB_STRETCHING;
            t->anim_seq = 0;
            t->work[CREATURE_WORK_TIMER] = 0;
        }
        return true;
    case BLOB_STRETCHING:
        if (step_due(t) && ++t->anim_seq == BLOB_FULL_ARM_CELL) {
            set_arm_geometry(t);
            t->state = BLOB_HOLDING;
            creature_play_pitched(BLOB_SOUND_OUT, SOUND_OUT_PITCH);
        }
        return true;
    case BLOB_HOLDING:
        if (t->work[CREATURE_WORK_TIMER] > t->ints[3]) {
            t->state = BLOB_RETRACTING;
            t->anim_seq = BLOB_FULL_ARM_CELL - 1;
            set_arm_geometry(t);
        }
        return true;
    case BLOB_RETRACTING:
        if (step_due(t) && --t->anim_seq == 0)
            relocate(t);
        return true;
    case BLOB_SEARCHING:
    case BLOB_SETTLING:
        // Without a player it waits where it is.
        if (!player_ref_valid || !player_ref)
            return true;
        if (t->state == BLOB_SEARCHING)
            search(t);
        else
            settle_step(t);
        return true;
    default: {
        const bool first = t->work[BLOB_WORK_DELAY] == DEFEAT_MARK;
        if (first)
            t->work[BLOB_WORK_DELAY] = 0;
        return creature_dying_step(t, first);
    }
    }
}

void blob_post_update(Task* t)
{
    if (t->life <= 0 || t->state > BLOB_RETRACTING || !arm_out(t))
        return;
    const BlobRect r = blob_arm_rect(side_of(t), t->anim_seq);
    creature_register_pair(t, {r.x, r.y, r.width, r.height}, t->ints[5]);
}

bool blob_hit(Task* t)
{
    const BlobRect r = blob_arm_rect(side_of(t), t->anim_seq);
    const HitRule rule = {.spark = {r.x, r.y, r.width, r.height},
                          .spark_kind = int8_t(arm_out(t) ? 0 : -1),
                          .dying_state = BLOB_DYING,
                          .defeat_kind = 1,
                          .point_x = t->floats[BLOB_FLOAT_PIVOT],
                          .point_y = t->floats[BLOB_FLOAT_PIVOT + 1],
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[6]};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[BLOB_WORK_DELAY] = DEFEAT_MARK;
    return true;
}

void blob_draw(Task* t)
{
    if (t->state == BLOB_HIDDEN || t->state == BLOB_SEARCHING || t->state == BLOB_SETTLING)
        return;
    gx_set_blend_preset(2);
    const uint16_t rotation = uint16_t(t->work[BLOB_WORK_ROTATION]);
    if (!arm_out(t)) {
        anim_draw_cell(BLOB_SET, t->anim_seq, t, rotation, 1.0f, 1.0f, 0.0f, 0.0f, -10.0f, -20.0f);
        return;
    }
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const float angle = float(t->work[BLOB_WORK_ROTATION]);
    const uint8_t alpha = creature_alpha(t);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_begin(GX_QUADS, 8);
    sprite_set_uv_rect(&s, 180.0f, 40.0f, 20.0f, 40.0f);
    math_set_rotation_about(angle, sx, sy);
    sprite_emit_quad_transformed(&s, sx - 10.0f, sy - 20.0f, t->z, alpha, t->orient);
    const bool full = t->anim_seq == BLOB_FULL_ARM_CELL;
    sprite_set_uv_rect(&s, 40.0f * float(t->anim_seq), 40.0f, full ? 60.0f : 40.0f, 40.0f);
    math_set_rotation_about(angle, sx + t->floats[BLOB_FLOAT_PIVOT], sy + t->floats[BLOB_FLOAT_PIVOT + 1]);
    sprite_emit_quad_transformed(&s, sx + t->floats[BLOB_FLOAT_CORNER], sy + t->floats[BLOB_FLOAT_CORNER + 1], t->z,
                                 alpha, t->orient);
    gx_end();
}
