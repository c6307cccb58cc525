// The balance scale: its weights (count, cells, the pool's inert record), the
// flag handshake that calls a weight and sends it to a pan, the pile on a pan,
// the loads and the beam's swing, the solved puzzle's one run of its actions,
// its solid and deflecting boxes and their clinks.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/balance_scale.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "render/anim.h"
#include "support/balance_model.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/solid.h"

namespace {

constexpr uint16_t COMMAND = 2381, NOTIFY = 2382, SOLVED = 2390;
constexpr float BX = 120.0f, BY = 150.0f;  // the pans hang at screen (190, 200) and (410, 200)

struct BalanceTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(BALANCE_SET, balance_model());
        game_flags[COMMAND] = game_flags[NOTIFY] = game_flags[SOLVED] = 0;
        // The player's update turns the solid-box lists over each frame; the stand-in does not.
        bench.create(5, [](Task* t) { t->update_fn = [](Task*) {
            coll_solidbox_begin_frame();
            return true;
        }; });
    }
    Task* make(std::vector<int32_t> masses, int32_t player_mass = 4, int32_t command = COMMAND)
    {
        std::vector<int32_t> p(11, 0);
        p[0] = int32_t(masses.size());
        for (size_t k = 0; k < masses.size() && k < 7; k++)
            p[k + 1] = masses[k];
        p[BALANCE_PARAM_PLAYER_MASS] = player_mass;
        p[BALANCE_PARAM_COMMAND] = command;
        p[BALANCE_PARAM_NOTIFY] = NOTIFY;
        return bench.place({.type = 179, .params = p, .actions = {{SOLVED, FLAG_OP_ADD, 1}}, .x = BX, .y = BY});
    }
    static Task* weight(Task* b, int k) { return static_cast<Task*>(b->ptrs[BALANCE_PTR_WEIGHTS + k]); }
    static const AnimPartState* pan(Task* b, int id)
    {
        return static_cast<AnimInstance*>(b->ptrs[BALANCE_PTR_MODEL])->parts_by_id[id];
    }
    // Calls the next weight and sends it to a side; the frames until the flag is 1 again.
    int place_weight(Task* b, uint8_t side)
    {
        game_flags[COMMAND] = 1;
        if (until_state(b, BALANCE_AWAITING_SIDE) < 0)
            return -1;
        game_flags[COMMAND] = side;
        bench.step();
        for (int n = 1; n <= 600; n++) {
            bench.step();
            if (game_flags[COMMAND] == 1)
                return n;
        }
        return -1;
    }
    // The player stand-in standing on a pan's top (its feet 48 px below its top).
    void stand_on(Task* b, int id)
    {
        const AnimPartState* p = pan(b, id);
        bench.player_move(BX + p->x - 20.0f, BY + p->y - 10.0f - 48.0f);
    }
};

// n weights of cells k + 3 with their masses, at the balance's depth - 16 ... the
// creator's part; n above 7 makes 7; S from the total mass with the player's.
TEST_F(BalanceTest, CreationMakesItsWeights)
{
    Task* b = make({5, 6, 7});
    EXPECT_EQ(b->z, TEST_DEPTH_BASE + 7);
    EXPECT_EQ(b->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
    EXPECT_EQ(b->work[BALANCE_WORK_COUNT], 3);
    EXPECT_EQ(b->work[BALANCE_WORK_TOTAL_MASS], 22);
    EXPECT_FLOAT_EQ(b->floats[BALANCE_FLOAT_SCALE], 22.0f / 3.0f * 0.5f);
    EXPECT_EQ(b->work[BALANCE_WORK_TILT], 1);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        Task* w = weight(b, k);
        EXPECT_EQ(w->anim_seq, 3 + k);
        EXPECT_EQ(w->ints[1], 5 + k);
        EXPECT_EQ(w->z, TEST_DEPTH_BASE - 16);
        EXPECT_EQ(w->draw_fn, nullptr);  // unseen until called
    }
    EXPECT_NE(b->ptrs[BALANCE_PTR_LEFT_FOLLOWER], nullptr);
    EXPECT_NE(b->ptrs[BALANCE_PTR_RIGHT_FOLLOWER], nullptr);
    task_kill(b);
    bench.step();
    EXPECT_EQ(count(balance13_weight_create), 0u);  // the weights end with it

    std::vector<int32_t> p(11, 1);
    p[0] = 12;
    b = bench.place({.type = 179, .params = p, .x = BX, .y = BY});
    EXPECT_EQ(b->work[BALANCE_WORK_COUNT], 7);
    EXPECT_EQ(count(balance13_weight_create), 7u);
}

