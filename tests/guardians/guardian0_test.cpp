// Guardian 0, entered through the guardian room as the game does: its creation
// and drop, the tempo and the stations, the first attacker, the phases, the side
// parts' poses, orbs and boxes, blows on the weak point and on the armour, the
// defeat with its slow motion, sparks and rising sprites, the victory and the
// exit; and the stand-ins of the guardians not built yet.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/shots.h"
#include "effects/sparks.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/bossroom.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "input/rumble.h"
#include "player/player_action.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/sprite.h"
#include "render/view.h"
#include "support/demo/guardian0.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"

namespace {

// Written to the bench's depth globals in SetUp, so the expected depths can be worked out: a body
// made with 3 off the base lies at 20 - 3 = 17, and sides and orbs at 57 - 2 = 55.
constexpr int32_t DEPTH_BASE = 20, FRONT_DEPTH = 57;

// Does nothing, so a task made with it stays as it is until something else ends it; the defeat
// test relies on that for its tracked task.
void gate_create(Task*) {}

// x and y are the top left corner, in room coordinates, as strike takes them.
struct Rect {
    float x, y, w, h;
};

struct Guardian0Test : ::testing::Test {
    ObjectBench bench;
    Task* gate = nullptr;
    // Goes up with each strike, so no two blows of a test share an id. A blow that does nothing is
    // then refused by the guardian's own rules and not as a repeat of the last attack.
    int32_t next_attack = 100;

    void SetUp() override
    {
        ASSERT_TRUE(bench.start({.device = false}));
        object_depth_base = DEPTH_BASE;
        foreground_depth = FRONT_DEPTH;
        bench.anim_grid(FX_EFFECT_SET, 112, 32, 32, 32);
        // Includes the last id, and counts on the ids between the two constants being consecutive.
        for (uint16_t id = GUARDIAN0_SET_BODY; id <= GUARDIAN0_SET_RIGHT_BONES; id++)
            bench.anim_set(id, demo_guardian0_set(id));
        ASSERT_NE(bench.player(300, 400), nullptr);
        bench.player_stand_in()->life = 32;
    }
    void TearDown() override { bench.stop(); }

    // The guardian room of slot 0 entered from a gate with these parameters
    // (p0.. as the guardian gets them) and the exit table; steps until the
    // controller has made the guardian.
    Task* enter(std::vector<int32_t> params, std::vector<int32_t> exits = {-1, -1, -1, -1, -1, -1, -1, -1})
    {
        return guardian_bench_enter(bench, 0, params, exits, &gate);
    }
    // i is 0 for the left side and 1 for the right, whose pointer must directly follow the left
    // one's.
    static Task* side(Task* g, int i) { return static_cast<Task*>(g->ptrs[GUARDIAN0_PTR_LEFT + i]); }
    static AnimInstance* figure_of(Task* s) { return static_cast<AnimInstance*>(s->ptrs[GUARDIAN0_SIDE_PTR_FIGURE]); }
    // The weak point's box in the room (scroll 0).
    static Rect weak_point(Task* s)
    {
        // Read from the pose at the moment of the call. The figure moves on with every frame, so
        // take the box anew for each blow and do not keep it.
        const AnimPartState* p = figure_of(s)->parts_by_id[GUARDIAN0_SIDE_PART_WEAK];
        // The side's own offset shifts the box in x only. The box is not quite symmetric: a part
        // drawn at x 100 gives 70 to 129, 30 to its left and 29 to its right.
        return {s->x + s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET] + p->x - 30.0f, s->y + p->y - 30.0f, 59.0f, 59.0f};
    }
    // Built like the weak point's box but smaller, 20 left and 19 right of the armour part: a part
    // at x 100 gives 80 to 119.
    static Rect guard(Task* s)
    {
        const AnimPartState* p = figure_of(s)->parts_by_id[GUARDIAN0_SIDE_PART_GUARD];
        return {s->x + s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET] + p->x - 20.0f, s->y + p->y - 20.0f, 39.0f, 39.0f};
    }
    // One blow of the player's weapon over the middle of the rectangle, struck in
    // the next frame.
    void strike(const Rect& r, int32_t damage)
    {
        guardian_bench_strike(bench, r.x, r.y, r.w, r.h, damage, next_attack++);
    }
    // Steps until the body reaches the state; false after the limit.
    bool run_to(Task* g, int32_t state, int limit = 3000)
    {
        // The state is tested before each step, so a guardian already there returns true without a
        // frame passing. The test after the loop catches a state reached by the very last step,
        // and a guardian that ended meanwhile gives false.
        for (int f = 0; f < limit && g->active; f++) {
            if (g->state == state)
                return true;
            bench.step();
        }
        return g->active && g->state == state;
    }
    static bool heard(const std::vector<BenchSound>& sounds, int id)
    {
        // The kind is compared as well as the id, so another kind of sound with the same number
        // does not count.
        return std::any_of(sounds.begin(), sounds.end(),
                           [&](const BenchSound& s) { return s.kind == BenchSound::effect && s.id == id; });
    }
    // The rng state whose second step, modulo 10, is r.
    static uint32_t seed_for_second(int r)
    {
        // Tries the 15-bit states in order and returns the smallest that fits. State 0 steps to
        // 1021 and then to 14006, so it is the answer for 6; state 2 steps to 1239 and then to
        // 5000, the answer for 0. The generator runs through all its states, so each digit 0 to 9
        // is found and the 0 below the loop is only for an r outside them.
        for (uint32_t s = 0; s < 0x8000; s++) {
            const uint32_t a = (s * 109 + 1021) & 0x7FFF, b = (a * 109 + 1021) & 0x7FFF;
            if (int(b % 10) == r)
                return s;
        }
        return 0;
    }
};

