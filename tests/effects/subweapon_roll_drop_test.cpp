// The roller of kind 9 and the drop of kind 10 with the spark trails of kinds 10
// and 11: the roller's landing, roll, sparks, media, ledges, arena and ends; the
// drop's fall through terrain, its bounce and drift; the trail's sparks, how it
// runs out once its projectile is gone or its record holds another object, and
// its one batch of squares.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/impact.h"
#include "effects/sparks.h"
#include "effects/subweapon.h"
#include "subweapon_env.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/slot.h"

namespace {

// Sound volumes are compared exactly, so this has to stay the same float division, about 0.787.
constexpr float SOFT = 100.0f / 127.0f;
// Cells are 10 units a side, so row 40 has its top at y 400. A roller at rest sits 6 higher, at
// 394, because its floor box reaches 6 below its y.
constexpr float FLOOR_Y = 400.0f;

// Shared by the roller tests and, through DropTest, by the drop and trail tests. A projectile is
// made in one of two ways: thrown() goes through the player, equipment and ammunition, while
// roller() spawns the object directly where a test wants it.
struct RollerTest : SubweaponTest {
    // Set by thrown() alone, so it stays null in tests that spawn their projectile directly.
    Task* p = nullptr;
    void SetUp() override
    {
        SubweaponTest::SetUp();
        input_script_start();
        // The arena's shift is global state. It is cleared here and again in TearDown, so that a
        // test which sets it cannot carry the objects of the next one along.
        arena_drift = {};
    }
    void TearDown() override
    {
        arena_drift = {};
        SubweaponTest::TearDown();
    }
    // Rows 30..39 above a floor at y 400 (row 40), drawn from column 0; `rows`
    // replaces the open rows from the top, row by row.
    void room(std::vector<std::string> rows = {}, const CellLegend& legend = {})
    {
        // The picture opens with a line break before its first row. Ten rows of 64 cells and one
        // solid row follow, which makes a room 640 wide whose open part spans y 300 to 400.
        std::string picture = "\n";
        for (int row = 0; row < 10; row++)
            picture += (row < int(rows.size()) ? rows[row] : std::string(64, '.')) + "\n";
        picture += std::string(64, '#') + "\n";
        bench.show_room(picture.c_str(), legend, 0, 30);
    }
    // The player at (base_x, 352) throws its kind facing right (or left).
    Task* thrown(int kind, float base_x, bool right = true)
    {
        p = bench.player(base_x, 352);
        bench.player_face(right);
        bench.own(kind);
        // Five are given so that one throw leaves a count that can be checked: kind 9 uses id 108,
        // which reads 4 afterwards.
        bench.own(99 + kind, 5);  // its ammunition, 107 onward
        bench.equipment[EQUIP_SLOT_SUB_WEAPON] = uint8_t(kind);
        throw_subweapon(bench, p);
        // Any kind other than 9 is looked up as a drop, so this helper serves kinds 9 and 10 only.
        // A throw that makes nothing gives null, which callers must check before using the result.
        TaskFn creator = kind == 9 ? subweapon_k9_create : subweapon_k10_create;
        const std::vector<Task*> made = ObjectBench::made_by(creator);
        return made.empty() ? nullptr : made.back();
    }
    // Skips the throw, so neither a player nor ammunition is needed. The argument is the
    // direction: 1 rolls right, 0 rolls left.
    Task* roller(float x, float y, int32_t arg = 1)
    {
        return bench.spawn(SUBWEAPON_LIST, subweapon_k9_create, {.ints = {arg}, .x = x, .y = y});
    }
    // Removes the effects left by earlier frames, so that whatever is found afterwards was made
    // after this call.
    static void kill_all(TaskFn creator)
    {
        for (Task* t : ObjectBench::made_by(creator))
            task_kill_with_destroy(t);
    }
    // Counts since the last time bench.sounds was cleared, so a test clears that list just before
    // the stretch it wants to measure.
    int count(int id) const
    {
        int n = 0;
        for (const BenchSound& s : bench.sounds)
            n += s.id == id;
        return n;
    }
};

// ---------------------------------------------------------------- the roller

TEST_F(RollerTest, ThrownOnAFloorItLandsOnceThenRollsAtItsSpeedOnTheFloor)
{
    // Item 47 raises the speed by 0.6, doubles the spin and adds one durability. The damage
    // checked below is 2 in both rows.
    const struct {
        bool power;
        float speed;
        int32_t spin, durability;
    } rows[] = {{false, 2.3f, 15, 2}, {true, 2.9f, 30, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.power ? "with item 47" : "without item 47");
        room();
        bench.own(SUBWEAPON_ITEM_POWER, r.power ? 1 : 0);
        bench.sounds.clear();
        Task* t = thrown(9, 100);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, 140.0f);
        EXPECT_EQ(t->y, 382.0f) << "30 below the player's top";
        EXPECT_EQ(t->anim_seq, 1);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->work[SW_WORK_DAMAGE], 2);
        EXPECT_EQ(t->work[SW_WORK_DURABILITY], r.durability);
        EXPECT_EQ(t->work[SW_WORK_ATTRIBUTE], 0x200);
        EXPECT_EQ(bench.counts[108], 4);
        // Its floor box lies 12 above the floor: it falls a few frames, then sits on it.
        bench.sounds.clear();
        // The loop steps before it tests, so a fall speed of zero at the start cannot end it at
        // once. The limit of 10 stops a roller that does not land from hanging the test.
        int frames = 0;
        do {
            bench.step();
            frames++;
        } while (t->floats[SW_FLOAT_VSPEED] != 0.0f && frames < 10);
        // Gaining 0.35 a frame from rest, it would cover only 3.5 in four frames, not the 12 to
        // the floor. The bound therefore also checks that a thrown roller starts out already
        // moving down.
        EXPECT_LE(frames, 4);
        EXPECT_GT(t->x, 140.0f);
        EXPECT_EQ(t->y, FLOOR_Y - 6.0f) << "its floor box on the floor";
        EXPECT_EQ(t->floats[SW_FLOAT_VSPEED], 0.0f);
        EXPECT_EQ(count(79), 1);
        for (const BenchSound& s : bench.sounds)
            if (s.id == 79) {
                EXPECT_EQ(s.volume, SOFT);
                EXPECT_EQ(s.pitch, 0.0f);
            }
        Task* fan = only(fx_particle_fan_create);
        ASSERT_NE(fan, nullptr);
        EXPECT_EQ(fan->ints[0], 90);
        EXPECT_EQ(fan->y, FLOOR_Y - 1.0f);
        for (int n = 0; n < 20; n++) {
            const float x = t->x;
            const int32_t rotation = t->work[SW_WORK_ROTATION];
            bench.step();
            EXPECT_FLOAT_EQ(t->x, x + r.speed);
            EXPECT_EQ(t->y, FLOOR_Y - 6.0f);
            // The angle wraps at 360. With a spin of 30 the 20 frames add 600 degrees, so the wrap
            // is crossed at least once in that row.
            EXPECT_EQ(t->work[SW_WORK_ROTATION], (rotation + r.spin) % 360);
        }
        EXPECT_EQ(count(79), 1) << "lands once";
        task_kill_with_destroy(t);
        EXPECT_EQ(subweapon_live_count(9, -1), 0);
        // The player goes with the other tasks, so the bench must forget it before thrown() places
        // one for the next row.
        task_clear_all();
        bench.player_forget();
    }
}

