/*
 * Keeps the player's body out of cells and solid boxes, and stands it on ground, box tops and
 * moving carriers. The routines compare the present x and y with aux[0] and aux[1], where the
 * frame began, cast a segment or ray, and correct the position from the shared coll_result(),
 * which must be read before another query is made. Standing on a box is noted in
 * player_state.on_box, and a carrier's owner in ptrs[0]. Settling on a carrier first tests boxes,
 * then ground, and keeps the higher surface.
 */
#include "player/player_terrain.h"

#include <initializer_list>

#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "player/player.h"
#include "world/coll.h"
#include "world/objmove.h"
#include "world/playermove.h"
#include "world/room.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

enum : int {
    CARRIER_KIND = 2,
    OVERRIDE_KIND = 4,
    // Bounds the repeated cell push-outs, so a body that finds no free place cannot hold up the
    // frame.
    PUSH_OUT_PASSES = 64,
};

constexpr float SCREEN_TOP = -8.0f;
constexpr float SCREEN_BOTTOM = 480.0f;
constexpr float BUMP_SPEED = -1.5f;

// Upward speed no faster than the bump's.
void player_bump(Task* p)
{
    // Up is negative: -4 becomes -1.5, while -1 and falling speeds are left alone.
    if (p->floats[1] < BUMP_SPEED)
        p->floats[1] = BUMP_SPEED;
}

// The solid codes of the push-out: not the deadly ones nor the slopes.
bool player_push_solid(uint8_t code)
{
    // The code is a byte, so the last test takes in 0xF4 to 0xFF.
    return code == COLL_SOLID || code == COLL_SOLID_LOW_GRIP || code >= 0xF4;
}

// x beside the box the last ray left through its right or left edge.
void player_put_beside(Task* p, int edge)
{
    const CollQueryResult* r = coll_result();
    // Puts the centre line one pixel outside the edge: a hit at 200 gives x 182 on the right and
    // 180 on the left. Other edges change nothing.
    if (edge == SOLIDBOX_EDGE_RIGHT)
        p->x = r->slot[CQ_HIT_X].f + 1.0f - 19.0f;
    else if (edge == SOLIDBOX_EDGE_LEFT)
        p->x = r->slot[CQ_HIT_X].f - 1.0f - 19.0f;
    else
        return;
    player_state.move_dir = PLAYER_NO_DIR;
    // The frame's starting x is moved too, so later rays built from aux[0] - x do not point back
    // across the box.
    p->aux[0] = p->x;
}

// The point query's box, its kind noted; then the ray from (x, y) along (dx, dy).
int player_ray_from_point_box(Task* p, float x, float y, float dx, float dy)
{
    const CollQueryResult* r = coll_result();
    // The kind is saved before the second probe uses the shared result; player_push_out_of_boxes
    // reads it from work[9] afterwards.
    p->work[9] = r->slot[CQ_POINT_KIND].i;
    return coll_player_solidbox_probe(r->slot[CQ_POINT_LIST].i, r->slot[CQ_POINT_BOX].i, x, y, dx, dy);
}

void player_set_carrier(Task* p, Task* owner)
{
    p->ptrs[0] = owner;
    p->y = player_carrier_top(owner) - 48.0f;
    // A carrier whose top is at or below the bottom of the screen is let go, though y stays on it.
    if (p->y + 48.0f >= SCREEN_BOTTOM)
        p->ptrs[0] = nullptr;
}

}  // namespace

float player_carrier_top(const Task* carrier)
{
    return float(carrier->ints[6]) + carrier->draw_y;
}

void player_spawn_dust(Task* p, uint8_t kind, float ox, float oy, float width)
{
    // The player's position is relative to the view, so the scroll is added to place the dust in
    // the room.
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    fx_spawn_dust_burst(p, kind, p->x + sx + ox, p->y + sy + oy, width);
}

