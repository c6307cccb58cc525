// The maskman: pace and cells by level, the turn near the screen's edges and the
// draw that picks a hop, a jump or a turn elsewhere, the jump with its landing,
// the ladder, the mask (its place by state, its wear, the breaker, the break into
// a stagger, never its life), the side its body takes blows from, the weight it
// puts on a span, its two pictures, the defeat and the fall off the screen.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/maskman.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"
#include "objects/object_types.h"
#include "world/room.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

// In pixels; the 40-pixel picture then ends at 440, the top of floor row 44.
constexpr float STAND_Y = 400.0f;
// With blows of damage 1, a mask of 3 wears to 2, then 1, and the third blow breaks it.
constexpr int32_t LIFE = 4, MASK = 3;

struct MaskmanTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The set needs 32 cells because the tests follow the walk, jump, climb, stagger and turn
        // up to cell 30.
        bench.anim_grid(MASKMAN_SET, 32, 40, 40, 16, 0, 0);
    }
    // p1 drop kind 3, p4 contact 4, p5 drop flag 9.
    Task* make(float x, int32_t right, int32_t level = 0, float y = STAND_Y, int32_t mask = MASK)
    {
        return bench.place({.type = 28, .params = {right, 3, level, LIFE, 4, 9, mask}, .x = x, .y = y});
    }
    // A weapon's blow with the player on the given side: on the mask's place or on the body.
    void strike(Task* t, bool from_right, float x, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        // The player's side decides which side the blow counts as coming from, whatever the
        // weapon's own x, so the player has to be moved before the update that takes the blow.
        bench.player_move(from_right ? t->x + 80 : t->x - 80, t->y);
        weapon(x, t->y + 10, 4, 10, damage, attribute);
        bench.step();
        // Taken away at once, so that later updates in the same test do not meet this weapon
        // again.
        weapons_away();
    }
};

TEST_F(MaskmanTest, ItWalksAtItsLevelsPaceStepsItsCellsAndCarriesTheMaskInFront)
{
    // Pace is 0.45 x (level + 1) and the key step is 9 - level: level 3 gives 1.8 and 6, level 9
    // gives 4.5 and 0.
    const struct {
        int32_t level, right;
        float speed;
        int key_step;
    } cases[] = {{0, 0, 0.45f, 9}, {0, 1, 0.45f, 9}, {3, 1, 1.8f, 6}, {9, 0, 4.5f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " right " << c.right);
        Task* t = make(300, c.right, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->layer, -5);
        EXPECT_EQ(t->orient, 0) << "the cells face";
        const uint16_t first = c.right ? 6 : 0;
        EXPECT_EQ(t->anim_seq, first);
        const float x = t->x;
        bench.step();
        EXPECT_NEAR(t->x - x, c.right ? c.speed : -c.speed, 1e-4);
        EXPECT_NEAR(t->floats[MASKMAN_FLOAT_DX], t->x - x, 1e-5);
        // Starts at 1 for the update already made above. At level 9 that update has changed the
        // cell, so the loop does not run and n stays 1, which is k + 1 for k = 0.
        int n = 1;
        for (; t->anim_seq == first && n < 20; n++)
            bench.step();
        EXPECT_EQ(n, c.key_step + 1) << "a cell lasts k + 1 frames";
        EXPECT_EQ(t->anim_seq, first + 1);
        const std::vector<HitBox> mask = post_boxes(t, HITBOX_WEAPON_TARGET);
        ASSERT_EQ(mask.size(), 1u);
        // The 10-pixel mask sits at the leading end of the 40-pixel picture: 30..40 facing right,
        // 0..10 facing left.
        EXPECT_FLOAT_EQ(mask[0].x, t->x + (c.right ? 30.0f : 0.0f));
        EXPECT_FLOAT_EQ(mask[0].width, 10.0f);
        EXPECT_FLOAT_EQ(mask[0].height, 30.0f);
        time_stop(true);
        EXPECT_TRUE(post_boxes(t, HITBOX_WEAPON_TARGET).empty()) << "no mask in a time stop";
        time_stop(false);
        task_kill(t);
    }
}

struct MaskmanBlockTest : MaskmanTest {
    // A step it can jump onto from x 298 facing right: a block 30 high right
    // ahead, and a higher one 40 pixels on.
    void step_ahead()
    {
        // Cells are 10 pixels, so the first block covers x 330..450 and y 410..440, and the second
        // starts at x 370 with its top at 370. From x 298 the first one begins 32 pixels in, the
        // same offset at which the tall walls stand on the right.
        fill(33, 41, 45, 44);
        fill(37, 37, 45, 41);
    }
};