TEST_F(RollerTest, OnTheFloorInTheOpenOnlyTheListedDrawsThrowASparkBackOffTheRoll)
{
    room();
    // Each case fixes one draw from 0 to 99. Some silent draws lie right beside sparking ones, 4
    // next to 3 and 98 next to 97, so a rule that took in a whole range would fail here.
    const struct {
        int32_t arg, r;
        bool spark;
    } cases[] = {{1, 3, true},  {1, 17, true}, {1, 97, true}, {0, 43, true}, {0, 83, true},
                 {1, 0, false}, {1, 4, false}, {1, 50, false}, {0, 99, false}, {0, 98, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.arg << ", draw " << c.r);
        Task* t = roller(320, FLOOR_Y - 6.0f, c.arg);
        EXPECT_EQ(t->orient, c.arg ? 0 : 0x2000) << "drawn mirrored rolling left";
        // Let the roller settle on the floor first, then drop the landing fan and any spark from
        // these frames, which would otherwise be counted below.
        bench.step(3);
        kill_all(fx_glow_particle_create);
        kill_all(fx_particle_fan_create);
        // The seed must be set right before the step under test. The settling frames may use up
        // draws of their own, and seeding any earlier would let them take the chosen one.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(100, c.r)));
        bench.step();
        const std::vector<Task*> sparks = ObjectBench::made_by(fx_glow_particle_create);
        ASSERT_EQ(sparks.size(), c.spark ? 1u : 0u);
        if (c.spark) {
            const Task* s = sparks[0];
            // Made at the roller's foot; it has flown one frame since.
            EXPECT_FLOAT_EQ(s->x - s->floats[2], t->x);
            EXPECT_FLOAT_EQ(s->y - s->floats[3], t->y + 5.0f);
            EXPECT_EQ(s->floats[0], 2.3f) << "the current speed";
            // Back along the roll (180 rolling right, 0 rolling left), tilted up 10..30 degrees.
            const float a = s->floats[1] * 180.0f / 3.14159265f;
            if (c.arg) {
                EXPECT_GE(a, 190.0f - 0.01f);
                EXPECT_LE(a, 210.0f + 0.01f);
            } else {
                EXPECT_GE(a, 330.0f - 0.01f);
                EXPECT_LE(a, 350.0f + 0.01f);
            }
        }
        // A roller left over from this case would draw and spark in the next one too.
        task_kill_with_destroy(t);
    }
}

