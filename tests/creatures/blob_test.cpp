// The blob ambusher: its trigger windows by side, the stretch, hold and
// retraction by strength level, the arm's boxes by side and cell, the jump to a
// screen point, the search toward the player and the settle on a new side, the
// defeat at the arm's pivot.
#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/blob.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/room.h"

namespace {

constexpr int32_t LIFE = 3;
constexpr int32_t CONTACT = 4;

struct BlobTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(BLOB_SET, 5, 20, 20, 5, 0, 0);
        bench.player_move(40, 392);
    }
    // p1 drop kind 2, p3 hold 30, p4 life, p5 contact, p6 flag 7.
    Task* make(int32_t side, float x, float y, int32_t level = 0, int32_t hold = 30)
    {
        return bench.place({.type = 68,
                            .params = {side, 2, level, hold, LIFE, CONTACT, 7},
                            .actions = {{2241, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // Steps until the arm is fully out; the frames it took.
    int stretch(Task* t) { return until_state(t, BLOB_HOLDING, 200); }
};

// The player's reference position from the blob's, inside or just on the edge of
// each side's window (the edges are outside). Side 5 and side -1 are side 3.
TEST_F(BlobTest, TheWindowOfItsSideStartsTheStretch)
{
    struct Case {
        int32_t side;
        float dx, dy;
        bool stretches;
    };
    const Case cases[] = {
        {0, 0, -60, true},   {0, 0, -100, false}, {0, 0, -47, false}, {0, 59, -60, true},  {0, 60, -60, false},
        {1, 60, 0, true},    {1, 19, 0, false},   {1, 139, 49, true}, {1, 140, 0, false},  {1, 60, -78, false},
        {2, 0, 40, true},    {2, 0, -1, false},   {2, 0, 80, false},  {2, -59, 0, true},   {2, -60, 0, false},
        {3, -60, 0, true},   {3, 11, 0, false},   {3, -119, -77, true}, {3, -120, 0, false}, {3, 60, 0, false},
        {5, -60, 0, true},   {5, 60, 0, false},   {-1, -60, 0, true}, {-1, 60, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " at " << c.dx << ", " << c.dy);
        Task* t = make(c.side, 300, 200);
        ASSERT_NE(t, nullptr);
        bench.player_move(t->x + c.dx, t->y + c.dy);
        bench.step();
        EXPECT_EQ(t->state, c.stretches ? BLOB_STRETCHING : BLOB_HIDDEN);
        task_kill(t);
    }
    // Without a player it never stretches.
    Task* t = make(0, 300, 200);
    bench.player_move(t->x, t->y - 60);
    bench.player_forget();
    bench.step(5);
    EXPECT_EQ(t->state, BLOB_HIDDEN);
}

// Where it sits on its surface, its pivot, rotation and mirror by side.
TEST_F(BlobTest, SideSetsItsPlaceRotationAndMirror)
{
    struct Case {
        int32_t side;
        float x, y;
        int32_t rotation;
        uint16_t orient;
        float pivot_x, pivot_y;
    };
    const Case cases[] = {{0, 320, 210, 90, CREATURE_MIRROR, 0, -30},
                          {1, 310, 220, 0, 0, 30, 0},
                          {2, 320, 210, 90, 0, 0, 30},
                          {3, 310, 220, 0, CREATURE_MIRROR, -30, 0},
                          {7, 310, 220, 0, CREATURE_MIRROR, -30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Task* t = make(c.side, 300, 200);
        EXPECT_EQ(t->x, c.x);
        EXPECT_EQ(t->y, c.y);
        EXPECT_EQ(t->work[BLOB_WORK_ROTATION], c.rotation);
        EXPECT_EQ(t->orient, c.orient);
        EXPECT_EQ(t->floats[BLOB_FLOAT_PIVOT], c.pivot_x);
        EXPECT_EQ(t->floats[BLOB_FLOAT_PIVOT + 1], c.pivot_y);
        EXPECT_EQ(t->z, TEST_FRONT_DEPTH);
        task_kill(t);
    }
}

// Eight steps of 7 - n frames out (56 at level 0), sound 42 at pitch 275 fully
// out, held until the counter passes p3, back in by the same steps, then the jump.
TEST_F(BlobTest, StretchHoldAndRetractFollowTheLevelAndHoldTime)
{
    for (int32_t level : {0, 4, 6}) {
        SCOPED_TRACE(level);
        bench.sounds.clear();
        Task* t = make(2, 300, 200, level, 30);
        bench.player_move(t->x, t->y + 40);
        bench.step();
        ASSERT_EQ(t->state, BLOB_STRETCHING);
        const int per_step = std::max(7 - level, 1);
        EXPECT_EQ(stretch(t), 8 * per_step);
        EXPECT_EQ(t->anim_seq, BLOB_FULL_ARM_CELL);
        EXPECT_EQ(t->floats[BLOB_FLOAT_PIVOT + 1], 40.0f);
        EXPECT_EQ(sound_count(BLOB_SOUND_OUT), 1);
        EXPECT_EQ(sound_pitch(BLOB_SOUND_OUT), 275.0f);
        EXPECT_EQ(until_state(t, BLOB_RETRACTING), 31);
        EXPECT_EQ(t->anim_seq, 7);
        EXPECT_EQ(t->floats[BLOB_FLOAT_PIVOT + 1], 30.0f);
        // The counter passed the delay while holding: the first step back is at once.
        EXPECT_EQ(until_state(t, BLOB_SEARCHING), 1 + 6 * per_step);
        task_kill(t);
    }
}

// Boxes only with the arm out, on the side's rectangle: body and contact alike.
TEST_F(BlobTest, ArmBoxesBySideAndCell)
{
    struct Case {
        int32_t side;
        float x, y, w, h;  // cells 5..7
        float fx, fy, fw, fh;  // cell 8
    };
    const Case cases[] = {{0, -15, -50, 30, 40, -15, -70, 30, 60},
                          {1, 10, -15, 40, 30, 10, -15, 60, 30},
                          {2, -15, 10, 30, 40, -15, 10, 30, 60},
                          {3, -50, -15, 40, 30, -70, -15, 60, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Task* t = make(c.side, 300, 200, 6);
        for (uint16_t cell : {0, 4, 5, 7, 8}) {
            SCOPED_TRACE(cell);
            t->anim_seq = cell;
            t->state = cell == 8 ? BLOB_HOLDING : BLOB_STRETCHING;
            hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
            t->post_update_fn(t);
            if (cell < 5) {
                EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
                EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 0);
                continue;
            }
            ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
            ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 1);
            const HitBox& b = hitbox_arrays[HITBOX_CREATURE_BODY][0];
            const HitBox& a = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
            const bool full = cell == 8;
            EXPECT_EQ(b.x, t->x + (full ? c.fx : c.x));
            EXPECT_EQ(b.y, t->y + (full ? c.fy : c.y));
            EXPECT_EQ(b.width, full ? c.fw : c.w);
            EXPECT_EQ(b.height, full ? c.fh : c.h);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.height, b.height);
            EXPECT_EQ(a.value, CONTACT);
            EXPECT_EQ(b.value, 0);
        }
        // Searching, settling or hidden with an arm cell: no box.
        for (int32_t state : {BLOB_SEARCHING, BLOB_SETTLING}) {
            t->state = state;
            hitbox_counts[HITBOX_CREATURE_BODY] = 0;
            t->post_update_fn(t);
            EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
        }
        task_kill(t);
    }
}

// Hidden 900 frames it jumps on the 901st to the point the draw of 12 names,
// measured in the screen.
TEST_F(BlobTest, HiddenTooLongItJumpsToTheDrawnScreenPoint)
{
    const BlobPoint expected[12] = {{160, 120}, {480, 360}, {160, 360}, {160, 360}, {480, 120}, {160, 120},
                                    {480, 120}, {480, 120}, {480, 360}, {160, 360}, {160, 120}, {480, 360}};
    bench.player_forget();
    for (int r = 0; r < 12; r++) {
        SCOPED_TRACE(r);
        bench.scroll_to(r == 5 ? 100.0f : 0.0f, 0.0f);
        Task* t = make(1, 300 + (r == 5 ? 100.0f : 0.0f), 200);
        bench.step(900);
        ASSERT_EQ(t->state, BLOB_HIDDEN);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(12, r)));
        bench.step();
        ASSERT_EQ(t->state, BLOB_SEARCHING);
        EXPECT_EQ(t->x - t->draw_x, expected[r].x);
        EXPECT_EQ(t->y - t->draw_y, expected[r].y);
        task_kill(t);
    }
}

// Made with its room, while the view's scroll is parked far away, a blob that
// starts with a search takes its screen point by the shown room's scroll.
TEST_F(BlobTest, ASearchStartMadeWithItsRoomLandsOnItsScreenPoint)
{
    bench.scroll_to(ROOM_SPAWN_SCROLL, ROOM_SPAWN_SCROLL);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(12, 0)));
    Task* t = make(4, 300, 200);
    bench.scroll_to(100, 0);
    bench.player_move(500, 500);
    bench.step();
    // (160, 120), then one step toward the player below right.
    EXPECT_EQ(t->x - t->draw_x, 180.0f);
    EXPECT_EQ(t->y - t->draw_y, 140.0f);
    EXPECT_EQ(t->draw_x, 100.0f);
}

