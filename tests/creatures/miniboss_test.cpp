// The miniboss: its shuffle, turn, fall and jump in, the throw timer and the
// throw's pattern, the blows it takes (alive at 0, defeated below), its boxes in
// every state, its dying with the ray flash and its maker's count; its bomb's
// lob, rest, fuse, blink, rebounds, media and bursts; the burst's particles, box
// and end.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/miniboss.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/spawners.h"
#include "effects/subweapon.h"
#include "world/slot.h"

namespace {

// Drives the miniboss, its bomb and the bomb's burst on a test bench, one frame per step, and
// checks their fields, posted boxes, sounds and spawned tasks after chosen frames. A miniboss
// comes either from a placement or straight from its create function, and bombs and bursts are
// also spawned alone so that one rule can be tested at a time. Tasks spawned along the way are
// found by their create function, so loops kill what they spawned before the next case counts
// again. Where a result depends on chance, the generator is seeded or its next draws are read
// ahead. Tests often write state, timers or speeds directly, which ties them to the slot layout of
// these tasks.
constexpr float STAND_Y = FLOOR_Y - 40.0f;  // its probe box ends 40 px below its position

struct MinibossTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(MINIBOSS_SET, 8, 40, 40, 8);
        bench.anim_grid(SUBWEAPON_ANIM_SET, 16, 16, 16, 16);
    }

    // p1 drop 3, p3 life, p4 contact 4, p5 flag 9, p6 pattern, p7/p8 interval,
    // p9 bomb damage 6, p10 entry.
    struct Params {
        // The default base of 500 with no spread puts the first throw about 500 frames away, so
        // short tests see no bomb. Tests that run longer or must stay undisturbed pass 1000.
        int32_t right = 0, speed = 0, life = 3, pattern = 0, base = 500, spread = 0, entry = 0;
    };
    Task* make(float x, float y, Params p, std::vector<PlacementFlagOp> actions = {})
    {
        // The position in this list is the parameter number counted from 0, and the task keeps the
        // same numbering in ints: base is read back as ints[7], spread as ints[8], entry as
        // ints[10]. Reordering the list breaks the tests that write those slots.
        return bench.place({.type = 143,
                            .params = {p.right, 3, p.speed, p.life, 4, 9, p.pattern, p.base, p.spread, 6, p.entry},
                            .actions = actions,
                            .x = x,
                            .y = y});
    }
    static std::vector<Task*> bombs() { return ObjectBench::made_by(miniboss_bomb_create); }
    // A bomb of the kind on its own, at (x, y), damage 6.
    Task* bomb(int32_t kind, float x, float y)
    {
        // Kind is the throw shape plus the direction: 0 and 1 are lobs to the left and right, 2
        // and 3 flat throws to the left and right. The second value is the damage that the burst
        // later receives.
        return bench.spawn(15, miniboss_bomb_create, {.ints = {kind, 6}, .x = x, .y = y});
    }
};

// Speed parameter 0 gives 0.38 px a frame and a step delay of 12, parameter 2 gives 1.14 and 8. An
// entry starts invisible, a plain placement opaque.
TEST_F(MinibossTest, CreationSetsDepthSpeedPaceAndTheEntry)
{
    const struct {
        int32_t speed, entry;
        int32_t state;
        uint8_t alpha;
    } cases[] = {{0, 0, MINIBOSS_PAUSING, 255}, {2, 0, MINIBOSS_PAUSING, 255}, {1, 2, MINIBOSS_JUMPING_IN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " entry " << c.entry);
        // Creation itself draws from the generator, so the seed has to be set before make; it
        // makes the next draw below 33 come out as 17, giving a launch speed of -8.125.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(33, 17)));
        Task* t = make(200, STAND_Y, {.right = 1, .speed = c.speed, .life = 5, .base = 60, .entry = c.entry});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 7);
        EXPECT_EQ(t->life, 5);
        EXPECT_EQ(t->orient, CREATURE_MIRROR);
        EXPECT_EQ(t->floats[MINIBOSS_FLOAT_SPEED], float(c.speed + 1) * 0.38f);
        EXPECT_EQ(t->work[MINIBOSS_WORK_DELAY], 12 - 2 * c.speed);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(colour(t)[3], c.alpha);
        // The entry's launch takes the first draw: 17 gives -6 - 17/8.
        if (c.entry != 0) {
            EXPECT_EQ(t->floats[MINIBOSS_FLOAT_VY], -6.0f - 17.0f / 8.0f);
            EXPECT_EQ(t->ints[10], 0) << "an uncounted entry clears its mode";
        }
        task_kill(t);
    }
}