TEST_F(RollerTest, FallingIntoTheFirstMediumItSplashesLosesFallAndRollsSlowerWithoutSparks)
{
    // Medium 1 over columns 20..29 from row 34 down to the floor.
    std::vector<std::string> rows(10, std::string(64, '.'));
    // Rows 4 to 9 of the picture are rows 34 to 39 of the room, so the medium fills x 200 to 300
    // and y 340 to 400. Each replace keeps the row 64 cells wide.
    for (int row = 4; row < 10; row++)
        rows[row].replace(20, 10, 10, 'w');
    room(rows, {{'w', 5}});
    Task* t = roller(215, 250);
    bench.sounds.clear();
    float before = 0.0f;
    // Reaching the floor also ends the loop, so a medium that goes unnoticed fails the assertion
    // below instead of looping on.
    while (t->work[SW_WORK_MEDIUM] == 0 && t->y < FLOOR_Y) {
        // Worked out before the step, because the frame of entry both adds gravity and takes the 3
        // away. A fall already at the cap of 8 would come out at 5.
        before = std::fmin(t->floats[SW_FLOAT_VSPEED] + 0.35f, 8.0f);
        bench.step();
    }
    ASSERT_EQ(t->work[SW_WORK_MEDIUM], 1);
    EXPECT_GE(t->y, 340.0f);
    EXPECT_FLOAT_EQ(t->floats[SW_FLOAT_VSPEED], before - 3.0f) << "3 of its fall taken away";
    ASSERT_EQ(count(99), 1);
    EXPECT_EQ(bench.sounds.back().pitch, 0.0f);
    EXPECT_EQ(bench.sounds.back().volume, 1.0f);
    EXPECT_EQ(ObjectBench::made_by(fx_impact_quad_create).size(), 1u) << "the first medium's splash";
    EXPECT_EQ(ObjectBench::made_by(fx_impact_quad_create)[0]->ints[0], 0);

    // Rolls along the floor inside the medium, slower and without sparks.
    int rolled = 0;
    while (t->x < 295.0f) {
        const float x = t->x;
        bench.step();
        ASSERT_TRUE(t->active);
        // Only frames spent wholly on the floor and inside the medium are measured. Starting
        // beyond x 230 leaves out the landing, and ending short of 300 leaves out the frame that
        // rolls out.
        if (t->y == FLOOR_Y - 6.0f && t->x < 300.0f && x > 230.0f) {
            // This is 0.65 of the usual 2.3.
            EXPECT_NEAR(t->x - x, 1.495f, 1e-4f);
            rolled++;
        }
    }
    // Shows that the condition above did hold, since otherwise the speed would have gone
    // unchecked.
    EXPECT_GT(rolled, 8);
    EXPECT_TRUE(ObjectBench::made_by(fx_glow_particle_create).empty());
    EXPECT_EQ(count(99), 1);
    // From x 295 or more, four frames at 1.495 add 5.98, which is enough to pass the medium's edge
    // at 300.
    bench.step(4);
    EXPECT_EQ(t->work[SW_WORK_MEDIUM], 0);
    EXPECT_EQ(count(99), 2) << "out of it with the other splash";
    EXPECT_EQ(bench.sounds.back().pitch, 0.0f);
    // The slowdown lasts only as long as the medium: the next frame is back to the full 2.3.
    const float x = t->x;
    bench.step();
    EXPECT_FLOAT_EQ(t->x, x + 2.3f);
}

