/*
 * Measures how far an object's collision box is from terrain and solid boxes, and uses those
 * distances to move it sideways. The distance functions build the box in screen coordinates, probe
 * solid boxes and terrain cells separately, and keep the nearer surface. coll_move runs these
 * probes in a fixed order and changes the object's position between them, so each one works on
 * what the earlier ones left. Solid-box queries answer through one shared result record.
 */
#include "world/objmove.h"

#include <cmath>

#include "core/task.h"
#include "world/coll.h"
#include "world/solid.h"

namespace {

constexpr float TWO_PI = 6.28318530717959f;

// Floor shapes S1..S10 whose surface rises to the right, and those that fall.
constexpr uint32_t SHAPES_RISING_RIGHT = 1u << 1 | 1u << 3 | 1u << 4 | 1u << 7 | 1u << 8;
constexpr uint32_t SHAPES_FALLING_RIGHT = 1u << 2 | 1u << 5 | 1u << 6 | 1u << 9 | 1u << 10;

float coll_depth_at(uint8_t code, float position, bool ceiling)
{
    return ceiling ? coll_cell_ceiling_depth(code, position) : coll_cell_floor_depth(code, position);
}

// The cells k = 0, 10, ... (below half the width) either side of the centre on
// the line y, read at their right edge: the first pair with a surface gives the
// nearer of the two (the higher floor, the lower ceiling).
bool coll_pair_scan(float centre, float y, int32_t width, bool ceiling, float* depth)
{
    // The first round reads the centre cell twice; a width of 40 then adds one pair, 10 pixels
    // either side.
    for (int k = 0; k < width / 2; k += COLL_CELL) {
        float a = coll_depth_at(coll_cell_at(centre - float(k), y), 10.0f, ceiling);
        float b = coll_depth_at(coll_cell_at(centre + float(k), y), 10.0f, ceiling);
        if (a < 10.0f || b < 10.0f) {
            *depth = ceiling ? std::fmax(a, b) : std::fmin(a, b);
            return true;
        }
    }
    return false;
}

// The surface in the row of line y when the centre probes found none but the
// box's edge strip holds terrain: the pairs from the centre outward, else the
// box's two corner cells.
float coll_edge_scan(const CollBox& b, float y, int32_t width, bool ceiling)
{
    // Keeps the right corner from passing x = 640: left 625 and width 20 would end at 645, so the
    // width becomes 15.
    if (b.left + float(width) > 639.0f)
        width = int32_t(640.0f - b.left);
    // Each corner cell is read at the edge that faces the box: the right cell at its left edge,
    // the left one at its right edge.
    float right = coll_depth_at(coll_cell_at(b.left + float(width), y), 0.0f, ceiling);
    float left = coll_depth_at(coll_cell_at(b.left, y), 10.0f, ceiling);
    float depth;
    if (coll_pair_scan(b.centre, y, width, ceiling, &depth))
        return depth;
    return ceiling ? std::fmax(right, left) : std::fmin(right, left);
}

// Goes down the centre column row by row, then tries the box's edges. With the bottom at 104 the
// row r is 100: a surface 6 down in the row above gives 100 - 10 + 6 - 104 = -8, one 3 down in the
// row itself gives -1, and one 2 down in the next row gives 8.
float coll_floor_terrain(const CollBox& b, int32_t width)
{
    if (!(coll_rect_solid(b.left, b.bottom, width, 20) & COLL_TERRAIN_BIT))
        return COLL_FLOOR_NONE;
    float r = coll_floor10(b.bottom);
    float a = coll_cell_floor_depth(coll_cell_at(b.centre, r - 5.0f), b.centre);
    if (a < 10.0f)
        return r - 10.0f + a - b.bottom;
    float e = coll_cell_floor_depth(coll_cell_at(b.centre, r + 1.5f), b.centre);
    if (e > 0.0f && e < 10.0f)
        return r + e - b.bottom;
    // The cell's surface is level with the row's top here, so the neighbouring cells decide first
    // and r is the fallback.
    if (e == 0.0f) {
        float depth;
        if (coll_pair_scan(b.centre, r + 1.5f, width, false, &depth))
            return r + depth - b.bottom;
        return r - b.bottom;
    }
    float g = coll_cell_floor_depth(coll_cell_at(b.centre, r + 11.5f), b.centre);
    if (g < 10.0f)
        return r + 10.0f + g - b.bottom;
    if (coll_rect_solid(b.left, b.bottom, width, 2) & COLL_TERRAIN_BIT)
        return r + coll_edge_scan(b, r + 1.5f, width, false) - b.bottom;
    return COLL_FLOOR_ASIDE;
}

// The wall faces of the cells down the box's leading column x: the nearest one
// (the smallest offset going right, the largest going left). With a slope rising
// ahead the bottom 20 pixels are left to the slope.
float coll_wall_face(float x, const CollBox& b, float r, int32_t height, bool rising, bool rightward)
{
    auto offset = [&](float y) { return coll_cell_wall_offset(coll_cell_at(x, y), rightward, x); };
    auto nearer = [&](float q, float v) { return rightward ? std::fmin(q, v) : std::fmax(q, v); };
    float q = offset(b.top);
    int32_t limit = rising ? height - 20 : height - 2;
    for (int o = 2; o < limit; o += COLL_CELL)
        q = nearer(q, offset(r + float(o)));
    if (rising)
        q = nearer(q, offset(b.bottom - 20.5f));
    else if (height > 10)
        q = nearer(q, offset(b.top + float(height) - 2.0f));
    return q;
}

// A slope ahead on the line 2 pixels above the bottom that rises in the
// direction of travel.
bool coll_slope_rising_ahead(const CollBox& b, int32_t width, bool rightward)
{
    if (!(coll_rect_solid(b.left, b.bottom, width, 2) & COLL_TERRAIN_BIT))
        return false;
    float y = b.bottom - 2.0f;
    uint32_t shapes = rightward ? SHAPES_RISING_RIGHT : SHAPES_FALLING_RIGHT;
    auto rising = [&](float x) { return (shapes >> coll_floor_shape(coll_cell_at(x, y)) & 1u) != 0; };
    // Only the leading half is read: with width 20 that is left + 10 and the right edge going
    // right, left and the centre going left.
    if (rightward) {
        for (int k = width / 2; k < width; k += COLL_CELL)
            if (rising(b.left + float(k)))
                return true;
        return rising(b.right);
    }
    for (int k = 0; k < width / 2; k += COLL_CELL)
        if (rising(b.left + float(k)))
            return true;
    return rising(b.centre);
}

// The distance to the face of a solid box that reaches into the box's leading
// half, probed at the top, near the bottom and every 10 pixels between.
bool coll_wall_boxes(const CollBox& b, Task* skip, bool rightward, int32_t height, float* distance)
{
    const CollQueryResult* r = coll_result();
    float p = rightward ? b.centre + 1.0f : b.centre - 1.0f;
    // The face of the box holding (p, y), as its distance from p.
    auto face = [&](float y, float* d) {
        // The point query finds the box holding p. Its corner is copied before the second query,
        // which runs a line from 2 pixels outside that corner to 2 past p. With p = 100 and a left
        // corner at 95 the line spans 93 to 102.
        if (!coll_solidbox_hit_point(p, y, skip))
            return false;
        bool hit;
        if (rightward) {
            float c0x = r->slot[CQ_POINT_CORNERS].f;
            hit = coll_solidbox_hit_rect(c0x - 2.0f, y, p - c0x + 4.0f, 0.0f, skip, 0);
        } else {
            float c1x = r->slot[CQ_POINT_CORNERS + 2].f;
            hit = coll_solidbox_hit_rect(p - 2.0f, y, c1x - p + 4.0f, 0.0f, skip, 0);
        }
        if (hit)
            *d = r->slot[CQ_HIT_X].f - p;
        return hit;
    };
    bool found = false;
    float best = 0.0f, d;
    // The top probe also accepts a face exactly 0 or 10 away; later probes need one strictly
    // between that is deeper than the best so far.
    if (face(b.top, &d) && (rightward ? d >= -10.0f && d <= 0.0f : d >= 0.0f && d <= 10.0f)) {
        best = d;
        found = true;
    }
    auto deeper = [&](float y) {
        if (face(y, &d) && (rightward ? d > -10.0f && d < 0.0f && d < best : d > 0.0f && d < 10.0f && d > best)) {
            best = d;
            found = true;
        }
    };
    float last = b.top + float(height) - 10.0f;
    deeper(last);
    for (int k = 5; b.top + float(k) < last; k += COLL_CELL)
        deeper(b.top + float(k));
    *distance = best;
    return found;
}

}  // namespace

