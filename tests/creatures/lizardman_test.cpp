// The lizard warrior: pace and cells by level, the attack on a player level with
// it and in clear view (the throw from afar with its shot, the swing close in
// with its blade), the shield (its side, its wear, the breaker, the stagger and
// the shield's return), a blow from behind that turns it, the swallowing zone,
// the defeat and the fall off the screen.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/lizardman.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "objects/object_types.h"
#include "world/hitbox.h"

namespace {

// Drives the lizard warrior frame by frame on a test bench and checks its state, cells, hit boxes,
// sounds and flags. Tests place a creature at a chosen facing and level, then steer it with the
// player's position: far above it the creature just walks, level and in front it attacks. Blows go
// through a helper that sets player and weapon, steps once and clears the weapon. Expected numbers
// come from the placement's parameters, so a change to those defaults moves many assertions.
constexpr float STAND_Y = 400.0f;
constexpr int32_t LIFE = 4, SHIELD = 3;
constexpr uint16_t SWALLOW_FLAG = 2470, ZONE_FLAG = 2471, KILL_FLAG = 2472;

struct LizardmanTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(LIZARDMAN_SET, 44, 52, 48, 8, 0, 0);
        bench.player_move(40, 0);  // far above: never level with it
    }
    // p1 drop kind 3, p4 contact 4, p5 drop flag 9, p7 shot level 0, p8 shot damage 5, p9 blade 7.
    Task* make(float x, int32_t right, int32_t level = 0, float y = STAND_Y, int32_t shield = SHIELD)
    {
        // p0 is the facing (1 for right), p2 the level, p3 the life and p6 the shield's strength.
        // The action adds to its flag instead of setting it, so a flag of exactly 1 later shows
        // that the actions ran once, not twice.
        return bench.place({.type = 92,
                            .params = {right, 3, level, LIFE, 4, 9, shield, 0, 5, 7},
                            .actions = {{KILL_FLAG, FLAG_OP_ADD, 1}},
                            .x = x,
                            .y = y});
    }
    // A weapon's blow with the player on the given side, far enough not to be attacked.
    void strike(Task* t, bool from_right, float x, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        // The player goes 80 px to one side but 100 px up, so the creature has a side to compare
        // without being level with its target. The weapon box, 4 by 10, touches for a single step,
        // so one call stands for one blow.
        bench.player_move(from_right ? t->x + 80 : t->x - 80, t->y - 100);
        weapon(x, t->y + 10, 4, 10, damage, attribute);
        bench.step();
        weapons_away();
    }
    static std::vector<Task*> shots() { return ObjectBench::made_by(lizardman_shot_create); }
};

TEST_F(LizardmanTest, ItWalksAtItsLevelsPaceAndWeighsTwelve)
{
    // The rows fit a speed of 0.6 x (level + 1) and a period of 9 - level: level 4 gives 3.0 px a
    // frame and period 5.
    const struct {
        int32_t level, right;
        float speed;
        int period;
    } cases[] = {{0, 0, 0.6f, 9}, {0, 1, 0.6f, 9}, {4, 1, 3.0f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " right " << c.right);
        Task* t = make(300, c.right, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->layer, -5);
        EXPECT_EQ(t->orient, 0);
        const uint16_t first = c.right ? 6 : 0;
        EXPECT_EQ(t->anim_seq, first);
        const float x = t->x;
        bench.step();
        EXPECT_NEAR(t->x - x, c.right ? c.speed : -c.speed, 1e-4);
        // Starts at 1 because the step that measured the speed already used one update of the
        // first cell. A period of 9 thus shows the cell for 10 updates; the limit of 20 keeps a
        // stuck animation from hanging the test.
        int n = 1;
        for (; t->anim_seq == first && n < 20; n++)
            bench.step();
        EXPECT_EQ(n, c.period + 1);
        EXPECT_EQ(solid_body_weight(t), 12.0f);
        const std::vector<HitBox> shield = post_boxes(t, HITBOX_WEAPON_TARGET);
        ASSERT_EQ(shield.size(), 1u);
        // The two places mirror each other about x + 20: 38 to 46 facing right becomes -6 to 2
        // facing left.
        EXPECT_FLOAT_EQ(shield[0].x, t->x + (c.right ? 38.0f : -6.0f));
        EXPECT_FLOAT_EQ(shield[0].width, 8.0f);
        task_kill(t);
    }
}

