// Guardian 7's boxes and solid limbs, its drawing, the tail that follows the
// body, the hand shots and the scatter shot; the demo figure's core as a
// player sees it.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "guardians/guardian7_fixture.h"
#include "render/view.h"
#include "support/demo/guardian7.h"
#include "support/fighter.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/solid.h"

namespace {

using Guardian7PartsTest = Guardian7Test;

// Sets `device` in the constructor because SetUp reads it when it starts the bench; setting it in
// a test's body would be too late.
struct Guardian7DrawTest : Guardian7Test {
    Guardian7DrawTest() { device = true; }
};

// Runs the post-update once and returns how many boxes it added to the solid list that
// solidbox_index selects. The list is not cleared, so the difference is what counts.
int solids_added(Task* b)
{
    const int32_t before = solidbox_counts[solidbox_index];
    guardian7_post_update(b);
    return solidbox_counts[solidbox_index] - before;
}

// The player's body far from every limb.
void player_clear()
{
    player_state.body_rect[0] = 600.0f;
    player_state.body_rect[1] = 470.0f;
    player_state.body_rect[2] = 19.0f;
    player_state.body_rect[3] = 5.0f;
}

// Sets the limb values by hand and runs the post-update for each case without a bench step. Two
// lowered arms add eight armour pairs, 17 against 9. An open crown adds one attack box of the
// body's own and one body box that belongs to the proxy.
TEST_F(Guardian7PartsTest, BoxesFollowTheLimbsAndTheCoreOpensOnlyWithTheCrown)
{
    Task* b = body();
    // A fresh body has no post-update function, so boxes() has nothing to run and both counts stay
    // at 0.
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, b) + boxes(HITBOX_WEAPON_TARGET, b), 0) << "nothing below state 3";
    b->post_update_fn = guardian7_post_update;
    b->state = GUARDIAN7_HOVER;
    player_clear();
    const struct {
        int32_t arms, crown;
        // For arms 1 and crown 1 this means 17 weapon targets, 17 + 1 = 18 attack boxes and one
        // body box; with both at 0 it is 9, 9 and none.
        int pairs, core;
    } cases[] = {{1, 1, 17, 1}, {0, 1, 9, 1}, {1, 0, 17, 0}, {0, 0, 9, 0}};
    Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN7_PTR_PROXY]);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arms " << c.arms << " crown " << c.crown);
        // Set again for every case, because with the player clear the post-update itself moves a
        // limb from 1 to 2.
        b->work[GUARDIAN7_WORK_FIRST_ARM] = b->work[GUARDIAN7_WORK_SECOND_ARM] = c.arms;
        b->work[GUARDIAN7_WORK_CROWN] = c.crown;
        EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, b), c.pairs);
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, b), c.pairs + c.core);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, b, proxy), c.core);
    }
    // The core's body box: 39 x 70 at the core less (20, 30), on the screen.
    b->work[GUARDIAN7_WORK_CROWN] = 1;
    // The last case left the crown closed, so the boxes are laid again with it open. boxes()
    // zeroes the counts first, which puts the core's box at index 0.
    boxes(HITBOX_CREATURE_BODY, b, proxy);
    const AnimPartState* core = model(b)->parts_by_id[GUARDIAN7_PART_CORE];
    const HitBox& box = hitbox_arrays[HITBOX_CREATURE_BODY][0];
    EXPECT_FLOAT_EQ(box.x, b->x + core->x - 20.0f);
    EXPECT_FLOAT_EQ(box.y, b->y + core->y - 30.0f);
    EXPECT_FLOAT_EQ(box.width, 39.0f);
    EXPECT_FLOAT_EQ(box.height, 70.0f);
    EXPECT_EQ(box.value, 0);
}