// Weights the pool cannot give are left out of the count and the mass.
TEST_F(BalanceTest, WeightsThePoolCannotGiveAreLeftOut)
{
    ObjectBench::fill_screen_slots(2);  // the balance's and one weight's
    Task* b = make({5, 6, 7});
    EXPECT_EQ(b->work[BALANCE_WORK_COUNT], 1);
    EXPECT_EQ(b->work[BALANCE_WORK_TOTAL_MASS], 9);
    EXPECT_EQ(weight(b, 0)->ints[1], 5);
}

// Flag 1 calls the weight: it starts 40 px above the view's top at x 320, drops
// to screen y 60 and hovers, and the notify flag is set to 0. A 2 sends it over
// the left pan, where it falls onto the pan's box, lands with sound 17, and the
// flag goes back to 1 once the landing's impact has faded below 0.01.
TEST_F(BalanceTest, HandshakeCallsAndSendsAWeight)
{
    Task* b = make({5, 6});
    Task* w = weight(b, 0);
    bench.step(3);
    EXPECT_EQ(b->state, BALANCE_WAITING);
    game_flags[COMMAND] = 1;
    game_flags[NOTIFY] = 9;
    bench.step();
    EXPECT_EQ(b->state, BALANCE_APPEARING);
    EXPECT_EQ(w->x, 320.0f);
    EXPECT_EQ(w->y, -40.0f);
    EXPECT_EQ(w->draw_fn, balance13_weight_draw);
    ASSERT_GT(until_state(b, BALANCE_AWAITING_SIDE), 0);
    EXPECT_EQ(w->y, 60.0f);
    EXPECT_EQ(game_flags[NOTIFY], 0);
    bench.step(5);
    EXPECT_EQ(b->state, BALANCE_AWAITING_SIDE);  // still 1: it waits for a side

    game_flags[COMMAND] = 2;
    bench.step();
    EXPECT_EQ(b->state, BALANCE_FLYING);
    EXPECT_EQ(w->work[BALANCE_WEIGHT_WORK_PAN], BALANCE_PART_LEFT_PAN);
    ASSERT_GT(until_state(b, BALANCE_DROPPING), 0);
    EXPECT_EQ(w->y, 120.0f + w->floats[BALANCE_WEIGHT_FLOAT_SPEED]);  // placed, and its first step down
    EXPECT_FLOAT_EQ(w->x, BX + pan(b, BALANCE_PART_LEFT_PAN)->x);
    EXPECT_EQ(w->floats[BALANCE_WEIGHT_FLOAT_PILE], 20.0f);
    EXPECT_EQ(sound_count(BALANCE_SOUND_LANDING), 0);
    ASSERT_GT(until_state(b, BALANCE_SETTLING), 0);
    EXPECT_EQ(sound_count(BALANCE_SOUND_LANDING), 1);
    // Standing on the pan's top: its bottom (point + h) on the box.
    EXPECT_FLOAT_EQ(w->y + 20.0f, BY + pan(b, BALANCE_PART_LEFT_PAN)->y - 10.0f);
    EXPECT_EQ(b->work[BALANCE_WORK_LEFT_COUNT], 1);
    EXPECT_EQ(b->work[BALANCE_WORK_LEFT_MASS], 5);
    EXPECT_EQ(b->work[BALANCE_WORK_NEXT], 1);
    EXPECT_EQ(b->floats[BALANCE_FLOAT_IMPACT], 5.0f * w->floats[BALANCE_WEIGHT_FLOAT_SPEED]);
    // The impact loses a quarter per update.
    float impact = b->floats[BALANCE_FLOAT_IMPACT];
    int settle = 0;
    while (game_flags[COMMAND] != 1 && settle < 200) {
        bench.step();
        settle++;
        if (game_flags[COMMAND] != 1) {
            impact -= impact * 0.25f;
            EXPECT_EQ(b->floats[BALANCE_FLOAT_IMPACT], impact);
        }
    }
    EXPECT_EQ(b->state, BALANCE_WAITING);
    EXPECT_EQ(b->floats[BALANCE_FLOAT_IMPACT], 0.0f);
    // The left side is heavier: the beam turns anticlockwise and the left pan goes down.
    bench.step(40);
    EXPECT_LT(b->floats[BALANCE_FLOAT_ANGLE], 0.0f);
    EXPECT_GT(pan(b, BALANCE_PART_LEFT_PAN)->y, pan(b, BALANCE_PART_RIGHT_PAN)->y);
    // The weight rides its pan.
    EXPECT_FLOAT_EQ(w->y + 20.0f, BY + pan(b, BALANCE_PART_LEFT_PAN)->y - 10.0f);
}

