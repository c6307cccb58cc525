// The umu-dabrutu: its appearance out of white without boxes, the aura deciding
// between a clinking target and a body the follower takes blows for, keeping
// away from the player, the dash and its dimmed aura, the summon of four waves
// released with a hop, the hum, and the defeat with and without item 63; its
// waves' fade-in, release, sweep with a solid box, end, blows and their count.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/umu_dabrutu.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

// Set 160: part 2 (the face) in every key; resting 3 keys, moving 4, turning 6,
// summoning 5, dying 2; the dying sequences show another cell for the face.
MddFileDesc model_set()
{
    MddFileDesc d;
    for (int i = 0; i < 4; i++)
        d.cells.push_back({int16_t(40 * i), 0, 40, 40, {}});
    // The sequences come in pairs, left-facing first: 0 and 1 rest, 2 and 3 move, 4 and 5 turn, 6
    // and 7 summon, 8 and 9 die. Tests that expect sequence 1 after a turn to the right, or 9 for
    // a death facing right, rely on this order.
    const int keys[10] = {3, 3, 4, 4, 6, 6, 5, 5, 2, 2};
    for (int s = 0; s < 10; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < keys[s]; k++)
            seq.keys.push_back({2, 2, {{uint16_t(s >= 8 ? 3 : 0), 2, 90, 80, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr int32_t LIFE = 6;
constexpr float PLACED_X = 300.0f, PLACED_Y = 100.0f;

// The tests start from appeared and write the timer, aura, dash and wave slots directly, to stand
// just before the decision under test. A timer of -100000 keeps it resting, because its decisions
// wait for the timer to climb to a positive limit.
struct UmuTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(UMU_SET, model_set());
    }
    // p0 amount 2, p1 kind 3, p2 level (2: pace 1), p3 life 6, p4 contact 4, p5
    // value 7, the waves' level 1, life 2, damage 5.
    Task* make(int32_t level = 2, std::vector<PlacementFlagOp> actions = {}, float x = PLACED_X, float y = PLACED_Y)
    {
        return bench.place({.type = 132, .params = {2, 3, level, LIFE, 4, 7, 1, 2, 5}, .actions = actions, .x = x,
                            .y = y});
    }
    Task* appeared(int32_t level = 2, std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(level, actions);
        EXPECT_NE(t, nullptr);
        // The appearance takes 85 + 51 + 51 = 187 frames, so 400 leaves room while still ending if
        // the state is never reached.
        EXPECT_GT(until_state(t, UMU_RESTING, 400), 0);
        return t;
    }
    static AnimInstance* model(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[UMU_PTR_MODEL]); }
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[UMU_PTR_PROXY]); }
    static std::vector<Task*> waves() { return ObjectBench::made_by(umu_dabrutu_wave_create); }
    // A blow on its hurt rectangle (facing left).
    void strike(const Task* t, int32_t damage) { weapon(t->x + 55, t->y + 60, 60, 65, damage); }
    // The player's centre at the screen point.
    void player_centre_at(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }
};

TEST_F(UmuTest, ItAppearsAuraFirstThenOutOfWhiteWithoutBoxes)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sound_count(158), 1);
    EXPECT_EQ(sound_pitch(158), -150.0f);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(creature_alpha(t), 0);
    int aura = 0, alpha = 0, white = 0;
    while (t->state == UMU_APPEARING && aura + alpha + white < 400) {
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        // Aura and alpha are read before the step, so each frame is counted for the phase it began
        // in. The phases run strictly one after another: 255 / 3 = 85 frames of aura, then 51 of
        // alpha by 5, then 51 of white.
        const int32_t a = t->work[UMU_WORK_AURA];
        const uint8_t al = creature_alpha(t);
        bench.step();
        if (a < 255) {
            aura++;
            EXPECT_EQ(t->work[UMU_WORK_AURA], std::min(a + 3, 255));
        } else if (al < 255)
            alpha++;
        else
            white++;
    }
    EXPECT_EQ(aura, 85);
    EXPECT_EQ(alpha, 51);
    EXPECT_EQ(white, 51);
    EXPECT_EQ(t->state, UMU_RESTING);
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(creature_alpha(t), 255);
    EXPECT_NE(t->post_update_fn, nullptr);
    EXPECT_GT(sound_count(157), 0) << "the pose steps into key 2";
}

