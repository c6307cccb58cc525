// The companion summoning spot (type 145), its controller and the summoning
// lights: the spot's pulse, rings and pictures, the cool-down that hides it, the
// touch strictly inside the player's box, the kind choice, the controller's
// counted frames, music and companion, and the motes and sparkles.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/maths.h"
#include "creatures/companion.h"
#include "creatures/pattern.h"
#include "creatures/summoning_spot.h"
#include "creatures_env.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

// The placement's action sets this flag, so it tells a spent spot (1) from one that ended without
// running its action (0).
constexpr uint16_t USED = 320;
constexpr float X = 200.0f, Y = 300.0f;  // the placement; the centre is 20 further
constexpr int16_t LIST = 16;

// The tests work on globals: the equipment flags, the music state and flag_words. The fixture
// resets the first two before each test, and a test that raises the cool-down bit lowers it
// itself. spot() goes through a placement, while controller() skips the spot so that a test picks
// the kind directly; bench.step() then runs the frames the assertions count.
struct SummoningSpotTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        std::fill(std::begin(equip_flags), std::end(equip_flags), uint8_t(0));
        bench.anim_grid(25, 70, 32, 32, 10);
        // The controller saves the track that is current when it is made, so 7 is the number the
        // tests expect to be asked for again.
        bgm_current_track = 7;
        // -1 means that no track request is waiting; the destroy test shows that any waiting
        // request, such as 3, keeps the controller from asking.
        bgm_requested_track = -1;
        bgm_thread_state.store(BGM_THREAD_IDLE);
    }
    void TearDown() override
    {
        std::fill(std::begin(equip_flags), std::end(equip_flags), uint8_t(0));
        bgm_thread_state.store(BGM_THREAD_IDLE);
        CreatureTest::TearDown();
    }
    // With p0 from 1 to 4 the kind is p0 - 1 unless items decide it, so the default of 2 summons
    // kind 1 without a random draw.
    Task* spot(int32_t p0 = 2)
    {
        return bench.place({.type = 145, .params = {p0}, .actions = {{USED, FLAG_OP_SET, 1}}, .x = X, .y = Y});
    }
    // Made where a spot would make it, at the placement's centre (220, 320), but with no spot
    // watching it.
    Task* controller(int32_t kind)
    {
        return bench.spawn(LIST, creature145_summon_create, {.ints = {kind}, .x = X + 20.0f, .y = Y + 20.0f});
    }
    // Puts the player's 40 x 48 box at (200, 300) to (240, 348), which holds the centre (220, 320)
    // well inside.
    void touch() { bench.player_move(X, Y); }
    static void equip(uint8_t item) { equip_flags[item - EQUIP_FIRST_ITEM] = 1; }
    // Track 46 playing as the controller asked for it.
    static void jingle_plays()
    {
        // Set by hand, since the controller judges the jingle by these three globals together.
        // Call it after the controller is made, or 46 would be saved as the track to return to.
        bgm_current_track = CREATURE145_TRACK;
        bgm_requested_track = -1;
        bgm_thread_state.store(BGM_THREAD_STREAMING);
    }
    // Keeps the order of the requests. A test that wants only the later ones clears bench.sounds
    // first, so that music()[0] is the answer to its last step.
    std::vector<BenchSound> music() const
    {
        std::vector<BenchSound> out;
        for (const BenchSound& s : bench.sounds)
            if (s.kind == BenchSound::music)
                out.push_back(s);
        return out;
    }
};