CollBox coll_object_box(const Task* object, float x_offset, float y_offset, float width, float height)
{
    CollBox b;
    b.left = object->x - object->draw_x + x_offset;
    b.top = object->y - object->draw_y + y_offset;
    b.right = b.left + width;
    b.bottom = b.top + height;
    b.centre = b.left + width / 2.0f;
    return b;
}

// The cast and % both round toward zero: 47.8 gives 40, and a value between -10 and 0 gives 0.
float coll_floor10(float v)
{
    int vi = int(v);
    return float(vi - vi % COLL_CELL);
}

float coll_floor_distance(Task* skip, Task* object, float x_offset, float y_offset, int32_t width, int32_t height)
{
    if (!skip)
        skip = object;
    CollBox b = coll_object_box(object, x_offset, y_offset, float(width), float(height));
    const CollQueryResult* r = coll_result();
    bool has_box = false;
    float box = 0.0f;
    // The line runs from 9.9 above the bottom to 10 below it. The point test after it catches a
    // bottom inside a box whose surface the line did not meet.
    if (coll_solidbox_hit_rect(b.centre, b.bottom - 9.9f, 0.0f, 19.9f, skip, 0)) {
        has_box = true;
        box = r->slot[CQ_HIT_Y].f - b.bottom;
    } else if (coll_solidbox_hit_point(b.centre, b.bottom, skip)) {
        // The middle of the top edge of the box the bottom is in.
        has_box = true;
        box = (r->slot[CQ_POINT_CORNERS + 1].f + r->slot[CQ_POINT_CORNERS + 3].f) / 2.0f - b.bottom;
    }
    float terrain = coll_floor_terrain(b, width);
    return has_box && box < terrain ? box : terrain;
}