// A limb's value is 1 while it is lowered but lets the player through, and 2 once it is solid. The
// post-update makes the change itself, so each solids_added call can move a limb on, and the order
// of the calls matters here.
TEST_F(Guardian7PartsTest, ALoweredArmTurnsSolidOnlyOnceThePlayerIsClearOfIt)
{
    Task* b = body();
    b->state = GUARDIAN7_HOVER;
    b->post_update_fn = guardian7_post_update;
    b->work[GUARDIAN7_WORK_FIRST_ARM] = 1;
    b->work[GUARDIAN7_WORK_SECOND_ARM] = 0;
    b->work[GUARDIAN7_WORK_CROWN] = 0;
    // The player inside the first forearm's place.
    const AnimPartState* forearm = model(b)->parts_by_id[GUARDIAN7_PART_FIRST_FOREARM];
    // The rectangle starts 5 left of the forearm's origin and 10 below it, so it overlaps the limb
    // and holds the arm at 1.
    player_state.body_rect[0] = b->x + forearm->x - 5.0f;
    player_state.body_rect[1] = b->y + forearm->y + 10.0f;
    player_state.body_rect[2] = 19.0f;
    player_state.body_rect[3] = 36.0f;
    EXPECT_EQ(solids_added(b), 0);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_FIRST_ARM], 1);
    // Each arm carries four of the eight pairs that separate 17 from 9, so one lowered arm leaves
    // 13. The crown is closed and adds no attack box.
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, b), 17 - 4 + 0) << "still hurting while it waits";
    player_clear();
    EXPECT_EQ(solids_added(b), 3);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_FIRST_ARM], 2);
    b->work[GUARDIAN7_WORK_CROWN] = 1;
    // The arm, now at 2, still lays its three solid boxes on each call, and the crown adds the
    // fourth.
    EXPECT_EQ(solids_added(b), 4);
    EXPECT_EQ(b->work[GUARDIAN7_WORK_CROWN], 2);
}

TEST_F(Guardian7DrawTest, TheTintIsSubtractedWhileAsleepAndAddedOnceItFights)
{
    Task* b = body();
    bench.step();
    ASSERT_FALSE(bench.draws().empty());
    // Taken from the model itself, so the expected quad counts follow the figure's current
    // sequence and key.
    const size_t parts = anim_current_part_count(model(b));
    // Picks the model's batch by texture, blend and size. The size test accepts all the parts or
    // one fewer, which covers both the sleeping and the fighting draw. The result points into the
    // bench's list and is used before the next step.
    const auto model_draw = [&]() -> const BenchDraw* {
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "b00.png" && d.blend == 2 && d.quad_count() + 1 >= parts)
                return &d;
        return nullptr;
    };
    const BenchDraw* asleep = model_draw();
    ASSERT_NE(asleep, nullptr);
    EXPECT_EQ(asleep->stage, 4);
    EXPECT_EQ(asleep->quad_count(), parts - 1);
    // The eye glows: two additive quads.
    const auto glows = std::count_if(bench.draws().begin(), bench.draws().end(),
                                     [](const BenchDraw& d) { return d.blend == 4 && d.quad_count() == 2; });
    EXPECT_EQ(glows, 1);

    // Puts the body straight into the fight without a landing. CORE_OVERLAY at 1 is the value a
    // transformation leaves behind; with it the batch holds one quad more than asleep.
    b->state = GUARDIAN7_HOVER;
    b->work[GUARDIAN7_WORK_CORE_OVERLAY] = 1;
    bench.step();
    const BenchDraw* fighting = model_draw();
    ASSERT_NE(fighting, nullptr);
    EXPECT_EQ(fighting->stage, 2);
    EXPECT_EQ(fighting->quad_count(), parts) << "the core's damage cell over the core";
}