TEST_F(Guardian0Test, ItIsMadeAfterTheCurtainAndDropsToItsFloorWithShakeRumbleAndTwoLowSounds)
{
    // The flags and the lock are set as during a scene, so that the checks after the entry prove
    // they were released and were not merely clear from the start.
    flag_words[2] |= ACTION_FW2_SCENE;
    flag_words[1] |= ACTION_FW1_NO_MENU;
    input_lock_mask = 0;
    Task* g = enter({2, 40, 3, 0, 2});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->create_fn, guardian0_create);
    EXPECT_EQ(flag_words[2] & ACTION_FW2_SCENE, 0u);
    EXPECT_EQ(flag_words[1] & ACTION_FW1_NO_MENU, 0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(g->life, 40);
    EXPECT_EQ(g->depth, DEPTH_BASE - 3);
    EXPECT_FLOAT_EQ(g->x, 320.0f);
    for (int i = 0; i < 2; i++) {
        Task* s = side(g, i);
        EXPECT_EQ(s->list, g->list + 1);
        EXPECT_EQ(s->ints[2], 3) << "contact damage from the guardian";
        EXPECT_EQ(s->depth, FRONT_DEPTH - 2);
        Task* proxy = static_cast<Task*>(s->ptrs[GUARDIAN0_SIDE_PTR_PROXY]);
        EXPECT_EQ(proxy->list, s->list - 1) << "the proxy filters the damage before its side reads it";
    }
    EXPECT_FLOAT_EQ(side(g, 0)->x, -40.0f);
    EXPECT_FLOAT_EQ(side(g, 1)->x, 420.0f);

    // Falling 0.25 faster each frame up to 9 px a frame, from y -80 to 320; the
    // first fall came in the frame that made it.
    EXPECT_FLOAT_EQ(g->y, -79.75f);
    // The speed grows before it is added: the next frame falls 0.5, to -79.25. The cap of 9 is met
    // on the 36th fall at y 86.5, and 26 more falls bring the sum to 320.5. The guardian is set to
    // 320 exactly, so the running sum is compared only while it is still falling.
    float y = -79.75f, v = 0.25f;
    int frames = 0;
    // Cleared here so that the two sounds counted afterwards can only come from the drop and its
    // landing.
    bench.sounds.clear();
    while (g->state == GUARDIAN0_ENTRY && frames < 200) {
        bench.step();
        frames++;
        v = std::min(v + 0.25f, 9.0f);
        y += v;
        if (g->state == GUARDIAN0_ENTRY)
            ASSERT_FLOAT_EQ(g->y, y) << "frame " << frames;
    }
    EXPECT_EQ(g->state, GUARDIAN0_RISE);
    EXPECT_FLOAT_EQ(g->y, 320.0f);
    EXPECT_EQ(ObjectBench::count_made_by(fade_shake_create), 1);
    ASSERT_EQ(bench.sounds.size(), 2u);
    EXPECT_EQ(bench.sounds[0].id, 17);
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -50.0f);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 1.0f);
    EXPECT_EQ(bench.sounds[1].id, 159);
    EXPECT_FLOAT_EQ(bench.sounds[1].pitch, -100.0f);
}