// The draw runs from 0 to 32, so both ends of the range can be reached and 16 lands on the base.
// Draw 5 with base 60 and spread 20 gives 40 + 5 * 40 / 32 = 46.25, cut to 46.
TEST_F(MinibossTest, TheThrowIntervalLiesBetweenBaseLessSpreadAndBasePlusSpread)
{
    const struct {
        int32_t r, base, spread, interval;
    } cases[] = {{0, 60, 0, 60}, {32, 60, 0, 60}, {0, 60, 20, 40}, {16, 60, 20, 60}, {32, 60, 20, 80}, {5, 60, 20, 46}};
    Task* t = make(200, STAND_Y, {});
    ASSERT_NE(t, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << " spread " << c.spread);
        t->ints[7] = c.base;
        t->ints[8] = c.spread;
        // A nonzero count beforehand, so that the zero checked below has to come from the reset.
        t->work[MINIBOSS_WORK_THROW] = 9;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(33, c.r)));
        miniboss_reset_throw_timer(t);
        EXPECT_EQ(t->work[MINIBOSS_WORK_INTERVAL], c.interval);
        EXPECT_EQ(t->work[MINIBOSS_WORK_THROW], 0);
    }
}

TEST_F(MinibossTest, WithBaseSixtyAndNoSpreadABombLeavesEverySixtyOneFramesFromAboveIt)
{
    Task* t = make(200, STAND_Y, {.base = 60});
    ASSERT_NE(t, nullptr);
    std::vector<int> at;
    // The interval is 60 but the throw falls on the frame after it has been counted out, hence 61,
    // 122 and 183; a fourth would come at 244, past the 200 frames run here.
    for (int n = 1; n <= 200; n++) {
        bench.step();
        for (Task* b : bombs()) {
            at.push_back(n);
            EXPECT_EQ(b->ints[0], 0) << "pattern 0 lobs to the left";
            EXPECT_EQ(b->ints[1], 6);
            EXPECT_NEAR(b->x, t->x + 20.0f, 4.2f) << "thrown from (x + 20, y + 20)";
            // Killed in the frame it is found, or the same bomb would be recorded again on the
            // next one.
            task_kill(b);
        }
    }
    EXPECT_EQ(at, (std::vector<int>{61, 122, 183}));
}

TEST_F(MinibossTest, PatternTwoThrowsFlatOnDrawsTwoThreeFiveSixAndEightInItsOwnDirection)
{
    for (int32_t right = 0; right <= 1; right++) {
        Task* t = make(200, STAND_Y, {.right = right, .pattern = 2, .base = 0});
        ASSERT_NE(t, nullptr);
        std::vector<bool> seen(10, false);
        for (int n = 0; n < 400 && std::count(seen.begin(), seen.end(), true) < 10; n++) {
            t->state = MINIBOSS_PAUSING;  // keep it where it stands
            // Filling the timer up to its interval makes a throw due on the very next step,
            // whatever interval was drawn last.
            t->work[MINIBOSS_WORK_THROW] = t->work[MINIBOSS_WORK_INTERVAL];
            // Reads the coming draws ahead and then puts the generator back, so the step repeats
            // them. The order matters: the new interval's draw below 33 comes first, the pattern's
            // draw below 10 second. An extra draw in the update before these would make the
            // prediction wrong.
            const uint32_t before = rng_state;
            rng_below(33);
            const int32_t r = rng_below(10);
            rng_state = before;
            bench.step();
            const auto thrown = bombs();
            ASSERT_EQ(thrown.size(), 1u);
            // Five of the ten draws throw flat, so about half the bombs do. The loop goes on until
            // each value from 0 to 9 has turned up, with 400 throws as its limit.
            const bool flat = r == 2 || r == 3 || r == 5 || r == 6 || r == 8;
            EXPECT_EQ(thrown[0]->ints[0], (flat ? 2 : 0) + right) << "draw " << r;
            seen[size_t(r)] = true;
            task_kill(thrown[0]);
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 10);
        task_kill(t);
    }
}

