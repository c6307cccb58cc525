// The spitting serpent and its gob: the range it spits in, the spit's cells, the
// gob's start, arc, sticking and fading, the load that keeps it from spitting
// again until the gob is gone and it has reloaded, its fall out of the view, the
// blue flash and defeat, and the loaded look cut from the creature sheet.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/naga.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"

namespace {

// The tests place a creature on the bench, step it one update at a time and read its state, work
// and float slots straight from the task. The player is moved into place before the serpent is
// stepped, because the first update already decides whether it spits. The load slot ties the
// serpent to its gob: in flight once the gob is out, empty when the gob has ended, and loaded
// again after the reload cells. Loops over cases kill the serpent at the end of a round, so the
// next one starts without it.
struct NagaTest : CreatureTest {
    size_t made = 0;
    // Strength 2: delay 5, hold 15; gob level 1 (2.5 px a frame), gob damage 6.
    Task* make(float x, float y, int32_t facing, std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place({.type = 66, .params = {facing, 2, 2, 3, 4, 1, 6, 7}, .actions = actions, .x = x, .y = y});
    }
    // The count is checked first, so that having no gob yields null for the caller to assert on
    // instead of asking only() for a task that isn't there.
    static Task* gob() { return ObjectBench::count_made_by(naga_spit_create) ? only(naga_spit_create) : nullptr; }
    static int32_t load(const Task* t) { return t->work[NAGA_WORK_LOAD]; }
};

TEST_F(NagaTest, ItSpitsOnlyAtAPlayerAheadWithinItsStrictWindow)
{
    // The cases sit in pairs on either side of a limit. The player must be more than 0 and less
    // than 300 px ahead, less than 30 px below and less than 58 px above, so 299 spits and 300
    // does not.
    const struct {
        const char* name;
        int32_t facing;
        float dx, dy;  // the player's room position less the serpent's
        bool spits;
    } cases[] = {
        {"ahead, level", 0, -100, 0, true},       {"ahead to the right", 1, 100, 0, true},
        {"behind", 0, 100, 0, false},             {"on it", 1, 0, 0, false},
        {"299 ahead", 1, 299, 0, true},           {"300 ahead", 1, 300, 0, false},
        {"300 ahead to the left", 0, -300, 0, false}, {"29 below", 0, -50, 29, true},
        {"30 below", 0, -50, 30, false},          {"57 above", 0, -50, -57, true},
        {"58 above", 0, -50, -58, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(300 + c.dx, 400 + c.dy);
        Task* t = make(300, 400, c.facing);
        ASSERT_NE(t, nullptr);
        t->floats[NAGA_FLOAT_SPEED] = 0.0f;  // standing still, so the window is exact
        bench.step();
        EXPECT_EQ(t->state == NAGA_SPITTING, c.spits);
        task_kill(t);
    }
    // No valid player: no spit.
    bench.player_move(200, 400);
    // The player stands 100 px ahead, where the first case spits, so the missing player is the one
    // thing that can hold the spit back.
    bench.player_forget();
    Task* t = make(300, 400, 0);
    ASSERT_NE(t, nullptr);
    bench.step(5);
    EXPECT_EQ(t->state, NAGA_WALKING);
}

TEST_F(NagaTest, ItSpitsOneGobThenWaitsForItToGoAndReloadsBeforeTheNext)
{
    // The wall runs from row 36 down to the floor's row 44, so a gob that has dropped on its way
    // still meets it.
    fill(10, 36, 12, 44);  // a wall 120 px to its left, for the gob to stick on
    bench.player_move(200, 400);
    Task* t = make(300, 400, 0);
    ASSERT_NE(t, nullptr);
    t->floats[NAGA_FLOAT_SPEED] = 0.0f;  // it stays where the player is in range
    bench.step();
    ASSERT_EQ(t->state, NAGA_SPITTING);
    EXPECT_EQ(t->anim_seq, 6);
    // A delay of n keeps a cell for n + 1 updates: 5 gives 6 here, and the hold of 15 gives 16
    // below.
    EXPECT_EQ(frames_in_cell(t), 6) << "delay 5";
    EXPECT_EQ(t->anim_seq, 7);
    // Cleared just before the last wait, so the one sound recorded afterwards belongs to the
    // update that makes the gob.
    bench.sounds.clear();
    EXPECT_EQ(frames_in_cell(t), 6);
    EXPECT_EQ(t->anim_seq, 8);
    Task* g = gob();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(load(t), NAGA_IN_FLIGHT);
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 157);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 125.0f / 127.0f);
    EXPECT_EQ(bench.sounds[0].pitch, -25.0f);
    EXPECT_EQ(g->floats[NAGA_GOB_FLOAT_VX], -2.5f);
    EXPECT_EQ(g->work[NAGA_GOB_WORK_ROTATION], 270);
    EXPECT_EQ(g->orient, 0);
    EXPECT_EQ(post_boxes(g, HITBOX_BLOCKABLE_SHOT).size(), 1u);
    EXPECT_EQ(frames_in_cell(t), 16) << "hold 15";
    EXPECT_EQ(t->state, NAGA_WALKING);
    // The gob flies on, falling ever faster, until it sticks on the wall.
    int n = 0;
    // The cap makes a gob that never sticks fail at the assert below instead of hanging. At 2.5 px
    // an update, 100 updates cover 250 px, more than the 180 px from the serpent's x to the wall's
    // face at 120.
    while (g->state == NAGA_GOB_FLYING && n++ < 100) {
        bench.step();
        EXPECT_EQ(t->state, NAGA_WALKING) << "no spit while the gob lives";
    }
    ASSERT_EQ(g->state, NAGA_GOB_STUCK);
    EXPECT_GT(g->floats[NAGA_GOB_FLOAT_VY], 0.0f);
    EXPECT_GT(g->work[NAGA_GOB_WORK_ROTATION], 180);
    EXPECT_EQ(post_boxes(g, HITBOX_BLOCKABLE_SHOT).size(), 0u) << "a stuck gob hurts no more";
    int stuck = 0;
    // The state is tested before the counter is raised, so stuck ends as the number of updates
    // taken, including the one that leaves the stuck state.
    while (g->state == NAGA_GOB_STUCK && stuck++ < 100) {
        bench.step();
        EXPECT_NE(t->state, NAGA_SPITTING);
    }
    EXPECT_EQ(stuck, 61);
    EXPECT_EQ(frames_until_end(g), 18) << "17 updates fading, the 18th ends it";
    EXPECT_EQ(load(t), NAGA_EMPTY);
    // The player has stayed in range throughout, yet the empty load sends it to reload first: two
    // cells of 16 updates, then a spit on the next one.
    bench.step();
    ASSERT_EQ(t->state, NAGA_RELOADING);
    EXPECT_EQ(t->anim_seq, 9);
    EXPECT_EQ(frames_in_cell(t), 16);
    EXPECT_EQ(t->anim_seq, 10);
    EXPECT_EQ(frames_in_cell(t), 16);
    EXPECT_EQ(load(t), NAGA_LOADED);
    bench.step();
    EXPECT_EQ(t->state, NAGA_SPITTING) << "loaded again, with the player still there";
}