TEST_F(UmuTest, ABrightAuraOnlyClinksAndADimOneLetsTheFollowerTakeTheBlow)
{
    Task* t = appeared();
    // Without this it would leave its rest in the middle of the test, and the boxes would be those
    // of another state.
    t->work[UMU_WORK_TIMER] = -100000;  // rests throughout
    ASSERT_GT(t->work[UMU_WORK_AURA], 100);
    post(t);
    EXPECT_EQ(boxes_of(HITBOX_WEAPON_TARGET, t), 1);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), 1);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, proxy(t)), 0);
    bench.sounds.clear();
    strike(t, 2);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(7), 1);

    // 100 is the brightest aura that still lets it be hurt. Rising is switched off and the wait
    // made long, so the aura does not brighten between posting the boxes and the blow.
    t->work[UMU_WORK_AURA] = 100;
    t->work[UMU_WORK_AURA_RISING] = 0;
    t->work[UMU_WORK_AURA_TIMER] = 1000;
    post(t);
    EXPECT_EQ(boxes_of(HITBOX_WEAPON_TARGET, t), 0);
    // The box belongs to the follower, but the blow is taken from the umu-dabrutu's life and the
    // red shows on it. Target box and body box take turns; the two are not posted together.
    const HitBox* body = box_of(HITBOX_CREATURE_BODY, proxy(t));
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->x, PLACED_X + 55.0f);
    EXPECT_EQ(body->width, 60.0f);
    strike(t, 2);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 2);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(colour(t)[0], 255);
}

TEST_F(UmuTest, ItKeepsAwayFromThePlayerByItsCentreLineAndItsFacing)
{
    // Heights 260 and 100 put the centre line at 340 and 180, one row group low and the other
    // high. It flees up to 60 or down to 260, and sideways to 400 when facing right or 60 when
    // facing left. The two axes are decided separately, so one can change while the other stays.
    const struct {
        const char* name;
        float y;          // its room y (no scroll): the centre line at y + 80
        int32_t facing;
        float px, py;     // the player's screen place
        int32_t state;
        float tx, ty;     // the target afterwards (the start place when kept)
    } cases[] = {
        {"low, player below 360: up", 260, 0, 300, 370, UMU_MOVING, PLACED_X, 60},
        {"high, player above 120: down", 100, 0, 300, 100, UMU_MOVING, PLACED_X, 260},
        {"facing right, player left of 200: right", 100, 1, 150, 200, UMU_MOVING, 400, 100},
        {"facing left, player right of 440: left", 100, 0, 430, 200, UMU_MOVING, 60, 100},
        {"both axes", 260, 1, 100, 400, UMU_MOVING, 400, 60},
        {"nothing to flee", 100, 0, 300, 200, UMU_RESTING, PLACED_X, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = appeared();
        t->y = c.y;
        // An axis with nothing to flee keeps its old target, so both are written first; otherwise
        // the expected values would depend on what the appearance had left there.
        t->floats[UMU_FLOAT_TARGET_X] = PLACED_X;
        t->floats[UMU_FLOAT_TARGET_Y] = c.y;
        t->work[UMU_WORK_FACING] = c.facing;
        t->work[UMU_WORK_TIMER] = 0;
        bench.player_move(c.px, c.py);
        bench.step();
        EXPECT_EQ(t->state, c.state);
        EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_TARGET_X], c.tx);
        EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_TARGET_Y], c.ty);
        task_kill(t);
    }
}