TEST_F(MinibossTest, ItPausesAndWalksEightStepsEachAndTurnsAtAWall)
{
    Task* t = make(300, STAND_Y, {.right = 1});
    ASSERT_NE(t, nullptr);
    std::vector<uint16_t> cells;
    // With speed 0 the delay is 12, so a step lasts 13 frames and eight steps take 104. The state
    // changes on frame 104 itself, which is why the checks inside the loop stop one frame earlier.
    for (int n = 1; n <= 104; n++) {
        const float x = t->x;
        bench.step();
        if (n % 13 == 0)
            cells.push_back(t->anim_seq);
        if (n < 104) {
            EXPECT_EQ(t->state, MINIBOSS_PAUSING) << n;
            EXPECT_EQ(t->x, x);
        }
    }
    EXPECT_EQ(cells, (std::vector<uint16_t>{1, 2, 3, 4, 3, 2, 1, 0}));
    EXPECT_EQ(t->state, MINIBOSS_WALKING);
    const float x = t->x;
    bench.step();
    EXPECT_NEAR(t->x - x, 0.38f, 1e-3f);

    // A wall ahead: the turn shows 6, 6 turned round, 5, then walks on with 0.
    fill(36, 30, 40, 44);
    // Map cells are 10 px, so the wall's near face stands at x = 360, ahead of a miniboss that
    // started at 300 and walks right.
    ASSERT_GT(until_state(t, MINIBOSS_TURNING, 400), 0);
    EXPECT_EQ(t->anim_seq, MINIBOSS_CELL_TURN);
    std::vector<std::pair<uint16_t, bool>> turn;
    // Sampled once per 13-frame step. The mirror bit flips between the first and second samples
    // while the cell stays 6, and the walk is back by the fourth, 52 frames after the turn began.
    for (int k = 0; k < 4; k++) {
        bench.step(13);
        turn.push_back({t->anim_seq, (t->orient & CREATURE_MIRROR) != 0});
    }
    const std::vector<std::pair<uint16_t, bool>> expected = {{6, true}, {6, false}, {5, false}, {0, false}};
    EXPECT_EQ(turn, expected);
    EXPECT_EQ(t->state, MINIBOSS_WALKING);
}

TEST_F(MinibossTest, LosingTheFloorItFallsFasterUpToEightAndLandsPausingWithDust)
{
    // The drop must be long enough to reach the speed limit: gaining 0.25 a frame, it has 8 after
    // 32 frames and some 132 px, well short of the 200 px to the floor.
    Task* t = make(300, STAND_Y - 200, {.base = 1000});
    ASSERT_NE(t, nullptr);
    bench.step();
    ASSERT_EQ(t->state, MINIBOSS_FALLING);
    EXPECT_EQ(t->anim_seq, MINIBOSS_CELL_AIR);
    EXPECT_EQ(t->floats[MINIBOSS_FLOAT_VY], 0.25f);
    // Discards the dust recorded so far, so that the check at the end sees just the landing's.
    take_dust();
    float top = 0.0f;
    while (t->state == MINIBOSS_FALLING) {
        // Read before the step, because the landing step sets the speed to 0 and would hide the
        // last falling value.
        top = std::max(top, t->floats[MINIBOSS_FLOAT_VY]);
        bench.step();
    }
    EXPECT_EQ(top, 8.0f);
    EXPECT_EQ(t->state, MINIBOSS_PAUSING);
    EXPECT_EQ(t->y, STAND_Y);
    // A landing enters the pause at step 5 instead of at its beginning.
    EXPECT_EQ(t->work[MINIBOSS_WORK_STEP], 5);
    EXPECT_EQ(t->floats[MINIBOSS_FLOAT_VY], 0.0f);
    EXPECT_EQ(take_dust(), std::vector<int>{0});
}

