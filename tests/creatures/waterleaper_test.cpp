// The waterleaper spawner and its creature: the spawner's modes (the next from
// the view's top or bottom after its delay, or one creature and then its end
// with its actions), a full pool that neither counts nor ends a waiting spawner;
// the creature's drift inside water and its stop on the grid outside it, the
// chase, the leap with its splash and its fall out of the view, the bite the
// shield takes away for good, and the defeat that runs the spawner's actions.
#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "creatures/waterleaper.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Each test builds a spawner from a placement, or one creature alone, in a pool of water, then
// steps frames and reads the task fields, the posted boxes and the sounds. The spawner's placement
// carries an action that adds 1 to KILLS_FLAG, so the flag counts how often the actions ran, and
// tests that repeat a scenario set it back to 0. Creatures are pushed into a situation by writing
// their state, position or hit fields directly, which skips the frames that would lead there.
constexpr uint16_t KILLS_FLAG = 2625;
constexpr int32_t LIFE = 2, DAMAGE = 6;
constexpr uint8_t WATER = 32;

struct WaterleaperTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(WATERLEAPER_SET, 4, 40, 40, 4, 0, 0);
        // Cells are 10 px, so rows 10 to 44 are y 100 to 440. The fill has to follow the base
        // set-up, which prepares the room whose cells it overwrites.
        fill(0, 10, 64, 44, WATER);  // a pool from y 100 down to the floor
    }
    // p2 drop kind 3, p3 level 0, p4 life, p5 damage, p6 extra 9.
    Task* spawner(int32_t mode, int32_t delay, float x = 300.0f, float y = 300.0f)
    {
        return bench.place({.type = 57,
                            .params = {mode, delay, 3, 0, LIFE, DAMAGE, 9},
                            .actions = {{KILLS_FLAG, FLAG_OP_ADD, 1}},
                            .x = x,
                            .y = y});
    }
    Task* leaper(float x, float y, int32_t down = 1, int32_t level = 0)
    {
        // The values after the position of mode and delay in the spawner's params come in the same
        // order here, followed by the direction: 1 for down, 0 for up. No spawner is linked to a
        // creature made this way.
        return bench.spawn(16, waterleaper_leaper_create,
                           {.ints = {3, level, LIFE, DAMAGE, 9, down}, .x = x, .y = y});
    }
    static std::vector<Task*> leapers() { return ObjectBench::made_by(waterleaper_leaper_create); }
    void player_at(float x, float y)
    {
        bench.player_stand_in()->base_x = x;
        bench.player_stand_in()->base_y = y;
    }
    // A blow that defeats it, straight into its after-hit.
    static void defeat(Task* c)
    {
        // Both damage fields are filled because no weapon box or hit pass runs here. The handler
        // is called at once, so the state has changed before the next step.
        c->hit_flags = 1;
        c->damage = c->damage_sum = LIFE;
        waterleaper_leaper_hit(c);
    }
};

