// The ushumgallu: its pace by level, the descent and the stations, the wing beat
// and the bob that its boxes follow, the attack order of every opening draw with
// the turn and crossing, the lunge's fireballs, the orb and the bomb charging on
// the tail's tip, the bomb's floor columns, the armour and the head's blows, the
// defeat with and without item 63, and a full pool.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/ushumgallu.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Multiplying by this turns degrees into radians; the fireball test divides by it to read a
// direction back in degrees.
constexpr float DEG = 3.14159265358979f / 180.0f;

// Parts by set: the body's armour (0, 1, 2, 3, 10, 13) and part 20, the head's
// part 5 (the mouth, pointing left), the tail's parts 2..7 with the tip (7) at
// (220, 40) pointing up, so the charges sit 20 px below it.
struct PartAt {
    uint8_t id;
    int16_t x, y;
    uint16_t angle;
};
const std::vector<PartAt> BODY_PARTS = {{0, 0, 0, 0},     {1, 40, 0, 0},     {2, 80, 10, 0}, {3, 120, 10, 0},
                                        {10, 160, 20, 0}, {13, 200, 20, 0}, {20, 100, 60, 0}};
const std::vector<PartAt> HEAD_PARTS = {{5, -60, 40, 90}};
const std::vector<PartAt> TAIL_PARTS = {{2, 140, 30, 0}, {3, 160, 30, 0}, {4, 180, 30, 0},
                                        {5, 200, 30, 0}, {6, 210, 35, 0}, {7, 220, 40, 0}};
// These repeat the tables above and must be changed with them: the tip is part 7 of the tail, with
// 40 + 20 = 60 for the point below it, and the mouth is part 5 of the head.
constexpr float TIP_X = 220.0f, TIP_Y = 60.0f;
constexpr float MOUTH_X = -60.0f, MOUTH_Y = 40.0f;

// Sequences 0..5 with the key counts given. A hover key lasts 17 frames at pace 1
// (a quarter of the wing beat), the others 5.
MddFileDesc model(const std::vector<PartAt>& parts, const int (&keys)[6])
{
    MddFileDesc d;
    for (int i = 0; i < 35; i++)
        d.cells.push_back({int16_t(10 * (i % 40)), 0, 10, 10, {}});
    // Replaces two of the 35 plain cells, so both indexes must be below 35. Half of the 118 px
    // fireball is the 59 that its test uses as the margin for leaving the screen.
    d.cells[USHUMGALLU_CELL_FIREBALL] = {0, 100, 118, 118, {}};
    d.cells[USHUMGALLU_CELL_CHARGE] = {120, 100, 60, 60, {}};
    for (int s = 0; s < 6; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < keys[s]; k++) {
            // A key lasts the sum of its two numbers plus one frame at pace 1: 8 + 8 + 1 = 17 for
            // the hover sequences and 2 + 2 + 1 = 5 for the rest.
            MddKeySpec key{uint8_t(s <= 1 ? 8 : 2), uint8_t(s <= 1 ? 8 : 2), {}};
            for (const PartAt& p : parts)
                key.parts.push_back({uint16_t(p.id % 30), p.id, p.x, p.y, p.angle});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr int32_t LIFE = 6;
constexpr float PLACED_X = 300.0f, PLACED_Y = 60.0f;
constexpr uint16_t COLUMN_FLAG = 3160;

struct UshumgalluTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The counts come in pairs, one sequence for each side. The body's four hover keys make up
        // one wing beat. The head needs at least two keys to turn, as the side flips at its key 1,
        // and at least four to lunge, as it spits on keys 2 and 3.
        bench.anim_set(USHUMGALLU_SET_BODY, model(BODY_PARTS, {4, 4, 3, 3, 2, 2}));
        bench.anim_set(USHUMGALLU_SET_HEAD, model(HEAD_PARTS, {2, 2, 4, 4, 5, 5}));
        bench.anim_set(USHUMGALLU_SET_TAIL, model(TAIL_PARTS, {4, 4, 3, 3, 2, 2}));
        // Landed bombs mark their columns in these flags, and a marked column changes where the
        // next bomb goes, so each test starts with them clear.
        flag_clear_range(COLUMN_FLAG, COLUMN_FLAG + USHUMGALLU_COLUMNS);
    }
    // p0 amount 2, p1 kind 3, p2 level (2: pace 1), p3 life 6, p5 contact 4 and
    // value 7, p6 fireball speed 0, p7 damage 5, orb (speed 1, life 2, damage 6),
    // bomb (speed 1, life 2, damage 8), p14 the first column flag.
    static std::vector<int32_t> params(int32_t level = 2, int32_t columns = COLUMN_FLAG)
    {
        return {2, 3, level, LIFE, 0, 4, 0, 5, 1, 2, 6, 1, 2, 8, columns};
    }
    Task* make(int32_t level = 2, std::vector<PlacementFlagOp> actions = {}, int32_t columns = COLUMN_FLAG)
    {
        return bench.place({.type = 140, .params = params(level, columns), .actions = actions, .x = PLACED_X,
                            .y = PLACED_Y});
    }
    Task* at_station(int32_t level = 2)
    {
        Task* t = make(level);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, USHUMGALLU_STATION, 800), 0);
        return t;
    }
    static AnimInstance* model_of(const Task* t, int ptr) { return static_cast<AnimInstance*>(t->ptrs[ptr]); }
    // The tail and the follower for the head's box are tasks of their own, and either pointer is
    // null when the pool refused it.
    static Task* tail(const Task* t) { return static_cast<Task*>(t->ptrs[USHUMGALLU_PTR_TAIL]); }
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[USHUMGALLU_PTR_PROXY]); }
    static float bob(const Task* t) { return t->floats[USHUMGALLU_FLOAT_BOB]; }
    static Task* newest(TaskFn creator)
    {
        const std::vector<Task*> all = ObjectBench::made_by(creator);
        // The highest serial is the task created last, whatever order the list comes in. Earlier
        // fireballs may still be flying when this is asked, so taking any one of them would not
        // do.
        return all.empty() ? nullptr : *std::max_element(all.begin(), all.end(), [](Task* a, Task* b) {
            return a->serial < b->serial;
        });
    }
    // Steps in the station until the decision starts an attack of that kind (the
    // opening draw giving r).
    void open_with(Task* t, int r)
    {
        const uint32_t seed = uint32_t(ObjectBench::rng_seed_giving(10, r));
        // The frame of the decision is not known beforehand, so the seed is set again before each
        // step. The loop ends when the state leaves the station, or after 400 steps if no attack
        // comes.
        for (int n = 0; n < 400 && t->state == USHUMGALLU_STATION; n++) {
            bench.seed(seed);
            bench.step();
        }
    }
};