TEST_F(SummoningSpotTest, IdleSpotPulsesAndTurnsItsRingsAndDrawsThreeQuads)
{
    bench.stop();
    ASSERT_TRUE(bench.start());
    // The box then covers (40, 0) to (80, 48), far from the centre, so the spot stays idle through
    // all 121 updates.
    bench.player(40, 0);
    Task* t = spot();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->x, X + 20.0f);
    EXPECT_FLOAT_EQ(t->y, Y + 20.0f);
    EXPECT_FLOAT_EQ(t->floats[CREATURE145_FLOAT_PULSE], 1.0f);
    bench.step(1);
    EXPECT_NEAR(t->floats[CREATURE145_FLOAT_PULSE], 0.99f, 1e-5f);
    // The rings turn 3 degrees an update in opposite directions. The second starts at 0 and goes
    // below it at once, so it shows 357 and not -3.
    EXPECT_EQ(t->work[CREATURE145_WORK_RING1], 3);
    EXPECT_EQ(t->work[CREATURE145_WORK_RING2], 357);
    // Down to 0.7 in 30 updates (float steps may take a 31st), one update turns
    // it round, and it climbs again.
    bench.step(32);
    EXPECT_EQ(t->work[CREATURE145_WORK_PULSE_DIR], 1);
    const float low = t->floats[CREATURE145_FLOAT_PULSE];
    // The tolerance is one and a half steps of 0.01, since rounding can move the turning point by
    // an update.
    EXPECT_NEAR(low, 0.7f, 0.015f);
    bench.step(1);
    EXPECT_GT(t->floats[CREATURE145_FLOAT_PULSE], low);
    // 120 updates bring the first ring back over 360.
    bench.step(120 - 34);
    // The ring is brought back only above 360, so 360 itself is a value it holds; the next update
    // makes 363, which becomes 3.
    EXPECT_EQ(t->work[CREATURE145_WORK_RING1], 360);
    bench.step(1);
    EXPECT_EQ(t->work[CREATURE145_WORK_RING1], 3);

    const auto& draws = bench.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, "01effect.png");
    EXPECT_EQ(draws[0].blend, 4);
    ASSERT_EQ(draws[0].quad_count(), 3u);
    // Read after the last step, because the quads' sides are their base sizes times the pulse of
    // the frame that was drawn.
    const float pulse = t->floats[CREATURE145_FLOAT_PULSE];
    const uint8_t alphas[3] = {170, 170, 110};
    const float sizes[3] = {60.0f, 60.0f, 80.0f};
    for (size_t i = 0; i < 3; i++) {
        // Corners 0 and 2 are opposite and 0 and 1 share an edge, so the midpoint and the edge
        // length below hold however far the ring has turned.
        const GpuVertex* q = draws[0].quad(i);
        EXPECT_EQ(q[0].colour >> 24, alphas[i]) << i;
        // Every quad is centred on the spot's screen centre.
        const float cx = (q[0].x + q[2].x) / 2.0f, cy = (q[0].y + q[2].y) / 2.0f;
        EXPECT_NEAR(cx, X + 20.0f, 0.01f) << i;
        EXPECT_NEAR(cy, Y + 20.0f, 0.01f) << i;
        const float side = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y);
        EXPECT_NEAR(side, sizes[i] * pulse, 0.01f) << i;
    }
}

TEST_F(SummoningSpotTest, CoolDownHidesTheSpotWhichEndsWithoutSpendingItsPlacement)
{
    // Raised before the spot is placed: the spot reads it while being made and comes up without
    // its draw and hit callbacks.
    flag_words[1] |= CREATURE145_FW1_COOL_DOWN;
    Task* t = spot();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->draw_fn, nullptr);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    // The player stands on the spot, so the missing controller is due to the cool-down and not to
    // a missing touch.
    touch();
    // It ends in its first update without running its action, so USED stays 0.
    EXPECT_EQ(bench.frames_until_end(t, 5), 1);
    EXPECT_EQ(flag(USED), 0);
    EXPECT_EQ(ObjectBench::count_made_by(creature145_summon_create), 0);
    flag_words[1] &= ~CREATURE145_FW1_COOL_DOWN;
}