TEST_F(RollerTest, OffALedgeItFallsWithGravityAndLandsAgainWithTheLandingSound)
{
    // A shelf at row 33 over columns 0..19 (its top y 330), the floor below.
    std::vector<std::string> rows(10, std::string(64, '.'));
    // The shelf is solid down to the floor, so the roller meets a plain step at x 200. Its resting
    // height on top is 330 less 6, or 324.
    for (int row = 3; row < 10; row++)
        rows[row].replace(0, 20, 20, '#');
    room(rows);
    Task* t = roller(150, 324);
    bench.step(2);
    ASSERT_EQ(t->y, 324.0f) << "rolling on the shelf";
    bench.sounds.clear();
    std::vector<float> falls;
    // The limit on x ends the wait if the roller does not start to fall. The list would then stay
    // empty and fail the size check.
    while (t->floats[SW_FLOAT_VSPEED] == 0.0f && t->x < 250.0f)
        bench.step();
    while (t->floats[SW_FLOAT_VSPEED] != 0.0f) {
        falls.push_back(t->floats[SW_FLOAT_VSPEED]);
        bench.step();
        ASSERT_TRUE(t->active);
    }
    ASSERT_GE(falls.size(), 5u);
    // The speed grows by 0.35 a frame from zero. The cap of 8 would take 23 frames, but the 70
    // down to the floor is used up in about 20, so in this fall it is not reached.
    for (size_t i = 0; i < falls.size(); i++)
        EXPECT_FLOAT_EQ(falls[i], std::fmin(0.35f * float(i + 1), 8.0f)) << "frame " << i;
    EXPECT_EQ(t->y, FLOOR_Y - 6.0f);
    EXPECT_EQ(count(79), 1);
}

TEST_F(RollerTest, OnAMovingArenaFloorItIsCarriedByTheArenasShift)
{
    room();
    Task* t = roller(300, FLOOR_Y - 6.0f);
    // One frame with the arena still puts the roller on the floor, so that the next frame differs
    // only by the shift.
    bench.step();
    arena_drift = {1.5f, 0.0f};
    const float x = t->x;
    bench.step();
    // The shift is added to the roll, not put in its place: 2.3 and 1.5 make 3.8 in one frame.
    EXPECT_FLOAT_EQ(t->x, x + 2.3f + 1.5f);
}

