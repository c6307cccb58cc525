// The evegxx emitter and its shots: the volley timing (the first volley of one
// shot, later ones p4 + 1, the delay between), the flash, the recall; the bolt's
// muzzle and its wall; the spread shot's 17 directions; the roller's fall,
// landing and wall fade and its clanging guard; the homer's turns and speed and
// its body box; and the shared after-hit by attack result.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/evegxx.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/hitbox.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// The fixture reaches the shots in two ways: emitter() makes a whole emitter that produces its own
// shots as the bench steps, while shot() creates one directly, so its start values can be read
// before the first update. Set-up runs once per test, so a test that loops over cases has to end
// or kill its own tasks between them.
struct EvegxxTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(EVEGXX_SET, 22, 20, 20, 22);
    }
    // An emitter without a placement (its conditions always hold).
    Task* emitter(int32_t facing, int32_t kind, int32_t delay, int32_t interval, int32_t more, int32_t level = 0,
                  float x = 300, float y = 380)
    {
        // These are p0 to p8 in order, so the p4 of the volley test's name is the argument called
        // more here, and level is p5.
        return bench.spawn(16, evegxx_create, {.ints = {facing, kind, delay, interval, more, level, 2, 0, 0}, .x = x, .y = y});
    }
    static Task* shot(TaskFn create, int32_t facing, int32_t level, float x, float y, int32_t cell = 18)
    {
        // The push order is the shot's parameter order: cell comes seventh, which is the ints[6]
        // that the test of the kinds reads back from an emitter's own shot.
        for (int32_t v : {facing, level, 2, 0, 0, int32_t(EVEGXX_SET), cell})
            task_push_int(v);
        // Parameters and position must both be in place before slot_spawn, because the tests read
        // the shot's offset and velocity as soon as it returns, with no step between.
        creature_spawn_at(x, y);
        return slot_spawn(16, create);
    }
    static size_t shots(TaskFn create) { return size_t(ObjectBench::count_made_by(create)); }
};

TEST_F(EvegxxTest, TheFirstVolleyHasOneShotLaterOnesP4PlusOneWithTheDelayBetween)
{
    Task* e = emitter(1, 0, 4, 2, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->work[EVEGXX_WORK_FIRED], 12);
    EXPECT_EQ(creature_alpha(e), 0);
    EXPECT_EQ(e->depth, TEST_FRONT_DEPTH);
    std::vector<int> fired;
    // With p2 = 4 and p3 = 2 the waits last 5 and 3 frames. A volley's last shot and the next
    // volley's first are thus 8 apart (9 to 17, 23 to 31), and shots within a volley 3 apart.
    // Frame 32 stops short of the third volley's second shot, due on 34.
    for (int n = 1; n <= 32; n++) {
        const size_t before = ObjectBench::made_by(evegxx_bolt_create).size();
        bench.step();
        if (ObjectBench::made_by(evegxx_bolt_create).size() > before) {
            fired.push_back(n);
            EXPECT_EQ(creature_alpha(e), 255) << "the flash";
        }
    }
    // Arm (1), delay of 4 (frames 2..6), interval of 2: the shot on frame 9; then the
    // delay again (10..14) and three shots three frames apart.
    EXPECT_EQ(fired, (std::vector<int>{9, 17, 20, 23, 31}));
    // Frame 33, two after the last shot, has no shot of its own, so the alpha must already be on
    // its way down from 255.
    bench.step();
    EXPECT_LT(creature_alpha(e), 255);
    // The recall is played by writing the state directly; the emitter must then be gone after a
    // single update.
    e->state = EVEGXX_RECALLED;
    EXPECT_EQ(frames_until_end(e, 3), 1);
}