// The two touched cases are the middle and a near miss: from (180.5, 272.5) the box ends at
// (220.5, 320.5), half a pixel past the centre. In the other four one edge lies exactly on the
// centre, in turn the left (220), right (180 + 40), top (320) and bottom (272 + 48), and an edge
// does not count.
TEST_F(SummoningSpotTest, TouchCountsOnlyWithTheCentreStrictlyInsideThePlayersBox)
{
    struct Case {
        float px, py;
        bool touched;
    };
    // The centre is (220, 320); the player's box is 40 x 48 from (px, py).
    const Case cases[] = {
        {200, 300, true}, {180.5f, 272.5f, true}, {220, 300, false}, {180, 300, false},
        {200, 320, false}, {200, 272, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        // Moved away before the spot is placed, so that the position left by the previous case
        // cannot touch the new spot.
        bench.player_move(40, 0);
        Task* t = spot();
        ASSERT_NE(t, nullptr);
        bench.player_move(c.px, c.py);
        // The touch is noticed in one update and the controller is made in the next, so two steps
        // are the least that can show it.
        bench.step(2);
        EXPECT_EQ(t->state != CREATURE145_IDLE, c.touched);
        EXPECT_EQ(ObjectBench::count_made_by(creature145_summon_create), c.touched ? 1 : 0);
        if (c.touched) {
            EXPECT_EQ(t->draw_fn, nullptr);
            EXPECT_EQ(t->queue_draw_fn, nullptr);
            EXPECT_EQ(t->after_hit_fn, nullptr);
        }
        // The spot is killed together with its controller. Left alone, it would find the
        // controller gone at its next update and run its action.
        for (Task* k : ObjectBench::made_by(creature145_summon_create))
            task_kill(k);
        task_kill(t);
        bench.step(1);
    }
}

TEST_F(SummoningSpotTest, SpotIsUsedUpOnceItsControllerEnds)
{
    Task* t = spot();
    touch();
    bench.step(2);
    Task* c = ObjectBench::only(creature145_summon_create);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->x, X + 20.0f);
    EXPECT_FLOAT_EQ(c->y, Y + 20.0f);
    // Kind 1 comes from the default parameter 2, with no item equipped.
    EXPECT_EQ(c->ints[CREATURE145_INT_KIND], 1);
    // While the controller lives the spot waits and its action has not run.
    bench.step(5);
    EXPECT_EQ(flag(USED), 0);
    // Any end of the controller will do, even a plain kill before the companion is raised: the
    // spot only looks at whether it is still alive.
    task_kill(c);
    EXPECT_EQ(bench.frames_until_end(t, 3), 1);
    EXPECT_EQ(flag(USED), 1);
}

TEST_F(SummoningSpotTest, FullPoolLeavesTheSpotUnspent)
{
    Task* t = spot();
    touch();
    // Filled after the spot has its own record, so that it is the controller which finds no room.
    ObjectBench::fill_screen_slots();
    // The first update takes the touch; the second fails to make the controller and ends the spot.
    // Neither the action nor the cool-down follows, so a failed summoning costs nothing.
    EXPECT_EQ(bench.frames_until_end(t, 5), 2);
    EXPECT_EQ(flag(USED), 0);
    EXPECT_EQ(flag_words[1] & CREATURE145_FW1_COOL_DOWN, 0u);
}

// Item 102 makes the other items count: with it, 98 gives kind 2, then 101 gives 1, then 100 gives
// 3, the first one found winning. Without 102, or with 102 alone, a parameter from 1 to 4 gives p0
// - 1. Other parameters, such as 0, 5 and -2, take a draw below 20: 1 gives kind 3; 2, 9 and 13
// give 2; 4, 11 and 17 give 1; the rest give 0.
TEST_F(SummoningSpotTest, KindComesFromTheItemsThenTheParameterThenOneDraw)
{
    struct Case {
        std::vector<uint8_t> items;
        int32_t p0;
        int draw;  // the value the draw below 20 gives; -1 none is taken
        int32_t kind;
    };
    const Case cases[] = {
        {{102, 98, 101, 100}, 2, -1, 2}, {{102, 101, 100}, 1, -1, 1}, {{102, 100}, 1, -1, 3},
        {{98, 101, 100}, 1, -1, 0},      {{102}, 4, -1, 3},           {{}, 3, -1, 2},
        {{}, 0, 1, 3},                   {{}, 0, 2, 2},               {{}, 0, 9, 2},
        {{}, 0, 13, 2},                  {{}, 0, 4, 1},               {{}, 0, 11, 1},
        {{}, 0, 17, 1},                  {{}, 0, 0, 0},               {{}, 0, 19, 0},
        {{}, 0, 3, 0},                   {{}, 5, 1, 3},               {{}, -2, 4, 1},
    };
    Task probe{};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p0 " << c.p0 << " draw " << c.draw);
        // The flags outlast a case, so the items of the previous one are cleared before this one's
        // are equipped.
        std::fill(std::begin(equip_flags), std::end(equip_flags), uint8_t(0));
        for (uint8_t item : c.items)
            equip(item);
        // The seed is searched for so that the draw gives the wanted value; 77 only serves as a
        // mark where no draw is expected.
        const uint32_t seed = c.draw >= 0 ? uint32_t(ObjectBench::rng_seed_giving(20, c.draw)) : 77u;
        bench.seed(seed);
        probe.ints[0] = c.p0;
        EXPECT_EQ(creature145_choose_kind(&probe), c.kind);
        // An unchanged generator state proves that items or the parameter decided without a draw,
        // which keeps later random results in step.
        EXPECT_EQ(rng_state == seed, c.draw < 0);
    }
}