TEST_F(NagaTest, AGobEndsAtTheViewsSidesAndBottomAndEmptiesTheLoad)
{
    const struct {
        const char* name;
        float x, y;
        int32_t facing;
        float player_x;
        bool floorless;
    } cases[] = {
        {"the left side", 60, 400, 0, 20, false},
        {"the right side", 520, 400, 1, 560, false},
        {"the bottom", 300, 400, 0, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(c.player_x, c.y);
        Task* t = make(c.x, c.y, c.facing);
        ASSERT_NE(t, nullptr);
        t->floats[NAGA_FLOAT_SPEED] = 0.0f;
        // The gob appears on update 13: one to start spitting, then two cells of 6 updates.
        bench.step(13);
        Task* g = gob();
        ASSERT_NE(g, nullptr);
        if (c.floorless)
            fill(0, 44, 27, 48, 0);  // the floor gone ahead of the serpent
        // The gob can't be read once it has ended, so the callback keeps its last living position
        // for the limits checked below.
        float last_x = g->x, last_y = g->y;
        EXPECT_GT(bench.frames_until_end(g, 400, [&](int) { last_x = g->x, last_y = g->y; }), 0);
        if (c.floorless)
            EXPECT_LE(last_y, 440.0f);
        else
            EXPECT_TRUE(c.facing ? last_x <= 600.0f : last_x >= 0.0f);
        EXPECT_EQ(load(t), NAGA_EMPTY);
        task_kill(t);
        // Puts the floor back after the case that removed it.
        floor_only();
    }
}

TEST_F(NagaTest, AShieldStopsTheGobWithSound6)
{
    bench.player_move(200, 400);
    Task* t = make(300, 400, 0);
    ASSERT_NE(t, nullptr);
    t->floats[NAGA_FLOAT_SPEED] = 0.0f;
    bench.step(13);
    Task* g = gob();
    ASSERT_NE(g, nullptr);
    // The shield goes up with the gob already in flight. At 2.5 px an update the 100 px between
    // serpent and player take 40 updates, inside the 60 allowed.
    bench.player_boxes.push_back({HITBOX_SHIELD, 0, 0, 40, 48});
    bench.sounds.clear();
    EXPECT_GT(frames_until_end(g, 60), 0);
    EXPECT_EQ(sound_count(6), 1);
    EXPECT_EQ(load(t), NAGA_EMPTY);
}

TEST_F(NagaTest, FallingItEndsUndefeatedBelow460AndStruckItFlashesBlueAndFades)
{
    fill(0, 44, 64, 48, 0);
    // The flag action stands for a defeat, so flag 135 staying 0 shows that the fall didn't count
    // as one. The second serpent uses flag 136 to keep the two results apart.
    Task* t = make(300, 200, 0, {{135, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    float last = t->y;
    EXPECT_GT(bench.frames_until_end(t, 300, [&](int) { last = t->y; }), 0);
    EXPECT_LE(last, 460.0f);
    EXPECT_EQ(flag(135), 0);
    floor_only();

    t = make(300, 400, 0, {{136, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    bench.step();
    weapon(305, 405, 30, 35, 1);
    bench.step();
    // Taken away before the next step, or the same box could strike again and disturb the fading
    // colour.
    weapons_away();
    EXPECT_EQ(colour(t)[2], 255);
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(sound_count(21), 1);
    bench.step();
    // The flash loses 15 an update, from 255 to 240.
    EXPECT_EQ(colour(t)[2], 240);
    // With the earlier blow of 1 this makes 3 in all, which defeats it.
    weapon(305, 405, 30, 35, 2);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, NAGA_DEFEATED);
    bench.step();
    EXPECT_EQ(t->anim_seq, 11);
    EXPECT_EQ(flag(136), 1);
    EXPECT_EQ(frames_until_end(t), 17);
}

struct NagaDrawTest : NagaTest {
    // Set in the constructor because gtest runs that before SetUp.
    NagaDrawTest() { with_device = true; }
};

TEST_F(NagaDrawTest, LoadedItsCellAndTheLoadStripComeFromTheSheetInOneDraw)
{
    bench.anim_grid(NAGA_SET, 13, 40, 40, 13, 0, 100);
    const struct {
        int32_t facing;
        uint16_t cell;
        // Cells 0 and 2 put the strip at 0 facing left and at 34 facing right; cell 5 swaps the
        // two.
        float strip_x;  // from the serpent's screen x
    } cases[] = {{0, 0, 0}, {1, 2, 34}, {0, 5, 34}, {1, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << ", cell " << c.cell);
        Task* t = make(300, 400, c.facing);
        ASSERT_NE(t, nullptr);
        t->floats[NAGA_FLOAT_SPEED] = 0.0f;
        // So long a delay keeps the animation on the cell chosen below while the step draws it.
        t->work[NAGA_WORK_DELAY] = 1000;
        t->anim_seq = c.cell;
        bench.step();
        const auto drawn = sheet_draws();
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(drawn[0]->quad_count(), 2u);
        EXPECT_NEAR(drawn[0]->quad(0)[0].x, 300.0f, 0.5f);
        // Mirroring swaps the left and right u, so the smaller of the two is compared. Cell 5
        // starts at 200 px, giving 200.4 / 256.
        EXPECT_NEAR(std::min(drawn[0]->quad(0)[0].u, drawn[0]->quad(0)[1].u), (40.0f * c.cell + 0.4f) / 256.0f, 1e-5);
        EXPECT_NEAR(drawn[0]->quad(1)[0].x, 300.0f + c.strip_x, 0.5f);
        EXPECT_NEAR(drawn[0]->quad(1)[0].u, 400.4f / 256.0f, 1e-5) << "the strip unmirrored";
        t->work[NAGA_WORK_LOAD] = NAGA_EMPTY;
        // From walking, an empty load would start the reload and change the cell, as the spitting
        // test shows, so it is put in another state.
        t->state = NAGA_TURNING;
        bench.step();
        ASSERT_EQ(sheet_draws().size(), 1u);
        EXPECT_EQ(sheet_draws()[0]->quad_count(), 1u) << "unloaded: the animation's cell";
        task_kill(t);
    }
}

}  // namespace
