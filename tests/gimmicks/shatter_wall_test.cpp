// The shatter wall: how it comes in, in view and out of it; its cells of the
// dynamic grid; each way of breaking counted in updates from the one that sees
// its conditions fail; coming back; its two animations; its pulses; its
// picture; and a wall removed while broken.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pacing.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/particles.h"
#include "effects/spawners.h"
#include "gimmicks/shatter_wall.h"
#include "switches_env.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// The placement's only condition is that this flag equals 0, so a test breaks the wall by setting
// it to 1 and calls it back by setting it to 0.
constexpr uint16_t FLAG_GONE = 140;  // the wall stands while it is 0
// Each run of the placement's actions adds 1, so the value tells how often they ran and not just
// whether they did.
constexpr uint16_t FLAG_ACTION = 141;
// Written to the wall's cells while it is solid. Cells of a wall that is gone read 0.
constexpr uint8_t SOLID = 0x81;
// A wall of 40 x 60 at (200, 100): cells 20..23 x 10..15 of the grid.
constexpr float WALL_X = 200, WALL_Y = 100;

// Indexes into the placement's parameters. The rest are set by bare number: 2 and 3 are the corner
// of the first picture in its texture, 4 and 5 the size, and 14 to 21 a step and a bound for
// alpha, red, green and blue in turn.
enum : int {
    P_SOURCE = 1,
    P_ANIMATION = 6,
    P_PICTURES = 7,
    P_HOLD = 8,
    P_REPEATS = 9,
    P_CELL = 10,
    P_COMING = 11,
    P_BREAKING = 12,
    P_PULSING = 13,
    P_BLEND = 22,
};

// The default is the plainest wall: one picture, solid, there at once and vanishing at once,
// without animation or pulses. A test changes just the parameters it is about.
struct WallParams {
    std::vector<int32_t> p = std::vector<int32_t>(24, 0);
    WallParams()
    {
        p[P_SOURCE] = 7;
        p[2] = 100;
        p[3] = 200;
        p[4] = 40;
        p[5] = 60;
        p[P_PICTURES] = 1;
        p[P_CELL] = SOLID;
    }
    // Returns the object itself so that calls can be chained. The index is not checked, so n must
    // stay within 0..23.
    WallParams& set(int n, int32_t v)
    {
        p[n] = v;
        return *this;
    }
};

// Each test places one wall, changes FLAG_GONE, steps the bench and reads the result from the
// task's fields, the grid and FLAG_ACTION.
struct ShatterWallTest : SwitchesTest {
    // A fresh bench for the next case of a table.
    void restart_case()
    {
        // The old bench has to stop before SetUp starts the next one. Cases rely on FLAG_ACTION
        // being 0 again afterwards, as updates_until_actions would otherwise return 1 whatever the
        // wall does.
        bench.stop();
        SetUp();
    }
    // The position goes in pixels while the grid counts in cells of 10, so x = 200 starts at
    // column 20. Tests assert the returned task is not null before they read it.
    Task* wall(const WallParams& w, float x = WALL_X, float y = WALL_Y)
    {
        return bench.place({.type = 147,
                            .params = w.p,
                            .conds = {{FLAG_GONE, FLAG_OP_EQ, 0}},
                            .actions = {{FLAG_ACTION, FLAG_OP_ADD, 1}},
                            .x = x,
                            .y = y});
    }
    // Fits a wall at the default position and size only; a test that places one at x = 700 has to
    // name its columns itself.
    static bool solid() { return grid_holds(20, 10, 4, 6, SOLID); }
    // Not the opposite of solid(): with the cells partly written both are false, so a half-done
    // write or erase fails either check.
    static bool clear() { return grid_holds(20, 10, 4, 6, 0); }
    // Reads the fourth byte of the first corner, standing for the whole picture.
    static uint8_t alpha(const Task* t) { return t->sprite.corner_colours[0][3]; }
    // Updates until the placement's action has run; -1 when it does not within limit.
    int updates_until_actions(int limit = 200)
    {
        // The update comes before the look at the flag, so the result counts the update that ran
        // the actions: 1 means the very next one.
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (game_flags[FLAG_ACTION] != 0)
                return n;
        }
        // Cannot be mistaken for a count, since counts start at 1.
        return -1;
    }
};

