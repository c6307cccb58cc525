// Room loading and spawning on writer-made worlds: entering fields and rooms,
// the invalid places, the view's scroll and offsets, the lists by object type,
// the room-resident types, the spawn gates, the plane depths, the local flags,
// re-arming defeated placements, the wrapped reload and the area pictures.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "world/objects.h"
#include "platform/gpu.h"
#include "player/player.h"
#include "render/texture.h"
#include "support/png_writer.h"
#include "objects/object_types.h"
#include "world/overlay.h"
#include "world/room.h"
#include "world/room_layer.h"
#include "render/view.h"
#include "world_env.h"

namespace {

// Update function for probe objects. A probe has to outlive frame_step, because a case checks that
// the created object is still active after the frame in which its gate ended.
bool keep(Task*)
{
    return true;
}

// A creator receives only its task, so the probe hands its reading to the test through this
// variable. Each probe creation overwrites it, so it holds the value of the last object created.
float created_scroll_x = 0.0f;

// Notes the scroll its view holds while it is created.
void probe_create(Task* t)
{
    t->update_fn = keep;
    t->destroy_fn = obj_destroy_release_slot;
    created_scroll_x = view_records[t->view].scroll_x;
}

// Puts a creator into the object type table for one test.
struct TypeOverride {
    int type;
    TaskFn saved;
    // Saves the present entry before replacing it, so overrides of one type can nest. A case that
    // overrides TYPE_PLAIN saves the fixture's inert creator; its local override ends first and
    // puts that creator back, and the fixture's own override later restores the entry that stood
    // there before.
    TypeOverride(int t, TaskFn fn) : type(t), saved(object_type_table[t]) { object_type_table[t] = fn; }
    ~TypeOverride() { object_type_table[type] = saved; }
};

// Builds a placement from position units of 20: x 10 and y 12 spawn at 200, 240. A condition such
// as {300, 1, 0} starts with the flag number and the value it must hold; an action such as {301,
// 1, 0} starts with the flag it sets and the new value.
MapPlacementDesc place(uint16_t type, uint16_t x = 0, uint16_t y = 0, std::vector<MapFlagOpDesc> conds = {},
                       std::vector<MapFlagOpDesc> actions = {}, std::vector<int16_t> params = {})
{
    MapPlacementDesc p;
    p.type = type;
    p.x_units = x;
    p.y_units = y;
    p.conds = std::move(conds);
    p.actions = std::move(actions);
    p.params = std::move(params);
    return p;
}

// The uint16_t base lets these names pass directly as placement types and as indexes into
// object_type_table. The numbers matter, since the priority list is chosen from the type: 12 gives
// list 3, while 60 falls on the common list 16.
enum : uint16_t {
    TYPE_CREATURE = 60,  // list 16
    TYPE_PLAIN = 61,
    TYPE_OTHER_SCREEN = 62,
    TYPE_RESIDENT = 12,  // list 3
    TYPE_UNKNOWN = 250,
};

// Field 0: one room. Field 1: rooms 0 and 1 of one screen, room 2 of 2 x 2
// screens with objects of every kind, room 3 narrower than a screen, room 4 with
// the layers of the depth example. Field 2: no rooms. Field 3: one room drawn
// with graphics number 3.
MapWorldDesc test_world(bool small_front_layer = false)
{
    MapWorldDesc w;
    // All four fields are created at once. Field 2 is never filled in, which makes it the field
    // without rooms, and the reference to field 1 taken below stays valid because the vector is
    // not resized again.
    w.fields.resize(4);
    w.fields[0].rooms = {map_room(1, 1)};

    MapFieldDesc& f1 = w.fields[1];
    f1.graphics = 1;
    // One frame code packs two values: the tile in the low bits and a duration from bit 11 up.
    // Here that is tile 40 with duration 3, and entering the field sets the first change to 4 * 3
    // = 12.
    f1.anim_tiles = {{false, {uint16_t(40 | 3 << 11), 41}}};
    // These three types go to three different lists: 20 to 59, 97 to 13 and 21 to 16. The list
    // test relies on this order.
    f1.placements = {place(20), place(97), place(21)};
    MapRoomDesc hall = map_room(2, 2);
    // Placements of the room itself, not of a screen. The wrapped reload has to spawn the overlay
    // again but leave type 30 alone, so both kinds are needed here.
    hall.placements = {place(OBJECT_TYPE_ROOM_OVERLAY), place(30)};
    hall.screens[0].placements = {
        place(TYPE_RESIDENT, 3, 4),
        place(TYPE_CREATURE, 10, 12, {{300, 1, 0}}, {{301, 1, 0}}),  // waits for flag 300 = 1
        place(TYPE_PLAIN, 16, 5, {}, {}, {5, -6}),
        place(TYPE_UNKNOWN, 1, 1),
    };
    hall.screens[1].placements = {place(TYPE_OTHER_SCREEN, 40, 2)};
    MapRoomDesc narrow = map_room(1, 1);
    // A screen is 32 x 24 tiles, so a main layer 20 tiles wide cannot fill the view, and entering
    // this room must end in the fallback room.
    narrow.layers[0] = map_layer(20, 24);
    narrow.screens.clear();
    MapRoomDesc layered;
    // Layer 1 is the main one and sets the room's size, 64 x 48 tiles or 2 x 2 screens, hence the
    // four screens below. Layer 0 has two planes and the others one each, four planes in all.
    layered.main_layer = 1;
    layered.layers = {small_front_layer ? map_layer(32, 24, 2) : map_layer(64, 48, 2), map_layer(64, 48, 1),
                      map_layer(32, 24, 1)};
    layered.screens.resize(4);
    // The position in this list is the room number the tests pass: hall is room 2, narrow room 3
    // and layered room 4. Room 2 is also the room that invalid places fall back to.
    f1.rooms = {map_room(1, 1), map_room(1, 1), hall, narrow, layered};

    w.fields[3].graphics = 3;
    w.fields[3].rooms = {map_room(1, 1)};
    return w;
}

struct RoomTest : WorldTest {
    // The plain and the gated placements' objects stay inert, whatever creators
    // their type numbers have: a built creature there would move off its spawn
    // place and take the records and slots the cases count.
    TypeOverride plain{TYPE_PLAIN, obj_type_pending_create};
    TypeOverride creature{TYPE_CREATURE, obj_type_pending_create};

