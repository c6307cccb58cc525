// The chi-you row: its parts and its box, the one search that raises chi-you's
// life (held within the int range), the parts' waits, cracks and the budget they
// share, parts of an ended row; the drops' fall, box, shield and end below the
// view, the heal of a living chi-you with its shatter, and a dead chi-you passed by.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/chi_you.h"
#include "creatures/chi_you_row.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

constexpr int32_t DAMAGE = 3;
constexpr float ROW_X = 200.0f, ROW_Y = 100.0f;
// Chi-you without its model: its armour boxes sit about its position, the first
// 72 x 48 around (300, 300), under the drops of parts 3 to 6.
constexpr float CHI_YOU_X = 300.0f, CHI_YOU_Y = 300.0f;
constexpr uint16_t ROW_FLAG = 2681, CHI_YOU_FLAG = 2682;

struct ChiYouRowTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        game_flags[ROW_FLAG] = 1;
        game_flags[CHI_YOU_FLAG] = 1;
    }
    Task* chi_you(int32_t life)
    {
        return bench.place({.type = 97,
                            .params = {0, 0, 0, life, 0, 0, 0, 0, 0, 0, 0, 0, 100},
                            .conds = {{CHI_YOU_FLAG, FLAG_OP_EQ, 1}},
                            .x = CHI_YOU_X,
                            .y = CHI_YOU_Y});
    }
    Task* row()
    {
        return bench.place(
            {.type = 166, .params = {DAMAGE}, .conds = {{ROW_FLAG, FLAG_OP_EQ, 1}}, .x = ROW_X, .y = ROW_Y});
    }
    static std::vector<Task*> parts() { return ObjectBench::made_by(chi_you_row_part_create); }
    static std::vector<Task*> drops() { return ObjectBench::made_by(chi_you_row_drop_create); }
    // Every part but `keep` waits far beyond the test.
    static void hold_parts_but(const Task* keep)
    {
        for (Task* p : parts())
            if (p != keep)
                p->work[CHI_YOU_ROW_PART_WORK_TIMER] = 1000000;
    }
    Task* drop(float x, float y) { return bench.spawn(16, chi_you_row_drop_create, {.ints = {DAMAGE}, .x = x, .y = y}); }
};

TEST_F(ChiYouRowTest, TheRowMakesSixteenPartsAndRaisesChiYouOnceInItsFirstFrame)
{
    struct Case {
        int32_t life;
        bool chi_you_first;  // chi-you's boxes are in the row's first frame
        int32_t raised;
    };
    for (const Case& c : {Case{10, true, 1000}, Case{30000000, true, INT_MAX}, Case{10, false, 10}}) {
        SCOPED_TRACE(c.life);
        bench.stop();
        SetUp();
        game_flags[CHI_YOU_FLAG] = c.chi_you_first ? 1 : 0;
        chi_you(c.life);
        Task* r = row();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->draw_fn, nullptr);
        EXPECT_EQ(r->pause_mask, 0u);
        EXPECT_EQ(r->work[CHI_YOU_ROW_WORK_DROPS], 32);
        const std::vector<Task*> ps = parts();
        ASSERT_EQ(ps.size(), 16u);
        for (size_t i = 0; i < ps.size(); i++) {
            EXPECT_EQ(ps[i]->x, ROW_X + 20.0f * float(i));
            EXPECT_EQ(ps[i]->y, ROW_Y);
            EXPECT_EQ(ps[i]->ints[0], DAMAGE);
            EXPECT_EQ(ps[i]->depth, TEST_FRONT_DEPTH);
            EXPECT_EQ(ps[i]->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
            EXPECT_EQ(ps[i]->anim_seq, CHI_YOU_ROW_PART_IDLE_CELL);
            const int32_t wait = ps[i]->work[CHI_YOU_ROW_PART_WORK_TIMER];
            EXPECT_TRUE(wait >= 60 && wait <= 1680 && (wait - 60) % 180 == 0) << wait;
        }
        bench.step();
        EXPECT_EQ(r->queue_draw_fn, nullptr) << "searched once";
        game_flags[CHI_YOU_FLAG] = 1;
        bench.step();
        Task* cy = bench.placed(0);
        ASSERT_NE(cy, nullptr);
        EXPECT_EQ(cy->life, c.raised);
    }
    // The row's own box, which the falling figures look for.
    Task* r = bench.placed(1);
    const std::vector<HitBox> target = boxes(r, HITBOX_WEAPON_TARGET);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].x, ROW_X);
    EXPECT_EQ(target[0].y, ROW_Y);
    EXPECT_EQ(target[0].width, 320.0f);
    EXPECT_EQ(target[0].height, 20.0f);
    EXPECT_EQ(target[0].value, 1);
}

