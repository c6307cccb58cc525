// The marchosias: walking pace and key step by speed level, the draw odds and
// retry, the turn, the fan's seven shots (angles, start points, sounds, timing),
// the shots' flight, cells, box and end, sequences a small set lacks, the blow
// and the defeat.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/marchosias.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"

namespace {

constexpr float WALK_Y = 400.0f;  // standing on the floor at 440
constexpr int32_t LIFE = 5;

// Set 65: cells 0..18, `sequences` sequences of 7 keys each showing cell 0.
MddFileDesc model_set(int sequences)
{
    MddFileDesc d;
    for (int i = 0; i < 19; i++)
        d.cells.push_back({int16_t(12 * i), 0, 12, 12, {}});
    d.cells[0] = {0, 20, 40, 40, {}};
    for (int s = 0; s < sequences; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 7; k++)
            seq.keys.push_back({4, 0, {{0, 0, 20, 20, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

struct MarchosiasTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(MARCHOSIAS_SET, model_set(8));
        bench.player_move(600, 392);
    }
    // p1 drop kind 3, p2 level, p4 life 5, p5 contact 4, p6 flag 9, p7 shot level,
    // p8 shot damage 6.
    Task* make(float x, int32_t right, int32_t level = 0, int32_t shot_level = 0)
    {
        return bench.place({.type = 83, .params = {right, 3, level, 0, LIFE, 4, 9, shot_level, 6}, .x = x,
                            .y = WALK_Y});
    }
    // The next update's draw gives `r` once the timer is due.
    void next_draw(Task* t, int r)
    {
        t->work[MARCHOSIAS_WORK_SHOT_TIMER] = 100;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
    }
    static std::vector<Task*> shots() { return ObjectBench::made_by(marchosias_shot_create); }
    static const AnimInstance* model(const Task* t)
    {
        return static_cast<const AnimInstance*>(t->ptrs[MARCHOSIAS_PTR_MODEL]);
    }
};

// Walking pace 0.87 (e + 1) and the key step 4 x 3 / (e + 1): a fan's shots come
// k + 1 frames apart. Level -1 counts as 0.
TEST_F(MarchosiasTest, PaceAndKeyStepFollowTheSpeedLevel)
{
    struct Case {
        int32_t level;
        float pace;
        int32_t k;
    };
    const Case cases[] = {{-1, 0.87f, 12}, {0, 0.87f, 12}, {1, 1.74f, 6}, {2, 2.61f, 4}, {3, 3.48f, 3},
                          {4, 4.35f, 2},   {5, 5.22f, 2},  {6, 6.09f, 1}, {12, 11.31f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(100, 1, c.level);
        const float x0 = t->x;
        bench.step();
        EXPECT_NEAR(t->x - x0, c.pace, 1e-4f);
        next_draw(t, 3);
        bench.step();
        ASSERT_EQ(t->state, MARCHOSIAS_FAN);
        ASSERT_EQ(shots().size(), 1u);
        int frames = 0;
        while (shots().size() < 2 && frames < 50) {
            bench.step();
            frames++;
        }
        EXPECT_EQ(frames, c.k + 1);
        task_kill_with_destroy(t);
        for (Task* s : shots())
            task_kill(s);
    }
}

// Past 100 the draw starts a fan on 3, 5 or 7; any other value puts the next
// draw 35 frames away, and the creature walks on.
TEST_F(MarchosiasTest, DrawStartsAFanOnlyOnThreeFiveOrSeven)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(r);
        Task* t = make(100, 0);
        bench.step();
        next_draw(t, r);
        const float x0 = t->x;
        bench.step();
        const bool fan = r == 3 || r == 5 || r == 7;
        EXPECT_EQ(t->state, fan ? MARCHOSIAS_FAN : MARCHOSIAS_WALKING);
        EXPECT_EQ(t->work[MARCHOSIAS_WORK_SHOT_TIMER], fan ? 0 : 101 - 35);
        EXPECT_EQ(shots().size(), fan ? 1u : 0u);
        EXPECT_NEAR(t->x, x0 - 0.87f, 1e-4f);  // the move comes before the draw
        task_kill_with_destroy(t);
        for (Task* s : shots())
            task_kill(s);
    }
}

// The fan: seven shots at the table's angles from the table's points, the first
// silent and the six others with sound 9 at pitch 325; it stands while it fires
// and walks on afterwards in the same direction.
TEST_F(MarchosiasTest, FanFiresTheTableInOrder)
{
    for (int32_t right : {1, 0}) {
        SCOPED_TRACE(right);
        bench.sounds.clear();
        Task* t = make(300, right, 4);  // k = 2
        bench.step();
        next_draw(t, 5);
        const MarchosiasFanShot* table = right ? marchosias_fan_right : marchosias_fan_left;
        std::vector<Task*> seen;
        std::vector<std::pair<float, float>> starts;
        float x0 = 0.0f;
        for (int n = 0; n < 40 && seen.size() < 7; n++) {
            bench.step();
            for (Task* s : shots()) {
                if (std::find(seen.begin(), seen.end(), s) != seen.end())
                    continue;
                seen.push_back(s);
                if (seen.size() == 1)
                    x0 = t->x;
                // Back to its start point by the updates it has had.
                const float steps = std::fabs(s->floats[0]) > 1e-3f
                                        ? std::round((s->x - (t->x + table[seen.size() - 1].x)) / s->floats[0])
                                        : std::round((s->y - (t->y + table[seen.size() - 1].y)) / s->floats[1]);
                starts.push_back({s->x - steps * s->floats[0], s->y - steps * s->floats[1]});
            }
        }
        ASSERT_EQ(seen.size(), 7u);
        EXPECT_EQ(t->x, x0);
        for (size_t i = 0; i < 7; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i]->ints[MARCHOSIAS_SHOT_INT_ANGLE], table[i].angle);
            EXPECT_NEAR(starts[i].first, t->x + table[i].x, 1e-3f);
            EXPECT_NEAR(starts[i].second, t->y + table[i].y, 1e-3f);
            EXPECT_EQ(seen[i]->ints[0], 0);
            EXPECT_EQ(seen[i]->ints[1], 6);
        }
        EXPECT_EQ(sound_count(9), 6u);
        for (const BenchSound& s : bench.sounds)
            if (s.id == 9)
                EXPECT_EQ(s.pitch, 325.0f);
        EXPECT_EQ(model(t)->sequence, right ? 5 : 4);
        EXPECT_EQ(model(t)->key, 6);
        for (int n = 0; n < 3; n++)
            bench.step();
        EXPECT_EQ(t->state, MARCHOSIAS_WALKING);
        EXPECT_EQ(model(t)->sequence, right ? 1 : 0);
        bench.step();
        EXPECT_NEAR(t->x, x0 + (right ? 4.35f : -4.35f), 1e-3f);
        task_kill_with_destroy(t);
        for (Task* s : shots())
            task_kill(s);
    }
}

// A wall ahead starts the turn (sequence 3 facing right, 2 facing left); after
// two key steps it walks the other way.
TEST_F(MarchosiasTest, TurnsAtAWallOverTwoKeySteps)
{
    fill(20, 38, 22, 44);  // a wall from x 200
    Task* t = make(158, 1, 4);  // k = 2
    int n = 0;
    while (t->state == MARCHOSIAS_WALKING && n++ < 20)
        bench.step();
    ASSERT_EQ(t->state, MARCHOSIAS_TURNING);
    EXPECT_EQ(model(t)->sequence, 3);
    const float x = t->x;
    for (int i = 0; i < 3; i++)
        bench.step();
    EXPECT_EQ(model(t)->key, 1);
    EXPECT_EQ(t->state, MARCHOSIAS_TURNING);
    for (int i = 0; i < 3; i++)
        bench.step();
    EXPECT_EQ(t->x, x);
    EXPECT_EQ(t->state, MARCHOSIAS_WALKING);
    EXPECT_EQ(t->work[MARCHOSIAS_WORK_DIRECTION], 0);
    EXPECT_EQ(model(t)->sequence, 0);
    bench.step();
    EXPECT_LT(t->x, x);
}

// A shot flies (s + 1) x 1.73 along its angle, steps its cells 16..18 every
// 5 - s + 1 frames, carries a 10 x 10 category-5 box of its damage and ends off the view.
TEST_F(MarchosiasTest, ShotFliesCyclesCellsAndEndsOffTheView)
{
    Task* s = bench.spawn(16, marchosias_shot_create, {.ints = {1, 6, 90}, .floats = {0, 0, 3, 4}, .x = 320, .y = 100});
    EXPECT_NEAR(s->floats[0], 0.0f, 1e-4f);
    EXPECT_NEAR(s->floats[1], 3.46f, 1e-4f);
    EXPECT_EQ(s->anim_seq, 16);
    std::vector<int> cells;
    for (int n = 0; n < 10; n++) {
        bench.step();
        cells.push_back(s->anim_seq);
    }
    EXPECT_EQ(cells, (std::vector<int>{16, 16, 16, 16, 17, 17, 17, 17, 17, 18}));
    EXPECT_NEAR(s->y, 100.0f + 10 * 3.46f, 1e-3f);
    EXPECT_EQ(s->floats[2], 3.0f);
    EXPECT_EQ(s->floats[3], 4.0f);
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    s->post_update_fn(s);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    const HitBox& b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    EXPECT_EQ(b.value, 6);
    EXPECT_EQ(b.owner, s);
    EXPECT_EQ(b.width, 10.0f);
    EXPECT_EQ(b.x, s->x - 5.0f);
    // From y 134.6 it leaves the view's 480 in its 100th update from here.
    EXPECT_EQ(frames_until_end(s, 200), 100);
}

// A killing blow: the defeat effect, state 3, sequence 7 facing right (6 facing
// left) and the fade; a set with fewer sequences shows sequence 0 throughout.
TEST_F(MarchosiasTest, DefeatPoseAndSequencesTheSetLacks)
{
    struct Case {
        const char* name;
        int sequences;
        int32_t right;
        uint16_t dead;
    };
    const Case cases[] = {{"full right", 8, 1, 7}, {"full left", 8, 0, 6}, {"one sequence", 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.anim_set(MARCHOSIAS_SET, model_set(c.sequences));
        floor_only();
        Task* t = make(300, c.right);
        EXPECT_EQ(model(t)->sequence, c.sequences > 1 ? uint16_t(c.right) : 0);
        weapon(t->x, t->y, 40, 40, 2);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, LIFE - 2);
        EXPECT_EQ(colour(t)[0], 255);
        bench.step();
        EXPECT_EQ(colour(t)[0], 240);
        weapon(t->x, t->y, 40, 40, 10);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->state, MARCHOSIAS_DEFEATED);
        bench.step();
        EXPECT_EQ(t->work[MARCHOSIAS_WORK_DIRECTION], 2);
        EXPECT_EQ(model(t)->sequence, c.dead);
        EXPECT_GT(frames_until_end(t, 40), 0);
    }
}

}  // namespace
