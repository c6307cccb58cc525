/*
 * Exercises task-based world objects and their helpers: followers, hit filters, angle and grid
 * maths, view scroll, teardown callbacks and a few system tasks. The tests build tasks with
 * make_at or with the starters under test, let frame_step run the updates, then read the result
 * from the task record or from shared globals such as flag_words and input_lock_mask. Create
 * functions receive their arguments through pushes made just before task_create, so the push order
 * matters. Case tables that reuse one task write the fields under test again for each case, while
 * cases that leave tasks or flags behind begin with runtime_fresh.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "world/objects.h"
#include "core/subslot.h"
#include "core/task.h"
#include "input/bindings.h"
#include "player/equip.h"
#include "player/player.h"
#include "support/frame_stepper.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

// Returning true keeps a task running from frame to frame, so a test's own task ends only when the
// test kills it.
bool keep(Task*)
{
    return true;
}

void plain_create(Task* t)
{
    t->update_fn = keep;
}

// The position is written after task_create returns, so it replaces whatever creation put into x
// and y.
Task* make_at(int16_t list, float x, float y)
{
    Task* t = task_create(list, plain_create);
    t->x = x;
    t->y = y;
    return t;
}

using ObjectsTest = RuntimeTest;

// ---- follower ----

TEST_F(ObjectsTest, FollowerSitsOneListBeforeItsTaskAtItsPosition)
{
    struct Case {
        int16_t list, expect;
    };
    // The follower goes one list below its task, but never below 0: list 5 gives 4, and list 0
    // stays at 0.
    const Case cases[] = {{5, 4}, {2, 1}, {1, 0}, {0, 0}, {59, 58}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // An origin far from the task's position shows which value lands where: x and y must come
        // from the task, base_x and base_y from the spawn origin.
        task_spawn_pos.origin_x = 1280.0f;
        task_spawn_pos.origin_y = 960.0f;
        Task* parent = make_at(c.list, 33.5f, -12.0f);
        Task* f = obj_attach_follower(parent);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->list, c.expect);
        EXPECT_EQ(f->ptrs[0], parent);
        EXPECT_EQ(f->x, 33.5f);
        EXPECT_EQ(f->y, -12.0f);
        EXPECT_EQ(f->base_x, 1280.0f) << "the spawn origin is left as it was";
        EXPECT_EQ(f->base_y, 960.0f);
        EXPECT_EQ(f->pause_mask, TASK_PAUSE_TRANSITION);
    }
}

TEST_F(ObjectsTest, FollowerTracksItsTaskUntilTheTaskIsGone)
{
    enum Fate { killed, record_reused };
    // After a plain kill the task's record is inactive. After reuse the same pointer leads to a
    // live task again, so neither the pointer nor its active flag is enough for the follower to
    // notice the loss.
    for (Fate fate : {killed, record_reused}) {
        SCOPED_TRACE(fate);
        runtime_fresh();
        Task* parent = make_at(5, 10.0f, 20.0f);
        Task* f = obj_attach_follower(parent);
        frame_step();
        parent->x = 15.0f;
        parent->y = 25.0f;
        frame_step();
        ASSERT_TRUE(f->active);
        EXPECT_EQ(f->x, 15.0f);
        EXPECT_EQ(f->y, 25.0f);

        // The follower's own record may also be freed and handed out again, so the serial is kept
        // to tell this follower from a later task in the same place.
        uint32_t follower_serial = f->serial;
        task_kill(parent);
        if (fate == record_reused) {
            Task* other = make_at(5, 99.0f, 99.0f);
            ASSERT_EQ(other, parent) << "the freed record is handed out first";
        }
        frame_step();
        EXPECT_FALSE(f->active && f->serial == follower_serial) << "ends in its next update";
    }
}

TEST_F(ObjectsTest, FollowerWithoutTaskEndsInItsFirstUpdate)
{
    // The create function takes its task from the pushed pointers, so the null has to be pushed
    // before task_create.
    task_push_ptr(nullptr);
    Task* f = task_create(3, obj_follower_create);
    // Creation succeeds even without a task; the follower gives up in its update, not while it is
    // being created.
    EXPECT_EQ(f->state, 1);
    EXPECT_EQ(f->work[0], 0);
    frame_step();
    EXPECT_FALSE(f->active);
}

// The follower's after-hit lets one blow through per 15 frames; blows marked 0x2000
// also keep a timer of their own.
TEST_F(ObjectsTest, FollowerDamageFilter)
{
    struct Case {
        const char* name;
        int32_t timer, second_timer;
        uint32_t kind;
        int32_t damage;
        int32_t expect_damage, expect_timer, expect_second_timer;
    };
    // Damage passes only when the general timer, work[1], is 0, and that sets it to 15. A marked
    // blow must also find work[2] at 0, and it restarts work[2] at 15 even when refused: timers 0
    // and 2 with damage 4 end as damage 0 and timers 0 and 15. A plain blow neither reads nor
    // changes work[2], and zero damage touches no timer.
    const Case cases[] = {
        {"plain blow, idle", 0, 0, 0x0001, 5, 5, 15, 0},
        {"plain blow, general timer running", 3, 0, 0x0001, 5, 0, 3, 0},
        {"plain blow, only second timer running", 0, 7, 0x0001, 5, 5, 15, 7},
        {"marked blow, idle", 0, 0, 0x2000, 4, 4, 15, 15},
        {"marked blow, general timer running", 3, 0, 0x2000, 4, 0, 3, 15},
        {"marked blow, second timer running", 0, 2, 0x2000, 4, 0, 0, 15},
        {"no blow", 3, 2, 0x2000, 0, 0, 3, 2},
    };
    Task* parent = make_at(5, 0.0f, 0.0f);
    Task* f = obj_attach_follower(parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both timers are written directly and no frame runs between cases, so nothing counts down
        // and the expected values are exact.
        f->work[1] = c.timer;
        f->work[2] = c.second_timer;
        f->hit_kind = c.kind;
        f->damage = c.damage;
        // The result is true for refused blows too; a refusal shows only in damage being set to 0.
        EXPECT_TRUE(obj_follower_after_hit(f));
        EXPECT_EQ(f->damage, c.expect_damage);
        EXPECT_EQ(f->work[1], c.expect_timer);
        EXPECT_EQ(f->work[2], c.expect_second_timer);
    }
}

TEST_F(ObjectsTest, FollowerLetsTheNextBlowThroughAfter15Frames)
{
    Task* parent = make_at(5, 0.0f, 0.0f);
    Task* f = obj_attach_follower(parent);
    frame_step();
    // Damage is set anew for every blow because a refused one leaves it at 0.
    auto blow = [f] {
        f->hit_kind = 1;
        f->damage = 3;
        obj_follower_after_hit(f);
        return f->damage;
    };
    EXPECT_EQ(blow(), 3);
    // The accepted blow set the timer to 15, so 14 frames leave it at 1 and the fifteenth frees
    // it. The refused blows in between must not restart it, or the last blow would never get
    // through.
    for (int i = 0; i < 14; i++) {
        frame_step();
        EXPECT_EQ(blow(), 0) << "frame " << i + 1;
    }
    frame_step();
    EXPECT_EQ(blow(), 3);
}

// ---- hit helpers ----

TEST_F(ObjectsTest, AcceptHitFromDirection)
{
    struct Case {
        uint32_t hit_flags;
        int32_t dir;
        float vx, vy;
        bool accept;
    };
    // Direction 0 needs vy above 0, 1 needs vx below 0, 2 needs vy below 0 and 3 needs vx above 0;
    // 4 and -1 accept without any movement. Standing still does not satisfy direction 0. Only bit
    // 0 of hit_flags marks a blow, so 0x9 is judged like 1.
    const Case cases[] = {
        {0, 1, -3, 0, false},  // no blow this frame: refused, damage left alone
        {1, 0, 0, 2, true},  {1, 0, 0, -2, false}, {1, 0, 0, 0, false},
        {1, 1, -3, 0, true}, {1, 1, 3, 0, false},
        {1, 2, 0, -2, true}, {1, 2, 0, 2, false},
        {1, 3, 3, 0, true},  {1, 3, -3, 0, false},
        {1, 4, 0, 0, true},  {1, -1, 0, 0, true},
        {0x9, 1, 3, 0, false},
    };
    Task* t = make_at(3, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " v " << c.vx << "," << c.vy);
        t->hit_flags = c.hit_flags;
        t->hit_dir = c.dir;
        t->damage = 10;
        t->damage_sum = 4;
        EXPECT_EQ(obj_accept_hit_from_direction(t, c.vx, c.vy), c.accept);
        // A refused blow takes its share back out of the damage, 10 - 4 = 6. Without a blow the
        // result is also false, but nothing is subtracted.
        bool refused_blow = (c.hit_flags & 1) && !c.accept;
        EXPECT_EQ(t->damage, refused_blow ? 6 : 10);
    }
}

TEST_F(ObjectsTest, HitSide)
{
    // The kind selects the test. Bits 0x0001 and 0x8000 compare positions and give 1 while x + dx
    // is at most the player's base_x + 20. Bits 0x0100 and 0x4000 compare the angle and give 1
    // above 90 up to and including 270. With none of these bits the result is 2.
    struct Case {
        bool player;
        uint32_t kind;
        float x, dx, angle;
        int expect;
    };
    // The player's base_x is 100 when there is one.
    const Case cases[] = {
        {true, 0, 0, 0, 180, 2},
        {true, 0x10000, 0, 0, 180, 2},   // bits outside both masks
        {true, 0x0001, 110, 10, 0, 1},   // 120 is at most 100 + 20
        {true, 0x0001, 110, 10.5f, 0, 0},
        {true, 0x8000, 150, 0, 180, 0},
        {true, 0x0101, 150, 0, 180, 0},  // position wins over the angle
        {false, 0x0001, 15, 5, 0, 1},    // no player: its position counts as 0
        {false, 0x0001, 15, 5.5f, 0, 0},
        {true, 0x0100, 0, 0, 90, 0},
        {true, 0x0100, 0, 0, 90.5f, 1},
        {true, 0x4000, 0, 0, 270, 1},
        {true, 0x0100, 0, 0, 270.5f, 0},
    };
    Task* player = make_at(5, 0, 0);
    // The player's x stays 0 while base_x is 100, so the position cases fail if the helper reads x
    // instead.
    player->base_x = 100.0f;
    Task* t = make_at(3, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " x " << c.x << " dx " << c.dx
                                        << " angle " << c.angle);
        player_task = c.player ? player : nullptr;
        t->hit_kind = c.kind;
        t->x = c.x;
        t->hit_angle = c.angle;
        EXPECT_EQ(obj_hit_side(t, c.dx), c.expect);
    }
}

TEST(ObjectMaths, TurnAngleToward)
{
    struct Case {
        float angle, target, step, expect;
    };
    // The turn takes the shorter way round and stops on the target when the step would pass it:
    // 100 to 97 by 5 gives 97. Crossing 0 wraps the result, so 358 + 5 = 363 becomes 3. For
    // opposite angles a difference of +180 turns up and -180 turns down.
    const Case cases[] = {
        {350, 10, 5, 355},   {10, 350, 5, 5},    {0, 90, 100, 90},
        {0, 180, 5, 5},      {180, 0, 5, 175},   // exactly opposite: by the sign of the difference
        {358, 10, 5, 3},     {2, 350, 5, 357},   // across 0
        {40, 40, 5, 40},     {100, 97, 5, 97},   {300, 10, 100, 10},
        {360, 0, 5, 360},   // the same direction: a result of exactly 360 stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " -> " << c.target << " by " << c.step);
        EXPECT_EQ(math_turn_angle_toward(c.angle, c.target, c.step), c.expect);
    }
}

TEST(ObjectMaths, SnapToTenPixelGrid)
{
    struct Case {
        float value;
        int16_t offset;
        float expect;
    };
    // The value is cut to a multiple of ten toward zero before the offset is added: 37.9 becomes
    // 30, then 32, and -37.9 becomes -30, not -40. In the last row 32760 + 10 = 32770 exceeds 16
    // bits and wraps to -32766.
    const Case cases[] = {
        {37.9f, 2, 32}, {-37.9f, 0, -30}, {9.99f, 0, 0}, {640.0f, -1, 639},
        {32767.0f, 10, -32766},  // kept in 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " + " << c.offset);
        // The helper writes its result back through its argument, so it gets a copy of the
        // constant case value.
        float v = c.value;
        math_snap10_add(v, c.offset);
        EXPECT_EQ(v, c.expect);
    }

    // Only y is snapped, 47.5 to 40 and then 42, while x passes through untouched. For -3 the cut
    // toward zero gives 0, hence 2.
    float x = 13.7f, y = 47.5f;
    math_snap10_plus2(x, y);
    EXPECT_EQ(x, 13.7f);
    EXPECT_EQ(y, 42.0f);
    y = -3.0f;
    math_snap10_plus2(x, y);
    EXPECT_EQ(y, 2.0f);
}

TEST_F(ObjectsTest, PrepareDrawSubtractsTheViewScroll)
{
    view_records[0].scroll_x = 640.0f;
    view_records[0].scroll_y = 0.0f;
    view_records[1].scroll_x = 1280.0f;
    view_records[1].scroll_y = 480.0f;
    struct Case {
        uint8_t view;
        float draw_x, draw_y;
    };
    // Views 0 and 1 subtract their own scroll, so 700 - 640 = 60 and 700 - 1280 = -580. For views
    // 2 and 255 the position is used as it is.
    const Case cases[] = {{0, 60.0f, 500.0f}, {1, -580.0f, 20.0f}, {2, 700.0f, 500.0f}, {255, 700.0f, 500.0f}};
    Task* t = make_at(3, 700.0f, 500.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.view));
        t->view = c.view;
        obj_prepare_draw(t);
        EXPECT_EQ(t->draw_x, c.draw_x);
        EXPECT_EQ(t->draw_y, c.draw_y);
    }
}

// ---- destroy callbacks that free a sub-slot pool ----

int subslot_destroyed;
void count_destroy(SubSlot*)
{
    subslot_destroyed++;
}
bool subslot_keep(SubSlot*)
{
    return true;
}
// Each started slot gets a destroy callback that counts, which makes the freeing of the pool
// visible to the test.
void subslot_init(SubSlot* s)
{
    s->update_fn = subslot_keep;
    s->destroy_fn = count_destroy;
}

TEST_F(ObjectsTest, PoolDestroyCallbacksFreeThePoolInTheirSlot)
{
    struct Case {
        TaskFn destroy;
        int slot;
    };
    // The two callbacks differ in where they look for the pool: the first in ptrs[0], the second
    // in ptrs[1].
    const Case cases[] = {{obj_destroy_pool_and_slot, 0}, {obj_destroy_free_pool_p1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        subslot_destroyed = 0;
        Task* t = make_at(3, 0, 0);
        SubSlotPool* pool = task_subslot_pool_create(4);
        task_subslot_start(pool, subslot_init);
        task_subslot_start(pool, subslot_init);
        // Both pointers are cleared first so that the pool sits only in the slot the callback is
        // meant to read.
        t->ptrs[0] = nullptr;
        t->ptrs[1] = nullptr;
        t->ptrs[c.slot] = pool;
        t->destroy_fn = c.destroy;
        task_kill_with_destroy(t);
        // The pool has room for 4, but only the 2 started slots have a callback to run.
        EXPECT_EQ(subslot_destroyed, 2);
    }
}

// ---- tracked task ----

int tracked_destroyed;
void tracked_destroy(Task*)
{
    tracked_destroyed++;
}

TEST_F(ObjectsTest, KillTracked)
{
    enum Tracked { none, live, dead };
    struct Case {
        Tracked tracked;
        bool flagged;
        int expect_destroyed;
        bool expect_bit;
    };
    // The flagged variant sets its bit whenever tracked_task is not null, even if that task is
    // already dead; with no tracked task the bit stays clear.
    const Case cases[] = {
        {none, false, 0, false}, {none, true, 0, false},
        {live, false, 1, false}, {live, true, 1, true},
        {dead, false, 0, false}, {dead, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tracked << " flagged " << c.flagged);
        // A fresh start for each case keeps the bit set by a flagged case from showing up in the
        // following unflagged one.
        runtime_fresh();
        tracked_destroyed = 0;
        Task* t = make_at(3, 0, 0);
        t->destroy_fn = tracked_destroy;
        // task_kill does not run destroy_fn, so the counter is still 0 when the helper meets the
        // dead task.
        if (c.tracked == dead)
            task_kill(t);
        tracked_task = c.tracked == none ? nullptr : t;
        if (c.flagged)
            task_kill_tracked_flagged();
        else
            task_kill_tracked();
        EXPECT_EQ(tracked_destroyed, c.expect_destroyed);
        EXPECT_EQ(t->active, c.tracked == none) << "an untracked task is left alone";
        EXPECT_EQ((flag_words[4] & 0x400000) != 0, c.expect_bit);
    }
}

// ---- system tasks ----

TEST_F(ObjectsTest, InputLockHoldsUntilTheMaskIsSetAgain)
{
    // Counts are compared with this starting value, so tasks already running do not disturb the
    // test. The second start must add nothing.
    int16_t used = task_used_count;
    game_start_input_lock();
    game_start_input_lock();
    EXPECT_EQ(task_used_count, used + 1);
    EXPECT_EQ(input_lock_mask, 0);
    frame_step(3);
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_NE(input_lock_task, nullptr);

    input_lock_mask = 1;  // how code ends the lock
    frame_step();
    // The ending task puts -1 in the mask, replacing the 1 that released it, and clears its
    // pointer so that a later start is accepted.
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(input_lock_task, nullptr);
    EXPECT_EQ(task_used_count, used);

    game_start_input_lock();
    EXPECT_EQ(input_lock_mask, 0) << "a new lock can start once the old one ended";
}

TEST_F(ObjectsTest, TimedModeRunsOnceFor18000CountedFrames)
{
    struct Case {
        const char* name;
        bool both_items;
        int hold_frames;
        uint32_t hold_bit;
        int frames;  // frames until the bit clears
    };
    // The count advances by 1 a frame, or by 2 with both items, so 18000 is reached in 9000
    // frames. It stands still while a hold bit is set, which adds the held frames: 18000 + 100 =
    // 18100.
    const Case cases[] = {
        {"plain", false, 0, 0, 18000},
        {"items 102 and 96 count double", true, 0, 0, 9000},
        {"held by flag word 0 bit 18", false, 100, 0x40000, 18100},
        {"held by flag word 0 bit 13", false, 7, 0x2000, 18007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runtime_fresh();
        // The flag array begins at EQUIP_FIRST_ITEM, so item numbers are shifted down before
        // indexing.
        equip_flags[102 - EQUIP_FIRST_ITEM] = c.both_items;
        equip_flags[96 - EQUIP_FIRST_ITEM] = c.both_items;
        int16_t used = task_used_count;
        game_start_timed_mode();
        game_start_timed_mode();
        EXPECT_EQ(task_used_count, used + 1);
        EXPECT_TRUE(flag_words[1] & 0x10);

        flag_words[0] = c.hold_bit;
        frame_step(c.hold_frames);
        flag_words[0] = 0;
        // This stops one frame before the end. In the 100-frame hold case, 100 + 17999 = 18099
        // frames have run and the mode must still be on.
        frame_step(c.frames - c.hold_frames - 1);
        EXPECT_TRUE(flag_words[1] & 0x10);
        // Starting again this late must not restart the count either, since the very next frame
        // has to end the mode.
        game_start_timed_mode();
        EXPECT_EQ(task_used_count, used + 1) << "still one task while the mode runs";
        frame_step();
        EXPECT_FALSE(flag_words[1] & 0x10);
        EXPECT_EQ(task_used_count, used);
    }
}

TEST_F(ObjectsTest, FrameTimerLivesWhileItsCountIsAtMostItsLimit)
{
    // The starting count is pushed first and the limit second. The count goes from 0 to 3 in three
    // frames and still equals the limit; the fourth makes it 4 and ends the task.
    task_push_int(0);
    task_push_int(3);
    Task* t = task_create(3, task_frame_timer_create);
    frame_step(3);
    EXPECT_TRUE(t->active);
    EXPECT_EQ(t->work[0], 3);
    frame_step();
    EXPECT_FALSE(t->active);
}

}  // namespace
