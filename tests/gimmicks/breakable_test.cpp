// The breakable block on the object bench, standing on the real solid-box list
// (turned over each frame on the player's list as the player does): blows from
// the player stand-in's weapon boxes, falls, stacks, fragments, rewards and
// pictures.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/fx.h"
#include "effects/sparks.h"
#include "gimmicks/breakable.h"
#include "gimmicks/zones_env.h"
#include "player/drops.h"
#include "world/flags.h"

namespace {

// A block is 40 pixels high and a cell 10, so a block at 360 fills rows 36 to 39 and rests on the
// floor of row 40.
constexpr float BLOCK_X = 200.0f, FLOOR_Y = 400.0f, BLOCK_Y = FLOOR_Y - 40.0f;
// Three different ids, so that the list of sounds played tells a hit, a break and a landing apart.
constexpr int32_t HIT_SOUND = 40, BREAK_SOUND = 41, LAND_SOUND = 42;
// The first remembers in its bits which rewards were given; the second counts how often a block's
// placement has run its actions.
constexpr int32_t REWARD_FLAG = 330, ACTION_FLAG = 331;

struct BreakableTest : ZonesTest {
    // Counts on through a whole test, since a weapon box with an id already used would not be a
    // new attack.
    int32_t next_id = 100;

    void SetUp() override
    {
        ZonesTest::SetUp();
        floor();
    }
    // A floor from row 40 down, the player stand-in left of the blocks, and the
    // solid boxes turned over every frame.
    void floor(const CellLegend& legend = {}, const char* row = nullptr)
    {
        // 64 cells of 10 pixels make a floor as wide as the 640 pixel screen.
        const std::string solid(64, '#');
        bench.show_room(row ? row : solid.c_str(), legend, 0, 40);
        bench.player(BLOCK_X - 100.0f, FLOOR_Y - 48.0f);
        turn_solids_over_each_frame();
    }
    // A block placed at (x, y) with the parameters (drop kind, value, flag, bit,
    // picture), the sounds above and the break pitch 8.
    Task* block(float x, float y, std::vector<int32_t> params = {0, 0, -1, 0, 0})
    {
        // The sounds and the pitch go in by position after the picture, so the caller has to pass
        // exactly five parameters; a shorter list would shift them into the wrong places.
        params.insert(params.end(), {HIT_SOUND, BREAK_SOUND, LAND_SOUND, 8});
        return bench.place({.type = 0, .params = params, .actions = {{ACTION_FLAG, FLAG_OP_ADD, 1}}, .x = x, .y = y});
    }
    // One frame in which the player's weapon strikes the rectangle (room pixels,
    // the stand-in's base at its corner) with one box per value, each a new attack.
    void blow(float x, float y, std::initializer_list<int32_t> values = {1})
    {
        const Task* p = bench.player_stand_in();
        for (int32_t v : values)
            bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, x + 5 - p->base_x, y + 5 - p->base_y, 30, 30, v,
                                          next_id++, BENCH_ATTR_MAIN_WEAPON});
        bench.step();
        // Ends the blow after one frame. It also drops any body box a test has added, which must
        // be pushed again if it is still needed.
        bench.player_boxes.clear();
    }
    std::vector<int32_t> pickup_ids() const
    {
        std::vector<int32_t> ids;
        for (Task* t : ObjectBench::made_by(drop_pickup_create))
            ids.push_back(t->ints[DROP_INT_ID]);
        return ids;
    }
};

