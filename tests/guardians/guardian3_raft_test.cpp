// Guardian 3's raft: the slide-in carrying the player, the landing's cells, the
// lean with the sway, the bobbing with its splashes and the wake, the boxes, the
// drift at the end and the drawing.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/task_ref.h"
#include "guardians/guardian3_fixture.h"
#include "input/bindings.h"
#include "support/demo/guardian3.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

Guardian3Made& made = guardian3_made;

struct Guardian3RaftTest : Guardian3Test {
    Task* r = nullptr;
    Task* raft = nullptr;
    void start()
    {
        bossroom_exit_table[3] = -1;
        bossroom_exit_table[7] = -1;
        r = ride();
        // The player stays where the raft puts it (the stand-in would go back
        // to its own place every frame).
        bench.player_stand_in()->update_fn = [](Task*) { return true; };
        watch_made();
        bench.step();
        raft = ObjectBench::only(guardian3_raft_create);
    }
    // A raft riding at its water line, the controller idle in its settling state.
    void riding()
    {
        start();
        r->state = GUARDIAN3_SETTLE;
        raft->state = GUARDIAN3_RAFT_RIDING;
        raft->anim_seq = GUARDIAN3_RAFT_LAST_CELL;
        raft->floats[GUARDIAN3_RAFT_FLOAT_WATER] = 390.0f;
        raft->y = 390.0f;
        raft->floats[GUARDIAN3_RAFT_FLOAT_VY] = 0.0f;
        raft->work[GUARDIAN3_RAFT_WORK_BOB] = 1;
        bench.step();
        made = {};
    }
};

struct Guardian3RaftDrawTest : Guardian3RaftTest {
    Guardian3RaftDrawTest() { device = true; }
};

// With the demo's picture of the planks.
struct Guardian3RaftPictureTest : Guardian3RaftDrawTest {
    std::vector<uint8_t> picture = demo_guardian3_picture();
    void SetUp() override
    {
        Guardian3RaftDrawTest::SetUp();
        bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, picture);
    }
    // Where the planks' ink begins, down the middle of what the frame drew of
    // the raft's cell: a screen y, or -1 when it drew none.
    float planks_top(const DemoGuardian3RaftCell& c) const
    {
        return bench.ink_top("b00.png", picture, DEMO_GUARDIAN_PICTURE_SIZE, c.rect.x, c.rect.y, c.rect.h,
                             c.rect.x + (c.ink_left + c.ink_right) / 2);
    }
};

TEST_F(Guardian3RaftTest, ItSlidesInCarryingThePlayerLandsCellByCellAndThenLetsThePlayerGo)
{
    start();
    EXPECT_EQ(raft->list, 3);
    EXPECT_EQ(raft->depth, DEPTH_BASE + 6);
    EXPECT_EQ(raft->anim_seq, 47);
    const float offset = 300.0f - 384.0f;
    EXPECT_FLOAT_EQ(raft->floats[GUARDIAN3_RAFT_FLOAT_PLAYER_OFFSET], offset);
    CorridorScenery* s = scenery(r);
    float x = raft->x;
    while (raft->state == GUARDIAN3_RAFT_SLIDE && bench.frame < 400) {
        bench.step();
        if (raft->state != GUARDIAN3_RAFT_SLIDE)
            break;
        EXPECT_FLOAT_EQ(raft->x, x + (420.0f - x) * 0.025f);
        EXPECT_FLOAT_EQ(bench.player_stand_in()->x, raft->x + offset) << "the raft carries the player";
        x = raft->x;
    }
    ASSERT_EQ(raft->state, GUARDIAN3_RAFT_LANDING);
    EXPECT_GT(s->shift_x, -120.0f);
    r->state = GUARDIAN3_SETTLE;  // no body: the ride waits

    std::map<int, int> frames;
    bool offset_then = false, depth_then = false;
    while (raft->state == GUARDIAN3_RAFT_LANDING && bench.frame < 1200) {
        bench.step();
        frames[raft->anim_seq]++;
        if (raft->anim_seq == 50)
            offset_then = raft->floats[GUARDIAN3_RAFT_FLOAT_PLAYER_OFFSET] == -20.0f;
        if (raft->anim_seq == 51)
            depth_then = raft->depth == DEPTH_BASE + 4;
        if (raft->state == GUARDIAN3_RAFT_LANDING) {
            EXPECT_FLOAT_EQ(raft->y, raft->floats[GUARDIAN3_RAFT_FLOAT_WATER]);
            EXPECT_LE(raft->y, 390.0f);
            EXPECT_EQ(input_lock_mask, 0) << "held until it has landed";
        }
    }
    EXPECT_EQ(frames[48], 21);
    EXPECT_EQ(frames[49], 3);
    EXPECT_EQ(frames[50], 11);
    EXPECT_EQ(frames[51], 11);
    EXPECT_EQ(frames[52], 6);
    EXPECT_TRUE(offset_then);
    EXPECT_TRUE(depth_then);
    ASSERT_EQ(raft->state, GUARDIAN3_RAFT_RIDING);
    EXPECT_LT(std::fabs(320.0f - raft->x), 2.0f);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(flag_words[2] & 0x80000u, 0u);
    EXPECT_EQ(flag_words[1] & 0x100u, 0u);
    EXPECT_TRUE(made.splashes.empty()) << "no splash while sliding in and landing";
}

