// Solid boxes: solid rectangles, optionally rotated about a pivot, that objects
// register for one frame, and the queries that walkers, the player and weighing
// platforms make against them. Registrations go into the current list while the
// queries read the list completed at the last turnover, so every object of a
// frame sees the same boxes whatever its update order. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SOLIDBOX_CAPACITY = 50,
    SOLIDBOX_KIND_SPECIAL = 11,  // the boxes coll_player_probe_special_boxes tests
};

// Edge codes of coll_player_solidbox_probe.
enum : int {
    SOLIDBOX_EDGE_NONE = 0,
    SOLIDBOX_EDGE_TOP = 1,
    SOLIDBOX_EDGE_RIGHT = 2,
    SOLIDBOX_EDGE_BOTTOM = 3,
    SOLIDBOX_EDGE_LEFT = 4,
};

struct SolidBox {
    float x, y;            // top-left of the unrotated box, screen point
    float width, height;
    float angle;           // degrees about (x + pivot_x, y + pivot_y)
    float pivot_x, pivot_y;
    float carry_x, carry_y;  // how far the box moved this frame
    int32_t kind;
    Task* owner;
};

// The shared result block of the queries (math_scratch), seen as 32-bit slots
// numbered from 0 and, from slot 96, pointer slots. Valid until the next query
// of any kind: the hit-box lists are published into the same block.
union CollSlot {
    float f;
    int32_t i;
};
struct CollQueryResult {
    CollSlot slot[64];  // slots 0..63
    int32_t word[32];   // slots 64..95: 64 the hit flag; the hit-box counts
    void* ref[16];      // slot 96 on: 96 the box owner; the hit-box lists
};
static_assert(sizeof(CollQueryResult) == 512, "the query results fill the shared block");

// Slots of the segment and ray queries, and of the point query.
enum : int {
    CQ_HIT_X = 0,
    CQ_HIT_Y = 1,
    CQ_CARRY_X = 2,  // while scanning, the angle of the box under test
    CQ_CARRY_Y = 3,
    CQ_ANGLE = 4,
    CQ_HIT_CORNERS = 5,  // C0 x, C0 y, ... C3 y in slots 5..12
    CQ_HIT_KIND = 32,
    CQ_POINT_CORNERS = 0,  // C0 x, C0 y, ... C3 y in slots 0..7
    CQ_POINT_LIST = 32,
    CQ_POINT_BOX = 33,
    CQ_POINT_KIND = 34,
    CQ_FLAG_WORD = 0,   // word[0], slot 64
    CQ_OWNER_REF = 0,   // ref[0], slot 96
};

extern SolidBox* solidbox_lists[2];
extern int32_t solidbox_counts[2];
extern uint8_t solidbox_index;      // the list registrations go into
extern SolidBox* solidbox_current;  // solidbox_lists[solidbox_index]

// The result block; math_scratch must exist.
CollQueryResult* coll_result();

// The two lists of 50 boxes, from the main heap at world set-up.
void solid_alloc_lists();
// Both lists empty.
void solid_clear_lists();
// Start-up state (lists forgotten, not freed), for tests.
void solid_reset();

// Turns the lists over: the queries now read the list just filled.
void coll_solidbox_begin_frame();
// Appends a box to the current list; a 51st box in one frame is dropped.
void coll_solidbox_add(float x, float y, float width, float height, float angle, float pivot_x, float pivot_y,
                       Task* owner, float carry_x, float carry_y, int32_t kind);

// The first box in list order that the segment from (x, y) over (dx, dy)
// crosses, not the nearest. When the querying object is the player, the box's
// owner gets the contact value in its box_contact. True on a hit.
bool coll_solidbox_hit_rect(float x, float y, float dx, float dy, Task* skip, int32_t contact);
bool coll_solidbox_hit_rect_any(float x, float y, float dx, float dy, Task* skip);
// The first box holding the point, edges included.
bool coll_solidbox_hit_point(float x, float y, Task* skip);

// The topmost crossing of the segment with any box edge (slots 0, 1, 64).
void coll_player_solidbox_side_probe(float x, float y, float dx, float dy, Task* skip);
// A ray against one box, its carry added to the direction: the edge code it leaves by.
int coll_player_solidbox_probe(int list, int box, float x, float y, float dx, float dy);
// The segment against the left (or right) edge of every kind-11 box; the last
// crossing in list order wins (slots 0, 1, 64).
void coll_player_probe_special_boxes(float x, float y, float dx, float dy, Task* skip, bool right_side);

// The player's feet on the line y (at most a pixel below it), its centre inside the span.
bool coll_player_on_span(float x, float y, float width);
// What stands on a weighing object's span: the player and the creature bodies of
// known weights.
float coll_player_on_object(Task* object, float x, float y, float width);