TEST_F(SummoningSpotTest, RandomKindsOverEveryDraw)
{
    int counts[4] = {};
    // A zeroed record has parameter 0, and SetUp has cleared the items, so each call reaches the
    // random draw.
    Task probe{};
    for (int d = 0; d < 20; d++) {
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(20, d)));
        counts[creature145_choose_kind(&probe)]++;
    }
    // Seven of the twenty values are named for kinds 1 to 3 (3 + 3 + 1), which leaves 13 for kind
    // 0.
    EXPECT_EQ(counts[0], 13);
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(counts[2], 3);
    EXPECT_EQ(counts[3], 1);
}

TEST_F(SummoningSpotTest, ControllerPlaysTheJingleAndRaisesTheCompanionOnThe181stCountedFrame)
{
    Task* c = controller(0);
    // The request is made on creation, before any step has run.
    ASSERT_EQ(music().size(), 1u);
    EXPECT_EQ(music()[0].id, CREATURE145_TRACK);
    EXPECT_EQ(music()[0].mode, BGM_MODE_PLAY);
    EXPECT_EQ(music()[0].fade, 30);
    EXPECT_EQ(c->work[CREATURE145_WORK_SAVED_TRACK], 7);
    jingle_plays();
    // One frame short of the companion: count 180 still raises nothing, and the cool-down is still
    // off.
    bench.step(180);
    EXPECT_EQ(ObjectBench::count_made_by(creature145_companion_create), 0);
    EXPECT_EQ(flag_words[1] & CREATURE145_FW1_COOL_DOWN, 0u);
    // Held frames count for nothing.
    for (auto [word, bit] : {std::pair{0, CREATURE145_FW0_LOCKED}, std::pair{0, CREATURE145_FW0_HELD},
                             std::pair{2, CREATURE145_FW2_SCRIPTED}}) {
        flag_words[word] |= bit;
        bench.step(3);
        flag_words[word] &= ~bit;
        EXPECT_EQ(c->work[CREATURE145_WORK_COUNT], 180);
    }
    // +8 a frame, brought back only above 360.
    EXPECT_EQ(c->work[CREATURE145_WORK_SPIN], 360);
    bench.step(1);
    Task* companion = ObjectBench::only(creature145_companion_create);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->ints[0], 0);
    EXPECT_FLOAT_EQ(companion->x, X);
    // The cool-down goes up in the frame that raises the companion, so a summoning broken off
    // earlier does not cost one.
    EXPECT_NE(flag_words[1] & CREATURE145_FW1_COOL_DOWN, 0u);
    EXPECT_EQ(c->state, CREATURE145_JINGLE);
    // The jingle ends: the saved track comes back with mode 4.
    bench.step(20);
    // While the track streams the controller outlives its companion's arrival, waiting to give the
    // music back.
    EXPECT_TRUE(TaskRef(c).alive());
    bench.sounds.clear();
    bgm_thread_state.store(BGM_THREAD_ENDED);
    EXPECT_EQ(bench.frames_until_end(c, 3), 1);
    ASSERT_EQ(music().size(), 1u);
    EXPECT_EQ(music()[0].id, 7);
    EXPECT_EQ(music()[0].mode, BGM_MODE_PLAY_KEEP);
    flag_words[1] &= ~CREATURE145_FW1_COOL_DOWN;
}

