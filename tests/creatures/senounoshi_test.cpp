// Senounoshi: the three sizes and what each draw gives, the weapons the small
// and medium ones shrug off, the large one's beam at a player ahead and its end,
// the rows' extents against walls, the fade-in and hum, the drain that runs
// only while the player stands in the lit rows, the defeat, and the rows' pieces.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/senounoshi.h"
#include "creatures_env.h"
#include "player/player_hazard.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// The large box starts 10 below y and is 50 tall, so 380 + 10 + 50 = 440. The small and medium
// boxes end at y + 60 too, so one height serves the three sizes.
constexpr float WALKER_Y = 380.0f;  // a large one's box bottom on the floor at 440

// Sets up the walker and the beam it casts. Creation draws the walker's size, so the tests steer
// that draw with a seed. Beams can also be spawned alone, already lit if needed, to check their
// rows, drain and drawing without a walker. The helpers count the beams, drains and sounds that
// result.
struct SenounoshiTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(SENOUNOSHI_SET, 10, 100, 60, 5, 0, 100);
        // At y 100 the player is far above the band in which a large one at WALKER_Y casts, so no
        // beam starts there until a test moves the player.
        bench.player_move(40, 100);
        player_ref->life = 1000;  // the drain must not end the player here
    }
    // The size comes from the first draw: small 1, medium 0, large 3.
    static int draw_for(int32_t size) { return size == SENOUNOSHI_SMALL ? 1 : size == SENOUNOSHI_MEDIUM ? 0 : 3; }
    // p1 drop kind 3, p2 level 1, p3 life 10, p4 contact 4, p6 period 30, p7 drain 2.
    Task* make_drawn(int r, float x, int32_t right, float y = WALKER_Y)
    {
        // Seeds first, because the size is drawn while place creates the walker.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        return bench.place({.type = SENOUNOSHI_OBJECT_TYPE, .params = {right, 3, 1, 10, 4, 0, 30, 2}, .x = x, .y = y});
    }
    Task* make(int32_t size, float x, int32_t right, float y = WALKER_Y)
    {
        return make_drawn(draw_for(size), x, right, y);
    }
    Task* beam(float x, float y, int32_t right)
    {
        // The floats passed as 0 are overwritten on creation, when floats 0 to 3 become the start
        // and width of row 0 and then of row 1.
        return bench.spawn(16, senounoshi_beam_create, {.ints = {right, 30, 2}, .floats = {0, 0}, .x = x, .y = y});
    }
    // A beam fully faded in.
    Task* lit_beam(float x, float y, int32_t right)
    {
        Task* b = beam(x, y, right);
        int n = 0;
        // Fading in takes 18 updates, so 30 leaves room, and the cap ends the loop if the beam
        // never lights.
        while (b && b->state != SENOUNOSHI_BEAM_ON && n++ < 30)
            bench.step();
        return b;
    }
    static std::vector<Task*> beams() { return ObjectBench::made_by(senounoshi_beam_create); }
    static size_t hazards() { return count(player_hazard_create); }
    int sound_count(int id) const
    {
        const auto ids = bench.sound_ids();
        return int(std::count(ids.begin(), ids.end(), id));
    }
    // Until the walk cycle wraps to its first cell.
    void walk_to_cycle_start(Task* t)
    {
        // Cell 5 closes the walk cycle, so waiting for it and then for its end gives the wrap. The
        // second loop also ends when the walker stops walking, since the cast comes at the cycle's
        // start. Both loops share one cap of 400.
        int n = 0;
        while (t->anim_seq != 5 && n++ < 400)
            bench.step();
        while (t->anim_seq == 5 && t->state == SENOUNOSHI_WALKING && n++ < 400)
            bench.step();
    }
};