TEST_F(UshumgalluTest, ThePaceSetsTheFrameCountsAndALevelAboveFiveCountsAsFive)
{
    // Pace is 1.5 less 0.25 a level, with levels above 5 read as 5 and no limit below 0. The
    // counts are 10, 12, 10 and 20 times the pace, cut to whole frames: at level 5 the pace is
    // 0.25, so 2.5 becomes 2, then 3, 2 and 5.
    const struct {
        int32_t level;
        float pace;
        int32_t turn, gap, wait, recovery;
    } cases[] = {
        {0, 1.5f, 15, 18, 15, 30},  {2, 1.0f, 10, 12, 10, 20},  {5, 0.25f, 2, 3, 2, 5},
        {9, 0.25f, 2, 3, 2, 5},     {-3, 2.25f, 22, 27, 22, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[USHUMGALLU_FLOAT_PACE], c.pace);
        // At pace 1 this is 5.625 degrees a frame, so 16 steps cover a quarter of the beat, one
        // fewer than the 17 frames of a hover key.
        EXPECT_FLOAT_EQ(t->floats[USHUMGALLU_FLOAT_STEP], 90.0f / (16.0f * c.pace));
        EXPECT_EQ(t->work[USHUMGALLU_WORK_TURN], c.turn);
        EXPECT_EQ(t->work[USHUMGALLU_WORK_GAP], c.gap);
        EXPECT_EQ(t->work[USHUMGALLU_WORK_TAIL_WAIT], c.wait);
        EXPECT_EQ(t->work[USHUMGALLU_WORK_RECOVERY], c.recovery);
        task_kill(t);
    }
}

TEST_F(UshumgalluTest, ItEntersAboveTheScreenAndDescendsToItsPlacementWithItsTail)
{
    bench.scroll_to(640, 0);
    Task* t = bench.place({.type = 140, .params = params(), .x = 640 + PLACED_X, .y = PLACED_Y});
    ASSERT_NE(t, nullptr);
    ASSERT_NE(tail(t), nullptr);
    EXPECT_EQ(tail(t)->depth, TEST_DEPTH_BASE + 3);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    ASSERT_NE(proxy(t), nullptr);
    bench.step();
    EXPECT_EQ(t->state, USHUMGALLU_DESCENDING);
    EXPECT_FLOAT_EQ(t->x, 640 + 380.0f);
    EXPECT_FLOAT_EQ(t->y, -300.0f);
    bench.step();
    // The first step covers 0.025 of the way to the placement on both axes: 80 x 0.025 = 2 px left
    // to 1018, and 360 x 0.025 = 9 px down to -291.
    EXPECT_FLOAT_EQ(t->x, 1020.0f + (940.0f - 1020.0f) * 0.025f);
    EXPECT_FLOAT_EQ(t->y, -300.0f + 360.0f * 0.025f);
    // The tail has to stand at the creature's position in the same frame; one frame of lag would
    // fail here while the creature is moving.
    EXPECT_EQ(tail(t)->x, t->x);
    EXPECT_EQ(tail(t)->y, t->y);
    ASSERT_GT(until_state(t, USHUMGALLU_STATION, 800), 0);
    EXPECT_EQ(t->x, 940.0f) << "snapped to the placement";
    EXPECT_EQ(t->y, PLACED_Y);
    EXPECT_EQ(tail(t)->x, 940.0f);
}

