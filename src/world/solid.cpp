#include "world/solid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "objects/object_types.h"
#include "world/player_record.h"
#include "world/hitbox.h"

SolidBox* solidbox_lists[2] = {};
int32_t solidbox_counts[2] = {};
uint8_t solidbox_index = 0;
SolidBox* solidbox_current = nullptr;

namespace {

// Corner pairs of the edges in the order they are tested: top, left, right, bottom.
constexpr int solid_edges[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
// The edge codes of the ray test, in that order.
constexpr int solid_edge_codes[4] = {SOLIDBOX_EDGE_TOP, SOLIDBOX_EDGE_LEFT, SOLIDBOX_EDGE_RIGHT,
                                     SOLIDBOX_EDGE_BOTTOM};

// The list the queries read: the one completed at the last turnover.
struct SolidView {
    const SolidBox* boxes;
    int count;
    int index;  // of the list
};

SolidView solid_read_list()
{
    int list = solidbox_index ^ 1;
    const SolidBox* boxes = solidbox_lists[list];
    return {boxes, boxes ? solidbox_counts[list] : 0, list};
}

// The box's corners C0..C3 through its rotation about the pivot.
void solid_corners(const SolidBox& b, Vec3 corners[4])
{
    math_set_rotation_about(b.angle, b.x + b.pivot_x, b.y + b.pivot_y);
    Vec3 points[4] = {{b.x, b.y, 1}, {b.x + b.width, b.y, 1}, {b.x, b.y + b.height, 1},
                      {b.x + b.width, b.y + b.height, 1}};
    for (int i = 0; i < 4; i++)
        math_transform_point(&points[i], &corners[i]);
}

// A box's corners as solid_corners makes them, with the matrix it leaves behind
// and their bounds. Every query of a frame turns the same boxes, many queries a
// frame: each list slot keeps what it last computed with the geometry it came
// from, and computes again only for other geometry.
struct SolidShape {
    uint32_t geometry[7];  // the bits of x, y, width, height, angle, pivot_x, pivot_y
    bool made;
    Vec3 corners[4];
    Mat3 matrix;
    MathPivot pivot;
    float min_x, min_y, max_x, max_y;
};
SolidShape solid_shapes[2][SOLIDBOX_CAPACITY];

static_assert(offsetof(SolidBox, pivot_y) - offsetof(SolidBox, x) == 6 * sizeof(float),
              "the geometry is seven floats in a row");

const SolidShape& solid_shape(const SolidBox& b, int list, int index)
{
    SolidShape& s = solid_shapes[list][index];
    uint32_t geometry[7];
    std::memcpy(geometry, &b.x, sizeof geometry);
    bool same = s.made;
    for (int k = 0; k < 7 && same; k++)
        same = geometry[k] == s.geometry[k];
    if (same)
        return s;
    std::memcpy(s.geometry, geometry, sizeof geometry);
    solid_corners(b, s.corners);
    s.matrix = math_matrix;
    s.pivot = math_pivot;
    s.min_x = s.max_x = s.corners[0].x;
    s.min_y = s.max_y = s.corners[0].y;
    for (const Vec3& c : s.corners) {
        s.min_x = std::min(s.min_x, c.x);
        s.max_x = std::max(s.max_x, c.x);
        s.min_y = std::min(s.min_y, c.y);
        s.max_y = std::max(s.max_y, c.y);
    }
    s.made = true;
    return s;
}

// The rotation the last shape taken would have left, as turning its corners did.
void solid_leave_matrix(const SolidShape* last)
{
    if (!last)
        return;
    math_matrix = last->matrix;
    math_pivot = last->pivot;
}

// True when no edge of the shape can cross the segment (x0, y0)-(x1, y1): the
// segment's bounds lie clear of the corners' bounds. A crossing's point lies on
// both within the rounding of its arithmetic, which the margin covers many times
// over; any NaN or infinity compares false and leaves the edges to be tried.
bool solid_clear_of_segment(const SolidShape& s, float x0, float y0, float x1, float y1)
{
    const float size = std::max({std::fabs(s.min_x), std::fabs(s.max_x), std::fabs(s.min_y), std::fabs(s.max_y),
                                 std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
    const float margin = 1.0f + size * 1e-5f;
    return std::max(x0, x1) < s.min_x - margin || std::min(x0, x1) > s.max_x + margin ||
           std::max(y0, y1) < s.min_y - margin || std::min(y0, y1) > s.max_y + margin;
}

// True when the point test (math_point_between over the corners) must fail: the
// shape is an upright rectangle of some size, where the test's four half-planes
// are its sides, and the point lies more than a pixel outside. Only there: a
// turned, thin or far-off box keeps the test itself.
bool solid_clear_of_point(const SolidShape& s, float x, float y)
{
    const Vec3* c = s.corners;
    constexpr float FAR = 1e6f;
    const bool upright = c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x &&
                         c[1].x - c[0].x >= 0.5f && c[2].y - c[0].y >= 0.5f;
    const bool near = std::fabs(c[0].x) <= FAR && std::fabs(c[3].x) <= FAR && std::fabs(c[0].y) <= FAR &&
                      std::fabs(c[3].y) <= FAR && std::fabs(x) <= FAR && std::fabs(y) <= FAR;
    return upright && near &&
           (x < c[0].x - 1.0f || x > c[1].x + 1.0f || y < c[0].y - 1.0f || y > c[2].y + 1.0f);
}

// Where the segment (x0, y0)-(x1, y1) crosses the edge a-b.
bool solid_cross(Vec3 a, Vec3 b, float x0, float y0, float x1, float y1, Vec3* hit)
{
    *hit = {0, 0, 0};
    math_segment_intersect(hit, a.x, a.y, b.x, b.y, x0, y0, x1, y1);
    return hit->z != 0.0f;
}

// The point and flag that the topmost-crossing and kind-11 probes publish.
void solid_publish_point(bool found, Vec3 point)
{
    CollQueryResult* r = coll_result();
    if (found) {
        r->slot[CQ_HIT_X].f = point.x;
        r->slot[CQ_HIT_Y].f = point.y;
    }
    r->word[CQ_FLAG_WORD] = found ? 1 : 0;
}

}  // namespace

CollQueryResult* coll_result()
{
    return static_cast<CollQueryResult*>(math_scratch);
}

void solid_alloc_lists()
{
    for (int i = 0; i < 2; i++)
        solidbox_lists[i] = static_cast<SolidBox*>(heap_alloc(main_heap, sizeof(SolidBox) * SOLIDBOX_CAPACITY));
    solidbox_current = solidbox_lists[solidbox_index];
    solid_clear_lists();
}

void solid_clear_lists()
{
    solidbox_counts[0] = solidbox_counts[1] = 0;
}

void solid_reset()
{
    solidbox_lists[0] = solidbox_lists[1] = nullptr;
    solidbox_counts[0] = solidbox_counts[1] = 0;
    solidbox_index = 0;
    solidbox_current = nullptr;
}

void coll_solidbox_begin_frame()
{
    solidbox_index ^= 1;
    solidbox_counts[solidbox_index] = 0;
    solidbox_current = solidbox_lists[solidbox_index];
}

void coll_solidbox_add(float x, float y, float width, float height, float angle, float pivot_x, float pivot_y,
                       Task* owner, float carry_x, float carry_y, int32_t kind)
{
    int32_t& count = solidbox_counts[solidbox_index];
    if (!solidbox_current || count >= SOLIDBOX_CAPACITY)
        return;
    solidbox_current[count++] = {x, y, width, height, angle, pivot_x, pivot_y, carry_x, carry_y, kind, owner};
}

bool coll_solidbox_hit_rect(float x, float y, float dx, float dy, Task* skip, int32_t contact)
{
    CollQueryResult* r = coll_result();
    SolidView list = solid_read_list();
    const SolidShape* last = nullptr;
    for (int i = 0; i < list.count; i++) {
        const SolidBox& b = list.boxes[i];
        if (b.owner == skip)
            continue;
        r->slot[CQ_CARRY_X].f = b.angle;
        const SolidShape& shape = solid_shape(b, list.index, i);
        last = &shape;
        if (solid_clear_of_segment(shape, x, y, x + dx, y + dy))
            continue;
        const Vec3* c = shape.corners;
        for (const auto& edge : solid_edges) {
            Vec3 hit;
            if (!solid_cross(c[edge[0]], c[edge[1]], x, y, x + dx, y + dy, &hit))
                continue;
            r->slot[CQ_HIT_X].f = hit.x;
            r->slot[CQ_HIT_Y].f = hit.y;
            r->slot[CQ_CARRY_X].f = b.carry_x;
            r->slot[CQ_CARRY_Y].f = b.carry_y;
            r->slot[CQ_ANGLE].f = b.angle;
            for (int k = 0; k < 4; k++) {
                r->slot[CQ_HIT_CORNERS + 2 * k].f = c[k].x;
                r->slot[CQ_HIT_CORNERS + 2 * k + 1].f = c[k].y;
            }
            r->slot[CQ_HIT_KIND].i = b.kind;
            r->ref[CQ_OWNER_REF] = b.owner;
            r->word[CQ_FLAG_WORD] = 1;
            if (solid_is_player(skip) && b.owner)
                b.owner->box_contact = contact;
            solid_leave_matrix(last);
            return true;
        }
    }
    solid_leave_matrix(last);
    r->word[CQ_FLAG_WORD] = 0;
    return false;
}

bool coll_solidbox_hit_rect_any(float x, float y, float dx, float dy, Task* skip)
{
    return coll_solidbox_hit_rect(x, y, dx, dy, skip, 0);
}

bool coll_solidbox_hit_point(float x, float y, Task* skip)
{
    CollQueryResult* r = coll_result();
    r->word[CQ_FLAG_WORD] = 0;
    SolidView list = solid_read_list();
    Vec3 point = {x, y, 0};
    const SolidShape* last = nullptr;
    for (int i = 0; i < list.count; i++) {
        const SolidBox& b = list.boxes[i];
        if (b.owner == skip)
            continue;
        r->ref[CQ_OWNER_REF] = b.owner;
        const SolidShape& shape = solid_shape(b, list.index, i);
        last = &shape;
        if (solid_clear_of_point(shape, x, y))
            continue;
        Vec3 c[4];
        // Each corner pair is compared in the plane, as points.
        for (int k = 0; k < 4; k++)
            c[k] = {shape.corners[k].x, shape.corners[k].y, 0};
        if (!math_point_between(c[0], c[1], c[2], c[3], point))
            continue;
        for (int k = 0; k < 4; k++) {
            r->slot[CQ_POINT_CORNERS + 2 * k].f = c[k].x;
            r->slot[CQ_POINT_CORNERS + 2 * k + 1].f = c[k].y;
        }
        r->slot[CQ_POINT_LIST].i = solidbox_index ^ 1;
        r->slot[CQ_POINT_BOX].i = i;
        r->slot[CQ_POINT_KIND].i = b.kind;
        r->word[CQ_FLAG_WORD] = 1;
        solid_leave_matrix(last);
        return true;
    }
    solid_leave_matrix(last);
    return false;
}

void coll_player_solidbox_side_probe(float x, float y, float dx, float dy, Task* skip)
{
    SolidView list = solid_read_list();
    float best_y = 10000.0f;
    bool found = false;
    Vec3 best = {0, 0, 0};
    const SolidShape* last = nullptr;
    for (int i = 0; i < list.count; i++) {
        const SolidBox& b = list.boxes[i];
        if (b.owner == skip)
            continue;
        const SolidShape& shape = solid_shape(b, list.index, i);
        last = &shape;
        if (solid_clear_of_segment(shape, x, y, x + dx, y + dy))
            continue;
        const Vec3* c = shape.corners;
        for (const auto& edge : solid_edges) {
            Vec3 hit;
            if (solid_cross(c[edge[0]], c[edge[1]], x, y, x + dx, y + dy, &hit) && hit.y < best_y) {
                best_y = hit.y;
                best = hit;
                found = true;
            }
        }
    }
    solid_leave_matrix(last);
    solid_publish_point(found, best);
}

int coll_player_solidbox_probe(int list, int box, float x, float y, float dx, float dy)
{
    CollQueryResult* r = coll_result();
    r->word[CQ_FLAG_WORD] = 0;
    // The indices come from a point query's results; anything else names no box.
    if (list < 0 || list > 1 || box < 0 || box >= SOLIDBOX_CAPACITY || !solidbox_lists[list])
        return SOLIDBOX_EDGE_NONE;
    const SolidBox& b = solidbox_lists[list][box];
    float x1 = x + (dx + b.carry_x) * 10000.0f;
    float y1 = y + (dy + b.carry_y) * 10000.0f;
    const SolidShape& shape = solid_shape(b, list, box);
    solid_leave_matrix(&shape);
    const Vec3* c = shape.corners;
    for (int e = 0; e < 4; e++) {
        Vec3 hit;
        if (!solid_cross(c[solid_edges[e][0]], c[solid_edges[e][1]], x, y, x1, y1, &hit))
            continue;
        r->slot[CQ_HIT_X].f = hit.x;
        r->slot[CQ_HIT_Y].f = hit.y;
        r->slot[CQ_CARRY_X].f = b.carry_x;
        r->slot[CQ_CARRY_Y].f = b.carry_y;
        r->ref[CQ_OWNER_REF] = b.owner;
        r->word[CQ_FLAG_WORD] = 1;
        return solid_edge_codes[e];
    }
    return SOLIDBOX_EDGE_NONE;
}

void coll_player_probe_special_boxes(float x, float y, float dx, float dy, Task* skip, bool right_side)
{
    SolidView list = solid_read_list();
    bool found = false;
    Vec3 last = {0, 0, 0};
    for (int i = 0; i < list.count; i++) {
        const SolidBox& b = list.boxes[i];
        if (b.kind != SOLIDBOX_KIND_SPECIAL || b.owner == skip)
            continue;
        float ex = right_side ? b.x + b.width : b.x;
        Vec3 hit;
        if (solid_cross({ex, b.y, 1}, {ex, b.y + b.height, 1}, x, y, x + dx, y + dy, &hit)) {
            last = hit;
            found = true;
        }
    }
    solid_publish_point(found, last);
}

bool coll_player_on_span(float x, float y, float width)
{
    if (!player_task)
        return false;
    float below = y - player_task->y;
    float inside = player_task->x + 20.0f - x;
    return below > 47.0f && below <= 48.0f && inside > 0.0f && inside < width;
}

float coll_player_on_object(Task* object, float x, float y, float width)
{
    float span_x = x - 10.0f, span_y = y - 1.0f, span_w = width + 29.0f, span_h = 2.0f;
    float load = 0.0f;
    if (player_task && (coll_player_on_span(x - 10.0f, y, width + 29.0f) || object->box_contact >= 2)) {
        float v = player_state.last_dy;
        load += 10.0f * (1.0f + (v > 0.0f ? v : 0.0f));
    }
    const HitBox* bodies = hitbox_arrays[HITBOX_CREATURE_BODY];
    for (int i = 0; bodies && i < hitbox_counts[HITBOX_CREATURE_BODY]; i++) {
        const HitBox& box = bodies[i];
        if (box.owner == object || !box.owner)
            continue;
        float w = solid_body_weight(box.owner);
        if (w == 0.0f)
            continue;
        float s = box.owner->floats[3] > 0.0f ? box.owner->floats[3] : 0.0f;
        if (math_rects_overlap(box.x, box.y, box.width, box.height, span_x, span_y, span_w, span_h))
            load += w * (1.0f + s);
    }
    return load;
}
