/*
 * Turns loaded map data into a running room. room_load_field picks a field buffer and spawns the
 * field's objects, then room_load_into_view flips the view buffer, builds the tile planes and
 * spawns the placements of the room and of one screen; room_swap_screen redoes only the screen's
 * part. A placement first becomes a gate task, which hands its slot to the real object when its
 * flag conditions hold. The field, view and screen-list indexes must flip before their new side is
 * filled. Arguments reach a new task through the push calls, so pushes that no task takes have to
 * be cleared.
 */
#include "world/room.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/task.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/mapfile.h"
#include "platform/files.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "objects/object_types.h"
#include "world/overlay.h"
#include "world/player_record.h"
#include "world/room_layer.h"
#include "world/slot.h"
#include "world/world.h"

// No valid place uses WORLD_NONE, so the first field entered into either buffer fails the match in
// room_load_field and loads its pictures.
FieldBuffer field_buffers[2] = {{WORLD_NONE, {}, {}}, {WORLD_NONE, {}, {}}};

namespace {

// Priority lists of the object types that are not on list 16.
struct TypeList {
    int16_t list;
    std::initializer_list<uint16_t> types;
};
// Searched from the top, first match wins: type 146 gives list 2, while type 77 stands in no row
// and gets ROOM_DEFAULT_LIST.
const TypeList room_type_lists[] = {
    {0, {189, 196}},
    {2, {146, 188}},
    {3, {0, 7, 12, 14, 15, 17, 48, 51, 64, 147, 165, 170, 171, 176, 179, 186, 187}},
    {4, {70, 78, 113, 152, 154, 160, 161, 168, 169, 172, 185}},
    {13, {97}},
    {59, {20, 190, 193}},
};
constexpr int16_t ROOM_DEFAULT_LIST = 16;
// room_spawn_objects takes the screen placements of these types and room_spawn_screen_objects
// skips them. Both ask room_type_is_resident, so no placement is spawned by the two of them at
// once.
constexpr uint16_t room_resident_types[] = {12, 77, 95, 113, 146};

FieldMap* room_field(const WorldMap* world, uint8_t field)
{
    return world->fields && field < world->field_count ? &world->fields[field] : nullptr;
}

ScreenMap* room_screen(RoomMap* room, uint8_t screen)
{
    return room && room->screens && screen < room->screen_count ? &room->screens[screen] : nullptr;
}

// Pushes what a spawn gate needs of a placement. An object type the table does
// not hold is skipped (its arguments dropped).
bool room_push_placement(Placement* p)
{
    if (p->type >= OBJECT_TYPE_COUNT) {
        slot_clear_args();
        return false;
    }
    // The push order is the gate's argument layout: ints 0 and 1, then pointers 0 to 2, must match
    // the GATE_ constants that the gate reads them by.
    task_push_int(p->cond_count);
    task_push_int(p->param_count);
    task_push_ptr(p->conds);
    task_push_ptr(p);
    task_push_ptr(reinterpret_cast<void*>(object_type_table[p->type]));
    // Room pixels; the spawn origin stays as it was.
    task_spawn_pos.x = p->x;
    task_spawn_pos.y = p->y;
    return true;
}

// Enters field 1, room 2, screen 1 after an invalid target; false when even that
// place does not exist in the active world.
bool room_fallback_place(uint8_t& field, uint8_t& room, uint8_t& screen)
{
    // The references overwrite the caller's target, so room_load_field carries on as if the start
    // place had been asked for.
    field = WORLD_START_FIELD;
    room = WORLD_START_ROOM;
    screen = WORLD_START_SCREEN;
    if (player_task) {
        player_task->x = ROOM_FALLBACK_X;
        player_task->y = ROOM_FALLBACK_Y;
    }
    // Makes the caller's comparison with cur_field see a change, so the field buffer flips even
    // when the start field was already the current one.
    cur_field = WORLD_NONE;
    if (room_place_valid(world_active(), field, room, screen))
        return true;
    std::fprintf(stderr, "world: the world has no field %d, room %d, screen %d to fall back to\n", field, room,
                 screen);
    return false;
}

// room_load and room_reload_wrapped: the room into the other view buffer, then
// its objects and the screen's.
void room_load_into_view(uint8_t field, uint8_t room, uint8_t screen, float x_offset, float y_offset, bool wrapped)
{
    // An invalid place goes back through room_load_field, which swaps in the start place and loads
    // that. This cannot loop: the start place is checked before it is used, and if it is missing
    // nothing is loaded.
    if (!room_place_valid(world_active(), field, room, screen)) {
        room_load_field(WORLD_NONE, WORLD_NONE, WORLD_NONE, 0.0f, 0.0f);
        return;
    }
    RoomMap& r = *room_map(field, room);
    // A wrapped reload keeps the overlay counter, the room flags and cur_room; a normal load
    // starts them afresh.
    if (!wrapped) {
        room_overlay_counter = 0;
        flag_clear_range(FLAG_ROOM_FIRST, FLAG_ROOM_END);
    }
    // The other view record keeps its size and scroll, so tasks still carrying the old view number
    // are placed as before.
    view_index ^= 1;
    // The player stands in the room just loaded.
    player_state.view = view_index;
    ViewRecord& v = view_records[view_index];
    const MapLayer& main = r.layers[r.main_layer];
    v.fog_markers[0] = v.fog_markers[1] = 0;
    v.room_width = float(main.width);
    v.room_height = float(main.height);
    v.screens_across = uint16_t(main.width / MAP_SCREEN_TILES_X);
    v.screens_down = uint16_t(main.height / MAP_SCREEN_TILES_Y);
    // Screens are numbered row by row: screen 5 in a room 3 screens across gives 5 % 3 = 2 and 5 /
    // 3 = 1, a scroll of 1280, 480.
    v.scroll_x = float(screen % v.screens_across * ROOM_SCREEN_WIDTH);
    v.scroll_y = float(screen / v.screens_across * ROOM_SCREEN_HEIGHT);
    // A positive offset only picks the side, its size is not used: the view starts just past the
    // room's last column, at 1920 for 3 screens. A negative one is added, so -640 from screen 0
    // starts one screen before the room.
    if (x_offset > 0.0f)
        v.scroll_x = float(v.screens_across * ROOM_SCREEN_WIDTH);
    else
        v.scroll_x += x_offset;
    if (y_offset > 0.0f)
        v.scroll_y = float(v.screens_down * ROOM_SCREEN_HEIGHT);
    else
        v.scroll_y += y_offset;

    // The view record must be filled by now: room_layer_create works out its parallax from the
    // room size stored there.
    room_create_plane_objects(r, room_layer_create, r.header, field, true);

    if (wrapped) {
        flag_words[4] |= FW4_ROOM_RELOADED;
    } else {
        flag_words[0] |= FW0_ROOM_LOADED;
        cur_room = room;
    }
    cur_screen = screen;

    // Kept aside and put back after the last spawn. A gate whose conditions already hold creates
    // its object straight from its own creation, so the parked scroll has to be in place before
    // the first one.
    const float scroll_x = v.scroll_x, scroll_y = v.scroll_y;
    v.scroll_x = v.scroll_y = ROOM_SPAWN_SCROLL;
    if (wrapped)
        room_spawn_overlay_objects(view_index, field, room, screen);
    else
        room_spawn_objects(view_index, field, room, screen);
    // Cleared before the screen's gates are spawned, so they start from clean screen flags instead
    // of those left by the screen before.
    flag_clear_range(FLAG_SCREEN_FIRST, FLAG_SCREEN_END);
    screen_list_index ^= 1;
    room_spawn_screen_objects(screen_list_index, field, room, screen);
    v.scroll_x = scroll_x;
    v.scroll_y = scroll_y;
}

}  // namespace