TEST_F(UshumgalluTest, TheWingBeatBobsEveryBoxAndSoundsAtEachNewBeat)
{
    Task* t = at_station();
    t->work[USHUMGALLU_WORK_GAP] = 100000;  // no attack meanwhile
    bench.sounds.clear();
    float lowest = 0.0f, highest = 0.0f;
    // Three beats of four hover keys at 17 frames each, 204 steps in all.
    for (int n = 0; n < 3 * 4 * 17; n++) {
        const float before = t->floats[USHUMGALLU_FLOAT_PHASE];
        // Read before the step, because the limit on the phase belongs to the key that was showing
        // when the step began.
        const uint16_t key = model_of(t, USHUMGALLU_PTR_BODY)->key;
        bench.step();
        if (t->state != USHUMGALLU_STATION)
            break;
        const float phase = t->floats[USHUMGALLU_FLOAT_PHASE];
        EXPECT_LE(phase, key <= 1 ? 270.0f : 360.0f);
        // The phase only moves forward, except where a new key sets it back to a quarter's start
        // at 180 or 270. Any other drop would make the boxes jump.
        EXPECT_TRUE(phase >= before || phase == 270.0f || phase == 180.0f) << before << " -> " << phase;
        // Phases of 180, 270 and 360 degrees give a bob of 0, -26 and 0. Since y grows downward,
        // the beat lifts the creature above its station and lets it sink back.
        EXPECT_FLOAT_EQ(bob(t), 26.0f * std::sin(phase * DEG));
        lowest = std::min(lowest, bob(t));
        highest = std::max(highest, bob(t));
        const std::vector<HitBox> targets = post_boxes(t, HITBOX_WEAPON_TARGET);
        ASSERT_EQ(targets.size(), 6u);
        EXPECT_FLOAT_EQ(targets[0].y, PLACED_Y + bob(t) - 25.0f) << "part 0's box with the bob";
    }
    EXPECT_LT(lowest, -20.0f);
    EXPECT_GT(highest, -1.0f);
    EXPECT_EQ(sound_count(157), 3) << "one for each beat";
    EXPECT_EQ(sound_pitch(157), -200.0f);
}

// The attacks one station makes for each opening draw, then the turn.
TEST_F(UshumgalluTest, EachOpeningDrawMakesThreeAttacksByItsPatternThenTheTurn)
{
    using A = UshumgalluAttack;
    // One draw fixes all three attacks. The later tests lean on these rows: they open with r = 1
    // for an orb, r = 2 for a bomb and r = 4 for a lunge.
    const std::vector<A> by_r[10] = {
        {A::orb, A::lunge, A::lunge},  {A::orb, A::lunge, A::bomb},  {A::bomb, A::lunge, A::orb},
        {A::orb, A::lunge, A::bomb},   {A::lunge, A::bomb, A::orb},  {A::orb, A::lunge, A::lunge},
        {A::bomb, A::lunge, A::lunge}, {A::lunge, A::bomb, A::orb},  {A::bomb, A::lunge, A::lunge},
        {A::bomb, A::lunge, A::orb},
    };
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE("r = " + std::to_string(r));
        Task* t = at_station();
        std::vector<A> made;
        const uint32_t seed = uint32_t(ObjectBench::rng_seed_giving(10, r));
        // A fourth attack also ends the loop, so a turn that fails to come shows as a list that is
        // too long and not as an endless run.
        for (int n = 0; n < 3000 && t->state != USHUMGALLU_TURNING && made.size() < 4; n++) {
            const int32_t before = t->state;
            const size_t orbs = count(ushumgallu_orb_create), bombs = count(ushumgallu_bomb_create);
            // The seed is set only while no attack has been made. The second and third attacks
            // then have to follow from the opening draw and not from a seed repeated for them.
            if (before == USHUMGALLU_STATION && t->work[USHUMGALLU_WORK_COUNT] == 0)
                bench.seed(seed);
            bench.step();
            // A lunge is seen by its change of state, since it creates no task at its start. Orbs
            // and bombs are seen by the number of their tasks going up.
            if (before == USHUMGALLU_STATION && t->state == USHUMGALLU_LUNGING)
                made.push_back(A::lunge);
            if (count(ushumgallu_orb_create) > orbs)
                made.push_back(A::orb);
            if (count(ushumgallu_bomb_create) > bombs)
                made.push_back(A::bomb);
        }
        EXPECT_EQ(made, by_r[r]);
        EXPECT_EQ(t->state, USHUMGALLU_TURNING);
        EXPECT_EQ(t->work[USHUMGALLU_WORK_COUNT], 0);
        // The tail is killed first because its pointer is read from the creature.
        task_kill(tail(t));
        task_kill(t);
        for (TaskFn f : {ushumgallu_orb_create, ushumgallu_bomb_create, ushumgallu_breath_create})
            for (Task* o : ObjectBench::made_by(f))
                task_kill(o);
    }
}