TEST_F(UmuTest, AMoveSpeedsUpToItsLimitStopsAtTheTargetAndTurnsTowardTheMiddle)
{
    Task* t = appeared();
    t->work[UMU_WORK_TIMER] = -100000;
    bench.player_move(300, 370);  // below: it goes up to y 60
    t->y = 260;
    bench.step();
    ASSERT_EQ(t->state, UMU_MOVING);
    std::vector<float> speeds;
    while (t->state == UMU_MOVING && speeds.size() < 200) {
        bench.step();
        speeds.push_back(t->floats[UMU_FLOAT_SPEED]);
    }
    EXPECT_FLOAT_EQ(speeds[0], 0.25f);
    // The limit grows with the level: 1.78 times level + 1, which for level 2 is 5.34. The speed
    // gets there from the 0.25 of its first moving frame.
    EXPECT_FLOAT_EQ(*std::max_element(speeds.begin(), speeds.end()), 1.78f * 3);
    EXPECT_EQ(t->state, UMU_SETTLING);
    // An exact match: the last step is cut short at the target, where a full one could carry it
    // past.
    EXPECT_EQ(t->y, 60.0f);
    // Its centre (390) right of the middle while it faces left: no turn.
    EXPECT_EQ(t->work[UMU_WORK_FACING], 0);
    EXPECT_EQ(t->anim_seq, 0);

    // Left of the middle facing left: it turns right with sound 157 at -125.
    bench.sounds.clear();
    // The second half uses the same task again, put back by hand into a low rest at the left. The
    // centre is then at 100 + 90 = 190, on the side it faces, so settling has to turn it.
    t->x = 100;
    t->y = 260;
    t->floats[UMU_FLOAT_TARGET_X] = 100;  // kept: only the height is set
    t->state = UMU_RESTING;
    t->work[UMU_WORK_TIMER] = -100000;
    bench.step();
    ASSERT_EQ(t->state, UMU_MOVING);
    while (t->state == UMU_MOVING)
        bench.step();
    EXPECT_EQ(t->work[UMU_WORK_FACING], 1);
    EXPECT_EQ(model(t)->sequence, 4) << "turning right";
    // Sound 157 is also heard as the poses step through their keys, so only the one at the turn's
    // pitch of -125 is counted.
    EXPECT_EQ(std::count_if(bench.sounds.begin(), bench.sounds.end(),
                            [](const BenchSound& b) { return b.id == 157 && b.pitch == -125.0f; }),
              1);
    ASSERT_GT(until_state(t, UMU_RESTING, 200), 0);
    EXPECT_EQ(model(t)->sequence, 1);
}

TEST_F(UmuTest, ADashAimsAtThePlayersCentreOvershootsRelocatesAndDimsTheAuraFor60Frames)
{
    Task* t = appeared();
    player_centre_at(200, 300);
    bench.sounds.clear();
    const int waited = until_state(t, UMU_DASHING, 200);
    // Level 2 has pace 1, so the wait is 60 frames and the 61st starts the dash.
    EXPECT_EQ(waited, 61) << "after trunc(60 e) resting frames";
    EXPECT_EQ(t->work[UMU_WORK_DASHES], 1);
    // The target is a place for its corner. Its own centre lies at 90, 80, so these are taken off
    // to bring centre onto centre: 200, 300 gives 110, 220.
    EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_TARGET_X], 200.0f - 90.0f);
    EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_TARGET_Y], 300.0f - 80.0f);
    EXPECT_EQ(sound_pitch(119), 100.0f);
    float top = 0.0f;
    // Phase 0 is the part that gathers speed toward the target, limited to 3.92 * 3 = 11.76. The
    // phase changes on reaching the target, and from there it only brakes, which is why it
    // overshoots.
    while (t->work[UMU_WORK_PHASE] == 0) {
        bench.step();
        top = std::max(top, t->floats[UMU_FLOAT_SPEED]);
    }
    EXPECT_LE(top, 3.92f * 3);
    EXPECT_GT(top, 3.0f);
    // Braking by 0.75 a frame, still moving on past the target.
    const float speed = t->floats[UMU_FLOAT_SPEED];
    bench.step();
    EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_SPEED], speed - 0.75f);
    ASSERT_GT(until_state(t, UMU_MOVING, 200), 0);
    // The player left of the middle and low: to the right, high.
    EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_TARGET_X], 400.0f);
    EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_TARGET_Y], 60.0f);

    // The aura: dim from the dash's start for 60 counted frames, then back with 119 at -175.
    task_kill(t);
    Task* u = appeared();
    // One dash already made and a timer at 60 let the very next step start a dash, so the dimming
    // is counted from a known frame.
    u->work[UMU_WORK_DASHES] = 1;
    u->work[UMU_WORK_TIMER] = 60;
    bench.sounds.clear();
    bench.step();
    ASSERT_EQ(u->state, UMU_DASHING);
    int dim = 0;
    while (u->work[UMU_WORK_AURA_RISING] == 0 && dim < 200) {
        bench.step();
        dim++;
    }
    // The dash's first frame ran before this loop and is the first of the 60, leaving 59 here.
    // Sound 119 is heard twice, once for the dash and once for the aura's return.
    EXPECT_EQ(dim, 59) << "the dash's own frame counts the first";
    EXPECT_EQ(sound_count(119), 2);
}