float coll_floor_distance_at(int32_t height, int32_t width, Task* object, float x_offset, float y_offset)
{
    return coll_floor_distance(object, object, x_offset, y_offset, width, height);
}

// Positive means the ceiling lies below the top edge, so the larger distance is the lower ceiling
// and wins. The object's y may have changed on return.
float coll_ceiling_distance(Task* object, float x_offset, float y_offset, int32_t width)
{
    CollBox b = coll_object_box(object, x_offset, y_offset, float(width), 0.0f);
    const CollQueryResult* r = coll_result();
    bool has_box = false;
    float box = 0.0f;
    if (coll_solidbox_hit_rect(b.centre, b.top - 9.9f, 0.0f, 19.9f, object, 0)) {
        has_box = true;
        box = r->slot[CQ_HIT_Y].f - b.top;
        float carry_y = r->slot[CQ_CARRY_Y].f;
        if (box > 0.0f && carry_y > 0.0f) {
            // A box moving down into the head takes the object down with it.
            object->y += box;
            b.top += box;
            // Sunk 3 into a box that moved down 2, the object goes down 3 and a distance of 1 is
            // left.
            box -= carry_y;
        }
    } else if (coll_solidbox_hit_point(b.centre, b.top, object)) {
        // The middle of the bottom edge of the box the top is in.
        has_box = true;
        box = (r->slot[CQ_POINT_CORNERS + 5].f + r->slot[CQ_POINT_CORNERS + 7].f) / 2.0f - b.top;
    }
    float terrain;
    float row = coll_floor10(b.top);
    if (!(coll_rect_solid(b.left, b.top - 15.0f, width, 20) & COLL_TERRAIN_BIT)) {
        terrain = COLL_CEILING_NONE;
    } else {
        // With the top at 104 the row is 100, and a ceiling 6 down in the cell gives 2: the head
        // is 2 pixels inside it.
        float a = coll_cell_ceiling_depth(coll_cell_at(b.centre, row + 1.5f), b.centre);
        if (a < 10.0f)
            terrain = row + a - b.top;
        else if (coll_rect_solid(b.left, b.top, width, 2) & COLL_TERRAIN_BIT)
            terrain = row + coll_edge_scan(b, row + 1.5f, width, true) - b.top;
        else
            terrain = 0.0f;
    }
    return has_box && box > terrain ? box : terrain;
}