    void SetUp() override
    {
        // The base set-up has to come before the world is loaded. The type overrides are fixture
        // members, so they are already in the table by then and stay there until the fixture is
        // destroyed.
        WorldTest::SetUp();
        load_world(test_world());
    }

    // Points into the loaded world itself, because slots are matched to placements by address.
    // Fetch it after load_world, as a pointer taken earlier belongs to the previous world.
    static Placement* screen_placement(uint8_t field, uint8_t room, uint8_t screen, int i)
    {
        return &msd_base_world.fields[field].rooms[room].screens[screen].placements[i];
    }
    // The live object spawned from a placement, null when none.
    static Task* object_of(const Placement* p)
    {
        for (SlotFamily* fam : {&field_slots, &room_slots, &screen_slots})
            for (int b = 0; b < 2; b++)
                for (ObjectSlot* s = fam->heads[b]; s; s = s->next)
                    if (s->placement == p && s->state != SLOT_RELEASED && s->task->active)
                        return s->task;
        return nullptr;
    }
};

// Sends each kind of bad place through field entry, and one through a plain room load, and expects
// the same result: field 1, room 2, screen 1, with the player put at 180, 152. Both 255 and
// numbers just past the end are tried, such as screen 4 in a room whose screens are 0 to 3.
TEST_F(RoomTest, InvalidPlacesFallBackToTheFirstRoomOfANewGame)
{
    struct Case {
        const char* what;
        uint8_t field, room, screen;
        bool through_room_load;
    };
    const Case cases[] = {
        {"field 255", 255, 0, 0, false},
        {"room 255", 1, 255, 0, false},
        {"screen 255", 1, 2, 255, false},
        {"field past the world", 9, 0, 0, false},
        {"room past the field", 1, 7, 0, false},
        {"screen past the room", 1, 2, 4, false},
        {"room narrower than a screen", 1, 3, 0, false},
        {"field without rooms", 2, 0, 0, false},
        {"exit into a room past the field", 1, 9, 0, true},
    };
    player_task = task_create(5, probe_create);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, every case after the first would start in the fallback room already
        // and could pass without entering anything. The player's position is zeroed for the same
        // reason.
        world_reset();
        player_task->x = player_task->y = 0.0f;
        if (c.through_room_load)
            room_load(c.field, c.room, c.screen, 640.0f, 0.0f);
        else
            room_load_field(c.field, c.room, c.screen, 640.0f, 0.0f);
        EXPECT_EQ(cur_field, 1);
        EXPECT_EQ(cur_room, 2);
        EXPECT_EQ(cur_screen, 1);
        EXPECT_EQ(player_task->x, 180.0f);
        EXPECT_EQ(player_task->y, 152.0f);
        // Screen 1 starts at 640. Had the x offset of 640 been kept and added, the scroll would be
        // 1280.
        EXPECT_EQ(view_records[view_index].scroll_x, 640.0f) << "a plain entry: the offsets are dropped";
    }
}