TEST_F(EvegxxTest, EachKindComesOutWithItsCellDepthAndSound)
{
    const struct {
        int32_t kind;
        TaskFn create;
        uint16_t cell;
        bool front;
        float dx, dy;
        int sound;
        float pitch;
    } cases[] = {
        {0, evegxx_bolt_create, 13, false, 0, 0, 71, 75},
        {1, evegxx_spread_create, 18, true, 0, 10, 71, 50},
        {2, evegxx_roller_create, 18, false, 30, 10, -1, 0},
        {7, evegxx_homer_create, 18, true, 0, 10, 9, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        bench.sounds.clear();
        Task* e = emitter(1, c.kind, 0, 0, 0, 1);
        ASSERT_NE(e, nullptr);
        // With delay and interval 0 the first shot comes on frame 1 + 1 + 1 = 3 and the next would
        // come on 5, so three steps give exactly one.
        bench.step(3);
        ASSERT_EQ(shots(c.create), 1u);
        Task* s = ObjectBench::only(c.create);
        EXPECT_EQ(s->depth, c.front ? TEST_FRONT_DEPTH : TEST_DEPTH_BASE + 6);
        EXPECT_EQ(s->orient, CREATURE_MIRROR);
        EXPECT_EQ(s->life, 1);
        if (c.sound >= 0) {
            EXPECT_EQ(sound_count(c.sound), 1);
            EXPECT_FLOAT_EQ(sound_pitch(c.sound), c.pitch);
        }
        EXPECT_EQ(s->ints[6], c.cell);
        // Both must go before the next case: kinds 0 and 1 share sound 71, so an emitter left
        // running would add to the next count.
        task_kill(s);
        task_kill(e);
    }
}

TEST_F(EvegxxTest, TheBoltWaitsAtTheMuzzleThenFliesToAWall)
{
    fill(40, 30, 42, 44);  // a wall from x 400
    Task* b = shot(evegxx_bolt_create, 1, 1, 200, 380, 13);
    ASSERT_NE(b, nullptr);
    bench.step(4);
    EXPECT_EQ(b->anim_seq, 13);
    EXPECT_EQ(b->x, 200.0f);
    bench.step();
    EXPECT_EQ(b->anim_seq, 14);
    bench.step();
    EXPECT_FLOAT_EQ(b->x, 203.5f);
    // At 3.5 pixels a frame, 60 more frames would carry the bolt from 203.5 to 413.5, past the
    // wall's near side at 400. Ending sooner therefore shows that the wall stopped it, and the
    // lower bound that it did not end early in its flight.
    const int n = frames_until_end(b, 200);
    EXPECT_GT(n, 40);
    EXPECT_LT(n, 60) << "ended at the wall, not the screen's side";
}

TEST_F(EvegxxTest, TheSpreadShotTakesOneOf17HeadingsWithin15DegreesOfAhead)
{
    std::set<int> seen;
    for (int facing : {0, 1})
        for (int i = 0; i < 60; i++) {
            Task* s = shot(evegxx_spread_create, facing, 0, 300, 200);
            ASSERT_NE(s, nullptr);
            float a = std::atan2(s->floats[EVEGXX_SHOT_FLOAT_VY], s->floats[EVEGXX_SHOT_FLOAT_VX]) * 180.0f / 3.14159265f;
            // A left-facing shot is mirrored so that 0 means straight ahead for both facings. The
            // result can pass 180: a raw angle of -170 becomes 350, which the wrap below turns
            // into -10.
            if (!facing)
                a = 180.0f - a;
            if (a > 180.0f)
                a -= 360.0f;
            // The 30 degree fan has 16 steps of 1.875, so k is the heading's index: -15 gives 0,
            // straight ahead 8 and +15 gives 16.
            const float k = (a + 15.0f) / 1.875f;
            EXPECT_NEAR(k, std::round(k), 1e-2);
            EXPECT_GE(std::round(k), 0.0f);
            EXPECT_LE(std::round(k), 16.0f);
            EXPECT_NEAR(std::hypot(s->floats[EVEGXX_SHOT_FLOAT_VX], s->floats[EVEGXX_SHOT_FLOAT_VY]), 1.75f, 1e-4);
            // The offset of 100 keeps the two facings apart, which makes 34 values possible. The
            // check after the loops asks for more than 20, leaving room for headings that never
            // came up.
            seen.insert(int(std::round(k)) + 100 * facing);
            task_kill(s);
            bench.step();  // the record freed for the next
        }
    EXPECT_GT(seen.size(), 20u);
}

TEST_F(EvegxxTest, TheRollerFallsOffALedgeLandsAndFadesAtAWall)
{
    floor_only();
    fill(0, 30, 20, 32);   // a ledge at y 300 ending at x 200
    fill(40, 30, 42, 44);  // a wall from x 400
    Task* r = shot(evegxx_roller_create, 1, 3, 150, 280);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 180.0f) << "30 right of the emitter when facing right";
    float fall_max = 0.0f;
    int landed_at = -1;
    // The loop has to leave at the stopped state, since the task ends 18 frames later and r could
    // not be read after that. The limit of 1000 keeps a roller that never stops from hanging the
    // test.
    for (int n = 1; n <= 1000 && r->state != EVEGXX_SHOT_STOPPED; n++) {
        bench.step();
        fall_max = std::max(fall_max, r->floats[EVEGXX_SHOT_FLOAT_FALL]);
        if (landed_at < 0 && sound_count(36) == 1)
            landed_at = n;
    }
    EXPECT_GT(landed_at, 0);
    // The speed is sampled after each step, so an exact 4 shows both that the fall reaches this
    // value and that it never goes beyond it.
    EXPECT_EQ(fall_max, 4.0f);
    ASSERT_EQ(r->state, EVEGXX_SHOT_STOPPED);
    EXPECT_EQ(frames_until_end(r, 40), 18);
}