TEST_F(SenounoshiTest, EachDrawGivesItsSizeWithItsLifeDamagePaceScaleAndBox)
{
    // The factor multiplies the life of 10 and the contact damage of 4, so a large one has 30 and
    // 12.
    const struct {
        int32_t size, factor, delay;
        float speed, scale, draw_x, draw_y;
        CreatureRect box;
    } sizes[] = {
        {SENOUNOSHI_SMALL, 1, 6, 2 * 0.78f, 0.25f, 27, 46, {27, 46, 26, 14}},
        {SENOUNOSHI_MEDIUM, 2, 8, 2 * 0.48f, 0.5f, 25, 32, {35, 32, 30, 28}},
        {SENOUNOSHI_LARGE, 3, 10, 2 * 0.24f, 1.0f, 0, 4, {10, 10, 80, 50}},
    };
    // Entries are rows of sizes, not size constants: 0 is the small one, 1 the medium and 2 the
    // large.
    const int32_t size_of_draw[10] = {1, 0, 1, 2, 0, 0, 2, 1, 0, 1};
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        // The facing alternates with r, and each size comes up both ways, as draws 3 and 6 do for
        // the large one. The same box is expected for both, so its offsets aren't mirrored.
        Task* t = make_drawn(r, 300, r % 2, 200);
        ASSERT_NE(t, nullptr);
        const auto& s = sizes[size_of_draw[r]];
        EXPECT_EQ(t->work[SENOUNOSHI_WORK_SIZE], s.size);
        EXPECT_EQ(t->life, 10 * s.factor);
        EXPECT_EQ(t->ints[4], 4 * s.factor);
        EXPECT_EQ(t->work[SENOUNOSHI_WORK_DELAY], s.delay);
        EXPECT_FLOAT_EQ(t->floats[SENOUNOSHI_FLOAT_SPEED], s.speed);
        EXPECT_FLOAT_EQ(t->floats[SENOUNOSHI_FLOAT_SCALE], s.scale);
        EXPECT_FLOAT_EQ(t->floats[SENOUNOSHI_FLOAT_DRAW], s.draw_x);
        EXPECT_FLOAT_EQ(t->floats[SENOUNOSHI_FLOAT_DRAW + 1], s.draw_y);
        EXPECT_EQ(t->orient, r % 2 ? CREATURE_MIRROR : 0);
        // Empties the boxes so that just this walker's are counted, then the post-update is called
        // directly. Without a full update the walker hasn't moved, so its box can be compared with
        // exactly (300, 200) plus the offsets.
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        t->post_update_fn(t);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 1);
        const HitBox& h = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
        EXPECT_FLOAT_EQ(h.x, 300 + s.box.x);
        EXPECT_FLOAT_EQ(h.y, 200 + s.box.y);
        EXPECT_FLOAT_EQ(h.width, s.box.width);
        EXPECT_FLOAT_EQ(h.height, s.box.height);
        EXPECT_EQ(h.value, 4 * s.factor);
        EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        task_kill(t);
    }
}

TEST_F(SenounoshiTest, SmallAndMediumOnesShrugOffTheirAttacksWithAClinkAndNoFlash)
{
    // Small and medium are opposites for the main weapon and subweapon 8: what hurts one, the
    // other shrugs off.
    const struct {
        int32_t size, attribute;
        bool hurt;
    } cases[] = {
        {SENOUNOSHI_SMALL, BENCH_ATTR_MAIN_WEAPON, true},      {SENOUNOSHI_SMALL, bench_attr_subweapon(8), false},
        {SENOUNOSHI_SMALL, bench_attr_subweapon(14), false},   {SENOUNOSHI_MEDIUM, BENCH_ATTR_MAIN_WEAPON, false},
        {SENOUNOSHI_MEDIUM, bench_attr_subweapon(8), true},    {SENOUNOSHI_MEDIUM, bench_attr_subweapon(15), false},
        {SENOUNOSHI_LARGE, BENCH_ATTR_MAIN_WEAPON, true},      {SENOUNOSHI_LARGE, bench_attr_subweapon(15), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", attribute 0x" << std::hex << c.attribute);
        Task* t = make(c.size, 300, 0, 200);
        ASSERT_NE(t, nullptr);
        const int32_t life = t->life;
        bench.sounds.clear();
        // The 100 by 60 weapon covers the box of each size, so an unchanged life means the blow
        // was refused and not that it missed.
        weapon(t->x, t->y, 100, 60, 1, c.attribute);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, c.hurt ? life - 1 : life);
        EXPECT_EQ(colour(t)[0], c.hurt ? 255 : 0);
        EXPECT_EQ(sound_count(21), c.hurt ? 1 : 0);
        EXPECT_EQ(sound_count(7), c.hurt ? 0 : 1);
        task_kill(t);
    }
}