// What a player reads off the demo's figure: the core's gold face on every
// frame a blow reaches it, hanging where a jump from the floor brings the
// blade's tip into it, and its dark plate once it has closed (the rise, the high
// hover, the return until the landing).
TEST_F(Guardian7DrawTest, TheCoreShowsGoldWithinAJumpWhileBlowsReachItAndDarkOnceClosed)
{
    Task* b = landed();
    ASSERT_NE(b, nullptr);
    // The last phase's round: rises, both arms, scatter shots and hands.
    b->work[GUARDIAN7_WORK_PHASE] = 2;
    // Finds a face of the core by what was really drawn, not by the body's state. The first
    // vertex's u and v, times the picture's 1024 pixels and rounded, must give the corner of the
    // wanted cell; the rounding takes up the float error of the division.
    const auto drawn = [&](int16_t cell_x) -> const GpuVertex* {
        for (const BenchDraw& d : bench.draws())
            for (size_t i = 0; d.texture == "b00.png" && i < d.quad_count(); i++) {
                const GpuVertex* q = d.quad(i);
                if (std::lround(q[0].u * 1024.0f) == cell_x && std::lround(q[0].v * 1024.0f) == DEMO_GUARDIAN7_CORE_Y)
                    return q;
            }
        return nullptr;
    };
    int open = 0, closed = 0, shown_closed = 0;
    for (int f = 0; f < 3000; f++) {
        bench.step();
        // A blow can reach the core while the post-update is attached and the crown is at 1 or
        // more, whether or not it has turned solid yet.
        const bool can = b->post_update_fn && b->work[GUARDIAN7_WORK_CROWN] >= 1;
        const GpuVertex* gold = drawn(DEMO_GUARDIAN7_CORE_OPEN_X);
        const GpuVertex* dark = drawn(DEMO_GUARDIAN7_CORE_SHUT_X);
        // Comparing the two null tests works as an exclusive or: it fails when both faces are
        // drawn and when neither is.
        ASSERT_NE(gold == nullptr, dark == nullptr) << "one face of the core at frame " << f;
        closed += !can;
        // Counted on every frame, yet it can grow only on closed ones: an open frame must show the
        // gold, and the check above allows just one face.
        shown_closed += dark != nullptr;
        if (!can)
            continue;
        open++;
        ASSERT_NE(gold, nullptr) << "shown shut while a blow reaches it, frame " << f << ", state " << b->state;
        // Corners 0 and 2 of the quad lie opposite each other, so their difference gives the width
        // and height of the core as drawn on the screen.
        const SeenBox core{gold[0].x, gold[0].y, gold[2].x - gold[0].x, gold[2].y - gold[0].y};
        ASSERT_TRUE(Fighter::within_reach(core)) << "out of a jump's reach at y " << core.y << ".." << core.bottom();
    }
    EXPECT_GT(open, 0);
    EXPECT_GT(closed, 0) << "the round never rose";
    // The frames it blends out of the hover into the rise still show the gold.
    EXPECT_GT(shown_closed, closed * 3 / 4);
}

// ---- tail ----

TEST_F(Guardian7PartsTest, TheTailTakesTheBodysChangesAndEndsWithIt)
{
    Task* b = landed();
    ASSERT_NE(b, nullptr);
    Task* tail = static_cast<Task*>(b->ptrs[GUARDIAN7_PTR_TAIL]);
    // Gives the tail a step in which to see that the body has reached its hover.
    bench.step();
    EXPECT_EQ(tail->state, GUARDIAN7_HOVER);
    EXPECT_EQ(tail->depth, DEPTH_BASE + 3);
    const AnimInstance* t_model = static_cast<AnimInstance*>(tail->ptrs[GUARDIAN7_TAIL_PTR_TAIL]);
    EXPECT_EQ(t_model->sequence, 2);
    // The body's edges are taken on inequality, whichever frame it sees them in.
    b->work[GUARDIAN7_WORK_PHASE] = 1;
    // Step 2 of phase 1 is the rise, so the body leaves its hover through its own choice of attack
    // and the tail has a real change to follow.
    b->work[GUARDIAN7_WORK_STEP] = 2;
    ASSERT_TRUE(run_to(b, GUARDIAN7_RISING));
    bench.step();
    EXPECT_EQ(tail->state, GUARDIAN7_RISING);
    ASSERT_TRUE(run_to(b, GUARDIAN7_HIGH, 3000));
    bench.step();
    EXPECT_EQ(tail->state, GUARDIAN7_HIGH);
    EXPECT_EQ(t_model->sequence, 5);
    EXPECT_FLOAT_EQ(t_model->scale, model(b)->scale) << "scaled with the body";
    // A reference is kept because the tail's record may be gone by the time it is asked about; the
    // bare pointer could not tell.
    const TaskRef held(tail);
    task_kill_with_destroy(b);
    bench.step();
    EXPECT_FALSE(held.alive()) << "it ends the frame after the body's record went";
}

// ---- hand shots ----