TEST_F(BreakableTest, ThreeBlowsBreakItEachWithASparkAndTheFirstTwoWithTheHitSound)
{
    Task* b = block(BLOCK_X, BLOCK_Y);
    bench.step();
    for (int n = 1; n <= 3; n++) {
        blow(BLOCK_X, BLOCK_Y);
        // The block starts with a life of 3 and loses one for each blow.
        EXPECT_EQ(b->life, 3 - n);
        EXPECT_EQ(ObjectBench::made_by(fx_hit_spark_create).size(), size_t(n));
    }
    // The third blow makes its spark but no hit sound. The break sound, the flying fragments and
    // the separate piece all wait for the next frame.
    EXPECT_EQ(b->state, GIM_BREAKABLE_BROKEN);
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{HIT_SOUND, HIT_SOUND}));
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 1.0f);

    bench.step();
    EXPECT_EQ(b->state, GIM_BREAKABLE_FLYING);
    EXPECT_EQ(b->anim_seq, 1);
    EXPECT_EQ(ObjectBench::made_by(gim_breakable_piece_create).size(), 1u);
    ASSERT_EQ(bench.sounds.size(), 3u);
    EXPECT_EQ(bench.sounds[2].id, BREAK_SOUND);
    EXPECT_FLOAT_EQ(bench.sounds[2].pitch, 2.0f) << "a quarter of the pitch parameter";
    EXPECT_FLOAT_EQ(bench.sounds[2].volume, 1.0f);
}

TEST_F(BreakableTest, TheOneBlowItemBreaksItAtOnceSilentlyButWhileTimeIsStopped)
{
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        restart();
        floor();
        bench.own(GIM_BREAKABLE_ONE_BLOW_ITEM);
        if (stopped)
            flag_words[0] |= 0x800;
        Task* b = block(BLOCK_X, BLOCK_Y);
        bench.step();
        blow(BLOCK_X, BLOCK_Y);
        EXPECT_EQ(b->life, 0);
        EXPECT_EQ(b->state, GIM_BREAKABLE_BROKEN);
        EXPECT_EQ(bench.sound_ids(), stopped ? std::vector<int>{HIT_SOUND} : std::vector<int>{});
        EXPECT_TRUE(boxes_of(HITBOX_CREATURE_BODY, b).size() == 1u) << "the frame's boxes were in";
        // From the frame after the blow the broken block has no body box, so nothing can strike it
        // a second time.
        bench.step();
        EXPECT_TRUE(boxes_of(HITBOX_CREATURE_BODY, b).empty());
    }
}

TEST_F(BreakableTest, AFrameOfSeveralWeaponBoxesIsOneBlow)
{
    Task* b = block(BLOCK_X, BLOCK_Y);
    bench.step();
    // The values 3, 5 and 2 are not taken off the life: however many boxes hit in a frame and
    // whatever they are worth, the block goes from 3 to 2.
    blow(BLOCK_X, BLOCK_Y, {3, 5, 2});
    EXPECT_EQ(b->life, 2);
    EXPECT_EQ(b->state, GIM_BREAKABLE_INTACT);
}

TEST_F(BreakableTest, ItRegistersItsBoxesAndASolidBoxWidenedTowardOpenCells)
{
    struct Case {
        const char* walls;  // rows 36..39 beside the block: '#' at columns 19 and 24
        float x, width, pivot_x;
    };
    // The solid box is 39 wide and gains 10 on each side whose cells are open: 59, 49, 39. When it
    // grows to the left its x moves back by 10 and its pivot forward by 10, so the pivot stays on
    // the block's centre, 190 + 30 = 200 + 20.
    const Case cases[] = {
        {"................................................................", BLOCK_X - 10.0f, 59.0f, 30.0f},
        {"...................#............................................", BLOCK_X, 49.0f, 20.0f},
        {"...................#....#.......................................", BLOCK_X, 39.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walls);
        restart();
        floor();
        // The wall must stand in all four rows the block fills, 36 to 39.
        for (int row = 36; row < 40; row++)
            bench.show_room(c.walls, {}, 0, row);
        Task* b = block(BLOCK_X, BLOCK_Y);
        bench.step(2);
        const std::vector<SolidBox> solids = solids_of(b);
        ASSERT_EQ(solids.size(), 1u);
        EXPECT_FLOAT_EQ(solids[0].x, c.x);
        EXPECT_FLOAT_EQ(solids[0].y, BLOCK_Y);
        EXPECT_FLOAT_EQ(solids[0].width, c.width);
        EXPECT_FLOAT_EQ(solids[0].height, 40.0f);
        EXPECT_FLOAT_EQ(solids[0].pivot_x, c.pivot_x);
        EXPECT_FLOAT_EQ(solids[0].pivot_y, 20.0f);
        EXPECT_EQ(solids[0].kind, 0);
        // A block at rest has a single box in each of the two lists, both of value 0 and as wide
        // as the block itself, not as its widened solid box.
        for (int category : {HITBOX_CREATURE_ATTACK, HITBOX_CREATURE_BODY}) {
            const std::vector<HitBox> boxes = boxes_of(category, b);
            ASSERT_EQ(boxes.size(), 1u) << category;
            EXPECT_FLOAT_EQ(boxes[0].x, BLOCK_X);
            EXPECT_FLOAT_EQ(boxes[0].width, 40.0f);
            EXPECT_EQ(boxes[0].value, 0);
        }
    }
}