TEST_F(SenounoshiTest, OnlyTheLargeOneCastsAtACycleStartWhileThePlayerIsAheadInItsBand)
{
    // The drain test gives the player's body as y + 8 to y + 48. So -47 puts its bottom one pixel
    // below the walker's y, and -48 puts it level with that y, which is already outside the band.
    const struct {
        const char* name;
        int32_t size, facing;
        float player_dx, player_dy;  // the player's room position against the walker's
        bool casts;
    } cases[] = {
        {"large, ahead on the left", SENOUNOSHI_LARGE, 0, -150, 20, true},
        {"large, just in the band above", SENOUNOSHI_LARGE, 0, -150, -47, true},
        {"large, above the band", SENOUNOSHI_LARGE, 0, -150, -48, false},
        {"large, below the band", SENOUNOSHI_LARGE, 0, -150, 50, false},
        {"large, behind", SENOUNOSHI_LARGE, 0, 150, 20, false},
        {"large, ahead on the right", SENOUNOSHI_LARGE, 1, 150, 20, true},
        {"large, right but too close", SENOUNOSHI_LARGE, 1, 90, 20, false},
        {"medium, ahead", SENOUNOSHI_MEDIUM, 0, -150, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(c.size, 300, c.facing);
        ASSERT_NE(t, nullptr);
        // Measured from the spawn x of 300 and not from where the walker has got to when its cycle
        // wraps, so the x distances in the table are rough while the y limits are exact.
        bench.player_move(300 + c.player_dx, WALKER_Y + c.player_dy);
        walk_to_cycle_start(t);
        EXPECT_EQ(t->state == SENOUNOSHI_BEAMING, c.casts);
        ASSERT_EQ(beams().size(), c.casts ? 1u : 0u);
        if (c.casts) {
            const Task* b = beams()[0];
            EXPECT_EQ(b->work[CREATURE_WORK_FACING], c.facing);
            // The beam is made at the walker's x and shifts itself 100 to the right when facing
            // that way, as the row test below also expects.
            EXPECT_FLOAT_EQ(b->x, t->x + (c.facing ? 100.0f : 0.0f));
            EXPECT_FLOAT_EQ(b->y, t->y + 4.0f);
            EXPECT_EQ(b->view, t->view);
            const float x = t->x;
            bench.step(30);
            EXPECT_EQ(t->x, x) << "it stands while the player stays";
            EXPECT_EQ(t->state, SENOUNOSHI_BEAMING);
            // A player 100 above the walker is out of the band, so the next update lets the beam
            // go. It fades and ends by itself from here, and the walker's pointer has to be
            // cleared so that it doesn't outlive the beam.
            bench.player_move(300 + c.player_dx, WALKER_Y - 100);
            bench.step();
            EXPECT_EQ(t->state, SENOUNOSHI_WALKING);
            EXPECT_EQ(b->state, SENOUNOSHI_BEAM_FADING_OUT);
            EXPECT_EQ(t->ptrs[SENOUNOSHI_PTR_BEAM], nullptr);
        }
        // Goes through destroy because a lit beam may have a drain running, which would otherwise
        // carry over into the next case.
        for (Task* b : beams())
            task_kill_with_destroy(b);
        task_kill_with_destroy(t);
    }
}

TEST_F(SenounoshiTest, ARowEndsAtTheFarEdgeOfTheTileHoldingTheFirstSolidCellOrAtTheScreenSide)
{
    // Cells are 10 px and tiles 20. A wall in cell 33 starts at x 330, in the tile from 320 to
    // 340, so the row ends at 340 and is 140 wide. Facing left, cell 11 lies in the tile from 100
    // to 120, so the row starts at 100. Row 0 covers y 300 to 320, which holds wall row 30, and
    // row 1 covers 320 to 340, which holds 32.
    const struct {
        const char* name;
        int32_t right;
        int wall_col, wall_row;  // -1: no wall
        float start0, width0, start1, width1;
    } cases[] = {
        {"right, open", 1, -1, 0, 200, 440, 200, 440},
        {"right, wall in an odd cell", 1, 33, 30, 200, 140, 200, 440},
        {"right, wall in an even cell", 1, 34, 32, 200, 440, 200, 160},
        {"right, wall next to it", 1, 21, 30, 200, 20, 200, 440},
        {"left, open", 0, -1, 0, 0, 200, 0, 200},
        {"left, wall in an even cell", 0, 10, 30, 100, 100, 0, 200},
        {"left, wall in an odd cell", 0, 11, 32, 0, 200, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        if (c.wall_col >= 0)
            fill(c.wall_col, c.wall_row, c.wall_col + 1, c.wall_row + 1);
        // Facing right the beam starts 100 to the right of where it is made.
        Task* b = beam(c.right ? 100.0f : 200.0f, 300, c.right);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->floats[0], c.start0);
        EXPECT_FLOAT_EQ(b->floats[1], c.width0);
        EXPECT_FLOAT_EQ(b->floats[2], c.start1);
        EXPECT_FLOAT_EQ(b->floats[3], c.width1);
        task_kill(b);
    }
}

TEST_F(SenounoshiTest, TheBeamFadesInOverSeventeenUpdatesHumsEveryFortyOneAndFadesOut)
{
    Task* b = beam(300, 300, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(creature_alpha(b), 0);
    bench.sounds.clear();
    // 17 * 15 = 255, so the alpha is full at update 17 and the state changes one update later.
    for (int n = 1; n <= 17; n++) {
        bench.step();
        EXPECT_EQ(creature_alpha(b), 15 * n);
        EXPECT_EQ(b->state, SENOUNOSHI_BEAM_FADING_IN);
    }
    bench.step();
    EXPECT_EQ(b->state, SENOUNOSHI_BEAM_ON);
    EXPECT_EQ(sound_count(153), 0);
    std::vector<int> hums;
    // Goes on from the 18 updates already run, so n counts from creation. A first hum at 41 shows
    // that the hum's counter runs during the fade-in as well; counted from the lit state it would
    // come at 59.
    for (int n = 19; n <= 118; n++) {
        bench.sounds.clear();
        bench.step();
        if (sound_count(153)) {
            hums.push_back(n);
            EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 275.0f);
        }
    }
    EXPECT_EQ(hums, (std::vector<int>{41, 82}));
    // The phase gains 0.45 an update from creation on and wraps at 40: 118 * 0.45 = 53.1, which
    // leaves 13.1.
    EXPECT_NEAR(b->floats[SENOUNOSHI_BEAM_FLOAT_PHASE], std::fmod(118 * 0.45f, 40.0f), 1e-3);
    b->state = SENOUNOSHI_BEAM_FADING_OUT;
    // Going down by 15 from 255 takes 17 updates, and one more ends the task.
    EXPECT_EQ(frames_until_end(b), 18);
}

TEST_F(SenounoshiTest, TheDrainRunsOnlyWhileThePlayerStandsInALitRow)
{
    Task* b = beam(400, 380, 0);  // rows at screen y 380..420, x 0..400
    ASSERT_NE(b, nullptr);
    bench.player_move(200, 350);  // its body 358..398 meets row 0
    // Five updates are well inside the 18 of the fade-in. The player is already in the row, so it
    // is the beam's state that holds the drain back.
    bench.step(5);
    EXPECT_EQ(hazards(), 0u) << "not while fading in";
    int n = 0;
    while (b->state != SENOUNOSHI_BEAM_ON && n++ < 30)
        bench.step();
    // One more update, so that the drain is looked for after the beam has run an update in its lit
    // state.
    bench.step();
    ASSERT_EQ(hazards(), 1u);
    const Task* h = ObjectBench::only(player_hazard_create);
    EXPECT_EQ(h->ints[HAZARD_INT_PERIOD], 30);
    EXPECT_EQ(h->ints[HAZARD_INT_KIND], HAZARD_TIMED);
    EXPECT_EQ(h->ints[HAZARD_INT_DRAIN], 2);
    EXPECT_NE(flag_words[1] & FW1_TIMED_DRAIN, 0u);
    bench.step(3);
    EXPECT_EQ(hazards(), 1u) << "one at a time";

    bench.player_move(200, 250);  // above both rows
    bench.step();
    EXPECT_EQ(hazards(), 0u);
    EXPECT_EQ(flag_words[1] & FW1_TIMED_DRAIN, 0u) << "ended through its destroy";

    bench.player_move(500, 380);  // beyond the row's end
    bench.step();
    EXPECT_EQ(hazards(), 0u);
    // The body now spans 403 to 443, below row 0 at 380 to 400 and across row 1 at 400 to 420, so
    // the second row is tested on its own.
    bench.player_move(200, 395);  // row 1 only
    bench.step();
    EXPECT_EQ(hazards(), 1u);
    // The player stays where it is, so life alone decides: the drain ends at 0 and a new one
    // starts once life is back.
    player_ref->life = 0;
    bench.step();
    EXPECT_EQ(hazards(), 0u) << "not once the player's life is gone";
    player_ref->life = 1000;
    bench.step();
    ASSERT_EQ(hazards(), 1u);
    task_kill_with_destroy(b);
    EXPECT_EQ(hazards(), 0u) << "the beam's end ends it";
}

TEST_F(SenounoshiTest, DefeatedItShowsItsLastCellFadesAndLetsItsBeamFadeAtItsEnd)
{
    Task* t = make(SENOUNOSHI_LARGE, 300, 0);
    ASSERT_NE(t, nullptr);
    bench.player_move(150, WALKER_Y + 20);
    walk_to_cycle_start(t);
    ASSERT_EQ(beams().size(), 1u);
    Task* b = beams()[0];
    bench.sounds.clear();
    // A large one has 10 * 3 = 30 life, so this blow is just enough.
    weapon(t->x, t->y, 100, 60, 30);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, SENOUNOSHI_DEFEATED);
    bench.step();
    EXPECT_EQ(t->anim_seq, 9);
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
    EXPECT_NE(b->state, SENOUNOSHI_BEAM_FADING_OUT) << "it runs on while the walker fades";
    // The plain pointer b mustn't be read once its task has ended, so a reference is taken that
    // can tell whether the beam is still alive.
    const TaskRef beam_ref(b);
    // The walker's end, and not its defeat, sets the beam fading. That fade takes 18 updates, so
    // the beam is still there to be checked right after.
    EXPECT_EQ(frames_until_end(t), 17);
    EXPECT_TRUE(beam_ref.alive());
    EXPECT_EQ(b->state, SENOUNOSHI_BEAM_FADING_OUT);
}

