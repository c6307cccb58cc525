// The minianubis: its set-up by level and facing, the bob, the turns at the
// screen's sides and at a wall, the band it sees the player in, the cast (arms
// up, the beam at its hands) and the beam let go when the player leaves, a cast
// again when the player comes back; the four rows against walls, the fade-in and
// hum, the drain only while the player stands in a lit row and never with item
// 54; the defeat fading the beam and ending the drain, blocks ignored.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/minianubis.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "player/player_hazard.h"
#include "world/coll.h"
#include "world/hitbox.h"

namespace {

constexpr float CASTER_Y = 370.0f;  // its box bottom on the floor at 440
constexpr int32_t PERIOD = 30, DRAIN = 2;

struct MinianubisTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(MINIANUBIS_SET, 12, 40, 80, 6);
        bench.player_move(40, 100);  // above its band
        player_ref->life = 1000;
    }
    // p1 drop kind 3, p3 life 10, p4 contact 4, p5 drop flag 0, the drain's period and amount.
    Task* make(float x, int32_t right, int32_t level = 1, float y = CASTER_Y)
    {
        return bench.place({.type = 104, .params = {right, 3, level, 10, 4, 0, PERIOD, DRAIN}, .x = x, .y = y});
    }
    Task* beam(float x, float y, int32_t right)
    {
        return bench.spawn(16, minianubis_beam_create, {.ints = {right, PERIOD, DRAIN}, .x = x, .y = y});
    }
    Task* lit_beam(float x, float y, int32_t right)
    {
        Task* b = beam(x, y, right);
        int n = 0;
        while (b && b->state != ROW_BEAM_ON && n++ < 30)
            bench.step();
        return b;
    }
    static std::vector<Task*> beams() { return ObjectBench::made_by(minianubis_beam_create); }
    static size_t hazards() { return count(player_hazard_create); }
    // Steps until the caster holds its beam (the updates it took; -1 after the limit).
    int until_cast(Task* t) { return until_state(t, MINIANUBIS_HOLDING, 200); }
    // A caster facing left holding its beam on the player.
    Task* casting()
    {
        Task* t = make(300, 0);
        bench.player_move(150, CASTER_Y);
        EXPECT_GT(until_cast(t), 0);
        return t;
    }
};

TEST_F(MinianubisTest, ItsPaceCellPeriodBobAndFacingComeFromItsLevelAndDirection)
{
    const struct {
        int32_t right, level;
        float speed;
        int32_t period, phase;
        uint16_t orient;
    } cases[] = {
        {0, 0, 0.38f, 10, 180, 0},
        {1, 1, 0.76f, 8, 0, CREATURE_MIRROR},
        {1, 3, 1.52f, 4, 0, CREATURE_MIRROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", right " << c.right);
        dirty_free_records();
        Task* t = make(300, c.right, c.level, 100);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[MINIANUBIS_FLOAT_SPEED], c.speed);
        EXPECT_EQ(t->work[MINIANUBIS_WORK_PERIOD], c.period);
        EXPECT_EQ(t->work[MINIANUBIS_WORK_PHASE], c.phase);
        EXPECT_EQ(t->orient, c.orient);
        EXPECT_EQ(t->life, 10);
        EXPECT_EQ(t->ptrs[MINIANUBIS_PTR_BEAM], nullptr);
        EXPECT_EQ(t->z, TEST_FRONT_DEPTH);
        bench.step();
        EXPECT_NEAR(t->x, 300.0f + (c.right ? c.speed : -c.speed), 1e-4);
        EXPECT_NEAR(t->floats[MINIANUBIS_FLOAT_BOB], 5.0f * std::sin(float(c.phase + 3) * 3.14159265f / 180.0f),
                    1e-4);
        // Its box follows the bob.
        const std::vector<HitBox> body = post_boxes(t, HITBOX_CREATURE_ATTACK);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_NEAR(body[0].y, 100.0f + 10.0f + t->floats[MINIANUBIS_FLOAT_BOB], 1e-3);
        EXPECT_EQ(body[0].value, 4);
        task_kill(t);
    }
}

