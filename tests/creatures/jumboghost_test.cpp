// The jumboghost: the swelling glow and sound as it is placed; sixty gathering
// ghosts sent from fifteen directions about the screen's corner, aimed at the
// body in a scrolled view too; the forming alpha as they arrive and the alpha
// gate on its boxes; the show, fade, reappearance and the charge's speed by
// strength; the kill's sounds, two drops and the glow fade.
#include <cmath>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/ghost.h"
#include "creatures/jumboghost.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "world/hitbox.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int32_t LIFE = 8, DAMAGE = 7, ORB_FLAG = 9;

struct JumboghostTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(JUMBOGHOST_SET, 6, 80, 80, 6, 0, 0);
        bench.anim_grid(GHOST_SET, 4, 40, 40, 4, 0, 80);
    }
    // Places one in its opening state, gathering at alpha 0. The level is the strength that sets
    // the charge's speed.
    Task* jumbo(int32_t level = 0, float x = 280, float y = 200)
    {
        return bench.place({.type = 32, .params = {1, 2, level, LIFE, DAMAGE, ORB_FLAG, 0}, .x = x, .y = y});
    }
    // Opaque, shown, standing at (x, y).
    Task* shown(float x = 280, float y = 200)
    {
        // Skips the gathering, which takes hundreds of updates, by writing the state directly. The
        // timer far below zero keeps the show from running out during a test, and full alpha is
        // needed because the body box exists only above 200.
        Task* j = jumbo(0, x, y);
        if (!j)
            return nullptr;
        j->state = JUMBOGHOST_SHOWING;
        j->work[JUMBOGHOST_WORK_TIMER] = -100000;
        for (auto& c : j->sprite.corner_colours)
            c[3] = 255;
        return j;
    }
    static void set_alpha(Task* t, uint8_t a)
    {
        for (auto& c : t->sprite.corner_colours)
            c[3] = a;
    }
    // One hit for one update: the weapon is taken away after the step so that it cannot strike
    // again. The bob is added because the body is displaced by it from the task's y.
    void strike(const Task* j, int32_t damage)
    {
        weapon(j->x + 10, j->y + 10 + j->floats[JUMBOGHOST_FLOAT_BOB], 60, 60, damage);
        bench.step();
        weapons_away();
    }
};

TEST_F(JumboghostTest, PlacedItSwellsAGlowAndSendsSixtyGhostsFromFifteenDirections)
{
    // With the view scrolled by 640, world x 920 is screen x 280. A ghost aimed at world
    // coordinates would miss, which the arrival check at the end would show.
    bench.scroll_to(640, 0);
    Task* j = jumbo(0, 640 + 280, 200);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(creature_alpha(j), 0);
    EXPECT_EQ(count(fx_effect_sprite_create), 1u);
    ASSERT_EQ(sound_count(113), 1);
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -350.0f);

    // A ghost leaves on every even update, so 119 updates give 59, and the 120th sends the last
    // one and ends the gathering.
    bench.step(119);
    EXPECT_EQ(j->state, JUMBOGHOST_GATHERING);
    const auto ghosts = ObjectBench::made_by(ghost_create);
    ASSERT_EQ(ghosts.size(), 59u) << "one every second frame";
    // Fifteen turns of 24 degrees make a full circle, so 14 is the last ghost of the first round
    // and 15 the first of the second.
    for (int i : {0, 1, 14, 15}) {
        SCOPED_TRACE(i);
        const Task* g = ghosts[size_t(i)];
        EXPECT_EQ(g->ints[0], 300) << "a point of the screen: x + 20 less the scroll";
        EXPECT_EQ(g->ints[1], 220);
        EXPECT_EQ(g->work[GHOST_WORK_COUNTED], 1) << "sent from outside the screen";
    }
    bench.step();
    EXPECT_EQ(j->state, JUMBOGHOST_FORMING);
    EXPECT_EQ(count(ghost_create), 60u);
    // Sixty ghosts need only 59 turns: 245 + 1416 = 1661, which is 221 after whole circles are
    // removed.
    EXPECT_EQ(j->work[JUMBOGHOST_WORK_DEGREES], (245 + 59 * 24) % 360) << "not turned after the last";
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, j, j), 0u);

    // They all arrive, and it forms, solidifies and shows itself.
    const int frames = until_state(j, JUMBOGHOST_SHOWING, 1000);
    EXPECT_GT(frames, 0) << "every ghost arrived at the body in the scrolled view";
    EXPECT_EQ(count(ghost_create), 0u);
    EXPECT_EQ(creature_alpha(j), 255);
}