void player_take_box_top(Task* p)
{
    // Needs a box query that has just hit. For a carrier with an owner, the owner's own top
    // replaces the height of the hit.
    const CollQueryResult* r = coll_result();
    player_state.on_box = 1;
    p->y = r->slot[CQ_HIT_Y].f - 48.0f;
    if (r->slot[CQ_HIT_KIND].i == CARRIER_KIND && r->ref[CQ_OWNER_REF])
        player_set_carrier(p, static_cast<Task*>(r->ref[CQ_OWNER_REF]));
}

void player_settle_in_air(Task* p)
{
    // Out of water and with ints[27] clear, the screen's top stops the player, and neither
    // ceiling, ground nor boxes are tested that frame.
    if (p->y < SCREEN_TOP && p->floats[8] != PLAYER_WATER_G && p->ints[27] == 0) {
        player_bump(p);
        p->y = SCREEN_TOP;
        return;
    }
    CollPoint ceiling = coll_player_ceiling_probe(p->x + 19.0f, p->y + 12.0f, p->x + 10.0f, p->x + 29.0f);
    if (ceiling.found != 0.0f) {
        p->ints[2] = 0;
        p->y = ceiling.y - 12.0f;
        player_bump(p);
    }
    if (coll_solidbox_hit_rect(p->x + 19.0f, p->y + 12.0f, p->aux[0] - p->x, p->y + 28.0f - p->aux[1], p, 0)) {
        p->ints[2] = 0;
        // The head line ends one pixel below the hit.
        p->y = coll_result()->slot[CQ_HIT_Y].f - 12.0f + 1.0f;
        player_bump(p);
    }
    int32_t contact = 0;
    if (p->floats[1] > 0.0f) {
        CollPoint ground = coll_player_ground_probe(p, p->x + 19.0f, p->y + 48.0f, p->x + 10.0f, p->x + 29.0f);
        if (ground.found != 0.0f) {
            p->x = ground.x - 19.0f;
            p->y = ground.y - 48.0f;
            // Ground takes precedence: once the feet are on it, no box top is looked for.
            return;
        }
        contact = 2;  // a falling player lands on the box's owner
    }
    // The segment starts at the head line and is lengthened by the frame's fall: with no movement
    // it ends at the feet (12 + 36 = 48), after a fall of 5 at y+53.
    if (coll_solidbox_hit_rect(p->x + 19.0f, p->y + 12.0f, p->aux[0] - p->x, p->y + 36.0f - p->aux[1], p, contact))
        player_take_box_top(p);
}

void player_stand_on_box(Task* p, bool note_override)
{
    PlayerState& ps = player_state;
    if (!coll_solidbox_hit_rect(p->x + 19.0f, p->y + 42.0f, p->aux[0] - p->x, p->y + 15.0f - p->aux[1], p, 0))
        return;
    const CollQueryResult* r = coll_result();
    // The corners are stored as x, y pairs, so the even indices are the x values.
    const float* c = &r->slot[CQ_HIT_CORNERS].f;
    float carry_x = r->slot[CQ_CARRY_X].f, carry_y = r->slot[CQ_CARRY_Y].f;
    // The box's extent before its own move of this frame.
    float low = math_min4(c[0], c[2], c[4], c[6]) - carry_x - 1.0f;
    float high = math_max4(c[0], c[2], c[4], c[6]) - carry_x + 1.0f;
    float centre = p->aux[0] + 19.0f;
    // Both sides are as the frame began: the player's old centre against the box before it moved.
    // Corners from 100 to 140 with a carry of 3 give 96 to 138, and the centre must lie strictly
    // between. Without this, a box moving fast could lose its rider.
    if (centre > low && centre < high) {
        int32_t kind = r->slot[CQ_HIT_KIND].i;
        Task* owner = static_cast<Task*>(r->ref[CQ_OWNER_REF]);
        if (!ps.on_box)
            p->y = r->slot[CQ_HIT_Y].f - 48.0f;
        player_add_push(carry_x, carry_y);
        if (kind == CARRIER_KIND && owner) {
            p->ptrs[0] = owner;
            p->y = player_carrier_top(owner) - 48.0f;
        }
        ps.on_box = 1;
        // ints[27] switches off the screen-top stop in player_settle_in_air.
        if (note_override && owner &&
            (kind == OVERRIDE_KIND || (kind == CARRIER_KIND && owner->ints[13] != 0 && owner->ints[13] != 180)))
            p->ints[27] = 1;
    }
    // The height found is handed over in floats[11] and y goes back to the frame's start, so that
    // the caller can still probe the ground and choose between them. Without a box hit, neither is
    // touched.
    p->floats[11] = p->y;
    p->y = p->aux[1];
}