struct SenounoshiDrawTest : SenounoshiTest {
    // Set in the constructor because googletest runs SetUp after it, so the flag is already there
    // when the bench is set up.
    SenounoshiDrawTest() { with_device = true; }
};

TEST_F(SenounoshiDrawTest, TheRowsAreLaidFromTheStartPieceOutwardInFlowingPieces)
{
    Task* b = lit_beam(100, 300, 1);  // facing right from screen x 200: rows 440 wide
    ASSERT_NE(b, nullptr);
    b->floats[SENOUNOSHI_BEAM_FLOAT_PHASE] = 10.0f - 0.45f;  // 10 once this update has run
    bench.step();
    const BenchDraw* d = nullptr;
    // The loop doesn't stop at the first match, so d ends up as the last draw with blend 4.
    for (const BenchDraw& x : bench.draws())
        if (x.blend == 4)
            d = &x;
    ASSERT_NE(d, nullptr);
    // The start piece, then per row: 10, ten tiles of 40, 10 (420 = 440 - 20).
    ASSERT_EQ(d->quad_count(), 1u + 2u * 12u);
    // The counts above come from the phase of 10: it opens a row with a piece of 10, then come 10
    // * 40 = 400 and a rest of 10, which is 12 pieces for the 420 left beside the 20 px start
    // piece. Two rows and that piece make 25 quads.
    EXPECT_NEAR(d->quad(0)[0].x, 200.0f, 0.5);
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(testing::Message() << "row " << k);
        // Quad 0 is the start piece, so row k takes quads 1 + 12k to 12 + 12k: 1 to 12, then 13 to
        // 24.
        const GpuVertex* first = d->quad(1 + 12 * size_t(k));
        EXPECT_NEAR(first[0].x, 220.0f, 0.5);
        EXPECT_NEAR(first[0].y, 300.0f + 20.0f * float(k), 0.5);
        EXPECT_NEAR(first[1].x - first[0].x, 10.0f - 0.4f, 0.5);
        const GpuVertex* last = d->quad(12 + 12 * size_t(k));
        // The row runs to the screen's right side at 640 and its last piece is 10 wide, so that
        // piece starts at 630.
        EXPECT_NEAR(last[0].x, 630.0f, 0.5);
    }
}

}  // namespace
