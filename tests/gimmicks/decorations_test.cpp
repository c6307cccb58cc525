// The animated decoration (type 163), the picture (type 176) and the static
// sprite (type 114) on the object bench: how they start from their flags and
// their place on the screen, their runs and progress flags, the part boxes, the
// dust, the picture's cells and boxes, and what they draw.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "effects/fx.h"
#include "gimmicks/decorations.h"
#include "gimmicks/gimmick.h"
#include "gimmicks/zones_env.h"
#include "render/anim.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/slot.h"

namespace {

// The first action's flag is the trigger the tests write. The second is set when a forward run
// ends and the third when a backward run ends. PROGRESS matters only to a test that passes it as
// p9.
constexpr uint16_t TRIGGER_FLAG = 400, SECOND_FLAG = 401, THIRD_FLAG = 402, PROGRESS = 410;
const PlacementFlagOp TRIGGER = {TRIGGER_FLAG, FLAG_OP_SET, 1};
const PlacementFlagOp SECOND = {SECOND_FLAG, FLAG_OP_SET, 1};
const PlacementFlagOp THIRD = {THIRD_FLAG, FLAG_OP_SET, 1};

struct DecorationTest : ZonesTest {
    // Set 118: forward three keys of one 20 x 20 part, backward two; each key
    // held one frame, so every key takes two updates.
    void SetUp() override
    {
        ZonesTest::SetUp();
        deco_set();
    }
    // Kept apart from SetUp because a test that calls restart() has to load set 118 again before
    // it places a decoration.
    void deco_set()
    {
        MddFileDesc desc;
        desc.cells = {{0, 0, 20, 20, {}}, {20, 0, 40, 20, {}}};
        desc.sequences = {
            {false, {{1, 0, {{0, 0, 10, 10, 0}}}, {1, 0, {{0, 0, 20, 10, 0}}}, {1, 0, {{1, 0, 30, 10, 0}}}}},
            {false, {{1, 0, {{1, 0, 30, 10, 0}}}, {1, 0, {{0, 0, 10, 10, 0}}}}},
        };
        bench.anim_set(118, desc);
    }
    // p0..p22: default plain, on set 118, no fade, progress flag p9.
    static std::vector<int32_t> params(std::initializer_list<std::pair<int, int32_t>> set)
    {
        std::vector<int32_t> p(23, 0);
        p[9] = -1;
        // p10 to p17 hold key counts at which the progress flag changes. Zero is a real count,
        // meaning the start of a run, so unused entries need -1.
        for (int i = 10; i <= 17; i++)
            p[i] = -1;
        for (auto [i, v] : set)
            p[size_t(i)] = v;
        return p;
    }
    // The default x of 700 is off screen, so the decoration goes straight to waiting. Tests of the
    // fade pass 300 to start it on screen, where it has to appear first.
    Task* decoration(std::vector<int32_t> p, float x = 700, float y = 100,
                     std::vector<PlacementFlagOp> conds = {})
    {
        return bench.place({.type = 163, .params = p, .conds = conds, .actions = {TRIGGER, SECOND, THIRD},
                            .x = x, .y = y});
    }
    static AnimInstance* anim(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[0]); }
    // Corner 0 is read for the whole sprite: byte 3 is its alpha, and byte 0 below serves as the
    // sample of its colour.
    static uint8_t alpha(const Task* t) { return t->sprite.corner_colours[0][3]; }
    static uint8_t colour(const Task* t) { return t->sprite.corner_colours[0][0]; }
};