TEST_F(UmuTest, AfterThreeDashesItSummonsFourWavesReleasesThemWithAHopAndHumsWhileTheyLive)
{
    Task* t = appeared();
    // With three dashes behind it the next decision is a summon and not a fourth dash; the timer
    // is set high enough for that decision to fall in the next step.
    t->work[UMU_WORK_DASHES] = 3;
    t->work[UMU_WORK_TIMER] = 120;
    bench.step();
    ASSERT_EQ(t->state, UMU_SUMMONING);
    bench.sounds.clear();
    // The bound on the frame count only stops a summon that makes no waves from hanging the test.
    while (waves().empty() && bench.frame < 2000)
        bench.step();
    std::vector<Task*> w = waves();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(t->work[UMU_WORK_WAVES], 4);
    EXPECT_EQ(sound_pitch(157), -175.0f);
    std::vector<float> heights;
    for (Task* v : w) {
        EXPECT_FLOAT_EQ(v->x, t->x + 90.0f);
        heights.push_back(v->y);
    }
    // The waves are compared as a set of heights, 120 apart from 5 to 365, because the order in
    // which they are made is not part of the rule.
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<float>{5, 125, 245, 365}));
    EXPECT_EQ(t->work[UMU_WORK_AURA_TIMER], 180);
    while (t->work[UMU_WORK_RELEASE] == 0)
        bench.step();
    EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_HOP_VY], -3.0f);
    EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_HOP_VX], 0.25f) << "facing left, it hops right";
    ASSERT_GT(until_state(t, UMU_RESTING, 400), 0);

    // While waves live: a hum every 21 frames, the aura kept dim, no summon.
    bench.sounds.clear();
    // 42 frames hold exactly two hums of 21. The aura's wait still reads 180 afterwards, which
    // shows that it is held there and not counted down while waves live.
    bench.step(42);
    EXPECT_EQ(sound_count(158), 2);
    EXPECT_EQ(t->work[UMU_WORK_AURA_TIMER], 180);
    EXPECT_EQ(t->work[UMU_WORK_AURA], 0);
    // The waves faded out: each end lowers the count, and the aura's wait runs again.
    for (Task* v : waves()) {
        // Fading with alpha already 0, each wave ends in the next step, which spares the long
        // sweep and lowers the count from 4 to 0.
        v->state = UMU_WAVE_FADING;
        for (auto& c : v->sprite.corner_colours)
            c[3] = 0;
    }
    bench.step();
    EXPECT_TRUE(waves().empty());
    EXPECT_EQ(t->work[UMU_WORK_WAVES], 0);
    bench.step();
    // The frame that removed the waves does not count yet; the wait loses its first frame only in
    // the step after it, 180 - 1 = 179.
    EXPECT_EQ(t->work[UMU_WORK_AURA_TIMER], 179);
}

