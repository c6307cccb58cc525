// Guardian 2's body and spit: the tempo, the entry's run to its pace, the
// entry's contact, the spit's speed, aim limits, landing and burning, the
// second phase that a large blow cannot skip, the defeat, the bite's reach and
// the push.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "input/bindings.h"
#include "guardians/guardian2_fixture.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "support/demo/guardian2.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/room.h"

namespace {

struct Guardian2BodyTest : Guardian2Test {
    // The arena run until it has made the body.
    Task* body_of(Task* a)
    {
        for (int f = 0; f < 400 && !a->ptrs[GUARDIAN2_PTR_BODY]; f++)
            bench.step();
        return static_cast<Task*>(a->ptrs[GUARDIAN2_PTR_BODY]);
    }
    // The body keeping its pace, its slow run in from the right cut short.
    Task* paced(Task* a)
    {
        Task* b = body_of(a);
        if (!b)
            return nullptr;
        b->x = 425.0f;
        return run_body_to(b, GUARDIAN2_PACE) ? b : nullptr;
    }
    bool run_body_to(Task* b, int32_t state, int limit = 3000)
    {
        for (int f = 0; f < limit && b->active; f++) {
            if (b->state == state)
                return true;
            bench.step();
        }
        return b->active && b->state == state;
    }
    // The boxes of the category and value that the task's post-update lays now.
    static int boxes(int32_t category, Task* owner, int32_t value)
    {
        for (int32_t& c : hitbox_counts)
            c = 0;
        if (owner->post_update_fn)
            owner->post_update_fn(owner);
        int n = 0;
        for (int i = 0; i < hitbox_counts[category]; i++)
            n += hitbox_arrays[category][i].owner == owner && hitbox_arrays[category][i].value == value;
        return n;
    }
    // A spit made by hand at room (x, y) with the aim in degrees.
    Task* spit(Task* a, float aim, int32_t level, float x = 100.0f, float y = 100.0f)
    {
        return bench.create(11, guardian2_spit_create, {.ints = {level, 4, 2}, .floats = {aim}, .ptrs = {a}, .x = x, .y = y});
    }
};

TEST_F(Guardian2BodyTest, ItIsMadeOnceOnTheRightWithItsTempoAndCatchUp)
{
    Task* a = arena();
    Task* b = body_of(a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->list, 11);
    EXPECT_EQ(b->life, 40);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN2_BODY_FLOAT_TEMPO], 1.25f);
    EXPECT_EQ(b->work[GUARDIAN2_BODY_WORK_SPIT_GAP], 25);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN2_BODY_FLOAT_CATCH_UP], 6.0f * 1.42f);
    EXPECT_EQ(static_cast<AnimInstance*>(b->ptrs[GUARDIAN2_BODY_PTR_BODY])->sequence, 5);
    EXPECT_NEAR(b->x, 680.0f, 10.0f);
    EXPECT_EQ(ObjectBench::count_made_by(guardian2_body_create), 1);
    bench.step(20);
    EXPECT_EQ(ObjectBench::count_made_by(guardian2_body_create), 1) << "made once";

    const struct {
        int32_t level;
        float tempo;
    } cases[] = {{0, 1.5f}, {2, 1.0f}, {5, 0.25f}, {9, 0.25f}};
    for (const auto& c : cases) {
        Task* t = bench.create(11, guardian2_body_create, {.ints = {c.level, 10}, .ptrs = {a}});
        EXPECT_FLOAT_EQ(t->floats[GUARDIAN2_BODY_FLOAT_TEMPO], c.tempo) << c.level;
        task_kill_with_destroy(t);
    }
}