TEST_F(SummoningSpotTest, LockedControlsGiveTheSavedTrackBackWhileTheJinglePlays)
{
    Task* c = controller(1);
    jingle_plays();
    // This is the state with the jingle's own request still standing beside the playing track.
    bgm_requested_track = CREATURE145_TRACK;
    bench.sounds.clear();
    flag_words[0] |= CREATURE145_FW0_LOCKED;
    bench.step(1);
    flag_words[0] &= ~CREATURE145_FW0_LOCKED;
    ASSERT_EQ(music().size(), 1u);
    EXPECT_EQ(music()[0].id, 7);
    // A locked frame asks with the plain play mode, unlike the keep mode used when the jingle ends
    // by itself.
    EXPECT_EQ(music()[0].mode, BGM_MODE_PLAY);
    EXPECT_EQ(c->work[CREATURE145_WORK_COUNT], 0);
}

TEST_F(SummoningSpotTest, AnotherTrackEndsTheJingleSilently)
{
    Task* c = controller(2);
    jingle_plays();
    // The 181st frame raises the companion and puts the controller in its jingle state, where a
    // change of track ends it.
    bench.step(181);
    bgm_current_track = 12;
    bench.sounds.clear();
    EXPECT_EQ(bench.frames_until_end(c, 3), 1);
    // Asking for track 7 here would cut off track 12, which something else has started.
    EXPECT_TRUE(music().empty());
    flag_words[1] &= ~CREATURE145_FW1_COOL_DOWN;
}

// Three conditions must hold together: the same field, another screen and no waiting request. The
// cases after the first break one each.
TEST_F(SummoningSpotTest, DestroyAsksForTheSavedTrackOnlyWhenThePlayerLeftTheScreenWithinTheField)
{
    struct Case {
        int field_delta, screen_delta;
        int32_t requested;
        bool asks;
    };
    const Case cases[] = {{0, 1, -1, true}, {0, 0, -1, false}, {1, 1, -1, false}, {0, 1, 3, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.field_delta << " " << k.screen_delta << " " << k.requested);
        // The previous case left the jingle current; without this the new controller would save 46
        // instead of 7.
        bgm_current_track = 7;
        Task* c = controller(0);
        jingle_plays();
        // Set after jingle_plays(), which puts -1 here.
        bgm_requested_track = k.requested;
        const uint8_t field = cur_field, screen = cur_screen;
        cur_field = uint8_t(cur_field + k.field_delta);
        cur_screen = uint8_t(cur_screen + k.screen_delta);
        bench.sounds.clear();
        task_kill_with_destroy(c);
        // Put back before the checks, so that the next case takes its deltas from the same place.
        cur_field = field;
        cur_screen = screen;
        EXPECT_EQ(music().size(), k.asks ? 1u : 0u);
        if (k.asks)
            EXPECT_EQ(music()[0].id, 7);
        bench.step(1);
    }
}

TEST_F(SummoningSpotTest, MotesOfEachKindConvergeOnTheControllerOnTheir180thFrame)
{
    struct Case {
        int32_t kind;
        std::vector<std::pair<float, float>> offsets;
    };
    const Case cases[] = {
        {0, {{0, -480}, {0, 480}}},
        {1, {{-640, 0}, {640, 0}}},
        {2, {{-640, 0}, {640, 0}, {0, 480}, {0, -480}}},
        {3, {{-640, 0}, {640, 0}, {0, 480}, {0, -480}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        Task* c = controller(k.kind);
        std::vector<Task*> motes = ObjectBench::made_by(creature145_light_create);
        // The sparkles of an earlier case's companion are no motes.
        std::erase_if(motes, [](Task* m) { return m->update_fn != creature145_mote_update; });
        // Records are reused, so a bare pointer could show a later task in the same slot; these
        // references tell whether the motes themselves still live.
        std::vector<TaskRef> held;
        for (Task* m : motes)
            held.emplace_back(m);
        ASSERT_EQ(motes.size(), k.offsets.size());
        // Sorted by serial, which is the order of making, to match the order of the offsets.
        std::sort(motes.begin(), motes.end(), [](Task* a, Task* b) { return a->serial < b->serial; });
        for (size_t i = 0; i < motes.size(); i++) {
            EXPECT_FLOAT_EQ(motes[i]->x, c->x + k.offsets[i].first) << i;
            EXPECT_FLOAT_EQ(motes[i]->y, c->y + k.offsets[i].second) << i;
        }
        bench.step(180);
        // A spiral places its point before its radii shrink: on the 180th frame
        // it is still a 180th of its radii out.
        for (Task* m : motes) {
            // 640 / 180 is about 3.56 pixels, the last share of the larger radius. The other motes
            // only need room for rounding.
            const float off = m->state == CREATURE145_MOTE_SPIRAL ? 640.0f / 180.0f + 0.01f : 0.05f;
            EXPECT_NEAR(m->x, c->x, off);
            EXPECT_NEAR(m->y, c->y, off);
        }
        // The motes are gone after the 181st frame, the one in which the companion appears.
        bench.step(1);
        EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const TaskRef& m) { return m.alive(); }), 0);
        // The companion and the cool-down go too, so that neither reaches into the next kind's
        // summoning.
        task_kill(c);
        for (Task* k2 : ObjectBench::made_by(creature145_companion_create))
            task_kill(k2);
        flag_words[1] &= ~CREATURE145_FW1_COOL_DOWN;
        bench.step(1);
    }
}