TEST_F(MaskmanBlockTest, BlockedNearTheEdgeItTurnsElsewhereTheDrawPicksAJumpOrATurn)
{
    const struct {
        const char* name;
        float x;
        int32_t right;
        bool step;  // the step ahead, else a tall wall
        int draw;
        int32_t state;
    } cases[] = {
        {"left edge", 102, 0, false, 1, MASKMAN_TURNING},
        {"right edge", 488, 1, false, 1, MASKMAN_TURNING},
        {"left, draw 0: turn", 302, 0, false, 0, MASKMAN_TURNING},
        {"left, draw 1: step, none there", 302, 0, false, 1, MASKMAN_TURNING},
        {"right, draw 3: turn", 298, 1, true, 3, MASKMAN_TURNING},
        {"right, draw 5: step", 298, 1, true, 5, MASKMAN_JUMPING},
        {"right, draw 0: gap, then step", 298, 1, true, 0, MASKMAN_JUMPING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's wall or step, which would otherwise block this one too.
        floor_only();
        if (c.step) {
            step_ahead();
        } else {
            // Puts the wall flush with the side it walks toward, 32 pixels in on the right and 8
            // on the left. For x 488 that is column 52, starting at 520; for x 302 it is 31 - 1 =
            // 30, ending at 310.
            const int col = c.right ? int(c.x + 32) / 10 : int(c.x + 8) / 10 - 1;
            fill(col, 30, col + 1, 44);
        }
        Task* t = make(c.x, c.right);
        ASSERT_NE(t, nullptr);
        // Fixes the next draw out of ten, so it has to come before the updates that run into the
        // obstacle.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.draw)));
        for (int n = 0; n < 4 && t->state == MASKMAN_WALKING; n++)
            bench.step();  // until it meets the obstacle
        EXPECT_EQ(t->state, c.state);
        if (c.state == MASKMAN_TURNING) {
            // The two turning cells play in opposite orders, 29 then 30 from the right and 30 then
            // 29 from the left, 10 frames each at level 0. Only after the second does the
            // direction change and the walk restart at the other side's first cell.
            EXPECT_EQ(t->anim_seq, c.right ? 29 : 30);
            EXPECT_EQ(frames_in_cell(t), 10);
            EXPECT_EQ(t->anim_seq, c.right ? 30 : 29);
            EXPECT_EQ(frames_in_cell(t), 10);
            EXPECT_EQ(t->state, MASKMAN_WALKING);
            EXPECT_EQ(t->work[MASKMAN_WORK_DIRECTION], c.right ? 0 : 1);
            EXPECT_EQ(t->anim_seq, c.right ? 0 : 6);
        } else {
            // The upward speed is already set when the crouch cell 15 appears, before it has left
            // the ground.
            EXPECT_FLOAT_EQ(t->floats[MASKMAN_FLOAT_VY], -5.0f);
            EXPECT_EQ(t->anim_seq, 15);
        }
        task_kill(t);
    }
}

TEST_F(MaskmanBlockTest, TheJumpCrouchesFliesAndLandsWithDustAndItsSoundWeighingMoreAsItComesDown)
{
    step_ahead();
    Task* t = make(298, 1, 0);
    ASSERT_NE(t, nullptr);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 5)));
    for (int n = 0; n < 4 && t->state == MASKMAN_WALKING; n++)
        bench.step();
    ASSERT_EQ(t->state, MASKMAN_JUMPING);
    EXPECT_EQ(frames_in_cell(t), 10) << "the crouch: k + 1 frames";
    EXPECT_EQ(take_dust(), std::vector<int>{1});
    EXPECT_TRUE(post_boxes(t, HITBOX_WEAPON_TARGET).empty()) << "no mask in the air";
    EXPECT_EQ(t->anim_seq, 16);
    // Slightly less than the -5 it was given at the crouch: by the time cell 16 shows, 0.12 of the
    // rise is gone.
    EXPECT_FLOAT_EQ(t->floats[MASKMAN_FLOAT_RIDE_VY], -4.88f);
    bench.sounds.clear();
    ASSERT_GT(until_state(t, MASKMAN_LANDED, 200), 0);
    // y grows downward, so landing on a block gives a smaller y than standing on the floor.
    EXPECT_LT(t->y, STAND_Y) << "on the step";
    EXPECT_EQ(take_dust(), std::vector<int>{0});
    EXPECT_EQ(sound_count(161), 1);
    EXPECT_EQ(sound_pitch(161), 200.0f);
    // Speed and weight are read in the very update that lands, while the falling speed is still
    // there; one update later it is 0.
    EXPECT_GT(t->floats[MASKMAN_FLOAT_RIDE_VY], 0.0f);
    EXPECT_EQ(solid_body_weight(t), 8.0f);
    bench.step();
    EXPECT_EQ(t->floats[MASKMAN_FLOAT_RIDE_VY], 0.0f) << "landed: no speed";
    ASSERT_GT(until_state(t, MASKMAN_WALKING, 20), 0);
    EXPECT_EQ(t->anim_seq, 6);
}