// A mode 0 creature enters at y 0 heading down, a mode 1 creature at y 480 heading up.
TEST_F(WaterleaperTest, InModesZeroAndOneTheNextComesFromTheViewsEdgeAfterTheDelay)
{
    const struct {
        int32_t mode;
        float y;
        int32_t down;
    } cases[] = {{0, 0.0f, 1}, {1, 480.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        Task* s = spawner(c.mode, 4);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(leapers().size(), 1u) << "the first at once, at its own place";
        Task* first = leapers()[0];
        EXPECT_EQ(first->x, s->x);
        EXPECT_EQ(first->y, s->y);
        EXPECT_EQ(first->state, WATERLEAPER_WANDERING);
        EXPECT_EQ(s->work[WATERLEAPER_SPAWNER_WORK_ALIVE], 1);
        defeat(first);
        // The actions run at the defeat, while the dying creature is still there; its own end
        // comes later and is what lowers the alive count.
        bench.step();
        EXPECT_EQ(flag(KILLS_FLAG), 1) << "a defeat runs the spawner's actions";
        EXPECT_GT(frames_until_end(first, 30), 0);
        EXPECT_EQ(s->work[WATERLEAPER_SPAWNER_WORK_ALIVE], 0);
        // The spawner needs one more update to find the count at 0 and start waiting.
        bench.step();
        EXPECT_EQ(s->state, WATERLEAPER_SPAWNER_WAITING);
        // With a delay of 4, four waiting frames make nothing and the fifth, where the wait is 5,
        // makes the creature.
        bench.step(4);
        EXPECT_EQ(leapers().size(), 0u);
        bench.step();
        ASSERT_EQ(leapers().size(), 1u) << "when the wait passes p1";
        EXPECT_EQ(leapers()[0]->x, s->x);
        EXPECT_NEAR(leapers()[0]->y, c.y, 10.0f) << "its first update already ran";
        EXPECT_EQ(leapers()[0]->work[WATERLEAPER_WORK_DOWN], c.down);
        EXPECT_EQ(s->state, WATERLEAPER_SPAWNER_LIVES);
        // Both tasks go before the next case, since leapers() finds creatures by their create
        // function, whichever spawner made them.
        task_kill(leapers()[0]);
        task_kill(s);
        game_flags[KILLS_FLAG] = 0;
    }
}

// A defeat counts twice, once for the creature and once for the spawner's end; a creature that
// leaves the view gives only the second.
TEST_F(WaterleaperTest, InTheOneCreatureModeTheSpawnerEndsWithItsActionsHoweverItsCreatureWent)
{
    const struct {
        const char* name;
        bool defeated;
        int kills;
    } cases[] = {{"defeated", true, 2}, {"gone out of the view", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* s = spawner(2, 0);
        ASSERT_NE(s, nullptr);
        // The reference is taken while the spawner lives, so it can still be asked after the task
        // has ended.
        const TaskRef held(s);
        EXPECT_EQ(s->state, WATERLEAPER_SPAWNER_ONE);
        Task* first = leapers()[0];
        if (c.defeated)
            defeat(first);
        else
            first->y = 600.0f;  // beside it: the leap's end
        // The leaping state together with y 600, below the 480 px view, makes the creature end as
        // one that left. For the defeated case the hit has already set this state.
        first->state = c.defeated ? WATERLEAPER_DYING : WATERLEAPER_LEAPING;
        EXPECT_GT(frames_until_end(first, 30), 0);
        bench.step();
        EXPECT_FALSE(held.alive());
        EXPECT_EQ(flag(KILLS_FLAG), c.kills) << "at the defeat, and again at the spawner's end";
        game_flags[KILLS_FLAG] = 0;
    }
}

TEST_F(WaterleaperTest, AFirstCreatureAFullPoolDidNotMakeEndsTheOneCreatureSpawner)
{
    // One slot stays free and the spawner itself takes it, so the creation of its first creature
    // fails during the placement.
    ObjectBench::fill_screen_slots(1);  // the spawner's own
    Task* one = spawner(2, 0);
    ASSERT_NE(one, nullptr);
    const TaskRef held(one);
    EXPECT_EQ(one->work[WATERLEAPER_SPAWNER_WORK_ALIVE], 0);
    bench.step();
    EXPECT_FALSE(held.alive()) << "a first creature never made counts as gone";
    EXPECT_EQ(flag(KILLS_FLAG), 1);
}

TEST_F(WaterleaperTest, AFullPoolKeepsAWaitingSpawnerWaiting)
{
    Task* s = spawner(0, 3);
    ASSERT_NE(s, nullptr);
    // This kill also runs the destroy callback, which lets the spawner's count fall back to 0 and
    // its wait begin.
    task_kill_with_destroy(leapers()[0]);
    bench.step();
    // The pool is filled only after the creature has gone, otherwise its freed slot would let the
    // next one be made.
    ObjectBench::fill_screen_slots(0);
    // Twelve frames outlast a delay of 3 more than once, so failed creations are followed by new
    // waits.
    bench.step(12);
    EXPECT_EQ(s->state, WATERLEAPER_SPAWNER_WAITING) << "it waits again";
    EXPECT_EQ(s->work[WATERLEAPER_SPAWNER_WORK_ALIVE], 0);
}

// The first half checks the speed cap in open water, the second the two ways of leaving it.
TEST_F(WaterleaperTest, InWaterItDriftsToItsLimitOutOfWaterItStopsOnTheGrid)
{
    Task* c = leaper(300, 300, 1, 1);
    ASSERT_NE(c, nullptr);
    bench.step();
    // The speed grows first and then moves the creature, so both change by 0.022 in the first
    // frame.
    EXPECT_FLOAT_EQ(c->floats[WATERLEAPER_FLOAT_VY], 0.022f);
    EXPECT_FLOAT_EQ(c->y, 300.022f);
    // 61 updates of 0.022 would give 1.342; the cap for level 1 is 2 x 0.45 = 0.9.
    bench.step(60);
    EXPECT_FLOAT_EQ(c->floats[WATERLEAPER_FLOAT_VY], 0.9f) << "(s + 1) x 0.45";
    task_kill(c);

    const struct {
        const char* name;
        float y, stopped;
        int32_t down;
    } cases[] = {
        {"its top out of the water", 95.5f, 100.0f, 1},  // cut to 90, its new top dry: 100
        {"its bottom in the floor", 413.7f, 410.0f, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // It starts in the direction opposite to the expected one, so the check below proves a
        // reversal.
        c = leaper(300, k.y, 1 - k.down);
        ASSERT_NE(c, nullptr);
        c->floats[WATERLEAPER_FLOAT_VY] = 0.0f;
        bench.step();
        // In the floor case 413.7 is simply cut down to the 10 px grid, 410.
        EXPECT_FLOAT_EQ(c->y, k.stopped);
        EXPECT_EQ(c->floats[WATERLEAPER_FLOAT_VY], 0.0f);
        EXPECT_EQ(c->work[WATERLEAPER_WORK_DOWN], k.down) << "back into the water";
        task_kill(c);
    }
}

TEST_F(WaterleaperTest, NearThePlayerItChasesAndLeapsWithASplashThenFallsOutOfTheView)
{
    Task* c = leaper(300, 300);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(post_boxes(c, HITBOX_BLOCKABLE_SHOT).size(), 1u) << "the bite while wandering";
    player_at(420, 330);  // d2 = 120^2 + 32^2: near, not for a leap
    bench.step();
    ASSERT_EQ(c->state, WATERLEAPER_CHASING);
    // Chasing swaps the blockable bite for a contact box half as wide as the 40 px cell.
    const auto contact = post_boxes(c, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_FLOAT_EQ(contact[0].width, 20.0f);
    EXPECT_FLOAT_EQ(contact[0].height, 40.0f);
    EXPECT_EQ(contact[0].value, DAMAGE);
    EXPECT_TRUE(post_boxes(c, HITBOX_BLOCKABLE_SHOT).empty());

    // Now 50 px to the right and about 10 below, close enough for the leap.
    player_at(350, 310);
    bench.step();
    ASSERT_EQ(c->state, WATERLEAPER_LEAVING);
    EXPECT_EQ(c->work[WATERLEAPER_WORK_ROTATION], 35);
    EXPECT_EQ(c->orient, CREATURE_MIRROR);
    EXPECT_EQ(c->anim_seq, 2);
    // Cleared so that the splash counted below belongs to the leap's frame alone.
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(c->state, WATERLEAPER_LEAPING);
    EXPECT_EQ(c->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(sound_count(12), 1);
    // Read before the step, because each leaping update adds 0.125 to the vertical speed and so
    // bends the path down.
    const float lvy = c->floats[WATERLEAPER_FLOAT_LEAP_VY];
    bench.step();
    EXPECT_FLOAT_EQ(c->floats[WATERLEAPER_FLOAT_LEAP_VY], lvy + 0.125f);
    EXPECT_GT(frames_until_end(c, 200), 0) << "it falls out below";

    // Toward a player on its left it leaps the other way.
    c = leaper(300, 300);
    // At 50 px it is near enough from the start: the first update begins the chase and the second
    // the leap.
    player_at(250, 310);
    bench.step(2);
    ASSERT_EQ(c->state, WATERLEAPER_LEAVING);
    EXPECT_EQ(c->work[WATERLEAPER_WORK_ROTATION], 315);
    EXPECT_EQ(c->orient, 0);
    EXPECT_LT(c->floats[WATERLEAPER_FLOAT_VY], 0.0f);
}

TEST_F(WaterleaperTest, TheShieldTakesItsBiteForGoodAndADefeatIsQuiet)
{
    Task* c = leaper(300, 300);
    ASSERT_NE(c, nullptr);
    bench.step();
    // A block and a blow arrive in the same call; the block wins and the damage is dropped.
    c->attack_hit = 1;
    c->damage = c->damage_sum = 1;
    waterleaper_leaper_hit(c);
    EXPECT_EQ(sound_count(6), 1);
    EXPECT_EQ(c->life, LIFE) << "no blow counts in the frame of the block";
    // The fields were set by hand, so they are cleared by hand before frames run again.
    c->attack_hit = 0;
    c->damage = c->damage_sum = 0;
    // The bite stays away in later frames too, while the body box remains and the creature can
    // still be hurt.
    bench.step(3);
    EXPECT_TRUE(post_boxes(c, HITBOX_BLOCKABLE_SHOT).empty());
    EXPECT_EQ(post_boxes(c, HITBOX_CREATURE_BODY).size(), 1u);

    bench.sounds.clear();
    defeat(c);
    EXPECT_EQ(c->state, WATERLEAPER_DYING);
    EXPECT_EQ(c->work[WATERLEAPER_WORK_DEFEATED], 1);
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    bench.step();
    EXPECT_EQ(c->anim_seq, 3);
}

}  // namespace