struct HandShotTest : Guardian7Test {
    // The sleeping body that every shot is given as its first pointer. Shots take their level and
    // damage from its parameters and fade once it is gone, so it has to exist before the first
    // shot.
    Task* b = nullptr;
    void SetUp() override
    {
        Guardian7Test::SetUp();
        b = body();
    }
    // Spawns a shot straight into list 14, the list the body's own throws use, with no arm or
    // animation involved. The angle is in degrees.
    Task* shot(int32_t mode, float x, float y, float angle = 0.0f, int32_t side = 1)
    {
        return bench.spawn(14, guardian7_hand_shot_create, {.ints = {mode, side}, .floats = {angle}, .ptrs = {b}, .x = x, .y = y});
    }
};

// Checks each mode right after creation, before any step has moved the shot or raised its alpha.
// Mode 0 alone lays a body box, modes 1 and 2 lay a weapon target, and modes 0 and 1 can be
// blocked.
TEST_F(HandShotTest, EachModeTakesItsCellSpeedAndBoxes)
{
    const struct {
        int32_t mode, state;
        uint16_t cell;
        int32_t shot_box, body_box, armour_box;
    } cases[] = {{0, GUARDIAN7_SHOT_ORBIT, 65, 1, 1, 0},
                 {1, GUARDIAN7_SHOT_HOMING, 66, 1, 0, 1},
                 {2, GUARDIAN7_SHOT_STRAIGHT, 67, 0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Task* s = shot(c.mode, 300.0f, 200.0f, 90.0f);
        EXPECT_EQ(s->state, c.state);
        EXPECT_EQ(s->anim_seq, c.cell);
        // Each mode reads its own pair of the body's parameters: mode 0 entries 3 and 4, mode 1
        // entries 5 and 6, mode 2 entries 7 and 8.
        EXPECT_EQ(s->ints[GUARDIAN7_SHOT_INT_LEVEL], b->ints[3 + 2 * c.mode]);
        EXPECT_EQ(s->ints[GUARDIAN7_SHOT_INT_DAMAGE], b->ints[4 + 2 * c.mode]);
        EXPECT_EQ(s->depth, FRONT_DEPTH);
        EXPECT_EQ(s->sprite.corner_colours[0][3], 0) << "it fades in";
        EXPECT_EQ(boxes(HITBOX_BLOCKABLE_SHOT, s), c.shot_box);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, s), c.body_box);
        EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, s), c.armour_box);
        task_kill(s);
    }
    // Level 1: mode 2 flies (1 + 1) x 3.45 along its angle.
    Task* s = shot(2, 300.0f, 200.0f, 450.0f);
    // 450 degrees wraps to 90, which points straight down the screen, so the whole speed of 2 x
    // 3.45 = 6.9 goes into VY.
    EXPECT_NEAR(s->floats[GUARDIAN7_SHOT_FLOAT_HEADING], 90.0f, 1e-4f);
    EXPECT_NEAR(s->floats[GUARDIAN7_SHOT_FLOAT_VY], 6.9f, 1e-4f);
    EXPECT_EQ(s->work[GUARDIAN7_SHOT_WORK_BURST_AT], 254);
}

TEST_F(HandShotTest, TheSpiralOrbitsOutToFortyAndIsStruckDown)
{
    Task* s = shot(0, 300.0f, 200.0f);
    // Forty steps are enough for both the radius and the alpha to reach their ends, 40 and 255.
    bench.step(40);
    // Measured from the centre the shot keeps, since its own position is a point on the orbit.
    const float r = std::hypot(s->x - s->floats[GUARDIAN7_SHOT_FLOAT_CENTRE_X], s->y - s->floats[GUARDIAN7_SHOT_FLOAT_CENTRE_Y]);
    EXPECT_NEAR(r, 40.0f, 0.01f);
    EXPECT_EQ(s->sprite.corner_colours[0][3], 255);
    // The blow is played by writing the damage and calling the hit function directly. It leaves
    // the shot alive in its release state but takes its post-update away, so it lays no more boxes
    // while it fades.
    s->damage = 3;
    guardian7_hand_shot_hit(s);
    EXPECT_EQ(s->state, GUARDIAN7_SHOT_RELEASE);
    EXPECT_EQ(s->life, 0);
    EXPECT_EQ(s->post_update_fn, nullptr);
    EXPECT_EQ(bench.frames_until_end(s, 40), 18) << "released, then 17 frames of fading";
}

