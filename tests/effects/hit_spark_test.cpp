// Hit sparks: where a spark lands on the edge of a struck box (by the player's
// side or by the blow's angle, with the radius clamp), the cells each kind shows
// and how long it lives, the two random draws of kind 4, the draw through the
// effect sheet, the pause bits, and the spark the hit pass throws at a weapon
// target the player strikes.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "effects_env.h"
#include "player/player.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/hitbox.h"

namespace {

struct HitSparkTest : EffectsTest {
    // A struck object as the hit pass leaves it.
    Task* struck(uint32_t hit_kind, float hit_angle)
    {
        Task* t = bench.create(16, [](Task*) {});
        t->hit_kind = hit_kind;
        t->hit_angle = hit_angle;
        return t;
    }
};

TEST_F(HitSparkTest, TheSparkSitsOnTheBoxEdgeTowardThePlayerOrAwayFromTheBlowsAngle)
{
    const struct {
        const char* name;
        float x, y, w, h;
        uint8_t kind;
        uint32_t hit_kind;
        float angle;
        bool player;
        float player_cx, player_cy;  // the player's centre
        float want_x, want_y;
    } cases[] = {
        // The centre (120, 120), kind 0 insets 10: on the left edge, facing the player.
        {"kind 0, the player to the left", 100, 100, 40, 40, 0, BENCH_ATTR_MAIN_WEAPON, 0, true, 50, 120, 110, 120},
        // 12 x 12 with kind 1's inset 15: both radii become 5.
        {"kind 1 on a 12 x 12 box, the player to the right (sub-weapon 15)", 200, 100, 12, 12, 1,
         uint32_t(bench_attr_subweapon(15)), 0, true, 300, 106, 211, 106},
        // Kind 4 insets 26 across and 12 down.
        {"kind 4, the player above", 100, 100, 80, 40, 4, BENCH_ATTR_MAIN_WEAPON, 0, true, 140, 20, 140, 112},
        // Only the radius below 0 is clamped: rx = 6 - 15 -> 5, ry = 30 - 15 = 15.
        {"kind 2 on a tall thin box, by an angle of 90", 100, 100, 12, 60, 2, uint32_t(bench_attr_subweapon(8)), 90,
         true, 20, 130, 106, 115},
        {"0x7F00 places by the angle even with a player", 100, 100, 40, 40, 0, 0x100, 0, true, 300, 120, 110, 120},
        {"a block places by the angle", 100, 100, 40, 40, 0, uint32_t(BENCH_ATTR_BLOCK), 180, true, 20, 120, 130,
         120},
        {"no valid player: the angle", 100, 100, 40, 40, 0, BENCH_ATTR_MAIN_WEAPON, 270, false, 20, 120, 120, 130},
        // Elliptic: radii 35 and 15, the player 45 degrees up and left of the centre.
        {"kind 3, the player diagonally", 0, 0, 100, 60, 3, BENCH_ATTR_MAIN_WEAPON, 0, true, 10, -10, 25.251263f,
         19.393398f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player(c.player_cx - 20.0f, c.player_cy - 24.0f);
        if (!c.player)
            bench.player_forget();
        fx_spawn_hit_spark(struck(c.hit_kind, c.angle), c.x, c.y, c.w, c.h, c.kind);
        Task* spark = only(fx_hit_spark_create);
        ASSERT_NE(spark, nullptr);
        EXPECT_NEAR(spark->x, c.want_x, 1e-4);
        EXPECT_NEAR(spark->y, c.want_y, 1e-4);
        task_kill(spark);
        task_kill(player_task);
    }
}

TEST_F(HitSparkTest, ASparkIsAnEffectOnList16OnTheEffectSheet)
{
    bench.player(0, 0);
    fx_spawn_spark_k4(300, 200);
    Task* spark = only(fx_hit_spark_create);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->list, FX_SPARK_LIST);
    EXPECT_NE(spark->slot, nullptr);
    EXPECT_EQ(spark->state, 4);
    EXPECT_EQ(spark->x, 300.0f);
    EXPECT_EQ(spark->y, 200.0f);
    EXPECT_EQ(spark->depth, -11);
    EXPECT_EQ(spark->z, float(TEST_CREATURE_DEPTH));
    EXPECT_EQ(spark->sprite.texture, &system_textures[1]);
}

TEST_F(HitSparkTest, EachKindShowsItsCellsForItsTimeAndLivesItsFrames)
{
    const struct {
        uint8_t kind;
        std::vector<uint16_t> cells;  // in the order shown
        int period;                   // updates a cell is shown (the first one less, its update included)
        int lives;                    // updates, the last one ending it
        int draws;                    // random draws of the creation
    } kinds[] = {
        {0, {72, 73, 74}, 5, 15, 0},
        {1, {75, 76, 77}, 5, 15, 0},
        {2, {78, 79, 80}, 5, 15, 0},
        {3, {27, 28, 65}, 5, 15, 0},
        {4, {99, 100, 101, 102}, 4, 16, 2},
        {5, {}, 0, 1, 0},
        {200, {}, 0, 1, 0},
    };
    Task* target = struck(BENCH_ATTR_MAIN_WEAPON, 0);
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.kind));
        const uint32_t before = rng_state;
        fx_spawn_hit_spark(target, 200, 200, 40, 40, k.kind);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), k.draws);
        Task* spark = only(fx_hit_spark_create);
        ASSERT_NE(spark, nullptr);
        std::vector<uint16_t> shown;
        std::vector<int> runs;
        int lived = -1;
        for (int n = 1; n <= 40 && lived < 0; n++) {
            bench.step();
            if (!spark->active) {
                lived = n;
                break;
            }
            if (shown.empty() || shown.back() != spark->anim_seq) {
                shown.push_back(spark->anim_seq);
                runs.push_back(0);
            }
            runs.back()++;
        }
        EXPECT_EQ(lived, k.lives);
        EXPECT_EQ(shown, k.cells);
        for (size_t i = 0; i < runs.size(); i++)
            EXPECT_EQ(runs[i], i == 0 ? k.period - 1 : k.period) << "cell " << shown[i];
    }
}