TEST_F(RollerTest, ItEndsBesideOrBelowTheScreenAndAWallOrABlowSpringsItBack)
{
    // A wall at x 400..420 on the floor.
    std::vector<std::string> rows(10, std::string(64, '.'));
    for (int row = 0; row < 10; row++)
        rows[row].replace(40, 2, 2, '#');
    const struct {
        const char* what;
        float x, y;
        int32_t arg;
        bool gap;  // the floor ends at x 160
        bool springs;
    } cases[] = {
        {"off the right edge", 638, FLOOR_Y - 6.0f, 1, false, false},
        {"off the left edge", 1, FLOOR_Y - 6.0f, 0, false, false},
        {"off the floor's end and below the screen", 120, FLOOR_Y - 6.0f, 1, true, false},
        {"into a wall", 380, FLOOR_Y - 6.0f, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        room(rows);
        // Lays 48 open cells over row 40 from column 16 on, which leaves the floor only under x 0
        // to 160. This has to follow room(), which would fill the row again.
        if (c.gap)
            bench.show_room(("\n" + std::string(48, '.') + "\n").c_str(), {}, 16, 40);
        // Held by reference because the roller may end inside the loop, and its record should not
        // be read after that. Hence alive() is asked before the state in the loop below.
        const TaskRef t(roller(c.x, c.y, c.arg));
        bench.sounds.clear();
        int frames = 0;
        while (t.alive() && t.task->state == 0 && frames++ < 200) {
            bench.step();
        }
        // Only the wall case leaves a living roller in state 1, turned round from direction 1 to
        // 0. It then runs out its fade before the shared checks that it is gone.
        if (c.springs) {
            ASSERT_TRUE(t.alive());
            EXPECT_EQ(t.task->state, 1);
            EXPECT_EQ(t.task->work[SW_WORK_DIRECTION], 0);
            EXPECT_EQ(count(104), 1);
            EXPECT_LT(t.task->x, 400.0f);
            EXPECT_EQ(bench.frames_until_end(t.task, 40), 17) << "faded";
        }
        EXPECT_FALSE(t.alive());
        // Each way of ending must bring the count of live rollers back to zero.
        EXPECT_EQ(subweapon_live_count(9, -1), 0);
        task_clear_all();
    }
}

// ---------------------------------------------------------------- the drop

struct DropTest : RollerTest {
    Task* drop(float x, float y, TaskFn creator = subweapon_k10_create)
    {
        return bench.spawn(SUBWEAPON_LIST, creator, {.ints = {1}, .x = x, .y = y});
    }
    // A trail keeps its projectile in its first pointer. Only the address is compared, so ask
    // while the projectile lives: another object given the same record later would match as well.
    static Task* trail_of(const Task* projectile)
    {
        for (Task* t : ObjectBench::made_by(subweapon_k10_trail_create))
            if (t->ptrs[0] == projectile)
                return t;
        for (Task* t : ObjectBench::made_by(subweapon_k11_trail_create))
            if (t->ptrs[0] == projectile)
                return t;
        return nullptr;
    }
    // The pool belongs to the trail and is freed with it, so the result may be used only while the
    // trail is alive.
    static SubSlotPool* pool(const Task* trail) { return static_cast<SubSlotPool*>(trail->ptrs[SW_TRAIL_PTR_POOL]); }
};

TEST_F(DropTest, ItFallsThroughFloorsAtItsSpeedUntil480BelowTheViewsTop)
{
    // Item 47 makes the speed 1.5 times as high, and adds one each to damage and durability.
    const struct {
        bool power;
        float speed;
        int32_t damage, durability;
    } rows[] = {{false, 5.2f, 2, 1}, {true, 7.8f, 3, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.power ? "with item 47" : "without item 47");
        room();
        // With the view 100 down, the drop ends past y 580 instead of 480. It starts at 392, so it
        // has to pass through the floor at 400 on the way.
        bench.scroll_to(0, 100);
        bench.own(SUBWEAPON_ITEM_POWER, r.power ? 1 : 0);
        Task* t = thrown(10, 100, false);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, 120.0f) << "20 in from the player's left either way";
        EXPECT_EQ(t->y, 392.0f);
        EXPECT_EQ(t->work[SW_WORK_DIRECTION], 0);
        EXPECT_EQ(t->work[SW_WORK_DAMAGE], r.damage);
        EXPECT_EQ(t->work[SW_WORK_DURABILITY], r.durability);
        EXPECT_EQ(t->work[SW_WORK_BLEND], 4);
        EXPECT_EQ(t->depth, TEST_CREATURE_DEPTH);
        EXPECT_EQ(t->layer, 21);
        Task* trail = trail_of(t);
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->list, SUBWEAPON_LIST);
        // The drop ends during the loop, so its fields are read only after this reference says it
        // is still alive.
        const TaskRef held(t);
        int frames = 0;
        // Follows the fall separately from the task, so the end height is still known once the
        // drop is gone. At 5.2 a frame the 37th frame reaches 584.4, the first past 580; at 7.8
        // the 25th reaches 587.
        float y = 392.0f;
        while (held.alive() && frames < 100) {
            bench.step();
            frames++;
            y += r.speed;
            if (held.alive()) {
                EXPECT_FLOAT_EQ(t->y, y);
                EXPECT_EQ(t->x, 120.0f);
            }
        }
        EXPECT_GT(y - 100.0f, 480.0f);
        EXPECT_LE(y - r.speed - 100.0f, 480.0f) << "ends in the first frame past it";
        EXPECT_EQ(subweapon_live_count(10, -1), 0);
        task_clear_all();
        bench.player_forget();
    }
}