CollPoint player_settle_on_carrier(Task* p)
{
    PlayerState& ps = player_state;
    if (!ps.on_box)
        p->floats[11] = -1000.0f;
    player_stand_on_box(p, false);
    CollPoint ground = coll_player_ground_probe_slide(p, p->x + 19.0f, p->y + 48.0f, p->x + 10.0f, p->x + 29.0f);
    // With nothing underfoot the player starts to fall and the push is not applied.
    if (ground.found == 0.0f && !ps.on_box) {
        p->state = PLAYER_FALLING;
        return ground;
    }
    // The probe left the feet line on a slope in y: the body stands above it.
    if (ground.snapped)
        p->y = ground.y - 48.0f;
    p->y += ps.push_y;
    // The smaller y is the higher surface: ground at 150 beats a box at 152, and a box at 148
    // beats that ground.
    if (ps.on_box)
        p->y = ground.found != 0.0f && ground.y - 48.0f <= p->floats[11] ? ground.y - 48.0f : p->floats[11];
    return ground;
}

void player_push_out_of_boxes(Task* p, uint8_t* landed)
{
    const float cx = p->x + 19.0f;
    // The middle of the body is tried first, then above, below and the feet. The ray runs back
    // towards the frame's starting x, so the edge it leaves through is the side the player came in
    // by.
    for (float oy : {30.0f, 21.0f, 39.0f, 48.0f}) {
        if (coll_solidbox_hit_point(cx, p->y + oy, p)) {
            player_put_beside(p, player_ray_from_point_box(p, cx, p->y + 30.0f, p->aux[0] - p->x, 0.0f));
            break;
        }
    }
    // Computed again, because the sideways push may have moved x.
    const float cx2 = p->x + 19.0f;
    if (coll_solidbox_hit_point(cx2, p->y + 47.0f, p)) {
        // The ray climbs 11 pixels while going back. Leaving through the top means the feet came
        // from above and the player lands; another edge pushes him aside, and the head test is
        // skipped either way.
        int edge = player_ray_from_point_box(p, cx2, p->y + 47.0f, p->aux[0] - p->x, -11.0f);
        if (edge != SOLIDBOX_EDGE_TOP) {
            player_put_beside(p, edge);
            return;
        }
        const CollQueryResult* r = coll_result();
        player_state.on_box = 1;
        p->y = r->slot[CQ_HIT_Y].f - 48.0f;
        p->x = r->slot[CQ_HIT_X].f - 19.0f;
        if (p->work[9] == CARRIER_KIND && r->ref[CQ_OWNER_REF])
            player_set_carrier(p, static_cast<Task*>(r->ref[CQ_OWNER_REF]));
        // The flag is set but not cleared here, so the caller must start it at zero. Feet at or
        // below the screen's bottom do not count as landed.
        if (p->y + 48.0f < SCREEN_BOTTOM)
            *landed = 1;
        return;
    }
    // The mirror of the feet test: the ray goes down 11 pixels, and leaving through the bottom
    // puts the head one pixel beneath the box.
    if (coll_solidbox_hit_point(cx2, p->y + 12.0f, p)) {
        int edge = player_ray_from_point_box(p, cx2, p->y + 12.0f, p->aux[0] - p->x, 11.0f);
        if (edge == SOLIDBOX_EDGE_BOTTOM) {
            p->ints[2] = 0;
            p->y = coll_result()->slot[CQ_HIT_Y].f + 1.0f - 12.0f;
            player_bump(p);
        } else {
            player_put_beside(p, edge);
        }
    }
}

