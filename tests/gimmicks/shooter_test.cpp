// The shooter (type 128) on the object bench: its cycle of states with their
// lengths, cells, mirror, sounds and effects, its draw offset, the shot it fires
// at the player's centre and how that shot flies, strikes and ends.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/fx.h"
#include "gimmicks/shooter.h"
#include "support/object_bench.h"
#include "world/hitbox.h"

namespace {

// Compared with orient as a whole, so a test also fails if another bit is set beside it.
constexpr uint16_t MIRROR = 8192;
constexpr float SX = 200, SY = 200;  // the shooter; its muzzle at (240, 235)

// Timings are measured by stepping until the state changes, and pictures are read from the draws
// the bench recorded.
struct ShooterTest : ObjectBenchTest {
    // Damage defaults to 3 and speed to the slowest step, 0. A turn other than 0 mirrors the
    // shooter, negative values too.
    Task* shooter(int32_t turn, int32_t wait, int32_t speed = 0, int32_t damage = 3)
    {
        return bench.place({.type = 128, .params = {turn, wait, speed, damage}, .x = SX, .y = SY});
    }
    // Gives null for two shots as well as for none, so a test that finds one also knows that it is
    // alone.
    static Task* shot() { return ObjectBench::count_made_by(gim_shooter_shot_create) == 1
                                     ? ObjectBench::only(gim_shooter_shot_create)
                                     : nullptr; }
    // The draw on the second area picture under the blend: the shooter's normal,
    // its shot's additive.
    const BenchDraw* own_draw(int blend = 2) const
    {
        // The pointer leads into the bench's record of draws, so callers fetch it again after each
        // step and do not keep it.
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png" && d.blend == blend)
                return &d;
        return nullptr;
    }
    // Frames until the shooter's state changes, at most `limit`.
    int until_state_change(Task* t, int limit = 200)
    {
        // The state is remembered before the first update, and the update that changes it is
        // counted.
        const int32_t s = t->state;
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (t->state != s)
                return n;
        }
        return -1;
    }
};

TEST_F(ShooterTest, ACycleLastsItsWaitPlusOneThen40_61_31And44FramesWithItsSoundsAndMirror)
{
    // Opening and closing always have opposite mirroring, and turn decides which of them is
    // mirrored. In between, open or closed, orient is 0.
    const struct {
        int32_t turn;
        uint16_t opening_orient, closing_orient;
    } cases[] = {{0, 0, MIRROR}, {1, MIRROR, 0}, {-2, MIRROR, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        // A fresh bench for each case, because the list of sounds is compared from its beginning.
        bench.stop();
        ASSERT_TRUE(bench.start());
        // A player has to be there, or the shooter would go through its cycle without making a
        // shot.
        bench.player(500, 300);
        Task* t = shooter(c.turn, 5);
        EXPECT_EQ(t->anim_seq, GIM_SHOOTER_CLOSED_CELL);
        EXPECT_EQ(t->life, 1);
        EXPECT_EQ(t->pause_mask, uint32_t(TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION));

        // The wait of 5 plus the update that leaves the state.
        EXPECT_EQ(until_state_change(t), 6);
        EXPECT_EQ(t->state, GIM_SHOOTER_OPENING);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->orient, c.opening_orient);
        // Three clouds would hold 39 puffs, so the last 11 need a fourth.
        EXPECT_EQ(ObjectBench::count_made_by(fx_dust_cloud_create), 4) << "50 puffs, 13 to a cloud";
        ASSERT_EQ(bench.sound_ids(), std::vector<int>{GIM_SHOOTER_SOUND_DOOR});
        EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 50.0f);
        EXPECT_FLOAT_EQ(bench.sounds[0].volume, 1.0f);

        // Ten cells, 0 to 9, at four frames each. Cell 10 belongs to the open state already.
        EXPECT_EQ(until_state_change(t), 40);
        EXPECT_EQ(t->state, GIM_SHOOTER_OPEN);
        EXPECT_EQ(t->anim_seq, 10);
        EXPECT_EQ(t->orient, 0);

        EXPECT_EQ(until_state_change(t), 61);
        EXPECT_EQ(t->state, GIM_SHOOTER_FIRED);
        // The shot exists as soon as the state says fired; there is no frame between the two.
        EXPECT_NE(shot(), nullptr);

        EXPECT_EQ(until_state_change(t), 31);
        EXPECT_EQ(t->state, GIM_SHOOTER_CLOSING);
        EXPECT_EQ(t->orient, c.closing_orient);
        EXPECT_EQ(t->anim_seq, 10);

        // Four frames longer than the opening, 11 x 4 = 44, because the closing starts on cell 10
        // and holds it too.
        EXPECT_EQ(until_state_change(t), 44);
        EXPECT_EQ(t->state, GIM_SHOOTER_CLOSED);
        EXPECT_EQ(t->anim_seq, GIM_SHOOTER_CLOSED_CELL);
        EXPECT_EQ(t->orient, 0);
        // The complete list in order, so a sound that is doubled or out of turn fails as well as
        // one that is absent.
        EXPECT_EQ(bench.sound_ids(), (std::vector<int>{GIM_SHOOTER_SOUND_DOOR, GIM_SHOOTER_SOUND_STOP,
                                                       GIM_SHOOTER_SOUND_FIRE, GIM_SHOOTER_SOUND_DOOR,
                                                       GIM_SHOOTER_SOUND_STOP}));
        EXPECT_EQ(until_state_change(t), 6) << "and again after its wait";
    }
}