TEST_F(MaskmanTest, TheMaskWearsFromItsSideBreaksIntoAStaggerAndNeverCostsLife)
{
    Task* t = make(300, 1, 0);
    ASSERT_NE(t, nullptr);
    // The mask has no box in the air, so the blows below need the maskman to stay on the ground.
    t->work[MASKMAN_WORK_JUMP_TIMER] = 1000;
    for (int32_t left = MASK - 1; left > 0; left--) {
        bench.sounds.clear();
        strike(t, true, t->x + 33, 1);
        EXPECT_EQ(t->work[MASKMAN_WORK_MASK], left);
        EXPECT_EQ(sound_count(7), 1);
        EXPECT_EQ(t->life, LIFE);
    }
    bench.sounds.clear();
    strike(t, true, t->x + 33, 1);
    EXPECT_EQ(sound_count(88), 1);
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(t->state, MASKMAN_STAGGERING);
    EXPECT_EQ(t->anim_seq, 26);
    // The count is refilled in the update that breaks the mask, but its box stays away until the
    // stagger is over, so a full count does not mean that the mask can be struck.
    EXPECT_EQ(t->work[MASKMAN_WORK_MASK], MASK) << "a new mask at once";
    EXPECT_TRUE(post_boxes(t, HITBOX_WEAPON_TARGET).empty()) << "none while staggering";
    float moved = 0.0f;
    // Leftward movement counts as positive, which is backward for a maskman facing right. Ten
    // updates outlast the 8-frame push, so the sum also shows that it stops at 9 pixels.
    for (int i = 0; i < 10; i++) {
        const float x = t->x;
        bench.step();
        moved += x - t->x;
    }
    EXPECT_NEAR(moved, 9.0f, 1e-4) << "knocked back 9 pixels over 8 frames";
    EXPECT_EQ(t->anim_seq, 27);
    ASSERT_GT(until_state(t, MASKMAN_WALKING, 200), 0);
    EXPECT_EQ(t->anim_seq, 6);
    EXPECT_EQ(t->work[MASKMAN_WORK_DIRECTION], 1);
    task_kill(t);

    // The breaker empties any mask; a mask of 0 breaks on every blow.
    for (const auto& [mask, attribute] : {std::pair{50, 0x20}, std::pair{0, int(BENCH_ATTR_MAIN_WEAPON)}}) {
        SCOPED_TRACE(mask);
        t = make(300, 0, 0, STAND_Y, mask);
        t->work[MASKMAN_WORK_JUMP_TIMER] = 1000;
        // Facing left the mask covers 0..10, so a 4-pixel weapon at 3 falls inside it, with the
        // player on that same side. One point of damage is enough in both cases, even against a
        // mask of 50.
        strike(t, false, t->x + 3, 1, attribute);
        EXPECT_EQ(t->state, MASKMAN_STAGGERING);
        EXPECT_EQ(t->anim_seq, 24);
        EXPECT_EQ(t->life, LIFE);
        task_kill(t);
    }
}

TEST_F(MaskmanTest, OnALadderOnlyBlowsFromTheLeftReachTheMaskAndABreakFacesItLeft)
{
    fill(30, 30, 31, 44, 1);  // a ladder strip at x 300..310
    for (const bool from_right : {true, false}) {
        SCOPED_TRACE(from_right ? "from the right" : "from the left");
        // A mask of 0 breaks on the first blow that counts, so one strike tells whether the side
        // was accepted.
        Task* t = make(300, 1, 0, STAND_Y, 0);
        ASSERT_NE(t, nullptr);
        // Put on the ladder by hand instead of walking there; the update and the check that follow
        // make sure it stays in the climb before it is struck.
        t->state = MASKMAN_CLIMBING_UP;
        t->anim_seq = 18;
        bench.step();
        ASSERT_EQ(t->state, MASKMAN_CLIMBING_UP);
        const std::vector<HitBox> mask = post_boxes(t, HITBOX_WEAPON_TARGET);
        ASSERT_EQ(mask.size(), 1u);
        EXPECT_FLOAT_EQ(mask[0].x, t->x + 30.0f);
        EXPECT_FLOAT_EQ(mask[0].y, t->y + 5.0f);
        // The weapon meets the mask's box at the same place in both cases, and only the player's
        // side differs. On the ground a maskman facing right takes mask blows from the right; here
        // it is the left that counts.
        strike(t, from_right, t->x + 33, 1);
        if (from_right) {
            EXPECT_EQ(t->state, MASKMAN_CLIMBING_UP) << "the mask does not count it";
        } else {
            EXPECT_EQ(t->state, MASKMAN_STAGGERING);
            // Cell 24 is the left-facing stagger, although this one was made facing right, where a
            // break on the ground shows 26.
            EXPECT_EQ(t->anim_seq, 24);
            EXPECT_EQ(t->work[MASKMAN_WORK_DIRECTION], 0);
            EXPECT_EQ(t->life, LIFE);
        }
        task_kill(t);
    }
}