struct LeanCase {
    float sway;
    uint16_t cell;
    bool mirrored;
};

TEST_F(Guardian3RaftTest, ItLeansWithTheSwayPushingThePlayerAndShowsTheLeanByCell)
{
    const LeanCase cases[] = {{60.0f, 51, false}, {30.0f, 52, false}, {10.0f, 53, false},
                              {-10.0f, 53, false}, {-30.0f, 52, true}, {-60.0f, 51, true}};
    for (const LeanCase& c : cases) {
        SCOPED_TRACE(c.sway);
        riding();
        scenery(r)->sway = c.sway;
        r->floats[GUARDIAN3_FLOAT_SWAY_TARGET] = c.sway;
        raft->floats[GUARDIAN3_RAFT_FLOAT_LEAN] = c.sway * 0.025f;
        Task* p = bench.player_stand_in();
        const float px = p->x;
        bench.step();
        const float lean = raft->floats[GUARDIAN3_RAFT_FLOAT_LEAN];
        EXPECT_NEAR(lean, c.sway * 0.025f, 0.0001f);
        EXPECT_NEAR(p->x, px + lean, 0.001f);
        EXPECT_FLOAT_EQ(raft->x, p->x + 20.0f);
        EXPECT_EQ(raft->anim_seq, c.cell);
        EXPECT_EQ((raft->orient & 0x2000) != 0, c.mirrored);
        task_kill_with_destroy(r);
        bench.step();
    }
}

TEST_F(Guardian3RaftTest, WithoutAPlayerTheLeanMovesNothing)
{
    riding();
    scenery(r)->sway = 60.0f;
    bench.player_forget();
    const float x = raft->x;
    bench.step(5);
    EXPECT_FLOAT_EQ(raft->x, x);
    EXPECT_GT(raft->floats[GUARDIAN3_RAFT_FLOAT_LEAN], 0.0f);
}

TEST_F(Guardian3RaftTest, AWaveLiftsItAndItFallsBackWithASplashLeavingAndOneEntering)
{
    riding();
    scenery(r)->scroll_speed = 0.0f;
    raft->floats[GUARDIAN3_RAFT_FLOAT_VY] = -7.0f;  // what a wave does
    bench.step();
    EXPECT_LT(raft->y, 390.0f);
    EXPECT_EQ(raft->work[GUARDIAN3_RAFT_WORK_BOB], 0);
    EXPECT_EQ(made.splashes, std::vector<int32_t>{4});
    float top = raft->y;
    int frames = 0;
    while (raft->work[GUARDIAN3_RAFT_WORK_BOB] != 1 && frames < 200) {
        bench.step();
        frames++;
        top = std::min(top, raft->y);
    }
    EXPECT_EQ(made.splashes, (std::vector<int32_t>{4, 5}));
    EXPECT_FLOAT_EQ(raft->y, 390.0f);
    EXPECT_FLOAT_EQ(raft->floats[GUARDIAN3_RAFT_FLOAT_VY], 0.0f);
    EXPECT_LT(top, 390.0f - 50.0f);
    EXPECT_EQ(made.wakes, 0) << "no wake at rest";
}