TEST_F(ShooterTest, WithWaitZeroItOpensAtItsFirstUpdate)
{
    // Zero plus one: even without a wait one update passes before the door moves.
    Task* t = shooter(0, 0);
    bench.step();
    EXPECT_EQ(t->state, GIM_SHOOTER_OPENING);
}

TEST_F(ShooterTest, CellsThreeToSixDrawShiftedByTwentyByCellAndMirror)
{
    // Cells seen while opening (each held four frames), with their offsets.
    const struct {
        // Three cells in a row are shifted either way, but 4 to 6 unmirrored and 3 to 5 mirrored.
        int32_t turn;
        float offsets[11];  // cells 0..10
    } cases[] = {
        {0, {0, 0, 0, 0, 20, 20, 20, 0, 0, 0, 0}},
        {1, {0, 0, 0, 20, 20, 20, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        bench.stop();
        ASSERT_TRUE(bench.start());
        // Seventeen cells reach up to number 16, the highest one these tests see, which the shot
        // shows first.
        bench.anim_grid(GIM_SHOOTER_ANIM_SET, 17, 80, 100, 8);
        Task* t = shooter(c.turn, 0);
        // Spends the single update that opens the door, so the loop starts in the first frame of
        // cell 0 and each later step of 4 lands on the next cell.
        bench.step();
        for (int cell = 0; cell <= 9; cell++) {
            ASSERT_EQ(t->anim_seq, cell);
            EXPECT_FLOAT_EQ(t->floats[GIM_SHOOTER_FLOAT_OFFSET], c.offsets[cell]) << cell;
            const BenchDraw* d = own_draw();
            ASSERT_NE(d, nullptr);
            // The offset has to reach the quad itself, not just the task's field. The left edge
            // moves from 200 to 220.
            EXPECT_FLOAT_EQ(d->quad(0)[0].x, SX + c.offsets[cell]) << cell;
            EXPECT_EQ(d->blend, 2);
            bench.step(4);
        }
        EXPECT_EQ(t->anim_seq, 10);
        EXPECT_FLOAT_EQ(t->floats[GIM_SHOOTER_FLOAT_OFFSET], 0.0f);
    }
}

TEST_F(ShooterTest, TheShotFliesAtThePlayersCentreAtItsSpeedStepWithTheShootersDamage)
{
    // Player base relative to the muzzle (240, 235): its centre is base + (20, 24).
    const struct {
        const char* name;
        // For the last row the centre is (440, 35), that is 200 right of the muzzle and 200 above
        // it: an angle of 45 degrees.
        float base_x, base_y;
        // A step and not a speed: the shot moves 0.78 x (step + 1) pixels a frame, so 0, 1 and 2
        // give 0.78, 1.56 and 2.34.
        int32_t speed;
        float vx, vy;
    } cases[] = {
        {"level, to the right", 400, 211, 0, 0.78f, 0.0f},
        {"level, to the left", 60, 211, 1, -1.56f, 0.0f},
        {"straight below", 220, 400, 2, 0.0f, 2.34f},
        {"above and right", 420, 11, 0, 0.78f * std::cos(float(M_PI) / 4), -0.78f * std::sin(float(M_PI) / 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.stop();
        ASSERT_TRUE(bench.start());
        bench.player(c.base_x, c.base_y);
        Task* t = shooter(0, 0, c.speed, 7);
        // With no wait the shot appears after 1 + 40 + 61 = 102 updates. The other shot tests use
        // the same number.
        bench.step(102);
        ASSERT_EQ(t->state, GIM_SHOOTER_FIRED);
        Task* s = shot();
        ASSERT_NE(s, nullptr);
        // 7 differs from the helper's default of 3, so the value can only have come from the
        // shooter's parameter.
        EXPECT_EQ(s->ints[1], 7);
        EXPECT_NEAR(s->floats[0], c.vx, 1e-4f);
        EXPECT_NEAR(s->floats[1], c.vy, 1e-4f);
        EXPECT_NEAR(s->x, 240 + c.vx, 1e-3f) << "made and moved in the frame";
        EXPECT_NEAR(s->y, 235 + c.vy, 1e-3f);
    }
}

TEST_F(ShooterTest, TheShotShowsCell16ThenStepsThroughItsCellsEveryFiveFrames)
{
    // Level with the muzzle and 280 pixels off. At 0.78 a frame the shot covers about 20 during
    // the test and cannot arrive early.
    bench.player(500, 211);
    shooter(0, 0);
    bench.step(102);
    Task* s = shot();
    ASSERT_NE(s, nullptr);
    // Made with count 0 and updated once in that frame.
    std::vector<uint16_t> cells = {s->anim_seq};
    for (int n = 0; n < 25; n++) {
        bench.step();
        cells.push_back(s->anim_seq);
    }
    // Entry n was taken after update n + 1, so entry 4 is the fifth update and the first with a
    // new cell. Cell 12 shows twice running because the sequence repeats it, not because a change
    // was late.
    const std::vector<uint16_t> every5 = {cells[0], cells[4], cells[9], cells[14], cells[19], cells[24]};
    EXPECT_EQ(every5, (std::vector<uint16_t>{16, 12, 13, 12, 12, 11}));
}

TEST_F(ShooterTest, TheShotBoxHurtsThePlayerOrTheShieldStopsItAndItEndsOffScreen)
{
    const struct {
        const char* name;
        int32_t category;
        std::vector<int> sounds_after_fire;
        // What the strike should carry, or -1 where the test does not look at strikes.
        int32_t damage;
    } cases[] = {
        {"the body", HITBOX_PLAYER_BODY, {}, 3},
        {"the shield", HITBOX_SHIELD, {6}, -1},  // what the shield does with it is the player's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.stop();
        ASSERT_TRUE(bench.start());
        bench.player(400, 211);
        // A box of the player's full size, 40 x 48, whose middle is the very point the shot aims
        // at.
        bench.player_boxes.push_back({c.category, 0, 0, 40, 48});
        // Step 9 is 7.8 pixels a frame, so the 160 pixels to the player's left edge take about 21
        // frames.
        shooter(0, 0, 9, 3);
        bench.step(102);
        Task* s = shot();
        ASSERT_NE(s, nullptr);
        // Sounds up to here are the shooter's own. Its next one comes 31 frames after firing, and
        // the shot is gone before 25, so what follows this mark belongs to the hit.
        const size_t fired = bench.sounds.size();
        const int lived = bench.frames_until_end(s, 100);
        EXPECT_GT(lived, 0);
        EXPECT_LT(lived, 25) << "ends at the player, not the screen side";
        std::vector<int> after;
        for (size_t i = fired; i < bench.sounds.size(); i++)
            after.push_back(bench.sounds[i].id);
        EXPECT_EQ(after, c.sounds_after_fire);
        if (c.damage >= 0) {
            ASSERT_EQ(bench.strikes.size(), 1u);
            EXPECT_EQ(bench.strikes[0].damage, c.damage);
        }
    }
}

TEST_F(ShooterTest, TheShotDrawsAdditiveAndEndsWhenItLeavesTheScreen)
{
    // No player boxes are added, so nothing stops the shot and it flies through to the edge.
    bench.player(600, 211);
    shooter(0, 0, 9);
    bench.step(102);
    Task* s = shot();
    ASSERT_NE(s, nullptr);
    // 7.8 px a frame from 247.8: past 640 after 51 more frames.
    bench.anim_grid(GIM_SHOOTER_ANIM_SET, 17, 40, 40, 8);
    bench.step();
    const BenchDraw* d = own_draw(4);
    ASSERT_NE(d, nullptr);
    // The cells are 40 x 40 and the shot's position is their middle, hence the 20 off each way.
    EXPECT_NEAR(d->quad(0)[0].x, s->x - 20.0f, 0.5f) << "to the whole pixel";
    EXPECT_NEAR(d->quad(0)[0].y, s->y - 20.0f, 0.5f);
    // One of the 51 frames went to the draw above. After 50 frames the shot is at 637.8, after 51
    // at 645.6.
    EXPECT_EQ(bench.frames_until_end(s), 50);
}

TEST_F(ShooterTest, WithoutAPlayerItKeepsItsCycleAndSoundsButMakesNoShot)
{
    Task* t = shooter(0, 0);
    // The same 102 updates as with a player, so the timing does not depend on having a target.
    bench.step(102);
    EXPECT_EQ(t->state, GIM_SHOOTER_FIRED);
    EXPECT_EQ(ObjectBench::count_made_by(gim_shooter_shot_create), 0);
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{GIM_SHOOTER_SOUND_DOOR, GIM_SHOOTER_SOUND_STOP,
                                                   GIM_SHOOTER_SOUND_FIRE}));
}

}  // namespace