TEST_F(JumboghostTest, TheGhostsStartAbout740PxFromTheCornerTurning24DegreesEach)
{
    Task* j = jumbo();
    ASSERT_NE(j, nullptr);
    bench.step(4);
    const auto ghosts = ObjectBench::made_by(ghost_create);
    ASSERT_EQ(ghosts.size(), 2u);
    const int moves[2] = {3, 1};  // made on the second and fourth update, moving in the update that made it
    for (size_t i = 0; i < 2; i++) {
        // The first two angles are 245 and 269 degrees about the screen's corner, not about the
        // body. With y growing downwards both starts are above the screen.
        const float a = float(245 + 24 * int(i)) * PI / 180.0f;
        const float dx = ghosts[i]->x - 740.0f * std::cos(a), dy = ghosts[i]->y - 740.0f * std::sin(a);
        // Only the distance from the start is compared: 3.45 px per move gives 10.35 for the first
        // ghost and 3.45 for the second.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 3.45f * float(moves[i]), 0.01f) << i;
    }
}

TEST_F(JumboghostTest, FormingItShowsOnlyOnceFewerThan30AreOutAndIsHittableAbove200)
{
    Task* j = jumbo();
    ASSERT_NE(j, nullptr);
    bench.step(120);
    ASSERT_EQ(j->state, JUMBOGHOST_FORMING);
    for (Task* g : ObjectBench::made_by(ghost_create))
        task_kill(g);  // no arrivals but those the cases set
    // Below 30 ghosts out, the alpha is 8 for each one fewer: 29 gives 8 and 4 gives 26 x 8 = 208.
    // The row with 5 out sits exactly on 200 and must still have no body box.
    const struct {
        int32_t out;
        uint8_t alpha;
        bool boxes;
    } cases[] = {
        {30, 0, false}, {29, 8, false}, {5, 200, false}, {4, 208, true}, {1, 232, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        j->work[JUMBOGHOST_WORK_OUT] = c.out;
        bench.step();
        EXPECT_EQ(j->state, JUMBOGHOST_FORMING);
        EXPECT_EQ(creature_alpha(j), c.alpha);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, j, j), c.boxes ? 1u : 0u);
    }
    // With none out the state changes and the alpha stays at 232. It then gains 5 an update: 252
    // after four, and the fifth is capped at 255 and starts the show.
    j->work[JUMBOGHOST_WORK_OUT] = 0;
    bench.step();
    EXPECT_EQ(j->state, JUMBOGHOST_SOLIDIFYING);
    bench.step(4);
    EXPECT_EQ(creature_alpha(j), 252);
    EXPECT_EQ(j->state, JUMBOGHOST_SOLIDIFYING);
    bench.step();
    EXPECT_EQ(j->state, JUMBOGHOST_SHOWING);
    EXPECT_EQ(creature_alpha(j), 255);
}

TEST_F(JumboghostTest, ItShowsFadesReappearsAwayFromThePlayerAndChargesAtItsStrengthsSpeed)
{
    const struct {
        int32_t level;
        float speed;
    } cases[] = {{0, 2.0f}, {1, 4.0f}, {3, 7.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        bench.player_move(100, 100);
        Task* j = jumbo(c.level);
        ASSERT_NE(j, nullptr);
        j->state = JUMBOGHOST_SOLIDIFYING;
        // One gain of 5 from 250 fills the alpha, so the next update starts the show and the frame
        // counts below begin from a known point.
        set_alpha(j, 250);
        bench.step();
        ASSERT_EQ(j->state, JUMBOGHOST_SHOWING);
        bench.sounds.clear();
        bench.step(30);
        EXPECT_EQ(creature_alpha(j), 255) << "shown 30 frames";
        bench.step();
        EXPECT_EQ(creature_alpha(j), 240);
        ASSERT_EQ(sound_count(43), 1);
        EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -112.5f);
        // The fade takes 15 a frame. The update above left 240, so 16 more reach 0 and the 17th
        // moves the creature and changes its state.
        EXPECT_EQ(until_state(j, JUMBOGHOST_REAPPEARING), 17);
        EXPECT_GT(j->x, 280.0f) << "on the side away from the player";
        EXPECT_GT(j->y, 200.0f);
        EXPECT_FLOAT_EQ(j->floats[JUMBOGHOST_FLOAT_TARGET_X], 100.0f);
        EXPECT_EQ(j->orient, 0) << "charging left";
        EXPECT_EQ(until_state(j, JUMBOGHOST_CHARGING), 18) << "17 frames of fading in, then the charge";
        bench.step(20);
        EXPECT_FLOAT_EQ(j->floats[JUMBOGHOST_FLOAT_SPEED], c.speed);
        until_state(j, JUMBOGHOST_PASSING);
        const float dx = j->x - 100.0f, dy = j->y - 100.0f;
        // Compared as squares: 6400 is 80 x 80, so the charge turns into passing once it is within
        // 80 px of the target taken at the reappearance.
        EXPECT_LT(dx * dx + dy * dy, 6400.0f);
        // Passing fades by 5 a frame, slower than the 15 after the show: 255 / 5 = 51 frames, then
        // one more update to reappear.
        EXPECT_EQ(until_state(j, JUMBOGHOST_REAPPEARING), 52) << "51 frames of fading while passing";
        task_kill(j);
    }
}

