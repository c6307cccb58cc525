/*
 * Finds where the player's feet and head meet a terrain of 10-pixel cells, and moves the player
 * along it. The probes read a cell code, then take a flat cell's top or turn a slope code into one
 * of six shapes whose height follows from x within the cell. coll_slope_floor_y takes its row from
 * coll_player_cell_row, so the slope cell must be the last player lookup before it. The standing
 * probe also publishes grip and code through coll_result.
 */
#include "world/playermove.h"

#include "core/maths.h"
#include "core/task.h"
#include "world/coll.h"
#include "world/objmove.h"
#include "world/solid.h"

namespace {

enum : uint8_t {
    SLOPE_SLIDE_LEFT = 0xA1,   // shaped like 0x81: a landing starts a slide down to the left
    SLOPE_SLIDE_RIGHT = 0xA3,  // shaped like 0x82
};

bool coll_ground_kind(uint8_t code)
{
    return coll_solid_kind_class(code) || coll_is_slope_kind(code);
}

// The full solids the rules below do not name behave as plain 0x80.
uint8_t coll_as_plain_solid(uint8_t code)
{
    return code >= 0xF4 ? uint8_t(COLL_SOLID) : code;
}

// First family shape of a floor-slope code of the player's rules (S1..S6), with
// the sliding slopes as S1 and S2; 0 for any other code.
int coll_player_shape(uint8_t code)
{
    if (code >= 0x81 && code <= 0x86)
        return code - 0x80;
    // The low-grip codes repeat the same six shapes: 0x8F gives 3, as 0x83 does.
    if (code >= 0x8D && code <= 0x92)
        return code - 0x8C;
    if (code == SLOPE_SLIDE_LEFT)
        return 1;
    if (code == SLOPE_SLIDE_RIGHT)
        return 2;
    return 0;
}

// This published grip is not the one coll_slope_floor_y returns, which is 0.1 and only over
// 0x8C..0x92.
float coll_ground_grip(uint8_t code)
{
    return code >= 0x8C && code <= 0x96 ? 0.01f : 1.0f;
}

void coll_publish_ground(uint8_t code)
{
    CollQueryResult* r = coll_result();
    r->slot[CQ_GROUND_GRIP].f = coll_ground_grip(code);
    r->slot[CQ_GROUND_CODE].i = code;
}

// Both ground probes; standing selects the rules of the sliding one.
CollPoint coll_ground_probe(Task* p, float cx, float fy, float lx, float rx, bool standing)
{
    uint8_t c = coll_player_cell_at(cx, fy);
    if (coll_solid_kind_class(c)) {
        // The feet may already be in the solid under a slope, so the cell above is tried first;
        // otherwise the slope would be ignored. This lookup also leaves the slope's row behind for
        // the snap.
        uint8_t u = coll_player_cell_at(cx, fy - 9.9f);
        if (coll_is_slope_kind(u)) {
            // A slope without a surface rule leaves the feet where they are.
            p->y = fy;
            coll_slope_floor_y(u, p, cx);
            if (standing)
                coll_publish_ground(u);
            return {cx, p->y, 1.0f, true};
        }
        fy = coll_floor10(fy);
    } else if (coll_is_slope_kind(c)) {
        CollPoint land = coll_slope_land_point(cx, fy, c);
        if (!standing) {
            if (land.found != 0.0f)
                coll_slope_floor_y(c, p, cx);
            return land;
        }
        // The slide starts only once the surface is reached. It moves the player, while the point
        // returned below is still the one probed.
        if (land.found != 0.0f && (c == SLOPE_SLIDE_LEFT || c == SLOPE_SLIDE_RIGHT))
            coll_player_feet_row_test(p, 19.0f, 48.0f, c == SLOPE_SLIDE_LEFT ? 270.0f : 90.0f, 2.4f, 1.0f, 10.0f,
                                      29.0f);
        coll_publish_ground(c);
        return {cx, fy, 1.0f, false};
    }
    uint8_t side = coll_player_cell_at(lx, fy);
    if (!coll_solid_kind_class(side))
        side = coll_player_cell_at(rx, fy);
    if (!coll_solid_kind_class(side))
        return {cx, fy, 0.0f, false};
    if (standing)
        coll_publish_ground(side);
    return {cx, coll_floor10(fy), 1.0f, false};
}

}  // namespace