TEST_F(RoomTest, AWorldWithoutTheFallbackRoomEntersNothing)
{
    // With a single field there is no field 1 to fall back to, so the current field and room must
    // keep 255, the value for none.
    MapWorldDesc one;
    one.fields.resize(1);
    load_world(one);
    room_load_field(5, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(cur_field, 255);
    EXPECT_EQ(cur_room, 255);
}

// The scroll is the screen's origin plus the offsets. Screen 3 of a room two screens across is
// column 1, row 1, so its origin is 640, 480; an x offset of -640 gives 0, and one of 640 gives
// 1280 without being limited to the room.
TEST_F(RoomTest, ScreenAndOffsetsGiveTheViewsScroll)
{
    struct Case {
        float x_offset, y_offset;
        float scroll_x, scroll_y;
    };
    const Case cases[] = {
        {0, 0, 640, 480}, {-640, 0, 0, 480}, {640, 0, 1280, 480}, {0, 480, 640, 960}, {0, -480, 640, 0},
    };
    // The cases enter screen 3, which has no placements of its own. The probe therefore replaces
    // type 12, which sits on screen 0 but spawns with the room.
    TypeOverride probe(TYPE_RESIDENT, probe_create);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offsets " << c.x_offset << ", " << c.y_offset);
        uint8_t before = view_index;
        room_load(1, 2, 3, c.x_offset, c.y_offset);
        EXPECT_NE(view_index, before) << "the room goes into the other view buffer";
        const ViewRecord& v = view_records[view_index];
        EXPECT_EQ(v.scroll_x, c.scroll_x);
        EXPECT_EQ(v.scroll_y, c.scroll_y);
        EXPECT_EQ(v.screens_across, 2);
        EXPECT_EQ(v.screens_down, 2);
        EXPECT_EQ(v.room_width, 64.0f);
        EXPECT_EQ(v.room_height, 48.0f);
        EXPECT_EQ(created_scroll_x, ROOM_SPAWN_SCROLL) << "objects never see themselves on screen while created";
    }
    // The last case left the view scrolled to 640, 0, which is screen 1. A load without offsets is
    // needed before the index can be 3, that is column 1 plus row 1 times 2.
    room_load(1, 2, 3, 0.0f, 0.0f);
    EXPECT_EQ(room_screen_index(view_index), 3);
}