TEST_F(MinianubisTest, ItTurnsAtTheScreenSidesAndAtAWallAheadOverItsTwoTurningCells)
{
    const Obstacle cases[] = {
        {"the right side", 0, 0, 0, 0, 599.5f, CASTER_Y, 1},
        {"the left side", 0, 0, 0, 0, 0.3f, CASTER_Y, 0},
        {"a wall ahead on the right", 36, 40, 37, 44, 300.0f, CASTER_Y, 1},
        {"a wall ahead on the left", 26, 40, 27, 44, 300.0f, CASTER_Y, 0},
    };
    for (const Obstacle& o : cases) {
        SCOPED_TRACE(o.name);
        lay(o);
        Task* t = make(o.x, o.facing);
        ASSERT_NE(t, nullptr);
        const int n = until_state(t, MINIANUBIS_TURNING, 300);
        ASSERT_GT(n, 0);
        const float sx = t->x;
        if (o.c1 == 0)
            EXPECT_FLOAT_EQ(sx, o.facing ? 600.0f : 0.0f) << "set back to the side";
        else
            EXPECT_NE(coll_rect_solid(sx + 5, o.y + 20, 29, 40) & 0x80, 0);
        EXPECT_EQ(t->anim_seq, MINIANUBIS_CELL_TURN);
        // A cell lasts period + 1 (9) frames: two turning cells, then the other way.
        bench.step(9);
        EXPECT_EQ(t->anim_seq, MINIANUBIS_CELL_TURN_LAST);
        EXPECT_EQ(t->x, sx) << "it stands while turning";
        bench.step(9);
        EXPECT_EQ(t->state, MINIANUBIS_WALKING);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], o.facing ? 0 : 1);
        EXPECT_EQ(t->orient, o.facing ? 0 : CREATURE_MIRROR);
        task_kill(t);
    }
}

TEST_F(MinianubisTest, ItSeesThePlayerLevelWithItAndOnTheSideItFaces)
{
    const struct {
        const char* name;
        int32_t facing;
        float dx, dy;  // the player's base against its position
        bool ahead;
    } cases[] = {
        {"left, level", 0, -150, 0, true},
        {"left, just inside above", 0, -150, -47, true},
        {"left, at the top edge", 0, -150, -48, false},
        {"left, just inside below", 0, -150, 79, true},
        {"left, at the bottom edge", 0, -150, 80, false},
        {"left, behind", 0, 150, 0, false},
        {"right, just ahead", 1, 1, 0, true},
        {"right, level with its x", 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, c.facing);
        ASSERT_NE(t, nullptr);
        bench.player_move(300 + c.dx, CASTER_Y + c.dy);
        EXPECT_EQ(minianubis_player_ahead(t), c.ahead);
        task_kill(t);
    }
    bench.player_forget();
    Task* t = make(300, 0);
    EXPECT_FALSE(minianubis_player_ahead(t)) << "no player";
}

TEST_F(MinianubisTest, ItRaisesItsArmsCastsAtItsHandsLetsTheBeamGoWhenThePlayerLeavesAndCastsAgain)
{
    for (int32_t right : {0, 1}) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        Task* t = make(300, right);
        ASSERT_NE(t, nullptr);
        bench.player_move(right ? 450 : 150, CASTER_Y);
        bench.step();
        EXPECT_EQ(t->state, MINIANUBIS_RAISING);
        EXPECT_EQ(t->anim_seq, MINIANUBIS_CELL_ARMS);
        const float x = t->x;
        bench.sounds.clear();
        // Cells 9 and 10 for 9 frames each (the frame counter runs on from the
        // walk's one update), then 11 with the beam.
        EXPECT_EQ(until_cast(t), 17);
        EXPECT_EQ(t->anim_seq, MINIANUBIS_CELL_ARMS_UP);
        EXPECT_EQ(t->x, x) << "it stands while casting";
        ASSERT_EQ(beams().size(), 1u);
        Task* b = beams()[0];
        EXPECT_FLOAT_EQ(b->x, x + (right ? 40.0f : 0.0f));
        EXPECT_FLOAT_EQ(b->y, t->y);
        EXPECT_EQ(b->ints[1], PERIOD);
        EXPECT_EQ(b->ints[2], DRAIN);
        EXPECT_EQ(b->orient, right ? CREATURE_MIRROR : 0);
        EXPECT_EQ(b->view, t->view);
        EXPECT_EQ(t->ptrs[MINIANUBIS_PTR_BEAM], b);
        EXPECT_EQ(sound_count(153), 1);
        EXPECT_FLOAT_EQ(sound_pitch(153), -100.0f);
        bench.step(40);
        EXPECT_EQ(t->state, MINIANUBIS_HOLDING) << "held while the player stays";

        bench.player_move(right ? 450 : 150, CASTER_Y - 100);
        bench.step();
        EXPECT_EQ(b->state, ROW_BEAM_FADING_OUT);
        EXPECT_EQ(t->ptrs[MINIANUBIS_PTR_BEAM], nullptr);
        EXPECT_EQ(t->work[MINIANUBIS_WORK_LOWERING], 1);
        // The arms come down 11, 10, 9, then it walks on.
        bench.step(9);
        EXPECT_EQ(t->anim_seq, 10);
        bench.step(18);
        EXPECT_EQ(t->state, MINIANUBIS_WALKING);
        EXPECT_EQ(t->anim_seq, 0);

        // Back while the arms come down: straight back to raising them.
        bench.player_move(right ? 450 : 150, CASTER_Y);
        ASSERT_GT(until_cast(t), 0);
        bench.player_move(right ? 450 : 150, CASTER_Y - 100);
        bench.step(10);
        EXPECT_EQ(t->anim_seq, 10);
        bench.player_move(right ? 450 : 150, CASTER_Y);
        bench.step(18);
        EXPECT_EQ(t->state, MINIANUBIS_RAISING);
        EXPECT_EQ(t->anim_seq, MINIANUBIS_CELL_ARMS);
        for (Task* old : beams())
            task_kill_with_destroy(old);
        task_kill_with_destroy(t);
        bench.player_move(40, 100);
    }
}