TEST_F(Guardian2BodyTest, TheEntryLeapsDropsRunsOffReturnsAndTakesItsPace)
{
    Task* a = arena();
    Task* b = body_of(a);
    std::vector<int32_t> seen{b->state};
    bool contact = false;
    for (int f = 0; f < 4000 && b->state != GUARDIAN2_PACE; f++) {
        bench.step();
        if (b->state != seen.back())
            seen.push_back(b->state);
        if (b->state >= GUARDIAN2_DROP && b->state <= GUARDIAN2_RUN_OFF)
            contact = contact || boxes(HITBOX_CREATURE_ATTACK, b, 352) == 1;
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(contact) << "touching it in the entry costs 352";
    EXPECT_EQ(a->state, GUARDIAN2_ARENA_CHASE);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN2_BODY_FLOAT_PACE_X], b->x);
    EXPECT_GT(b->work[GUARDIAN2_BODY_WORK_CAPPED], 0) << "the drop reached its top speed";
}

TEST_F(Guardian2BodyTest, TheSpitFliesAtItsLevelsSpeedWhateverTheTempo)
{
    Task* a = arena();
    bench.step();
    const struct {
        int32_t level;
        float speed;
    } cases[] = {{0, 3.57f}, {2, 10.71f}, {-3, 3.57f}};
    for (const auto& c : cases) {
        Task* s = spit(a, 30.0f, c.level);
        const float vx = s->floats[GUARDIAN2_SPIT_FLOAT_VX], vy = s->floats[GUARDIAN2_SPIT_FLOAT_VY];
        EXPECT_NEAR(std::hypot(vx, vy), c.speed, 1e-4f) << c.level;
        EXPECT_NEAR(std::atan2(vy, vx) * 180.0f / 3.14159265f, 30.0f, 1e-3f);
        EXPECT_FLOAT_EQ(s->y, 180.0f) << "80 lower than made";
        task_kill_with_destroy(s);
    }
}

TEST_F(Guardian2BodyTest, ABurningSpitHurtsUntilItsAlphaFallsTo125ThenFadesWithoutABox)
{
    Task* a = arena();
    ASSERT_TRUE(run_to(a, GUARDIAN2_ARENA_ENTRY));
    a->floats[GUARDIAN2_FLOAT_SPEED] = 0.0f;
    a->floats[GUARDIAN2_FLOAT_TOP_SPEED] = 0.0f;
    // Straight down onto the low floor at x 700 (520).
    Task* s = spit(a, 90.0f, 2, 700.0f, 400.0f);
    for (int f = 0; f < 40 && s->state == GUARDIAN2_SPIT_FLYING; f++)
        bench.step();
    ASSERT_EQ(s->state, GUARDIAN2_SPIT_BURNING);
    EXPECT_FLOAT_EQ(s->y, 520.0f);
    EXPECT_EQ(s->anim_seq, GUARDIAN2_BURN_CELL);
    int hurting = 0, fading = 0;
    for (int f = 0; f < 200 && s->active; f++) {
        bench.step();
        if (!s->active)
            break;
        if (boxes(HITBOX_CREATURE_ATTACK, s, 2) == 1)
            hurting++;
        else
            fading++;
    }
    EXPECT_FALSE(s->active);
    EXPECT_EQ(fading, 26) << "alpha 125 down to 0 without a box; it ends in the frame after";
    EXPECT_GT(hurting, 0);
}

TEST_F(Guardian2BodyTest, ASpitOverNoSegmentFallsAndEndsBelowTheScreen)
{
    Task* a = arena();
    ASSERT_TRUE(run_to(a, GUARDIAN2_ARENA_ENTRY));
    a->floats[GUARDIAN2_FLOAT_SPEED] = 0.0f;
    a->floats[GUARDIAN2_FLOAT_TOP_SPEED] = 0.0f;
    Task* s = spit(a, 0.0f, 0, 500.0f, 400.0f);
    s->state = GUARDIAN2_SPIT_BURNING;
    s->x = 900.0f;  // no segment there
    const float y = s->y;
    bench.step(3);
    EXPECT_GT(s->y, y);
    EXPECT_GT(bench.frames_until_end(s, 400), 0);
}

