// The pulse trigger (164) and the quake (199) with its task and falling rocks
// on the object bench: when they shake, what they play and apply, the quake's
// cycle and its hold under the menu, where rocks break off and how they fall.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/maths.h"
#include "gimmicks/quake.h"
#include "render/fade.h"
#include "support/object_bench.h"
#include "world/flags.h"

namespace {

// The pulse runs while the first flag is 0. Its action adds 1 to the second, so that flag's value
// tells how many times the actions were applied.
constexpr uint16_t HOLD_FLAG = 600, ACTION_FLAG = 601;

// Places the two triggers on the bench and reads back the shake tasks they start. Shakes are
// inspected through their creator function, because the objects under test keep no link to them
// that the tests use.
struct QuakeTest : ObjectBenchTest {
    // The shakes started so far, oldest first: duration, amplitude, scroll-proof.
    static std::vector<std::vector<int32_t>> shakes()
    {
        std::vector<std::vector<int32_t>> out;
        for (Task* s : ObjectBench::made_by(fade_shake_create))
            out.push_back({s->ints[0], s->ints[1], s->ints[2]});
        return out;
    }
    // Picks the shake with the highest serial rather than relying on list order, since a quake
    // starts a tremor first and its main shake later. Returns null when there is no shake.
    static Task* newest_shake()
    {
        std::vector<Task*> all = ObjectBench::made_by(fade_shake_create);
        Task* best = nullptr;
        for (Task* s : all)
            if (!best || s->serial > best->serial)
                best = s;
        return best;
    }
    // Pads the parameters with zeros to 13, so a test lists only the leading ones it cares about.
    Task* pulse(std::vector<int32_t> p)
    {
        p.resize(13, 0);
        return bench.place({.type = 164,
                            .params = p,
                            .conds = {{HOLD_FLAG, FLAG_OP_EQ, 0}},
                            .actions = {{ACTION_FLAG, FLAG_OP_ADD, 1}}});
    }
    // Returns the quake task and not the placed object, which ends after one frame. The result is
    // null unless exactly one quake task exists, so an earlier quake must be gone before a test
    // asks for a new one.
    Task* quake(int32_t flag, int32_t value)
    {
        bench.place({.type = 199, .params = {flag, value}});
        return ObjectBench::count_made_by(gim_quake_create) == 1 ? ObjectBench::only(gim_quake_create) : nullptr;
    }
    // Ceilings three cells deep at rows 0, 17 and 33, a floor at row 46: every
    // scan start finds a rock place.
    void caverns()
    {
        std::string picture = "\n";
        for (int row = 0; row < 48; row++) {
            const bool solid = row <= 2 || (row >= 17 && row <= 19) || (row >= 33 && row <= 35) || row >= 46;
            picture += std::string(64, solid ? '#' : '.') + "\n";
        }
        bench.show_room(picture.c_str());
    }
};

// ---------------------------------------------------------------- pulse

TEST_F(QuakeTest, PulseShakesAlongItsAxesAfterItsHoldAndAppliesItsActionsAfterTheShake)
{
    const struct {
        int32_t axes, hold;
        float fx, fy;
    } cases[] = {{0, 0, 1, 1}, {1, 3, 0, 1}, {2, 1, 1, 0}, {-5, 0, 1, 0}};
    // Axes 0 shakes both ways, 1 only vertically, 2 only horizontally, and the out-of-range -5
    // acts like 2. The hold also varies, so each case checks the delay as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axes);
        bench.stop();
        ASSERT_TRUE(bench.start());
        // The third value is the shake's duration, 2, and the fifth is the sound, 9. The last is
        // the amplitude, given as 5 and stored as 6.
        Task* t = pulse({c.axes, c.hold, 2, 1, 9, 100, 0x40, 0, 10, 0, 5});
        EXPECT_EQ(t->ints[10], 6) << "the creator adds 1";
        // With hold 3, updates 1 to 3 start nothing and the fourth starts the shake.
        bench.step(c.hold);
        EXPECT_TRUE(shakes().empty());
        bench.step();
        ASSERT_EQ(shakes().size(), 1u) << "at update hold + 1";
        EXPECT_EQ(shakes()[0], (std::vector<int32_t>{2, 6, 0}));
        EXPECT_EQ(newest_shake()->floats[0], c.fx);
        EXPECT_EQ(newest_shake()->floats[1], c.fy);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{9});
        // The shake lasts 2 frames, so two further updates leave the flag at 0 and the third
        // applies the action.
        bench.step(2);
        EXPECT_EQ(game_flags[ACTION_FLAG], 0);
        bench.step();
        EXPECT_EQ(game_flags[ACTION_FLAG], 1) << "when the second count exceeds the shake";
        EXPECT_EQ(t->state, GIM_PULSE_FIRED);
        bench.step(5);
        EXPECT_EQ(game_flags[ACTION_FLAG], 1) << "once";
    }
}