TEST_F(DropTest, AStrikeOnACreatureCostsItsOnlyDurabilityAndEndsIt)
{
    // The box starts 15 below the drop's starting y and spans its x, so the first frame already
    // strikes. Without item 47 the durability is 1, and that one blow uses it up.
    Task* aim = target(HITBOX_CREATURE_BODY, 290, 215, 20, 20);
    const TaskRef held(drop(300, 200));
    bench.step();
    EXPECT_EQ(struck(aim), 1);
    EXPECT_FALSE(held.alive()) << "no bounce";
    EXPECT_EQ(subweapon_live_count(10, -1), 0);
}

TEST_F(DropTest, ABlowOnAWeaponTargetBouncesItUpDriftingToTheSideOfOneDrawAndItFades)
{
    // Each side is tried with odd and even draws and with low and high ones, so neither parity nor
    // a split at the middle would pass.
    const struct {
        int32_t r;
        float side;
    } cases[] = {{0, -0.65f}, {3, -0.65f}, {9, -0.65f}, {1, 0.65f}, {2, 0.65f}, {8, 0.65f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.r);
        Task* aim = target(HITBOX_WEAPON_TARGET, 290, 215, 20, 20);
        Task* t = drop(300, 200);
        bench.step();
        ASSERT_EQ(struck(aim), 1);
        // The blow itself leaves the state alone; the bounce begins in the next frame. That gap is
        // where the seed is set, so that the draw for the side is the chosen one.
        EXPECT_EQ(t->state, 0);
        const float x = t->x, y = t->y;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        bench.step();
        EXPECT_EQ(t->state, 1);
        // With both callbacks cleared the fading drop strikes nothing more, which is why the
        // target's count is still 1 at the end.
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_FLOAT_EQ(t->x, x + c.side);
        EXPECT_FLOAT_EQ(t->y, y - 2.86f) << "rises at 0.55 of its speed";
        // The drop moves before gravity is added: it rises by the full 2.86, which is 0.55 of 5.2,
        // and is left with a speed of -2.61.
        EXPECT_FLOAT_EQ(t->floats[SW_FLOAT_SPEED], -2.86f + 0.25f);
        // One frame turns it 15 degrees towards its drift; to the left that wraps from 0 to 345.
        EXPECT_EQ(t->work[SW_WORK_ROTATION], c.side < 0 ? 345 : 15);
        EXPECT_EQ(bench.frames_until_end(t, 40), 17) << "gone 17 frames after the bounce";
        EXPECT_EQ(struck(aim), 1);
        EXPECT_EQ(subweapon_live_count(10, -1), 0);
        task_clear_all();
    }
}