TEST_F(SummoningSpotTest, MotesEndWithTheirController)
{
    Task* c = controller(3);
    bench.step(10);
    // No companion exists yet after ten frames, so the lights counted are the four motes of kind
    // 3.
    EXPECT_EQ(ObjectBench::count_made_by(creature145_light_create), 4);
    task_kill(c);
    bench.step(1);
    EXPECT_EQ(ObjectBench::count_made_by(creature145_light_create), 0);
}

TEST_F(SummoningSpotTest, SparklesFadeFromTheir16thFrameAndEndOnThe67th)
{
    Task* drift = creature145_spawn_light(LIST, 300, 200, CREATURE145_SPARKLE_DRIFT, 50, 0, 0);
    // The size is given in percent: 50 makes a scale of 0.5.
    EXPECT_FLOAT_EQ(drift->floats[CREATURE145_FLOAT_SCALE], 0.5f);
    EXPECT_FLOAT_EQ(drift->floats[CREATURE145_FLOAT_OFFSET], -8.0f);
    // Overwritten on each frame at full alpha, so it would also catch a sparkle that brightened
    // again later.
    int last_full = 0;
    EXPECT_EQ(bench.frames_until_end(drift, 100,
                                     [&](int n) {
                                         if (creature_alpha(drift) == 255)
                                             last_full = n;
                                     }),
              67);
    EXPECT_EQ(last_full, 15);
}

TEST_F(SummoningSpotTest, FallingSparkleGathersSpeedToFiveAndLeavesAtTheScreenEdge)
{
    bench.seed(5);
    Task* s = creature145_spawn_light(LIST, 300, 440, CREATURE145_SPARKLE_FALL, 100, 90, 0);
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->work[CREATURE145_WORK_ROTATION], 90);
    // A sparkle from rest at full size spins by 8 - 2 = 6 degrees a frame.
    EXPECT_EQ(s->work[CREATURE145_WORK_SPIN_STEP], 6);
    for (int i = 0; i < 3; i++)
        EXPECT_LE(s->work[CREATURE145_WORK_SPARKLE_TINT + i], 127);
    bench.step(1);
    // Its speed starts at 0, and the first update already adds 0.034.
    EXPECT_NEAR(s->floats[CREATURE145_FLOAT_VY], 0.034f, 1e-6f);
    EXPECT_EQ(s->work[CREATURE145_WORK_ROTATION], 96);
    // 40 pixels to fall: out of the screen well before its fade ends.
    const int frames = bench.frames_until_end(s, 100);
    EXPECT_GT(frames, 10);
    // The fade alone would end it on the 67th frame, so ending sooner shows that the screen edge
    // did it.
    EXPECT_LT(frames, 66);
}