TEST_F(UshumgalluTest, TheTurnFlipsTheSideAtHeadKey1AndTheStationsAlternate)
{
    Task* t = at_station();
    // Leaving side 0 leads to the station at x = 20 and leaving side 1 to the one at 260. The
    // third leg repeats the first to show that the stations go on alternating; the placement's own
    // x is not used again.
    const struct {
        int32_t side_before;
        float home_x;
        uint16_t family;
    } legs[] = {{0, 20.0f, USHUMGALLU_TURN}, {1, 260.0f, USHUMGALLU_TURN + 1}, {0, 20.0f, USHUMGALLU_TURN}};
    for (const auto& leg : legs) {
        SCOPED_TRACE("from side " + std::to_string(leg.side_before));
        ASSERT_EQ(t->work[USHUMGALLU_WORK_SIDE], leg.side_before);
        // Three attacks made at once: the next decision is the turn.
        t->work[USHUMGALLU_WORK_COUNT] = 3;
        ASSERT_GT(until_state(t, USHUMGALLU_TURNING, 400), 0);
        EXPECT_EQ(t->anim_seq, leg.family);
        EXPECT_FLOAT_EQ(t->floats[USHUMGALLU_FLOAT_HOME_X], leg.home_x);
        EXPECT_FLOAT_EQ(t->floats[USHUMGALLU_FLOAT_HOME_Y], 20.0f);
        AnimInstance* head = model_of(t, USHUMGALLU_PTR_HEAD);
        int flipped_at_key = -1;
        // The limit is on the bench's running frame number, so the three legs share the 5000
        // frames.
        while (t->state == USHUMGALLU_TURNING && bench.frame < 5000) {
            // The side is read before the step and the head's key after it, so the key kept is the
            // one showing once the flip has happened.
            const int32_t s = t->work[USHUMGALLU_WORK_SIDE];
            bench.step();
            if (s != t->work[USHUMGALLU_WORK_SIDE])
                flipped_at_key = head->key;
        }
        EXPECT_EQ(flipped_at_key, 1);
        EXPECT_EQ(t->state, USHUMGALLU_STATION);
        EXPECT_EQ(t->x, leg.home_x);
        EXPECT_EQ(t->y, 20.0f);
        EXPECT_EQ(t->anim_seq, USHUMGALLU_HOVER + (1 - leg.side_before));
        EXPECT_EQ(head->sequence, t->anim_seq);
    }
}

TEST_F(UshumgalluTest, TheLungeSpitsAFireballEverySecondFrameOfKeys2And3AlongTheSidesTable)
{
    Task* t = at_station();
    open_with(t, 4);  // a lunge first
    ASSERT_EQ(t->state, USHUMGALLU_LUNGING);
    AnimInstance* head = model_of(t, USHUMGALLU_PTR_HEAD);
    std::vector<int> keys_at_spit;
    int frames = 0;
    bench.sounds.clear();
    while (t->state == USHUMGALLU_LUNGING && frames < 400) {
        const size_t before = count(ushumgallu_breath_create);
        // Key and sequence are taken before the step, because the step that spits can also move
        // the animation on to the next key.
        const uint16_t key = head->key;
        const bool lunge_family = head->sequence >= USHUMGALLU_LUNGE;
        bench.step();
        frames++;
        if (count(ushumgallu_breath_create) > before) {
            EXPECT_TRUE(lunge_family);
            keys_at_spit.push_back(key);
            // Spitting on even timer values is what makes it every second frame.
            EXPECT_EQ(t->work[USHUMGALLU_WORK_TIMER] % 2, 0);
        }
    }
    ASSERT_EQ(t->state, USHUMGALLU_STATION);
    ASSERT_FALSE(keys_at_spit.empty());
    for (int k : keys_at_spit)
        EXPECT_TRUE(k == 2 || k == 3) << k;
    EXPECT_EQ(sound_count(9), int(keys_at_spit.size()));
    EXPECT_EQ(sound_count(158), int(keys_at_spit.size()));

    // The direction by the draw for each side; the start 40 px out along the head (a = 180).
    const struct {
        int32_t side;
        int r;
        float degrees;
    } cases[] = {{0, 0, 150}, {0, 7, 140}, {0, 3, 180}, {1, 1, 220}, {1, 8, 190}, {1, 6, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " r " + std::to_string(c.r));
        t->work[USHUMGALLU_WORK_SIDE] = c.side;
        // Calling the spit directly, right after seeding, ties each direction to one known draw
        // without running a whole lunge for each case.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        ushumgallu_fire_breath(head, t);
        Task* f = newest(ushumgallu_breath_create);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(f->floats[0] / DEG, c.degrees, 1e-3);
        // The mouth's part angle of 90 gives a head direction of 180 degrees, so the fireball
        // starts 40 px further left: -60 - 40 = -100 from the creature.
        EXPECT_FLOAT_EQ(f->x, t->x + MOUTH_X - 40.0f);
        // Compared within a margin because the sine of 180 degrees is not exactly zero in floating
        // point.
        EXPECT_NEAR(f->y, t->y + MOUTH_Y, 1e-4);
        EXPECT_EQ(f->orient, c.side ? 0x2000 : 0);
        task_kill(f);
    }
}