// ---------------------------------------------------------------- trails

TEST_F(DropTest, TheTrailsSparksWaitTheirFirstDrawThenFlyOffInTheirFanFromTheDropsFoot)
{
    Task* t = drop(300, 100);
    Task* trail = trail_of(t);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->depth, TEST_CREATURE_DEPTH);
    EXPECT_EQ(trail->layer, 22);
    EXPECT_EQ(trail->pause_mask, TASK_PAUSE_TRANSITION);
    SubSlotPool* sparks = pool(trail);
    ASSERT_NE(sparks, nullptr);
    ASSERT_EQ(sparks->count, 31);
    for (int n = 0; n < 31; n++) {
        // The base angles run from 225 to 315 in steps of 3, a fan of 90 degrees centred on 270,
        // which is straight up because y grows downward.
        EXPECT_EQ(sparks->slots[n].ints[0], 225 + 3 * n);
        EXPECT_LT(sparks->slots[n].vars[1].i, 40);
    }
    // Each spark leaves in the frame its countdown (less one) says, from 18 below
    // the drop, within 2 degrees of its base angle and at 0.75..1.23 a frame.
    std::set<int> seen;
    std::vector<int32_t> countdown(31);
    // Copied before the first step, since these are the first draws and the slots change as the
    // frames run.
    for (int n = 0; n < 31; n++)
        countdown[n] = sparks->slots[n].vars[1].i;
    for (int frame = 1; frame <= 40; frame++) {
        std::vector<int32_t> phase(31);
        // The phase before the step is kept so that a change from 0, waiting, to 1, showing, can
        // be seen in the frame it happens.
        for (int n = 0; n < 31; n++)
            phase[n] = sparks->slots[n].vars[0].i;
        bench.step();
        int showing = 0;
        for (int n = 0; n < 31; n++) {
            const SubSlot& s = sparks->slots[n];
            showing += s.vars[0].i == 1;
            // Only the first start of each spark is checked. The copied countdown says nothing
            // about a later start.
            if (phase[n] != 0 || s.vars[0].i != 1 || seen.count(n))
                continue;
            seen.insert(n);
            // Countdowns of 0 and 1 both leave in frame 1, and 39 leaves in frame 39, so 40 frames
            // are enough to see all 31.
            EXPECT_EQ(frame, std::max(countdown[n], 1)) << "spark " << n;
            // The position matches the drop's after this frame's move, so the trail has to run
            // after its projectile, and a spark does not move in the frame it starts.
            EXPECT_EQ(s.x, t->x);
            EXPECT_EQ(s.y, t->y + 18.0f);
            const float speed = std::hypot(s.floats[0], s.floats[1]);
            EXPECT_GE(speed, 0.75f - 1e-4f);
            EXPECT_LE(speed, 1.23f + 1e-4f);
            // atan2 gives negative angles for upward flight, -135 to -45 for this fan. Adding 360
            // brings them into the 225 to 315 of the base angles.
            const float a = std::atan2(s.floats[1], s.floats[0]) * 180.0f / 3.14159265f + 360.0f;
            EXPECT_NEAR(a, float(225 + 3 * n), 2.01f);
            EXPECT_GE(s.vars[2].i, 235);
            EXPECT_LE(s.vars[3].i, 155);
            EXPECT_EQ(s.vars[5].i, 255);
        }
        EXPECT_EQ(trail->work[SW_TRAIL_WORK_SHOWING], showing) << "frame " << frame;
    }
    EXPECT_EQ(seen.size(), 31u);
}