TEST_F(LizardmanTest, ItAttacksAPlayerLevelInFrontAndInClearViewThrowingFromNinetyAndSwingingCloser)
{
    const struct {
        const char* name;
        float ahead, below;  // the player's base from the creature's x, y after its step
        bool wall;
        int32_t state;
    } cases[] = {
        {"90 ahead: throws", 90, -8, false, LIZARDMAN_THROWING},
        {"89 ahead: swings", 89, -8, false, LIZARDMAN_SWINGING},
        {"19 below the line", 60, 11, false, LIZARDMAN_SWINGING},
        {"20 below the line", 60, 12, false, LIZARDMAN_WALKING},
        {"behind", -60, -8, false, LIZARDMAN_WALKING},
        {"a wall between", 150, -8, true, LIZARDMAN_WALKING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Terrain is rebuilt for each case, before the wall is added, so that no case inherits
        // another's wall. The wall stands at x 400, between the creature at 300 and the player at
        // about 450.
        floor_only();
        if (c.wall)
            fill(40, 40, 41, 44);
        Task* t = make(300, 1);
        ASSERT_NE(t, nullptr);
        // The 0.6 is the step it takes in this same update; without it the 90 and 89 cases would
        // be measured from the wrong x and miss the boundary.
        bench.player_move(t->x + 0.6f + c.ahead, t->y + c.below);
        bench.step();
        EXPECT_EQ(t->state, c.state);
        task_kill(t);
        bench.player_move(40, 0);
    }
}

TEST_F(LizardmanTest, TheThrowSendsAShotThatFliesAtItsSpeedAndChangesCellEverySevenFrames)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    bench.player_move(t->x + 200, t->y - 8);
    bench.step();
    ASSERT_EQ(t->state, LIZARDMAN_THROWING);
    EXPECT_EQ(t->anim_seq, 21);
    // Sending the player away now shows that a throw once begun finishes without a target.
    bench.player_move(40, 0);
    bench.sounds.clear();
    EXPECT_EQ(frames_in_cell(t), 10) << "two periods, counted twice as fast";
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(sound_pitch(9), 250.0f);
    Task* s = shots()[0];
    EXPECT_FLOAT_EQ(s->x, t->x + 40 + 1.75f) << "from its hand, flying in the frame it is thrown";
    EXPECT_FLOAT_EQ(s->y, t->y + 5);
    EXPECT_EQ(s->orient, CREATURE_MIRROR);
    EXPECT_EQ(s->anim_seq, 41);
    const std::vector<HitBox> box = post_boxes(s, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(box.size(), 1u);
    // The damage is p8 of the placement, handed on to the shot.
    EXPECT_EQ(box[0].value, 5);
    EXPECT_EQ(box[0].attribute, 2);
    EXPECT_FLOAT_EQ(box[0].width, 20.0f);
    const float x = s->x;
    bench.step();
    EXPECT_FLOAT_EQ(s->x - x, 1.75f);
    // Uses up the rest of the shot's first cell, already partly spent by the steps above, so that
    // the next count covers a whole cell of seven frames.
    frames_in_cell(s);
    EXPECT_EQ(s->anim_seq, 42);
    EXPECT_EQ(frames_in_cell(s), 7);
    EXPECT_EQ(s->anim_seq, 43);
    EXPECT_GT(until_state(t, LIZARDMAN_WALKING, 100), 0) << "after its rest";
}

TEST_F(LizardmanTest, TheSwingLungesWithItsBladeBoxAndFlash)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    // Facing left, so the 0.6 step and the 50 px are both subtracted; 50 is under the 90 that
    // would make it throw.
    bench.player_move(t->x - 0.6f - 50, t->y - 8);
    bench.step();
    ASSERT_EQ(t->state, LIZARDMAN_SWINGING);
    EXPECT_EQ(t->anim_seq, 23);
    EXPECT_FLOAT_EQ(t->floats[LIZARDMAN_FLOAT_DRAW_Y], -14.0f);
    bench.player_move(40, 0);
    bench.sounds.clear();
    EXPECT_EQ(frames_in_cell(t), 19);
    EXPECT_EQ(t->anim_seq, 24);
    EXPECT_EQ(sound_pitch(157), 150.0f);
    EXPECT_FLOAT_EQ(t->floats[LIZARDMAN_FLOAT_DRAW_X], -24.0f);
    const std::vector<HitBox> attack = post_boxes(t, HITBOX_CREATURE_ATTACK);
    // The blade is the second box posted, hence index 1 below; its value is p9. It lies at the
    // same -24 as the cell's drawing offset, so box and picture move together.
    ASSERT_EQ(attack.size(), 2u);
    EXPECT_EQ(attack[1].value, 7) << "the blade";
    EXPECT_FLOAT_EQ(attack[1].x, t->x - 24.0f);
    EXPECT_FLOAT_EQ(attack[1].y, t->y - 18.0f);
    EXPECT_TRUE(post_boxes(t, HITBOX_WEAPON_TARGET).empty()) << "no shield while swinging";
    const float x = t->x;
    bench.step();
    EXPECT_NEAR(t->x - x, -0.6f, 1e-4) << "carried forward";
    ASSERT_GT(until_state(t, LIZARDMAN_WALKING, 100), 0);
    // The blade's flash must be gone by the time it walks again.
    EXPECT_EQ(t->work[LIZARDMAN_WORK_BLADE_ALPHA], 0);
}

