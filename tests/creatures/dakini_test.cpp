// The dakini: the cycle of steps, looks and the turn with its one draw, the
// flicker out by three draws in ten with its hidden counts and cells, the
// relocation (centres, candidate order, draws only for open candidates, the far
// ring, the fall-back), the flicker in, the boxes of state 0 only, the watched
// flag's two dispels (from its low 16 bits, none past the table), the payout and
// glow-copy fade of its defeat, and the draws.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/dakini.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "data/text.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/scriptdata.h"
#include "support/text_writer.h"

namespace {

constexpr float DAKINI_Y = 380.0f;  // its walking box ends at y + 60, on the floor at 440
// make() watches this flag unless told otherwise. Tests write its value straight into game_flags
// and must put it back to 0, or the next dakini made would be dispelled at once.
constexpr uint16_t WATCHED = 2221;

// The helpers control chance: to_the_look() jumps to the update that draws, and seed_giving()
// finds a state for several draws in a row, which the relocation needs.
struct DakiniTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(DAKINI_SET, 13, 40, 60, 13, 0, 120);
    }
    // p1 drop kind 12 (an orb), p2 life 2, p3 contact 4, p4 the drop's flag 5
    // (the orb's value), p5 the watched flag; defeated it sets flag 110.
    Task* make(float x, int32_t right, int32_t watched = WATCHED, float y = DAKINI_Y)
    {
        return bench.place({.type = 122,
                            .params = {right, DROP_ORB, 2, 4, 5, watched},
                            .actions = {{110, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // A generator state whose next draws give these values, in order.
    static uint32_t seed_giving(const std::vector<std::pair<int, int>>& draws)
    {
        // Candidate states are tried from 1 upward, and the first that yields the whole list is
        // returned as it was before its draws. The search leaves rng_state changed, so callers
        // must seed with the result afterwards. If nothing fits, the test is marked failed and 1
        // is returned.
        for (uint32_t s = 1; s < 2000000; s++) {
            rng_state = s;
            bool all = true;
            // Once one draw misses, the && skips the remaining ones, and the state is abandoned.
            for (const auto& [n, v] : draws)
                all = all && rng_below(n) == v;
            if (all)
                return s;
        }
        ADD_FAILURE() << "no such state";
        return 1;
    }
    // Updates until the cycle reaches step 9 at its end (cell 10 shown next).
    void to_the_look(Task* t, int r)
    {
        // Cell 9 is held for 30 updates, so a timer of 29 makes the next update the last of them,
        // the one that draws.
        t->work[DAKINI_WORK_STEP] = 9;
        t->anim_seq = 9;
        t->work[CREATURE_WORK_TIMER] = 29;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        bench.step();
    }
};

// One full cycle is 150 updates: cells 0 to 8 for 5 each (45), cell 9 for 30 (75), five looking
// cells for 5 each (100) and the last cell for 50 (150). It runs for both facings because the
// steps and the turn mirror each other.
TEST_F(DakiniTest, ItsCycleStepsFourTimesLooksAboutAndTurnsAfter150Frames)
{
    for (int32_t facing : {0, 1}) {
        SCOPED_TRACE(facing ? "facing right" : "facing left");
        Task* t = make(300, facing);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pause_mask, 2u);
        EXPECT_EQ(t->life, 2);
        // A draw of 0 is not one of the three that start the flicker, so the cycle plays to its
        // end.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 0)));
        const uint32_t before = rng_state;
        const float x = t->x;
        std::vector<std::pair<int, uint16_t>> changes;
        std::vector<float> moves;
        uint16_t cell = t->anim_seq;
        for (int n = 1; n <= 150; n++) {
            // The position before each update is kept so that only real moves are recorded: four
            // jumps of 4 pixels, which take it from 300 to 316 when it faces right.
            const float was = t->x;
            bench.step();
            if (t->anim_seq != cell)
                changes.push_back({n, cell = t->anim_seq});
            if (t->x != was)
                moves.push_back(t->x - was);
        }
        const std::vector<std::pair<int, uint16_t>> expected = {
            {5, 1},   {10, 2},  {15, 3},  {20, 4},  {25, 5},  {30, 6},  {35, 7},  {40, 8},  {45, 9},
            {75, 10}, {80, 11}, {85, 12}, {90, 11}, {95, 10}, {100, 11}, {150, 0}};
        EXPECT_EQ(changes, expected);
        const float step = facing ? 4.0f : -4.0f;
        EXPECT_EQ(moves, (std::vector<float>{step, step, step, step}));
        EXPECT_EQ(t->x, x + 4 * step);
        // The facing field holds 1 for right, like the placement's parameter, and right is the
        // mirrored orientation. After the turn both must show the side opposite to the start.
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], facing ? 0 : 1);
        EXPECT_EQ(t->orient, facing ? 0 : CREATURE_MIRROR);
        EXPECT_EQ(t->work[DAKINI_WORK_STEP], 0);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 1) << "one draw, at cell 9";
        task_kill(t);
    }
}