TEST_F(MaskmanTest, WeaponBlowsOnItsBodyCostLifeFromBehindWithoutOpeningTheWindow)
{
    Task* t = make(300, 1, 0);
    ASSERT_NE(t, nullptr);
    t->work[MASKMAN_WORK_JUMP_TIMER] = 1000;
    bench.player_move(t->x - 80, t->y);
    // Spans 6..16 of the picture, clear of the mask at 30..40, so the blow can reach only the
    // body.
    weapon(t->x + 6, t->y + 10, 10, 20, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 1);
    EXPECT_EQ(t->work[MASKMAN_WORK_MASK], MASK);
    EXPECT_EQ(t->work[MASKMAN_WORK_WINDOW], 0);
    EXPECT_EQ(colour(t)[0], 255);

    // A damage zone on a still maskman from the side it does not move toward.
    t->floats[MASKMAN_FLOAT_DX] = 0.0f;
    // The hit fields are filled in by hand and the handler called directly, so that the same blow
    // can be tried with two different movements and nothing else changing.
    t->hit_flags = 1;
    t->hit_dir = 3;
    t->damage = t->damage_sum = 1;
    t->attack_hit = 0;
    maskman_hit(t);
    EXPECT_EQ(t->life, LIFE - 1) << "refused";
    // Moving right now, the same blow is accepted. The damage is set again so that the second call
    // does not depend on what the first left in those fields.
    t->floats[MASKMAN_FLOAT_DX] = 0.45f;
    t->damage = t->damage_sum = 1;
    maskman_hit(t);
    EXPECT_EQ(t->life, LIFE - 2);
    // Unlike the weapon's blow above, which left the window at 0, this one opens it for 30.
    EXPECT_EQ(t->work[MASKMAN_WORK_WINDOW], 30);
}

TEST_F(MaskmanTest, DefeatedItFadesAndSpendsItsPlacementAndBelowTheScreenItEndsUndefeated)
{
    Task* t = make(300, 1, 0);
    ASSERT_NE(t, nullptr);
    bench.player_move(t->x - 80, t->y);
    // One blow from behind worth its whole life, landing beside the mask, which would otherwise
    // absorb it.
    weapon(t->x + 6, t->y + 10, 10, 20, LIFE);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, MASKMAN_DEFEATED);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(frames_until_end(t), 18);
    EXPECT_EQ(bench.placement(0)->spawnable, 0);

    // Writes empty cells over the floor rows, y 440..480 across the screen, so the next maskman
    // falls out at the bottom.
    fill(0, 44, 64, 48, 0);
    t = make(300, 0, 0, 300);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(frames_until_end(t, 200), 0);
    // Falling out is not a defeat: the task ends, but the second placement can still spawn, unlike
    // the first.
    EXPECT_NE(bench.placement(1)->spawnable, 0) << "not spent";
}

struct MaskmanDrawTest : MaskmanTest {
    // Set in the constructor because the test framework runs that before SetUp, where the bench is
    // prepared.
    MaskmanDrawTest() { with_device = true; }
};

TEST_F(MaskmanDrawTest, ItDrawsFromTheCommonEnemyPictureAndInField19FromTheSheet70TexelsLower)
{
    for (uint8_t field : {uint8_t(0), uint8_t(19)}) {
        SCOPED_TRACE(testing::Message() << "field " << int(field));
        const uint8_t kept = cur_field;
        cur_field = field;
        Task* t = make(300, 0);
        // The field is put back before the first update, so the picture has to be chosen while the
        // maskman is being made. Restoring it ahead of the assertion also keeps a failure from
        // leaving the changed field to later tests.
        cur_field = kept;
        ASSERT_NE(t, nullptr);
        t->work[MASKMAN_WORK_JUMP_TIMER] = 1000;
        bench.step();
        const BenchDraw* drawn = nullptr;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == (field ? "eveg00.png" : "02comenemy.png"))
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        // Both pictures are 256 texels high and sampled 0.4 into the cell, so the top edge is at
        // 0.4 / 256, or 70.4 / 256 in the sheet. The common picture is also drawn 8 pixels higher
        // on the screen.
        EXPECT_NEAR(drawn->quad(0)[0].v, (field ? 70.4f : 0.4f) / 256.0f, 1e-5);
        EXPECT_NEAR(drawn->quad(0)[0].y, t->y + (field ? 0.0f : -8.0f), 1e-3);
        task_kill(t);
    }
}

}  // namespace