TEST_F(HandShotTest, TheHomingShotSteersUntilSevenTenthsOfItsSpeedAndIsKnockedAway)
{
    Task* s = shot(1, 100.0f, 100.0f);
    const float target = s->floats[GUARDIAN7_SHOT_FLOAT_TARGET_SPEED];
    // Level 1 gives (1 + 1) x 3.15 = 6.3, so steering stops at 0.7 x 6.3 = 4.41.
    EXPECT_FLOAT_EQ(target, 2.0f * 3.15f);
    // Knocked away early: it turns back toward the player, 2.13 degrees a frame.
    s->damage = 2;
    guardian7_hand_shot_hit(s);
    // Cleared as soon as the direct call has read it, so that one blow is counted once.
    s->damage = 0;
    const float away = s->floats[GUARDIAN7_SHOT_FLOAT_HEADING];
    EXPECT_EQ(s->sprite.corner_colours[0][2], 255);
    bench.step();
    // Only the size of the turn is checked, because its direction depends on which side of the
    // heading the player lies.
    EXPECT_NEAR(std::fabs(s->floats[GUARDIAN7_SHOT_FLOAT_HEADING] - away), 2.13f, 0.01f);
    // Past 0.7 of its speed a blow's heading holds.
    while (s->floats[GUARDIAN7_SHOT_FLOAT_SPEED] < 0.7f * target && s->active)
        bench.step();
    // The loop above also stops when the shot has ended, so it must be known to live before its
    // heading is read.
    ASSERT_TRUE(s->active);
    s->damage = 2;
    guardian7_hand_shot_hit(s);
    s->damage = 0;
    const float held = s->floats[GUARDIAN7_SHOT_FLOAT_HEADING];
    bench.step(3);
    EXPECT_FLOAT_EQ(s->floats[GUARDIAN7_SHOT_FLOAT_HEADING], held);
}

TEST_F(HandShotTest, TheStraightShotFliesFortyPixelsBeforeBurstingOnTerrain)
{
    // A wall of solid cells from x 300 on.
    for (int y = 0; y < 96; y++)
        for (int x = 30; x < 40; x++)
            bench.room->cells[size_t(y) * 128 + size_t(x)] = 0x80;
    // The shot starts inside the wall, so terrain alone would burst it at once. Five steps at 6.9
    // cover 34.5 pixels, short of the forty; three more make 55.2, near x 360 and still inside the
    // solid columns.
    Task* s = shot(2, 305.0f, 200.0f, 0.0f);
    bench.step(5);
    EXPECT_EQ(s->state, GUARDIAN7_SHOT_STRAIGHT) << "inside the wall, still in its grace";
    bench.step(3);
    EXPECT_EQ(s->state, GUARDIAN7_SHOT_BURST);
    // Level 1: it brightens by 1 a frame while the flash's decay takes 15 off
    // the red byte, which wraps round to 254 or more after a while: the blast.
    const int lived = bench.frames_until_end(s, 400);
    EXPECT_GT(lived, 1);
    // Looked up only after the shot has ended, since the blast is what it leaves behind.
    const Task* blast = ObjectBench::only(fx_blast_create);
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(std::vector<int32_t>(blast->ints, blast->ints + 4), (std::vector<int32_t>{2, 100, 2, FRONT_DEPTH}));
}

// An attack_hit of 1 stands for a shot that struck and 2 for one that was blocked. In both cases
// the hit function returns false, where a shot that was itself struck down returns true and goes
// on to fade.
TEST_F(HandShotTest, EveryModeEndsOnTheFrameItStrikesOrIsBlocked)
{
    for (int32_t mode : {0, 1, 2})
        for (int32_t outcome : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " outcome " << outcome);
            Task* s = shot(mode, 300.0f, 200.0f);
            s->attack_hit = outcome;
            EXPECT_FALSE(guardian7_hand_shot_hit(s));
            // The direct call leaves the shot in the task lists, so the test removes it before the
            // next pair.
            task_kill(s);
        }
}