TEST_F(UmuTest, WavesFadeInWaitSweepWithASolidBoxAndStopAtTheirLimit)
{
    for (int32_t direction : {0, 1}) {
        SCOPED_TRACE(direction ? "right" : "left");
        Task* t = appeared();
        t->work[UMU_WORK_TIMER] = -100000;
        t->work[UMU_WORK_RELEASE] = 0;
        Task* w = bench.spawn(t->list, umu_dabrutu_wave_create,
                              {.ints = {1, 2, 5, direction}, .ptrs = {t}, .x = 320, .y = 200});
        // A wave spawned directly is not counted by a summon, so the count is set here for the
        // wave's end to bring it back to 0.
        t->work[UMU_WORK_WAVES] = 1;
        EXPECT_EQ(creature_alpha(w), 0);
        bench.step(10);
        EXPECT_EQ(w->state, UMU_WAVE_WAITING);
        // Alpha rises by 3 a frame, 30 after ten, and the wave stays at its place until its
        // summoner's release slot is set.
        EXPECT_EQ(creature_alpha(w), 30);
        EXPECT_EQ(w->x, 320.0f);
        // The post call is made by hand outside a frame, so the list of solid boxes is begun anew
        // each time; the count before and after then shows what this wave added.
        coll_solidbox_begin_frame();
        const int solids = solidbox_counts[solidbox_index];
        w->post_update_fn(w);
        EXPECT_EQ(solidbox_counts[solidbox_index], solids) << "no solid box while waiting";
        t->work[UMU_WORK_RELEASE] = 1;
        bench.step();
        EXPECT_EQ(w->state, UMU_WAVE_SWEEPING);
        const float speed = direction ? 0.86f : -0.86f;
        bench.step();
        EXPECT_FLOAT_EQ(w->x, 320.0f + speed) << "moving from the frame after the release";
        coll_solidbox_begin_frame();
        w->post_update_fn(w);
        const SolidBox& s = solidbox_current[solidbox_counts[solidbox_index] - 1];
        EXPECT_EQ(s.owner, w);
        // The box reports the wave's own speed as its carry, so what stands on it moves along at
        // 0.86 a frame. It is 89 wide, narrower than the 100 of the contact box around it.
        EXPECT_FLOAT_EQ(s.carry_x, speed);
        EXPECT_FLOAT_EQ(s.width, 89.0f);
        const std::vector<HitBox> contact = post_boxes(w, HITBOX_CREATURE_ATTACK);
        ASSERT_EQ(contact.size(), 1u);
        EXPECT_EQ(contact[0].width, 100.0f);
        EXPECT_EQ(contact[0].value, 5);
        while (w->state == UMU_WAVE_SWEEPING)
            bench.step();
        const float end = w->x - w->draw_x;
        if (direction)
            EXPECT_GT(end, 440.0f);
        else
            EXPECT_LT(end, 200.0f);
        EXPECT_GT(frames_until_end(w), 0);
        EXPECT_EQ(t->work[UMU_WORK_WAVES], 0);
        task_kill(t);
    }
}

TEST_F(UmuTest, AWaveStruckDownFadesWithoutBoxesAndOneWhoseSummonerWentNoLongerCounts)
{
    Task* t = appeared();
    t->work[UMU_WORK_TIMER] = -100000;
    Task* w = bench.spawn(t->list, umu_dabrutu_wave_create, {.ints = {0, 2, 5, 0}, .ptrs = {t}, .x = 320, .y = 200});
    // The count is 2 although only one wave exists, so that lowering it twice, once for the defeat
    // and again for the end, would show as 0 and not as the expected 1.
    t->work[UMU_WORK_WAVES] = 2;
    bench.sounds.clear();
    for (int blow = 1; blow <= 2; blow++) {
        // The blow is dealt by writing the damage and calling the handler, with no weapon box
        // involved. The first leaves life 1 with sound 21, and the second ends it with sound 8.
        w->damage = 1;
        EXPECT_TRUE(w->after_hit_fn(w));
    }
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(w->state, UMU_WAVE_FADING);
    EXPECT_EQ(w->post_update_fn, nullptr);
    EXPECT_EQ(colour(w)[0], 0) << "no flash";
    EXPECT_GT(frames_until_end(w), 0);
    EXPECT_EQ(t->work[UMU_WORK_WAVES], 1) << "lowered once, while its summoner lives";

    Task* v = bench.spawn(t->list, umu_dabrutu_wave_create, {.ints = {0, 2, 5, 0}, .ptrs = {t}, .x = 320, .y = 200});
    bench.step(5);
    task_kill(t);
    bench.step();
    EXPECT_EQ(v->state, UMU_WAVE_FADING);
    EXPECT_EQ(v->post_update_fn, nullptr);
    EXPECT_EQ(v->after_hit_fn, nullptr);
    // The wave drops its pointer as soon as it finds the summoner gone; keeping it would let the
    // wave's end lower a count in a record that may by then belong to another task.
    EXPECT_EQ(v->ptrs[0], nullptr);
    EXPECT_GT(frames_until_end(v), 0);
}