// ---- tables ----

int16_t room_list_by_type(uint16_t type)
{
    for (const TypeList& tl : room_type_lists)
        for (uint16_t t : tl.types)
            if (t == type)
                return tl.list;
    return ROOM_DEFAULT_LIST;
}

bool room_type_is_resident(uint16_t type)
{
    for (uint16_t t : room_resident_types)
        if (t == type)
            return true;
    return false;
}

int room_picture_index(uint8_t graphics)
{
    // Graphics 0 and 2 share index 0, 1 and 3 share index 1, and from there the index runs two
    // behind: 20 gives 18.
    return graphics <= 1 ? graphics : graphics - 2;
}

void room_area_picture_names(int picture_index, char* first, char* second)
{
    // Both names start empty, so an index that matches no branch reports no pictures. Each buffer
    // must have room for ROOM_AREA_PICTURE_NAME_MAX characters.
    first[0] = second[0] = '\0';
    const int n = ROOM_AREA_PICTURE_NAME_MAX;
    // Index 7 gives map07_1.png and eveg07.png. The later branches break this pairing: 30 and 31
    // share map19_1.png but take eveg19.png and eveg20.png.
    if (picture_index >= 0 && picture_index <= 17) {
        std::snprintf(first, n, "map%02d_1.png", picture_index);
        std::snprintf(second, n, "eveg%02d.png", picture_index);
    } else if (picture_index == 29) {
        std::snprintf(first, n, "map18_1.png");
        std::snprintf(second, n, "eveg01.png");
    } else if (picture_index == 30 || picture_index == 31) {
        std::snprintf(first, n, "map19_1.png");
        std::snprintf(second, n, "eveg%02d.png", picture_index == 30 ? 19 : 20);
    }
    // 18..28, and graphics numbers past the table's end: no pictures.
}

