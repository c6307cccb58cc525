// Object distances and movement against terrain: how far the floor lies below an
// object's collision box, the ceiling above it and a wall beside it, over the
// terrain cells and the previous frame's solid boxes, and the sideways move that
// walks slopes, stops at walls and ledges and rides moving boxes. Creatures,
// gimmicks, effects and guardians use these; the player has probes of its own.
// Game thread only.
//
// Every distance is the surface coordinate minus the box edge, so adding it to
// the object's coordinate resolves a penetration.
#pragma once
#include <cstdint>

struct Task;

// Distances reported when no surface is found.
constexpr float COLL_FLOOR_NONE = 20.0f;      // no terrain within 20 pixels below
constexpr float COLL_FLOOR_ASIDE = 10.0f;     // terrain in that strip, none under the probes
constexpr float COLL_CEILING_NONE = -10.0f;
constexpr float COLL_WALL_NONE_RIGHT = 10.0f;
constexpr float COLL_WALL_NONE_LEFT = -10.0f;

// Results of coll_move.
enum : uint8_t {
    COLL_MOVE_FREE = 0,
    COLL_MOVE_BLOCKED = 1,  // held at the screen edge, pushed out of a wall, or a step of 10 or more
    COLL_MOVE_LEDGE = 2,    // stopped before a ledge, or no floor within 10 (careful mode)
};

// An object's collision box as screen points: its position less its view's
// scroll (draw_x, draw_y) plus the box offsets.
struct CollBox {
    float left, top, right, bottom, centre;
};
CollBox coll_object_box(const Task* object, float x_offset, float y_offset, float width, float height);

// floor10(v): the top or left edge of the 10-pixel cell holding v.
float coll_floor10(float v);

// A skip owner of null means the object itself.
float coll_floor_distance(Task* skip, Task* object, float x_offset, float y_offset, int32_t width, int32_t height);
float coll_floor_distance_at(int32_t height, int32_t width, Task* object, float x_offset, float y_offset);
// Pushes the object down with a box that moves down into its head.
float coll_ceiling_distance(Task* object, float x_offset, float y_offset, int32_t width);
float coll_ceiling_distance_at(int32_t width, Task* object, float x_offset, float y_offset);
float coll_wall_distance(Task* skip, Task* object, float x_offset, float y_offset, uint8_t rightward, int32_t width,
                         int32_t height);

// Moves the object by distance (0 or more) to the right or left and resolves it
// against terrain and solid boxes; x and y change in place.
uint8_t coll_move(Task* object, uint8_t rightward, float distance, float x_offset, float y_offset, float width,
                  float height, uint8_t push_out, uint8_t careful);
uint8_t coll_move_simple(uint8_t rightward, Task* object, float distance, float x_offset, float y_offset,
                         float width, float height);
// Lifts an object whose bottom sank into a solid box onto it.
void coll_snap_onto_solidbox(Task* object, float x_offset, float y_offset, float width, float height);
// Moves an object sideways with the solid boxes that move against it.
void coll_push_out_solidboxes(Task* object, float x_offset, float y_offset, float width, float height);
// Whether ground lies below the obstacle a 40-pixel-wide object is in.
bool coll_find_ground_below(Task* object);

// A box becomes its horizontal margins against the terrain cells beside it.
struct CollTileBox {
    int32_t x, y, width, height;
};
void coll_trim_box_to_tiles(CollTileBox* box);