// Each of the ten values is forced in turn on a fresh dakini, so the odds are checked exactly and
// not by sampling.
TEST_F(DakiniTest, AtCellNineThreeDrawsInTenFlickerItOut)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(300, 0);
        ASSERT_NE(t, nullptr);
        bench.sounds.clear();
        to_the_look(t, r);
        EXPECT_EQ(t->anim_seq, 10);
        // The three values 2, 5 and 8 start the flicker, and the other seven go on with the cycle.
        const bool out = r == 2 || r == 5 || r == 8;
        EXPECT_EQ(t->state, out ? DAKINI_FLICKERING_OUT : DAKINI_PRESENT);
        if (out) {
            ASSERT_EQ(bench.sounds.size(), 1u);
            EXPECT_EQ(bench.sounds[0].id, 113);
            EXPECT_EQ(bench.sounds[0].volume, 1.0f);
            EXPECT_EQ(bench.sounds[0].pitch, 175.0f);
        } else {
            EXPECT_TRUE(bench.sounds.empty());
        }
        task_kill(t);
    }
}

TEST_F(DakiniTest, FlickeringOutItHidesByCountsOfSixThenFourThenEveryOtherUpdateAndRegistersNoBoxes)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    to_the_look(t, 2);
    ASSERT_EQ(t->state, DAKINI_FLICKERING_OUT);
    std::vector<int32_t> hidden;
    std::vector<uint16_t> cells;
    for (int n = 0; n < 30; n++) {
        // A box with damage 5 lies over the body on each update. That is more than its life of 2,
        // so a single registered body box would end it and show up below.
        weapon(t->x, t->y + 12, 40, 40, 5);
        bench.step();
        weapons_away();
        hidden.push_back(t->work[DAKINI_WORK_HIDDEN]);
        cells.push_back(t->anim_seq);
        EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
    }
    // Two updates in six are hidden, twice over (12 updates), then two in four, twice (8), then
    // every other one, five times (10), which makes the 30.
    EXPECT_EQ(hidden, (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0,
                                            0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
    // Cell 10 shows for only 4 updates here, because the update that started the flicker had
    // already shown it once. The next five cells get their full 5, and cell 9 comes with the
    // thirtieth update, when the state changes.
    EXPECT_EQ(cells, (std::vector<uint16_t>{10, 10, 10, 10, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 11,
                                            11, 11, 11, 11, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 9}));
    EXPECT_EQ(t->state, DAKINI_RELOCATING);
    EXPECT_EQ(t->life, 2) << "no blow lands while it flickers";
}

// Each case leaves at most one candidate open, so the second draw can be tied to it. The results
// fit a draw in 35 that must be below i times j: ring (1, 1) accepts 0 and refuses 1, while ring
// (5, 7) accepts even 34.
TEST_F(DakiniTest, ItRelocatesToAnOpenSpotOverFloorOnlyWhenTheDrawBeatsTheRing)
{
    // Centre 6 is (320, 240). Candidate (340, 220) is ring i = 1, j = 1; (460, 140)
    // is the far ring, i = 5, j = 7.
    const struct {
        // The floor cells are 10 pixels square and placed to carry the 60-high body at the spot:
        // row 26 begins at 260, which is 200 + 60, and row 18 at 180, which is 120 + 60.
        const char* name;
        int c0, r0;  // one floor cell under a single candidate; -1: none
        std::vector<std::pair<int, int>> draws;
        bool moves;
        float x, y;
        int draws_taken;
    } cases[] = {
        {"no open spot", -1, -1, {{10, 6}}, false, 0, 0, 1},
        {"the near spot, drawn 0", 35, 26, {{10, 6}, {35, 0}}, true, 340, 200, 2},
        {"the near spot, drawn 1", 35, 26, {{10, 6}, {35, 1}}, false, 0, 0, 2},
        {"the far spot, drawn 34", 48, 18, {{10, 6}, {35, 34}}, true, 460, 120, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole room is emptied first. Any floor left over would open more candidates, and
        // each open one takes a draw.
        std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
        if (c.c0 >= 0)
            fill(c.c0, c.r0, c.c0 + 1, c.r0 + 1);
        Task* t = bench.spawn(16, dakini_create, {.ints = {0, 0, 2, 4, 0, WATCHED}, .x = 300, .y = 380});
        ASSERT_NE(t, nullptr);
        obj_refresh_scroll(t);
        const uint32_t seed = seed_giving(c.draws);
        bench.seed(seed);
        dakini_relocate(t);
        // The centre costs one draw. A second is taken only if a candidate is open, so a closed
        // room must stop at 1.
        EXPECT_EQ(ObjectBench::rng_draws_between(seed, rng_state), c.draws_taken);
        EXPECT_EQ(t->x, c.moves ? c.x : 300.0f);
        // The final y is 20 above the place chosen: 220 gives 200 and 140 gives 120. When nothing
        // is chosen the old place is treated the same way, so 380 gives 360 while x stays at 300.
        EXPECT_EQ(t->y, c.moves ? c.y : 360.0f);
        task_kill(t);
    }
}

TEST_F(DakiniTest, AfterRelocatingItFacesByADrawAndFlickersBackInToItsCycle)
{
    for (int r : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "facing draw " << r);
        floor_only();
        Task* t = make(300, 0);
        ASSERT_NE(t, nullptr);
        to_the_look(t, 2);
        // Thirty updates are the full length of the flicker out, so it stands at the start of the
        // relocation.
        bench.step(30);
        ASSERT_EQ(t->state, DAKINI_RELOCATING);
        bench.sounds.clear();
        bench.seed(seed_giving({{10, 6}, {10, r}}));  // no open spot in the floor-only room's middle
        bench.step();
        EXPECT_EQ(t->state, DAKINI_FLICKERING_IN);
        // A facing draw of 1 turns it right and 0 turns it left, whatever it faced before.
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], r == 1 ? 1 : 0);
        EXPECT_EQ(t->orient, r == 1 ? CREATURE_MIRROR : 0);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{113});
        std::vector<int32_t> hidden;
        std::vector<uint16_t> cells;
        // Values are recorded after the step, so the last entry belongs to the update that settles
        // it back into its cycle. The cap of 100 ends the loop if that never happens.
        while (t->state == DAKINI_FLICKERING_IN && hidden.size() < 100) {
            bench.step();
            hidden.push_back(t->work[DAKINI_WORK_HIDDEN]);
            cells.push_back(t->anim_seq);
        }
        // The counter ran on through the relocation: the first step comes 4 updates in.
        ASSERT_EQ(hidden.size(), 4u + 5 * 5 + 50);
        // The flicker in runs the other way round from the flicker out: it starts with every other
        // update hidden and grows steadier.
        EXPECT_EQ(std::vector<int32_t>(hidden.begin(), hidden.begin() + 9),
                  (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 1, 0, 1}));
        // A count is hidden when it leaves 1 or 2 after division by four: 10 leaves 2 (hidden), 11
        // leaves 3 and 12 leaves 0 (shown), 13 and 14 leave 1 and 2 (hidden).
        EXPECT_EQ(std::vector<int32_t>(hidden.begin() + 9, hidden.begin() + 14),
                  (std::vector<int32_t>{1, 0, 0, 1, 1})) << "counts 10..14 by four";
        // The first change falls on the fourth update, index 3, and the others follow every 5. The
        // last cell starts at index 28 and is held for 50 updates, which gives the 79 in all.
        EXPECT_EQ(cells[3], 10);
        EXPECT_EQ(cells[8], 11);
        EXPECT_EQ(cells[13], 12);
        EXPECT_EQ(cells[18], 11);
        EXPECT_EQ(cells[23], 10);
        EXPECT_EQ(cells[28], 11);
        EXPECT_EQ(t->state, DAKINI_PRESENT);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->work[DAKINI_WORK_HIDDEN], 0);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], r == 1 ? 0 : 1) << "it turns as it settles";
        task_kill(t);
    }
}