TEST_F(LizardmanTest, TheShieldWearsFromItsSideBreaksIntoAStaggerAndComesBack)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    // Far longer than the test runs, so that no attack of its own interrupts the blows.
    t->work[LIZARDMAN_WORK_COOLDOWN] = 1000;
    // With a shield of 3 the loop lands two blows, leaving 2 and then 1; the third, after the
    // loop, is the one that breaks it. Each weapon covers x + 39 to x + 43, inside the shield's x
    // + 38 to x + 46 even after a 0.6 step.
    for (int32_t left = SHIELD - 1; left > 0; left--) {
        bench.sounds.clear();
        strike(t, true, t->x + 39, 1);
        EXPECT_EQ(t->work[LIZARDMAN_WORK_SHIELD], left);
        EXPECT_EQ(sound_count(7), 1);
        EXPECT_EQ(t->life, LIFE);
    }
    bench.sounds.clear();
    strike(t, true, t->x + 39, 1);
    EXPECT_EQ(sound_count(88), 1);
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(t->state, LIZARDMAN_STAGGERING);
    EXPECT_EQ(t->anim_seq, 31);
    EXPECT_TRUE(post_boxes(t, HITBOX_WEAPON_TARGET).empty());
    const float x = t->x;
    bench.step();
    EXPECT_NEAR(t->x - x, -1.75f, 1e-4) << "knocked back";
    ASSERT_GT(until_state(t, LIZARDMAN_WALKING, 200), 0);
    EXPECT_EQ(t->work[LIZARDMAN_WORK_SHIELD], SHIELD) << "restored";
    EXPECT_EQ(t->anim_seq, 6);
    task_kill(t);

    t = make(300, 0);
    t->work[LIZARDMAN_WORK_COOLDOWN] = 1000;
    // One point of damage against a full shield of 3: the attribute 0x20 breaks it, not the wear.
    // Facing left, the shield spans x - 6 to x + 2, so the weapon at x - 5 meets it.
    strike(t, false, t->x - 5, 1, 0x20);
    EXPECT_EQ(t->state, LIZARDMAN_STAGGERING) << "the breaker, at once";
    EXPECT_EQ(t->anim_seq, 29);
}