// From (160, 120) toward a player below right: a step of 20 each way per frame,
// swinging about the player's x once there, until its corner meets the floor at
// 440; then it snaps onto the floor toward the player and settles arm up.
TEST_F(BlobTest, SearchStepsTowardThePlayerAndSettlesOnTheFloor)
{
    bench.player_move(400, 430);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(12, 0)));
    Task* t = make(4, 300, 200);
    ASSERT_EQ(t->state, BLOB_SEARCHING);
    EXPECT_EQ(t->x, 160);
    EXPECT_EQ(t->y, 120);
    bench.step();
    EXPECT_EQ(t->x, 180);
    EXPECT_EQ(t->y, 140);
    bench.step(13);
    EXPECT_EQ(t->x, 400);
    bench.step();
    EXPECT_EQ(t->x, 420);
    EXPECT_EQ(until_state(t, BLOB_SETTLING), 1);
    EXPECT_EQ(t->x, 400);
    EXPECT_EQ(t->y, 440);
    bench.step();
    ASSERT_EQ(t->state, BLOB_HIDDEN);
    EXPECT_EQ(t->work[BLOB_WORK_SIDE], 0);
    EXPECT_EQ(t->x, 440);  // 420 after the snap, 20 in for side 0
    EXPECT_EQ(t->y, 450);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
}