// A "list.dat" path of the pack, loaded from the data tree; an empty record when
// there is none.
static void room_load_pack_picture(TextureRecord* record, char** column, int picture_index)
{
    // An index past the end of the pack's list falls back to its first entry: with 10 entries,
    // index 12 uses entry 0.
    const char* path = data_list_count ? column[picture_index < data_list_count ? picture_index : 0] : nullptr;
    std::string host;
    if (path && files_data_path(path, host))
        tex_load_path(record, host.c_str());
    else
        tex_release(record);
}

void room_load_area_pictures(FieldBuffer* buffer, const FieldMap* field)
{
    int index = room_picture_index(field->graphics);
    // With a pack active its list decides alone; the built-in names are not tried, even when the
    // pack has no picture for this index.
    if (extra_pack_active) {
        room_load_pack_picture(&buffer->first_picture, data_list_first, index);
        room_load_pack_picture(&buffer->second_picture, data_list_second, index);
        return;
    }
    char first[ROOM_AREA_PICTURE_NAME_MAX], second[ROOM_AREA_PICTURE_NAME_MAX];
    room_area_picture_names(index, first, second);
    TextureRecord* records[] = {&buffer->first_picture, &buffer->second_picture};
    const char* names[] = {first, second};
    // A missing name releases the record, or the buffer would go on showing the picture of the
    // field it held before.
    for (int i = 0; i < 2; i++) {
        if (names[i][0])
            tex_load_data_file(records[i], names[i]);
        else
            tex_release(records[i]);
    }
}

// ---- places ----

RoomMap* room_map(uint8_t field, uint8_t room)
{
    FieldMap* f = room_field(world_active(), field);
    return f && f->rooms && room < f->room_count ? &f->rooms[room] : nullptr;
}

bool room_place_valid(const WorldMap* world, uint8_t field, uint8_t room, uint8_t screen)
{
    // WORLD_NONE is what room_get_exit reports for no exit, so it is refused before the counts are
    // looked at.
    if (field == WORLD_NONE || room == WORLD_NONE || screen == WORLD_NONE)
        return false;
    FieldMap* f = room_field(world, field);
    // Exits and warps come from the map data: a field, room or screen past what
    // was loaded is as invalid as one of 255.
    if (!f || !f->rooms || room >= f->room_count)
        return false;
    const RoomMap& r = f->rooms[room];
    // The main layer is part of the test because room loading reads its size without checking
    // again.
    return r.screens && screen < r.screen_count && r.layers && r.main_layer < r.layer_count;
}