TEST_F(Guardian0Test, TheLevelSetsTheTempoAndTheStationSpeedNeverReachingZero)
{
    // The tempo is 1.5 less 0.25 a level, but at least 0.25, and the speed is 100 / (tempo * 120).
    // Level 2 gives 1.0 and 100 / 120 = 0.833; level 6 would give a tempo of 0 and a division by
    // it.
    const struct {
        int32_t level;
        float tempo, speed;
    } cases[] = {
        {0, 1.5f, 0.5555556f},
        {2, 1.0f, 0.8333333f},
        {5, 0.25f, 3.3333333f},
        {6, 0.25f, 3.3333333f},  // would be 0: held at the smallest tempo
        {40, 0.25f, 3.3333333f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Task* g = bench.create(15, guardian0_create, {.ints = {c.level, 10}});
        EXPECT_FLOAT_EQ(g->floats[GUARDIAN0_FLOAT_TEMPO], c.tempo);
        EXPECT_FLOAT_EQ(g->floats[GUARDIAN0_FLOAT_SPEED], c.speed);
        task_kill_with_destroy(g);
        bench.step();
    }
}

TEST_F(Guardian0Test, TheFirstAttackerComesFromTwoGeneratorStepsAndTheStationsRunRightCentreLeftCentre)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(r);
        // Half of the ten digits send the right side first; the left begins for 1, 3, 4, 6 and 9.
        const bool right_first = r == 0 || r == 2 || r == 5 || r == 7 || r == 8;
        Task* g = enter({2, 1000, 1, 0, 1});
        ASSERT_NE(g, nullptr);
        // Runs on until both sides have reported ready, with the body still in its rise; the next
        // step then makes the choice.
        for (int f = 0; f < 2000 && g->work[GUARDIAN0_WORK_READY] < 2; f++)
            bench.step();
        ASSERT_EQ(g->state, GUARDIAN0_RISE);
        // Seeded directly before the step that chooses. Any frame run in between could draw from
        // the generator and shift which number decides.
        bench.seed(seed_for_second(r));
        bench.step();
        Task* first = side(g, right_first ? 1 : 0);
        Task* second = side(g, right_first ? 0 : 1);
        EXPECT_EQ(g->state, right_first ? GUARDIAN0_TO_RIGHT : GUARDIAN0_TO_LEFT);
        EXPECT_EQ(first->state, GUARDIAN0_SIDE_ATTACK);
        EXPECT_EQ(first->anim_seq, 1);
        EXPECT_EQ(second->state, GUARDIAN0_SIDE_POSE);
        EXPECT_GE(second->anim_seq, 1);
        EXPECT_LE(second->anim_seq, 3);
        // The long walk round the stations is followed for one digit only, 0, which starts to the
        // right; the others end once the first attacker is known.
        if (r != 0) {
            task_kill_with_destroy(g);
            bench.step();
            continue;
        }
        // The stations: each leg at 0.833 px a frame to its end, waiting between.
        std::vector<int32_t> states;
        std::vector<float> ends;
        int32_t last = g->state;
        float before = g->x;
        // Each change of state is noted with the x at which it came, nine in all. The first entry
        // is the end of the leg already under way, so even indices are arrivals and odd ones
        // departures. A leg of 100 px at 0.833 a frame takes about 120 frames.
        for (int f = 0; f < 6000 && states.size() < 9; f++) {
            bench.step();
            // Only frames that begin and end in the same leg are measured, as the arrival may set
            // x to the station itself. The limit is a hair above 100 / 120 to allow for rounding.
            if (last >= GUARDIAN0_TO_RIGHT && last <= GUARDIAN0_LEFT_TO_CENTRE && g->state == last)
                ASSERT_LE(std::fabs(g->x - before), 0.83335f);
            if (g->state != last) {
                states.push_back(g->state);
                ends.push_back(g->x);
                last = g->state;
            }
            before = g->x;
        }
        EXPECT_EQ(states, (std::vector<int32_t>{2, 4, 2, 5, 2, 6, 2, 3, 2}));
        // Asserted, since the lines below read up to index 6 and a shorter list would be read past
        // its end.
        ASSERT_GE(ends.size(), 7u);
        EXPECT_FLOAT_EQ(ends[0], 420.0f);
        EXPECT_FLOAT_EQ(ends[2], 320.0f);
        EXPECT_FLOAT_EQ(ends[4], 220.0f);
        EXPECT_FLOAT_EQ(ends[6], 320.0f);
        task_kill_with_destroy(g);
        bench.step();
    }
}