// First checks the type-to-list mapping alone, with types such as 20, 21, 187, 188 and 189 that
// are neighbours but differ in list. Then it enters field 1 and checks that its spawned objects
// really sit on the mapped lists.
TEST_F(RoomTest, ObjectTypesChooseTheirPriorityList)
{
    struct Case {
        uint16_t type;
        int16_t list;
    };
    const Case cases[] = {{189, 0}, {196, 0}, {146, 2}, {188, 2},  {0, 3},   {187, 3},  {70, 4},  {185, 4},
                          {97, 13}, {20, 59}, {190, 59}, {193, 59}, {21, 16}, {1, 16},  {203, 16}, {12, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(room_list_by_type(c.type), c.list) << c.type;

    room_load_field(1, 0, 0, 0.0f, 0.0f);
    std::vector<ObjectSlot*> slots = slots_of(field_slots, field_buffer_index);
    ASSERT_EQ(slots.size(), 4u) << "the tile animator and three field placements";
    // The animator comes from no placement, so object_of cannot find it. The test takes it from
    // the end of the slot list instead and expects its placement to be null.
    Task* animator = slots.back()->task;
    EXPECT_EQ(animator->create_fn, room_tile_animator_create);
    EXPECT_EQ(animator->list, 9);
    EXPECT_EQ(animator->ints[0], 1) << "its field";
    EXPECT_EQ(slots.back()->placement, nullptr);
    const Placement* p = msd_base_world.fields[1].placements;
    const int16_t lists[] = {59, 13, 16};
    for (int i = 0; i < 3; i++) {
        Task* t = object_of(&p[i]);
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->list, lists[i]);
        EXPECT_EQ(t->create_fn, object_type_table[p[i].type]);
        EXPECT_EQ(t->field_no, field_buffer_index) << "field objects carry their field list";
        EXPECT_EQ(t->room_no, 255);
    }
}

TEST_F(RoomTest, RoomResidentTypesSpawnWithTheRoomOnly)
{
    room_load(1, 2, 0, 0.0f, 0.0f);
    Placement* resident = screen_placement(1, 2, 0, 0);
    Task* panel = object_of(resident);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->slot->state, SLOT_ROOM);
    EXPECT_EQ(panel->list, 3);

    // The swap changes screen_list_index, so the old index is saved first. Killing that list
    // afterwards removes what belonged to screen 0; the panel survives because its slot is in the
    // room family.
    uint8_t old_list = screen_list_index;
    // The arguments here are screen, field, room, whereas room_load takes field, room, screen.
    room_swap_screen(1, 1, 2);
    slot_kill_screen_list(old_list);
    EXPECT_TRUE(panel->active) << "it stays while the player moves between the room's screens";
    EXPECT_NE(object_of(screen_placement(1, 2, 1, 0)), nullptr);
    room_swap_screen(0, 1, 2);
    // object_of stops at its first match and would hide a duplicate, so the slots of both families
    // and both buffers are counted.
    int residents = 0;
    for (SlotFamily* fam : {&room_slots, &screen_slots})
        for (int b = 0; b < 2; b++)
            for (ObjectSlot* s : slots_of(*fam, b))
                residents += s->placement == resident;
    EXPECT_EQ(residents, 1) << "a screen swap never spawns it again";
}

TEST_F(RoomTest, AGateWaitsForItsConditionsThenCreatesItsObjectInItsSlot)
{
    room_load(1, 2, 0, 0.0f, 0.0f);
    Placement* p = screen_placement(1, 2, 0, 1);
    // The slot is looked up directly because the test follows one slot through a change of owner:
    // first the gate holds it, then the object the gate creates.
    ObjectSlot* slot = nullptr;
    for (ObjectSlot* s : slots_of(screen_slots, screen_list_index))
        if (s->placement == p)
            slot = s;
    ASSERT_NE(slot, nullptr);
    Task* gate = slot->task;
    EXPECT_EQ(gate->create_fn, room_spawn_gate_create);
    EXPECT_EQ(gate->list, 16);
    frame_step(3);
    EXPECT_EQ(slot->task, gate) << "flag 300 is still 0";
    EXPECT_TRUE(gate->active);

    game_flags[300] = 1;
    frame_step();
    Task* obj = slot->task;
    ASSERT_NE(obj, gate);
    EXPECT_FALSE(gate->active) << "the gate ends in the frame of the release";
    EXPECT_EQ(obj->create_fn, object_type_table[TYPE_CREATURE]);
    EXPECT_EQ(obj->list, 16);
    EXPECT_EQ(obj->x, 200.0f);
    EXPECT_EQ(obj->y, 240.0f);
    EXPECT_EQ(obj->slot, slot);
    // The serial has to move on together with the task pointer, so that the slot names the new
    // object as its owner and not the ended gate.
    EXPECT_EQ(uint32_t(slot->owner_serial), obj->serial);
    EXPECT_EQ(slot->state, SLOT_SCREEN);
    EXPECT_EQ(obj->gate_param, 1);
    EXPECT_EQ(obj->gate_ref, p->conds);
    EXPECT_EQ(obj->room_no, 2);
    EXPECT_EQ(obj->screen_no, 0);
}

