// The player against solid boxes and cells it has entered: the push-outs, the
// landing probe's contact value, a knock-back's landing on a box, carriers, the
// corner slope snap, held frames and the frames in which the player does nothing.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/task.h"
#include "player/player.h"
#include "player/player_damage.h"
#include "player/player_terrain.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/solid.h"
#include "render/view.h"

namespace {

struct PlayerTerrainTest : PlayerRoomTest {
    Task* owner = nullptr;  // of the boxes box() adds

    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        owner = task_create(16, [](Task*) {});
    }
    // A box the player's next update sees (its update turns the lists over).
    void box(float x, float y, float w, float h, int32_t kind = 0, float carry_y = 0)
    {
        coll_solidbox_add(x, y, w, h, 0, 0, 0, owner, 0, carry_y, kind);
    }
    // The same box seen by a query made now.
    void box_now(float x, float y, float w, float h, int32_t kind = 0)
    {
        box(x, y, w, h, kind);
        coll_solidbox_begin_frame();
    }
};

TEST_F(PlayerTerrainTest, PushOutOfSolidCellsStepsToTheCellBoundaries)
{
    const struct {
        const char* what;
        const char* picture;  // from column 8, row 10 down
        int32_t state;
        float x, y, to_x, to_y;
    } cases[] = {
        {"only the cell right of the left column at mid-height", R"(
..
..
..
.#
..)", PLAYER_GROUND, 85, 100, 90, 100},
        {"feet in a floor", R"(
....
....
....
....
####)", PLAYER_GROUND, 85, 95, 85, 92},
        {"head in a ceiling", R"(
##..
....
....
....
....)", PLAYER_GROUND, 85, 95, 85, 98},
        {"the right column one pixel inside a wall", R"(
....#
....#
....#
....#
....#)", PLAYER_GROUND, 95, 100, 92, 100},
        {"falling: only the slope rule lifts", R"(
....
....
....
##..
..s.
..#.)", PLAYER_FALLING, 85, 102, 85, 101},
        {"deadly cells are not pushed out of", R"(
....
....
....
....
CCCC)", PLAYER_GROUND, 85, 95, 85, 95},
    };
    Task* p = spawn(0, 0);
    for (const auto& c : cases) {
        std::fill(room.cells.begin(), room.cells.end(), 0);
        room.draw(c.picture, {{'s', 0x81}, {'C', 0xC0}}, 8, 10);
        p->state = c.state;
        p->x = c.x;
        p->y = c.y;
        player_push_out_of_solid(p);
        EXPECT_EQ(p->x, c.to_x) << c.what;
        EXPECT_EQ(p->y, c.to_y) << c.what;
    }
}

TEST_F(PlayerTerrainTest, AFallingPlayerLandsOnABoxAndTellsItsOwnerARisingOneDoesNot)
{
    Task* p = spawn(100, 200);
    // The box's top lies below the head's probe (y + 12 .. y + 40) and inside
    // the feet's (y + 12 .. y + 48).
    box_now(90, 245, 60, 10);
    p->aux[0] = 100;
    p->aux[1] = 200;
    p->floats[1] = 3;
    player_settle_in_air(p);
    EXPECT_EQ(player_state.on_box, 1);
    EXPECT_EQ(p->y, 197.0f) << "the box top less the body";
    EXPECT_EQ(owner->box_contact, 2);

    owner->box_contact = 0;
    player_state.on_box = 0;
    p->y = 200;
    p->floats[1] = -3;
    player_settle_in_air(p);
    EXPECT_EQ(player_state.on_box, 1) << "met";
    EXPECT_EQ(owner->box_contact, 0) << "rising";
}

TEST_F(PlayerTerrainTest, AFallingPlayerLandsOnABoxThroughItsUpdate)
{
    Task* p = spawn(100, 150);
    for (int f = 0; f < 60 && p->state == PLAYER_FALLING; f++) {
        box(90, 260, 60, 10, 1);
        frame_step();
    }
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y, 212.0f);
}

TEST_F(PlayerTerrainTest, AStandingPlayerFollowsACarrierMovingDown)
{
    // The carrier: ints[6] its top, draw_y 0 (a screen object).
    owner->ints[6] = 260;
    Task* p = spawn(100, 150);
    for (int f = 0; f < 80 && p->state != PLAYER_GROUND; f++) {
        box(90, float(owner->ints[6]), 60, 10, 2);
        frame_step();
    }
    ASSERT_EQ(p->state, PLAYER_GROUND);
    ASSERT_EQ(p->y, 212.0f);
    for (int f = 0; f < 20; f++) {
        owner->ints[6] += 2;
        box(90, float(owner->ints[6]), 60, 10, 2, 2);
        frame_step();
        ASSERT_EQ(p->state, PLAYER_GROUND) << f;
        EXPECT_EQ(p->y, float(owner->ints[6] - 48)) << f;
    }
}

TEST_F(PlayerTerrainTest, BoxesPushThePlayerOutSidewaysAtItsCentreAndMidHeight)
{
    Task* p = spawn(100, 200);
    // A box moving right into the player's right side: the ray from the centre
    // carries the box's movement and leaves by its left edge.
    coll_solidbox_add(125, 210, 40, 40, 0, 0, 0, owner, 3, 0, 5);
    coll_solidbox_begin_frame();
    player_side_box_push(p);
    EXPECT_EQ(p->x, 125 - 1 - 19.0f);
    EXPECT_EQ(p->aux[0], p->x);
    EXPECT_EQ(p->work[9], 5);
    EXPECT_EQ(player_state.move_dir, PLAYER_NO_DIR);

    // Walking left into a box: the centre left its right edge behind.
    coll_solidbox_begin_frame();
    box_now(60, 210, 55, 40, 7);
    p->x = 94;
    p->aux[0] = 98;
    uint8_t landed = 0;
    player_push_out_of_boxes(p, &landed);
    EXPECT_EQ(p->x, 115 + 1 - 19.0f);
    EXPECT_EQ(landed, 0);
}

TEST_F(PlayerTerrainTest, AKnockBackLandsOnABoxFloor)
{
    const struct {
        const char* what;
        float struck_y;
        int frames;  // to the landing
    } cases[] = {
        // The arc brings the feet back exactly onto the top they left after 29
        // frames; the next one sinks into the box and is put back on its top.
        {"struck standing on the box", 392, 30},
        // Falling from above, the feet cross the top within a frame.
        {"struck above the box", 340, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        Task* p = spawn(300, 300);
        for (int f = 0; f < 60 && p->state != PLAYER_GROUND; f++) {
            box(0, 440, 639, 40);
            frame_step();
        }
        ASSERT_EQ(p->state, PLAYER_GROUND);
        p->y = c.struck_y;
        p->damage = 4;
        p->hit_angle = 0.0f;  // struck from the right
        player_take_damage(p);
        int frames = 0;
        for (; frames < 60 && p->state == PLAYER_KNOCKBACK; frames++) {
            box(0, 440, 639, 40);
            frame_step();
        }
        EXPECT_EQ(p->state, PLAYER_GROUND);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(p->y, 392.0f);
        EXPECT_EQ(player_state.on_box, 1);
        EXPECT_EQ(p->anim_seq, POSE_WALK);
        EXPECT_LT(p->x, 300.0f) << "away from the blow";
        const float x = p->x;
        for (int f = 0; f < 5; f++) {
            box(0, 440, 639, 40);
            frame_step();
        }
        EXPECT_EQ(p->state, PLAYER_GROUND);
        EXPECT_EQ(p->x, x) << "standing still";
        EXPECT_EQ(p->y, 392.0f);
    }
}

TEST_F(PlayerTerrainTest, TheCornerSlopesSnapTheSideColumnsOut)
{
    const struct {
        uint8_t code;
        int column;  // of the cell at the feet row, row 39
        float x, to_x;
    } cases[] = {
        {0x87, 12, 100, 90},  // (x + 29) mod 10 is 9: at least 4 - 9/2
        {0x88, 12, 100, 95},
        {0x89, 11, 100, 105},
        {0x8A, 11, 100, 110},
        {0x88, 12, 90.5f, 90.5f},  // 119 mod 10 = 9 >= 9 - 4, but the cell is (119, 399): column 11
    };
    Task* p = spawn(0, 0);
    for (const auto& c : cases) {
        std::fill(room.cells.begin(), room.cells.end(), 0);
        room.draw("k", {{'k', c.code}}, c.column, 39);
        p->state = 14;  // a state without code of its own: only the common end runs
        p->x = c.x;
        p->y = 352;
        player_update(p);
        EXPECT_EQ(p->x, c.to_x) << std::hex << int(c.code);
        EXPECT_EQ(p->y, 352.0f);
    }
}

TEST_F(PlayerTerrainTest, AStateWithoutCodeRunsOnlyTheCommonEnd)
{
    Task* p = spawn(100, 200);
    view_records[0].scroll_x = 640;
    player_state.view = 0;
    p->state = 17;
    player_add_push(5, 5);
    player_update(p);
    EXPECT_EQ(p->x, 100.0f);
    EXPECT_EQ(p->y, 200.0f) << "no fall";
    EXPECT_EQ(p->base_x, 740.0f);
    EXPECT_EQ(player_state.body_rect[0], 110.0f);
    EXPECT_EQ(player_state.body_rect[3], 36.0f);
    EXPECT_EQ(player_state.push_x, 0.0f);
    EXPECT_EQ(player_state.last_dx, 0.0f);
    EXPECT_EQ(player_state.older_dx, 100.0f) << "the creation's placeholder moved on";
}

TEST_F(PlayerTerrainTest, HeldFramesDrawThePlayerInPlaceAndReseatItOnItsCarrierAfter)
{
    Task* p = spawn(100, 200);
    frame_step();
    const float y = p->y;
    flag_words[0] |= FW0_SCROLL_HELD;
    p->ptrs[0] = owner;
    owner->ints[6] = 260;
    const int32_t queued = draw_queue.count;
    const uint8_t lists = solidbox_index;
    player_update(p);
    EXPECT_EQ(p->y, y) << "no fall while held";
    EXPECT_EQ(p->ints[19], 1);
    EXPECT_EQ(draw_queue.count, queued + 1);
    EXPECT_EQ(p->z, float(object_depth_base + 5));
    EXPECT_EQ(owner->y, p->base_y + 48) << "the carrier goes with the player";
    EXPECT_NE(solidbox_index, lists) << "the box lists still turn over";

    flag_words[0] &= ~FW0_SCROLL_HELD;
    player_update(p);
    EXPECT_EQ(p->ints[19], 0);
    EXPECT_EQ(p->ptrs[0], nullptr);
    EXPECT_FLOAT_EQ(p->y, 212.3f) << "put on the carrier's top, then falling from there";

    flag_words[3] |= FW3_PLAYER_IDLE;
    const float idle_y = p->y;
    player_update(p);
    player_update(p);
    EXPECT_EQ(p->y, idle_y) << "the player does nothing";
}

}  // namespace

namespace {

TEST_F(PlayerTerrainTest, AStandingPlayerSunkUnderASlopeStandsOnItsSurface)
{
    room.draw(R"(
..s..
#####)", {{'s', 0x81}}, 10, 39);
    Task* p = spawn(103, 352);  // the centre column 122 over the slope's third pixel
    p->state = PLAYER_GROUND;
    p->anim_seq = POSE_STAND;
    frame_step();
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y + 48, 397.0f) << "the feet on the slope, the body above them";
    frame_step(3);
    EXPECT_EQ(p->y + 48, 397.0f);
    EXPECT_EQ(p->x, 103.0f);
}

}  // namespace