// Unlike a fall, which lands pausing, the jump in lands walking. Its x is kept between 0 and 600,
// which leaves room for a 40 px cell on a 640 px screen.
TEST_F(MinibossTest, JumpingInItFadesInIsHeldOnTheScreenAndLandsWalking)
{
    const struct {
        const char* name;
        float x;
        int32_t right;
        float held;  // the screen x it is held at; -1: none
    } cases[] = {{"right edge", 598, 1, 600}, {"left edge", 2, 0, 0}, {"open floor", 300, 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = bench.spawn(15, miniboss_create,
                              {.ints = {c.right, 0, 0, 3, 4, 0, 0, 500, 0, 6, 2}, .x = c.x, .y = STAND_Y});
        ASSERT_NE(t, nullptr);
        take_dust();
        for (int n = 1; t->state == MINIBOSS_JUMPING_IN && n < 200; n++) {
            bench.step();
            // Alpha grows by 15 a frame and is full on the 17th, since 17 * 15 = 255.
            EXPECT_EQ(colour(t)[3], std::min(255, 15 * n));
            EXPECT_GE(t->x, 0.0f);
            EXPECT_LE(t->x, 600.0f);
        }
        if (c.held >= 0.0f)
            EXPECT_EQ(t->x, c.held);
        EXPECT_EQ(t->state, MINIBOSS_WALKING);
        EXPECT_EQ(t->y, STAND_Y);
        EXPECT_EQ(take_dust(), std::vector<int>{0});
        task_kill(t);
    }
}

TEST_F(MinibossTest, ItLivesOnAtZeroAndFallsBelowZeroWithItsDefeatAndFlash)
{
    Task* t = make(300, STAND_Y, {.life = 2, .base = 1000}, {{2044, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    // The weapon's box matches the body box, 5 px right of and 10 px below the position and 29 px
    // square. The blow takes life from 2 to exactly 0.
    weapon(305, STAND_Y + 10, 29, 29, 2);
    bench.step();
    // The weapon is removed after one step so that it cannot land a second blow on a later frame.
    weapons_away();
    EXPECT_EQ(t->life, 0);
    EXPECT_EQ(t->state, MINIBOSS_PAUSING) << "0 hit points is still alive";
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 1u);

    weapon(305, STAND_Y + 10, 29, 29, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, -1);
    EXPECT_EQ(t->state, MINIBOSS_DYING);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(sound_count(21), 1) << "no hurt sound on the killing blow outside a time stop";
    const auto defeats = ObjectBench::made_by(fx_defeat_effect_create);
    EXPECT_EQ(defeats.size(), 1u);

    bench.step();
    EXPECT_EQ(count(fx_ray_flash_create), 1u);
    EXPECT_EQ(flag(2044), 1) << "the first dying frame releases the slot";
    // The first dying frame already fades by 15, from 255 to 240. Another 16 frames bring it to 0
    // and the 17th ends the task.
    EXPECT_EQ(colour(t)[3], 240);
    EXPECT_EQ(frames_until_end(t), 17);
}

TEST_F(MinibossTest, DefeatedWhileFadingInItSkipsTheFlashAndItsDestroyStillSpendsThePlacement)
{
    Task* t = make(300, STAND_Y, {.life = 1, .entry = 2}, {{2045, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_ATTACK).size(), 1u) << "boxes while still invisible";
    // Alpha is 45 after three frames and at most 60 after the fourth, when the blow lands. Fading
    // 60 away takes four frames and the ending one more, hence the limit of 5 below.
    bench.step(3);
    // Aimed from the current position, because the miniboss has been moving since it jumped in.
    weapon(t->x + 5, t->y + 10, 29, 29, 5);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, MINIBOSS_DYING);
    const int left = frames_until_end(t);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 5) << "it fades from the alpha it had";
    EXPECT_EQ(count(fx_ray_flash_create), 0u);
    EXPECT_EQ(flag(2045), 1);
}

// A maker that counts its copies in work slot 1.
void maker_create(Task* t)
{
    // Returning true keeps the maker alive from frame to frame without doing anything, so its
    // count changes only if a copy changes it.
    t->update_fn = [](Task*) { return true; };
    t->life = 1;
    t->work[1] = 1;
}

// The copy keeps its maker's pointer together with the serial it had at creation. A pointer alone
// is not enough: once the maker is gone its record may hold another task, whose count must not be
// touched.
TEST_F(MinibossTest, ACountedCopyLeavesItsMakersCountOnceOnlyWhileTheMakerLives)
{
    const struct {
        const char* name;
        bool maker_lives;
        int32_t count_after;
    } cases[] = {{"maker alive", true, 0}, {"maker gone", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* maker = bench.spawn(15, maker_create);
        Task* copy = bench.spawn(15, miniboss_create,
                                 {.ints = {0, 0, 0, 1, 4, 0, 0, 500, 0, 6, 1}, .ptrs = {maker}, .x = 300, .y = STAND_Y});
        EXPECT_EQ(copy->work[MINIBOSS_WORK_SERIAL], int32_t(maker->serial));
        if (!c.maker_lives) {
            task_kill(maker);
            // From here on maker names the replacement, so the count checked below is the
            // newcomer's, still 1.
            maker = bench.spawn(15, maker_create);  // the record may be reused
        }
        bench.step(17);  // fully faded in
        copy->life = -1;
        copy->state = MINIBOSS_DYING;
        // Three dying frames, to show that the count is lowered once and not on each frame, which
        // would leave it at -2.
        bench.step(3);
        EXPECT_EQ(maker->work[1], c.count_after);
        task_kill(maker);
        task_kill(copy);
    }
}

// The same entry value as a counted copy, but given by a placement, which supplies no maker: the
// mode is cleared and no serial kept, yet it still jumps in.
TEST_F(MinibossTest, APlacedCountedEntryCountsToNobody)
{
    Task* t = make(300, STAND_Y, {.entry = 1});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ints[10], 0);
    EXPECT_EQ(t->work[MINIBOSS_WORK_SERIAL], 0);
    EXPECT_EQ(t->state, MINIBOSS_JUMPING_IN);
}

TEST_F(MinibossTest, ContactAndBodyBoxesAreTwentyNineSquareInEveryStateUntilTheDefeat)
{
    Task* t = make(300, STAND_Y, {.base = 1000});
    ASSERT_NE(t, nullptr);
    // States are set by hand and no frame is stepped, so the position stays at 300 and the box at
    // 300 + 5.
    for (int32_t state : {MINIBOSS_PAUSING, MINIBOSS_WALKING, MINIBOSS_TURNING, MINIBOSS_FALLING, MINIBOSS_JUMPING_IN}) {
        t->state = state;
        const auto contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
        ASSERT_EQ(contact.size(), 1u) << state;
        EXPECT_EQ(contact[0].x, 305.0f);
        EXPECT_EQ(contact[0].y, STAND_Y + 10.0f);
        EXPECT_EQ(contact[0].width, 29.0f);
        EXPECT_EQ(contact[0].height, 29.0f);
        EXPECT_EQ(contact[0].value, 4);
        EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 1u);
    }
}

// ---------------------------------------------------------------- the bomb

TEST_F(MinibossTest, ALobRisesFifteenFramesTurnsAsItRollsRestsAndBurstsSixtyOneFramesAfterItsFuseIsLit)
{
    Task* b = bomb(1, 200, FLOOR_Y - 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(b->anim_seq, 11);
    EXPECT_EQ(sound_count(157), 1);
    int rising = 0;
    bool bounced = false;
    for (int n = 0; n < 400 && b->work[SW_WORK_BOMB_FUSE] == 0; n++) {
        const float vy = b->floats[SW_FLOAT_VSPEED];
        bench.step();
        // Rising frames are those that still end with an upward speed. At 0.25 a frame, a launch
        // at -4 gives 15 of them, the 15th ending at -0.25 and the 16th at 0.
        if (b->floats[SW_FLOAT_VSPEED] < 0.0f && !bounced && n < 20)
            rising++;
        // A speed that was downward before the step and is upward after it marks the floor bounce.
        // Gravity is added first and the sum then multiplied by -0.35.
        if (vy > 0.0f && b->floats[SW_FLOAT_VSPEED] < 0.0f && !bounced) {
            bounced = true;
            EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_VSPEED], (vy + 0.25f) * -0.35f);
        }
    }
    EXPECT_EQ(rising, 15);
    EXPECT_TRUE(bounced);
    ASSERT_EQ(b->work[SW_WORK_BOMB_FUSE], 1);
    EXPECT_EQ(b->work[SW_WORK_ROTATION] % 90, 0);
    int first_red = -1;
    // The count starts with the fuse already at 1. The callback keeps the first frame on which the
    // red channel shows 200, the start of the blink.
    const int lived = bench.frames_until_end(b, 100, [&](int n) {
        if (first_red < 0 && colour(b)[0] == 200)
            first_red = n;
    });
    EXPECT_EQ(lived, 61);
    EXPECT_EQ(first_red, 35);
    const auto blasts = ObjectBench::made_by(miniboss_blast_create);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]->ints[0], 6);
}