float coll_ceiling_distance_at(int32_t width, Task* object, float x_offset, float y_offset)
{
    return coll_ceiling_distance(object, x_offset, y_offset, width);
}

// Keeps the face met first: the smaller distance going right, the larger going left. A penetration
// is therefore negative to the right and positive to the left, and adding it to x undoes it.
float coll_wall_distance(Task* skip, Task* object, float x_offset, float y_offset, uint8_t rightward, int32_t width,
                         int32_t height)
{
    if (!skip)
        skip = object;
    bool right = rightward != 0;
    CollBox b = coll_object_box(object, x_offset, y_offset, float(width), float(height));
    float box;
    bool has_box = coll_wall_boxes(b, skip, right, height, &box);
    bool rising = coll_slope_rising_ahead(b, width, right);
    float row = coll_floor10(b.top);
    float terrain;
    if (right) {
        // Leaving out the bottom 2 pixels keeps the floor under the object from counting as a
        // wall. A box no taller than 20 is left wholly to a rising slope, so no terrain wall is
        // reported.
        if (!(coll_rect_solid(b.right - 1.9f, b.top, 2, height - 2) & COLL_TERRAIN_BIT) || (rising && height <= 20))
            terrain = COLL_WALL_NONE_RIGHT;
        else
            terrain = coll_floor10(b.right) + coll_wall_face(b.right - 1.0f, b, row, height, rising, true) - b.right;
        return has_box && box < terrain ? box : terrain;
    }
    if (!(coll_rect_solid(b.left, b.top, 2, height - 2) & COLL_TERRAIN_BIT) || (rising && height <= 20))
        terrain = COLL_WALL_NONE_LEFT;
    else
        terrain = coll_floor10(b.left) + coll_wall_face(b.left, b, row, height, rising, false) - b.left;
    return has_box && box > terrain ? box : terrain;
}