TEST_F(HitSparkTest, KindFourDrawsItsTurnThenItsMirrorAndDrawsTheCellSo)
{
    bench.scroll_to(640, 0);
    int seen_mirrored = 0, seen_turned = 0;
    // Seeds whose sparks come mirrored and not, turned and not.
    for (uint32_t seed : {11u, 1234u, 4321u, 20000u, 31000u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        bench.seed(seed);
        const int turn = rng_below(18) * 20;
        const int mirror_draw = rng_below(10);
        const bool mirrored = mirror_draw == 2 || mirror_draw == 3 || mirror_draw == 5 || mirror_draw == 7 ||
                              mirror_draw == 8;
        bench.seed(seed);
        fx_spawn_spark_k4(900, 200);
        Task* spark = only(fx_hit_spark_create);
        ASSERT_NE(spark, nullptr);
        EXPECT_EQ(spark->work[1], turn);
        EXPECT_EQ(spark->orient, mirrored ? SPRITE_MIRROR : 0);

        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "01effect.png");
        EXPECT_EQ(d.blend, 4);
        EXPECT_EQ(d.stage, 2);
        ASSERT_EQ(d.quad_count(), 1u);
        const GpuVertex* q = d.quad(0);
        // 32 x 32 turned about its centre, which lies at the offset (-26, -12) plus half the cell.
        const float cx = (q[0].x + q[2].x) / 2.0f, cy = (q[0].y + q[2].y) / 2.0f;
        EXPECT_NEAR(cx, 900.0f - 640.0f - 26.0f + 16.0f, 0.01);
        EXPECT_NEAR(cy, 200.0f - 12.0f + 16.0f, 0.01);
        float drawn_turn = std::atan2(q[1].y - q[0].y, q[1].x - q[0].x) * 180.0f / 3.14159265f;
        if (drawn_turn < -0.5f)
            drawn_turn += 360.0f;
        EXPECT_NEAR(drawn_turn, float(turn), 0.01);
        // Cell 99: texels (96, 96); a mirrored quad takes its left texels on the right.
        const float left_u = (3 * 32 + 0.4f) / 256.0f, right_u = (4 * 32 - 0.4f) / 256.0f;
        EXPECT_NEAR(q[0].u, mirrored ? right_u : left_u, 1e-5);
        EXPECT_NEAR(q[1].u, mirrored ? left_u : right_u, 1e-5);
        EXPECT_NEAR(q[0].v, (96 + 0.4f) / 256.0f, 1e-5);
        task_kill(spark);
        seen_mirrored += mirrored;
        seen_turned += turn != 0;
    }
    EXPECT_GT(seen_mirrored, 0);
    EXPECT_LT(seen_mirrored, 5);
    EXPECT_GT(seen_turned, 0);
}