void player_side_box_push(Task* p)
{
    const float cx = p->x + 19.0f, my = p->y + 30.0f;
    // Tests the body's sides at mid-height, the right one first, and handles one side a call. The
    // player is moved only if the ray from the centre reports the edge on his own side of the box.
    if (coll_solidbox_hit_point(p->x + 29.0f, my, p)) {
        if (player_ray_from_point_box(p, cx, my, -1.0f, 0.0f) == SOLIDBOX_EDGE_LEFT)
            player_put_beside(p, SOLIDBOX_EDGE_LEFT);
    } else if (coll_solidbox_hit_point(p->x + 10.0f, my, p)) {
        if (player_ray_from_point_box(p, cx, my, 1.0f, 0.0f) == SOLIDBOX_EDGE_RIGHT)
            player_put_beside(p, SOLIDBOX_EDGE_RIGHT);
    }
}

void player_snap_head_down(Task* p)
{
    // Moves the head to the top of the next row of cells: y 95 has its head at 107, which becomes
    // 110, so y is 98.
    p->y = coll_floor10(p->y + 12.0f) + 10.0f - 12.0f;
}

void player_push_out_of_solid(Task* p)
{
    auto solid = [](float x, float y) { return player_push_solid(coll_cell_at(x, y)); };
    // On a slope that runs into solid, the body rises one pixel a call. This applies in every
    // state; the rest is for the ground state.
    if (solid(p->x + 19.0f, p->y + 48.0f) && coll_is_slope_kind(coll_cell_at(p->x + 19.0f, p->y + 40.0f)))
        p->y -= 1.0f;
    if (p->state != PLAYER_GROUND)
        return;
    // These tests read p->x and p->y when called, so each use sees the corrections made before it.
    auto head_left = [&] { return solid(p->x + 10.0f, p->y + 12.0f); };
    auto head_right = [&] { return solid(p->x + 29.0f, p->y + 12.0f); };
    auto feet_left = [&] { return solid(p->x + 10.0f, p->y + 47.0f); };
    auto feet_right = [&] { return solid(p->x + 29.0f, p->y + 47.0f); };
    // Head and feet solid on the same side mean a wall, which vertical moves cannot clear; it is
    // left to the sideways passes.
    auto walled = [&] { return (head_left() && feet_left()) || (head_right() && feet_right()); };
    auto repeat = [](auto pass) {
        // A pass returns whether it moved the body, so the loop ends as soon as one changes
        // nothing.
        for (int i = 0; i < PUSH_OUT_PASSES && pass(); i++) {
        }
    };

    if (!walled() && head_left())
        player_snap_head_down(p);
    if (!walled() && !coll_is_slope_kind(coll_cell_at(p->x + 19.0f, p->y + 48.0f))) {
        repeat([&] {
            float before = p->y;
            if (feet_left() || feet_right())
                p->y = coll_floor10(p->y + 47.0f) - 48.0f;
            return p->y != before;
        });
    }
    // Solid on both sides at one height means a sideways move would only push into the other wall.
    auto squeezed = [&] { return (head_left() && head_right()) || (feet_left() && feet_right()); };
    if (!squeezed()) {
        repeat([&] {
            float before = p->x;
            if (head_left() || solid(p->x + 10.0f, p->y + 37.0f))
                p->x = coll_floor10(p->x + 10.0f);
            return p->x != before;
        });
    }
    // Asked again, since the pass before may have moved x.
    if (!squeezed()) {
        repeat([&] {
            float before = p->x;
            if (head_right() || solid(p->x + 29.0f, p->y + 37.0f))
                p->x = coll_floor10(p->x + 29.0f) - 28.0f;
            return p->x != before;
        });
    }
}
