// Andras: the rider's creator and its mount's links, the hop, strike and the
// mount's charge, the throw when the mount dies (also when the pool gave none),
// the cast with its glow and the shot's aim, and the blocks that only hurt it
// on the ground.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/andras.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/flags.h"

namespace {

// Headings in the shot table are in degrees while std::cos and std::sin take radians, so 45 * DEG
// is about 0.785.
constexpr float DEG = 3.14159265358979f / 180.0f;

struct AndrasTest : CreatureTest {
    // p0 facing, p1 drop 3, p2 level L, p3 life 6, p4 contact 4, p5 flag 9, p6 shot
    // damage 7, p7 mount level M, p8 mount life 5, p9 mount contact 2, p10 mount
    // flag 11, p11 shot speed 1. Placed at y 380 the mount stands on the floor.
    Task* make(float x, int32_t facing, int32_t level = 1, int32_t mount_level = 1,
               std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 110,
                            .params = {facing, 3, level, 6, 4, 9, 7, mount_level, 5, 2, 11, 1},
                            .actions = actions,
                            .x = x,
                            .y = 380});
    }
    static Task* mount() { return only(andras_mount_create); }
    // Thrown by the mount's end, then up to its flight.
    void throw_rider(Task* r)
    {
        // The kill alone does not change the rider. It reacts in its own update, so one step has
        // to pass before the state is read. A failed ASSERT here leaves only this helper, and the
        // calling test runs on.
        task_kill(mount());
        bench.step();
        ASSERT_EQ(r->state, ANDRAS_THROWN);
        ASSERT_GT(until_state(r, ANDRAS_FLYING), 0);
    }
};