TEST_F(DecorationTest, AnimationSetFollowsP3InItsRanges)
{
    // The rows sit on the edges of each range. The set is p3 + 118 for 0 and 1, + 136 for 2 to 17,
    // + 148 for 18 to 51 and + 171 for 52 to 71, so 17 gives 153 and 18 gives 166. From 72 on, p22
    // names the set itself.
    const struct {
        int32_t p3, p22;
        uint16_t set;
    } cases[] = {{0, 0, 118}, {1, 0, 119}, {2, 0, 138}, {17, 0, 153}, {18, 0, 166}, {51, 0, 199},
                 {52, 0, 223}, {71, 0, 242}, {72, 250, 250}, {90, 7, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(gim_decoration_anim_set(c.p3, c.p22), c.set) << c.p3;
}

TEST_F(DecorationTest, StartsFromItsFlagsAndItsPlaceOnTheScreen)
{
    // On screen the state is APPEARING and the wait that comes after it is held in the work slot;
    // off screen both are the same wait.
    const struct {
        const char* name;
        bool done;
        float x;
        int32_t state, wait;
        uint16_t sequence;
    } cases[] = {
        {"on screen, not done", false, 300, GIM_DECO_APPEARING, GIM_DECO_WAIT_FORWARD, 0},
        {"on screen, done", true, 300, GIM_DECO_APPEARING, GIM_DECO_WAIT_BACKWARD, 1},
        {"off screen, not done", false, 700, GIM_DECO_WAIT_FORWARD, GIM_DECO_WAIT_FORWARD, 0},
        {"off screen, done", true, 700, GIM_DECO_WAIT_BACKWARD, GIM_DECO_WAIT_BACKWARD, 1},
        {"on the left edge counts as off", false, 0, GIM_DECO_WAIT_FORWARD, GIM_DECO_WAIT_FORWARD, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        deco_set();
        // Written before the decoration is made, because the state and sequence are checked with
        // no update in between.
        game_flags[TRIGGER_FLAG] = c.done ? 1 : 0;
        Task* t = decoration(params({{5, 1}}), c.x);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->work[GIM_DECO_WORK_NEXT_WAIT], c.wait);
        EXPECT_EQ(anim(t)->sequence, c.sequence);
        EXPECT_EQ(anim(t)->key, 0);
    }
}

TEST_F(DecorationTest, ForwardAndBackwardRunsMarkProgressApplyActionsAndHurtOnlyForward)
{
    // Entry p10 + n holds the number of finished keys at which the progress flag becomes n + 1. So
    // p11 = 2 writes 2 after two keys, p12 = 3 writes 3 after three, and p14 = 0 writes 5 as the
    // backward run starts. Entries left at -1 never write, so 4 is skipped.
    Task* t = decoration(params({{7, 3}, {9, PROGRESS}, {10, 0}, {11, 2}, {12, 3}, {14, 0}, {15, 1}}));
    ASSERT_EQ(t->state, GIM_DECO_WAIT_FORWARD);
    bench.step();
    EXPECT_EQ(t->post_update_fn, nullptr);

    game_flags[TRIGGER_FLAG] = 1;
    bench.step();
    EXPECT_EQ(t->state, GIM_DECO_PLAYING);
    EXPECT_EQ(game_flags[PROGRESS], 1) << "p10 = 0: at the start";
    EXPECT_EQ(t->after_hit_fn, gim_hit_clink);
    bench.step();
    const std::vector<HitBox> targets = boxes_of(HITBOX_WEAPON_TARGET, t);
    const std::vector<HitBox> attacks = boxes_of(HITBOX_CREATURE_ATTACK, t);
    ASSERT_EQ(targets.size(), 1u);
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].value, 3);
    EXPECT_EQ(targets[0].value, 1);
    EXPECT_EQ(targets[0].width, 20.0f);

    std::vector<int> progress;
    // The run lasts six updates after the one that starts it, and one of those has passed, so five
    // values are collected. The cap of 20 keeps a run that never ends from hanging the test.
    while (t->state == GIM_DECO_PLAYING && progress.size() < 20) {
        bench.step();
        progress.push_back(game_flags[PROGRESS]);
    }
    EXPECT_EQ(progress, (std::vector<int>{1, 1, 2, 2, 3})) << "keys 1 and 2 complete, then key 3 ends the run";
    EXPECT_EQ(t->state, GIM_DECO_WAIT_BACKWARD);
    EXPECT_EQ(game_flags[SECOND_FLAG], 1);
    EXPECT_EQ(game_flags[THIRD_FLAG], 0);
    EXPECT_EQ(anim(t)->sequence, 1);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    bench.step();
    EXPECT_TRUE(boxes_of(HITBOX_CREATURE_ATTACK, t).empty());

    game_flags[TRIGGER_FLAG] = 0;
    bench.step();
    EXPECT_EQ(t->state, GIM_DECO_PLAYING);
    EXPECT_EQ(game_flags[PROGRESS], 5);
    EXPECT_EQ(t->post_update_fn, nullptr) << "p8 = 0: harmless backward";
    bench.step();
    EXPECT_EQ(game_flags[PROGRESS], 5);
    bench.step();
    EXPECT_EQ(game_flags[PROGRESS], 6) << "p15 = 1";
    // Two keys of two updates each make four after the start; two were taken above, so these
    // finish the run.
    bench.step(2);
    EXPECT_EQ(t->state, GIM_DECO_WAIT_FORWARD);
    EXPECT_EQ(game_flags[THIRD_FLAG], 1);
    EXPECT_EQ(anim(t)->sequence, 0);
}