TEST_F(QuakeTest, PulseRestartsItsCountWhenItsConditionsFailAndFiresAgainAfterThey)
{
    Task* t = pulse({0, 3, 0, 0});
    // Three updates leave a hold of 3 one short of its shake. Failing the condition on the next
    // one must throw that progress away.
    bench.step(3);
    game_flags[HOLD_FLAG] = 1;
    bench.step();
    EXPECT_EQ(t->state, GIM_PULSE_WAITING);
    game_flags[HOLD_FLAG] = 0;
    // A fresh pulse with this hold shakes on its fourth update. After a failed condition it takes
    // five, one update more.
    bench.step(4);
    EXPECT_TRUE(shakes().empty()) << "counting from 0 again";
    bench.step();
    EXPECT_EQ(shakes().size(), 1u);
    EXPECT_TRUE(bench.sounds.empty()) << "p3 = 0: no sound";
    bench.step();
    EXPECT_EQ(game_flags[ACTION_FLAG], 1) << "p2 = 0: one update after the pulse";

    // A failed condition also rearms a pulse that has fired. The six updates are five up to the
    // shake and one more for the action, which brings the flag to 2.
    game_flags[HOLD_FLAG] = 1;
    bench.step();
    game_flags[HOLD_FLAG] = 0;
    bench.step(6);
    EXPECT_EQ(game_flags[ACTION_FLAG], 2);
}

// ---------------------------------------------------------------- quake

TEST_F(QuakeTest, QuakeObjectEndsAtOnceLeavingOneQuakeTask)
{
    Task* q = quake(0, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->list, GIM_QUAKE_LIST);
    EXPECT_EQ(bench.frames_until_end(bench.placed(0), 3), 1);
    EXPECT_EQ(bench.placement(0)->spawnable, 1) << "its placement kept";
    // A second placement while a quake task is alive must not add another task; the count stays at
    // 1 until the clear call removes it.
    bench.place({.type = 199, .params = {0, 0}});
    EXPECT_EQ(ObjectBench::count_made_by(gim_quake_create), 1) << "one quake at a time";
    gim_quake_clear();
    EXPECT_EQ(ObjectBench::count_made_by(gim_quake_create), 0);
}

TEST_F(QuakeTest, QuakeCyclesQuietSpellsAndShakesWithItsStrength)
{
    const struct {
        int k;
        int32_t amplitude, q_max, s_min, s_max, rock_div;
    } cases[] = {{0, 16, 465, 10, 19, 2}, {3, 16, 465, 10, 19, 2}, {1, 10, 262, 20, 39, 3}, {9, 10, 262, 20, 39, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        bench.stop();
        ASSERT_TRUE(bench.start());
        flag_words[0] |= GIM_FW0_NO_ROCKS;
        Task* q = quake(0, 0);
        // The seed fixes the draw that picks the kind of quake: 0 and 3 give the short strong
        // kind, 1 and 9 the longer weak one. The remaining values are still random, so they are
        // checked against ranges.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.k)));
        bench.step();
        // This points at the live work words, while the quiet time and strength are copied out
        // because the countdown changes as the bench steps.
        const int32_t* w = q->work;
        const int32_t quiet = w[GIM_QUAKE_WORK_COUNTDOWN], strength = w[GIM_QUAKE_WORK_STRENGTH];
        EXPECT_GE(quiet, 30);
        EXPECT_LE(quiet, c.q_max);
        EXPECT_GE(strength, c.s_min);
        EXPECT_LE(strength, c.s_max);
        EXPECT_EQ(w[GIM_QUAKE_WORK_AMPLITUDE], c.amplitude);
        // Integer division: a strength of 19 gives 19 / 2 = 9 rocks in the strong kind, and 39
        // gives 39 / 3 = 13 in the weak one.
        EXPECT_EQ(w[GIM_QUAKE_WORK_ROCKS], strength / c.rock_div);
        EXPECT_EQ(shakes(), (std::vector<std::vector<int32_t>>{{quiet, 4, 1}})) << "the tremor";

        // The menu holds the countdown.
        flag_words[0] |= 0x40000;
        bench.step(5);
        EXPECT_EQ(w[GIM_QUAKE_WORK_COUNTDOWN], quiet);
        flag_words[0] &= ~0x40000u;
        // The whole quiet time passes without leaving the quiet state or playing a sound; the
        // quake begins on the update after it.
        bench.step(quiet);
        EXPECT_EQ(q->state, GIM_QUAKE_QUIET);
        EXPECT_TRUE(bench.sounds.empty());
        bench.step();
        EXPECT_EQ(q->state, GIM_QUAKE_QUAKING);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{GIM_QUAKE_SOUND});
        EXPECT_EQ(bench.sounds[0].pitch, -200.0f);
        // The shake is started 10 frames longer than the strength, while the quaking state itself
        // is over after strength + 1 updates.
        EXPECT_EQ(newest_shake()->ints[0], strength + 10);
        EXPECT_EQ(newest_shake()->ints[1], c.amplitude);
        EXPECT_EQ(ObjectBench::count_made_by(gim_falling_rock_create), 0) << "word 0 bit 0x1: no rocks";
        bench.step(strength + 1);
        EXPECT_EQ(q->state, GIM_QUAKE_NEW_CYCLE);
        flag_words[0] &= ~GIM_FW0_NO_ROCKS;
    }
}