TEST_F(UmuTest, TheDefeatFadesDarkPaysOutAtGreen255AndReturnsWithoutItem63)
{
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        flag_clear_range(110, 112);
        Task* t = appeared(2, actions);
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        // Defeated while turning its timer restarts, so sound 8 opens the dying
        // state; while resting (its timer counting) there is none.
        if (held)
            anim_set_sequence(4, model(t), 0);
        t->work[UMU_WORK_FACING] = 1;
        // A dim aura that stays dim for 1000 frames lets the killing blow reach the body; a bright
        // one would only clink. The facing is set to the right so that the mirrored offsets and
        // sequence 9 are tested.
        t->work[UMU_WORK_AURA] = 0;
        t->work[UMU_WORK_AURA_RISING] = 0;
        t->work[UMU_WORK_AURA_TIMER] = 1000;
        bench.sounds.clear();
        weapon(t->x + 64, t->y + 60, 60, 65, LIFE);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, UMU_DYING);
        // A blow of 6 on 6 leaves 0 with the item. Without it the life is kept at 1, although the
        // dying state begins in both rounds.
        EXPECT_EQ(t->life, held ? 0 : 1);
        EXPECT_EQ(t->anim_seq, 9);
        const AnimPartState* face = model(t)->parts_by_id[UMU_PART_FACE];
        ASSERT_NE(face, nullptr);
        // The face must change in the frame of the blow, even when the model itself is still
        // showing its resting sequence.
        EXPECT_EQ(face->pose->cell, &model(t)->set->cells[3]) << "the face takes its dying cell at once";
        EXPECT_EQ(model(t)->sequence, held ? 9 : 0) << "a turn gives way to the dying sequence at once";
        EXPECT_EQ(sound_count(21), 0);
        ASSERT_GT(until_state(t, UMU_FADING, 200), 0);
        EXPECT_EQ(sound_count(8), held ? 1 : 0);
        EXPECT_EQ(sound_pitch(138), 100.0f);
        EXPECT_EQ(sound_pitch(158), -300.0f);
        int updates = 0;
        while (colour(t)[1] < 255 && updates < 100) {
            bench.step();
            updates++;
        }
        // The payout comes when green reaches 255, 51 steps of 5. The second action runs in both
        // rounds; the first, and the spending of the placement, need item 63, so without it the
        // umu-dabrutu can be met again.
        EXPECT_EQ(updates, 51);
        // Facing right: mirrored in the 190-px box, each variant's bit 0 flipped.
        std::vector<std::pair<float, int32_t>> rising;
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            rising.push_back({r->x - t->x, r->ints[0]});
        std::sort(rising.begin(), rising.end());
        EXPECT_EQ(rising.size(), 10u);
        EXPECT_EQ(rising.front(), (std::pair<float, int32_t>{52, 0}));
        EXPECT_EQ(rising.back(), (std::pair<float, int32_t>{160, 3}));
        EXPECT_GT(count(drop_pickup_create), 0u);
        EXPECT_EQ(flag(110), held ? 1 : 0);
        EXPECT_EQ(flag(111), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        EXPECT_EQ(frames_until_end(t), 52);
        // The sprites and drops outlive their maker, and the next round expects to count exactly
        // ten of its own.
        for (TaskFn f : {fx_rising_sprite_create, drop_pickup_create})
            for (Task* o : ObjectBench::made_by(f))
                task_kill(o);
    }
}

TEST_F(UmuTest, ALevelBelow0CountsAs0AndAbove6As6)
{
    // The pace falls by 0.25 a level from 1.5, reaching 0 at level 6. Unclamped, level 9 would
    // give -0.75, a negative factor for the waits, and level -2 would give 2.0; they have to equal
    // levels 6 and 0.
    const struct {
        int32_t level;
        float pace, walk_top;
    } cases[] = {{-2, 1.5f, 1.78f}, {0, 1.5f, 1.78f}, {6, 0.0f, 1.78f * 7}, {9, 0.0f, 1.78f * 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Task* t = make(c.level);
        EXPECT_FLOAT_EQ(t->floats[UMU_FLOAT_PACE], c.pace);
        task_kill(t);
    }
}

}  // namespace