TEST_F(HandShotTest, ShotsFadeOutWhenTheBodyIsGone)
{
    Task* s = shot(1, 300.0f, 200.0f);
    task_kill(b);
    bench.step();
    // Losing the body does not remove the shot at once: after one step it is still there, fading.
    EXPECT_EQ(s->state, GUARDIAN7_SHOT_FADING);
}

// ---- scatter shot ----

TEST_F(Guardian7PartsTest, TheScatterShotTakesOneDirectionOfThirtyTwoFromOneGeneratorStep)
{
    for (int k : {0, 7, 31}) {
        SCOPED_TRACE(k);
        // Searches for a seed whose next draw out of 32 gives k, so the direction is chosen by the
        // test; a negative result means that none was found.
        const int32_t seed = ObjectBench::rng_seed_giving(32, k);
        ASSERT_GE(seed, 0);
        bench.seed(uint32_t(seed));
        Task* s = bench.spawn(15, guardian7_scatter_shot_create, {.ints = {0, 3, 0}, .x = 320.0f, .y = 240.0f});
        // One draw per shot is part of the behaviour: a second would shift every random choice
        // made after it.
        EXPECT_EQ(ObjectBench::rng_draws_between(uint32_t(seed), uint32_t(rng_state)), 1);
        // k counts steps of 11.25 degrees: 7 gives 78.75 and 31 gives 348.75. The velocity uses
        // the full angle, while the stored rotation is cut to 78 and 348.
        const float a = float(k) * 11.25f * 3.14159265358979f / 180.0f;
        EXPECT_FLOAT_EQ(s->floats[GUARDIAN7_SCATTER_FLOAT_VX], 1.95f * std::cos(a));
        EXPECT_FLOAT_EQ(s->floats[GUARDIAN7_SCATTER_FLOAT_VY], 1.95f * std::sin(a));
        EXPECT_EQ(s->work[GUARDIAN7_SCATTER_WORK_ROTATION], int32_t(float(k) * 11.25f));
        task_kill(s);
    }
}

// Covers how the look parameter picks the set, cell and layer, then the ways a shot ends: outside
// the picture, struck down or blocked. Look 5 gets the same set, cell and layer as look 2.
TEST_F(Guardian7PartsTest, TheScatterShotsLookAndItsEnds)
{
    const struct {
        int32_t look, set;
        uint16_t cell;
        int32_t layer;
    } looks[] = {{0, 243, 71, 15}, {1, 277, 21, 0}, {2, 278, 20, 0}, {5, 278, 20, 0}};
    for (const auto& l : looks) {
        SCOPED_TRACE(l.look);
        Task* s = bench.spawn(15, guardian7_scatter_shot_create, {.ints = {0, 3, l.look}, .x = 320.0f, .y = 240.0f});
        EXPECT_EQ(s->work[GUARDIAN7_SCATTER_WORK_SET], l.set);
        EXPECT_EQ(s->anim_seq, l.cell);
        EXPECT_EQ(s->layer, l.layer);
        EXPECT_EQ(boxes(HITBOX_BLOCKABLE_SHOT, s), 1);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, s), 1);
        task_kill(s);
    }
    Task* outside = bench.spawn(15, guardian7_scatter_shot_create, {.ints = {0, 3, 0}, .x = -50.0f, .y = 240.0f});
    // At x -50 the shot is already outside, so its first step ends it.
    EXPECT_EQ(bench.frames_until_end(outside, 5), 1);
    Task* struck = bench.spawn(15, guardian7_scatter_shot_create, {.ints = {0, 3, 0}, .x = 320.0f, .y = 240.0f});
    struck->damage = 1;
    EXPECT_TRUE(guardian7_scatter_shot_hit(struck));
    // A struck shot lives on in its release state without a post-update, so it can no longer hurt
    // or be blocked.
    EXPECT_EQ(struck->state, GUARDIAN7_SCATTER_RELEASE);
    EXPECT_EQ(struck->post_update_fn, nullptr);
    Task* blocked = bench.spawn(15, guardian7_scatter_shot_create, {.ints = {0, 3, 0}, .x = 320.0f, .y = 240.0f});
    blocked->attack_hit = 2;
    EXPECT_FALSE(guardian7_scatter_shot_hit(blocked));
}

}  // namespace