TEST_F(SummoningSpotTest, MoteDrawsItsTrailAndHeadWithTheMaskedDrawsInOrder)
{
    bench.stop();
    ASSERT_TRUE(bench.start());
    // The restart above drops what SetUp prepared, so the pictures are registered again before the
    // motes need them.
    bench.anim_grid(25, 70, 32, 32, 10);
    bench.player(40, 0);
    // Seeded right before the controller is made, so that the draws counted from 9 are those of
    // its two motes.
    bench.seed(9);
    Task* c = controller(0);
    // The mote's three masked draws: one of 0xFF for the tint, three of 1 for
    // the directions; two motes take eight.
    EXPECT_EQ(ObjectBench::rng_draws_between(9, rng_state), 8);
    // Both start outside the screen: every quad is clear.
    bench.step(2);
    for (const BenchDraw& d : bench.draws()) {
        ASSERT_EQ(d.quad_count(), 4u);
        for (size_t i = 0; i < 4; i++)
            EXPECT_EQ(d.quad(i)[0].colour >> 24, 0u) << i;
    }
    // Well inside: the trail brightens from the oldest point to the head.
    bench.step(98);
    const auto& draws = bench.draws();
    // One draw for each mote, holding three trail points and the head.
    ASSERT_EQ(draws.size(), 2u);
    for (const BenchDraw& d : draws) {
        EXPECT_EQ(d.texture, "00item.png");
        EXPECT_EQ(d.blend, 2);
        EXPECT_EQ(d.stage, 4);
        ASSERT_EQ(d.quad_count(), 4u);
        const uint32_t alphas[4] = {80, 140, 200, 200};
        for (size_t i = 0; i < 4; i++) {
            EXPECT_EQ(d.quad(i)[0].colour >> 24, alphas[i]) << i;
            EXPECT_NEAR(std::hypot(d.quad(i)[1].x - d.quad(i)[0].x, d.quad(i)[1].y - d.quad(i)[0].y), 36.0f, 0.01f);
        }
    }
    // The head is the mote turned about the controller by its spin (100 x 8 degrees).
    Task* m = ObjectBench::made_by(creature145_light_create)[0];
    // The stored spin is 80, since 800 has been brought back by two turns; the angle is the same.
    const float a = float(c->work[CREATURE145_WORK_SPIN]) * 3.14159265f / 180.0f;
    const float dx = m->x - c->x, dy = m->y - c->y;
    const float hx = c->x + dx * std::cos(a) - dy * std::sin(a), hy = c->y + dx * std::sin(a) + dy * std::cos(a);
    // The trail holds x, y pairs from oldest to newest, so +4 and +5 are the third pair, already
    // moved to the head's position.
    EXPECT_NEAR(m->floats[CREATURE145_FLOAT_TRAIL + 4], hx, 0.01f);
    EXPECT_NEAR(m->floats[CREATURE145_FLOAT_TRAIL + 5], hy, 0.01f);
}

}  // namespace

namespace {

// Records are reused uncleared: a summoning from dirty records runs as from clean ones.
TEST_F(SummoningSpotTest, DirtyRecordsSummonAsCleanOnes)
{
    dirty_free_records();
    Task* t = spot(2);
    EXPECT_EQ(t->work[CREATURE145_WORK_RING1], 0);
    touch();
    bench.step(1);
    // Spoiled again right before the frame that takes records for the controller and its motes.
    dirty_free_records();
    bench.step(1);
    Task* c = ObjectBench::only(creature145_summon_create);
    ASSERT_NE(c, nullptr);
    // Made and updated once in the same frame.
    EXPECT_EQ(c->work[CREATURE145_WORK_COUNT], 1);
    for (Task* m : ObjectBench::made_by(creature145_light_create)) {
        EXPECT_EQ(m->work[CREATURE145_WORK_AGE], 1);
        EXPECT_EQ(m->work[CREATURE145_WORK_QUAD_TURN], 6);
    }
    jingle_plays();
    // With the update above this makes 180 counted frames, so the next step, after another
    // spoiling, raises the companion.
    bench.step(179);
    dirty_free_records();
    bench.step(1);
    Task* k = ObjectBench::only(creature145_companion_create);
    ASSERT_NE(k, nullptr);
    // 0x5A5A5A5A is the filler, so a slot that still holds it was not set when the companion was
    // made.
    for (int i = 0; i <= 16; i++)
        EXPECT_NE(k->work[i], 0x5A5A5A5A) << i;
    EXPECT_EQ(k->work[CREATURE145_CWORK_AGE], 1);
    bench.step(62);
    EXPECT_EQ(k->state, CREATURE145_KIND_SHOOTER);
    EXPECT_EQ(k->work[CREATURE145_CWORK_AGE], 63);
    flag_words[1] &= ~CREATURE145_FW1_COOL_DOWN;
}

}  // namespace