TEST_F(BreakableTest, AFallingBlockSpeedsUpToNineHurtsOverTwoPixelsAFrameAndLandsOnce)
{
    Task* b = block(BLOCK_X, 100.0f);
    // The fall gains 0.75 a frame. The third frame, at 2.25, is the first over 2, and there a
    // second attack box that carries the fall damage joins the harmless one.
    const float speeds[] = {0.75f, 1.5f, 2.25f, 3.0f, 3.75f};
    for (float v : speeds) {
        bench.step();
        EXPECT_FLOAT_EQ(b->floats[GIM_BREAKABLE_FLOAT_FALL], v);
        const std::vector<HitBox> attacks = boxes_of(HITBOX_CREATURE_ATTACK, b);
        EXPECT_EQ(attacks.size(), v > 2.0f ? 2u : 1u) << v;
        if (v > 2.0f) {
            EXPECT_EQ(attacks[1].value, GIM_BREAKABLE_FALL_DAMAGE);
        }
    }
    float top = 0.0f;
    // At 0.75 a frame the top speed of 9 is reached in the twelfth frame, well before the 260
    // pixels down to the floor are covered.
    for (int n = 0; n < 60 && b->y < BLOCK_Y; n++) {
        bench.step();
        top = std::max(top, b->floats[GIM_BREAKABLE_FLOAT_FALL]);
    }
    EXPECT_FLOAT_EQ(top, 9.0f);
    // The block must come to rest exactly on the floor line, whatever the length of its last step.
    EXPECT_FLOAT_EQ(b->y, BLOCK_Y);
    // Three frames at rest show that the landing is not repeated: the sound list still holds one
    // entry and the block no longer counts as falling fast.
    bench.step(3);
    EXPECT_FLOAT_EQ(b->y, BLOCK_Y);
    EXPECT_EQ(b->work[GIM_BREAKABLE_WORK_FAST], 0);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, b).size(), 1u);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{LAND_SOUND});
    EXPECT_FALSE(ObjectBench::made_by(fx_burst_particle_create).empty());
}

TEST_F(BreakableTest, TheUpperBlockOfAStackFallsAFrameAfterTheLowerBreaksAndHurtsThePlayer)
{
    Task* lower = block(BLOCK_X, BLOCK_Y);
    Task* upper = block(BLOCK_X, BLOCK_Y - 40.0f);
    // Lets the upper block settle on the solid box of the lower one before that is broken.
    bench.step(5);
    EXPECT_FLOAT_EQ(upper->y, BLOCK_Y - 40.0f) << "it stands on the lower block's box";
    // The player under the stack's side, its body where the upper block lands.
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 100, 18, 40, 30});
    bench.own(GIM_BREAKABLE_ONE_BLOW_ITEM);
    blow(BLOCK_X, BLOCK_Y);
    EXPECT_EQ(lower->state, GIM_BREAKABLE_BROKEN);
    // The blow cleared the player's boxes, so the body has to be put back for the upper block to
    // strike.
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 100, 18, 40, 30});
    bench.step();
    EXPECT_EQ(lower->state, GIM_BREAKABLE_FLYING);
    EXPECT_FLOAT_EQ(upper->y, BLOCK_Y - 40.0f) << "last frame's box still holds it";
    bench.step();
    EXPECT_GT(upper->y, BLOCK_Y - 40.0f);
    // The upper block has 40 pixels to fall. At 0.75 more each frame ten frames cover 41.25, so 20
    // leave room to spare.
    bench.step(20);
    EXPECT_FLOAT_EQ(upper->y, BLOCK_Y);
    // Besides what its own weapon struck, the player took the falling block's blow.
    int blows = 0;
    for (const BenchStrike& s : bench.strikes)
        blows += s.damage == GIM_BREAKABLE_FALL_DAMAGE;
    EXPECT_GE(blows, 1);
    EXPECT_EQ(bench.sound_ids().back(), LAND_SOUND);
}