TEST_F(DecorationTest, ProgressFlagOutsideTheTableIsLeftAlone)
{
    Task* t = decoration(params({{9, 5000}, {10, 0}}));
    game_flags[TRIGGER_FLAG] = 1;
    bench.step();
    EXPECT_EQ(t->state, GIM_DECO_PLAYING);
    // 5000 & 0xFFF is 904, the flag that would change if the index were masked to twelve bits.
    EXPECT_EQ(game_flags[5000 & 0xFFF], 0) << "no wrap into the table";
}

TEST_F(DecorationTest, FadesInOnScreenAndFadesOutWhenItsConditionsFail)
{
    Task* t = decoration(params({{4, 1}, {5, 1}}), 300, 100, {{420, FLAG_OP_EQ, 0}});
    EXPECT_EQ(alpha(t), 0);
    // Alpha rises by 5 a frame, so 50 frames give 250. The 51st reaches 255 and the 52nd moves on
    // to the wait.
    bench.step(50);
    EXPECT_EQ(t->state, GIM_DECO_APPEARING);
    EXPECT_EQ(alpha(t), 250);
    bench.step(2);
    EXPECT_EQ(t->state, GIM_DECO_WAIT_FORWARD) << "black already: the colour has nothing to drop";

    game_flags[420] = 1;
    // The update that finds the condition failing only changes the state; alpha is still 255 when
    // the count below begins.
    bench.step();
    EXPECT_EQ(t->state, GIM_DECO_LEAVING);
    const int frames = bench.frames_until_end(t, 100);
    EXPECT_EQ(frames, 51) << "alpha 255 down by 5";
    EXPECT_EQ(bench.placement(0)->spawnable, 1) << "its slot is released, not spent";
}

TEST_F(DecorationTest, WhiteStartDropsItsColourAfterTheFadeAndDarkenedLeavingBrightensFirst)
{
    Task* t = decoration(params({{4, 5}, {5, 5}}), 300, 100, {{420, FLAG_OP_EQ, 0}});
    // Alpha and colour change one after the other: 51 frames up to 255, then 51 frames of colour
    // down to 0, and one more update to enter the wait.
    bench.step(51);
    EXPECT_EQ(alpha(t), 255);
    EXPECT_EQ(colour(t), 255);
    bench.step(51);
    EXPECT_EQ(colour(t), 0);
    EXPECT_EQ(t->state, GIM_DECO_APPEARING);
    bench.step();
    EXPECT_EQ(t->state, GIM_DECO_WAIT_FORWARD);

    game_flags[420] = 1;
    bench.step(2);
    EXPECT_EQ(t->anim_seq, 1) << "subtractive colour";
    EXPECT_EQ(colour(t), 15);
    EXPECT_EQ(alpha(t), 255);
    // The first of the two updates above changed the state and the second brought the colour to
    // 15. It climbs by 15 a frame, so the remaining 240 take 16 frames, and only then does alpha
    // fall, in 51.
    EXPECT_EQ(bench.frames_until_end(t, 200), 16 + 51);
}

TEST_F(DecorationTest, DustFallsEverySixthFrameOnRollsOfTwoAndSix)
{
    const struct {
        int roll;
        int clouds;
    } cases[] = {{2, 1}, {6, 1}, {3, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roll);
        restart();
        deco_set();
        Task* t = decoration(params({{6, 1}}));
        game_flags[TRIGGER_FLAG] = 1;
        bench.step();
        ASSERT_EQ(t->state, GIM_DECO_PLAYING);
        // Seeded once the run is under way, so that numbers drawn while placing or starting cannot
        // shift the roll. The run itself is only six updates long, which leaves room for a single
        // roll.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.roll)));
        bench.step(5);
        EXPECT_EQ(ObjectBench::count_made_by(fx_dust_cloud_create), 0);
        bench.step();
        EXPECT_EQ(ObjectBench::count_made_by(fx_dust_cloud_create), c.clouds) << "the sixth frame of the run";
    }
}

TEST_F(DecorationTest, DrawsItsPartsWithTheChosenColourStageAndBlend)
{
    // Set before restart() so that the fresh bench starts with it; the animation set is then
    // loaded again.
    options.device = true;
    restart();
    deco_set();
    // Made off screen it keeps its darkened look (on screen the appearing ends it).
    Task* t = decoration(params({{4, 2}, {18, 1}, {19, 5}, {20, 7}}), 700, 100);
    bench.scroll_to(400, 0);
    bench.step();
    ASSERT_EQ(t->anim_seq, 1);
    const std::vector<BenchDraw>& d = bench.draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].texture, "map00_1.png");
    EXPECT_EQ(d[0].stage, 4) << "subtractive";
    EXPECT_EQ(d[0].blend, 4) << "additive";
    // Scrolled by 400, x 700 lies at 300 on the screen. Adding the part's 10 and p19 = 5, less
    // half the 20 pixel width, gives a left edge of 305; with p20 = 7 the top is 107.
    EXPECT_EQ(d[0].quad(0)[0].x, 300 + 10 + 5 - 10);
    EXPECT_EQ(d[0].quad(0)[0].y, 100 + 10 + 7 - 10);
}