// Standing on a quarter turn lights the fuse only when slow: 0.3 stops and lights at 90 degrees,
// 0.6 keeps sliding. An uneven angle goes to the nearest quarter, 100 to 90 and 140 to 180. Flat
// but sliding, it tips 48 degrees in its direction, 0 becoming 312 to the left, and gains 0.5 of
// speed.
TEST_F(MinibossTest, RestingOnAFloorItLightsOnlyAtAQuarterTurnOrLyingStillAndTipsOverWhenFlatAndSliding)
{
    const struct {
        int32_t rotation;
        float vx;
        bool lit;
        int32_t rotation_after;
        float vx_after;
    } cases[] = {
        {90, 0.3f, true, 90, 0.0f},      {180, -0.2f, true, 180, 0.0f}, {270, 0.0f, true, 270, 0.0f},
        {0, 0.0f, true, 0, 0.0f},        {360, 0.0f, true, 360, 0.0f},  {0, -0.3f, false, 312, -0.3f * 0.98f - 0.5f},
        {360, 0.3f, false, 48, 0.3f * 0.98f + 0.5f}, {100, 0.2f, false, 90, 0.2f * 0.98f},
        {140, 0.2f, false, 180, 0.2f * 0.98f},       {90, 0.6f, false, 90, 0.6f * 0.98f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " at " << c.vx);
        Task* b = bomb(2, 300, FLOOR_Y - 5);
        // Overwrites the launch speed and angle before the first update, so one step shows the
        // rule for exactly these values.
        b->floats[SW_FLOAT_SPEED] = c.vx;
        b->work[SW_WORK_ROTATION] = c.rotation;
        bench.step();
        EXPECT_EQ(b->work[SW_WORK_BOMB_FUSE] != 0, c.lit);
        EXPECT_EQ(b->work[SW_WORK_ROTATION], c.rotation_after);
        EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_SPEED], c.vx_after);
        task_kill(b);
    }
}