// The order is: shift, screen edge, snap onto a box, ride it or stop at a ledge, push-out, floor,
// wall. The wall is tested only when the floor asks for no step, so walking up a slope does not
// end in a block. A later stage can replace the result of an earlier one.
uint8_t coll_move(Task* object, uint8_t rightward, float distance, float x_offset, float y_offset, float width,
                  float height, uint8_t push_out, uint8_t careful)
{
    const CollQueryResult* r = coll_result();
    bool right = rightward != 0;
    uint8_t result = COLL_MOVE_FREE;
    float start_x = object->x, start_y = object->y;
    object->x += right ? distance : -distance;

    bool held = false;
    if (careful) {
        float sx = object->x - object->draw_x;
        // Leaves equal margins at both screen edges: with x_offset 10 and width 20 the limit is
        // 600, where the box ends at 630.
        float limit = 640.0f - (width + 2.0f * x_offset);
        if (right && sx > limit) {
            object->x -= sx - limit;
            held = true;
        } else if (!right && sx < 0.0f) {
            object->x += -sx;
            held = true;
        }
        if (held)
            result = COLL_MOVE_BLOCKED;
    }
    if (!held)
        coll_snap_onto_solidbox(object, x_offset, y_offset, width, height);

    CollBox b = coll_object_box(object, x_offset, y_offset, width, height);
    float edge = right ? b.right - 1.0f : b.left;
    if (coll_solidbox_hit_rect(edge, b.bottom - 10.0f, 0.0f, 20.0f, object, 0)) {
        // Riding a box: its movement is not part of the distance.
        object->x += r->slot[CQ_CARRY_X].f;
        object->y += r->slot[CQ_CARRY_Y].f;
        // The start becomes the carried position, so the slope check at the end counts only what
        // later steps add.
        start_x = object->x;
        start_y = object->y;
    } else if (careful && coll_cell_at(edge, b.bottom) < COLL_TERRAIN_BIT &&
               coll_cell_at(edge, b.bottom + 10.0f) < COLL_TERRAIN_BIT &&
               coll_cell_at(edge, b.bottom + 20.0f) < COLL_TERRAIN_BIT) {
        // The leading edge hangs over empty cells. Going right, an edge at 143 is set back to 140,
        // the empty cell's first column; going left it is set back to 150, just outside the cell.
        float cell = coll_floor10(edge);
        object->x = right ? cell - width + 1.0f + object->draw_x - x_offset : cell + 10.0f + object->draw_x - x_offset;
        result = COLL_MOVE_LEDGE;
    }

    if (push_out)
        coll_push_out_solidboxes(object, x_offset, y_offset, width, height);

    int32_t w = int32_t(width), h = int32_t(height);
    float floor = coll_floor_distance(nullptr, object, x_offset, y_offset, w, h);
    bool no_floor = careful && floor >= 10.0f;
    if (no_floor || floor <= -10.0f) {
        result = no_floor ? COLL_MOVE_LEDGE : COLL_MOVE_BLOCKED;
        float sx = object->x - object->draw_x;
        // Sets the box's left edge to a cell boundary, against the direction of travel: 143
        // becomes 140 going right and 150 going left. The floor is then measured again there.
        object->x = object->draw_x + coll_floor10(x_offset + sx) - x_offset;
        if (!right)
            object->x += 10.0f;
        floor = coll_floor_distance(nullptr, object, x_offset, y_offset, w, h);
    }

    float step;
    // Exactly 0 is level ground and 10 or more is no floor in reach; in both cases the wall is
    // probed instead.
    if (floor < 10.0f && floor != 0.0f) {
        step = floor;
    } else {
        step = 0.0f;
        float wall = coll_wall_distance(nullptr, object, x_offset, y_offset, rightward, w, h);
        if (right ? wall < 0.0f : wall > 0.0f) {
            object->x += wall;
            step = coll_floor_distance(nullptr, object, x_offset, y_offset, w, h);
            if (step > 9.9f)
                step = 0.0f;
            result = COLL_MOVE_BLOCKED;
        }
    }

    object->y += step;
    if (step != 0.0f) {
        // Along a slope the object covers its distance, not the distance plus the step.
        float dx = object->x - start_x;
        // With distance 4, dx 4 and step 3 the path is 5 long, so it is shortened along the same
        // angle to 3.2 across and 2.4 down.
        if (std::sqrt(dx * dx + step * step) > distance) {
            float theta = std::atan2(step, dx);
            if (theta < 0.0f)
                theta += TWO_PI;
            object->x = start_x + distance * std::cos(theta);
            object->y = start_y + distance * std::sin(theta);
        }
    }
    return result;
}

uint8_t coll_move_simple(uint8_t rightward, Task* object, float distance, float x_offset, float y_offset,
                         float width, float height)
{
    return coll_move(object, rightward, distance, x_offset, y_offset, width, height, 0, 1);
}