TEST_F(RoomTest, AGateWithoutConditionsCreatesAtOnceAndEndsAtItsFirstUpdate)
{
    TypeOverride probe(TYPE_PLAIN, probe_create);
    room_load(1, 2, 0, 0.0f, 0.0f);
    Task* obj = object_of(screen_placement(1, 2, 0, 2));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->create_fn, probe_create) << "created inside the gate's creation";
    EXPECT_EQ(obj->ints[0], 5) << "the placement's parameters are its int arguments";
    EXPECT_EQ(obj->ints[1], -6);
    EXPECT_EQ(obj->x, 320.0f);
    EXPECT_EQ(obj->y, 100.0f);
    // The gate has already given its slot to the object, so it can no longer be reached through
    // the slots. It is found on list 16 by its creator and by the placement it keeps in ptrs[1].
    Task* gate = nullptr;
    for (Task* t : tasks_on_list(16)) {
        if (t->create_fn == room_spawn_gate_create && t->ptrs[1] == screen_placement(1, 2, 0, 2))
            gate = t;
    }
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->work[0], 1) << "released";
    EXPECT_EQ(gate->slot, nullptr) << "its slot is the object's";
    frame_step();
    EXPECT_FALSE(gate->active);
    EXPECT_TRUE(obj->active);
}

TEST_F(RoomTest, UnknownObjectTypesAreSkipped)
{
    room_load(1, 2, 0, 0.0f, 0.0f);
    EXPECT_EQ(object_of(screen_placement(1, 2, 0, 3)), nullptr);
    // Both argument counts must be zero after the load, so a skipped placement leaves no arguments
    // behind for the next task that is created.
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0);
}

TEST_F(RoomTest, PlanesGetTheirDepthsAndTheRoomItsObjectAndForegroundDepths)
{
    for (bool small_front : {false, true}) {
        SCOPED_TRACE(small_front ? "front layer one screen" : "front layer as large as the room");
        load_world(test_world(small_front));
        // Clears the tasks of the previous pass, so that list 6 holds only the planes of the room
        // loaded next.
        task_clear_all();
        room_load(1, 4, 0, 0.0f, 0.0f);
        std::vector<Task*> planes = tasks_on_list(6);
        ASSERT_EQ(planes.size(), 4u);
        const MapLayer* layers = msd_base_world.fields[1].rooms[4].layers;
        const int32_t depths[] = {-99, -97, -85, -83};
        // The planes of a layer lie one after another in its tiles, so the second begins width *
        // height entries in: 64 * 48 = 3072 for the large front layer, 32 * 24 = 768 for the small
        // one. It gets depth -85 and the first plane -83.
        const uint16_t* tiles[] = {layers[2].tiles, layers[1].tiles,
                                   layers[0].tiles + size_t(layers[0].width) * layers[0].height, layers[0].tiles};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(planes[i]->create_fn, room_layer_create);
            EXPECT_EQ(planes[i]->ints[1], depths[i]) << i;
            EXPECT_EQ(planes[i]->ptrs[0], tiles[i]) << i;
            EXPECT_EQ(planes[i]->ints[4], 64) << "the main layer's size";
            EXPECT_EQ(planes[i]->ints[6], view_index);
            EXPECT_EQ(planes[i]->ints[8], 1) << "the field";
        }
        EXPECT_EQ(object_depth_base, -95);
        // The front planes lie at -85 and -83. With a front layer as large as the room the
        // foreground depth goes just beyond both, to -82; with a smaller one it stays just before
        // them, at -86.
        EXPECT_EQ(foreground_depth, small_front ? -86 : -82);
    }
}