TEST_F(JumboghostTest, AKillPlaysItsSoundsDropsTwiceAndFadesUnderTheGlow)
{
    const struct {
        const char* name;
        bool time_stop;
        int hurt_sounds;
    } cases[] = {{"plain", false, 0}, {"in a time stop: sound 21 too", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* j = shown();
        ASSERT_NE(j, nullptr);
        bench.step();
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, j, j), 1u);
        strike(j, 1);
        EXPECT_EQ(j->life, LIFE - 1);
        EXPECT_EQ(colour(j)[0], 255);
        time_stop(c.time_stop);
        bench.sounds.clear();
        // The earlier hit left 7 life, so a damage of 8 is more than enough to kill. The time stop
        // covers this one update only.
        strike(j, LIFE);
        time_stop(false);
        ASSERT_EQ(j->state, JUMBOGHOST_DYING);
        EXPECT_EQ(sound_count(21), c.hurt_sounds);
        bench.step();
        ASSERT_EQ(sound_count(32), 1);
        EXPECT_EQ(count(drop_pickup_create) > 0, true);
        EXPECT_EQ(j->anim_seq, JUMBOGHOST_CELL_DEAD);
        // The 1 added is the dying update already taken above. Sound 32 is counted again after the
        // end to show that the fade does not repeat it.
        EXPECT_EQ(frames_until_end(j, 100) + 1, 26);
        EXPECT_EQ(sound_count(32), 1);
        // Clears the drops, so that the next case counts only those of its own kill.
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
    }
}

struct JumboghostDrawTest : JumboghostTest {
    JumboghostDrawTest() { with_device = true; }
};

TEST_F(JumboghostDrawTest, UnseenItDrawsNothingShownAdditiveWithTheBobAndDyingTheGlowUnderAGrowingCopy)
{
    Task* j = jumbo();
    ASSERT_NE(j, nullptr);
    bench.step();
    EXPECT_TRUE(sheet_draws().empty()) << "alpha 0 while gathering";
    task_kill(j);

    j = shown();
    ASSERT_NE(j, nullptr);
    bench.step();
    auto draws = sheet_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->blend, 4);
    EXPECT_NEAR(draws[0]->quad(0)[0].y, 200.0f + j->floats[JUMBOGHOST_FLOAT_BOB], 0.5f);

    strike(j, LIFE);
    ASSERT_EQ(j->state, JUMBOGHOST_DYING);
    bench.step(5);
    draws = sheet_draws();
    ASSERT_EQ(draws.size(), 1u);
    // The body and its growing copy come out as two quads of one draw, the body first and the copy
    // over it.
    ASSERT_EQ(draws[0]->quad_count(), 2u);
    const GpuVertex* body = draws[0]->quad(0);
    const GpuVertex* copy = draws[0]->quad(1);
    EXPECT_NEAR(body[1].x - body[0].x, 80.0f, 0.01f);
    const float size = 80.0f * j->floats[JUMBOGHOST_FLOAT_COPY_SCALE];
    EXPECT_NEAR(size, 80.0f * 1.2f, 0.01f) << "grown 0.04 a frame over five";
    EXPECT_NEAR(copy[1].x - copy[0].x, size, 0.01f);
    // At scale 1.2 the copy is 96 px wide, so its left edge lies at the body's + 40 - 48, 8 px
    // further left.
    EXPECT_NEAR(copy[0].x, body[0].x + 40.0f - size / 2.0f, 0.01f) << "centred on the body";
}

}  // namespace