TEST_F(MinianubisTest, EachOfTheFourRowsEndsAtTheFarEdgeOfTheTileHoldingItsFirstSolidCell)
{
    const struct {
        const char* name;
        int32_t right;
        int wall_col, wall_row;  // -1: no wall
        float start[4], width[4];
    } cases[] = {
        {"right, open", 1, -1, 0, {240, 240, 240, 240}, {400, 400, 400, 400}},
        {"right, a wall in row 2's odd cell", 1, 35, 34, {240, 240, 240, 240}, {400, 400, 120, 400}},
        {"right, a wall in row 3's even cell", 1, 40, 36, {240, 240, 240, 240}, {400, 400, 400, 180}},
        {"left, open", 0, -1, 0, {0, 0, 0, 0}, {200, 200, 200, 200}},
        {"left, a wall in row 0's odd cell", 0, 11, 30, {100, 0, 0, 0}, {100, 200, 200, 200}},
        {"left, a wall in row 1's even cell", 0, 16, 32, {0, 160, 0, 0}, {200, 40, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        if (c.wall_col >= 0)
            fill(c.wall_col, c.wall_row, c.wall_col + 1, c.wall_row + 1);
        // Facing right the beam starts 40 to the right of where it is made.
        Task* b = beam(200, 300, c.right);
        ASSERT_NE(b, nullptr);
        for (int k = 0; k < 4; k++) {
            SCOPED_TRACE(testing::Message() << "row " << k);
            EXPECT_FLOAT_EQ(b->floats[ROW_BEAM_FLOAT_ROWS + 2 * k], c.start[k]);
            EXPECT_FLOAT_EQ(b->floats[ROW_BEAM_FLOAT_ROWS + 2 * k + 1], c.width[k]);
        }
        task_kill(b);
    }
}

TEST_F(MinianubisTest, TheBeamFadesInHumsEveryFortyOneAndDrainsOnlyWhileThePlayerIsInALitRow)
{
    Task* b = beam(400, 300, 0);  // rows at screen y 300..380, x 0..400
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(creature_alpha(b), 0);
    bench.player_move(200, 330);  // its body 338..378 meets rows 1..3
    std::vector<int> hums;
    for (int n = 1; n <= 100; n++) {
        bench.sounds.clear();
        bench.step();
        if (n <= 17) {
            EXPECT_EQ(creature_alpha(b), 15 * n);
            EXPECT_EQ(hazards(), 0u) << "not while fading in";
        }
        if (sound_count(153))
            hums.push_back(n);
    }
    EXPECT_EQ(hums, (std::vector<int>{41, 82}));
    ASSERT_EQ(hazards(), 1u) << "one hazard for three rows";
    const Task* h = ObjectBench::only(player_hazard_create);
    EXPECT_EQ(h->ints[HAZARD_INT_PERIOD], PERIOD);
    EXPECT_EQ(h->ints[HAZARD_INT_KIND], HAZARD_TIMED);
    EXPECT_EQ(h->ints[HAZARD_INT_DRAIN], DRAIN);

    bench.player_move(200, 380);  // its body 388..428: below every row
    bench.step();
    EXPECT_EQ(hazards(), 0u);
    bench.player_move(200, 255);  // its body 263..303 meets row 0
    bench.step();
    EXPECT_EQ(hazards(), 1u);
    bench.own(54);
    bench.step();
    EXPECT_EQ(hazards(), 0u) << "item 54 ends the drain";
    bench.step(5);
    EXPECT_EQ(hazards(), 0u) << "and keeps it away";
    bench.own(54, 0);
    bench.step();
    ASSERT_EQ(hazards(), 1u);
    task_kill_with_destroy(b);
    EXPECT_EQ(hazards(), 0u) << "the beam's end ends it";
}

TEST_F(MinianubisTest, KilledItFadesOutItsBeamEndsTheDrainAndABlockDoesNotHurtIt)
{
    Task* t = casting();
    ASSERT_EQ(beams().size(), 1u);
    Task* b = beams()[0];
    int n = 0;
    while (hazards() == 0 && n++ < 40)
        bench.step();
    ASSERT_EQ(hazards(), 1u);

    weapon(t->x, t->y, 40, 80, 30, BENCH_ATTR_BLOCK);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 10) << "a pushed or falling block";

    weapon(t->x, t->y, 40, 80, 30);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, MINIANUBIS_DYING);
    EXPECT_EQ(b->state, ROW_BEAM_FADING_OUT);
    EXPECT_EQ(t->ptrs[MINIANUBIS_PTR_BEAM], nullptr);
    EXPECT_TRUE(post_boxes(t, HITBOX_CREATURE_ATTACK).empty());
    bench.step();
    EXPECT_EQ(t->anim_seq, MINIANUBIS_CELL_DEFEATED);
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
    EXPECT_EQ(frames_until_end(b), 17);
    EXPECT_EQ(hazards(), 0u) << "the faded beam took the drain with it";
}