TEST_F(Guardian0Test, APhaseStepsOncePerCallBelowEightyFiftyAndThirtyPercent)
{
    Task* g = bench.create(15, guardian0_create, {.ints = {2, 100}});
    struct Step {
        int32_t life;
        int32_t phase;
        float tempo;
    };
    // Life is out of 100, so the thresholds can be read as points. The tempo is multiplied by 0.9,
    // then 0.8, then 0.8 again: 0.9, 0.72, 0.576. A smaller tempo means a faster walk, 100 / (0.9
    // * 120) = 0.926 px a frame after the first step.
    const Step steps[] = {
        {80, 0, 1.0f},        // not below 80 %
        {10, 1, 0.9f},        // far below all three: one step only
        {10, 2, 0.72f},
        {10, 3, 0.576f},
        {10, 3, 0.576f},      // no fourth phase
    };
    for (const Step& s : steps) {
        // Life is written and the check called directly, with no frame stepped in the loop, so the
        // guardian's own update cannot move the phase on as well.
        g->life = s.life;
        guardian0_phase_check(g);
        EXPECT_EQ(g->work[GUARDIAN0_WORK_PHASE], s.phase);
        EXPECT_FLOAT_EQ(g->floats[GUARDIAN0_FLOAT_TEMPO], s.tempo);
        EXPECT_FLOAT_EQ(g->floats[GUARDIAN0_FLOAT_SPEED], 100.0f / (s.tempo * 120.0f));
    }
}

TEST_F(Guardian0Test, TheSidesNextPoseFollowsThePlayersHeight)
{
    Task* g = bench.create(15, guardian0_create, {.ints = {2, 100}});
    // Each pair stands on either side of a limit: 175 and 275 still belong to the upper pose, and
    // one pixel lower picks the next.
    const struct {
        float y;
        uint16_t pose;
    } cases[] = {{100, 1}, {175, 1}, {176, 2}, {275, 2}, {276, 3}, {420, 3}};
    for (const auto& c : cases) {
        bench.player_move(300, c.y);
        bench.step();
        guardian0_side_pick_pose(side(g, 0));
        EXPECT_EQ(side(g, 0)->anim_seq, c.pose) << "player y " << c.y;
    }
}

