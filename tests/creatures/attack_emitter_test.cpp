// The attack emitter: each kind's volley (which frames fire, what each shot is
// handed, when the volley ends and arming runs again), holding off while its
// conditions fail, the ground shot's clamped aim, the column's random delay, and
// the rising column's timeline, boxes, draw and early end.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/attack_emitter.h"
#include "creatures_env.h"
#include "effects/particle_orb.h"
#include "effects/shots.h"
#include "guardians/guardian1/shot.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/attacks.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// The condition flag of the emitters placed by make(): writing 1 or 0 through hold() lets them run
// or holds them off without touching the task itself.
constexpr uint16_t HOLD = 3120;
constexpr float EX = 320.0f, EY = 200.0f;

struct EmitterTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(SHOT_AREA_ATTACK_SET, 30, 40, 40, 10);
        // Set before any test body runs, so an emitter starts arming on its first update. A test
        // that wants it held off has to clear the flag itself.
        flag_op(1, FLAG_OP_SET, HOLD);
    }
    // p0..p7 as given, armed while flag HOLD is 1.
    Task* make(std::vector<int32_t> params, float x = EX, float y = EY)
    {
        // Pads short lists with zeros up to p7, so a case may leave out its trailing parameters.
        params.resize(8, 0);
        Task* t = bench.place({.type = 198, .params = params, .conds = {{HOLD, FLAG_OP_EQ, 1}}, .x = x, .y = y});
        // gtest's ASSERT macros need a function returning void, so a failed placement is recorded
        // here and the null is still returned. Callers that read the task assert on it again.
        EXPECT_NE(t, nullptr);
        return t;
    }
    static void hold(bool on) { flag_op(on ? 1 : 0, FLAG_OP_SET, HOLD); }
};

// The shots a creator makes from now on, each handed out once by fresh().
struct ShotWatch {
    TaskFn creator;
    // Shots are remembered by serial and not by address, so a new shot that lands in the memory of
    // an ended one still counts as new.
    std::set<uint32_t> seen;
    // The constructor calls fresh() and drops the result. This marks the shots already alive as
    // seen, so ones left over from an earlier case with the same creator are not reported.
    explicit ShotWatch(TaskFn c) : creator(c) { fresh(); }
    std::vector<Task*> fresh()
    {
        std::vector<Task*> out;
        // insert() reports true just for a serial not yet in the set, which is what hands a shot
        // out a single time. Calling this after each step therefore dates a shot to the update
        // that made it.
        for (Task* s : ObjectBench::made_by(creator))
            if (seen.insert(s->serial).second)
                out.push_back(s);
        return out;
    }
};