CollPoint coll_player_ground_probe(Task* player, float cx, float fy, float lx, float rx)
{
    return coll_ground_probe(player, cx, fy, lx, rx, false);
}

CollPoint coll_player_ground_probe_slide(Task* player, float cx, float fy, float lx, float rx)
{
    return coll_ground_probe(player, cx, fy, lx, rx, true);
}

CollPoint coll_player_ceiling_probe(float cx, float hy, float lx, float rx)
{
    uint8_t c = coll_player_cell_at(cx, hy);
    bool found = c == COLL_SOLID || c == COLL_SOLID_LOW_GRIP || coll_solid_kind_class(coll_player_cell_at(lx, hy)) ||
                 coll_solid_kind_class(coll_player_cell_at(rx, hy));
    if (!found)
        return {cx, hy, 0.0f, false};
    return {cx, coll_floor10(hy) + 10.0f, 1.0f, false};
}

CollPoint coll_slope_land_point(float x, float y, uint8_t code)
{
    int32_t xi = int32_t(x), yi = int32_t(y);
    // With x 123, y 47 and code 0x81, d is 3 and f is 7; depth and surface are 6, so the point
    // lands at y 46. At y 45, f is 5 and the point is still above the slope.
    int32_t d = xi % 10, e = yi / 10, f = yi % 10;
    int32_t depth = -1, surface = 0;  // depth: the least F that lands
    switch (coll_player_shape(code)) {
    case 1: depth = surface = 9 - d; break;
    case 2: depth = surface = d; break;
    case 3: depth = surface = 9 - d / 2; break;
    case 4: depth = surface = 4 - d / 2; break;
    case 5: depth = d / 2 + 5, surface = d / 2; break;
    case 6: depth = d / 2, surface = d / 2 + 5; break;
    default: return {x, y, 0.0f, false};
    }
    if (f < depth)
        return {x, y, 0.0f, false};
    return {x, float(10 * e + surface), 1.0f, false};
}

float coll_slope_floor_y(uint8_t code, Task* player, float x)
{
    // Row 4 and x 123 on 0x81 give 40 + 6 = 46, the line coll_slope_land_point finds. The y
    // written is the feet line, not the body's position.
    int32_t top = 10 * int32_t(coll_player_cell_row);
    int32_t c = int32_t(x) % 10;
    code = coll_as_plain_solid(code);
    float grip = code >= 0x8C && code <= 0x92 ? 0.1f : 1.0f;
    int32_t surface;
    switch (code) {
    case COLL_SOLID:
    case COLL_SOLID_LOW_GRIP:
    case COLL_DEADLY:
    case COLL_DEADLY_B: surface = 0; break;
    default:
        switch (coll_player_shape(code)) {
        case 1: surface = 9 - c; break;
        case 2: surface = c; break;
        case 3: surface = 9 - c / 2; break;
        case 4: surface = 4 - c / 2; break;
        case 5: surface = c / 2; break;
        case 6: surface = c / 2 + 5; break;
        default: return 0.0f;
        }
    }
    player->y = float(top + surface);
    return grip;
}