TEST_F(Guardian2BodyTest, ALargeBlowBelowTheThresholdOnlyStartsTheSecondPhase)
{
    Task* a = arena();
    Task* b = paced(a);
    ASSERT_NE(b, nullptr);
    Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN2_BODY_PTR_PROXY]);
    const float top = a->floats[GUARDIAN2_FLOAT_TOP_SPEED];
    proxy->damage = 100;
    bench.sounds.clear();
    guardian2_hit(b);
    EXPECT_EQ(b->life, 1) << "the first phase cannot kill";
    EXPECT_EQ(b->work[GUARDIAN2_BODY_WORK_PHASE2], 1);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN2_BODY_FLOAT_TEMPO], 1.25f * 0.8f);
    EXPECT_FLOAT_EQ(a->floats[GUARDIAN2_FLOAT_TOP_SPEED], top * 1.2f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN2_BODY_FLOAT_CATCH_UP], top * 1.2f * 1.42f);
    EXPECT_EQ(b->work[GUARDIAN2_BODY_WORK_SPIT_GAP], int32_t(1.25f * 0.8f * 100.0f / 6.0f));
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{19});

    // In the second phase the next blow fells it.
    proxy->damage = 1;
    bench.sounds.clear();
    guardian2_hit(b);
    EXPECT_EQ(b->state, GUARDIAN2_DYING);
    EXPECT_EQ(b->post_update_fn, nullptr);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{134});
    EXPECT_EQ(input_lock_mask, 0);
    ASSERT_TRUE(run_body_to(b, GUARDIAN2_BREAK_UP, 400));
    EXPECT_EQ(a->state, GUARDIAN2_ARENA_DEFEAT);
    EXPECT_EQ(ObjectBench::count_made_by(fx_converging_spark_create), 6);
}

TEST_F(Guardian2BodyTest, FromTheReturnOnItPushesThePlayerAhead)
{
    Task* a = arena();
    Task* b = paced(a);
    ASSERT_NE(b, nullptr);
    Task* p = bench.player_stand_in();
    p->base_x = b->x + 100.0f;
    guardian2_hit(b);
    EXPECT_FLOAT_EQ(p->base_x, b->x + 260.0f);
    EXPECT_FLOAT_EQ(p->x, b->x + 260.0f);
    p->base_x = b->x + 400.0f;
    guardian2_hit(b);
    EXPECT_FLOAT_EQ(p->base_x, b->x + 400.0f) << "ahead of it already";
}

// The bite waits at key 1 for the player near the mouth while the body closes
// in; at its limit (sx + 150) it closes in no further and bites wherever the
// player is, so that a player out of the mouth's reach (the right edge, beyond
// it) does not hold the chase for ever, and the lunge ends.
TEST_F(Guardian2BodyTest, TheBiteWaitsAtKeyOneWhileItClosesInAndBitesAtItsLimit)
{
    Task* a = arena();
    Task* b = paced(a);
    ASSERT_NE(b, nullptr);
    AnimInstance* head = static_cast<AnimInstance*>(b->ptrs[GUARDIAN2_BODY_PTR_HEAD]);
    bench.player_move(5000.0f, 380.0f);  // far away
    b->state = GUARDIAN2_LUNGE;
    anim_set_sequence(2, head, 1);
    anim_tween_next_key(head, 1.0f);
    float sx = 0.0f, sy = 0.0f;
    int waited = 0;
    for (; waited < 600; waited++) {
        room_get_scroll(b->view, &sx, &sy);
        if (b->x >= sx + 150.0f)
            break;
        bench.player_move(5000.0f, 380.0f);
        bench.step();
        ASSERT_EQ(head->key, 1) << waited;
    }
    EXPECT_GT(waited, 10) << "it closed in before it bit";
    ASSERT_LT(waited, 600) << "it reached its limit";
    // From there the head steps on through key 1 (its own length, some dozen
    // frames) into the bite.
    int bit = 0;
    for (; bit < 60 && head->key == 1; bit++) {
        bench.player_move(5000.0f, 380.0f);
        bench.step();
    }
    EXPECT_LT(bit, 30) << "at its limit the bite goes on";
    for (int f = 0; f < 600 && b->state == GUARDIAN2_LUNGE; f++) {
        bench.player_move(5000.0f, 380.0f);
        bench.step();
    }
    EXPECT_EQ(b->state, GUARDIAN2_PACE) << "the lunge ended";
}