TEST_F(ShatterWallTest, HowItComesInDependsOnWhereItIsMadeAndItsKinds)
{
    // The state and running columns are read straight after placing, before an update. Running is
    // the animation under way: 0 none, 1 looping, 2 turning back at the ends. An animation that
    // belongs to the coming in or the breaking does not run on a wall that merely stands.
    const struct {
        const char* name;
        float x;
        int32_t coming, animation, breaking;
        int32_t state, running;
        bool cells_at_once;
    } cases[] = {
        {"in view, at once", WALL_X, 0, 1, 0, GIM_WALL_STANDING, 0, true},
        {"in view, fading in", WALL_X, 1, 0, 0, GIM_WALL_APPEARING, 0, false},
        {"in view, animating in without an animation", WALL_X, 2, 0, 0, GIM_WALL_STANDING, 0, true},
        {"in view, looping in", WALL_X, 2, 1, 0, GIM_WALL_APPEARING, 1, false},
        {"in view, turning in", WALL_X, 2, 3, 0, GIM_WALL_APPEARING, 2, false},
        {"out of view, animating while it stands", 700, 0, 1, 0, GIM_WALL_STANDING, 1, true},
        {"out of view, its animation is how it comes in", 700, 2, 1, 0, GIM_WALL_STANDING, 0, true},
        {"out of view, its animation is how it breaks", 700, 0, 2, 5, GIM_WALL_STANDING, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart_case();
        Task* t = wall(WallParams().set(P_COMING, c.coming).set(P_ANIMATION, c.animation).set(P_BREAKING, c.breaking)
                           .set(P_PICTURES, 3),
                       c.x);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->work[7], c.running);
        // The parameter says 3 pictures, but the task holds the index of the last one, 3 - 1 = 2.
        EXPECT_EQ(t->ints[P_PICTURES], 2) << "the last picture is kept";
        EXPECT_EQ(t->life, 1);
        // With a screen 640 wide, x = 700 is 60 pixels into the second screen, which gives column
        // 6.
        const int column = c.x == WALL_X ? 20 : 6;  // its place within its own screen
        EXPECT_TRUE(grid_holds(column, 10, 4, 6, 0)) << "the cells wait for the first update";
        bench.step();
        // A wall still appearing has written nothing yet, while one that stands writes its block
        // in this first update.
        EXPECT_EQ(grid_holds(column, 10, 4, 6, SOLID), c.cells_at_once);
        // Column + 4 and row 16 are the first cells past the block, since 40 / 10 = 4 and 10 + 60
        // / 10 = 16. Being 0, they show that it is not one cell too large.
        EXPECT_EQ(coll_dyngrid_cell(column + 4, 10), 0) << "p4 / 10 columns";
        EXPECT_EQ(coll_dyngrid_cell(column, 16), 0) << "p5 / 10 rows";
    }
}