TEST_F(EvegxxTest, AWeaponClangsOnTheRollerAndShootsDownTheHomer)
{
    Task* r = shot(evegxx_roller_create, 0, 0, 300, 420);
    Task* h = shot(evegxx_homer_create, 0, 0, 500, 200);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(h, nullptr);
    bench.step();
    // The 13 x 13 box set back by 7 lies around the shot's position, which is read after a step so
    // that it is the current one.
    weapon(r->x - 7, r->y - 7, 13, 13, 2);
    bench.step();
    weapons_away();
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(r->state, EVEGXX_SHOT_START) << "it rolls on";
    weapon(h->x - 7, h->y - 7, 13, 13, 2);
    bench.step();
    weapons_away();
    EXPECT_EQ(h->state, EVEGXX_SHOT_DESTROYED);
    // The hook is cleared although the task itself lives on for the 18 frames counted below.
    EXPECT_EQ(h->post_update_fn, nullptr);
    EXPECT_EQ(colour(h)[0], 255);
    EXPECT_EQ(frames_until_end(h, 40), 18);
}

TEST_F(EvegxxTest, TheHomerSpeedsUpAndReAimsByThreeDegreesAtItsInterval)
{
    const struct {
        int32_t level;
        int period;
    } cases[] = {{0, 11}, {2, 7}, {5, 1}, {7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        bench.player_move(300, 100);  // above and to the left
        Task* h = shot(evegxx_homer_create, 0, c.level, 500, 300);
        ASSERT_NE(h, nullptr);
        const float top = float(c.level + 1) * 0.78f;
        // For the homer the two velocity slots hold polar values: VY is the speed and VX the
        // heading in degrees, 180 being left. The speed starts at 2.5 % of its top, at level 0
        // 0.0195 of 0.78.
        EXPECT_FLOAT_EQ(h->floats[EVEGXX_SHOT_FLOAT_VY], top * 0.025f);
        EXPECT_EQ(h->floats[EVEGXX_SHOT_FLOAT_VX], 180.0f);
        std::vector<int> turns;
        float heading = 180.0f;
        for (int n = 1; n <= 24; n++) {
            bench.step();
            const float now = h->floats[EVEGXX_SHOT_FLOAT_VX];
            if (std::fabs(now - heading) > 1e-3) {
                EXPECT_LE(std::fabs(now - heading), 3.0f + 1e-3) << "at most 3 degrees a turn";
                turns.push_back(n);
            }
            heading = now;
        }
        ASSERT_GE(turns.size(), 2u);
        // The cases fit 11 - 2 * level with a floor of 1. The player is about 45 degrees off the
        // first heading, some fifteen turns of 3 degrees, so the first two turns come well before
        // the homer is lined up.
        EXPECT_EQ(turns[1] - turns[0], c.period);
        // Each frame adds another 2.5 % of the top, so 24 steps give 25 parts, 62.5 %. The
        // tolerance is little more than one frame's gain.
        EXPECT_NEAR(h->floats[EVEGXX_SHOT_FLOAT_VY], std::min(top, top * 0.025f * 25.0f), top * 0.03f);
        task_kill(h);
    }
}

TEST_F(EvegxxTest, AShotThatStrikesThePlayerOrTheShieldEnds)
{
    const struct {
        const char* name;
        int32_t category;
        int sound;
    } cases[] = {{"the shield", HITBOX_SHIELD, 6}, {"the player", HITBOX_PLAYER_BODY, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.sounds.clear();
        bench.player_move(300, 380);
        // Measured from the player at (300, 380) the box spans x 280 to 380 and y 360 to 460, so
        // the shot at (320, 390) starts inside it and must end on its first update.
        bench.player_boxes = {{c.category, -20, -20, 100, 100, 0, 0, 0}};
        Task* s = shot(evegxx_spread_create, 0, 0, 320, 390);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(frames_until_end(s, 3), 1);
        EXPECT_EQ(sound_count(6), c.sound == 6 ? 1 : 0);
        bench.player_boxes.clear();
    }
}

}  // namespace