// A player tells when the mouth can be wounded by how it is drawn: in every key
// of every head sequence, the mouth shows the demo's open cell exactly when it
// lays the weak box, and the closed jaw otherwise.
TEST_F(Guardian2BodyTest, TheMouthShowsItsOpenCellExactlyWhileItCanBeWounded)
{
    Task* a = arena();
    Task* b = paced(a);
    ASSERT_NE(b, nullptr);
    Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN2_BODY_PTR_PROXY]);
    AnimInstance* head = static_cast<AnimInstance*>(b->ptrs[GUARDIAN2_BODY_PTR_HEAD]);
    ASSERT_NE(proxy, nullptr);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(b->post_update_fn, nullptr);
    const float open_x = float(DEMO_GUARDIAN2_OPEN_CELL * DEMO_GUARDIAN2_CELL_STEP);
    const float open_y = float(DEMO_GUARDIAN2_MOUTH_Y);
    int open = 0, shut = 0;
    for (uint16_t q = 0; q < head->set->sequence_count; q++) {
        anim_set_sequence(q, head, 0);
        const uint16_t keys = head->set->sequences[q].key_count;
        for (uint16_t k = 0; k < keys; k++) {
            SCOPED_TRACE(testing::Message() << "sequence " << q << " key " << k);
            anim_set_key(k, head);
            const AnimPartState* mouth = head->parts_by_id[1];
            ASSERT_TRUE(mouth && mouth->pose && mouth->pose->cell);
            for (int32_t& c : hitbox_counts)
                c = 0;
            b->post_update_fn(b);
            bool wounded = false;
            for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_BODY]; i++)
                wounded = wounded || hitbox_arrays[HITBOX_CREATURE_BODY][i].owner == proxy;
            EXPECT_EQ(mouth->pose->cell->x == open_x && mouth->pose->cell->y == open_y, wounded);
            (wounded ? open : shut)++;
        }
    }
    EXPECT_GT(open, 0);
    EXPECT_GT(shut, 0);
}

// Later spits of an attack keep their aim relative to head part 9 (its angle is
// 26 at key 5 of the spitting sequence in the demo set); every aim ends between
// level and 75 degrees down.
TEST_F(Guardian2BodyTest, EverySpitFliesBetweenLevelAnd75DegreesDown)
{
    Task* a = arena();
    Task* b = paced(a);
    ASSERT_NE(b, nullptr);
    AnimInstance* head = static_cast<AnimInstance*>(b->ptrs[GUARDIAN2_BODY_PTR_HEAD]);
    const struct {
        float aim, flies;
    } cases[] = {{300.0f, 0.0f}, {150.0f, 75.0f}, {40.0f, 40.0f}, {-20.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aim);
        for (Task* old : ObjectBench::made_by(guardian2_spit_create))
            task_kill_with_destroy(old);
        b->state = GUARDIAN2_SPIT;
        anim_set_sequence(1, head, 5);
        anim_tween_next_key(head, 1.0f);
        const float spout = head->parts_by_id[9]->angle;
        b->work[GUARDIAN2_BODY_WORK_FRAMES] = 0;
        b->floats[GUARDIAN2_BODY_FLOAT_AIM] = c.aim - spout;
        bench.step();
        const std::vector<Task*> spits = ObjectBench::made_by(guardian2_spit_create);
        ASSERT_EQ(spits.size(), 1u);
        const Task* s = spits[0];
        EXPECT_NEAR(std::atan2(s->floats[GUARDIAN2_SPIT_FLOAT_VY], s->floats[GUARDIAN2_SPIT_FLOAT_VX]) * 180.0f /
                        3.14159265f,
                    c.flies, 1e-3f);
        EXPECT_EQ(b->work[GUARDIAN2_BODY_WORK_GLOW], 255) << "the mouth glows";
    }
}

}  // namespace