TEST_F(LizardmanTest, ABlowFromBehindCostsLifeFlashesBlueAndTurnsAWalkerRound)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    t->work[LIZARDMAN_WORK_COOLDOWN] = 1000;
    // The weapon reaches from x + 10 to x + 14, well short of the shield at x + 38, so it lands on
    // the body and the shield keeps its strength.
    strike(t, false, t->x + 10, 1);
    EXPECT_EQ(t->life, LIFE - 1);
    EXPECT_EQ(t->work[LIZARDMAN_WORK_SHIELD], SHIELD);
    EXPECT_EQ(colour(t)[2], 255) << "blue";
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(t->work[LIZARDMAN_WORK_WINDOW], 0) << "a weapon opens no window";
    EXPECT_EQ(t->state, LIZARDMAN_TURNING);
    EXPECT_EQ(t->anim_seq, 13);
}

TEST_F(LizardmanTest, AZoneWhoseTagIsOneSwallowsItAndBothPlacementsActionsRun)
{
    for (const int32_t tag : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "tag " << tag);
        // Flags outlive the tasks, so each round clears them or the first round's results would
        // leak into the next.
        game_flags[SWALLOW_FLAG] = game_flags[ZONE_FLAG] = game_flags[KILL_FLAG] = 0;
        Task* t = make(300, 1);
        ASSERT_NE(t, nullptr);
        t->work[LIZARDMAN_WORK_COOLDOWN] = 1000;
        Task* zone = bench.place({.type = 167,
                                  .params = {tag, 40, 40},
                                  .actions = {{ZONE_FLAG, FLAG_OP_SET, 1}},
                                  .x = 330,
                                  .y = 400});
        ASSERT_NE(zone, nullptr);
        // Lets the test ask whether the zone still lives after it has ended, when the plain
        // pointer can no longer be used.
        const TaskRef zone_held(zone);
        bench.sounds.clear();
        bench.step(20);
        if (tag != 1) {
            EXPECT_EQ(t->state, LIZARDMAN_WALKING);
            task_kill(t);
            task_kill(zone);
            continue;
        }
        ASSERT_EQ(t->state, LIZARDMAN_SWALLOWED);
        EXPECT_EQ(sound_pitch(138), 75.0f);
        // With no handler for hits left, blows can't cost it life while it is being swallowed.
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(t->anim_seq, 40);
        int n = 0;
        while (colour(t)[2] != 255 && n < 100) {
            bench.step();
            n++;
        }
        EXPECT_LE(n, 51) << "white in 51 frames";
        // Red tells this white from the blue flash of a blow, in which blue is also 255 but red
        // stays 0.
        EXPECT_EQ(colour(t)[0], 255) << "white";
        EXPECT_EQ(flag(KILL_FLAG), 1) << "its own placement's actions";
        bench.step();
        EXPECT_FALSE(zone_held.alive()) << "the zone ends";
        EXPECT_EQ(flag(ZONE_FLAG), 1) << "with its actions";
        EXPECT_EQ(frames_until_end(t), 51) << "then it shrinks away";
    }
}

TEST_F(LizardmanTest, DefeatedItFadesAndBelowTheScreenItEndsUndefeated)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    t->work[LIZARDMAN_WORK_COOLDOWN] = 1000;
    // A single blow worth its whole life, from behind so that the shield can't take it.
    strike(t, false, t->x + 10, LIFE);
    EXPECT_EQ(t->state, LIZARDMAN_DYING);
    EXPECT_EQ(frames_until_end(t), 18);
    EXPECT_EQ(flag(KILL_FLAG), 1);

    // Empties the rows from y 440 down, taking the floor away, so the next creature falls out of
    // the view.
    fill(0, 44, 64, 48, 0);
    t = make(300, 0, 0, 300);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(frames_until_end(t, 200), 0);
    // Index 1 is this test's second placement. Falling off isn't a defeat, so it may spawn again.
    EXPECT_NE(bench.placement(1)->spawnable, 0) << "not spent";
}

}  // namespace