// The fade adds 5 to the alpha in each update, so 255 / 5 = 51 updates fill it, and the change of
// state needs one more.
TEST_F(ShatterWallTest, AFadeInTakes51FramesStandsOnThe52ndAndWritesNoCells)
{
    Task* t = wall(WallParams().set(P_COMING, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(alpha(t), 0);
    bench.step(51);
    EXPECT_EQ(alpha(t), 255);
    // Full alpha alone does not end the fade: the state still says appearing after update 51.
    EXPECT_EQ(t->state, GIM_WALL_APPEARING);
    bench.step();
    EXPECT_EQ(t->state, GIM_WALL_STANDING);
    // Five more updates rule out a late write of the cells, not just one in the update that
    // changed the state.
    bench.step(5);
    EXPECT_TRUE(clear()) << "a wall that fades in where it is made is never solid";
}

TEST_F(ShatterWallTest, AnAnimatedComingInWritesItsCellsWhenItsAnimationEnds)
{
    // Two pictures, one loop and no hold make the shortest animation that can end: the first
    // update shows picture 1 and the second completes the loop.
    Task* t = wall(WallParams().set(P_COMING, 2).set(P_ANIMATION, 1).set(P_PICTURES, 2).set(P_REPEATS, 1));
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(t->anim_seq, 1);
    // Halfway through the animation the wall can be seen but does not block yet.
    EXPECT_TRUE(clear());
    bench.step();
    EXPECT_EQ(t->state, GIM_WALL_STANDING);
    EXPECT_EQ(t->anim_seq, 1) << "the loop ends on its last picture";
    EXPECT_EQ(t->work[7], 0);
    // The cells are written in the same update that ends the animation, so there is no frame in
    // which it stands without being solid.
    EXPECT_TRUE(solid());
}

TEST_F(ShatterWallTest, EachBreakIsCountedFromTheUpdateThatSeesTheConditionsFail)
{
    // Update 1 sees the condition fail and update 2 begins the break. An immediate kind runs its
    // actions in update 3; the fade takes 52 updates after those two, as many as a fade-in needs
    // to stand, which gives 54. A sound of -1 means that none is expected.
    const struct {
        const char* name;
        int32_t breaking;
        int actions_at;  // updates after the flag changed
        int sound;
    } cases[] = {
        {"vanishing", 0, 3, -1},      {"fading out", 1, 54, -1}, {"bursting", 3, 3, -1},
        {"animated to its end", 5, 4, -1}, {"shattering", 6, 3, GIM_WALL_BREAK_SOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart_case();
        // The case before left this flag at 1, and the wall must be made with its condition
        // holding.
        game_flags[FLAG_GONE] = 0;
        Task* t = wall(WallParams()
                           .set(P_BREAKING, c.breaking)
                           .set(P_ANIMATION, 1)
                           .set(P_PICTURES, 2)
                           .set(P_REPEATS, 1));
        ASSERT_NE(t, nullptr);
        bench.step();
        // Without this the later check that the cells are clear would also pass for a wall that
        // never wrote them.
        ASSERT_TRUE(solid());
        game_flags[FLAG_GONE] = 1;
        bench.step();
        EXPECT_EQ(t->state, GIM_WALL_BREAK_BEGINS);
        // Life drops to 0 in the update that sees the failure, before anything of the break can be
        // seen.
        EXPECT_EQ(t->life, 0);
        bench.step();
        // Both states are right here, because some kinds need no time between beginning and being
        // broken.
        EXPECT_EQ(t->state == GIM_WALL_BREAKING || t->state == GIM_WALL_BROKEN, true);
        // Kind 3 alone makes these particles and pieces. Kind 6 also goes to bits, but through
        // fx_shatter_sprite_create, which is checked further down.
        EXPECT_EQ(live(fx_burst_particle_create).empty(), c.breaking != 3);
        EXPECT_EQ(live(fx_shatter_piece_create).empty(), c.breaking != 3);
        const int more = updates_until_actions();
        // Two updates have been spent before the count starts, so they are added: vanishing gives
        // 2 + 1 = 3. A -1 is passed on as it is, or a timeout would read as a count of 1.
        EXPECT_EQ(more < 0 ? -1 : 2 + more, c.actions_at);
        EXPECT_EQ(t->state, GIM_WALL_BROKEN);
        EXPECT_EQ(game_flags[FLAG_ACTION], 1);
        EXPECT_NE(t->draw_fn, nullptr) << "the picture stays until the next update";
        // The wall still blocks in the frame its actions run. Anything they set off meets a solid
        // wall for that one update.
        EXPECT_TRUE(solid());
        if (c.sound >= 0) {
            EXPECT_EQ(bench.sound_ids(), std::vector<int>{c.sound});
            EXPECT_FALSE(live(fx_shatter_sprite_create).empty());
        } else {
            EXPECT_TRUE(bench.sound_ids().empty());
        }
        // Cells and both draw functions go together in this update, so the wall never blocks
        // unseen once it is hidden.
        bench.step();
        EXPECT_EQ(t->state, GIM_WALL_HIDDEN);
        EXPECT_TRUE(clear());
        EXPECT_EQ(t->draw_fn, nullptr);
        EXPECT_EQ(t->queue_draw_fn, nullptr);
        // Enough updates to pass from hidden to waiting, and to show that the waiting wall does
        // not run its actions again.
        bench.step(3);
        EXPECT_EQ(game_flags[FLAG_ACTION], 1) << "the actions run once";
        EXPECT_EQ(t->state, GIM_WALL_WAITING);
    }
}

TEST_F(ShatterWallTest, ItComesBackWhenItsConditionsHoldAgain)
{
    for (int32_t coming : {0, 1}) {
        SCOPED_TRACE(coming);
        restart_case();
        Task* t = wall(WallParams().set(P_COMING, coming));
        ASSERT_NE(t, nullptr);
        // A fade-in stands on its 52nd update, so 60 are enough for it. The other wall needs one
        // update to write its cells.
        bench.step(coming == 1 ? 60 : 1);
        game_flags[FLAG_GONE] = 1;
        // The default break runs its actions in update 3 and hides in update 4, so by update 6 the
        // wall is waiting.
        bench.step(6);
        ASSERT_EQ(t->state, GIM_WALL_WAITING);
        ASSERT_TRUE(clear());
        bench.step(3);
        EXPECT_EQ(t->state, GIM_WALL_WAITING) << "it waits while they fail";
        game_flags[FLAG_GONE] = 0;
        // One update is enough to restore life, cells and both draw functions.
        bench.step();
        EXPECT_EQ(t->life, 1);
        EXPECT_NE(t->draw_fn, nullptr);
        EXPECT_NE(t->queue_draw_fn, nullptr);
        // Here the two ways of fading in differ: a wall first made with a fade writes no cells,
        // while one that comes back writes them before it can be seen.
        EXPECT_TRUE(solid()) << "solid at once, a fade-in too";
        if (coming == 1) {
            EXPECT_EQ(t->state, GIM_WALL_APPEARING);
            EXPECT_EQ(alpha(t), 0);
            // The update that brought it back left the alpha at 0, so the full 51 steps and the
            // one that makes it stand are still to come.
            bench.step(52);
        }
        EXPECT_EQ(t->state, GIM_WALL_STANDING);
        EXPECT_EQ(alpha(t), 255);
    }
}

TEST_F(ShatterWallTest, ItsAnimationsLoopOrTurnHoldingEachPicture)
{
    // With a hold of 1 each picture lasts two updates; only the starting 0 is seen once. A loop
    // jumps from 3 to 0, while a turn walks back through 2 and 1 and does not show its end
    // pictures twice as long.
    const struct {
        int32_t animation;
        std::vector<uint16_t> pictures;
    } cases[] = {
        {1, {0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2}},
        {2, {0, 1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 0, 0, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation);
        restart_case();
        // Out of view it animates while it stands; p9 = 0 never ends.
        Task* t = wall(WallParams().set(P_ANIMATION, c.animation).set(P_PICTURES, 4).set(P_HOLD, 1), 700);
        ASSERT_NE(t, nullptr);
        std::vector<uint16_t> seen;
        for (size_t i = 0; i < c.pictures.size(); i++) {
            bench.step();
            // The whole run is gathered and compared at the end, so a failure prints the sequence
            // and not just the first wrong picture.
            seen.push_back(t->anim_seq);
        }
        EXPECT_EQ(seen, c.pictures);
        EXPECT_EQ(t->state, GIM_WALL_STANDING);
    }
}

TEST_F(ShatterWallTest, OutOfViewThreeLoopsBreakItByItselfAndItComesBackWhileItsConditionsHold)
{
    Task* t = wall(WallParams().set(P_ANIMATION, 1).set(P_PICTURES, 4).set(P_REPEATS, 3), 700);
    ASSERT_NE(t, nullptr);
    // Four pictures without a hold make a loop of 4 updates, so three loops end in update 12 and
    // the actions run in the next. FLAG_GONE stays 0 throughout: the count alone breaks the wall.
    EXPECT_EQ(updates_until_actions(), 13);
    bench.step(3);
    EXPECT_EQ(t->state, GIM_WALL_STANDING);
    EXPECT_EQ(t->life, 1);
    // Were the animation running again, the wall would break itself once more after another three
    // loops.
    EXPECT_EQ(t->work[7], 0) << "it comes back still";
    EXPECT_TRUE(grid_holds(6, 10, 4, 6, SOLID));
}

TEST_F(ShatterWallTest, AnAnimatedBreakWithoutACountEndsAfterOneLoopOrTurn)
{
    // A repeat count of 0 means endless for a wall that stands, so the break has to treat it
    // differently or it would never finish.
    for (int32_t animation : {1, 2}) {
        SCOPED_TRACE(animation);
        restart_case();
        Task* t = wall(WallParams().set(P_BREAKING, 5).set(P_ANIMATION, animation).set(P_PICTURES, 3));
        ASSERT_NE(t, nullptr);
        bench.step();
        game_flags[FLAG_GONE] = 1;
        // The limit of 20 leaves ample room for one pass over three pictures, and a break that
        // does not end gives -1.
        EXPECT_GT(updates_until_actions(20), 0) << "its cells would otherwise stay solid for ever";
        bench.step();
        EXPECT_TRUE(clear());
    }
}

TEST_F(ShatterWallTest, OnePictureOrNoneKeepsPictureZero)
{
    // The index of the last picture would be 0, -1 and -4 here. Neither kind of animation may step
    // forward to a missing picture or back below 0.
    for (int32_t pictures : {1, 0, -3})
        for (int32_t animation : {1, 2}) {
            SCOPED_TRACE(testing::Message() << pictures << " pictures, animation " << animation);
            restart_case();
            Task* t = wall(WallParams().set(P_ANIMATION, animation).set(P_PICTURES, pictures), 700);
            ASSERT_NE(t, nullptr);
            for (int n = 0; n < 8; n++) {
                bench.step();
                EXPECT_EQ(t->anim_seq, 0);
            }
        }
}

TEST_F(ShatterWallTest, PulsesFollowTheFrameCounter)
{
    // Alpha runs between its low value and 255, colours between 0 and their high value. With step
    // 5 from 55 the way up takes (255 - 55) / 5 = 40 frames, so frame 60 is 20 steps down again:
    // 255 - 100 = 155. Red turns after 100 / 2 = 50 frames and reads 100 - 10 x 2 = 80 there.
    // Frame 65576 has to match frame 40, which holds only if the counter is cut to 16 bits first.
    const struct {
        int32_t alpha_step, alpha_low, red_step, red_high;
        uint32_t time;
        uint8_t alpha, red;
    } cases[] = {
        {5, 55, 2, 100, 0, 55, 0},       {5, 55, 2, 100, 40, 255, 80},   {5, 55, 2, 100, 60, 155, 80},
        {5, 55, 2, 100, 80, 55, 40},     {5, 55, 2, 100, 65536 + 40, 255, 80},
        {0, 55, 0, 100, 40, 55, 100},    // no steps: the low alpha and the bound
        {300, 55, 2, 100, 40, 55, 80},   // a half period below a frame counts as none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.time << " steps " << c.alpha_step << "/" << c.red_step);
        restart_case();
        WallParams w;
        w.set(P_PULSING, 1).set(14, c.alpha_step).set(15, c.alpha_low).set(16, c.red_step).set(17, c.red_high);
        // Green and blue have step 0, so they rest at their bounds of 30 and 200 at whatever time
        // the case sets.
        w.set(18, 0).set(19, 30).set(20, 0).set(21, 200);
        Task* t = wall(w);
        ASSERT_NE(t, nullptr);
        // Set after placing and before the update, because the expected values belong to the time
        // this one update sees.
        play_frame_counter = c.time;
        bench.step();
        EXPECT_EQ(alpha(t), c.alpha);
        // Each channel is read at a different corner, so the four checks together show that the
        // colour reaches the whole picture.
        EXPECT_EQ(t->sprite.corner_colours[3][0], c.red);
        EXPECT_EQ(t->sprite.corner_colours[2][1], 30);
        EXPECT_EQ(t->sprite.corner_colours[1][2], 200);
    }
}

TEST_F(ShatterWallTest, ThePulsingAlphaIsLeftToAFade)
{
    WallParams w;
    w.set(P_COMING, 1).set(P_PULSING, 1).set(14, 5).set(15, 55);
    Task* t = wall(w);
    ASSERT_NE(t, nullptr);
    // At frame 40 the pulse alone would give an alpha of 255.
    play_frame_counter = 40;
    bench.step(3);
    // Three fade steps of 5. A pulse that also wrote the alpha would make the wall flash while it
    // fades in.
    EXPECT_EQ(alpha(t), 15);
}

TEST_F(ShatterWallTest, ItsPictureIsOneQuadOfTheStripOnTheTextureItsSourceNames)
{
    // Sources 4 and 6 share a texture, and -1 shows that a value below the range gets the same one
    // as 7.
    const struct {
        int32_t source;
        const char* texture;
    } sources[] = {{0, "map00_1.png"},   {1, "eveg00.png"},   {2, "00prof.png"},  {3, "02comenemy.png"},
                   {4, "00item.png"},    {5, "01menu.png"},   {6, "00item.png"},  {7, "01effect.png"},
                   {-1, "01effect.png"}};
    for (const auto& s : sources)
        for (int32_t blend : {0, 1}) {
            SCOPED_TRACE(testing::Message() << s.texture << " blend " << blend);
            // Nine loops keep the animation from ending during the two updates, so the picture has
            // moved on when it is drawn.
            Task* t = wall(WallParams().set(P_SOURCE, s.source).set(P_BLEND, blend).set(P_ANIMATION, 1).set(P_PICTURES, 3)
                               .set(P_COMING, 2).set(P_REPEATS, 9));
            ASSERT_NE(t, nullptr);
            bench.step(2);  // picture 2 of the strip
            ASSERT_EQ(t->anim_seq, 2);
            // One wall gives one draw. A wall left over from the round before would add a second,
            // which is why each round ends by clearing the list.
            ASSERT_EQ(bench.draws().size(), 1u);
            const BenchDraw& d = bench.draws()[0];
            EXPECT_EQ(d.texture, s.texture);
            EXPECT_EQ(d.blend, blend == 0 ? 2 : 4);
            ASSERT_EQ(d.quad_count(), 1u);
            const GpuVertex* q = d.quad(0);
            EXPECT_NEAR(q[0].x, WALL_X, 1e-4);
            EXPECT_NEAR(q[0].y, WALL_Y, 1e-4);
            // Corners 0 and 2 lie diagonally opposite. The quad is 0.4 short of the full 40 x 60.
            EXPECT_NEAR(q[2].x - q[0].x, 39.6f, 1e-4);
            EXPECT_NEAR(q[2].y - q[0].y, 59.6f, 1e-4);
            // Picture 2 starts at 100 + 2 x 40 = 180 and ends at 220. The texture edges lie 0.4
            // inside, at 180.4 and 219.6, which keeps filtering from bringing in the neighbouring
            // picture.
            EXPECT_NEAR(q[0].u * 256.0f, 100.0f + 2 * 40.0f + 0.4f, 1e-3);
            EXPECT_NEAR(q[2].u * 256.0f, 100.0f + 3 * 40.0f - 0.4f, 1e-3);
            EXPECT_NEAR(q[0].v * 256.0f, 200.4f, 1e-3);
            // This test does not restart its bench between rounds, so the wall has to be removed
            // by hand.
            slot_kill_screen_list(screen_list_index);
        }
}

TEST_F(ShatterWallTest, ANonSolidWallNeverTouchesTheGrid)
{
    // Fills the very cells the wall would use with a value that is neither 0 nor SOLID, so that
    // both a write and an erase would show. The position is in pixels here, the size in cells.
    coll_dyngrid_fill(200, 100, 4, 6, 0x33);
    Task* t = wall(WallParams().set(P_CELL, 0));
    ASSERT_NE(t, nullptr);
    bench.step(2);
    game_flags[FLAG_GONE] = 1;
    // Eight updates cover the whole break, including the one in which a solid wall would erase its
    // cells.
    bench.step(8);
    game_flags[FLAG_GONE] = 0;
    bench.step(3);
    EXPECT_EQ(t->state, GIM_WALL_STANDING);
    EXPECT_TRUE(grid_holds(20, 10, 4, 6, 0x33));
}

TEST_F(ShatterWallTest, AWallRemovedWhileBrokenKeepsItsPlacementSpentWithoutItsActionsTwice)
{
    Task* t = wall(WallParams());
    ASSERT_NE(t, nullptr);
    bench.step();
    game_flags[FLAG_GONE] = 1;
    // Stops in the very update that ran the actions, before the wall has hidden itself.
    ASSERT_EQ(updates_until_actions(), 3);
    task_kill_with_destroy(t);
    // Read without another update: the removal itself marks the placement as spent.
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
    // Still 1, so the destroy step did not run the actions a second time.
    EXPECT_EQ(game_flags[FLAG_ACTION], 1);
    bench.step();

    // Standing, its removal leaves the placement to spawn again.
    restart_case();
    Task* standing = wall(WallParams());
    ASSERT_NE(standing, nullptr);
    bench.step();
    task_kill_with_destroy(standing);
    // The same removal of an unbroken wall has the other outcome, so the wall's state decides and
    // not the act of removing it.
    EXPECT_EQ(bench.placement(0)->spawnable, 1);
    EXPECT_EQ(game_flags[FLAG_ACTION], 0);
}

}  // namespace