TEST_F(Guardian0Test, OrbsFlyEveryThirdFrameOfTheFiringKeyWithOneSoundForBothSides)
{
    Task* g = enter({2, 1000, 1, 0, 2});
    ASSERT_NE(g, nullptr);
    // Which leg comes first depends on the generator, so either will do; a guardian that sets off
    // to the left still comes to its leg to the right later in the round.
    ASSERT_TRUE(run_to(g, GUARDIAN0_TO_RIGHT) || run_to(g, GUARDIAN0_TO_LEFT));
    // Both sides fire at once from here on.
    for (int i = 0; i < 2; i++) {
        // Puts the side straight onto the firing key of its attack, with its frame counter at 0.
        // Both sides then count in step, which the expected numbers below depend on.
        Task* s = side(g, i);
        anim_set_sequence(1, figure_of(s), 2);
        anim_tween_next_key(figure_of(s), 1.0f);
        s->state = GUARDIAN0_SIDE_ATTACK;
        s->work[0] = 0;
    }
    // The counter that keeps the sides from both sounding lives in the body, so it must start
    // level with theirs.
    g->work[GUARDIAN0_WORK_ORB_SOUND] = 0;
    bench.sounds.clear();
    std::vector<int> orbs, orb_sounds;
    for (int f = 1; f <= 6; f++) {
        bench.step();
        orbs.push_back(ObjectBench::count_made_by(guardian0_orb_create));
        orb_sounds.push_back(int(std::count_if(bench.sounds.begin(), bench.sounds.end(),
                                               [](const BenchSound& s) { return s.id == 9; })));
    }
    // Totals so far, not orbs per frame: nothing for two frames, one orb from each side on the
    // third, and another pair on the sixth. Each pair adds one sound.
    EXPECT_EQ(orbs, (std::vector<int>{0, 0, 2, 2, 2, 4}));
    EXPECT_EQ(orb_sounds, (std::vector<int>{0, 0, 1, 1, 1, 2}));
}

TEST_F(Guardian0Test, AnOrbFliesAtItsPowersSpeedAndReachesFullSizeAfter114Frames)
{
    bench.set_field_texture(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200));
    bench.sounds.clear();
    // The two orbs differ in side and in power: power 0 flies at 2 px a frame and power 2 at 6,
    // taken as the length of the velocity in floats[1] and floats[2].
    Task* left = bench.spawn(16, guardian0_orb_create, {.ints = {0, 0, 3}, .floats = {0.0f}, .x = 100, .y = 100});
    Task* right = bench.spawn(16, guardian0_orb_create, {.ints = {1, 2, 3}, .floats = {0.0f}, .x = 100, .y = 100});
    EXPECT_TRUE(bench.sounds.empty()) << "the side part plays the orb's sound";
    EXPECT_EQ(left->orient, SPRITE_MIRROR);
    EXPECT_EQ(right->orient, 0);
    EXPECT_EQ(left->depth, FRONT_DEPTH - 2);
    EXPECT_NEAR(std::hypot(left->floats[1], left->floats[2]), 2.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(right->floats[1], right->floats[2]), 6.0f, 1e-5f);
    // Folded into -180 to 180, so that a heading just under a full turn reads as a small negative
    // angle. With an aim of 0 the spread runs from -2 to -2 + 15 * 0.25 = 1.75.
    const float jitter = std::remainder(left->floats[0] * 180.0f / 3.14159265f, 360.0f);
    EXPECT_GE(jitter, -2.0f - 1e-3f);
    EXPECT_LE(jitter, 1.75f + 1e-3f);
    int full = 0;
    for (int f = 1; f <= 200 && left->floats[3] < 1.0f; f++) {
        bench.step();
        full = f;
    }
    EXPECT_EQ(full, 114);
}