TEST_F(AndrasTest, TheCreatorSeatsTheRiderOnAMountThatHoldsItsNumbersAndBothSerials)
{
    // The rider's level 2 and the mount's level 3 differ on purpose: each speed below is a base
    // times level + 1, so the rider's factor is 3 and the mount's is 4, and a mix-up of the two
    // params would show.
    Task* r = make(300, 1, 2, 3);
    ASSERT_NE(r, nullptr);
    Task* m = mount();
    ASSERT_NE(m, nullptr);
    // Placed at x 300 facing right, the pair ends up at 306. The mount stands 20 px below the
    // placement's 380, at 400, and the rider at 390.
    EXPECT_FLOAT_EQ(m->x, 306.0f);
    EXPECT_FLOAT_EQ(m->y, 400.0f);
    EXPECT_FLOAT_EQ(r->x, 306.0f);
    EXPECT_FLOAT_EQ(r->y, 390.0f) << "10 px above the mount";
    EXPECT_EQ(std::vector<int32_t>(m->ints, m->ints + 6), (std::vector<int32_t>{1, 0, 3, 5, 2, 11}));
    EXPECT_EQ(m->life, 5);
    EXPECT_EQ(r->ptrs[0], m);
    // Each side keeps a pointer and the serial of the task behind it. The work slots are signed
    // and serials unsigned, hence the casts before comparing.
    EXPECT_EQ(uint32_t(r->work[ANDRAS_WORK_MOUNT_SERIAL]), m->serial);
    EXPECT_EQ(m->ptrs[0], r);
    EXPECT_EQ(uint32_t(m->work[ANDRAS_MOUNT_WORK_RIDER_SERIAL]), r->serial);
    EXPECT_EQ(r->layer, 5);
    EXPECT_EQ(m->layer, 2);
    EXPECT_EQ(r->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(m->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(r->work[ANDRAS_WORK_PERIOD], 5);
    EXPECT_FLOAT_EQ(r->floats[ANDRAS_FLOAT_SPEED], 1.5f);
    EXPECT_FLOAT_EQ(r->floats[ANDRAS_FLOAT_SWOOP_CAP], 4.15f * 3);
    EXPECT_FLOAT_EQ(m->floats[ANDRAS_MOUNT_FLOAT_WALK], 0.41f * 4);
    EXPECT_FLOAT_EQ(m->floats[ANDRAS_MOUNT_FLOAT_CAP], 1.75f * 4);
    EXPECT_EQ(m->work[ANDRAS_MOUNT_WORK_WALK_PERIOD], 5);
    EXPECT_EQ(m->work[ANDRAS_MOUNT_WORK_RUN_PERIOD], 3);

    // Carried: the mount walks and keeps the rider on its back.
    bench.step(3);
    EXPECT_GT(m->x, 306.0f);
    EXPECT_FLOAT_EQ(r->x, m->x);
    EXPECT_FLOAT_EQ(r->y, m->y - 10.0f);
    EXPECT_EQ(r->anim_seq, 14);
}

TEST_F(AndrasTest, SeeingThePlayerItHopsOffLandsStrikesAndSendsTheMountCharging)
{
    Task* r = make(300, 1);
    Task* m = mount();
    bench.player_move(500, 392);
    bench.step();
    ASSERT_EQ(r->state, ANDRAS_HOPPING);
    EXPECT_EQ(m->state, ANDRAS_MOUNT_STANDING);
    // Taken once the hop has begun. The rider faces right, so backward means a smaller x at the
    // landing.
    const float x = r->x;
    ASSERT_GT(until_state(r, ANDRAS_STRIKING, 100), 0);
    EXPECT_LT(r->x, x) << "it hops backward";
    EXPECT_EQ(r->anim_seq, 17);
    const std::vector<int> sounds = bench.sound_ids();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 161), sounds.end()) << "the landing";
    std::vector<uint16_t> cells;
    // One sample is taken after each update, including the one that leaves the strike, so the last
    // entry is the cell shown as recovery begins. The limit of 100 keeps a strike that never ends
    // from hanging the test.
    while (r->state == ANDRAS_STRIKING && cells.size() < 100) {
        bench.step();
        cells.push_back(r->anim_seq);
    }
    ASSERT_EQ(r->state, ANDRAS_RECOVERING);
    EXPECT_EQ(cells.back(), 26);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), uint16_t(24)), r->work[ANDRAS_WORK_PERIOD] + 1)
        << "a cell lasts period + 1 updates";
    EXPECT_EQ(m->state, ANDRAS_MOUNT_CHARGING);
    EXPECT_EQ(m->anim_seq, 7);

    // The charge runs to the room's end, turns and brakes beside the rider, which
    // strikes again while it still sees the player.
    ASSERT_GT(until_state(m, ANDRAS_MOUNT_BRAKING, 600), 0);
    ASSERT_GT(until_state(m, ANDRAS_MOUNT_WAITING, 200), 0);
    // The mount's waiting is answered by the rider an update later at most, so one more step comes
    // before its state is read.
    bench.step();
    EXPECT_EQ(r->state, ANDRAS_STRIKING);
}

TEST_F(AndrasTest, TheMountsEndThrowsTheRiderWhichThenFliesInFront)
{
    struct Case {
        const char* name;
        bool pool_full;
    };
    for (const Case c : {Case{"the mount killed", false}, Case{"no mount from a full pool", true}}) {
        SCOPED_TRACE(c.name);
        Task* r = make(300, 0);
        if (c.pool_full) {
            // The placement did make a mount, so it is removed and the link is overwritten with
            // the inert task and serial 0. The rider then has no mount from its first update on,
            // and it must take the same way out as when a living mount dies.
            task_kill(mount());
            r->ptrs[0] = task_inert();
            r->work[ANDRAS_WORK_MOUNT_SERIAL] = 0;
        } else {
            task_kill(mount());
        }
        bench.step();
        ASSERT_EQ(r->state, ANDRAS_THROWN);
        EXPECT_EQ(r->ptrs[0], nullptr);
        EXPECT_EQ(r->depth, TEST_FRONT_DEPTH);
        // The throw starts at -4 and the same update already adds 0.112, so the value read here is
        // -3.888.
        EXPECT_FLOAT_EQ(r->floats[ANDRAS_FLOAT_MOVE], -4.0f + 0.112f);
        EXPECT_EQ(r->anim_seq, 15);
        ASSERT_GT(until_state(r, ANDRAS_FLYING, 100), 0);
        EXPECT_EQ(r->anim_seq, 17);
        // Flying it never lands again: it turns at the margins and keeps its height band.
        ASSERT_GT(until_state(r, ANDRAS_TURNING, 400), 0);
        ASSERT_GT(until_state(r, ANDRAS_FLYING, 200), 0);
        EXPECT_EQ(r->work[ANDRAS_WORK_FACING], 1);
        task_kill(r);
    }
}