// ---- entering ----

void room_reset_anim_lists(FieldMap* field)
{
    for (uint32_t i = 0; field && field->anims && i < field->anim_count; i++) {
        AnimTileList& list = field->anims[i];
        if (!list.frames)
            continue;
        list.cur_frame = 0;
        // The top five bits of the 16-bit frame word, times 4, are the time and the low 11 bits
        // the tile: 0x1805 gives time 12 and tile 5.
        list.next_time = (list.frames[0] >> 9) & 0x7C;
        list.anim_tile = list.frames[0] & 0x7FF;
    }
}

void room_load_field(uint8_t field, uint8_t room, uint8_t screen, float x_offset, float y_offset)
{
    if (!room_place_valid(world_active(), field, room, screen)) {
        if (!room_fallback_place(field, room, screen))
            return;
        // The offsets belonged to the refused target; the start screen is shown without any.
        x_offset = y_offset = 0.0f;
    }
    FieldMap* f = &world_active()->fields[field];
    // Entering the field that is already current skips only the buffer flip and the pictures; its
    // objects are spawned and its room loaded all the same.
    if (field != cur_field) {
        field_buffer_index ^= 1;
        FieldBuffer& buffer = field_buffers[field_buffer_index];
        // Pictures are loaded only when the buffer held another field, so walking
        // back and forth between two fields reuses both buffers.
        if (buffer.field != field) {
            buffer.field = field;
            room_load_area_pictures(&buffer, f);
        }
    }
    flag_words[0] |= FW0_FIELD_ENTERED;
    cur_field = field;
    field_spawn_objects(field, field_buffer_index);
    room_reset_anim_lists(f);
    room_load(field, room, screen, x_offset, y_offset);
}

void field_spawn_objects(uint8_t field, int field_list)
{
    FieldMap* f = room_field(world_active(), field);
    if (!f)
        return;
    // This int is the tile animator's argument; the placements below push their own set.
    task_push_int(field);
    slot_spawn_field(ROOM_TILE_ANIMATOR_LIST, room_tile_animator_create, field_list, nullptr);
    for (uint32_t i = 0; f->placements && i < f->placement_count; i++) {
        Placement* p = &f->placements[i];
        if (room_push_placement(p))
            slot_spawn_field(room_list_by_type(p->type), room_spawn_gate_create, field_list, p);
    }
}

void room_load(uint8_t field, uint8_t room, uint8_t screen, float x_offset, float y_offset)
{
    room_load_into_view(field, room, screen, x_offset, y_offset, false);
}

void room_reload_wrapped(uint8_t field, uint8_t room, uint8_t screen, float x_offset, float y_offset)
{
    room_load_into_view(field, room, screen, x_offset, y_offset, true);
}

// The room-wide placements into room list `view`; with overlays_only, only
// those whose type is created as a room overlay spawner.
static void room_spawn_room_wide(RoomMap* r, int view, uint8_t field, uint8_t room, uint8_t screen,
                                 bool overlays_only)
{
    for (uint32_t i = 0; r->placements && i < r->placement_count; i++) {
        Placement* p = &r->placements[i];
        // The bound is tested before the table is read. The match is by creator function, not type
        // number, so any type sharing the overlay's creator passes too.
        if (overlays_only && (p->type >= OBJECT_TYPE_COUNT ||
                              object_type_table[p->type] != object_type_table[OBJECT_TYPE_ROOM_OVERLAY]))
            continue;
        if (room_push_placement(p))
            slot_spawn_room_placement(view, room_list_by_type(p->type), field, room, screen, p);
    }
}

void room_spawn_objects(int view, uint8_t field, uint8_t room, uint8_t screen)
{
    RoomMap* r = room_map(field, room);
    if (!r)
        return;
    room_spawn_room_wide(r, view, field, room, screen, false);
    for (uint32_t s = 0; r->screens && s < r->screen_count; s++) {
        ScreenMap& sm = r->screens[s];
        for (uint32_t i = 0; sm.placements && i < sm.placement_count; i++) {
            Placement* p = &sm.placements[i];
            // Every room load re-arms the placements of all its screens.
            p->spawnable = 1;
            // The gate is given the screen being entered, not the screen s that holds the
            // placement.
            if (room_type_is_resident(p->type) && room_push_placement(p))
                slot_spawn_room_placement(view, room_list_by_type(p->type), field, room, screen, p);
            else
                slot_clear_args();
        }
    }
}