// Beside the ledge's cell it settles at once; with the player below (not above,
// not to the right) side 2 is the first that fits. Without a player it waits.
TEST_F(BlobTest, UnderALedgeItSettlesArmDown)
{
    fill(20, 10, 40, 12);  // a ledge at y 100..120, x 200..400
    bench.player_move(300, 392);
    Task* t = make(4, 300, 200);
    bench.player_forget();
    bench.step();
    t->x = 300;
    t->y = 110;
    bench.step(3);
    EXPECT_EQ(t->x, 300);
    EXPECT_EQ(t->state, BLOB_SEARCHING);
    player_ref_valid = 1;
    bench.step();
    EXPECT_EQ(t->state, BLOB_SETTLING);
    EXPECT_EQ(t->x, 300);
    bench.step();
    ASSERT_EQ(t->state, BLOB_HIDDEN);
    EXPECT_EQ(t->work[BLOB_WORK_SIDE], 2);
    EXPECT_EQ(t->x, 340);
    EXPECT_EQ(t->y, 120);
}

// Only the arm is struck; the killing blow throws the defeat effect of kind 1
// (no drop) at the pivot, the first dying frame spends the placement, 17 frames fade.
TEST_F(BlobTest, DefeatAtThePivotWithoutADrop)
{
    Task* t = make(1, 300, 200, 6, 500);
    bench.player_move(t->x + 60, t->y);
    stretch(t);
    ASSERT_EQ(t->state, BLOB_HOLDING);
    bench.player_move(40, 392);
    weapon(t->x + 10, t->y - 15, 60, 30, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 1);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(count(fx_hit_spark_create), 1u);
    weapon(t->x + 10, t->y - 15, 60, 30, 5);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, BLOB_DYING);
    Task* e = only(fx_defeat_effect_create);
    EXPECT_EQ(e->ints[1], 1);
    EXPECT_EQ(e->x, t->x + 40 - 30);
    EXPECT_EQ(e->y, t->y - 30);
    EXPECT_EQ(t->work[BLOB_WORK_DELAY], 255);
    bench.step();
    EXPECT_EQ(flag(2241), 1);
    EXPECT_EQ(t->work[BLOB_WORK_DELAY], 0);
    EXPECT_EQ(frames_until_end(t), 17);
}

// A player standing beside a pillar whose edge lies off the 20-pixel steps: a
// blob swinging about the player's position meets the pillar from any of the
// four screen points, settles on its side with its arm toward the player, and
// strikes once the player stands in that side's window.
TEST_F(BlobTest, SwingingAboutThePlayerItMeetsAPillarAndSettlesOnItsSide)
{
    fill(26, 37, 29, 44);  // x 260..290, y 370..440
    for (int r : {0, 1, 2, 4}) {
        SCOPED_TRACE(r);
        bench.player_move(296, 392);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(12, r)));
        Task* t = make(4, 300, 200);
        EXPECT_GT(until_state(t, BLOB_HIDDEN, 40), 0);
        EXPECT_EQ(t->work[BLOB_WORK_SIDE], 1);
        EXPECT_EQ(t->x, 290.0f);
        EXPECT_TRUE(t->y == 400.0f || t->y == 420.0f) << t->y;
        bench.step(5);
        EXPECT_EQ(t->state, BLOB_HIDDEN);
        bench.player_move(330, 392);
        bench.step();
        EXPECT_EQ(t->state, BLOB_STRETCHING);
        task_kill(t);
    }
}

}  // namespace