TEST_F(MinianubisTest, ABeamThePoolCouldNotGiveIsNeverWrittenTo)
{
    Task* t = casting();
    for (Task* b : beams())
        task_kill_with_destroy(b);
    t->ptrs[MINIANUBIS_PTR_BEAM] = task_inert();
    const int32_t inert_state = task_inert()->state;
    bench.player_move(150, CASTER_Y - 100);
    bench.step();
    EXPECT_EQ(task_inert()->state, inert_state);
    EXPECT_EQ(t->ptrs[MINIANUBIS_PTR_BEAM], nullptr);
}

struct MinianubisDrawTest : MinianubisTest {
    MinianubisDrawTest() { with_device = true; }
};

TEST_F(MinianubisDrawTest, FacingLeftItsFourRowsAreLaidLeftwardFromTheEmitterInEightyTexelBands)
{
    Task* b = lit_beam(400, 300, 0);  // rows 400 wide, from screen x 0
    ASSERT_NE(b, nullptr);
    b->floats[ROW_BEAM_FLOAT_PHASE] = 10.0f - 0.45f;  // 10 once this update has run
    bench.step();
    const BenchDraw* d = nullptr;
    for (const BenchDraw& x : bench.draws())
        if (x.blend == 4)
            d = &x;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->texture, "02comenemy.png");
    // The emitter left of the beam's place, then per row: 10, four bands of 80, 50 (380 = 400 - 20).
    ASSERT_EQ(d->quad_count(), 1u + 4u * 6u);
    EXPECT_NEAR(d->quad(0)[0].x, 380.0f, 0.5);
    EXPECT_NEAR(d->quad(0)[2].y - d->quad(0)[0].y, 80.0f, 0.5);
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE(testing::Message() << "row " << k);
        const GpuVertex* first = d->quad(1 + 6 * size_t(k));
        EXPECT_NEAR(first[0].x, 370.0f, 0.5);
        EXPECT_NEAR(first[0].y, 300.0f + 20.0f * float(k), 0.5);
        const GpuVertex* last = d->quad(6 + 6 * size_t(k));
        EXPECT_NEAR(last[0].x, 0.0f, 0.5);
        EXPECT_NEAR(last[1].x - last[0].x, 50.0f, 0.5);
    }
}

}  // namespace