void room_spawn_overlay_objects(int view, uint8_t field, uint8_t room, uint8_t screen)
{
    if (RoomMap* r = room_map(field, room))
        room_spawn_room_wide(r, view, field, room, screen, true);
}

void room_spawn_screen_objects(int screen_list, uint8_t field, uint8_t room, uint8_t screen)
{
    ScreenMap* sm = room_screen(room_map(field, room), screen);
    if (!sm)
        return;
    for (uint32_t i = 0; sm->placements && i < sm->placement_count; i++) {
        Placement* p = &sm->placements[i];
        // The push has to come last in this chain, so that arguments are pushed only for a
        // placement that passed the other tests. A wrapped reload does not re-arm spawnable, as
        // only room_spawn_objects sets it.
        if (p->spawnable && !room_type_is_resident(p->type) && room_push_placement(p))
            slot_spawn_screen_placement(screen_list, room_list_by_type(p->type), field, room, screen, p);
        else
            slot_clear_args();
    }
}

// The screen comes first here, unlike in the other room functions; all three arguments are
// uint8_t, so the compiler accepts a wrong order. View, scroll and room list stay as they are.
void room_swap_screen(uint8_t screen, uint8_t field, uint8_t room)
{
    if (!room_place_valid(world_active(), field, room, screen)) {
        room_load_field(WORLD_NONE, WORLD_NONE, WORLD_NONE, 0.0f, 0.0f);
        return;
    }
    flag_clear_range(FLAG_SCREEN_FIRST, FLAG_SCREEN_END);
    cur_screen = screen;
    screen_list_index ^= 1;
    room_spawn_screen_objects(screen_list_index, field, room, screen);
}

// ---- the spawn gate ----

namespace {

enum : int {
    GATE_INT_COND_COUNT = 0,
    GATE_INT_PARAM_COUNT = 1,
    GATE_PTR_CONDS = 0,
    GATE_PTR_PLACEMENT = 1,
    GATE_PTR_CREATOR = 2,
    GATE_WORK_RELEASED = 0,
};

}  // namespace

void room_spawn_gate_create(Task* gate)
{
    gate->work[GATE_WORK_RELEASED] = 0;
    // Conditions that already hold release the object during the gate's own creation. The mark
    // keeps the first update from releasing it twice and makes that update return false.
    if (room_spawn_conditions_hold(gate)) {
        room_spawn_gate_release(gate);
        gate->work[GATE_WORK_RELEASED] = 1;
    }
    gate->update_fn = room_spawn_gate_update;
}

bool room_spawn_gate_update(Task* gate)
{
    // Tested again on every update until the conditions hold, so a flag set while the room is
    // running can still bring the object in.
    if (!gate->work[GATE_WORK_RELEASED] && room_spawn_conditions_hold(gate)) {
        room_spawn_gate_release(gate);
        gate->work[GATE_WORK_RELEASED] = 1;
    }
    return !gate->work[GATE_WORK_RELEASED];
}

bool room_spawn_conditions_hold(Task* gate)
{
    return flag_conditions_hold(uint8_t(gate->ints[GATE_INT_COND_COUNT]),
                                static_cast<const PlacementFlagOp*>(gate->ptrs[GATE_PTR_CONDS]));
}

