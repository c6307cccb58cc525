// The hakutaku: its walk by strength, the attack draw that needs the player above,
// the attack's timeline and the fan of five shots with their angles, places and
// sound, the aim limited to the upward quarter, the shots' flight and end, weapon
// blows that always count, and its dying cell.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/hakutaku.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

struct HakutakuTest : CreatureTest {
    // Standing on the floor (feet at y + 40); p1 drop 0, p3 life 3, p4 contact 4,
    // p5 flag 0, p6 walk frames, p7 shot speed level 1, p8 shot damage 6.
    Task* make(float x, int32_t facing, int32_t level = 2, int32_t walk = 30)
    {
        return bench.place({.type = 102, .params = {facing, 0, level, 3, 4, 0, walk, 1, 6}, .x = x, .y = FLOOR_Y - 40});
    }
    static std::vector<Task*> shots() { return ObjectBench::made_by(hakutaku_shot_create); }
    static void clear_shots()
    {
        for (Task* s : shots())
            task_kill(s);
    }
    // Steps with every attack draw giving `r`, until the state is reached.
    int attack_with_draw(Task* t, int r)
    {
        for (int n = 1; n <= 400; n++) {
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
            bench.step();
            if (t->state == HAKUTAKU_ATTACKING)
                return n;
        }
        return -1;
    }
};

TEST_F(HakutakuTest, StrengthSetsTheWalkAndTheDelay)
{
    const struct {
        int32_t level;
        int32_t delay;
        float speed;
    } cases[] = {{0, 7, 0.5f}, {2, 5, 1.5f}, {6, 1, 3.5f}, {-2, 7, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(300, 0, c.level, 10000);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[HAKUTAKU_WORK_DELAY], c.delay);
        const float x = t->x;
        bench.step(3);
        EXPECT_FLOAT_EQ(t->x, x - 3 * c.speed);
        EXPECT_FLOAT_EQ(t->floats[HAKUTAKU_FLOAT_DX], -c.speed);
        task_kill(t);
    }
}

TEST_F(HakutakuTest, OnlyDraws3469WithThePlayerAtLeast8Above)
{
    const struct {
        const char* name;
        int r;
        float player_y;  // the player's room y, the creature's y being 400
        bool attacks;
    } cases[] = {
        {"draw 3, player above", 3, 392, true},  {"draw 9, player above", 9, 300, true},
        {"draw 2, player above", 2, 300, false}, {"draw 4, player 7 above", 4, 393, false},
        {"draw 6, player below", 6, 420, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(100, c.player_y);
        Task* t = make(300, 0, 2, 30);
        ASSERT_NE(t, nullptr);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        bench.step(31);  // the walk timer passes 30: the first draw
        EXPECT_EQ(t->state == HAKUTAKU_ATTACKING, c.attacks);
        EXPECT_EQ(t->work[HAKUTAKU_WORK_WALKED], c.attacks ? 0 : 31 - 60) << "a failed draw waits 60 more";
        task_kill(t);
    }
}

// Each facing in a test of its own: a killed creature's placement may bring it back.
void attack_and_fan(HakutakuTest& f, int32_t facing)
{
    ObjectBench& bench = f.bench;
    {
        bench.player_move(300, 100);  // straight above: 270 degrees
        Task* t = f.make(300, facing, 2, 0);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(f.attack_with_draw(t, 3), 0);
        const int32_t d = 5;
        EXPECT_EQ(t->anim_seq, 6);
        const int32_t a = t->work[HAKUTAKU_WORK_ANGLE];
        EXPECT_GE(a, 225);
        EXPECT_LE(a, 315);
        const float x = t->x, y = t->y;
        std::vector<uint16_t> cells;
        bench.sounds.clear();
        while (HakutakuTest::shots().empty() && cells.size() < 400) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        // Rear 10D + 1 updates on cell 6 (the first before these), charge 5D + 1 on
        // cell 7, ten flaps of D + 1 (8, 7, 8, ...), the last flip's cell for one
        // update, then the update that fires on cell 9.
        std::vector<uint16_t> want(size_t(10 * d), 6);
        want.insert(want.end(), size_t(5 * d + 1), 7);
        for (int n = 0; n < 10; n++)
            want.insert(want.end(), size_t(d + 1), n % 2 == 0 ? 8 : 7);
        want.push_back(8);
        want.push_back(9);
        EXPECT_EQ(cells, want);
        EXPECT_EQ(t->x, x);
        EXPECT_EQ(t->y, y);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{HAKUTAKU_SOUND_FAN});
        const std::vector<Task*> fan = HakutakuTest::shots();
        ASSERT_EQ(fan.size(), 5u);
        const float right[] = {0, 14, 18, 24, 35}, left[] = {5, 16, 22, 26, 40}, down[] = {20, 10, 0, 10, 20};
        const int32_t offsets[] = {-14, -7, 0, 7, 14};
        for (size_t i = 0; i < 5; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(fan[i]->ints[1], a + offsets[i]);
            EXPECT_EQ(fan[i]->ints[2], 6);
            const double r = double(a + offsets[i]) * M_PI / 180.0;
            EXPECT_NEAR(fan[i]->floats[0], std::cos(r) * 2.7, 1e-4);
            EXPECT_NEAR(fan[i]->floats[1], std::sin(r) * 2.7, 1e-4);
            EXPECT_NEAR(fan[i]->x, x + (facing ? right[i] : left[i]), 3.0f) << "one flight step from its spawn";
            EXPECT_NEAR(fan[i]->y, y + down[i], 3.0f);
            EXPECT_EQ(fan[i]->depth, TEST_FRONT_DEPTH);
        }
        // Recovery: 10D + 1 updates on cell 9, then walking.
        EXPECT_EQ(f.until_state(t, HAKUTAKU_WALKING), 10 * d + 1);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->work[HAKUTAKU_WORK_WALKED], 0);
        task_kill(t);
        HakutakuTest::clear_shots();
    }
}