TEST_F(UshumgalluTest, AFireballGrowsSpinsHurtsOnAndEndsOffScreenOrOnTheShield)
{
    Task* t = at_station();
    // Moves the player out of the fireball's path at x = 320, so that nothing ends the flight
    // before the bottom of the screen.
    bench.player_move(600, 400);
    // Side 1, speed level 1, damage 5, straight down.
    const BenchArgs args = {.ints = {1, 1, 5}, .floats = {90.0f * DEG}, .x = 320, .y = 100};
    Task* f = bench.spawn(t->list, ushumgallu_breath_create, args);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->anim_seq, USHUMGALLU_CELL_FIREBALL);
    EXPECT_EQ(f->depth, TEST_FRONT_DEPTH);
    bench.step();
    // One update moves it 4.56 px. The scale starts at 0.8 and gains 0.007, which makes the box 60
    // x 0.807 = 48.42 px wide, and the spin goes 18 degrees back from 0 to 342.
    EXPECT_NEAR(f->y, 100.0f + 2.28f * 2, 1e-3);
    EXPECT_FLOAT_EQ(f->floats[USHUMGALLU_SHOT_FLOAT_SCALE], 0.8f + 0.007f);
    EXPECT_FLOAT_EQ(f->floats[USHUMGALLU_SHOT_FLOAT_SPIN], 342.0f) << "side 1 spins back";
    const std::vector<HitBox> shot = post_boxes(f, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_FLOAT_EQ(shot[0].width, 60.0f * 0.807f);
    EXPECT_EQ(shot[0].attribute, 2);
    EXPECT_EQ(shot[0].value, 5);
    // It passes the bottom by 59 x scale before it ends.
    int lived = 0;
    while (f->active && lived < 400) {
        // Scale and height are read before the step, since the fireball may be gone after it. The
        // step that ends it must have carried it past 480 plus this margin, give or take 1 px.
        const float m = 59.0f * f->floats[USHUMGALLU_SHOT_FLOAT_SCALE];
        const float y = f->y;
        bench.step();
        lived++;
        if (!f->active)
            EXPECT_GT(y + 4.56f, 480.0f + m - 1.0f);
    }
    EXPECT_FALSE(f->active);

    // The shield stops one with sound 6; one that hurts the player flies on.
    for (int outcome : {2, 1}) {
        Task* g = bench.spawn(t->list, ushumgallu_breath_create, args);
        g->attack_hit = outcome;
        // The callback returns true to keep the task and false to end it. Outcome 2 is the hurt
        // player, so the fireball flies on; outcome 1 is the shield, which ends it and plays the
        // single sound 6 counted below.
        EXPECT_EQ(g->after_hit_fn(g), outcome != 1);
        task_kill(g);
    }
    EXPECT_EQ(sound_count(6), 1);
}

TEST_F(UshumgalluTest, AnOrbChargesOnTheTailTipWithoutBoxesThenHomesAndFadesAfter1201Frames)
{
    Task* t = at_station();
    bench.sounds.clear();
    open_with(t, 1);  // an orb first
    ASSERT_EQ(t->state, USHUMGALLU_TAIL_ATTACK);
    EXPECT_EQ(sound_count(113), 1);
    Task* o = only(ushumgallu_orb_create);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->depth, TEST_DEPTH_BASE + 3);
    // Made and charged once in the frame of the decision.
    int charging = creature_alpha(o) / 5;
    while (o->state == USHUMGALLU_CHARGING && charging < 200) {
        bench.step();
        charging++;
        // The launching update already gives the orb boxes and sets it moving, so the checks for a
        // charging orb must not run on it.
        if (o->state != USHUMGALLU_CHARGING)
            break;
        EXPECT_EQ(o->post_update_fn, nullptr);
        EXPECT_FLOAT_EQ(o->x, tail(t)->x + TIP_X);
        // The height follows the bob as well as the tail, so a charging orb rises and sinks with
        // the wing beat.
        EXPECT_FLOAT_EQ(o->y, bob(t) + tail(t)->y + TIP_Y);
    }
    // Alpha gains 5 an update and is full after 255 / 5 = 51; the update after that launches the
    // orb.
    EXPECT_EQ(charging, 52) << "51 updates of alpha, then the launch";
    EXPECT_EQ(o->state, USHUMGALLU_ORB_FLYING);
    EXPECT_EQ(sound_pitch(52), -325.0f);
    EXPECT_EQ(o->depth, TEST_FRONT_DEPTH);
    const std::vector<HitBox> shot = post_boxes(o, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].attribute, 8);
    EXPECT_EQ(shot[0].width, 39.0f);
    EXPECT_EQ(post_boxes(o, HITBOX_CREATURE_BODY).size(), 1u);

    // Homing at most 3 degrees a frame, from straight down toward the player far right.
    task_kill(t);
    bench.player_move(600, 60);
    float heading = o->floats[USHUMGALLU_SHOT_FLOAT_HEADING];
    bench.step();
    // The orb heads straight down and the player is far to its right, so the angle still to turn
    // is much more than 3 degrees and the whole step is used.
    EXPECT_NEAR(std::fabs(o->floats[USHUMGALLU_SHOT_FLOAT_HEADING] - heading), 3.0f, 1e-3);
    // Flight frame 1201 on: it fades by 15, still homing, and loses its boxes below 100.
    o->work[USHUMGALLU_SHOT_WORK_COUNT] = 1201;
    heading = o->floats[USHUMGALLU_SHOT_FLOAT_HEADING];
    bench.step();
    EXPECT_EQ(creature_alpha(o), 240);
    EXPECT_NE(o->floats[USHUMGALLU_SHOT_FLOAT_HEADING], heading);
    // From 240 the alpha drops by 15 a frame through 105 to 90, the first value below 100, and
    // that is where the boxes go.
    while (creature_alpha(o) >= 100)
        bench.step();
    EXPECT_EQ(o->post_update_fn, nullptr);
    EXPECT_GT(frames_until_end(o), 0);
}