TEST_F(ChiYouRowTest, APartCracksWhenItsWaitRunsOutLettingItsDropGoAfterTwentyTwoUpdates)
{
    Task* r = row();
    Task* p = parts().at(5);
    hold_parts_but(p);
    p->work[CHI_YOU_ROW_PART_WORK_TIMER] = 3;
    EXPECT_EQ(until_state(p, CHI_YOU_ROW_PART_CRACKING), 4) << "the wait runs below 0";
    EXPECT_EQ(p->anim_seq, 0);
    EXPECT_EQ(r->work[CHI_YOU_ROW_WORK_DROPS], 31);
    // Cells 0..6 for 5, 5, 5, 4, 3, 3, 5 updates.
    std::vector<int> shown;
    int drop_at = 0, n = 0;
    while (p->state == CHI_YOU_ROW_PART_CRACKING && n < 100) {
        bench.step();
        n++;
        if (drop_at == 0 && !drops().empty())
            drop_at = n;
    }
    EXPECT_EQ(n, 30);
    EXPECT_EQ(drop_at, 22);
    EXPECT_EQ(p->anim_seq, CHI_YOU_ROW_PART_IDLE_CELL);
    Task* d = drops().at(0);
    EXPECT_EQ(d->x, p->x + 10.0f);
    EXPECT_EQ(d->ints[0], DAMAGE);
    bench.step();
    EXPECT_EQ(p->state, CHI_YOU_ROW_PART_WAITING) << "the rest";
    const int32_t rest = p->work[CHI_YOU_ROW_PART_WORK_TIMER];
    EXPECT_TRUE(rest >= 20 && rest <= 83 && (rest - 20) % 7 == 0) << rest;

    // The budget spent: a wait that runs out starts a new one of 180..1800.
    r->work[CHI_YOU_ROW_WORK_DROPS] = 0;
    p->work[CHI_YOU_ROW_PART_WORK_TIMER] = 0;
    bench.step();
    EXPECT_EQ(p->state, CHI_YOU_ROW_PART_WAITING);
    const int32_t wait = p->work[CHI_YOU_ROW_PART_WORK_TIMER];
    EXPECT_TRUE(wait >= 180 && wait <= 1800 && wait % 180 == 0) << wait;
    EXPECT_EQ(r->work[CHI_YOU_ROW_WORK_DROPS], 0);
}

TEST_F(ChiYouRowTest, APartOfAnEndedRowEndsWhenItNextNeedsTheBudget)
{
    struct Case {
        int32_t state, timer;
        int lives;  // updates after the row's end
    };
    // Waiting: when the wait runs below 0. Cracking: its 30 updates, then the rest.
    for (const Case& c : {Case{CHI_YOU_ROW_PART_WAITING, 5, 6}, Case{CHI_YOU_ROW_PART_WAITING, 0, 1},
                          Case{CHI_YOU_ROW_PART_CRACKING, 0, 31}}) {
        SCOPED_TRACE(c.timer);
        bench.stop();
        SetUp();
        Task* r = row();
        Task* p = parts().at(0);
        hold_parts_but(p);
        p->state = c.state;
        p->anim_seq = c.state == CHI_YOU_ROW_PART_CRACKING ? 0 : CHI_YOU_ROW_PART_IDLE_CELL;
        p->work[CHI_YOU_ROW_PART_WORK_TIMER] = c.timer;
        const TaskRef row_ref(r);
        game_flags[ROW_FLAG] = 0;  // the row ends in the next update, before its parts run
        EXPECT_EQ(frames_until_end(p), c.lives);
        EXPECT_FALSE(row_ref.alive());
    }
}

TEST_F(ChiYouRowTest, ADropFallsWithItsBoxUntilBelowTheViewAndTheShieldEndsIt)
{
    Task* d = drop(100.0f, 200.0f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(d->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
    bench.step();
    EXPECT_EQ(d->floats[CHI_YOU_ROW_DROP_FLOAT_FALL], 0.125f);
    EXPECT_EQ(d->y, 200.125f);
    bench.step(60);
    EXPECT_EQ(d->floats[CHI_YOU_ROW_DROP_FLOAT_FALL], 5.0f) << "up to 5";
    const std::vector<HitBox> shot = boxes(d, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].x, d->x - 1.0f);
    EXPECT_EQ(shot[0].y, d->y - 10.0f);
    EXPECT_EQ(shot[0].width, 2.0f);
    EXPECT_EQ(shot[0].height, 20.0f);
    EXPECT_EQ(shot[0].value, DAMAGE);
    float last_y = 0.0f;
    ASSERT_GT(bench.frames_until_end(d, 200, [&](int) { last_y = d->y; }), 0);
    EXPECT_GT(last_y + 5.0f, 480.0f);
    EXPECT_LE(last_y, 480.0f);

    // Blocked by the shield: sound 6 and gone.
    Task* e = drop(300.0f, 100.0f);
    const Task* p = bench.player_stand_in();
    bench.player_boxes.push_back({HITBOX_SHIELD, 290.0f - p->base_x, 110.0f - p->base_y, 20.0f, 20.0f});
    EXPECT_EQ(frames_until_end(e, 20), 1);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{6});
}