TEST_F(Guardian3RaftTest, AFloatingRaftLeavesAWakeRingEveryThirteenDepthUnits)
{
    riding();
    scenery(r)->scroll_speed = 4.0f;
    r->floats[GUARDIAN3_FLOAT_SPEED_TARGET] = 4.0f;
    raft->floats[GUARDIAN3_RAFT_FLOAT_WAKE] = 0.0f;
    bench.step(3);
    EXPECT_EQ(made.wakes, 0);
    bench.step();
    EXPECT_EQ(made.wakes, 1) << "16 > 13";
    bench.step(4);
    EXPECT_EQ(made.wakes, 2);
}

TEST_F(Guardian3RaftTest, ItStandsOnAWideBoxWhileLandingThenANarrowOneAndAFlagBoxInCategoryOne)
{
    start();
    const float x = raft->x, y = raft->y;
    hitbox_counts[1] = 0;
    guardian3_raft_post_update(raft);
    coll_solidbox_begin_frame();
    EXPECT_TRUE(coll_solidbox_hit_point(x - 58.0f, y + 11.0f, nullptr));
    EXPECT_TRUE(coll_solidbox_hit_point(x + 57.0f, y + 29.0f, nullptr));
    EXPECT_EQ(hitbox_counts[1], 0);

    raft->state = GUARDIAN3_RAFT_RIDING;
    coll_solidbox_begin_frame();
    guardian3_raft_post_update(raft);
    coll_solidbox_begin_frame();
    EXPECT_FALSE(coll_solidbox_hit_point(x - 58.0f, y + 11.0f, nullptr));
    EXPECT_TRUE(coll_solidbox_hit_point(x - 37.0f, y + 11.0f, nullptr));
    EXPECT_TRUE(coll_solidbox_hit_point(x + 36.0f, y + 11.0f, nullptr));
    ASSERT_EQ(hitbox_counts[1], 1);
    const HitBox& b = hitbox_arrays[1][0];
    EXPECT_FLOAT_EQ(b.x, x - 24.0f);
    EXPECT_FLOAT_EQ(b.y, y - 15.0f);
    EXPECT_FLOAT_EQ(b.width, 47.0f);
    EXPECT_FLOAT_EQ(b.height, 55.0f);
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(b.owner, raft);
}

// Sliding in and landing, the raft moves by itself and its box carries the
// player along; riding, it follows the player, so its sideways move is the
// player's own step and the lean it already pushed: handed back, every step
// would be taken again in each frame after it. Its bob still carries.
TEST_F(Guardian3RaftTest, RidingItsBoxCarriesThePlayerByItsBobAlone)
{
    struct Case {
        int32_t state;
        float carry_x;
    };
    start();
    for (const Case& c : {Case{GUARDIAN3_RAFT_SLIDE, 3.0f}, Case{GUARDIAN3_RAFT_LANDING, 3.0f},
                          Case{GUARDIAN3_RAFT_RIDING, 0.0f}, Case{GUARDIAN3_RAFT_DRIFTING, 0.0f}}) {
        SCOPED_TRACE(c.state);
        raft->state = c.state;
        raft->floats[GUARDIAN3_RAFT_FLOAT_MOVED_X] = 3.0f;
        raft->floats[GUARDIAN3_RAFT_FLOAT_MOVED_Y] = -2.0f;
        coll_solidbox_begin_frame();
        guardian3_raft_post_update(raft);
        ASSERT_EQ(solidbox_counts[solidbox_index], 1);
        const SolidBox& b = solidbox_current[0];
        EXPECT_EQ(b.owner, raft);
        EXPECT_FLOAT_EQ(b.carry_x, c.carry_x);
        EXPECT_FLOAT_EQ(b.carry_y, -2.0f);
    }
}