TEST_F(BreakableTest, ItsFragmentsFlyAndFadeFor32UpdatesAndThePiecesWithThem)
{
    Task* b = block(BLOCK_X, BLOCK_Y);
    bench.step();
    bench.own(GIM_BREAKABLE_ONE_BLOW_ITEM);
    blow(BLOCK_X, BLOCK_Y);
    bench.step();
    // The block keeps four fragment centres as x, y pairs, so entry 7 is the y of the fourth. They
    // have not moved yet: the frame of the break only sets them out.
    EXPECT_FLOAT_EQ(b->floats[GIM_BREAKABLE_FLOAT_CENTRES], BLOCK_X + 10.0f);
    EXPECT_FLOAT_EQ(b->floats[GIM_BREAKABLE_FLOAT_CENTRES + 7], BLOCK_Y + 32.0f);
    // Made on the block's list behind it, the piece had its first update in the
    // frame of the break: fragments 5 and 6 one step from their places.
    Task* piece = bench.only(gim_breakable_piece_create);
    EXPECT_FLOAT_EQ(piece->floats[GIM_BREAKABLE_FLOAT_CENTRES], BLOCK_X + 24.0f + 0.15f);
    EXPECT_FLOAT_EQ(piece->floats[GIM_BREAKABLE_FLOAT_CENTRES + 3], BLOCK_Y + 28.0f - 1.2f);
    // One fading step takes 8 off the alpha, 255 to 247.
    EXPECT_EQ(piece->sprite.corner_colours[0][3], 247);
    EXPECT_EQ(piece->depth, b->depth - 3);
    const TaskRef piece_held(piece);
    bench.step();
    // The piece's update in the frame of the break and the step just made are the other two of its
    // 32.
    EXPECT_EQ(bench.frames_until_end(piece), 30) << "32 updates in all";
    // The block starts to fade a frame later than the piece and so ends a frame later: 255 less 31
    // times 8 is 7, too little for another step.
    EXPECT_EQ(bench.frames_until_end(b), 1) << "31 fading steps, the end at alpha 7";
    EXPECT_EQ(game_flags[ACTION_FLAG], 1) << "the spent placement's actions";
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
}

TEST_F(BreakableTest, OneFragmentStepDriftsSpinsAndFalls)
{
    Task* b = block(BLOCK_X, BLOCK_Y);
    bench.step();
    bench.own(GIM_BREAKABLE_ONE_BLOW_ITEM);
    blow(BLOCK_X, BLOCK_Y);
    // The first of the two frames sets the fragments out and the second moves them once.
    bench.step(2);
    const float* f = &b->floats[GIM_BREAKABLE_FLOAT_CENTRES];
    const float* angle = &b->floats[GIM_BREAKABLE_FLOAT_ANGLES];
    const float* speed = &b->floats[GIM_BREAKABLE_FLOAT_SPEEDS];
    // Each centre is its starting place plus one drift. The height changes by the old speed before
    // gravity adds 0.125: the first fragment rises by 2.0 and is left with -1.875. A backward spin
    // wraps round, so 0 less 2 reads 358.
    const struct {
        float x, y, angle, speed;
    } expected[4] = {{10.0f - 0.38f, 12.0f - 2.0f, 358.0f, -1.875f},
                     {30.0f + 0.31f, 12.0f - 1.8f, 1.0f, -1.675f},
                     {12.0f - 0.27f, 32.0f - 1.5f, 358.5f, -1.375f},
                     {32.0f + 0.2f, 32.0f - 1.7f, 1.5f, -1.575f}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(f[2 * i], BLOCK_X + expected[i].x);
        EXPECT_FLOAT_EQ(f[2 * i + 1], BLOCK_Y + expected[i].y);
        EXPECT_FLOAT_EQ(angle[i], expected[i].angle);
        EXPECT_FLOAT_EQ(speed[i], expected[i].speed);
    }
    EXPECT_EQ(b->sprite.corner_colours[0][3], 247);
}