// Flags 0 to 49 last for a screen and 50 to 99 for a room, so the test sets both ends of each
// range, plus 100 as the first flag that must survive. The cases depend on their order: the reload
// and the swap work on the room loaded by the first one.
TEST_F(RoomTest, ScreenAndRoomFlagsAreClearedAsThePlayerMoves)
{
    struct Case {
        const char* move;
        void (*go)();
        bool room_flags_cleared;
    };
    const Case cases[] = {
        {"room load", [] { room_load(1, 2, 0, 0.0f, 0.0f); }, true},
        {"wrapped reload", [] { room_reload_wrapped(1, 2, 0, 0.0f, 480.0f); }, false},
        {"screen swap", [] { room_swap_screen(1, 1, 2); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        game_flags[0] = game_flags[49] = game_flags[50] = game_flags[99] = game_flags[100] = 7;
        c.go();
        EXPECT_EQ(game_flags[0], 0);
        EXPECT_EQ(game_flags[49], 0);
        EXPECT_EQ(game_flags[50], c.room_flags_cleared ? 0 : 7);
        EXPECT_EQ(game_flags[99], c.room_flags_cleared ? 0 : 7);
        EXPECT_EQ(game_flags[100], 7);
    }
}

TEST_F(RoomTest, ADefeatedObjectStaysAwayUntilItsRoomIsLoadedAgain)
{
    // Set before the load, so the gate's condition already holds and the object can appear without
    // a change of flags.
    game_flags[300] = 1;
    room_load(1, 2, 0, 0.0f, 0.0f);
    Placement* p = screen_placement(1, 2, 0, 1);
    Task* creature = object_of(p);
    ASSERT_NE(creature, nullptr);

    // The second argument is the life left. With 0 the object counts as defeated and the
    // placement's action runs, setting flag 301.
    slot_release(creature, 0);
    EXPECT_EQ(game_flags[301], 1) << "its action marked it defeated";
    // Leaves screen 0 and returns, each time killing the list that was current before the swap.
    // Otherwise the old object would still be in the other buffer and object_of would take it for
    // a new one.
    auto swap_away_and_back = [] {
        uint8_t list = screen_list_index;
        room_swap_screen(1, 1, 2);
        slot_kill_screen_list(list);
        list = screen_list_index;
        room_swap_screen(0, 1, 2);
        slot_kill_screen_list(list);
        frame_step();
    };
    swap_away_and_back();
    EXPECT_EQ(object_of(p), nullptr);

    // Room lists are indexed by the view buffer, which the load flips, so both old indexes are
    // saved before it and their lists killed after it.
    uint8_t room_list = view_index, screen_list = screen_list_index;
    room_load(1, 2, 0, 0.0f, 0.0f);
    slot_kill_room_list(room_list);
    slot_kill_screen_list(screen_list);
    frame_step();
    creature = object_of(p);
    ASSERT_NE(creature, nullptr) << "the room load re-armed it";

    slot_release(creature, 1);  // it left with life: it comes back with the screen
    swap_away_and_back();
    EXPECT_NE(object_of(p), nullptr);
}

TEST_F(RoomTest, AWrappedReloadSpawnsOnlyTheRoomOverlaysAgain)
{
    room_load(1, 2, 0, 0.0f, 0.0f);
    // The room load before this sets flags of its own. Clearing the word makes the later check
    // show that the wrapped reload does not raise FW0_ROOM_LOADED itself.
    flag_words[0] = 0;
    uint8_t old_view = view_index;
    room_reload_wrapped(1, 2, 2, 0.0f, 480.0f);
    EXPECT_NE(view_index, old_view);
    std::vector<ObjectSlot*> fresh = slots_of(room_slots, view_index);
    ASSERT_EQ(fresh.size(), 2u) << "the spawner and the overlay object it made";
    EXPECT_EQ(fresh[0]->task->create_fn, room_overlay_create);
    EXPECT_EQ(fresh[1]->placement->type, OBJECT_TYPE_ROOM_OVERLAY);
    // The four are the overlay's spawner and object, the type 30 placement and the resident of
    // screen 0.
    EXPECT_EQ(slots_of(room_slots, old_view).size(), 4u) << "the old room's objects run on";
    EXPECT_TRUE(flag_words[4] & FW4_ROOM_RELOADED);
    EXPECT_FALSE(flag_words[0] & FW0_ROOM_LOADED);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 2);
}

// Fields alternate between two buffers: field 3 goes into buffer 1, then field 1 into buffer 0.
// Going back to field 3 flips to buffer 1, which still holds it, so no picture is loaded. A reset
// must forget this and load again.
TEST_F(RoomTest, FieldEntryFlipsTheBufferAndLoadsPicturesOnlyForAnotherField)
{
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    for (const char* name : {"map01_1.png", "eveg01.png"}) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(png_write_memory(40, 20, png_solid_pixels(40, 20, 0x336699FFu).data(), png));
        data.write(name, png.data(), png.size());
    }
    // Counts the textures created at width 40, the width of the two test pictures, and then
    // empties the recording. Each call thus covers only what happened since the last one, and the
    // bare call below discards earlier commands.
    auto loads = [] {
        int n = 0;
        for (const GpuRecordedCommand& c : gpu_recorded_commands())
            n += c.op == GpuOp::create_texture && c.a == 40;
        gpu_recording_clear();
        return n;
    };
    loads();
    room_load_field(3, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(field_buffer_index, 1);
    EXPECT_EQ(field_buffers[1].field, 3);
    EXPECT_EQ(loads(), 2) << "graphics 3 draws with pictures map01_1 and eveg01";
    EXPECT_TRUE(flag_words[0] & FW0_FIELD_ENTERED);

    room_load_field(1, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(field_buffer_index, 0);
    EXPECT_EQ(loads(), 2);
    room_load_field(3, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(field_buffer_index, 1);
    EXPECT_EQ(loads(), 0) << "the buffer still holds field 3";
    room_load_field(3, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(field_buffer_index, 1) << "the current field is not entered anew";

    world_reset();
    room_load_field(3, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(loads(), 2) << "after a reset the pictures are loaded again";
}

TEST_F(RoomTest, FieldEntryRestartsTheAnimatedTiles)
{
    AnimTileList& list = msd_base_world.fields[1].anims[0];
    // Stale values that differ from the expected ones, so the checks pass only if field entry
    // really resets the list.
    list.cur_frame = 1;
    list.next_time = 99;
    list.anim_tile = 0;
    room_load_field(1, 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(list.cur_frame, 0);
    EXPECT_EQ(list.next_time, 12) << "four times the first frame's duration value";
    EXPECT_EQ(list.anim_tile, 40);
}

TEST_F(RoomTest, ExitsScreensAndParallaxFollowTheView)
{
    MapWorldDesc w = test_world();
    map_set_exit(w.fields[1].rooms[2].screens[3], MAP_EXIT_LEFT, 0, 0, 0);
    map_set_exit(w.fields[1].rooms[2].screens[3], MAP_EXIT_UP, 1, 1, 0);
    load_world(w);
    uint8_t f, r, s;
    // Asked before any room is entered, when no screen exists to supply exits; the field then
    // reads 255.
    room_get_exit(&f, &r, &s, MAP_EXIT_UP);
    EXPECT_EQ(f, 255) << "no current screen yet";

    room_load_field(1, 2, 3, 0.0f, 0.0f);
    room_get_exit(&f, &r, &s, MAP_EXIT_UP);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s, 0);
    room_get_exit(&f, &r, &s, MAP_EXIT_LEFT);
    EXPECT_EQ(f, 0);
    room_set_view_to_screen(1, 2, 1);
    EXPECT_EQ(room_screen_index(view_index), 1);
    float x = -1.0f, y = -1.0f;
    room_get_scroll(view_index, &x, &y);
    EXPECT_EQ(x, 640.0f);
    EXPECT_EQ(y, 0.0f);
    room_get_scroll(2, &x, nullptr);
    EXPECT_EQ(x, 0.0f) << "views above 1 are fixed to the screen";

    float fx, fy;
    // The factor is the layer's spare size over the room's spare size, in tiles: (48 - 32) / (64 -
    // 32) = 0.5 across and (24 - 24) / (48 - 24) = 0 down.
    room_layer_parallax(view_index, 48, 24, &fx, &fy);
    EXPECT_EQ(fx, 0.5f);
    EXPECT_EQ(fy, 0.0f) << "a one-screen-high layer stands still";
    room_load(1, 0, 0, 0.0f, 0.0f);
    // A one-screen room has no spare size, so the division above would be by zero; the factor is 1
    // whatever the layer's size.
    room_layer_parallax(view_index, 48, 30, &fx, &fy);
    EXPECT_EQ(fx, 1.0f) << "a one-screen room";
    EXPECT_EQ(fy, 1.0f);

    // The index counts only the screens of the same field: 1 + 1 + 4 for the rooms before room 3,
    // plus screen 2, gives 8. Field 0's screen is not added.
    EXPECT_EQ(world_screen_base_index(1, 3, 2), 1 + 1 + 4 + 2) << "rooms 0 to 2 hold 6 screens";
}

TEST_F(RoomTest, CellsOutsideTheCollisionMapReadZero)
{
    MapWorldDesc w = test_world();
    // Marks only the last cell, column 63 of row 47. The reads one step past it in each direction
    // then show where the map ends.
    map_fill_cells(w.fields[1].rooms[0], 63, 47, 64, 48, 0x80);
    load_world(w);
    const RoomMap* room = &msd_base_world.fields[1].rooms[0];
    EXPECT_EQ(room_map_cell(room, 63, 47), 0x80);
    EXPECT_EQ(room_map_cell(room, 64, 47), 0);
    EXPECT_EQ(room_map_cell(room, 63, 48), 0);
    EXPECT_EQ(room_map_cell(room, -1, 0), 0);
    EXPECT_EQ(room_map_cell(nullptr, 0, 0), 0);
}

}  // namespace
