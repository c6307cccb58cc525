// Screen scrolls and warps on the demo world: leaving upward into another room,
// leaving sideways within a room under one task, the wrap back into the loaded
// room, instant mode, and the four warps with their music.
#include <cstdint>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "world/objects.h"
#include "core/task.h"
#include "world/scriptdata.h"
#include "player/player.h"
#include "support/alloc_count.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "world/flags.h"
#include "objects/object_types.h"
#include "world/overlay.h"
#include "world/scroll.h"
#include "render/view.h"
#include "world_env.h"

namespace {

// Field 1: room 1 is one screen with the two-by-two room 2 above it; a new game
// starts in room 2's screen 1, whose objects (a panel living with the room, a
// creature) spawn with it. Field 0's room 1 wraps upward into itself.
struct ScrollTest : DemoGameTest {
    // Whether the task made with this serial still runs.
    static bool alive(const Task* t, uint32_t serial) { return t->active && t->serial == serial; }
};

// Objects of a list that still run (a released slot waits for the next sweep).
size_t live_objects(const SlotFamily& family, int buffer)
{
    // A slot counts when it is not released and its task runs. The null check on the task stands
    // before the read of active, and the resulting bool adds 0 or 1.
    size_t n = 0;
    for (ObjectSlot* s : slots_of(family, buffer))
        n += s->state != SLOT_RELEASED && s->task && s->task->active;
    return n;
}

// Shared by all probe tasks and kept between tests in one process, so a test that reads it sets it
// to zero first.
int probe_updates = 0;

bool probe_update(Task*)
{
    probe_updates++;
    return true;
}

// A creature that stands still while a transition holds play.
void probe_create(Task* t)
{
    // The destroy function gives the slot back when the screen's list is killed. The pause mask is
    // what keeps probe_updates at 0 while TASK_PAUSE_TRANSITION is set; without it the probe would
    // be updated during the slide.
    t->update_fn = probe_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
}

// Raised by entering a field or loading a room. The tests expect both bits to be clear again once
// a scroll or warp is over.
constexpr uint32_t LOADING_BITS = FW0_FIELD_ENTERED | FW0_ROOM_LOADED;
constexpr uint32_t SCROLL_BITS = FW0_SCROLL_HELD | FW0_SCROLL_STEP_TAKEN;

// The view has 480 units to cover in 48 frames, so it moves 10 a frame while the player moves 9.
// Both tasks outlive the arrival by one frame, and the clean-up falls in frame 49.
TEST_F(ScrollTest, LeavingUpwardCarriesThePlayerIntoTheRoomAboveInFortyEightFrames)
{
    // The arguments are field, room, screen, then the player's x and y. A y of -9 puts the player
    // just above the top edge.
    start(1, 2, 1, 300.0f, -9.0f);
    // Starting the scroll switches these indexes to the new room's buffers, so the old values must
    // be kept here to look into the old lists afterwards.
    const uint8_t old_view = view_index, old_screens = screen_list_index;
    ASSERT_FALSE(slots_of(room_slots, old_view).empty());
    ASSERT_FALSE(slots_of(screen_slots, old_screens).empty());
    Task* b = nullptr;
    Task* a = scroll_start_at_edge(SCROLL_UP, &b);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A task record can be handed out again after its task ends. The pointer alone would then show
    // a stranger as active, so the serial is kept along with it.
    const uint32_t a_serial = a->serial, b_serial = b->serial;
    EXPECT_EQ(a->list, SCROLL_TASK_A_LIST);
    EXPECT_EQ(b->list, SCROLL_TASK_B_LIST);
    EXPECT_EQ(cur_room, 1);
    const uint8_t new_view = view_index;
    ASSERT_NE(new_view, old_view);
    EXPECT_EQ(b->ints[SCROLL_INT_VIEW], new_view);
    EXPECT_EQ(b->ints[SCROLL_INT_KILL], 0);
    EXPECT_EQ(view_records[new_view].scroll_y, 480.0f) << "one screen below the room's only row";
    EXPECT_EQ(a->floats[SCROLL_FLOAT_PLAYER_STEP], 9.0f);
    EXPECT_EQ(b->floats[SCROLL_FLOAT_PLAYER_STEP], 0.0f) << "only the first task carries the player";

    // After 47 frames the view has moved 470 of its 480 units, which leaves 10, and the player
    // stands at -9 + 423 = 414.
    frame_step(47);
    EXPECT_EQ(player_task->y, -9.0f + 47 * 9.0f);
    EXPECT_EQ(view_records[new_view].scroll_y, 10.0f);
    frame_step();
    EXPECT_EQ(view_records[new_view].scroll_y, 0.0f);
    EXPECT_EQ(view_records[old_view].scroll_y, -480.0f) << "the old view slid out the other way";
    // A full step from 414 would give 423. The expected resting place is 420, so the last frame
    // does not simply add another 9.
    EXPECT_EQ(player_task->y, 420.0f);
    EXPECT_TRUE(alive(a, a_serial) && alive(b, b_serial));
    EXPECT_TRUE(task_pause_bits & TASK_PAUSE_TRANSITION);
    EXPECT_FALSE(slots_of(room_slots, old_view).empty()) << "the old room lives until the end";

    // Frame 49 moves nothing more: it ends both tasks, lifts the pause and destroys the lists of
    // the room left behind.
    frame_step();
    EXPECT_FALSE(alive(a, a_serial));
    EXPECT_FALSE(alive(b, b_serial));
    EXPECT_FALSE(task_pause_bits & TASK_PAUSE_TRANSITION);
    EXPECT_EQ(flag_words[0] & (SCROLL_BITS | LOADING_BITS), 0u);
    EXPECT_TRUE(slots_of(room_slots, old_view).empty()) << "the court's room objects went with it";
    EXPECT_TRUE(slots_of(screen_slots, old_screens).empty());
    // The screen list index already names the new buffer here, while old_screens named the one
    // just emptied.
    EXPECT_FALSE(slots_of(screen_slots, screen_list_index).empty()) << "the new screen's objects stay";
    EXPECT_FALSE(slots_of(field_slots, field_buffer_index).empty()) << "the field was not left";
}

// The view covers 640 units in 64 frames, 10 a frame. The player goes from 601 to 1, which is 600
// / 64 = 9.375 a frame.
TEST_F(ScrollTest, LeavingRightWithinARoomSwapsTheScreensUnderOneTask)
{
    constexpr uint16_t LEUCROCOTA = 89;  // the creature of screen 1 alone
    // Screen 1's creature is made through this table, so swapping the entry lets the test count
    // its updates. The real creator is kept to be put back.
    const TaskFn saved = object_type_table[LEUCROCOTA];
    object_type_table[LEUCROCOTA] = probe_create;
    probe_updates = 0;
    start(1, 2, 0, 601.0f, 300.0f);
    const uint8_t view = view_index, old_screens = screen_list_index;
    ASSERT_FALSE(slots_of(screen_slots, old_screens).empty());
    // The player starts on screen 0, so no probe has run yet and a later count can come from
    // screen 1 alone.
    EXPECT_EQ(probe_updates, 0);

    // A pointer that is not null shows that the scroll itself writes null to b. Had b started as
    // null, an untouched argument would pass the check too.
    Task* b = reinterpret_cast<Task*>(1);
    Task* a = scroll_start_at_edge(SCROLL_RIGHT, &b);
    // The table is shared with other tests. The probe has been created by now and keeps its own
    // functions, so putting the real creator back does not affect it.
    object_type_table[LEUCROCOTA] = saved;
    ASSERT_NE(a, nullptr);
    const uint32_t a_serial = a->serial;
    EXPECT_EQ(b, nullptr) << "another screen of the room needs no second task";
    EXPECT_EQ(view_index, view);
    EXPECT_EQ(cur_screen, 1);
    // Within a room the view stays and just the screen list changes buffer, so both screens'
    // objects exist side by side during the slide.
    ASSERT_NE(screen_list_index, old_screens);
    ASSERT_EQ(tasks_created_by(probe_create).size(), 1u) << "screen 1's creature spawned as the slide began";

    // The counter is stopped before the checks are made, so it covers the 63 frames of sliding and
    // none of the test's own work.
    alloc_count_start();
    frame_step(63);
    EXPECT_EQ(alloc_count_stop(), 0u) << "the slide allocates nothing";
    EXPECT_EQ(view_records[view].scroll_x, 630.0f);
    // 63 steps of 9.375 make 590.625, leaving the player at 10.375. These values are exact in
    // binary floating point, so a plain equality holds.
    EXPECT_EQ(player_task->x, 601.0f - 63 * 9.375f);
    frame_step();
    EXPECT_EQ(view_records[view].scroll_x, 640.0f);
    EXPECT_EQ(player_task->x, 1.0f);
    EXPECT_TRUE(alive(a, a_serial));
    EXPECT_EQ(probe_updates, 0) << "the new screen's objects wait while the view moves";
    EXPECT_FALSE(slots_of(screen_slots, old_screens).empty());

    // Frame 65 ends the task. The pause is lifted early enough in that frame for the new creature
    // to get its first update in it.
    frame_step();
    EXPECT_FALSE(alive(a, a_serial));
    EXPECT_TRUE(slots_of(screen_slots, old_screens).empty()) << "screen 0's objects are destroyed at the end";
    EXPECT_FALSE(slots_of(screen_slots, screen_list_index).empty());
    EXPECT_EQ(probe_updates, 1) << "and screen 1's start in the frame the scroll ends";
}

// The room has two rows, so the view entering from below starts at 2 * 480 = 960 and stops at 480,
// the bottom row. The same room is present twice until the scroll ends.
TEST_F(ScrollTest, LeavingTheFirstScreenUpwardWrapsIntoTheSameRoom)
{
    start(0, 1, 0, 300.0f, -9.0f);
    const uint8_t old_view = view_index;
    // Counted before the scroll so that the old copy can be shown to stay whole through all 48
    // moving frames. Running tasks are counted because a released slot may still be linked.
    const size_t old_room_objects = live_objects(room_slots, old_view);
    ASSERT_GE(old_room_objects, 2u) << "the fog's spawner and the fog";
    Task* b = nullptr;
    scroll_start_at_edge(SCROLL_UP, &b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cur_room, 1);
    EXPECT_NE(view_index, old_view) << "the room is loaded again into the other view";
    EXPECT_EQ(view_records[view_index].scroll_y, 960.0f);
    EXPECT_TRUE(flag_words[4] & FW4_ROOM_RELOADED);
    std::vector<ObjectSlot*> fresh = slots_of(room_slots, view_index);
    ASSERT_EQ(fresh.size(), 2u) << "only the fog comes again";
    // The overlay's own slot carries no placement, since room_spawn_overlay leaves it null. The
    // creator is therefore tested first, and the placement is read for the spawner alone.
    for (ObjectSlot* s : fresh)
        EXPECT_TRUE(s->task->create_fn == room_overlay_create || s->placement->type == OBJECT_TYPE_ROOM_OVERLAY);

    // Both views have arrived after 48 frames, yet the old fog must still run. Its end and the
    // clearing of the reload flag belong to the next frame.
    frame_step(48);
    EXPECT_EQ(live_objects(room_slots, old_view), old_room_objects);
    frame_step();
    EXPECT_EQ(live_objects(room_slots, old_view), 0u) << "the old room's fog is destroyed at the end";
    EXPECT_EQ(slots_of(room_slots, view_index).size(), 2u);
    EXPECT_FALSE(flag_words[4] & FW4_ROOM_RELOADED);
    EXPECT_EQ(view_records[view_index].scroll_y, 480.0f);
}

// Crossing into another field changes the field buffer as well as the view. Both fields' objects
// run until frame 65, when the old buffer is emptied.
TEST_F(ScrollTest, ScrollingIntoAnotherFieldEndsTheOldFieldsObjects)
{
    start(1, 2, 0, -1.0f, 300.0f);
    const uint8_t old_buffer = field_buffer_index;
    ASSERT_GT(live_objects(field_slots, old_buffer), 0u);
    Task* b = nullptr;
    scroll_start_at_edge(SCROLL_LEFT, &b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cur_field, 0);
    ASSERT_NE(field_buffer_index, old_buffer);
    EXPECT_EQ(b->ints[SCROLL_INT_FIELD_BUFFER], field_buffer_index);
    EXPECT_EQ(view_records[view_index].scroll_x, 640.0f);
    // Taken right after the new field is loaded. The same number at the end shows that killing the
    // old field's list did not touch the new one.
    const size_t entered = live_objects(field_slots, field_buffer_index);
    ASSERT_GT(entered, 0u);

    frame_step(64);
    EXPECT_EQ(view_records[view_index].scroll_x, 0.0f);
    // The player starts at -1 and gains 64 * 9.375 = 600, which gives 599 near the right edge of
    // the new screen.
    EXPECT_EQ(player_task->x, 599.0f);
    EXPECT_GT(live_objects(field_slots, old_buffer), 0u);
    frame_step();
    EXPECT_EQ(live_objects(field_slots, old_buffer), 0u) << "the field left behind ends with the scroll";
    EXPECT_EQ(live_objects(field_slots, field_buffer_index), entered);
    EXPECT_EQ(flag_words[0] & LOADING_BITS, 0u);
}

// The second task holds the new room's lists: it may never end before the
// first, or it would destroy the room just entered.
TEST_F(ScrollTest, InstantModeJumpsAWholeScreenAndEndsBothTasksTogether)
{
    // Room 1 of field 1 lies below the two-row room 2, so the new view starts at 2 * 480 = 960 and
    // has to stop at 480.
    start(1, 1, 0, 300.0f, -9.0f);
    flag_words[0] |= FW0_INSTANT_SCROLL;
    const uint8_t old_view = view_index;
    Task* b = nullptr;
    Task* a = scroll_start_at_edge(SCROLL_UP, &b);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const uint32_t a_serial = a->serial, b_serial = b->serial;
    const uint8_t new_view = view_index;
    // Counted while both tasks run, as the measure for the last check: a second task that ended
    // too early would take these objects with it.
    const size_t court_objects = slots_of(room_slots, new_view).size();
    ASSERT_GT(court_objects, 0u);

    // One frame does the work of 48: the view moves 480 units and the player lands at 420, as in
    // the slow scroll. The second frame only waits, with the player's step at 0, and the third
    // ends both tasks.
    frame_step();
    EXPECT_EQ(view_records[new_view].scroll_y, 480.0f) << "from 960 to the court's bottom row at once";
    EXPECT_EQ(view_records[old_view].scroll_y, -480.0f);
    EXPECT_EQ(player_task->y, 420.0f);
    frame_step();
    EXPECT_TRUE(alive(a, a_serial) && alive(b, b_serial)) << "one frame more";
    EXPECT_EQ(a->floats[SCROLL_FLOAT_PLAYER_STEP], 0.0f);
    frame_step();
    EXPECT_FALSE(alive(a, a_serial));
    EXPECT_FALSE(alive(b, b_serial));
    EXPECT_EQ(slots_of(room_slots, new_view).size(), court_objects) << "the room entered keeps its objects";
    EXPECT_FALSE(task_pause_bits & TASK_PAUSE_TRANSITION);
}

// One warp out of room 2's screen 1. The kill columns nest: losing the field means losing the
// room, and losing the room means losing the screen.
struct WarpCase {
    const char* name;
    uint8_t field, room, screen;
    bool kills_field, kills_room, kills_screen, music;
    // The rooms used are at most two screens wide and numbered row by row, so screen 3 lies in
    // column 1 and row 1, at 640 and 480.
    float scroll_x, scroll_y;  // of the view in use afterwards
};

TEST_F(ScrollTest, WarpsDestroyWhatTheyLeaveAndAskForTheFieldsMusic)
{
    const WarpCase cases[] = {
        {"the same screen", 1, 2, 1, false, false, false, true, 640.0f, 0.0f},
        {"another screen of the room", 1, 2, 2, false, false, true, true, 0.0f, 480.0f},
        {"another room of the field", 1, 1, 0, false, true, true, true, 0.0f, 0.0f},
        {"another field", 0, 1, 3, true, true, true, false, 640.0f, 480.0f},
    };
    for (const WarpCase& c : cases) {
        SCOPED_TRACE(c.name);
        start(1, 2, 1, 300.0f, 380.0f);
        frame_step();
        // The warp may switch these indexes, so the lists being left are remembered by their old
        // numbers.
        const uint8_t fb = field_buffer_index, view = view_index, screens = screen_list_index;
        const std::vector<ObjectSlot*> field_before = slots_of(field_slots, fb);
        const std::vector<ObjectSlot*> room_before = slots_of(room_slots, view);
        ASSERT_FALSE(field_before.empty());
        ASSERT_FALSE(room_before.empty());
        ASSERT_FALSE(slots_of(screen_slots, screens).empty());
        // Values other than zero here let the checks below see that the warp resets the water
        // state and the walking speed.
        player_task->ints[10] = 2;
        player_state.walk_vel = 0.5f;
        flag_words[15] = 0;
        bgm_current_track = 90;
        // A mark to recognise: if it is still -5 after the warp, no track was asked for.
        bgm_requested_track = -5;

        // A warp has no sliding frames. The checks down to the loading bits read the state it
        // leaves on return, before another frame runs.
        warp_to(c.field, c.room, c.screen, 100.0f, 200.0f);
        EXPECT_EQ(cur_field, c.field);
        EXPECT_EQ(cur_room, c.room);
        EXPECT_EQ(cur_screen, c.screen);
        EXPECT_EQ(player_task->x, 100.0f);
        EXPECT_EQ(player_task->y, 200.0f);
        EXPECT_EQ(player_task->ints[10], 0) << "out of the water";
        EXPECT_EQ(player_state.walk_vel, 0.0f);
        EXPECT_EQ(slots_of(field_slots, fb).empty(), c.kills_field);
        EXPECT_EQ(slots_of(room_slots, view).empty(), c.kills_room);
        EXPECT_EQ(slots_of(screen_slots, screens).empty(), c.kills_screen);
        EXPECT_EQ(view_records[view_index].scroll_x, c.scroll_x);
        EXPECT_EQ(view_records[view_index].scroll_y, c.scroll_y);
        // The base position is checked for the three warps that change the screen. It is the
        // scroll plus the place on the screen: for the other field 640 + 100 = 740 and 480 + 200 =
        // 680.
        if (c.screen != 1 || c.room != 2) {
            EXPECT_EQ(player_task->base_x, c.scroll_x + 100.0f);
            EXPECT_EQ(player_task->base_y, c.scroll_y + 200.0f);
        }
        // The view number is stored plus one, so that view 0 gives 1 and can be told from 0, which
        // stands for no view left.
        EXPECT_EQ(flag_words[15], c.kills_room ? uint32_t(view + 1) : 0u) << "the left view's layers are told";
        EXPECT_EQ(bgm_requested_track, c.music ? scriptdata_value_by_flag(c.field) : -5);
        EXPECT_EQ(flag_words[0] & LOADING_BITS, 0u);
        // Nothing the warp left behind ends the lists of the place it reached.
        frame_step(2);
        EXPECT_FALSE(slots_of(room_slots, view_index).empty() && slots_of(screen_slots, screen_list_index).empty());
    }
}

// Two exceptions to the table of warps: a set hold bit suppresses the music request, and
// warp_to_reload remakes the field's objects where a plain warp to the same screen keeps them.
TEST_F(ScrollTest, MusicHeldByTheFlagWordAndReloadingTheCurrentField)
{
    start(1, 2, 1, 300.0f, 380.0f);
    flag_words[4] |= BGM_FW4_HOLD;
    bgm_current_track = 90;
    bgm_requested_track = -5;
    warp_to(1, 2, 1, 10.0f, 20.0f);
    EXPECT_EQ(bgm_requested_track, -5) << "the held music is not asked for";
    flag_words[4] &= ~BGM_FW4_HOLD;

    // Leaving a guardian room enters the field anew even when it is the current one.
    const uint8_t fb = field_buffer_index;
    const std::vector<ObjectSlot*> before = slots_of(field_slots, fb);
    ASSERT_FALSE(before.empty());
    // The field keeps its buffer, so the old slot pointers may name new tasks after the reload.
    // The serials have to be copied out beforehand.
    std::vector<uint32_t> serials;
    for (ObjectSlot* s : before)
        serials.push_back(s->task->serial);
    warp_to_reload(1, 2, 1, 10.0f, 20.0f);
    EXPECT_EQ(field_buffer_index, fb) << "the same field keeps its buffer";
    const std::vector<ObjectSlot*> after = slots_of(field_slots, fb);
    ASSERT_EQ(after.size(), before.size());
    for (ObjectSlot* s : after)
        for (uint32_t old : serials)
            EXPECT_NE(s->task->serial, old) << "every field object is made anew";
    // The hold bit was cleared above, so the mark staying at -5 shows that this reload itself asks
    // for no track.
    EXPECT_EQ(bgm_requested_track, -5);
    EXPECT_EQ(flag_words[0] & LOADING_BITS, 0u);
}

}  // namespace