// The lengths follow from the fades. Green loses 5 alpha an update, 255 / 5 = 51, and ends on the
// 52nd. Red takes 51 to turn red and 255 / 15 = 17 to fade, 68, and ends on the 69th.
TEST_F(DakiniTest, TheWatchedFlagAtOneFadesItGreenAmidFourGlowsAndAtTwoRedInAnAura)
{
    const struct {
        const char* name;
        int32_t watched;
        uint8_t value;
        int32_t state;
        int lives;  // updates from the one that sees the flag, which fades already
        size_t glows, auras, calls;
    } cases[] = {
        {"1", WATCHED, 1, DAKINI_DISPELLED_GREEN, 52, 4, 0, 4},
        {"2", WATCHED, 2, DAKINI_DISPELLED_RED, 69, 1, 1, 0},
        {"2 through the low 16 bits", 0x30000 + WATCHED, 2, DAKINI_DISPELLED_RED, 69, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, 0, c.watched);
        ASSERT_NE(t, nullptr);
        bench.step(3);
        game_flags[WATCHED] = c.value;
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(t->state, c.state);
        // With both hooks gone, blows no longer reach it and the fade cannot be interrupted.
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        // The update above that saw the flag already took the first fade step, so it is added to
        // those counted until the end.
        const int lived = 1 + frames_until_end(t, 200);
        EXPECT_EQ(lived, c.lives);
        EXPECT_EQ(count(fx_flying_glow_create), c.glows);
        EXPECT_EQ(count(fx_parent_aura_create), c.auras);
        size_t calls = 0;
        for (const BenchSound& sound : bench.sounds)
            if (sound.id == 115) {
                calls++;
                EXPECT_EQ(sound.volume, 1.0f);
                EXPECT_EQ(sound.pitch, 325.0f);
            }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(flag(110), 0) << "it ends with its life: no actions";
        // The effects outlive the creature that made them. They are removed here so that the next
        // case counts only its own.
        for (TaskFn fn : {fx_flying_glow_create, fx_parent_aura_create})
            for (Task* e : ObjectBench::made_by(fn))
                task_kill(e);
        game_flags[WATCHED] = 0;
    }
}

