/*
 * Answers short-range questions about the ground around an object and, in one case, moves it. Each
 * query takes its box from coll_object_box and tests areas near it against terrain, and the
 * look-ahead pair also against solid boxes. Only coll_vertical_probe writes to the object: it
 * changes y first and looks afterwards, so its result describes the new position. The queries
 * share no state and need no order among themselves.
 */
#include "world/walker.h"

#include "core/task.h"
#include "world/coll.h"
#include "world/objmove.h"
#include "world/solid.h"

namespace {

// Keeps only the terrain bit of the hit result. Extents may be negative: the rectangle then runs
// left or up from (x, y), which the look-ahead checks rely on.
bool coll_full_solid(float x, float y, int32_t extent_x, int32_t extent_y)
{
    return (coll_rect_hits_terrain(x, y, extent_x, extent_y) & COLL_TERRAIN_BIT) != 0;
}

// The probes of a 4-cell ladder strip at the box's top and 3 pixels above its
// bottom: its left column (code 1) under the left probe or its right column
// (code 4) under the right one.
bool coll_on_strip_edge(const CollBox& b)
{
    // With the centre at 100 the probes stand at x 81 and 113. One match at either height is
    // enough.
    float c1 = b.centre - 19.0f, c2 = c1 + 32.0f;
    return coll_cell_at(c1, b.top) == 1 || coll_cell_at(c2, b.top) == 4 || coll_cell_at(c1, b.bottom - 3.0f) == 1 ||
           coll_cell_at(c2, b.bottom - 3.0f) == 4;
}

}  // namespace

bool coll_lookahead_step(Task* object, bool rightward, float x_offset, float y_offset, int32_t width)
{
    // The height is 0 because only the base line matters; every probe below reaches upwards from
    // it.
    CollBox b = coll_object_box(object, x_offset, y_offset, float(width), 0.0f);
    float base = b.top;
    if (rightward) {
        if (b.right > 640.0f)
            return false;
        // The near zone must be clear before the far zone counts. With the right edge at 200,
        // solid boxes are probed at x 201, 211, 221 and 231 and terrain from 205 to 235; a step is
        // then looked for from 240 to 300.
        for (int k = 0; k <= 30; k += 10)
            if (coll_solidbox_hit_rect_any(b.right + 1.0f + float(k), base, 0.0f, -80.0f, object))
                return false;
        if (coll_full_solid(b.right + 5.0f, base, 30, -80))
            return false;
        for (int k = 40; k <= 100; k += 10)
            if (coll_solidbox_hit_rect_any(b.right + float(k), base, 0.0f, -40.0f, object))
                return true;
        return coll_full_solid(b.right + 40.0f, base, 60, -40);
    }
    // The mirror image: the probes walk left from the box's left edge, and the terrain rectangles
    // get negative widths.
    for (int k = 0; k <= 30; k += 10)
        if (coll_solidbox_hit_rect_any(b.left - 0.9f - float(k), base, 0.0f, -80.0f, object))
            return false;
    if (coll_full_solid(b.left - 5.0f, base, -30, -80))
        return false;
    for (int k = 40; k <= 100; k += 10)
        if (coll_solidbox_hit_rect_any(b.left - float(k), base, 0.0f, -40.0f, object))
            return true;
    return coll_full_solid(b.left - 40.0f, base, -60, -40);
}

bool coll_lookahead_drop(Task* object, bool rightward, float x_offset, float y_offset, int32_t width, int32_t height)
{
    CollBox b = coll_object_box(object, x_offset, y_offset, float(width), float(height));
    float feet = b.bottom;
    if (feet > 400.0f)
        return false;
    if (rightward) {
        if (b.right > 640.0f)
            return false;
        for (int k = 10; k <= 30; k += 10)
            if (coll_solidbox_hit_rect_any(b.right + 9.0f + float(k), feet, 0.0f, 60.0f, object))
                return false;
        if (coll_full_solid(b.right + 10.0f, feet, 40, 38))
            return false;
    } else {
        for (int k = 10; k <= 30; k += 10)
            if (coll_solidbox_hit_rect_any(b.left - 10.0f - float(k), feet, 0.0f, 60.0f, object))
                return false;
        if (coll_full_solid(b.left - 11.0f, feet, -39, 38))
            return false;
    }
    if (feet >= 460.0f)
        return false;
    // Ground to land on: a free band of 20 pixels directly above a solid one.
    bool free_above = false;
    // Scans terrain only, in a strip 80 pixels wide. free_above starts false, so a solid first
    // band is no landing: with the feet at 300, solid at 300, free at 320 and solid at 340 gives
    // true at 340.
    for (float y = feet; y < 460.0f; y += 20.0f) {
        bool solid = rightward ? coll_full_solid(b.right + 19.0f, y, 80, 20) : coll_full_solid(b.left - 100.0f, y, 80, 20);
        if (solid && free_above)
            return true;
        free_above = !solid;
    }
    return false;
}

