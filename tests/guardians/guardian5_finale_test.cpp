// Guardian 5's finale: the last pose and the leap, the thrown rider struck back
// (its struck pose showing) onto the wreck that bounces away into the victory,
// and the blast that ends the game when the rider is not struck.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/pacing.h"
#include "guardians/guardian5_fixture.h"
#include "render/anim.h"
#include "screens/gameover.h"
#include "world/player_record.h"

namespace {

// Drives the body of the guardian through its last blow and then along either of two endings. The
// helper beaten() forces the final hit on a running fight, and thrown() steps on until the body
// leaves its finale state and hands back the one rider task it made. From there the tests part: a
// strike on the rider sends it back to the body, which falls, bounces and ends in the arena's
// victory, while an untouched rider reaches its state 1, makes the flash and leads to the
// game-over task. Helpers must run in the order fight(), beaten(), thrown(), since each relies on
// the state the one before leaves.
struct Guardian5FinaleTest : Guardian5Test {
    // The fight's last blow; the body is then in its last pose.
    Task* beaten(Task* a)
    {
        // The fight is cut short by writing the body's life, phase and state directly, so no test
        // has to wear it down through both phases.
        Task* b = body(a);
        b->life = 1;
        b->work[GUARDIAN5_WORK_PHASE] = 2;
        b->state = GUARDIAN5_CHOOSE;
        b->ints[GUARDIAN5_INT_MEMORY] = 0;
        // The damage is put on the task held in ptrs[4], not on the body, before the body's hit
        // function is called by hand. 3 against a life of 1 is more than enough to make this blow
        // the last.
        static_cast<Task*>(b->ptrs[4])->damage = 3;
        guardian5_hit(b);
        EXPECT_EQ(b->state, GUARDIAN5_FINALE);
        return b;
    }
    Task* thrown(Task* b)
    {
        // Sounds gathered from here on belong to the finale and the throw, so a caller can look
        // for one without matching a sound of the earlier fight.
        bench.sounds.clear();
        EXPECT_TRUE(run_until([&] { return b->state != GUARDIAN5_FINALE; }, 1500));
        std::vector<Task*> riders = bench.made_by(guardian5_rider_create);
        EXPECT_EQ(riders.size(), 1u);
        // With no rider made, null goes back to the caller, whose ASSERT_NE stops the test before
        // the pointer is used.
        return riders.empty() ? nullptr : riders[0];
    }
};

TEST_F(Guardian5FinaleTest, TheLastPoseRunsAtFullSpeedAndTheRiderLeapsOff)
{
    Task* a = fight();
    Task* b = beaten(a);
    bench.step();
    EXPECT_EQ(*slow_motion_frames, 0) << "no half speed after the blow's 50 frames";
    Task* r = thrown(b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(b->state, GUARDIAN5_FALLING);
    EXPECT_EQ(b->after_hit_fn, nullptr);
    EXPECT_EQ(b->sprite.corner_colours[0][0], 0) << "black from the throw";
    EXPECT_GE(b->x, 180.0f);
    // The throw is not the only thing that may sound during the long pose, so the id is searched
    // for in the list instead of comparing the whole list.
    const std::vector<int> ids = bench.sound_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 160), ids.end());
    EXPECT_EQ(r->depth, b->depth);
    EXPECT_EQ(r->layer, b->layer + 10);
    EXPECT_EQ(r->ints[0], 4);
    EXPECT_EQ(static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_RIDER])->key, 11);
    const float y = r->y;
    bench.step();
    EXPECT_LT(r->y, y) << "it leaps up and to the left first";
}