TEST_F(MinibossTest, WallsReboundMediaSlowAndPushCeilingsBurstItAndLeavingTheScreenEndsItQuietly)
{
    // A wall ahead of a flat throw to the right.
    fill(32, 40, 34, 44);
    Task* b = bomb(3, 300, FLOOR_Y - 5);
    float before = 0.0f;
    for (int n = 0; n < 10 && b->floats[SW_FLOAT_SPEED] > 0.0f; n++) {
        before = b->floats[SW_FLOAT_SPEED];
        bench.step();
    }
    // The frame's drag of 0.98 comes before the rebound, which turns the speed round and keeps 85
    // percent of it.
    EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_SPEED], before * 0.98f * -0.85f);
    task_kill(b);

    const struct {
        const char* name;
        uint8_t code;
        float vx, vy;  // after the entering frame
    } media[] = {
        {"water from the air", 8, -4.2f * 0.4f, 0.25f * 0.6f},
        {"the second liquid from the air", 20, -4.2f * 0.1f, 0.25f * 0.3f},
    };
    for (const auto& m : media) {
        SCOPED_TRACE(m.name);
        floor_only();
        fill(0, 0, 64, 44, m.code);
        // Clearing the upper rows again puts the liquid's surface at y = 300. A bomb at 299.9 is
        // still in the air, and its first fall of 0.25 takes it under.
        fill(0, 0, 64, 30, 0);
        // Sound counts add up over the cases, so the splash is measured against the count before
        // the step.
        const size_t splashes = size_t(sound_count(99));
        b = bomb(2, 300, 299.9f);
        bench.step();
        EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_SPEED], m.vx);
        EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_VSPEED], m.vy);
        EXPECT_EQ(size_t(sound_count(99)), splashes + 1);
        task_kill(b);
    }

    // A current to the right in water: +0.25 a frame, held at 5.
    floor_only();
    fill(0, 0, 64, 44, 7);
    b = bomb(3, 100, 200);
    // Close enough to the limit that one push shows it: 4.9 + 0.25 = 5.15 is cut to 5.
    b->floats[SW_FLOAT_SPEED] = 4.9f;
    bench.step();
    EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_SPEED], 5.0f);
    task_kill(b);

    // A ceiling met while rising bursts it.
    floor_only();
    fill(0, 20, 64, 22);
    // The ceiling's underside is at y = 220, so a lob starting at 230 meets it while still rising.
    b = bomb(0, 300, 230);
    EXPECT_GT(frames_until_end(b, 20), 0);
    EXPECT_EQ(count(miniboss_blast_create), 1u);

    // Off the screen's side: gone without a burst.
    floor_only();
    // Two frames at about 4 px each carry it from 632 past the screen's edge at 640. The burst
    // counted afterwards is still the one from the ceiling.
    b = bomb(3, 632, FLOOR_Y - 5);
    EXPECT_EQ(frames_until_end(b, 20), 2);
    EXPECT_EQ(count(miniboss_blast_create), 1u);
}