TEST_F(ChiYouRowTest, ADropOnALivingChiYouHealsItAndShattersADeadOneIsPassedBy)
{
    struct Case {
        int32_t life;  // chi-you's life as the drop arrives
        bool heals;
    };
    for (const Case& c : {Case{7, true}, Case{0, false}}) {
        SCOPED_TRACE(c.life);
        bench.stop();
        SetUp();
        Task* cy = chi_you(20);
        ASSERT_NE(cy, nullptr);
        bench.step();
        cy->life = c.life;
        Task* d = drop(CHI_YOU_X - 30.0f, CHI_YOU_Y - 60.0f);
        int n = until_state(d, CHI_YOU_ROW_DROP_SHATTERING, 30);
        if (!c.heals) {
            EXPECT_EQ(n, -1);
            EXPECT_EQ(cy->life, 0);
            EXPECT_EQ(d->queue_draw_fn, drawq_enqueue_self) << "no more searching";
            bench.step(10);
            EXPECT_GT(d->y, CHI_YOU_Y) << "it falls on";
            continue;
        }
        EXPECT_EQ(cy->life, 20 * 100) << "to the raised life";
        EXPECT_EQ(colour(cy)[1], 180 - 15) << "green 180, less chi-you's own fade of the frame";
        EXPECT_EQ(cy->sprite.corner_colours[3][1], 180 - 15);
        EXPECT_EQ(d->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(d->queue_draw_fn, drawq_enqueue_self);
        EXPECT_EQ(sounds_at(99, 75.0f), 1);
        EXPECT_EQ(sounds_at(152, 50.0f), 1);
        const float y = d->y;
        bench.step(2);
        EXPECT_EQ(d->y, y) << "it no longer moves";
        EXPECT_EQ(d->work[CHI_YOU_ROW_DROP_WORK_RAY_ALPHA], 255) << "the rays at counter 2";
        EXPECT_EQ(boxes(d, HITBOX_BLOCKABLE_SHOT).size(), 1u) << "its box stays while it shatters";
        // Counter 11: the rays turned for 8 updates and faded once; the last spark
        // rose from counter 6, the first two from 9; the core lost 5 an update.
        bench.step(9);
        EXPECT_EQ(d->floats[CHI_YOU_ROW_DROP_FLOAT_RAY_ANGLE], 308.0f);
        EXPECT_EQ(d->floats[CHI_YOU_ROW_DROP_FLOAT_RAY_ANGLE + 1], 232.0f);
        EXPECT_EQ(d->work[CHI_YOU_ROW_DROP_WORK_RAY_ALPHA], 240);
        EXPECT_EQ(d->work[CHI_YOU_ROW_DROP_WORK_SPARK_ALPHA + 4], 6 * 15);
        EXPECT_EQ(d->work[CHI_YOU_ROW_DROP_WORK_SPARK_ALPHA], 3 * 15);
        EXPECT_EQ(d->work[CHI_YOU_ROW_DROP_WORK_SPARK_ALPHA + 2], 15);
        EXPECT_EQ(colour(d)[3], 255 - 11 * 5);
        // The last spark is full at counter 22 and holds until past 30.
        bench.step(19);
        EXPECT_EQ(d->work[CHI_YOU_ROW_DROP_WORK_SPARK_ALPHA + 4], 255);
        bench.step();
        EXPECT_EQ(d->work[CHI_YOU_ROW_DROP_WORK_SPARK_ALPHA + 4], 250);
        EXPECT_EQ(frames_until_end(d), 81 - 31) << "over after 80 updates";
    }
}

TEST_F(ChiYouRowTest, PartsAndDropsDrawAdditivelyTheShatterAsEightQuads)
{
    bench.stop();
    with_device = true;
    SetUp();
    bench.anim_grid(CHI_YOU_SET, 40, 20, 20, 20, 0, 0);
    row();
    hold_parts_but(nullptr);
    bench.step();
    EXPECT_TRUE(bench.draws().empty()) << "idle parts and the row draw nothing";
    Task* d = drop(100.0f, 100.0f);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    EXPECT_EQ(bench.draws()[0].blend, 4);
    d->state = CHI_YOU_ROW_DROP_SHATTERING;
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    EXPECT_EQ(bench.draws()[0].blend, 4);
    EXPECT_EQ(bench.draws()[0].quad_count(), 8u);
}

}  // namespace
