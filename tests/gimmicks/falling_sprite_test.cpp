// The falling sprite (type 175) on the object bench: how each mode starts, its
// walk and drop test, its fall and landing, its climbing poses, where it leaves
// the screen and spends its placement, and its draw.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "gimmicks/falling_sprite.h"
#include "support/object_bench.h"
#include "world/flags.h"

namespace {

constexpr uint16_t ACTION_FLAG = 610;
constexpr uint16_t MIRROR = 8192;

struct FallingSpriteTest : ObjectBenchTest {
    Task* sprite(int32_t mode, float x, float y)
    {
        return bench.place({.type = 175, .params = {mode}, .actions = {{ACTION_FLAG, FLAG_OP_ADD, 1}}, .x = x, .y = y});
    }
    // A floor whose top is at y 400 from column `from` (10-px cells) to the
    // room's right side, open air left of it.
    void floor_from(int from)
    {
        std::string row(128, '.');
        for (int c = from; c < 128; c++)
            row[c] = '#';
        bench.show_room(("\n" + row + "\n" + row + "\n").c_str(), {}, 0, 40);
    }
};

TEST_F(FallingSpriteTest, EachModeStartsInItsStateDirectionCellAndMirror)
{
    const struct {
        int32_t mode, state, direction;
        uint16_t cell, orient;
    } cases[] = {
        {0, GIM_FALLING_SPRITE_WALKING, 0, 81, 0},
        {1, GIM_FALLING_SPRITE_WALKING, 1, 81, MIRROR},
        {2, GIM_FALLING_SPRITE_CLIMBING, 0, 87, 0},
        {3, GIM_FALLING_SPRITE_CLIMBING, 1, 87, 0},
        {-1, GIM_FALLING_SPRITE_CLIMBING, 1, 87, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Task* t = sprite(c.mode, 300, 200);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->work[GIM_FALLING_SPRITE_WORK_DIRECTION], c.direction);
        EXPECT_EQ(t->anim_seq, c.cell);
        EXPECT_EQ(t->orient, c.orient);
        EXPECT_EQ(t->life, 0);
        EXPECT_EQ(t->pause_mask, TASK_PAUSE_TRANSITION);
    }
}

TEST_F(FallingSpriteTest, WalksTwoPixelsAFrameAndStepsItsCellEveryFiveFrames)
{
    floor_from(0);
    // Standing: the box (y + 10, 30 high) ends on the floor top.
    Task* t = sprite(1, 200, 360);
    std::vector<uint16_t> cells;
    for (int n = 0; n < 35; n++) {
        bench.step();
        cells.push_back(t->anim_seq);
    }
    EXPECT_FLOAT_EQ(t->x, 200 + 2 * 35);
    EXPECT_EQ(t->state, GIM_FALLING_SPRITE_WALKING);
    EXPECT_EQ(cells[3], 81);
    EXPECT_EQ(cells[4], 82) << "the fifth frame steps";
    EXPECT_EQ(cells[24], 86);
    EXPECT_EQ(cells[29], 81) << "after 86 comes 81 again";
}

TEST_F(FallingSpriteTest, DropsOnlyWithinScreenXUpTo600ThenFallsFasterToSixAndLandsWalking)
{
    // Open air up to x 700, floor beyond: a sprite at screen x 620 walking left
    // walks on in the air until it is back inside 0..600.
    floor_from(70);
    Task* t = sprite(0, 620, 300);
    bench.step(10);
    EXPECT_EQ(t->state, GIM_FALLING_SPRITE_WALKING);
    EXPECT_FLOAT_EQ(t->y, 300.0f);
    EXPECT_FLOAT_EQ(t->x, 600.0f) << "walked to 600 in the tenth frame";
    bench.step(1);
    EXPECT_EQ(t->state, GIM_FALLING_SPRITE_FALLING);
    EXPECT_EQ(t->anim_seq, 90);
    EXPECT_FLOAT_EQ(t->x, 600.0f) << "the frame that starts the fall does not move";

    // Falling: +0.15 a frame up to 6.
    float y = t->y, speed = 0.0f;
    for (int n = 0; n < 45 && t->y < 1000; n++) {
        bench.step();
        speed = std::min(speed + 0.15f, 6.0f);
        y += speed;
        ASSERT_NEAR(t->floats[GIM_FALLING_SPRITE_FLOAT_FALL], speed, 1e-4f);
        ASSERT_NEAR(t->y, y, 1e-3f);
    }
    EXPECT_FLOAT_EQ(t->floats[GIM_FALLING_SPRITE_FLOAT_FALL], 6.0f);
}

TEST_F(FallingSpriteTest, LandsOnTheFloorAndWalksOn)
{
    floor_from(0);
    Task* t = sprite(1, 200, 300);
    bench.step();
    ASSERT_EQ(t->state, GIM_FALLING_SPRITE_FALLING);
    int frames = 0;
    while (t->state == GIM_FALLING_SPRITE_FALLING && frames < 100) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(t->state, GIM_FALLING_SPRITE_WALKING);
    EXPECT_FLOAT_EQ(t->y, 360.0f) << "pushed back onto the floor top";
    EXPECT_EQ(t->anim_seq, 81);
    EXPECT_FLOAT_EQ(t->floats[GIM_FALLING_SPRITE_FLOAT_FALL], 0.0f);
    bench.step();
    EXPECT_FLOAT_EQ(t->x, 202.0f);
}

TEST_F(FallingSpriteTest, ClimbingStepsItsPoseForwardUpAndBackwardDown)
{
    const struct {
        int32_t mode;
        float dy;
        uint16_t cells[3], orients[3];  // after 5, 10 and 30 frames
    } cases[] = {
        {2, -1.0f, {88, 89, 87}, {0, 0, 0}},
        {3, 1.0f, {89, 88, 87}, {MIRROR, MIRROR, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        bench.stop();
        ASSERT_TRUE(bench.start());
        Task* t = sprite(c.mode, 300, 240);
        bench.step(4);
        EXPECT_EQ(t->anim_seq, 87);
        bench.step(1);
        EXPECT_EQ(t->anim_seq, c.cells[0]);
        EXPECT_EQ(t->orient, c.orients[0]);
        bench.step(5);
        EXPECT_EQ(t->anim_seq, c.cells[1]);
        EXPECT_EQ(t->orient, c.orients[1]);
        bench.step(20);
        EXPECT_EQ(t->anim_seq, c.cells[2]);
        EXPECT_EQ(t->orient, c.orients[2]);
        EXPECT_FLOAT_EQ(t->y, 240 + 30 * c.dy);
        EXPECT_EQ(t->state, GIM_FALLING_SPRITE_CLIMBING);
    }
}

TEST_F(FallingSpriteTest, LeavingTheScreenEndsItAndSpendsItsPlacement)
{
    // Mode, screen position, and the frames it lives, the last one ending it.
    const struct {
        int32_t mode;
        float x, y;
        int frames;
    } cases[] = {
        {0, -30, 200, 6},   // walking left: below -40 after 6 steps of 2
        {1, 630, 200, 6},   // walking right: above 640
        {2, 300, -40, 9},   // climbing up: below -48
        {3, 300, 480, 9},   // climbing down: above 488
        {1, 300, 480, 11},  // no floor: one frame to start the fall, ten falling past 488
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        bench.stop();
        ASSERT_TRUE(bench.start());
        game_flags[ACTION_FLAG] = 0;
        Task* t = sprite(c.mode, c.x, c.y);
        EXPECT_EQ(bench.frames_until_end(t), c.frames);
        EXPECT_EQ(game_flags[ACTION_FLAG], 1);
        EXPECT_EQ(bench.placement(0)->spawnable, 0);
    }
}

TEST_F(FallingSpriteTest, ScreenTestsUseTheViewScroll)
{
    // Scrolled one screen right: room x 1260 is screen x 620, outside the drop test.
    bench.scroll_to(640, 0);
    Task* t = sprite(0, 1260, 200);
    bench.step();
    EXPECT_EQ(t->state, GIM_FALLING_SPRITE_WALKING);
    EXPECT_FLOAT_EQ(t->x, 1258.0f);
}

TEST_F(FallingSpriteTest, DrawsItsCellOfSet26OnTheEffectSheetUnderNormalBlend)
{
    bench.anim_grid(GIM_FALLING_SPRITE_ANIM_SET, 100, 40, 40, 10);
    Task* t = sprite(2, 300, 240);
    bench.step();
    const std::vector<BenchDraw> d = bench.draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].texture, "01effect.png");
    EXPECT_EQ(d[0].blend, 2);
    EXPECT_FLOAT_EQ(d[0].quad(0)[0].y, t->y - 8.0f) << "drawn 8 px above its position";
    EXPECT_FLOAT_EQ(d[0].quad(0)[0].x, t->x);
}

}  // namespace