TEST_F(Guardian5FinaleTest, StruckTheRiderFliesBackOntoTheWreckWhichBouncesIntoTheVictory)
{
    Task* a = fight();
    Task* b = beaten(a);
    Task* r = thrown(b);
    ASSERT_NE(r, nullptr);
    bench.step(20);
    const AnimInstance* rider = static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_RIDER]);
    // The cell pointer is saved before the blow because the same animation instance is changed in
    // place. Reading it through the rider afterwards would compare the new pose with itself.
    const AnimCell* leaping = rider->parts[0].pose->cell;
    r->damage = 5;
    bench.sounds.clear();
    EXPECT_TRUE(guardian5_rider_hit(r));
    // The struck key the finale plays on shows: the blow shows on the rider.
    EXPECT_EQ(rider->key, 14);
    EXPECT_NE(rider->parts[0].pose->cell, leaping) << "drawn as it was leaping";
    EXPECT_EQ(r->post_update_fn, nullptr);
    EXPECT_EQ(r->sprite.corner_colours[0][0], 255);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{8});
    // The damage was set by hand for the direct call above, so it is taken away again before the
    // frames run and the flight is measured without a second blow.
    r->damage = 0;
    int frames = 0;
    float top = r->y;
    while (r->active && frames < 100) {
        bench.step();
        frames++;
        if (r->active)
            top = std::min(top, r->y);
    }
    EXPECT_EQ(frames, 30) << "a 30-frame flight";
    EXPECT_EQ(b->state, GUARDIAN5_STRUCK_DOWN);
    bench.step();
    EXPECT_EQ(b->state, GUARDIAN5_WRECK_FALLS);
    EXPECT_EQ(b->post_update_fn, nullptr);
    const std::vector<Task*> bursts = bench.made_by(guardian5_burst_create);
    // Other bursts may exist by now, so one match is enough. The half-open range takes 7.0 and
    // 7.05 but not 7.1, which leaves room for a small difference from the exact scale.
    EXPECT_TRUE(std::any_of(bursts.begin(), bursts.end(), [](const Task* t) { return t->floats[0] >= 7.0f && t->floats[0] < 7.1f; }))
        << "struck down, the wreck bursts with the scale 7.0 first";
    ASSERT_TRUE(run_until([&] { return b->state == GUARDIAN5_WRECK_BOUNCES; }, 600));
    EXPECT_FLOAT_EQ(b->y, 250.0f);
    // The landing turns the fall speed of 20 upwards and keeps 65 percent of it: 20 * -0.65 = -13.
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_RAM], 20.0f * -0.65f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_TILT], 10.0f);
    ASSERT_TRUE(run_until([&] { return !b->active; }, 600));
    EXPECT_EQ(a->state, GUARDIAN5_ARENA_VICTORY);
}

TEST_F(Guardian5FinaleTest, NotStruckTheBlastWhitensTheScreenKillsThePlayerAndRestartsTheGame)
{
    Task* a = fight();
    Task* b = beaten(a);
    Task* r = thrown(b);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(run_until([&] { return r->state == 1; }, 400));
    EXPECT_LT(r->x, -100.0f);
    EXPECT_EQ(r->after_hit_fn, nullptr) << "no strike counts after the blast";
    EXPECT_EQ(*slow_motion_frames, 1);
    std::vector<Task*> flash = bench.made_by(guardian5_blast_flash_create);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0]->layer, r->layer + 11);
    EXPECT_EQ(flash[0]->work[2], 15) << "its first frame ran in the rider's pass";
    // Counting starts at 1 for the frame the flash has already run. The loop then adds 17 steps to
    // reach the 18 expected below.
    int frames = 1;
    while (flash[0]->active && frames < 60) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(bench.player_stand_in()->life, 0);
    EXPECT_NE(flag_words[0] & 0x2000000u, 0u) << "the fade runs";
    ASSERT_TRUE(run_until([&] { return b->state == GUARDIAN5_GAME_OVER; }, 200));
    EXPECT_FALSE(r->active);
    // run_until returns before taking another step once the state is seen, so this counts just the
    // whole frames spent in the game-over state.
    int over = 0;
    while (b->active && over < 100) {
        bench.step();
        over++;
    }
    EXPECT_EQ(over, 27) << "work 0 runs twice a frame: the restart comes on the 27th frame";
    EXPECT_EQ(bench.count_made_by(menu_gameover_create), 1);
}

TEST_F(Guardian5FinaleTest, ARiderStruckOnTheBodysOwnXLandsAtOnce)
{
    Task* a = fight();
    Task* b = beaten(a);
    Task* r = thrown(b);
    ASSERT_NE(r, nullptr);
    // With the rider on the body's own x there is no horizontal distance to fly, the case where a
    // flight worked out from that distance could divide by zero or never arrive. It must land on
    // the next step, not after 30.
    r->x = b->x;
    r->damage = 5;
    guardian5_rider_hit(r);
    r->damage = 0;
    bench.step();
    EXPECT_FALSE(r->active);
    EXPECT_EQ(b->state, GUARDIAN5_STRUCK_DOWN);
}

}  // namespace