TEST_F(AndrasTest, ACastGlowsUpBy5ToFullAndTheShotLeavesAsCell31Begins)
{
    Task* r = make(300, 0);
    bench.player_move(40, 0);
    throw_rider(r);
    // Moved only after the throw is over. Facing left, ahead means a smaller x, so 200 px to the
    // left and lower down meets the condition for the cast.
    bench.player_move(r->x - 200, 420);  // below and ahead (it faces left)
    ASSERT_GT(until_state(r, ANDRAS_CASTING, 10), 0);
    std::vector<int32_t> glow;
    // The cell is read after the step, so the update that first shows cell 30 is still sampled and
    // then ends the loop. No shot may exist at any of these samples.
    while (r->anim_seq <= 29 && glow.size() < 200) {
        bench.step();
        if (r->anim_seq == 29 || r->anim_seq == 30)
            glow.push_back(r->work[ANDRAS_WORK_GLOW]);
        EXPECT_EQ(count(andras_shot_create), 0u);
    }
    // The update that shows cell 29 first still has no glow.
    ASSERT_GE(glow.size(), 53u);
    EXPECT_EQ(glow[0], 0);
    // The glow gains 5 per update: sample 1 is 5, sample 51 is 255, and sample 52 shows it held
    // there instead of passing 255. With the empty sample 0 that needs at least 53 entries.
    for (size_t n = 1; n <= 51; n++)
        EXPECT_EQ(glow[n], int32_t(5 * n));
    EXPECT_EQ(glow[52], 255);
    // Waits out cell 30. The loop stops on the update that first shows cell 31, and the shot must
    // already exist then.
    while (r->anim_seq == 30)
        bench.step();
    EXPECT_EQ(r->anim_seq, 31);
    EXPECT_EQ(count(andras_shot_create), 1u);
    Task* s = only(andras_shot_create);
    EXPECT_EQ(s->ints[1], 7);
    std::vector<int32_t> fade;
    while (r->anim_seq == 31 && r->state == ANDRAS_CASTING && fade.size() < 100) {
        bench.step();
        fade.push_back(r->work[ANDRAS_WORK_GLOW]);
    }
    EXPECT_EQ(fade[0], 255);
    EXPECT_NE(std::find(fade.begin(), fade.end(), 240), fade.end());
    EXPECT_NE(std::find(fade.begin(), fade.end(), 225), fade.end()) << "then 15 a frame";
    EXPECT_EQ(r->state, ANDRAS_SWOOP_START) << "the player still below and ahead";
}