// Two dakinis watch neighbouring flags, so both fades run side by side in the same updates and can
// be compared step by step.
TEST_F(DakiniTest, TheGreenFadeGainsFiveGreenAndLosesFiveAlphaAndTheRedOneTurnsRedThenFades)
{
    Task* green = make(100, 0, WATCHED);
    Task* red = make(400, 0, WATCHED + 1);
    ASSERT_NE(green, nullptr);
    ASSERT_NE(red, nullptr);
    game_flags[WATCHED] = 1;
    game_flags[WATCHED + 1] = 2;
    bench.step();  // both see their flag and take their first step at once
    for (int n = 1; n <= 50; n++) {
        bench.step();
        // The step before the loop counts as the first, hence n + 1: at n = 50 green has had 51
        // steps, which is 255 green and 0 alpha.
        EXPECT_EQ(colour(green)[1], 5 * (n + 1));
        EXPECT_EQ(colour(green)[3], 255 - 5 * (n + 1));
        EXPECT_EQ(colour(red)[0], 5 * (n + 1));
        EXPECT_EQ(colour(red)[3], 255);
        // The green one has made its four glows by now, so the fifth, one update later, can only
        // come from the red one.
        if (n == 29)
            EXPECT_EQ(count(fx_flying_glow_create), 4u);
        if (n == 30)
            EXPECT_EQ(count(fx_flying_glow_create), 5u) << "the red one's glow at counter 30";
    }
    bench.step();
    // Red is full after 51 steps. Only then does the alpha start to fall, by 15 at a time.
    EXPECT_EQ(colour(red)[3], 240);
}