TEST_F(BreakableTest, ABlockThatFallsOutOfTheScreenEndsWithItsPlacementKept)
{
    restart();
    // An open row takes the place of the floor, so nothing stops the fall.
    bench.show_room("................................................................", {}, 0, 40);
    turn_solids_over_each_frame();
    Task* b = block(BLOCK_X, 300.0f);
    const TaskRef held(b);
    int frames = 0;
    while (held.alive() && frames < 100) {
        bench.step();
        frames++;
    }
    EXPECT_FALSE(held.alive());
    // Leaving the screen is not breaking: the placement's actions do not run, and it stays
    // spawnable so that the block can come again.
    EXPECT_EQ(game_flags[ACTION_FLAG], 0);
    EXPECT_EQ(bench.placement(0)->spawnable, 1);
}

TEST_F(BreakableTest, ItsRewardWaitsForAFlagBitOrAnOwnedSubWeaponElseItLeavesCoins)
{
    struct Case {
        const char* what;
        std::vector<int32_t> params;  // drop kind, value, flag, bit
        uint8_t flag_before;
        int owned;  // a sub-weapon item owned, 0 none
        int32_t pickup;  // the id of the pickups left, 0 none
        uint8_t flag_after;
    };
    // The bit is a mask, not an index: 2 added to a flag of 1 gives 3. A bit already set turns the
    // reward into coins, id 106. Ammunition for a sub-weapon not owned also becomes coins but
    // leaves the bit clear, so the reward is still to be had. Flag -1 and a flag past the table
    // give the drop and mark nothing.
    const Case cases[] = {
        {"the bit already set", {2, 1, REWARD_FLAG, 2}, 2, 0, 106, 2},
        {"another bit set", {2, 1, REWARD_FLAG, 2}, 1, 0, 105, 3},
        {"a sub-weapon's ammunition, not owned", {4, 3, REWARD_FLAG, 1}, 0, 0, 106, 0},
        {"a sub-weapon's ammunition, owned", {4, 3, REWARD_FLAG, 1}, 0, 9, 108, 1},
        {"no flag", {2, 1, -1, 1}, 0, 0, 105, 0},
        {"no flag and no drop", {0, 1, -1, 1}, 0, 0, 0, 0},
        {"a flag past the table", {2, 1, 5000, 1}, 0, 0, 105, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        floor();
        // Drops in the improved way keep the kind asked for, so the rules show.
        flag_words[1] |= DROP_FW1_IMPROVED;
        // Set after the restart and before the block is broken, as the choice of reward depends on
        // it.
        game_flags[REWARD_FLAG] = c.flag_before;
        if (c.owned)
            bench.own(c.owned);
        bench.own(GIM_BREAKABLE_ONE_BLOW_ITEM);
        std::vector<int32_t> params = c.params;
        // The cases name four parameters; the picture has to follow before block() adds the
        // sounds.
        params.push_back(0);
        block(BLOCK_X, BLOCK_Y, params);
        bench.step();
        blow(BLOCK_X, BLOCK_Y);
        bench.step(2);
        const std::vector<int32_t> ids = pickup_ids();
        if (c.pickup == 0) {
            EXPECT_TRUE(ids.empty());
        } else {
            ASSERT_FALSE(ids.empty());
            // A break may leave several pickups, and all of them must be of the one kind.
            for (int32_t id : ids)
                EXPECT_EQ(id, c.pickup);
        }
        EXPECT_EQ(game_flags[REWARD_FLAG], c.flag_after);
    }
}

// ---------------------------------------------------------------- pictures

struct BreakableDrawTest : BreakableTest {
    void SetUp() override
    {
        // Set before the base class starts the bench, because the pictures need a device to draw
        // on.
        options.device = true;
        BreakableTest::SetUp();
    }
};

TEST_F(BreakableDrawTest, TheIntactBlockIsItsPicturesFirstCellAtWholePixels)
{
    struct Case {
        int32_t picture;
        float u, v;
    };
    // Pictures lie ten to a row, 100 apart across and 40 apart down: 13 is the fourth of the
    // second row, at 300, 484. Numbers out of range go to the nearest end, 25 to the last picture,
    // 19, at 900, 484, and -2 to picture 0.
    const Case cases[] = {{0, 0, 444}, {7, 700, 444}, {13, 300, 484}, {25, 900, 484}, {-2, 0, 444}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        restart();
        floor();
        // A scroll of a fraction of a pixel must not show: the quad still starts at whole pixels.
        bench.scroll_to(0.3f, 0.0f);
        block(BLOCK_X, BLOCK_Y, {0, 0, -1, 0, c.picture});
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "01effect.png");
        ASSERT_EQ(d.quad_count(), 1u);
        const GpuVertex* q = d.quad(0);
        EXPECT_FLOAT_EQ(q[0].x, BLOCK_X);
        EXPECT_FLOAT_EQ(q[0].y, BLOCK_Y);
        // The quad is drawn 0.4 short of the 40 pixel cell and its texture corner starts 0.4
        // inside it.
        EXPECT_NEAR(q[2].x - q[0].x, 39.6f, 1e-3);
        EXPECT_NEAR(q[0].u * 256.0f, c.u + 0.4f, 1e-2);
        EXPECT_NEAR(q[0].v * 256.0f, c.v + 0.4f, 1e-2);
    }
}