TEST_F(AndrasTest, TheShotFliesWithinAQuarterCircleOnItsSideAndWeaves)
{
    // Headings run clockwise on screen, y pointing down: 0 is right, 90 straight down, 180 left. A
    // shot to the right stays within 0 to 90 and one to the left within 90 to 180. A player
    // outside that quarter gives one of its ends, not always the nearer: left, behind and above
    // lies at about -27 degrees, nearer to 90, yet gives 180.
    const struct {
        const char* name;
        int32_t facing;
        float dx, dy;  // the player's centre from the shot
        int32_t heading;
    } cases[] = {
        {"right, ahead and below", 1, 100, 100, 45},
        {"right, ahead and above", 1, 100, -100, 0},
        {"right, behind", 1, -100, 0, 90},
        {"right, behind and above", 1, -100, -50, 90},
        {"left, ahead and below", 0, -100, 100, 135},
        {"left, ahead and above", 0, -100, -100, 180},
        {"left, behind", 0, 100, 0, 90},
        {"left, behind and above", 0, 100, -50, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // player_move takes a corner, and the centre lies 20 px right of it and 24 px below. For
        // dx 100 the corner goes to 380 and the centre to 400, which is 100 from the shot.
        bench.player_move(300 + c.dx - 20, 200 + c.dy - 24);
        Task* s = bench.spawn(16, andras_shot_create, {.ints = {c.facing, 7, 2}, .floats = {0, 0}, .x = 300, .y = 200});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->work[ANDRAS_SHOT_WORK_HEADING], c.heading);
        // The third int, 2, scales the speed as 1.95 * (2 + 1) = 5.85. At heading 45 both parts of
        // the velocity are about 4.14.
        EXPECT_NEAR(s->floats[0], std::cos(c.heading * DEG) * 1.95f * 3, 1e-4f);
        EXPECT_NEAR(s->floats[1], std::sin(c.heading * DEG) * 1.95f * 3, 1e-4f);
        task_kill(s);
    }
    Task* s = bench.spawn(16, andras_shot_create, {.ints = {1, 7, 0}, .floats = {0, 0}, .x = 300, .y = 200});
    EXPECT_TRUE(boxes(s, HITBOX_CREATURE_BODY).empty()) << "nothing strikes it";
    ASSERT_EQ(boxes(s, HITBOX_BLOCKABLE_SHOT).size(), 1u);
    bench.step();
    // The phase moves 9 degrees in the first update, so the first orb is offset by 10 * sin(9
    // degrees), about 1.56, and the second by the same amount the other way.
    EXPECT_NEAR(s->floats[2], 10.0f * std::sin(9 * DEG), 1e-4f);
    EXPECT_NEAR(s->floats[3], -s->floats[2], 1e-4f) << "the orbs weave in opposite phase";
    bench.step();
    EXPECT_NEAR(s->floats[4], 10.0f * std::sin(9 * DEG), 1e-4f) << "the pair of a frame before";
}

TEST_F(AndrasTest, ABlocksBlowHurtsItOnlyOnTheGroundOrTheMount)
{
    for (int32_t state : {ANDRAS_RIDING, ANDRAS_REMOUNTING, ANDRAS_FLYING, ANDRAS_CLIMBING}) {
        SCOPED_TRACE(state);
        Task* r = make(300, 0);
        // State and hit are written by hand and the callback is called directly, without a step,
        // so no update can change the state before the blow is judged.
        r->state = state;
        r->damage = 2;
        r->hit_kind = CREATURE_BLOCK_ATTACK;
        r->after_hit_fn(r);
        // The comparison relies on the order of the state values: those above ANDRAS_REMOUNTING in
        // this list are the airborne ones. Damage 2 takes life 6 to 4 in the other two.
        EXPECT_EQ(r->life, state > ANDRAS_REMOUNTING ? 6 : 4);
        task_kill(r);
        task_kill(mount());
    }
}

TEST_F(AndrasTest, ARiderStruckDownOnItsMountIsDefeatedOnceWhileTheMountStillCarriesIt)
{
    constexpr uint16_t DEFEATS = 2101;
    // The action adds 1 instead of setting a value, so a second run of the defeat would leave 2 in
    // the flag and be noticed.
    Task* r = make(300, 0, 1, 1, {{DEFEATS, FLAG_OP_ADD, 1}});
    Task* m = mount();
    bench.step();
    // Damage 99 is far above the rider's life of 6. The mount's unchanged life of 5 at the end
    // proves that the blow reached the rider alone.
    weapon(r->x + 10, r->y, 20, 10, 99);  // above the mount's body
    bench.step();
    weapons_away();
    ASSERT_EQ(r->state, ANDRAS_DYING);
    EXPECT_GT(frames_until_end(r, 40), 0);
    EXPECT_EQ(flag(DEFEATS), 1) << "its placement's actions ran once";
    // The rider is gone by now. The mount gets one more update to find that out and start its
    // charge.
    bench.step();
    EXPECT_EQ(m->state, ANDRAS_MOUNT_CHARGING) << "the mount lives on, riderless";
    EXPECT_EQ(m->life, 5);
}

}  // namespace