void room_spawn_gate_release(Task* gate)
{
    const Placement* p = static_cast<const Placement*>(gate->ptrs[GATE_PTR_PLACEMENT]);
    TaskFn creator = reinterpret_cast<TaskFn>(gate->ptrs[GATE_PTR_CREATOR]);
    int32_t params = gate->ints[GATE_INT_PARAM_COUNT];
    // The count comes from the map data, so it is capped at the size of the params array.
    for (int32_t i = 0; p && i < params && i < PLACEMENT_PARAM_MAX; i++)
        task_push_int(p->params[i]);
    // Other placements have moved the shared spawn position since this gate was made; its own
    // coordinates still hold the placement's.
    task_spawn_pos.x = gate->x;
    task_spawn_pos.y = gate->y;
    ObjectSlot* slot = gate->slot;
    // Created unstarted, because its creator may read the view, place and slot numbers that are
    // filled in below. It goes on the gate's list, which was chosen from the placement's type.
    Task* obj = task_create_unstarted(gate->list, creator);
    if (!obj) {
        // Refused by the scheduler: the slot goes back free, nothing is stamped,
        // and the placement spawns again the next time its screen is shown.
        slot_clear_args();
        if (slot)
            slot_free(slot);
        gate->slot = nullptr;
        return;
    }
    if (slot) {
        // The slot passes from gate to object: task pointer and serial must both name the new
        // owner.
        slot->task = obj;
        slot->owner_serial = int32_t(obj->serial);
    }
    obj->field_buf = gate->field_buf;
    obj->view = gate->view;
    obj->slot_list = gate->slot_list;
    obj->field_no = gate->field_no;
    obj->room_no = gate->room_no;
    obj->screen_no = gate->screen_no;
    obj->slot = slot;
    obj->gate_param = uint8_t(gate->ints[GATE_INT_COND_COUNT]);
    obj->gate_ref = gate->ptrs[GATE_PTR_CONDS];
    // The slot is the object's now; the gate ends without giving it back.
    gate->slot = nullptr;
    // Runs last, with the pushed parameters and all copied fields in place.
    obj->create_fn(obj);
}

// ---- views ----

uint16_t room_screen_index(int view)
{
    if (view < 0 || view > 1)
        return 0;
    const ViewRecord& v = view_records[view];
    // The reverse of the scroll set on loading: scroll 1280, 480 in a room 3 screens across gives
    // 1 * 3 + 2 = 5.
    return uint16_t(int32_t(v.scroll_y / float(ROOM_SCREEN_HEIGHT)) * v.screens_across +
                    int32_t(v.scroll_x / float(ROOM_SCREEN_WIDTH)));
}

void room_get_exit(uint8_t* field, uint8_t* room, uint8_t* screen, int direction)
{
    *field = *room = *screen = WORLD_NONE;
    // Taken from the scroll, not from cur_screen. An index above 255 is refused before the cast,
    // which would turn 256 into screen 0.
    uint16_t index = room_screen_index(view_index);
    ScreenMap* sm = index <= 255 ? room_screen(room_map(cur_field, cur_room), uint8_t(index)) : nullptr;
    if (!sm || direction < 0 || direction > 3)
        return;
    *field = sm->exits[direction][0];
    *room = sm->exits[direction][1];
    *screen = sm->exits[direction][2];
}

void room_get_scroll(int view, float* x, float* y)
{
    // An unknown view counts as unscrolled, so room_screen_of then returns the plain room
    // position. Either output pointer may be null.
    bool known = view >= 0 && view <= 1;
    if (x)
        *x = known ? view_records[view].scroll_x : 0.0f;
    if (y)
        *y = known ? view_records[view].scroll_y : 0.0f;
}

void room_screen_of(const Task* t, float* x, float* y)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    *x = t->x - sx;
    *y = t->y - sy;
}

void room_set_view_to_screen(uint8_t field, uint8_t room, uint8_t screen)
{
    RoomMap* r = room_map(field, room);
    if (!r || !r->layers || r->main_layer >= r->layer_count)
        return;
    int across = r->layers[r->main_layer].width / MAP_SCREEN_TILES_X;
    // A main layer narrower than one screen would make the divisions below divide by zero.
    if (across == 0)
        return;
    ViewRecord& v = view_records[view_index];
    v.scroll_x = float(screen % across * ROOM_SCREEN_WIDTH);
    v.scroll_y = float(screen / across * ROOM_SCREEN_HEIGHT);
}