int coll_vertical_probe(Task* object, bool downward, float distance, float x_offset, float y_offset, int32_t width,
                        int32_t height)
{
    // Reads the object's position at each call, so it has to be called again after y changes
    // wherever the box's top or bottom is still needed.
    auto box = [&] { return coll_object_box(object, x_offset, y_offset, float(width), float(height)); };
    if (downward) {
        object->y += distance;
        CollBox b = box();
        if (b.top > 440.0f) {
            // Puts the top back at exactly 440: a top of 446 takes 6 off y.
            object->y -= b.top - 440.0f;
            return COLL_VPROBE_HELD;
        }
        // The lowest 20 pixels are left out, since feet that sank into the floor are lifted out by
        // the floor distance below.
        if (coll_full_solid(b.left, b.top, width, height - 20))
            return COLL_VPROBE_STOPPED;
        float floor = coll_floor_distance(nullptr, object, x_offset, y_offset, width - 1, height);
        if (floor < 0.0f) {
            // A negative distance is the depth of the feet in the floor, so adding it lifts the
            // object: -6 raises it by 6 pixels.
            object->y += floor;
            b = box();
            bool walled = coll_full_solid(b.left - 20.0f, b.top, 18, height - 1) &&
                          coll_full_solid(b.right + 1.0f, b.top, 18, height - 1);
            return walled ? COLL_VPROBE_HELD : COLL_VPROBE_LANDED;
        }
        return coll_on_strip_edge(b) ? COLL_VPROBE_STOPPED : COLL_VPROBE_FALLING;
    }

    object->y -= distance;
    CollBox b = box();
    if (b.top < 0.0f) {
        // The top is negative here, so subtracting it moves the object down until the top is at 0.
        object->y -= b.top;
        return COLL_VPROBE_HELD;
    }
    int32_t half = height / 2;
    if (coll_full_solid(b.left, b.top - float(height) / 2.0f, width, half - 1)) {
        // Solid above the top: held when it is also solid around the top itself.
        bool above = coll_full_solid(b.left, b.top - 20.0f, width, 2) || coll_full_solid(b.left, b.top - 10.0f, width, 2);
        bool at = coll_full_solid(b.left, b.top + 2.0f, width, 2) && coll_full_solid(b.left, b.top + 12.0f, width, 2);
        // If only one of the two holds, control goes on to the whole-box test below, with y
        // unchanged.
        if (above && at)
            return COLL_VPROBE_HELD;
    } else if (coll_full_solid(b.left, b.top + float(half), width, 2) &&
               coll_full_solid(b.left, b.top + float(half) + 11.0f, width, 2)) {
        // The object's middle has reached a ledge: step up onto it.
        float ceiling = coll_ceiling_distance_at(width, object, x_offset, y_offset);
        if (ceiling > 0.0f) {
            object->y += ceiling;
            return COLL_VPROBE_HELD;
        }
        // Snaps y to a multiple of 20, then picks one of two heights: 137.5 becomes 120, and stays
        // there if terrain lies in the 5 pixels above the feet at that height, otherwise it
        // becomes 140. b.left is still valid because only y has changed.
        int32_t yi = int32_t(object->y);
        float grid = float(yi - yi % 20);
        object->y = grid;
        if (!coll_full_solid(b.left, grid - object->draw_y + y_offset + float(height), width, -5))
            object->y = grid + 20.0f;
        return COLL_VPROBE_LANDED;
    }
    if (coll_full_solid(b.left, b.top, width, height))
        return COLL_VPROBE_STOPPED;
    if (!coll_on_strip_edge(b))
        return COLL_VPROBE_FALLING;
    // Reached only on a ladder strip with no terrain in the box. A positive distance pushes the
    // object down, clear of the ceiling.
    float ceiling = coll_ceiling_distance(object, x_offset, y_offset, width - 1);
    if (ceiling > 0.0f) {
        object->y += ceiling;
        return COLL_VPROBE_HELD;
    }
    return COLL_VPROBE_STOPPED;
}

// Probes one point, 20 pixels left of the centre and 5 above the bottom, whichever way the object
// faces.
bool coll_area_one_at_feet_ahead(Task* object, float x_offset, float y_offset, int32_t width, int32_t height)
{
    CollBox b = coll_object_box(object, x_offset, y_offset, float(width), float(height));
    return coll_cell_at(b.centre - 20.0f, b.bottom - 5.0f) == 1;
}

// The same column as coll_area_one_at_feet_ahead, but 22 pixels under the box, so a strip that
// starts below the feet is found.
bool coll_area_one_below_ahead(Task* object, float x_offset, float y_offset, int32_t width, int32_t height)
{
    CollBox b = coll_object_box(object, x_offset, y_offset, float(width), float(height));
    return coll_cell_at(b.centre - 20.0f, b.bottom + 22.0f) == 1;
}