TEST_F(UshumgalluTest, ACreatureDefeatedOrGoneWhileACharge_ChargesLeavesItFadingInPlace)
{
    // Two cases the charge has to notice: a creature still on the list but defeated, and one whose
    // task is gone and can no longer be read.
    for (bool defeated : {true, false}) {
        SCOPED_TRACE(defeated ? "defeated" : "gone");
        Task* t = at_station();
        open_with(t, 2);  // a bomb first
        Task* b = only(ushumgallu_bomb_create);
        ASSERT_NE(b, nullptr);
        // Thirty frames are well short of the 52 that a charge takes, so the bomb is still on the
        // tail when the creature drops out.
        bench.step(30);
        const float x = b->x, y = b->y;
        if (defeated)
            t->state = USHUMGALLU_DEFEATED;
        else
            task_kill(t);
        bench.step();
        EXPECT_EQ(b->state, USHUMGALLU_SHOT_FADING);
        EXPECT_EQ(b->x, x);
        EXPECT_EQ(b->y, y);
        EXPECT_GT(frames_until_end(b), 0);
        // The tails are found by their creator, because in the second case the creature that held
        // the pointer no longer exists.
        for (Task* o : ObjectBench::made_by(ushumgallu_tail_create))
            task_kill(o);
        if (defeated)
            task_kill(t);
    }
}