TEST_F(HakutakuTest, FacingLeftTheAttackRearsChargesFlapsTenTimesFiresTheFanAndRecovers)
{
    attack_and_fan(*this, 0);
}

TEST_F(HakutakuTest, FacingRightTheAttackRearsChargesFlapsTenTimesFiresTheFanAndRecovers)
{
    attack_and_fan(*this, 1);
}

TEST_F(HakutakuTest, TheAimIsLimitedTo225Through315)
{
    const struct {
        float px, py;
        int32_t angle;
    } cases[] = {{300, 100, 270}, {600, 390, 225}, {0, 390, 315}, {500, 200, 315}, {100, 200, 225}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        bench.player_move(c.px, c.py);
        Task* t = make(300, 0, 2, 0);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(attack_with_draw(t, 4), 0);
        const double dx = c.px - t->x, dy = c.py - t->y;
        double deg = std::atan2(dy, dx) * 180.0 / M_PI;
        if (deg < 0)
            deg += 360;
        EXPECT_EQ(t->work[HAKUTAKU_WORK_ANGLE], std::clamp(int32_t(deg), 225, 315));
        if (c.angle == 270)
            EXPECT_EQ(t->work[HAKUTAKU_WORK_ANGLE], 270);
        task_kill(t);
    }
}

TEST_F(HakutakuTest, ShotsFlyStraightWithTheirBoxAndEndOffTheSidesOrTheTopButNotTheBottom)
{
    const struct {
        float x, y;
        int32_t angle;
        bool ends;
    } cases[] = {{5, 200, 180, true}, {635, 200, 0, true}, {300, 5, 270, true}, {300, 478, 90, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        task_push_int(1);
        task_push_int(c.angle);
        task_push_int(6);
        creature_spawn_at(c.x, c.y);
        Task* s = slot_spawn(16, hakutaku_shot_create);
        ASSERT_TRUE(creature_made(s));
        const TaskRef held(s);
        const std::vector<HitBox> box = boxes(s, HITBOX_BLOCKABLE_SHOT);
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].width, 10.0f);
        EXPECT_EQ(box[0].height, 10.0f);
        EXPECT_EQ(box[0].value, 6);
        bench.step(5);
        EXPECT_EQ(held.alive(), !c.ends);
        if (held.alive())
            task_kill(s);
    }
}

TEST_F(HakutakuTest, WeaponBlowsAlwaysCountAndNeverOpenTheGuardWindow)
{
    bench.player_move(300, 100);
    Task* t = make(300, 0, 2, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(attack_with_draw(t, 6), 0);
    bench.step();  // rearing, it stands: displacement 0
    EXPECT_EQ(t->floats[HAKUTAKU_FLOAT_DX], 0.0f);
    weapon(t->x + 6, t->y + 10, 28, 30, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 2);
    EXPECT_EQ(t->work[HAKUTAKU_WORK_GUARD], 0);
    weapon(t->x + 6, t->y + 10, 28, 30, 5);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, HAKUTAKU_DYING);
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    bench.step();
    EXPECT_EQ(t->anim_seq, HAKUTAKU_DEAD_CELL);
    EXPECT_EQ(frames_until_end(t), 17);
    clear_shots();
}

}  // namespace