void room_layer_parallax(int view, int layer_width, int layer_height, float* fx, float* fy)
{
    // The factor is the layer's scroll range over the room's: with a 32-tile screen, a 64-tile
    // layer in a 96-tile room gets 32 / 64 = 0.5. A room no larger than the screen, or an unknown
    // view with its zeroed record, gets 1.
    ViewRecord v = view >= 0 && view <= 1 ? view_records[view] : ViewRecord{};
    float room_w = v.room_width - float(MAP_SCREEN_TILES_X);
    float room_h = v.room_height - float(MAP_SCREEN_TILES_Y);
    *fx = room_w > 0.0f ? float(layer_width - MAP_SCREEN_TILES_X) / room_w : 1.0f;
    *fy = room_h > 0.0f ? float(layer_height - MAP_SCREEN_TILES_Y) / room_h : 1.0f;
}

uint16_t world_screen_base_index(uint8_t field, uint8_t room, uint8_t screen)
{
    FieldMap* f = room_field(world_active(), field);
    // Numbers the screens through the whole field: after rooms of 4 and 6 screens, screen 3 of
    // room 2 is 4 + 6 + 3 = 13. The place is not validated here.
    uint32_t n = screen;
    for (uint32_t r = 0; f && f->rooms && r < room && r < f->room_count; r++)
        n += f->rooms[r].screen_count;
    return uint16_t(n);
}

void room_init_tile_sprite(SpriteRecord* sprite, int field_buffer)
{
    // The mask keeps any buffer number within the two that exist.
    sprite_init_on_texture(sprite, &field_buffers[field_buffer & 1].first_picture);
}

void room_init_tile_sprite2(SpriteRecord* sprite, int field_buffer)
{
    sprite_init_on_texture(sprite, &field_buffers[field_buffer & 1].second_picture);
}

void room_reset()
{
    for (FieldBuffer& b : field_buffers)
        b = FieldBuffer{WORLD_NONE, {}, {}};
}

void room_create_plane_objects(const RoomMap& r, TaskFn creator, int32_t header, int32_t number, bool set_foreground)
{
    const MapLayer& main = r.layers[r.main_layer];
    const uint32_t main_area = uint32_t(main.width) * main.height;
    int32_t d = ROOM_FIRST_LAYER_DEPTH;
    bool main_passed = false, foreground_set = false;
    // The last layer is the backmost, so depths rise as l falls. A main layer of 2 planes at the
    // back takes -99 and -97, sets the object base to -95 and leaves the next layer to start at
    // -85.
    for (int l = r.layer_count - 1; l >= 0; l--) {
        const MapLayer& layer = r.layers[l];
        // Layers are compared with the main one by cell count alone, so a different shape with the
        // same count is not seen as differing.
        const uint32_t area = uint32_t(layer.width) * layer.height;
        // A later (further forward) differing layer overwrites it: the frontmost wins.
        if (set_foreground && main_passed && area != main_area) {
            foreground_depth = d - 1;
            foreground_set = true;
        }
        for (int j = 0; j < layer.depth; j++) {
            // Planes within a layer are also stored front first: with depth 3, the first object
            // gets plane 2, which starts 2 * area cells in.
            task_push_ptr(layer.tiles ? layer.tiles + size_t(layer.depth - 1 - j) * area : nullptr);
            // view_index and field_buffer_index are taken as they stand, so the caller must have
            // flipped both already.
            const int32_t ints[] = {header,      d + 2 * j,   layer.width,        layer.height, main.width,
                                    main.height, view_index, field_buffer_index, number};
            for (int32_t v : ints)
                task_push_int(v);
            if (!task_create(ROOM_LAYER_LIST, creator))
                slot_clear_args();  // a full pool must not hand these to the next plane
        }
        d += 2 * layer.depth;
        if (l == r.main_layer) {
            object_depth_base = d;
            d += 10;
            main_passed = true;
        }
    }
    // No layer in front of the main one differs in size, so the foreground goes ahead of every
    // plane made here.
    if (set_foreground && !foreground_set)
        foreground_depth = d - 1;
}