void coll_player_move_along_slope(Task* player, uint8_t code, float angle, float speed, float factor)
{
    code = coll_as_plain_solid(code);
    switch (code) {
    case COLL_SOLID:
    case COLL_SOLID_LOW_GRIP:
    case COLL_DEADLY:
    case COLL_DEADLY_B: break;
    // The tilt is the same whichever way the player walks: on 0x81, right (90) becomes 45, uphill,
    // and left (270) becomes 225, downhill.
    case 0x81: case 0x8D: case SLOPE_SLIDE_LEFT: angle -= 45.0f; break;
    case 0x82: case 0x8E: case SLOPE_SLIDE_RIGHT: angle += 45.0f; break;
    case 0x83: case 0x84: case 0x8F: case 0x90: angle -= 30.0f; break;
    case 0x85: case 0x86: case 0x91: case 0x92: angle += 30.0f; break;
    default: return;
    }
    math_move_by_angle(player->x, player->y, angle, speed * factor);
}

float coll_player_feet_row_test(Task* player, float ox, float oy, float angle, float speed, float factor, float lo,
                                float ro)
{
    float feet_y = player->y + oy;
    uint8_t g = coll_player_cell_at(player->x + ox, feet_y);
    if (!coll_ground_kind(g)) {
        g = coll_player_cell_at(player->x + lo, feet_y);
        if (!coll_solid_kind_class(g)) {
            g = coll_player_cell_at(player->x + ro, feet_y);
            if (!coll_solid_kind_class(g))
                return -1.0f;
        }
    }
    coll_player_move_along_slope(player, g, angle, speed, factor);
    float x = player->x + ox, y = player->y + oy;
    // This takes the player from flat ground onto a slope: with feet at 50 on the solid's top, the
    // test reads 49, so the snap works with the slope's row 4 and not the solid's row 5.
    if (coll_solid_kind_class(g) && coll_is_slope_kind(coll_player_cell_at(x, y - 1.0f)))
        y -= 1.0f;
    uint8_t w = coll_player_cell_at(x, y);
    // Downhill the ground drops away during the step, so the cell 5 pixels lower is tried too. If
    // that also fails, the player keeps the moved position without a snap.
    if (!coll_ground_kind(w))
        w = coll_player_cell_at(x, y + 5.0f);
    if (!coll_ground_kind(w))
        return factor;
    // A slope without a surface rule keeps the feet on the row they reached.
    player->y = y;
    float grip = coll_slope_floor_y(w, player, x);
    player->y -= oy;
    return grip;
}

float coll_snap_up_out_of_solid(float x, float y)
{
    if (!coll_solid_kind_class(coll_player_cell_at(x, y)))
        return y;
    // From y 57 with only row 5 solid, one step gives 47 and the result is 50, the top of that
    // solid.
    while (coll_solid_kind_class(coll_player_cell_at(x, y)))
        y -= 10.0f;
    return coll_floor10(y) + 10.0f;
}

float coll_player_speed_factor(float x, float y)
{
    uint8_t code = coll_cell_at(x, y);
    return code >= 10 && code <= 24 ? 0.45f : 0.6f;
}

bool coll_find_ground_under(float x, float y, float* out)
{
    int32_t xi = int32_t(x), yi = int32_t(y);
    int32_t top = yi - yi % 10, m = yi % 10;
    bool found = false;
    int32_t best = 0;
    // The samples are x, x + 10 and x + 19, the last clamped to the strip's right edge, so no cell
    // under it is skipped: x 123 reads 123, 133 and 142.
    for (int32_t px = xi;; px += 10) {
        if (px >= xi + 19)
            px = xi + 19;
        uint8_t code = 0;
        coll_cell_into(px, yi, &code);
        int32_t l = px % 10, ground = top;
        bool here = false;
        // Here the point must be on or above the surface, the reverse of coll_slope_land_point: at
        // l 3 the surface is 6, so m 5 finds ground and m 7 does not.
        if (code == 0x81) {
            here = m <= 9 - l;
            ground = top + 9 - l;
        } else if (code == 0x82) {
            here = m <= l;
            ground = top + l;
        } else {
            here = (code & COLL_TERRAIN_BIT) != 0;
        }
        if (here && (!found || ground < best)) {
            best = ground;
            found = true;
        }
        if (px == xi + 19)
            break;
    }
    *out = float(found ? best : yi);
    return found;
}