TEST_F(UshumgalluTest, TheBombsColumnComesFromThePlayersScreenXAndDodgesAMarkedOne)
{
    // Columns lie 20 px apart and the results are held between 0 and 26. A marked column is dodged
    // to one neighbour: side 1 tries the left first and side 0 the right, and if that one is
    // marked too the other is taken without a test. With 3, 4 and 5 marked, side 0 goes from 4
    // past 5 to 3. At an end both tries go inward: 0 gives 1, then 2.
    const struct {
        const char* name;
        float player_x, bomb_x;
        int32_t side;
        std::vector<int> marked;
        int32_t column;
    } cases[] = {
        {"far left", 12, 0, 0, {}, 0},
        {"at 40", 45, 40, 0, {}, 0},
        {"middle", 133, 120, 0, {}, 4},
        {"bomb right of the player", 133, 155, 0, {}, 5},
        {"far right", 590, 600, 1, {}, 26},
        {"at 560", 565, 560, 0, {}, 26},
        {"negative x", -35, -100, 0, {}, 0},
        {"marked, side 1 goes left", 133, 120, 1, {4}, 3},
        {"marked, side 1 goes right past a marked left", 133, 120, 1, {3, 4}, 5},
        {"marked, side 0 goes right", 133, 120, 0, {4}, 5},
        {"marked, side 0 goes left past a marked right", 133, 120, 0, {4, 5}, 3},
        {"marked 0", 0, 0, 1, {0}, 1},
        {"marked 0 and 1", 0, 0, 1, {0, 1}, 2},
        {"marked 26", 600, 600, 0, {26}, 25},
        {"marked 26 and 25", 600, 600, 0, {25, 26}, 24},
        {"the dodge is not tested again", 133, 120, 0, {4, 3, 5}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flag_clear_range(COLUMN_FLAG, COLUMN_FLAG + USHUMGALLU_COLUMNS);
        for (int m : c.marked)
            flag_op(1, FLAG_OP_SET, uint16_t(COLUMN_FLAG + m));
        EXPECT_EQ(ushumgallu_bomb_column(c.player_x, c.bomb_x, c.side, COLUMN_FLAG), c.column);
    }
}

TEST_F(UshumgalluTest, ABombFallsToTheFloorLineAndMarksItsColumnOnTheSecondUpdateAfterLanding)
{
    // The three cases are flags that fit, a range that would run past the last flag, and no flags
    // at all. From 4080, column 4 would be flag 4084, which does exist, yet nothing is marked: the
    // range is refused as a whole.
    for (int32_t columns : {int32_t(COLUMN_FLAG), 4080, -1}) {
        SCOPED_TRACE("first column flag " + std::to_string(columns));
        flag_clear_range(COLUMN_FLAG, COLUMN_FLAG + USHUMGALLU_COLUMNS);
        flag_clear_range(4080, 4096);
        // The view is one screen down, so the floor line at 440 on the screen is 920 in the room.
        bench.scroll_to(0, 480);
        Task* t = bench.place({.type = 140, .params = params(2, columns), .x = PLACED_X, .y = 480 + PLACED_Y});
        ASSERT_GT(until_state(t, USHUMGALLU_STATION, 800), 0);
        bench.player_move(133, 300);  // column 4 unless the bomb lies right of 140
        open_with(t, 2);
        Task* b = only(ushumgallu_bomb_create);
        ASSERT_NE(b, nullptr);
        while (b->state == USHUMGALLU_CHARGING)
            bench.step();
        EXPECT_EQ(sound_pitch(71), -200.0f);
        EXPECT_EQ(b->depth, TEST_DEPTH_BASE + 6);
        // The view scrolls down only: the bomb's screen x is its room x.
        const int32_t column = b->x - 120.0f > 10.0f ? 5 : 4;
        // Column 4 lands at 20 x 4 + 60 = 140 and column 5 at 160.
        EXPECT_FLOAT_EQ(b->floats[USHUMGALLU_SHOT_FLOAT_LANDING_X], float(20 * column + 60));
        EXPECT_FLOAT_EQ(b->floats[USHUMGALLU_SHOT_FLOAT_SPEED], 3.45f * 2.0f);
        while (b->state == USHUMGALLU_BOMB_FALLING)
            bench.step();
        EXPECT_EQ(b->y, 480 + 440.0f);
        EXPECT_EQ(b->x, float(20 * column + 60));
        EXPECT_EQ(b->post_update_fn, nullptr);
        // The first update after landing must leave the flag clear and the bomb alive; the second
        // both marks the column and ends the task.
        bench.step();
        EXPECT_TRUE(b->active);
        EXPECT_EQ(flag(uint16_t(COLUMN_FLAG + column)), 0);
        bench.step();
        EXPECT_FALSE(b->active);
        const bool marks = columns == COLUMN_FLAG;
        EXPECT_EQ(flag(uint16_t(COLUMN_FLAG + column)), marks ? 1 : 0);
        for (uint16_t f = 4080; f < 4096; f++)
            EXPECT_EQ(flag(f), 0) << "columns that would pass the last flag mark nothing";
        task_kill(tail(t));
        task_kill(t);
    }
}

TEST_F(UshumgalluTest, AStruckChargeSparksAndFadesAtNoLife)
{
    Task* t = at_station();
    open_with(t, 2);
    Task* b = only(ushumgallu_bomb_create);
    ASSERT_NE(b, nullptr);
    while (b->state == USHUMGALLU_CHARGING)
        bench.step();
    bench.sounds.clear();
    // The bomb has 2 life. The first blow leaves 1 and plays sound 21; the second leaves 0, plays
    // sound 8 and starts the fade.
    for (int blow = 1; blow <= 2; blow++) {
        b->attack_hit = 0;
        b->damage = 1;
        // True even on the blow that takes the last life, because the task has to live on to run
        // its fade.
        EXPECT_TRUE(b->after_hit_fn(b));
        EXPECT_EQ(b->life, 2 - blow);
    }
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(b->state, USHUMGALLU_SHOT_FADING);
    EXPECT_EQ(b->post_update_fn, nullptr);
    EXPECT_EQ(count(fx_hit_spark_create), 2u);
    b->damage = 0;
    b->attack_hit = 1;
    EXPECT_FALSE(b->after_hit_fn(b)) << "the shield ends it";
    EXPECT_EQ(sound_count(6), 1);
}

TEST_F(UshumgalluTest, TheArmourOnlyClanksAndTheHeadTakesBlowsThroughItsFollower)
{
    Task* t = at_station();
    // Boxes: six armour targets with their contact boxes, the head's body box on the follower.
    post(t);
    EXPECT_EQ(boxes_of(HITBOX_WEAPON_TARGET, t), 6);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), 7);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, t), 0);
    const HitBox* head = box_of(HITBOX_CREATURE_BODY, proxy(t));
    ASSERT_NE(head, nullptr);
    EXPECT_FLOAT_EQ(head->x, PLACED_X + MOUTH_X - 30.0f);
    EXPECT_FLOAT_EQ(head->y, PLACED_Y + MOUTH_Y + bob(t) - 30.0f);
    EXPECT_EQ(head->width, 60.0f);
    // The boxes were posted by hand for the counts above. They are cleared so that the next step
    // does not test its blows against them as well.
    hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = hitbox_counts[HITBOX_WEAPON_TARGET] = 0;

    bench.sounds.clear();
    // The box spans y 30 to 90. Part 10's point lies at 80 when the bob is 0 and at 54 when it is
    // -26, so it is inside through the whole beat.
    weapon(PLACED_X + 150, PLACED_Y - 30, 10, 60, 3);  // on part 10 only, wherever the bob takes it
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(7), 1);

    // Aimed with the bob of this moment, though the step moves the head a little before the blow
    // is tested. The 20 px box in the middle of the head's 60 px box leaves 20 px on each side for
    // that.
    weapon(PLACED_X + MOUTH_X - 10, PLACED_Y + MOUTH_Y + bob(t) - 10, 20, 20, 2);
    bench.step();
    EXPECT_EQ(t->life, LIFE - 2);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(colour(tail(t))[0], 255) << "the tail flashes with it";
    // The weapon is left in place on purpose: its box still covers the head for these five frames,
    // and the life must not drop again.
    bench.step(5);
    EXPECT_EQ(t->life, LIFE - 2) << "the follower takes one blow in 15 frames";
    EXPECT_EQ(colour(tail(t))[0], colour(t)[0]);
    weapons_away();
}