// The spread of a side's orb: one generator step r, then (r mod 32767) mod 16
// quarter degrees from 2 degrees below the aim.
TEST_F(Guardian0Test, AnOrbsHeadingSpreadsByOneGeneratorStepInQuarterDegrees)
{
    bench.set_field_texture(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200));
    constexpr float PI = 3.14159265358979f;
    const float aim = 90.0f * PI / 180.0f;
    // The last seed is there for the first remainder: its step gives 32767, which becomes 0 and so
    // 88 degrees, where a plain modulo 16 would give 15 and 91.75. Seed 1 is an ordinary case: it
    // steps to 1130, leaves 10, and gives 90.5 degrees.
    for (uint32_t seed : {1u, 2u, 3u, 100u, 1234u, 20000u, 31000u, 32458u}) {
        SCOPED_TRACE(seed);
        bench.seed(seed);
        const uint32_t r = (seed * 109 + 1021) & 0x7FFF;  // 32458 steps to 32767
        Task* orb = bench.spawn(16, guardian0_orb_create, {.ints = {1, 0, 3}, .floats = {aim}, .x = 100, .y = 100});
        const float degrees = aim * 180.0f / PI - 2.0f + float((r % 32767) % 16) * 0.25f;
        EXPECT_FLOAT_EQ(orb->floats[0], degrees * PI / 180.0f);
        // One draw and no more: an extra one would change every random choice that follows an orb.
        EXPECT_EQ(ObjectBench::rng_draws_between(seed, rng_state), 1);
        task_kill_with_destroy(orb);
    }
}

// With both side parts missing (a full pool hands out the inert record) the
// defeat still reaches its victory and exit: nothing waits for a side, a mark or
// sparks that never came, and play is free and at full speed at the end.
TEST_F(Guardian0Test, WithoutItsSidePartsTheDefeatStillEndsAndLetsThePlayerGo)
{
    // Must come before the entry, so that the pool is already full when the guardian asks for its
    // sides.
    ObjectBench::fill_screen_slots();
    Task* g = enter({2, 5, 1, 0, 1});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ObjectBench::count_made_by(guardian0_side_create), 0);
    g->life = 0;
    const int end = bench.frames_until_end(g, 3000);
    // The banner alone stands for 450 frames, so a shorter run would mean that a stage of the
    // defeat was skipped.
    EXPECT_GT(end, 450);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(game_slow_motion_count, 0);
    EXPECT_EQ(bossroom_slot, -1);
}

TEST_F(Guardian0Test, OnlyTheWeakPointHurtsAndASecondBlowWithinFifteenFramesDoesNothing)
{
    Task* g = enter({2, 40, 1, 0, 1});
    ASSERT_NE(g, nullptr);
    // The first wait comes at the end of the first leg, when the drop and the rise are over and
    // the sides are in place to be struck.
    ASSERT_TRUE(run_to(g, GUARDIAN0_WAIT) || run_to(g, GUARDIAN0_TO_LEFT));
    Task* s = side(g, 0);
    bench.sounds.clear();
    strike(guard(s), 5);
    EXPECT_EQ(g->life, 40) << "armour";
    EXPECT_TRUE(heard(bench.sounds, 7));
    EXPECT_EQ(g->sprite.corner_colours[0][0], 0);

    bench.sounds.clear();
    // Counted beforehand and compared as a difference, so sparks still alive from the blow on the
    // armour do not matter.
    const int sparks = ObjectBench::count_made_by(fx_hit_spark_create);
    // Struck straight after the blow on the armour and yet it lands: a blow that hits armour does
    // not start the fifteen frames' wait.
    strike(weak_point(s), 5);
    EXPECT_EQ(g->life, 35);
    EXPECT_TRUE(heard(bench.sounds, 19));
    EXPECT_EQ(ObjectBench::count_made_by(fx_hit_spark_create), sparks + 1);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(g->sprite.corner_colours[i][0], 255);
    bench.step();
    // The body has already faded by one step, 255 - 15, while the sides still show the full red:
    // their copy of the flash runs a frame behind.
    EXPECT_EQ(g->sprite.corner_colours[0][0], 240);
    EXPECT_EQ(side(g, 1)->sprite.corner_colours[3][0], 255) << "the sides take the body's flash in their update";

    bench.sounds.clear();
    strike(weak_point(s), 5);
    EXPECT_EQ(g->life, 35) << "within 15 frames";
    EXPECT_TRUE(heard(bench.sounds, 165));
    // With the step after the hit and the refused blow's frame these make 17 frames, and 255 / 15
    // = 17. Had the refused blow lit the flash again, some red would still be left here.
    for (int f = 0; f < 15; f++)
        bench.step();
    EXPECT_EQ(g->sprite.corner_colours[0][0], 0) << "the flash fades by 15 a frame";
    strike(weak_point(s), 5);
    EXPECT_EQ(g->life, 30);
}