TEST_F(BreakableDrawTest, ABrokenBlockDrawsSixTurnedFragments)
{
    Task* b = block(BLOCK_X, BLOCK_Y, {0, 0, -1, 0, 1});
    bench.step();
    bench.own(GIM_BREAKABLE_ONE_BLOW_ITEM);
    blow(BLOCK_X, BLOCK_Y);
    // One frame sets the fragments out and two move them, so the first, which spins by -2 a step,
    // stands at 356 degrees.
    bench.step(3);
    size_t quads = 0;
    for (const BenchDraw& d : bench.draws())
        quads += d.texture == "01effect.png" ? d.quad_count() : 0;
    // Four fragments are drawn by the block and two by its piece.
    EXPECT_EQ(quads, 6u);
    // Fragment 1: its cell (140, 444) of picture 1, turned about its centre.
    const BenchDraw* mine = nullptr;
    // Only the block's own draw has four quads, which tells it from the piece's.
    for (const BenchDraw& d : bench.draws())
        if (d.quad_count() == 4)
            mine = &d;
    ASSERT_NE(mine, nullptr);
    const GpuVertex* q = mine->quad(0);
    // Picture 1 starts at 100 and its broken cell follows the intact one 40 further on, hence 140
    // and the same inset of 0.4.
    EXPECT_NEAR(q[0].u * 256.0f, 140.4f, 1e-2);
    // The midpoint of two opposite corners is the centre of the quad however far it is turned, so
    // it can be compared with the stored centre directly.
    const float cx = (q[0].x + q[2].x) / 2.0f, cy = (q[0].y + q[2].y) / 2.0f;
    EXPECT_NEAR(cx, b->floats[GIM_BREAKABLE_FLOAT_CENTRES], 1e-3);
    EXPECT_NEAR(cy, b->floats[GIM_BREAKABLE_FLOAT_CENTRES + 1], 1e-3);
    EXPECT_LT(q[1].y, q[0].y) << "turned to 356 degrees, its right corner rises";
}

}  // namespace