void coll_snap_onto_solidbox(Task* object, float x_offset, float y_offset, float width, float height)
{
    const CollQueryResult* r = coll_result();
    // The second pass serves a lift that ends inside another box. The line covers 11 to 1 pixels
    // above the bottom, so an object with no box surface there is not lifted.
    for (int pass = 0; pass < 2; pass++) {
        CollBox b = coll_object_box(object, x_offset, y_offset, width, height);
        if (!coll_solidbox_hit_point(b.centre, b.bottom, object))
            return;
        if (!coll_solidbox_hit_rect(b.centre, b.bottom - 11.0f, 0.0f, 10.0f, object, 0))
            return;
        object->y += r->slot[CQ_HIT_Y].f - b.bottom;
    }
}

void coll_push_out_solidboxes(Task* object, float x_offset, float y_offset, float width, float height)
{
    const CollQueryResult* r = coll_result();
    CollBox b = coll_object_box(object, x_offset, y_offset, width, height);
    float e = b.centre - 1.0f;
    const float probe_y[3] = {b.top + height / 2.0f, b.top, b.bottom - 5.0f};
    const float point_y[3] = {b.top, b.top, b.bottom - 5.0f};
    int probes = height > 20.0f ? 3 : 2;
    float push_left = 0.0f, push_right = 0.0f;
    for (int i = 0; i < probes; i++) {
        if (!coll_solidbox_hit_rect(e - 10.0f, probe_y[i], 19.0f, 0.0f, object, 0))
            continue;
        float hit_x = r->slot[CQ_HIT_X].f, carry_x = r->slot[CQ_CARRY_X].f;
        if (!coll_solidbox_hit_point(e, point_y[i], object))
            continue;
        // With e = 100, a box moving left with its face at 96 gives -4, and one moving right with
        // its face at 105 gives 105 - 102 = 3. Boxes without sideways movement push nothing.
        if (carry_x < 0.0f && e > hit_x)
            push_left = std::fmin(push_left, hit_x - e);
        if (carry_x > 0.0f && e < hit_x)
            push_right = std::fmax(push_right, hit_x - (e + 2.0f));
    }
    object->x += push_left + push_right;
}

bool coll_find_ground_below(Task* object)
{
    float x = object->x - object->draw_x + 10.0f;
    float y = object->y - object->draw_y + 30.0f;
    // The grid row of y: a screen position of 100 gives y = 130 and row 13. Both must advance
    // together, since the row ends the search.
    int row = int(object->y - object->draw_y + 20.0f) / COLL_CELL + 1;
    // Down through the obstacle the object is in...
    for (;;) {
        if (row > COLL_GRID_ROWS - 1)
            return false;
        if (!(coll_rect_solid(x, y + 2.0f, 20, 36) & COLL_TERRAIN_BIT) &&
            !coll_solidbox_hit_point(x + 20.0f, y + 20.0f, object))
            break;
        y += 10.0f;
        row++;
    }
    // ...then on down to the next ground.
    y += 10.0f;
    row++;
    for (; row <= COLL_GRID_ROWS - 1; row++, y += 10.0f)
        if (coll_rect_solid(x, y + 2.0f, 20, 2) & COLL_TERRAIN_BIT)
            return true;
    return false;
}

// Here x becomes the left margin and width the sum of both margins; y and height stay. With x 43,
// width 20 and terrain on both sides, f is 3, x becomes -3 and width 3 + 7 = 10, reaching the cell
// edges 40 and 70. With both sides open they become -10 and 20.
void coll_trim_box_to_tiles(CollTileBox* box)
{
    int32_t x = box->x, width = box->width;
    int32_t f = x % COLL_CELL;
    float probe_y = float(box->y + box->height / 2 - 1);
    if (coll_cell_at(float(x - COLL_CELL), probe_y) >= COLL_TERRAIN_BIT) {
        box->x = -f;
        box->width = f;
    } else {
        box->x = -COLL_CELL;
        box->width = COLL_CELL;
    }
    if (coll_cell_at(float(x + width + 9), probe_y) < COLL_TERRAIN_BIT)
        box->width += COLL_CELL;
    else if (f > 0)
        box->width += COLL_CELL - f;
}