TEST_F(EmitterTest, EachKindFiresItsVolleyOnItsFramesWithItsArgumentsThenArmsAgain)
{
    const struct {
        const char* name;
        std::vector<int32_t> params;  // p0..p7
        TaskFn creator;
        std::vector<int> fires;       // frames of the volley (1 the first)
        int length;                   // the volley's frames
        // Compared from int 0 for as many values as are listed, so an empty list checks none.
        std::vector<int32_t> ints;    // the shot's first ints, as handed
    } cases[] = {
        {"kind 0, p7 1: two frames, no orb", {0, 1, 2, 6, 0, 1, 0, 1}, shot_growing_orb_create, {}, 2, {}},
        {"kind 0, p7 8: an orb every third frame", {0, 1, 2, 6, 0, 1, 0, 8}, shot_growing_orb_create, {3, 6, 9}, 9,
         {1, 2, 6, 1}},
        {"kind 0 facing left", {0, 0, 1, 4, 0, 0, 0, 2}, shot_growing_orb_create, {3}, 3, {0, 1, 4, 1}},
        {"kind 1: three shots ten frames apart", {1, 5, 2, 7, 0, 2, 3, 10}, guardian1_shot_create, {1, 11, 21}, 21,
         {2, 7, 1, 1}},
        {"kind 1: p6 0 still fires one", {1, 0, 0, 3, 0, 0, 0, 5}, guardian1_shot_create, {1}, 1, {0, 3, 0, 1}},
        {"kind 1: interval 0 counts as 1", {1, 0, 0, 3, 0, 0, 3, 0}, guardian1_shot_create, {1, 2, 3}, 3,
         {0, 3, 0, 1}},
        {"kind 2: two ground shots", {2, 1, 1, 5, 0, 1, 2, 4}, guardian8_ground_shot_create, {1, 5}, 5, {1, 5, 1}},
        {"kind 3: one orb, the stream's frames", {3, 1, 2, 4, 0, 0, 0, 4}, shot_particle_orb_create, {1}, 5,
         {2, 4, 1, 1, 2}},
        {"kind 4: p7 + 1 fast shots, every frame", {4, 45, 0, 8, 0, 1, 0, 2}, guardian8_fast_shot_create, {1, 2, 3},
         3, {1, 8}},
        {"kind 5: p6 + 1 shots on odd frames", {5, 2, 3, 9, 0, 1, 2, 0}, guardian5_shot_create, {1, 3, 5}, 5,
         {1, 2, 3, 9}},
        {"kind 7: p6 + 1 shots", {7, 0, 1, 6, 0, 0, 2, 3}, guardian7_scatter_shot_create, {1, 4, 7}, 7, {1, 6, 2}},
        {"kind 12 is kind 7", {12, 0, 1, 6, 0, 0, 0, 2}, guardian7_scatter_shot_create, {1}, 1, {1, 6, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* e = make(c.params);
        ASSERT_NE(e, nullptr);
        ShotWatch watch(c.creator);
        // Arming takes p5 + 1 updates. With p5 2 and a volley of 21 frames, arming is 3 and the
        // cycle 24, so shots on frames 1, 11 and 21 fall on updates 4, 14 and 24, then on 28, 38
        // and 48.
        const int arming = c.params[5] + 1, cycle = arming + c.length;
        std::vector<int> fired;
        for (int u = 1; u <= 2 * cycle; u++) {
            bench.step();
            // Runs from 1 to cycle, not from 0: with a cycle of 24, update 24 gives 24 and update
            // 25 gives 1 again.
            const int q = (u - 1) % cycle + 1;  // the update's place in its arming and volley
            // The state is read after the update, so it already names what comes next: the last
            // arming update shows FIRING and the last volley frame shows ARMING.
            const int32_t state = q < arming || q == cycle ? CREATURE198_ARMING : CREATURE198_FIRING;
            ASSERT_EQ(e->state, state) << "update " << u;
            for (Task* s : watch.fresh()) {
                fired.push_back(u);
                // Kind 3 is exempt from the position check. Its ints are still compared below.
                if (c.params[0] != 3) {
                    EXPECT_EQ(s->x, EX);
                    EXPECT_EQ(s->y, EY);
                }
                for (size_t i = 0; i < c.ints.size(); i++)
                    EXPECT_EQ(s->ints[i], c.ints[i]) << "int " << i;
            }
        }
        std::vector<int> expected;
        for (int volley = 0; volley < 2; volley++)
            for (int f : c.fires)
                expected.push_back(volley * cycle + arming + f);
        EXPECT_EQ(fired, expected);
        // The loop stops exactly on the last frame of the second volley, so these zeros show that
        // the end of a volley clears both counters, not the start of the next.
        EXPECT_EQ(e->work[CREATURE198_WORK_STEP], 0);
        EXPECT_EQ(e->work[CREATURE198_WORK_SHOTS], 0);
        task_kill(e);
        bench.step();
    }
}

TEST_F(EmitterTest, FailingConditionsHoldItOffWithTheVolleyAsItStands)
{
    // Kind 1, arming 2 frames, shots 5 frames apart: held off in its volley.
    Task* e = make({1, 0, 0, 3, 0, 1, 4, 5});
    ShotWatch shots(guardian1_shot_create);
    bench.step(2 + 7);  // volley frames 1..7: shots on 1 and 6
    EXPECT_EQ(shots.fresh().size(), 2u);
    hold(false);
    bench.step(4);
    EXPECT_EQ(e->state, CREATURE198_HELD_OFF);
    EXPECT_EQ(e->work[CREATURE198_WORK_STEP], 7) << "the counters stay";
    EXPECT_EQ(e->work[CREATURE198_WORK_SHOTS], 2);
    EXPECT_TRUE(shots.fresh().empty());
    hold(true);
    // The update that leaves HELD_OFF only resets the counters and enters arming. It is not one of
    // the two arming updates, which are the two stepped next, so the first new shot comes on the
    // third update after it.
    bench.step();
    EXPECT_EQ(e->state, CREATURE198_ARMING);
    EXPECT_EQ(e->work[CREATURE198_WORK_STEP], 0);
    EXPECT_EQ(e->work[CREATURE198_WORK_SHOTS], 0);
    bench.step(2);
    EXPECT_TRUE(shots.fresh().empty()) << "arming runs again first";
    bench.step();
    EXPECT_EQ(shots.fresh().size(), 1u) << "a whole new volley";
}

TEST_F(EmitterTest, AHeldOffStreamRunsOnUntilTheConditionsHoldAgain)
{
    Task* e = make({3, 0, 0, 3, 0, 0, 0, 100});
    // One arming update and two volley frames. The orb is made on the first of those frames, and
    // p7 100 keeps the stream far from its own end for the whole test.
    bench.step(3);
    Task* orb = only(shot_particle_orb_create);
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(e->work[CREATURE198_WORK_WORD], 1);
    hold(false);
    bench.step(30);
    EXPECT_EQ(e->state, CREATURE198_HELD_OFF);
    EXPECT_EQ(e->work[CREATURE198_WORK_WORD], 1) << "the stream word stays";
    EXPECT_EQ(orb->state, 0) << "still launching";
    hold(true);
    bench.step();
    EXPECT_EQ(e->state, CREATURE198_ARMING);
    EXPECT_EQ(e->work[CREATURE198_WORK_WORD], 0);
    // Taken while the orb is certainly alive, since the next step may end it. The check below asks
    // the reference first, and the short circuit keeps orb->state from being read once the task is
    // gone.
    const TaskRef held(orb);
    bench.step();
    EXPECT_TRUE(!held.alive() || orb->state == 1) << "the stream stopped";
}

TEST_F(EmitterTest, GroundShotsAimDownTowardThePlayerWithinTheirSide)
{
    const struct {
        const char* name;
        int32_t side;
        float dx, dy;  // the player's reference + (20, 20) from the emitter
        // Degrees with y growing downward. Side 1 keeps the aim within 0..60 and side 0 within
        // 120..180. A player at (10, 200) lies at about 87 degrees, which becomes 60 on the right
        // and 120 on the left.
        float aim;
    } cases[] = {
        {"straight above, right side", 1, 0, -100, 0},
        {"straight above, left side", 0, 0, -100, 180},
        {"right and down 45", 1, 100, 100, 45},
        {"steeply down, right side", 1, 10, 200, 60},
        {"left and down 45", 0, -100, 100, 135},
        {"steeply down, left side", 0, 10, 200, 120},
        {"to the left, right side", 1, -100, 0, 60},
        {"to the right, left side", 0, 100, 0, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The aim goes to the player's reference plus (20, 20), so that offset is taken off here.
        // For dx and dy of 100 the player goes to (400, 280), the point aimed at is (420, 300),
        // and the heading from (320, 200) is 45.
        bench.player_move(EX + c.dx - 20.0f, EY + c.dy - 20.0f);
        Task* e = make({2, c.side, 0, 3, 0, 0, 1, 1});
        ShotWatch shots(guardian8_ground_shot_create);
        bench.step(2);
        const std::vector<Task*> made = shots.fresh();
        ASSERT_EQ(made.size(), 1u);
        // Its flight: velocity (floats 0, 1) along the heading.
        float flight = std::atan2(made[0]->floats[1], made[0]->floats[0]) * 180.0f / 3.14159265f;
        // atan2 gives -180..180, so negative headings are turned into 0..360. The small tolerance
        // leaves a heading of 0 that rounded just below zero alone, which would otherwise read as
        // almost 360; a heading of 180 that came out as -180 still becomes 180.
        if (flight < -1e-3f)
            flight += 360.0f;
        EXPECT_NEAR(flight, c.aim, 1e-3f);
        task_kill(e);
        for (Task* s : made)
            task_kill(s);
        bench.step();
    }
}

TEST_F(EmitterTest, WithoutAPlayerKind2FiresNothingAndKeepsItsTiming)
{
    bench.player_forget();
    Task* e = make({2, 1, 0, 3, 0, 0, 2, 3});
    bench.step(1 + 4);  // shots due on volley frames 1 and 4
    EXPECT_EQ(ObjectBench::count_made_by(guardian8_ground_shot_create), 0);
    EXPECT_EQ(e->state, CREATURE198_ARMING) << "the volley ran its frames";
}

TEST_F(EmitterTest, TheColumnComesAfterItsRandomDelay)
{
    const struct {
        const char* name;
        int draw;      // rng_below(33)
        // The delay is draw x span / 32, and the column is made on the frame after it. The span is
        // read as a signed 16-bit number: 65472 - 65536 = -64, so a draw of 7 gives -14, which
        // acts as no delay.
        int32_t span;  // p7
        int frame;     // of the volley that makes the column
    } cases[] = {
        {"5 x 64 / 32 = 10", 5, 64, 11},
        {"32 x 64 / 32 = 64", 32, 64, 65},
        {"0 draws no delay", 0, 64, 1},
        {"cut toward zero: 3 x 10 / 32", 3, 10, 1},
        {"a negative span (65472 is -64)", 7, 65472, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded before the emitter is placed, so the chosen value reaches the delay only while
        // nothing else draws a random number between here and the emitter's own draw.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(33, c.draw)));
        Task* e = make({6, 0, 0, 4, 0, 0, 0, c.span});
        bench.step();  // armed
        int made_on = -1;
        // The limit of 70 leaves room for the longest case, 64 frames of delay plus the one that
        // makes the column.
        for (int f = 1; f <= 70 && made_on < 0; f++) {
            bench.step();
            if (ObjectBench::count_made_by(creature198_column_create) > 0)
                made_on = f;
        }
        EXPECT_EQ(made_on, c.frame);
        EXPECT_EQ(e->state, CREATURE198_ARMING) << "the volley ends with the column";
        EXPECT_EQ(e->work[CREATURE198_WORK_WORD], 0);
        Task* col = only(creature198_column_create);
        EXPECT_EQ(col->ints[2], 4) << "the column's damage";
        EXPECT_EQ(col->x, EX);
        task_kill(e);
        // The column outlives its emitter, and one left here would satisfy the next case's
        // count_made_by on its first frame.
        task_kill(col);
        bench.step();
    }
}

// ---------------------------------------------------------------- the column

struct ColumnTimelineTest : EmitterTest {
    Task* column(int32_t delay = 0, float x = EX)
    {
        // Spawns the column without an emitter. The first int is its start delay and the third its
        // damage, which the box test reads back as 7.
        return bench.spawn(15, creature198_column_create, {.ints = {delay, 0, 7}, .x = x, .y = 440});
    }
    static SubSlotPool* pool(Task* c) { return static_cast<SubSlotPool*>(c->ptrs[CREATURE198_PTR_POOL]); }
};

TEST_F(ColumnTimelineTest, RisesShowsEachPartInTurnFadesItsBaseAndEndsOnUpdate164)
{
    dirty_free_records();
    bench.sounds.clear();
    Task* c = column();
    ASSERT_EQ(bench.sound_ids(), std::vector<int>{72});
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 123.0f / 127.0f);
    EXPECT_EQ(bench.sounds[0].pitch, 150.0f);
    EXPECT_EQ(c->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(c->pause_mask, 2u);
    SubSlotPool* p = pool(c);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 32);
    const SubSlot& base = p->slots[31];
    const SubSlot* body[3] = {&p->slots[0], &p->slots[1], &p->slots[30]};
    const int k_of[3] = {0, 1, 30};
    const int n = bench.frames_until_end(c, 200, [&](int u) {
        SCOPED_TRACE(u);
        for (int i = 0; i < 3; i++) {
            const int k = k_of[i];
            // Part k is shown 2.5 updates after the one before it, with halves cut off: part 0
            // from 28 to 88, part 1 from 31 to 90, part 30 from 103. Part 30's last value works
            // out at 89 + 75 = 164, the update the column ends on.
            const int from = int(28.5 + 2.5 * k), gone = int(89 + 2.5 * k);
            EXPECT_EQ(body[i]->t.i, u < from ? 0 : u < gone ? 1 : 2) << "part " << k;
        }
        // The base gains 15 an update, so 17 updates bring it to exactly 255. Sound 119 is due on
        // the same update.
        if (u == 17)
            EXPECT_EQ(base.vars[0].i, 255);
        // By the formula above, parts 0..24 are shown on update 88. That is 25 parts, and the base
        // makes 26. On 89 part 0 goes and no new part appears, so the count drops by one and the
        // base starts to fade.
        if (u == 88)
            EXPECT_EQ(c->work[CREATURE198_WORK_COUNTED], 26);
        if (u == 89) {
            EXPECT_EQ(c->work[CREATURE198_WORK_COUNTED], 25);
            EXPECT_EQ(c->state, 1);
            EXPECT_EQ(base.t.i, CREATURE198_PART_FADING);
        }
        // Falls by 5 an update from 255: 250 on update 90, 5 on update 139. Update 140 would reach
        // 0, and there the part is marked gone.
        if (u >= 90 && u <= 139)
            EXPECT_EQ(base.vars[0].i, 255 - 5 * (u - 89));
        EXPECT_EQ(base.t.i == CREATURE198_PART_GONE, u >= 140);
        const std::vector<int> ids = bench.sound_ids();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 119), u < 17 ? 0 : 1);
    });
    EXPECT_EQ(n, 164);
}

struct ColumnDrawTest : ColumnTimelineTest {
    // Set in the constructor because gtest builds the fixture before it calls SetUp, which is
    // where the bench is prepared.
    ColumnDrawTest() { with_device = true; }
};

TEST_F(ColumnDrawTest, BoxesAndQuadsFollowTheShownParts)
{
    Task* c = column();
    // Part 4 appears on int(38.5) = 38 and part 5 on 41, so 40 updates show five parts, while the
    // base has been full since update 17.
    bench.step(40);  // parts 0..4 shown, the base full
    const std::vector<HitBox> b = boxes(c, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(b.size(), 5u) << "the base part takes a box only while it fades";
    EXPECT_EQ(b[0].width, 35.0f);
    EXPECT_EQ(b[0].value, 7);
    EXPECT_EQ(b[0].x, EX - 22.0f + 5.0f);
    const BenchDraw* column_draw = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.blend == 4 && d.quad_count() == 6)
            column_draw = &d;
    ASSERT_NE(column_draw, nullptr) << "five parts and the base in one additive batch";
    EXPECT_EQ(column_draw->texture, "eveg00.png");
    // The base is the last quad of the batch, after the five parts. Corners 0 and 2 are opposite,
    // so their differences give its width and height.
    const GpuVertex* foot = column_draw->quad(5);
    EXPECT_NEAR(foot[2].x - foot[0].x, 50.6f, 0.01f);
    EXPECT_NEAR(foot[2].y - foot[0].y, 20.0f, 0.01f);
}

TEST_F(ColumnTimelineTest, WaitsItsStartDelayAndEndsAtOnceWhenTheViewLeavesIt)
{
    Task* c = column(3);
    bench.step(3);
    EXPECT_EQ(pool(c)->slots[31].vars[0].i, 0) << "nothing runs while it waits";
    bench.step();
    EXPECT_EQ(pool(c)->slots[31].vars[0].i, 15);
    // The column stands at x 320, so scrolling by 640 puts it at -320. Its timeline has most of
    // its 164 updates left, so the end on the next update comes from the view alone.
    bench.scroll_to(640, 0);  // screen x -320
    EXPECT_EQ(frames_until_end(c, 3), 1);
}

TEST_F(ColumnTimelineTest, WithoutItsPoolTheColumnEndsAtOnce)
{
    std::vector<void*> held;
    // Takes blocks of halving size until each size fails, from 16 MB down to 64 bytes. Large
    // blocks go first so that few are needed, and the small ones then use up the gaps that are
    // left.
    for (uint32_t size = 1u << 24; size >= 64; size /= 2)
        while (void* p = heap_alloc(main_heap, size))
            held.push_back(p);
    Task* c = column();
    // Kept in a variable so that the heap can be given back before the assertion. A failing ASSERT
    // returns at once and would leave the blocks held.
    const bool no_pool = pool(c) == nullptr;
    for (void* p : held)
        heap_free(p);
    ASSERT_TRUE(no_pool);
    EXPECT_EQ(frames_until_end(c, 3), 1);
}

}  // namespace