TEST_F(DropTest, OnceItsProjectileIsGoneNoSparkStartsAgainAndTheTrailEndsWhenNoneShows)
{
    const struct {
        const char* what;
        bool reuse;  // the record is handed to another object at once
    } cases[] = {{"the projectile ended", false}, {"its record holds another object", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before anything is spawned, to be compared after everything has been cleared.
        const uint32_t heap_before = ObjectBench::heap_free_bytes(main_heap);
        Task* t = drop(300, 100);
        const TaskRef trail(trail_of(t));
        ASSERT_TRUE(trail.alive());
        bench.step(30);
        ASSERT_GT(trail.task->work[SW_TRAIL_WORK_SHOWING], 0);
        const float last_y = trail.task->y;
        task_kill_with_destroy(t);
        // Spawning at once hands the freed record to another object. The trail's pointer then
        // leads to a live task that is not its projectile, so a check of the pointer alone would
        // keep the trail going.
        if (c.reuse) {
            Task* other = bench.spawn(SUBWEAPON_LIST, subweapon_k8_create, {.ints = {1}, .x = 500, .y = 50});
            ASSERT_EQ(other, t) << "the same record, another serial";
        }
        SubSlotPool* sparks = pool(trail.task);
        // Higher than the 31 sparks there can be, so the first comparison passes whatever is
        // showing.
        int last_showing = 99;
        int frames = 0;
        while (trail.alive() && frames++ < 60) {
            bench.step();
            if (!trail.alive())
                break;
            EXPECT_EQ(trail.task->state, 1);
            int showing = 0;
            for (int n = 0; n < 31; n++) {
                showing += sparks->slots[n].vars[0].i == 1;
                EXPECT_NE(sparks->slots[n].vars[0].i, 0) << "no spark waits to start again";
            }
            EXPECT_LE(showing, last_showing);
            // The trail ends in the very frame its last spark goes out, so it is not seen alive
            // with none showing.
            EXPECT_GT(showing, 0);
            EXPECT_EQ(trail.task->work[SW_TRAIL_WORK_SHOWING], showing);
            EXPECT_EQ(trail.task->x, 300.0f) << "no longer follows";
            EXPECT_EQ(trail.task->y, last_y);
            last_showing = showing;
        }
        EXPECT_FALSE(trail.alive());
        EXPECT_LE(frames, 25) << "the last fade is 15 frames after at most 9 held";
        // In the reuse case the other object is still alive here. It must go too before the heap
        // can match the earlier reading.
        task_clear_all();
        EXPECT_EQ(ObjectBench::heap_free_bytes(main_heap), heap_before) << "its pool freed";
    }
}

TEST_F(DropTest, TheTrailDrawsOneBatchOfFourVerticesPerShowingSpark)
{
    // A scrolled view makes world and screen heights differ, so the vertex checks below would show
    // a missing scroll.
    bench.scroll_to(0, 40);
    Task* t = drop(300, 100);
    Task* trail = trail_of(t);
    bench.step(25);
    const int showing = trail->work[SW_TRAIL_WORK_SHOWING];
    ASSERT_GT(showing, 0);
    const BenchDraw* batch = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.stage == 3)
            batch = &d;
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->blend, 4);
    ASSERT_EQ(batch->quad_count(), size_t(showing));
    const SubSlotPool* sparks = pool(trail);
    // Advances only for showing sparks, because the batch holds their squares in slot order with
    // no gaps for the hidden ones.
    size_t q = 0;
    for (int n = 0; n < 31; n++) {
        const SubSlot& s = sparks->slots[n];
        if (s.vars[0].i != 1)
            continue;
        const GpuVertex* v = batch->quad(q++);
        // The first vertex is the corner 1 left of and 1 above the spark, and the third lies 2
        // further right, so each spark is a square of 2 centred on its position.
        EXPECT_FLOAT_EQ(v[0].x, s.x - 1.0f);
        EXPECT_FLOAT_EQ(v[0].y, s.y - 40.0f - 1.0f);
        EXPECT_FLOAT_EQ(v[2].x - v[0].x, 2.0f);
        // The top byte of the vertex colour is the spark's own value from its slot, so sparks in
        // one batch can fade separately.
        EXPECT_EQ(v[0].colour >> 24, uint32_t(s.vars[5].i)) << "spark " << n;
    }
}

}  // namespace