TEST_F(HitSparkTest, TheCellIsDrawnAtItsOffsetFromTheScreenPosition)
{
    bench.scroll_to(640, 480);
    fx_spawn_hit_spark(struck(0x100, 0), 700.3f - 5.0f, 600.0f - 5.0f, 10, 10, 1);  // radii 5, by angle 0
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const GpuVertex* q = bench.draws()[0].quad(0);
    // At (700.3 - 5, 600): on screen (55.3, 120), less (20, 20), snapped to whole pixels.
    EXPECT_EQ(q[0].x, 35.0f);
    EXPECT_EQ(q[0].y, 100.0f);
    EXPECT_EQ(q[2].x, 35.0f + 32.0f);
    EXPECT_EQ(q[2].y, 100.0f + 32.0f);
    // Cell 75: texels (352, 64).
    EXPECT_NEAR(q[0].u, (352 + 0.4f) / 256.0f, 1e-5);
    EXPECT_NEAR(q[0].v, (64 + 0.4f) / 256.0f, 1e-5);
}

TEST_F(HitSparkTest, SparksHoldWhilePlayIsHeldButNotForATimeStop)
{
    fx_spawn_spark_k4(300, 200);
    Task* spark = only(fx_hit_spark_create);
    ASSERT_NE(spark, nullptr);
    task_pause_bits = TASK_PAUSE_TRANSITION;
    bench.step(30);
    EXPECT_TRUE(spark->active);
    EXPECT_EQ(spark->anim_seq, 99);
    task_pause_bits = TASK_PAUSE_TIME_STOP;
    EXPECT_EQ(updates_until_end(spark), 16);
    task_pause_bits = 0;
}

TEST_F(HitSparkTest, AWeaponTargetStruckByThePlayerThrowsASparkOnThePlayersSide)
{
    bench.scroll_to(640, 0);
    Task* player = bench.player(900, 200);  // centre (920, 224)
    ASSERT_NE(player, nullptr);
    // The sword reaches 30 pixels right of the body.
    bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, 40, 10, 30, 20, 2, 77, BENCH_ATTR_MAIN_WEAPON});
    // A target box of 40 x 40 at room (960, 200) registered every frame.
    Task* target = bench.create(16, [](Task* t) {
        t->post_update_fn = [](Task* s) { hitbox_register(HITBOX_WEAPON_TARGET, 0, 320, 200, 40, 40, s, 0, 0, 0); };
        t->update_fn = [](Task*) { return true; };
    });
    bench.step();
    EXPECT_EQ(target->damage, 2);
    ASSERT_EQ(bench.strikes.size(), 1u);
    EXPECT_EQ(bench.strikes[0].damage, 2) << "a weapon owner learns it struck a target";
    EXPECT_EQ(bench.strikes[0].attack_hit, 1);
    Task* spark = only(fx_hit_spark_create);
    ASSERT_NE(spark, nullptr);
    // The box centre (980, 220) less 10 toward the player's centre (920, 224).
    const float t = std::atan2(220.0f - 224.0f, 980.0f - 920.0f) + 2.0f * 3.14159265f;
    EXPECT_NEAR(spark->x, 980.0f - std::cos(t) * 10.0f, 1e-3);
    EXPECT_NEAR(spark->y, 220.0f - std::sin(t) * 10.0f, 1e-3);
    bench.step(5);
    EXPECT_EQ(ObjectBench::made_by(fx_hit_spark_create).size(), 1u) << "the attack id strikes once";
}

}  // namespace