TEST_F(Guardian3RaftTest, AtTheRidesEndItJumpsAndDriftsIntoTheDistance)
{
    riding();
    r->state = GUARDIAN3_SINKING;
    bench.step();
    ASSERT_EQ(raft->state, GUARDIAN3_RAFT_DRIFTING);
    EXPECT_EQ(raft->queue_draw_fn, drawq_enqueue_self_behind);
    EXPECT_FLOAT_EQ(raft->floats[GUARDIAN3_RAFT_FLOAT_DRIFT_SPEED], -1.25f);
    r->state = GUARDIAN3_SETTLE;
    int frames = 0, depth = raft->depth;
    while (raft->state == GUARDIAN3_RAFT_DRIFTING && frames < 1000) {
        bench.step();
        frames++;
        if (raft->state == GUARDIAN3_RAFT_DRIFTING) {
            EXPECT_LE(raft->depth, depth);
            depth = raft->depth;
        }
    }
    ASSERT_EQ(raft->state, GUARDIAN3_RAFT_GONE);
    EXPECT_NEAR(float(frames), (600.0f - 95.0f) / 1.25f, 2.0f);
    const float y = raft->y;
    made = {};
    bench.step(20);
    EXPECT_FLOAT_EQ(raft->y, y) << "no more bobbing";
    EXPECT_TRUE(made.splashes.empty());
}

TEST_F(Guardian3RaftDrawTest, ItDrawsOneShadedQuadScaledByItsDepth)
{
    riding();
    raft->depth = -190;
    bench.step();
    std::vector<const BenchDraw*> quads;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "b00.png" && d.quad_count() == 1)
            quads.push_back(&d);
    ASSERT_FALSE(quads.empty());
    const BenchDraw& d = *quads.back();
    EXPECT_EQ(d.stage, 4);
    EXPECT_EQ(d.blend, 2);
    const float width = demo_guardian3_raft_cells[GUARDIAN3_RAFT_LAST_CELL - GUARDIAN3_RAFT_FIRST_CELL].rect.w;
    EXPECT_NEAR(d.vertices[1].x - d.vertices[0].x, (width - 0.4f) * 0.5f, 0.05f) << "half size at twice the depth";
}

// The player stands on the raft's box, 10 pixels under its place; every cell
// of the raft, drawn where the engine draws it, shows its deck there, a few
// pixels above the feet, and not its planks' top half a raft higher.
TEST_F(Guardian3RaftPictureTest, EachCellShowsItsDeckUnderThePlayersFeet)
{
    riding();
    raft->depth = int16_t(DEPTH_BASE + 4);
    Task* p = bench.player_stand_in();
    for (int c = GUARDIAN3_RAFT_FIRST_CELL; c <= GUARDIAN3_RAFT_LAST_CELL; c++) {
        SCOPED_TRACE(testing::Message() << "cell " << c);
        // Each frame's lean picks the riding cell: this one is kept by hand.
        raft->update_fn = [](Task*) { return true; };
        raft->anim_seq = uint16_t(c);
        raft->orient = 0;
        bench.player_move(raft->x - 20.0f, raft->y + 10.0f - float(PLAYER_HEIGHT));
        bench.step();
        const float feet = p->y + float(PLAYER_HEIGHT);
        const float deck = planks_top(demo_guardian3_raft_cells[size_t(c - GUARDIAN3_RAFT_FIRST_CELL)]);
        ASSERT_GE(deck, 0.0f) << "not drawn";
        EXPECT_GE(feet - deck, 4.0f) << "the feet at the deck's very edge, or over it";
        EXPECT_LE(feet - deck, 12.0f) << "the feet sunk into the planks";
    }
}

}  // namespace