// The pile on a pan: the column offsets (mirrored on the right pan), depth and h by
// the weights already there; the fourth and later stand in the back row.
TEST_F(BalanceTest, WeightsPileByTheTable)
{
    struct Row {
        float left_x;
        int32_t depth;
        float h;
    };
    const Row rows[] = {{0, 6, 20}, {13, 6, 22}, {-13, 6, 22}, {26, 3, 24}, {-15, 3, 25}, {15, 3, 25}, {-26, 3, 24}};
    for (uint8_t side : {2, 3}) {
        SCOPED_TRACE(side);
        Task* b = make({1, 1, 1, 1, 1, 1, 1});
        for (int k = 0; k < 7; k++) {
            SCOPED_TRACE(k);
            ASSERT_GT(place_weight(b, side), 0);
            const Task* w = weight(b, k);
            const float pan_x = BX + pan(b, side == 2 ? BALANCE_PART_LEFT_PAN : BALANCE_PART_RIGHT_PAN)->x;
            EXPECT_FLOAT_EQ(w->x, pan_x + (side == 2 ? rows[k].left_x : -rows[k].left_x));
            EXPECT_EQ(w->z, TEST_DEPTH_BASE + rows[k].depth);
            EXPECT_EQ(w->floats[BALANCE_WEIGHT_FLOAT_PILE], rows[k].h);
            EXPECT_EQ(w->layer, k);
        }
        EXPECT_EQ(b->work[side == 2 ? BALANCE_WORK_LEFT_COUNT : BALANCE_WORK_RIGHT_COUNT], 7);
        task_kill(b);
        bench.step();
    }
}

// The beam swings toward its target, turns back at 85 % each time it crosses it,
// snaps once the speed after a crossing is within 0.01, and never passes 10
// degrees; the pans' steps are how far they moved.
TEST_F(BalanceTest, BeamSwingsAndSnaps)
{
    Task* b = make({});
    bench.step(3);
    ASSERT_EQ(b->state, BALANCE_DONE);  // the target is no longer worked out
    float& v = b->floats[BALANCE_FLOAT_SPEED];
    float& target = b->floats[BALANCE_FLOAT_TARGET];
    float& angle = b->floats[BALANCE_FLOAT_ANGLE];
    target = 3.0f;
    v = 2.0f;
    std::vector<float> angles, speeds;
    for (int n = 0; n < 4; n++) {
        const float right_y = pan(b, BALANCE_PART_RIGHT_PAN)->y;
        bench.step();
        angles.push_back(angle);
        speeds.push_back(v);
        EXPECT_FLOAT_EQ(pan(b, BALANCE_PART_RIGHT_PAN)->step_y, pan(b, BALANCE_PART_RIGHT_PAN)->y - right_y);
    }
    EXPECT_EQ(angles, (std::vector<float>{2.0f, 4.0f, 4.0f - 1.7f, 4.0f - 1.7f + 2.0f * 0.85f * 0.85f}));
    EXPECT_EQ(speeds, (std::vector<float>{2.0f, -1.7f, 1.7f * 0.85f, -1.7f * 0.85f * 0.85f}));
    const float right_angle = pan(b, 1) ? pan(b, 1)->angle : -1.0f;
    EXPECT_FLOAT_EQ(right_angle, angle);

    // Past the limit, and the snap of a slow crossing.
    target = -10.0f;
    angle = -9.0f;
    v = -3.0f;
    bench.step();
    EXPECT_EQ(angle, -10.0f);
    EXPECT_EQ(v, 3.0f * 0.85f);
    target = 0.5f;
    angle = 0.495f;
    v = 0.01f;
    bench.step();
    EXPECT_EQ(angle, 0.5f);
    EXPECT_EQ(v, 0.0f);
    EXPECT_FLOAT_EQ(pan(b, 1)->angle, 0.5f);
    bench.step();
    EXPECT_EQ(pan(b, BALANCE_PART_LEFT_PAN)->step_y, 0.0f);  // at rest the steps are 0
    // A negative angle is kept within 0..360 in the beam parts.
    target = -2.0f;
    angle = 0.0f;
    v = -1.0f;
    bench.step();
    EXPECT_FLOAT_EQ(pan(b, 2)->angle, 359.0f);
}