TEST_F(DecorationTest, ADriftingArenaCarriesItAndDropsItOutsideItsWindow)
{
    Task* t = decoration(params({}), 300, 100);
    // The drift is added on each update: 300 becomes 100, then -500 after three more. The next
    // would be -700, outside the window, so the task ends there.
    arena_drift = {-200.0f, 0.0f};
    bench.step();
    EXPECT_EQ(t->x, 100.0f);
    bench.step(3);
    EXPECT_EQ(t->x, -500.0f);
    EXPECT_EQ(bench.frames_until_end(t, 3), 1) << "past -640";
    EXPECT_EQ(bench.placement(0)->spawnable, 1);
    // The drift is a global, so it is put back to zero here and not left to carry other tests'
    // objects along.
    arena_drift = {0.0f, 0.0f};
}

// ---------------------------------------------------------------- picture

struct PictureTest : ZonesTest {
    // 3 x 2 cells, 4 frames, a step every 2 updates, damage 5, sounds 40 and 41.
    Task* picture(float x, float y, int32_t damage = 5)
    {
        return bench.place({.type = 176,
                            .params = {3, 2, 4, 1, 7, 100, 200, 0, damage, 40, 41},
                            .actions = {TRIGGER},
                            .x = x,
                            .y = y});
    }
    static uint8_t cell(const Task* t)
    {
        // Grid cells are 10 pixels wide, so a picture at 300, 100 is looked up at column 30, row
        // 10. Only its top left cell is read.
        return coll_dyngrid_cell(int32_t(t->floats[GIM_PICTURE_FLOAT_SCREEN_X]) / 10,
                                 int32_t(t->floats[GIM_PICTURE_FLOAT_SCREEN_Y]) / 10);
    }
};

TEST_F(PictureTest, StartsFromItsPlaceAndFlagsAndWritesCellsOnlyWhenMadeOffScreen)
{
    // Solid means the last of the four frames, 3, at depth 9 above the base; open means frame 0 at
    // depth 1. A picture made on screen starts open even when its flag is set, and closes from
    // there.
    const struct {
        const char* name;
        bool done;
        float x;
        int32_t state;
        uint16_t frame;
        int32_t depth_above;
        uint8_t cell_after_first_update;
        int32_t state_after_first_update;
    } cases[] = {
        {"off screen, done", true, 700, GIM_PICTURE_SOLID, 3, 9, 128, GIM_PICTURE_SOLID},
        {"off screen, open", false, 700, GIM_PICTURE_OPEN, 0, 1, 0, GIM_PICTURE_OPEN},
        {"on screen, done: closes at once", true, 300, GIM_PICTURE_OPEN, 0, 1, 0, GIM_PICTURE_CLOSING},
        {"on screen, open", false, 300, GIM_PICTURE_OPEN, 0, 1, 0, GIM_PICTURE_OPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        game_flags[TRIGGER_FLAG] = c.done ? 1 : 0;
        Task* t = picture(c.x, 100);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->anim_seq, c.frame);
        EXPECT_EQ(t->depth, object_depth_base + c.depth_above);
        EXPECT_EQ(t->pause_mask, 3u);
        // A cell already marked shows whether the picture cleared it.
        coll_dyngrid_fill(t->floats[GIM_PICTURE_FLOAT_SCREEN_X], t->floats[GIM_PICTURE_FLOAT_SCREEN_Y], 3, 2, 7);
        bench.step();
        // The two rows at x 700 expect the 7 to be overwritten, with 128 for solid or 0 for open.
        // The rows at 300 expect it untouched.
        const uint8_t expected = c.x == 700 ? c.cell_after_first_update : 7;
        EXPECT_EQ(cell(t), expected);
        EXPECT_EQ(t->state, c.state_after_first_update);
    }
}