// The defeat from a blow that takes life from 5 to 0, to the victory and the
// room's exit; a blow that leaves 1 does nothing of it.
TEST_F(Guardian0Test, ADefeatRunsSlowMotionSparksBreakUpBannerAndFadeToTheWonExit)
{
    Task* g = enter({2, 5, 1, 0, 1}, {-1, -1, -1, -1, -1, -1, -1, -1});
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(run_to(g, GUARDIAN0_WAIT) || run_to(g, GUARDIAN0_TO_LEFT));
    Task* s = side(g, 0);
    strike(weak_point(s), 4);
    EXPECT_EQ(g->life, 1);
    bench.step();
    EXPECT_LT(g->state, GUARDIAN0_DYING) << "life 1 fights on";
    // Lets the fifteen frames after the last blow run out, or the deadly blow would be refused.
    for (int f = 0; f < 16; f++)
        bench.step();

    // A task of its own that does nothing, made the tracked one, to show that the defeat ends
    // whatever is being tracked.
    Task* time_stop = bench.create(16, gate_create);
    tracked_task = time_stop;
    bench.sounds.clear();
    strike(weak_point(s), 4);
    // Life is not held at 0: 1 less 4 leaves -3, so the defeat has to go by zero or less and not
    // by zero exactly.
    EXPECT_EQ(g->life, -3);
    EXPECT_TRUE(heard(bench.sounds, 134));
    EXPECT_FALSE(time_stop->active) << "the tracked task is stopped";
    bench.step();
    EXPECT_EQ(g->state, GUARDIAN0_FALLEN);
    EXPECT_EQ(game_slow_motion_count, 50);
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_NE(flag_words[2] & ACTION_FW2_SCENE, 0u);
    EXPECT_NE(flag_words[1] & ACTION_FW1_NO_MENU, 0u);
    EXPECT_NE(flag_words[3] & ACTION_FW3_NO_BODY_BOX, 0u);
    EXPECT_EQ(side(g, 0)->state, GUARDIAN0_SIDE_FALLEN);
    EXPECT_EQ(side(g, 0)->after_hit_fn, nullptr);
    EXPECT_EQ(side(g, 1)->post_update_fn, nullptr);
    bench.step();
    // The high count stands for a single frame and then drops to 1. It is not yet 0, so the slow
    // motion goes on until the loop below sees it end.
    EXPECT_EQ(game_slow_motion_count, 1);

    ASSERT_TRUE(run_to(g, GUARDIAN0_BREAK_UP, 40));
    Task* mark = ObjectBench::only(fx_defeat_mark_create);
    EXPECT_FLOAT_EQ(mark->floats[1], 320.0f);
    EXPECT_FLOAT_EQ(mark->floats[2], 200.0f);
    bench.step();
    EXPECT_EQ(ObjectBench::count_made_by(fx_converging_spark_create), 6);

    // 19 rising sprites from the body and 17 from each side when green reaches 125.
    int rising = 0, slow_off_frame = -1;
    for (int f = 0; f < 400 && g->state == GUARDIAN0_BREAK_UP; f++) {
        const int before = ObjectBench::count_made_by(fx_rising_sprite_create);
        // Read before the step: 120 here means that the step which brings green to 125 is the one
        // that makes the sprites.
        const uint8_t green = g->sprite.corner_colours[0][1];
        bench.step();
        // A net change in the number alive. It falls below 0 when old sprites end, which is why
        // the sum below takes no negative values and the first burst alone is checked, 19 + 34 =
        // 53.
        const int made = ObjectBench::count_made_by(fx_rising_sprite_create) - before;
        if (made > 0 && rising == 0) {
            EXPECT_EQ(green, 120);
            EXPECT_EQ(made, 19 + 2 * 17);
            // From the parts where they are drawn, the body's 420 px to the left
            // of its figure's own places: all on the screen.
            for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
                EXPECT_TRUE(r->x >= 0.0f && r->x <= 640.0f) << r->x;
        }
        rising += std::max(made, 0);
        if (slow_off_frame < 0 && game_slow_motion_count == 0)
            slow_off_frame = f;
    }
    EXPECT_GE(slow_off_frame, 0) << "the mark's six sparks end the slow motion";
    ASSERT_EQ(g->state, GUARDIAN0_BANNER);
    EXPECT_EQ(mark->state, 6);
    EXPECT_EQ(ObjectBench::count_made_by(guardian0_side_create), 0);
    Task* action = static_cast<Task*>(g->ptrs[GUARDIAN0_PTR_ACTION]);
    EXPECT_EQ(action->ints[0], 4);
    EXPECT_EQ(bench.music_tracks().back(), 9);
    EXPECT_EQ(bossroom_banner != nullptr, true);

    // The banner still stands after 450 frames and gives way to the fade on the next one. The
    // sounds are cleared between the two, so the healing sound heard later belongs to the exit.
    for (int f = 0; f < 450; f++)
        bench.step();
    EXPECT_EQ(g->state, GUARDIAN0_BANNER);
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(g->state, GUARDIAN0_FADE);
    EXPECT_EQ(bossroom_banner, nullptr);
    const int end = bench.frames_until_end(g, 200);
    EXPECT_GT(end, 40) << "the fade reaches full strength first";
    EXPECT_TRUE(heard(bench.sounds, 82)) << "the won exit heals";
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(flag_words[2] & ACTION_FW2_SCENE, 0u);
}