// The loads: the player on a pan adds P plus 10 x its previous vertical move (cut
// to a whole number); a landing's impact adds trunc(I x 0.1) to the side in
// transit; the target is (R - L) / S within +-10 and pulls the beam at 0.45; each
// change of the heavier side plays sound 151 at priority 17, pitch -200.
TEST_F(BalanceTest, LoadsSetTheTarget)
{
    Task* b = make({2, 2}, 6);  // S = 10 / 2 x 0.5 = 2.5
    bench.step();
    EXPECT_EQ(b->floats[BALANCE_FLOAT_TARGET], 0.0f);
    EXPECT_EQ(sound_count(BALANCE_SOUND_TILT), 0);
    // The loads are weighed as the balance is queued for drawing.
    auto weigh = [&] { b->queue_draw_fn(b); };

    stand_on(b, BALANCE_PART_RIGHT_PAN);
    player_state.older_dy = 0.35f;  // 3.5 cut to 3
    weigh();
    EXPECT_EQ(b->work[BALANCE_WORK_RIGHT_TOTAL], 9);
    EXPECT_EQ(b->work[BALANCE_WORK_LEFT_TOTAL], 0);
    EXPECT_FLOAT_EQ(b->floats[BALANCE_FLOAT_TARGET], 3.6f);
    EXPECT_FLOAT_EQ(b->floats[BALANCE_FLOAT_SPEED], 3.6f * 0.45f);
    EXPECT_EQ(sound_count(BALANCE_SOUND_TILT), 1);
    const BenchSound* tilt = nullptr;
    for (const BenchSound& s : bench.sounds)
        if (s.id == BALANCE_SOUND_TILT)
            tilt = &s;
    ASSERT_NE(tilt, nullptr);
    EXPECT_EQ(tilt->priority, 17);
    EXPECT_EQ(tilt->pitch, -200.0f);
    EXPECT_FLOAT_EQ(tilt->volume, 123.0f / 127.0f);

    player_state.older_dy = 10.0f;  // a heavy landing: the target stops at 10
    weigh();
    EXPECT_EQ(b->floats[BALANCE_FLOAT_TARGET], 10.0f);
    EXPECT_EQ(sound_count(BALANCE_SOUND_TILT), 1);  // the same side
    player_state.older_dy = 0.0f;
    stand_on(b, BALANCE_PART_LEFT_PAN);
    weigh();
    EXPECT_EQ(b->work[BALANCE_WORK_LEFT_TOTAL], 6);
    EXPECT_FLOAT_EQ(b->floats[BALANCE_FLOAT_TARGET], -6.0f / 2.5f);
    EXPECT_EQ(sound_count(BALANCE_SOUND_TILT), 2);
    bench.player_move(40, 0);
    weigh();
    EXPECT_EQ(sound_count(BALANCE_SOUND_TILT), 3);  // back to equal

    // A landing's impact on the side in transit.
    b->work[BALANCE_WORK_SIDE] = 2;
    b->floats[BALANCE_FLOAT_IMPACT] = 45.0f;
    weigh();
    EXPECT_EQ(b->work[BALANCE_WORK_RIGHT_TOTAL], 4);
}