TEST_F(QuakeTest, QuakeEndsWhenItsFlagTakesItsValue)
{
    // A flag number and a value form the end condition. Flag 10 already holds 0, so the first
    // quake ends on its first update, which frees the place for the second one; that one waits for
    // the value 2.
    Task* q = quake(10, 0);
    EXPECT_EQ(bench.frames_until_end(q, 3), 1) << "flag 10 is 0 at once";
    Task* r = quake(10, 2);
    bench.step(3);
    game_flags[10] = 2;
    EXPECT_EQ(bench.frames_until_end(r, 3), 1);
}

TEST_F(QuakeTest, RocksBreakOffOnlyUnderSolidThenOpenCells)
{
    const struct {
        int k;
        const char* name;
        float y;  // -1: no rock
    } cases[] = {
        {0, "scan from 11: solid, then open at 31", 26},
        {1, "scan from 171: open all the way", -1},
        {4, "scan from 331: open until the floor, which is never followed by open", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.stop();
        ASSERT_TRUE(bench.start());
        // Cells are 10 pixels. This ceiling fills rows 1 and 2, y 10 to 29, so a scan from 11
        // meets solid at 11 and 21 and open at 31. The rock is then placed 5 pixels higher, at 26.
        bench.show_room(R"(
..........
##########
##########
)", {}, 0, 0);
        // A floor on the last three rows, 45 to 47. Nothing open lies beneath it, so a scan that
        // reaches it finds no place for a rock.
        bench.show_room(R"(
##########
##########
##########
)", {}, 0, 45);
        const uint32_t seed = uint32_t(ObjectBench::rng_seed_giving(9, c.k));
        bench.seed(seed);
        gim_quake_drop_rock(50.0f, 2);
        const std::vector<Task*> rocks = ObjectBench::made_by(gim_falling_rock_create);
        // One draw for the place, then the rock's picture and rotation.
        EXPECT_EQ(ObjectBench::rng_draws_between(seed, rng_state), c.y < 0 ? 1 : 3);
        if (c.y < 0) {
            EXPECT_TRUE(rocks.empty());
            continue;
        }
        const int32_t turn = rocks[0]->work[GIM_ROCK_WORK_ROTATION];
        // The rotation is a 64th of a turn cut to whole degrees: step 1 gives 360 / 64 = 5 and
        // step 2 gives 720 / 64 = 11. Comparing with all 64 results keeps the check independent of
        // the draw.
        bool a_64th = false;
        for (int r = 0; r < 64; r++)
            a_64th = a_64th || turn == r * 360 / 64;
        EXPECT_TRUE(a_64th) << turn << ": whole degrees of a 64th of a turn";
        ASSERT_EQ(rocks.size(), 1u);
        EXPECT_EQ(rocks[0]->x, 50.0f);
        EXPECT_EQ(rocks[0]->y, c.y);
        EXPECT_EQ(rocks[0]->work[GIM_ROCK_WORK_DELAY], 16) << "8 frames per index";
        EXPECT_EQ(rocks[0]->list, GIM_QUAKE_LIST);
    }
}

TEST_F(QuakeTest, QuakeDropsItsRocksEightFramesApartAndEachFallsLandsAndFades)
{
    caverns();
    Task* q = quake(0, 0);
    // A draw of 1 gives the weak kind, with strength 20 to 39 and therefore 6 to 13 rocks, enough
    // to compare several delays.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 1)));
    bench.step();
    const int32_t rocks = q->work[GIM_QUAKE_WORK_ROCKS];
    // The countdown plus one update reaches the first quaking frame, on which all the rocks are
    // made at once; only their delays spread them out.
    bench.step(q->work[GIM_QUAKE_WORK_COUNTDOWN] + 1);
    std::vector<Task*> made = ObjectBench::made_by(gim_falling_rock_create);
    ASSERT_EQ(int32_t(made.size()), rocks) << "every scan finds a place in these caverns";
    std::vector<int32_t> delays;
    for (Task* r : made)
        delays.push_back(r->work[GIM_ROCK_WORK_DELAY]);
    std::sort(delays.begin(), delays.end());
    // Made 8 x i frames from falling, each has counted its creation frame already
    // (it runs after the quake on its list); the first falls at once.
    for (int32_t i = 0; i < rocks; i++)
        EXPECT_EQ(delays[size_t(i)], i == 0 ? 0 : 8 * i - 1);

    // The first rock: it waits its delay, falls, lands with its sound and fades.
    Task* first = made[0];
    // Finds the rock with the smallest delay, since creation order is not assumed to match the
    // order of falling.
    for (Task* r : made)
        if (r->work[GIM_ROCK_WORK_DELAY] == delays[0])
            first = r;
    bench.sounds.clear();
    // The callback runs while the second variable is still being initialised; the landing frame is
    // declared before it and so is already 0. Only the first frame in the landed state is
    // recorded.
    int landed = 0, gone = bench.frames_until_end(first, 200, [&](int n) {
        if (!landed && first->state == GIM_ROCK_LANDED)
            landed = n;
    });
    ASSERT_GT(landed, 0);
    EXPECT_EQ(gone - landed, 18) << "17 fading steps, then the frame that finds 0";
    std::vector<int> ids = bench.sound_ids();
    // Searched for rather than compared with the full list, because other rocks may land during
    // the same frames.
    EXPECT_NE(std::find(ids.begin(), ids.end(), GIM_ROCK_SOUND), ids.end());
}

TEST_F(QuakeTest, ARockWithoutAFloorEndsBelowTheScreen)
{
    // Only a ceiling is shown, so the rock finds a place to break off but nothing to land on.
    bench.show_room(R"(
..........
##########
##########
)", {}, 0, 0);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(9, 0)));
    gim_quake_drop_rock(50.0f, 0);
    Task* rock = ObjectBench::only(gim_falling_rock_create);
    bool below = false;
    // The position is tested after each frame, so a rock that lived even one frame past 480 would
    // be caught. It also has to end while still falling, without passing through the landed state.
    const int frames = bench.frames_until_end(rock, 200, [&](int) { below = below || rock->y > 480.0f; });
    EXPECT_GT(frames, 0);
    EXPECT_FALSE(below) << "ends on the frame it passes 480";
    EXPECT_EQ(rock->state, GIM_ROCK_FALLING);
}

TEST_F(QuakeTest, ARockDrawsNothingWhileWaitingThenItsCellCentredAndTurned)
{
    bench.anim_grid(GIM_ROCK_ANIM_SET, 12, 30, 20, 12);
    bench.show_room(R"(
..........
##########
##########
)", {}, 0, 0);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(9, 0)));
    // Index 1 means a delay of 8 frames: after one step the rock still waits, and after eight more
    // it is falling and drawn.
    gim_quake_drop_rock(50.0f, 1);
    Task* rock = ObjectBench::only(gim_falling_rock_create);
    bench.step();
    EXPECT_EQ(rock->state, GIM_ROCK_WAITING);
    EXPECT_TRUE(bench.draws().empty());
    bench.step(8);
    ASSERT_EQ(rock->state, GIM_ROCK_FALLING);
    const BenchDraw* cell = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "map00_1.png")
            cell = &d;
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->blend, 2);
    ASSERT_EQ(cell->quad_count(), 1u);
    // The quad's corners average to the rock's screen position.
    float cx = 0, cy = 0;
    // The quad is turned by a random angle, so no single corner can be predicted. The mean of the
    // four is the centre at any angle.
    for (int i = 0; i < 4; i++) {
        cx += cell->quad(0)[i].x / 4.0f;
        cy += cell->quad(0)[i].y / 4.0f;
    }
    EXPECT_NEAR(cx, rock->x, 1.0f);
    EXPECT_NEAR(cy, rock->y, 1.0f);
}

}  // namespace