TEST_F(UshumgalluTest, TheDefeatPaysOutAtTheFadesGreenAndReturnsWithoutItem63)
{
    // Flag 110 belongs to the first action, which runs only when item 63 is held; 111 and 112 show
    // that the later ones run in both rounds.
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}, {112, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        flag_clear_range(110, 113);
        Task* t = make(2, actions);
        ASSERT_GT(until_state(t, USHUMGALLU_STATION, 800), 0);
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        // Kept in a variable of its own because the tail is still examined after the creature has
        // ended and its pointers can no longer be read.
        Task* tl = tail(t);
        bench.sounds.clear();
        weapon(PLACED_X + MOUTH_X - 10, PLACED_Y + MOUTH_Y + bob(t) - 10, 20, 20, LIFE);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, USHUMGALLU_DEFEATED);
        EXPECT_EQ(t->life, held ? 0 : 1);
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(t->anim_seq, USHUMGALLU_LUNGE);
        EXPECT_EQ(sound_count(21), 0) << "no hurt sound outside the time stop";
        ASSERT_GT(until_state(t, USHUMGALLU_FADING), 0);
        EXPECT_EQ(sound_count(8), 1);
        EXPECT_EQ(sound_count(138), 1);
        EXPECT_EQ(sound_count(85), 1);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(colour(t)[0], 0);
        EXPECT_EQ(model_of(t, USHUMGALLU_PTR_BODY)->sequence, USHUMGALLU_LUNGE);
        int updates = 0;
        // Green starts the payout once it reaches 255. At 5 an update that takes 51 updates, and
        // the tail must show the same green in each of them.
        while (colour(t)[1] < 255 && updates < 100) {
            bench.step();
            updates++;
            EXPECT_EQ(colour(tl)[1], colour(t)[1]);
        }
        EXPECT_EQ(updates, 51);
        // Rising sprites at body parts 0..32 (seven) and tail parts 2..7 (six), variant id mod 4.
        std::vector<std::pair<float, int32_t>> rising;
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            rising.push_back({r->x - t->x, r->ints[0]});
        // Sorted by offset and then by variant, so the check does not depend on the order in which
        // the sprites were made. Body part 13 and tail part 5 both lie at 200 and both have
        // variant 1, hence the pair of equal entries.
        std::sort(rising.begin(), rising.end());
        EXPECT_EQ(rising, (std::vector<std::pair<float, int32_t>>{{0, 0},
                                                                  {40, 1},
                                                                  {80, 2},
                                                                  {100, 0},
                                                                  {120, 3},
                                                                  {140, 2},
                                                                  {160, 2},
                                                                  {160, 3},
                                                                  {180, 0},
                                                                  {200, 1},
                                                                  {200, 1},
                                                                  {210, 2},
                                                                  {220, 3}}));
        EXPECT_GT(count(drop_pickup_create), 0u);
        EXPECT_EQ(flag(110), held ? 1 : 0);
        EXPECT_EQ(flag(111), 1);
        EXPECT_EQ(flag(112), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        EXPECT_EQ(frames_until_end(t), 52);
        EXPECT_FALSE(tl->active) << "the tail, later on the list, ends on the update that finds it gone";
        for (TaskFn f : {fx_rising_sprite_create, drop_pickup_create})
            for (Task* o : ObjectBench::made_by(f))
                task_kill(o);
    }
}

TEST_F(UshumgalluTest, ADefeatInTheTimeStopPlaysTheHurtSound)
{
    Task* t = at_station();
    time_stop(true);
    bench.sounds.clear();
    weapon(PLACED_X + MOUTH_X - 10, PLACED_Y + MOUTH_Y + bob(t) - 10, 20, 20, LIFE);
    bench.step();
    EXPECT_EQ(t->state, USHUMGALLU_DEFEATED);
    EXPECT_EQ(sound_count(21), 1);
    time_stop(false);
    weapons_away();
}

TEST_F(UshumgalluTest, WithoutATailFromAFullPoolItCarriesOnAndChargesFromItsOwnPlace)
{
    std::vector<Task*> fillers;
    // One free place is left and the creature takes it, so both the tail and the head's follower
    // are refused.
    while (task_used_count < task_capacity - 1)
        fillers.push_back(task_create(16, [](Task* f) { f->update_fn = obj_callback_true; }));
    Task* t = bench.spawn(16, ushumgallu_create, {.ints = params(), .x = PLACED_X, .y = PLACED_Y});
    ASSERT_TRUE(creature_made(t));
    EXPECT_EQ(tail(t), nullptr);
    EXPECT_EQ(proxy(t), nullptr);
    post(t);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0) << "no head box without a follower";
    // Three places are given back: the next post takes one for the follower, and the orb opened
    // further down needs another.
    for (int i = 0; i < 3; i++)
        task_kill(fillers.back()), fillers.pop_back();
    // Posting is what asks for a missing follower, so the box appears here without any update in
    // between.
    post(t);
    ASSERT_TRUE(creature_made(proxy(t))) << "asked for again";
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, proxy(t)), 1);
    ASSERT_GT(until_state(t, USHUMGALLU_STATION, 800), 0);
    open_with(t, 1);
    Task* o = only(ushumgallu_orb_create);
    ASSERT_NE(o, nullptr);
    bench.step();
    // With no tail to hold it, the charge sits at the creature's own point, still moved by the bob
    // but without the offset of the tail's tip.
    EXPECT_EQ(o->x, t->x);
    EXPECT_EQ(o->y, t->y + bob(t));
}

}  // namespace