// With every weight placed, the beam at rest and L = R, the placement's actions
// run once; n = 0 gets there in two updates. Equal sides with a swinging beam
// wait.
TEST_F(BalanceTest, SolvedRunsItsActionsOnce)
{
    Task* b = make({});
    bench.step();
    EXPECT_EQ(b->state, BALANCE_ALL_PLACED);
    bench.step();
    EXPECT_EQ(b->state, BALANCE_SOLVED);
    bench.step(5);
    EXPECT_EQ(b->state, BALANCE_DONE);
    EXPECT_EQ(game_flags[SOLVED], 1);
    EXPECT_EQ(frames_until_end(b, 30), -1);  // the balance stays

    task_kill(b);
    game_flags[SOLVED] = 0;
    b = make({3, 3});
    ASSERT_GT(place_weight(b, 2), 0);
    ASSERT_GT(place_weight(b, 3), 0);
    bench.step();
    ASSERT_EQ(b->state, BALANCE_ALL_PLACED);
    for (int n = 0; n < 200 && b->state == BALANCE_ALL_PLACED; n++) {
        const bool resting = b->floats[BALANCE_FLOAT_SPEED] == 0.0f && b->floats[BALANCE_FLOAT_ANGLE] == 0.0f &&
                             b->floats[BALANCE_FLOAT_TARGET] == 0.0f;
        bench.step();
        if (!resting)
            EXPECT_NE(b->state, BALANCE_SOLVED);
    }
    bench.step(3);
    EXPECT_EQ(b->state, BALANCE_DONE);
    EXPECT_EQ(game_flags[SOLVED], 1);

    // Unequal sides never resolve.
    task_kill(b);
    game_flags[SOLVED] = 0;
    b = make({3, 4});
    ASSERT_GT(place_weight(b, 2), 0);
    ASSERT_GT(place_weight(b, 3), 0);
    bench.step(300);
    EXPECT_EQ(b->state, BALANCE_ALL_PLACED);
    EXPECT_EQ(game_flags[SOLVED], 0);
}

// Command flags past the table read 0 (no weight is called) and are not written.
TEST_F(BalanceTest, FlagsPastTheTableAreIgnored)
{
    Task* b = make({5}, 4, 5000);
    bench.step(10);
    EXPECT_EQ(b->state, BALANCE_WAITING);
    EXPECT_EQ(weight(b, 0)->state, BALANCE_WEIGHT_HOVER);
}

// The base's solid and deflecting boxes, owner the balance; each pan's, owner its
// follower, following the pan with its step as the solid box's carry. A weapon
// over all three deflecting boxes clinks three times.
TEST_F(BalanceTest, BoxesAndClinks)
{
    Task* b = make({1});
    bench.step();
    Task* left = static_cast<Task*>(b->ptrs[BALANCE_PTR_LEFT_FOLLOWER]);
    Task* right = static_cast<Task*>(b->ptrs[BALANCE_PTR_RIGHT_FOLLOWER]);
    const std::vector<HitBox> base = post_boxes(b, HITBOX_WEAPON_TARGET);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0].x, BX + 140);
    EXPECT_EQ(base[0].y, BY + 60);
    EXPECT_EQ(base[0].width, 79);
    EXPECT_EQ(base[0].height, 80);
    EXPECT_EQ(base[0].value, 1);
    for (Task* f : {left, right}) {
        const int id = f == left ? BALANCE_PART_LEFT_PAN : BALANCE_PART_RIGHT_PAN;
        SCOPED_TRACE(id);
        const int solid_before = solidbox_counts[solidbox_index];
        hitbox_counts[HITBOX_WEAPON_TARGET] = 0;
        b->post_update_fn(b);
        const HitBox* g = box_of(HITBOX_WEAPON_TARGET, f);
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(g->x, BX + pan(b, id)->x - 50);
        EXPECT_FLOAT_EQ(g->y, BY + pan(b, id)->y - 10);
        EXPECT_EQ(g->width, 99);
        EXPECT_EQ(g->height, 10);
        const SolidBox* found = nullptr;
        for (int i = solid_before; i < solidbox_counts[solidbox_index]; i++)
            if (solidbox_current[i].owner == f)
                found = &solidbox_current[i];
        ASSERT_NE(found, nullptr);
        EXPECT_FLOAT_EQ(found->x, BX + pan(b, id)->x - 60);
        EXPECT_EQ(found->width, 119);
        EXPECT_EQ(found->height, 10);
        hitbox_counts[HITBOX_WEAPON_TARGET] = 0;
    }
    bench.step();
    weapon(0, 0, 640, 480, 2);
    bench.step();
    EXPECT_EQ(sound_count(BALANCE_SOUND_CLINK), 3);
    EXPECT_EQ(frames_until_end(b, 20), -1);
}

}  // namespace
