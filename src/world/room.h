// Room loading and spawning: entering a field, loading a room into one of the
// two view buffers with its tile-layer planes and draw depths, showing one of
// its screens, and turning every map placement into a spawn gate that creates
// its object once the placement's flag conditions hold. Game thread only.
#pragma once
#include <cstdint>

#include "data/mapfile.h"
#include "core/task.h"
#include "render/texture.h"

struct FieldMap;
struct Placement;
struct Task;
struct WorldMap;

enum : int {
    ROOM_SCREEN_WIDTH = 640,
    ROOM_SCREEN_HEIGHT = 480,
    ROOM_FIRST_LAYER_DEPTH = -99,
    ROOM_LAYER_LIST = 6,
    ROOM_TILE_ANIMATOR_LIST = 9,
    ROOM_AREA_PICTURE_NAME_MAX = 16,
};

// Where a placement of an invalid place puts the player.
constexpr float ROOM_FALLBACK_X = 180.0f;
constexpr float ROOM_FALLBACK_Y = 152.0f;
// The scroll a view holds while its room's objects are created, so that none of
// them sees itself on screen during its creation.
constexpr float ROOM_SPAWN_SCROLL = 100000.0f;

// One of the two field buffers: the field whose tile pictures it holds (255 none).
struct FieldBuffer {
    uint8_t field;
    TextureRecord first_picture;
    TextureRecord second_picture;
};

extern FieldBuffer field_buffers[2];

// The priority list of an object type (spawn gate and object alike).
int16_t room_list_by_type(uint16_t type);
// Screen placements of these types are spawned with their room, into the room list.
bool room_type_is_resident(uint16_t type);
// The picture index of a field's graphics number, and the names of its two area
// pictures in the graphics set ("" for none).
int room_picture_index(uint8_t graphics);
void room_area_picture_names(int picture_index, char* first, char* second);
// Loads the two area pictures of a field into a field buffer.
void room_load_area_pictures(FieldBuffer* buffer, const FieldMap* field);

// The room of the active world, null when the world has no such room.
RoomMap* room_map(uint8_t field, uint8_t room);
// A place that can be entered: an existing screen of an existing room.
bool room_place_valid(const WorldMap* world, uint8_t field, uint8_t room, uint8_t screen);

void room_load_field(uint8_t field, uint8_t room, uint8_t screen, float x_offset, float y_offset);
void field_spawn_objects(uint8_t field, int field_list);
void room_load(uint8_t field, uint8_t room, uint8_t screen, float x_offset, float y_offset);
void room_reload_wrapped(uint8_t field, uint8_t room, uint8_t screen, float x_offset, float y_offset);
void room_spawn_objects(int view, uint8_t field, uint8_t room, uint8_t screen);
void room_spawn_overlay_objects(int view, uint8_t field, uint8_t room, uint8_t screen);
void room_spawn_screen_objects(int screen_list, uint8_t field, uint8_t room, uint8_t screen);
void room_swap_screen(uint8_t screen, uint8_t field, uint8_t room);

// The spawn gate of a placement (ints: condition count, parameter count;
// pointers: conditions, placement, creator, slot).
void room_spawn_gate_create(Task* gate);
bool room_spawn_gate_update(Task* gate);
bool room_spawn_conditions_hold(Task* gate);
void room_spawn_gate_release(Task* gate);

uint16_t room_screen_index(int view);
// The current screen's exit in direction 0 up, 1 right, 2 down, 3 left; 255s
// when there is no current screen.
void room_get_exit(uint8_t* field, uint8_t* room, uint8_t* screen, int direction);
void room_get_scroll(int view, float* x, float* y);
// A task's place on its view's screen: its room position less the view's scroll.
void room_screen_of(const Task* task, float* x, float* y);
void room_set_view_to_screen(uint8_t field, uint8_t room, uint8_t screen);
void room_layer_parallax(int view, int layer_width, int layer_height, float* fx, float* fy);
uint16_t world_screen_base_index(uint8_t field, uint8_t room, uint8_t screen);

// One tile-layer object per plane of the room's layers on list 6, from the back,
// depths from -99 in steps of 2, the object depth base after the main layer's
// planes and 10 depths kept for objects; ints (header, depth, layer size, main
// layer size, view, field buffer, number). The foreground depth is set only
// when asked.
void room_create_plane_objects(const RoomMap& r, TaskFn creator, int32_t header, int32_t number, bool set_foreground);

// The animated-tile lists of a field back to their first frame.
void room_reset_anim_lists(FieldMap* field);
// A cell of a room's collision map; 0 outside it. Inline: every terrain lookup reads one.
inline uint8_t room_map_cell(const RoomMap* room, int column, int row)
{
    if (!room || !room->cells || column < 0 || row < 0 || column >= room->coll_width || row >= room->coll_height)
        return 0;
    return room->cells[size_t(row) * room->coll_width + size_t(column)];
}

void room_init_tile_sprite(SpriteRecord* sprite, int field_buffer);
void room_init_tile_sprite2(SpriteRecord* sprite, int field_buffer);

// Start-up state of the field buffers (pictures forgotten, not released), for tests.
void room_reset();