TEST_F(Guardian0Test, ADefeatDuringTheEntryRunsTheSameWay)
{
    Task* g = enter({2, 5, 1, 0, 1});
    ASSERT_NE(g, nullptr);
    bench.step();
    ASSERT_EQ(g->state, GUARDIAN0_ENTRY);
    // Life is taken away directly, without a blow, while the body is still in the air: the defeat
    // must not depend on the hit's own handling or on having landed.
    g->life = 0;
    bench.step();
    EXPECT_EQ(g->state, GUARDIAN0_FALLEN);
    EXPECT_EQ(game_slow_motion_count, 50);
    EXPECT_TRUE(run_to(g, GUARDIAN0_BREAK_UP, 40));
}

TEST_F(Guardian0Test, ItRunsWithoutItsAnimationSetsAndOnAFullPool)
{
    // Replaces the sets that SetUp registered with empty ones, and must do so before the entry,
    // when the guardian's figures are built.
    for (uint16_t id = GUARDIAN0_SET_BODY; id <= GUARDIAN0_SET_RIGHT_BONES; id++)
        bench.anim_set(id, MddFileDesc{});
    Task* g = enter({2, 5, 1, 0, 1});
    ASSERT_NE(g, nullptr);
    // Long enough to cover the drop and what follows it. Nothing is expected of the result; the
    // test passes if the fight and then the defeat run through without figures.
    for (int f = 0; f < 600; f++)
        bench.step();
    g->life = 0;
    for (int f = 0; f < 600; f++)
        bench.step();
    // Handed the inert record of a full pool, the side part's creator works unchanged.
    Task* inert = task_inert();
    // The inert record is shared, so its first pointer is cleared to make the creator run without
    // anything left there by another use.
    inert->ptrs[0] = nullptr;
    guardian0_side_create(inert);
    guardian0_orb_create(task_inert());
}

TEST_F(Guardian0Test, AnUnbeatenGuardiansReleaseTakesTheOtherExit)
{
    Task* g = enter({2, 5, 1, 0, 1});
    ASSERT_NE(g, nullptr);
    bench.sounds.clear();
    bossroom_exit_table[3] = -1;
    bossroom_exit_table[7] = -1;
    // Ended with its life still at 5. The release alone leaves the room, with no frame stepped,
    // and only the way it leaves tells a win from a loss.
    task_kill_with_destroy(g);
    EXPECT_FALSE(heard(bench.sounds, 82)) << "no healing without a win";
    EXPECT_EQ(bossroom_slot, -1);
}

}  // namespace