// Either a reported attack hit or any damage taken is enough to burst it. The hit function returns
// true to go on and false to end, so its result is the opposite of bursting.
TEST_F(MinibossTest, ABombTheHitPassReportsBurstsAndEnds)
{
    const struct {
        int32_t attack_hit, damage;
        bool bursts;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, true}, {0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack_hit << " " << c.damage);
        Task* b = bomb(2, 300, FLOOR_Y - 5);
        const size_t blasts = count(miniboss_blast_create);
        b->attack_hit = c.attack_hit;
        b->damage = c.damage;
        EXPECT_EQ(miniboss_bomb_hit(b), !c.bursts);
        EXPECT_EQ(count(miniboss_blast_create), blasts + (c.bursts ? 1u : 0u));
        // Called directly, the hit function's result ends nothing here, so the bomb has to be
        // removed by hand.
        task_kill(b);
    }
}

// ---------------------------------------------------------------- the burst

TEST_F(MinibossTest, TheBurstFillsItsPoolOfEightHurtsFor22FramesAndEndsWhenNoParticleShows)
{
    Task* e = bench.spawn(15, miniboss_blast_create, {.ints = {7}, .x = 300, .y = 300});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(sound_count(54), 1);
    // The pool hangs on the burst's first pointer and is read at once after the spawn, before the
    // burst can end.
    const auto* pool = static_cast<const SubSlotPool*>(e->ptrs[0]);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->count, 8);
    for (int i = 0; i < pool->count; i++)
        EXPECT_TRUE(pool->slots[i].active) << i;

    int hurting = 0;
    const int lived = bench.frames_until_end(e, 200, [&](int) {
        const auto box = post_boxes(e, HITBOX_CREATURE_ATTACK);
        // Frames without a box are the lingering ones, when the remaining particles still show but
        // no longer hurt.
        if (box.empty())
            return;
        hurting++;
        EXPECT_EQ(box[0].x, 300.0f - 42.0f);
        // The box is 84 px square, centred on the burst across but 15 px higher: from 243 to 327
        // for a burst at 300.
        EXPECT_EQ(box[0].y, 300.0f - 42.0f - 15.0f);
        EXPECT_EQ(box[0].width, 84.0f);
        EXPECT_EQ(box[0].height, 84.0f);
        EXPECT_EQ(box[0].value, 7);
    });
    EXPECT_EQ(hurting, 21) << "the 22nd update turns it to lingering";
    EXPECT_GT(lived, 22);
}

}  // namespace