TEST_F(PictureTest, ClosesAFramePerStepBecomesSolidOnItsLastAndOpensBack)
{
    Task* t = picture(300, 100);
    bench.step();
    game_flags[TRIGGER_FLAG] = 1;
    bench.step();
    EXPECT_EQ(t->state, GIM_PICTURE_CLOSING);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{40});
    std::vector<int> frames;
    // Three steps of two updates each lead from frame 0 to frame 3. The cells stay clear through
    // the first five updates and turn to 128 only with the last frame.
    for (int i = 0; i < 6; i++) {
        bench.step();
        frames.push_back(t->anim_seq);
        if (i < 5) {
            EXPECT_EQ(t->state, GIM_PICTURE_CLOSING) << i;
            EXPECT_EQ(cell(t), 0) << i;
            ASSERT_EQ(boxes_of(HITBOX_CONTACT_DAMAGE, t).size(), 1u) << i;
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(t->state, GIM_PICTURE_SOLID);
    EXPECT_EQ(t->depth, object_depth_base + 9);
    EXPECT_EQ(cell(t), 128);
    bench.step();
    const std::vector<HitBox> target = boxes_of(HITBOX_WEAPON_TARGET, t);
    ASSERT_EQ(target.size(), 1u);
    // One less than the 30 pixels that three cells cover, while the height is the full 20 of two
    // cells.
    EXPECT_EQ(target[0].width, 29.0f);
    EXPECT_EQ(target[0].height, 20.0f);
    EXPECT_TRUE(boxes_of(HITBOX_CONTACT_DAMAGE, t).empty()) << "only while closing";

    game_flags[TRIGGER_FLAG] = 0;
    bench.step();
    EXPECT_EQ(t->state, GIM_PICTURE_OPENING);
    // Opening frees the cells on its first update, with frame 3 still showing, whereas closing
    // fills them only at its end.
    EXPECT_EQ(cell(t), 0) << "cleared as opening starts";
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{40, 41}));
    EXPECT_TRUE(boxes_of(HITBOX_WEAPON_TARGET, t).empty());
    frames.clear();
    for (int i = 0; i < 6; i++) {
        bench.step();
        frames.push_back(t->anim_seq);
    }
    EXPECT_EQ(frames, (std::vector<int>{3, 2, 2, 1, 1, 0}));
    EXPECT_EQ(t->state, GIM_PICTURE_OPEN);
}

TEST_F(PictureTest, ClosingBoxesAndTheStruckSound)
{
    game_flags[TRIGGER_FLAG] = 1;
    Task* t = picture(300, 100);
    // The first update turns the open picture to closing; the boxes are read after the second.
    bench.step(2);
    const std::vector<HitBox> hurt = boxes_of(HITBOX_CONTACT_DAMAGE, t);
    ASSERT_EQ(hurt.size(), 1u);
    // The damage box spans pixels 10 to 21 from the target box's left edge, so it is inset from
    // the picture's sides.
    EXPECT_EQ(hurt[0].x, boxes_of(HITBOX_WEAPON_TARGET, t)[0].x + 10.0f);
    EXPECT_EQ(hurt[0].width, 11.0f);
    EXPECT_EQ(hurt[0].value, 5);

    bench.sounds.clear();
    // The struck sound needs both a hit and damage above zero. The handler returns true in all
    // three cases, so its result does not tell them apart.
    const struct {
        int32_t attack_hit, damage;
        bool sound;
    } hits[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const auto& h : hits) {
        bench.sounds.clear();
        t->attack_hit = h.attack_hit;
        t->damage = h.damage;
        EXPECT_TRUE(gim_picture_hit(t));
        EXPECT_EQ(bench.sound_ids(), h.sound ? std::vector<int>{7} : std::vector<int>{});
    }
}

TEST_F(PictureTest, DrawsItsFrameCutFromTheStrip)
{
    options.device = true;
    restart();
    Task* t = picture(300, 100);
    // An open picture with its trigger clear does not advance, so the frame set by hand is still 2
    // when the update draws it.
    t->anim_seq = 2;
    bench.step();
    const std::vector<BenchDraw>& d = bench.draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].texture, "01effect.png") << "texture 7";
    EXPECT_EQ(d[0].quad(0)[0].x, 300.0f);
    EXPECT_EQ(d[0].quad(0)[0].y, 100.0f);
    EXPECT_NEAR(d[0].quad(0)[2].x - d[0].quad(0)[0].x, 30.0f, 0.5f);
}

TEST_F(PictureTest, StaticSpriteHoldsItsSlotWithoutUpdateOrDraw)
{
    options.device = true;
    restart();
    Task* t = bench.place({.type = 114, .x = 300, .y = 100});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->update_fn, nullptr);
    EXPECT_EQ(t->draw_fn, nullptr);
    EXPECT_EQ(t->depth, object_depth_base + 6);
    bench.step(3);
    EXPECT_TRUE(bench.draws().empty());
    // With no update function it never ends itself, and it goes on holding one screen slot after
    // three frames.
    EXPECT_EQ(ObjectBench::screen_slots_in_use(), 1);
}

}  // namespace