TEST_F(DakiniTest, AtOneTheWatchedFlagLogsItsMessageOnceUnlessASaveIsBeingRestored)
{
    // Text 6 links flag 2221 to message 41 (its last line is not searched).
    std::vector<TextCodes> texts(7);
    // Because the last line is skipped by the search, a dummy line of zeros has to follow the real
    // pair, or the pair itself would not be found.
    texts[6] = text_join_lines({text_number_list({WATCHED, 41}), text_number_list({0, 0})});
    std::vector<uint8_t> bytes = text_table_bytes(texts);
    std::vector<uint16_t> image(bytes.size() / 2);
    // The table is read as 16-bit words with the high byte first, so the bytes 0x08 and 0xAD join
    // to 0x08AD, which is 2221.
    for (size_t i = 0; i < image.size(); i++)
        image[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    ASSERT_TRUE(text_index_entries(image.data(), uint32_t(bytes.size()), &text_base_table.count,
                                   &text_base_table.entries, "test"));
    scriptdata_log_alloc();
    for (bool restoring : {false, true}) {
        SCOPED_TRACE(restoring ? "restoring" : "playing");
        message_log_count = 0;
        flag_words[1] = restoring ? FW1_RESTORING : 0;
        Task* t = make(300, 0);
        ASSERT_NE(t, nullptr);
        game_flags[WATCHED] = 1;
        // Five updates, though the first already sees the flag: a message logged on each update of
        // the fade would bring the count to more than 1.
        bench.step(5);
        EXPECT_EQ(t->state, DAKINI_DISPELLED_GREEN);
        EXPECT_EQ(message_log_count, restoring ? 0 : 1);
        if (!restoring)
            EXPECT_EQ(message_log_ids[0], 41);
        task_kill(t);
        game_flags[WATCHED] = 0;
    }
    flag_words[1] = 0;
    // The table's entries point into the local image, which is gone after the return, so the
    // shared table must be emptied.
    text_base_table = TextTable{};  // the image is this test's
}

TEST_F(DakiniTest, AFlagIndexPastTheTableReadsZero)
{
    // An index of 5000 is outside the table. It must count as a flag at 0, so the dakini simply
    // goes on with its cycle.
    Task* t = make(300, 0, 5000);
    ASSERT_NE(t, nullptr);
    bench.step(10);
    EXPECT_EQ(t->state, DAKINI_PRESENT);
}

// Unlike a dispelled dakini, which ends with no actions run, a defeated one sets its flag and
// leaves its item. Life 2 takes two blows of 1, and the first only flashes.
TEST_F(DakiniTest, DefeatedItDropsItsItemReleasesItsSlotAndFadesWithItsGlowCopyOver26Updates)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    weapon(t->x, t->y + 12, 40, 40, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(colour(t)[0], 255);
    bench.step(20);
    weapon(t->x, t->y + 12, 40, 40, 1);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, DAKINI_DEFEATED);
    EXPECT_EQ(t->work[DAKINI_WORK_HIDDEN], 255) << "not drawn in the frame of the defeat";
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
    bench.sounds.clear();
    // The glow copy loses 10 alpha an update: 25 updates leave 255 - 250 = 5, and the 26th uses
    // that up and ends it.
    EXPECT_EQ(frames_until_end(t, 100), 26);
    EXPECT_EQ(flag(110), 1);
    ASSERT_EQ(count(drop_pickup_create), 1u);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{8});
}

struct DakiniDrawTest : DakiniTest {
    DakiniDrawTest() { with_device = true; }
};

TEST_F(DakiniDrawTest, ItDrawsEightPixelsLowNothingWhileHiddenAndDefeatedAnAdditiveGrowingCopy)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    bench.step();
    auto draws = sheet_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->blend, 2);
    EXPECT_EQ(draws[0]->quad(0)[0].y, DAKINI_Y + 8.0f);
    // The cycle does not clear this field by itself, so it has to be reset by hand before the
    // defeat is drawn.
    t->work[DAKINI_WORK_HIDDEN] = 1;
    bench.step();
    EXPECT_TRUE(sheet_draws().empty());
    t->work[DAKINI_WORK_HIDDEN] = 0;
    weapon(t->x, t->y + 12, 40, 40, 5);
    bench.step();
    weapons_away();
    bench.step(4);
    draws = sheet_draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->blend, 2);
    EXPECT_EQ(draws[1]->blend, 4);
    const GpuVertex* body = draws[0]->quad(0);
    const GpuVertex* copy = draws[1]->quad(0);
    // After four updates the scale is 1.16, so the 40 by 60 cell is drawn as 46.4 by 69.6. The
    // copy has 215 alpha left and the body 195.
    const float s = 1.0f + 0.04f * 4;
    EXPECT_EQ(copy[0].colour >> 24, uint32_t(255 - 10 * 4));
    EXPECT_EQ(body[0].colour >> 24, uint32_t(255 - 15 * 4));
    EXPECT_NEAR(copy[2].x - copy[0].x, 40.0f * s, 0.6);
    EXPECT_NEAR(copy[2].y - copy[0].y, 60.0f * s, 0.6);
    // The copy grows about its centre, so its left edge moves out by half the gain: (40 - 46.4) /
    // 2 = -3.2. Vertically that is -4.8, and the body's extra 8 makes it -12.8.
    EXPECT_NEAR(copy[0].x - body[0].x, (40.0f - 40.0f * s) / 2.0f, 0.6);
    // The copy's offset is from the position; the body's is 8 lower.
    EXPECT_NEAR(copy[0].y - body[0].y, (60.0f - 60.0f * s) / 2.0f - 8.0f, 0.6);
}

}  // namespace
