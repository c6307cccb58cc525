/*
 * Drives a pushable door frame by frame on a test bench and checks its push count, shake, sounds,
 * solid box and drawing. Each test starts with a player and a closed door already placed; push()
 * then supplies contact and the push flag for some frames and withdraws both. Counts carry over
 * between calls, so a test reaches the opening in bursts whose frames add up to 61.
 */
#include "gimmicks/push_door.h"

#include "gimmicks/mechanisms_env.h"
#include "render/view.h"

namespace {

// The door stands at room x 300; the player pushes it from the left.
struct PushDoorTest : MechanismTest {
    Task* door = nullptr;
    Task* toucher = nullptr;

    void SetUp() override
    {
        MechanismTest::SetUp();
        bench.player(252, 352);
        door = bench.place({.type = 15, .params = {0, 0, 1, 0, 0}, .x = 300, .y = 340});
        ASSERT_NE(door, nullptr);
    }
    // Frames of walking into the door: the push flag set and the contact word 1.
    void push(int frames, bool pushing = true)
    {
        bench.player_stand_in()->work[0] = pushing ? 1 : 0;
        // The toucher is made on first use and kept for later bursts; only its contact word is
        // switched on and off, so steps outside push() count as no contact.
        if (!toucher)
            toucher = touch(door, 1);
        toucher->ints[0] = 1;
        bench.step(frames);
        toucher->ints[0] = 0;
        bench.player_stand_in()->work[0] = 0;
    }
};

TEST_F(PushDoorTest, SixtyOneCountedFramesInBurstsOpenIt)
{
    // 30 + 30 counted frames leave the door closed at 60, and the single push after them is the
    // 61st. The 10 idle frames between neither add nor reset.
    push(30);
    bench.step(10);  // no contact: the count waits
    EXPECT_EQ(door->work[PUSH_DOOR_WORK_COUNTER], 30);
    push(30);
    EXPECT_EQ(door->state, PUSH_DOOR_CLOSED);
    push(1);
    EXPECT_EQ(door->state, PUSH_DOOR_OPENING);
    // The creak at counts 1, 16, 31 and 46, then the opening sound.
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{151, 151, 151, 151, 31}));
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -175.0f);
    EXPECT_NEAR(bench.sounds[0].volume, 120.0f / 127.0f, 1e-6f);
    EXPECT_EQ(door->depth, object_depth_base);
    int frames = 0;
    while (door->state == PUSH_DOOR_OPENING && frames < 40) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(door->anim_seq, PUSH_DOOR_LAST_CELL);
}

TEST_F(PushDoorTest, TheShakeSwingsOnOddCountsAndFacingAwayResetsIt)
{
    push(1);
    EXPECT_FLOAT_EQ(door->floats[PUSH_DOOR_FLOAT_SHAKE], 1.0f);
    push(2);
    EXPECT_FLOAT_EQ(door->floats[PUSH_DOOR_FLOAT_SHAKE], 0.0f);
    // Brings the count to 1 + 2 + 5 = 8, so the zero checked below can only come from a reset.
    push(5);
    bench.player_face(false);
    push(1);
    EXPECT_EQ(door->work[PUSH_DOOR_WORK_COUNTER], 0);
    EXPECT_FLOAT_EQ(door->floats[PUSH_DOOR_FLOAT_SHAKE], 0.0f);
    push(1, false);
    EXPECT_EQ(door->work[PUSH_DOOR_WORK_COUNTER], 0);
}

TEST_F(PushDoorTest, SolidOnlyWhileClosedAndClosesWhenThePlayerIsFarAway)
{
    auto boxes = step_boxes_of(door);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].x, 290.0f);
    EXPECT_FLOAT_EQ(boxes[0].width, 39.0f);
    EXPECT_EQ(boxes[0].kind, 1);
    push(61);
    bench.step(12);
    EXPECT_EQ(door->state, PUSH_DOOR_OPEN);
    EXPECT_TRUE(step_boxes_of(door).empty());
    // Standing in the doorway keeps it open; 80 pixels off is still near.
    bench.player_move(290 - 20 - 80, 352);
    bench.step(5);
    EXPECT_EQ(door->state, PUSH_DOOR_OPEN);
    bench.sounds.clear();
    bench.player_move(290 - 20 - 81, 352);
    bench.step();
    EXPECT_EQ(door->state, PUSH_DOOR_CLOSING);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{11});
    // Closing mirrors opening: still under way after 11 steps, finished on the 12th.
    bench.step(11);
    EXPECT_EQ(door->state, PUSH_DOOR_CLOSING);
    bench.step();
    EXPECT_EQ(door->state, PUSH_DOOR_CLOSED);
    EXPECT_EQ(door->depth, object_depth_base + 9);
    EXPECT_EQ(step_boxes_of(door).size(), 1u);
}

TEST_F(PushDoorTest, AMirroredDoorIsPushedFacingLeftAndDrawnShifted)
{
    // SetUp has already placed an unmirrored door, so the bench is restarted, and the toucher
    // dropped because it belonged to the stopped bench.
    bench.stop();
    ASSERT_TRUE(bench.start());
    toucher = nullptr;
    bench.player(330, 352);
    door = bench.place({.type = 15, .params = {1, 0, 1, 0, 0}, .x = 300, .y = 340});
    EXPECT_EQ(door->orient, 0x2000);
    bench.player_face(false);
    push(1);
    EXPECT_FLOAT_EQ(door->floats[PUSH_DOOR_FLOAT_SHAKE], -1.0f);
    push(60);
    bench.step(12);
    ASSERT_EQ(door->state, PUSH_DOOR_OPEN);
    // The open cell, 58 texels wide, drawn 36 pixels to the left.
    bool seen = false;
    // Only the open cell is wider than 50; its 58 texels are drawn as 57.6.
    for (const BenchDraw& d : bench.draws())
        if (d.quad_count() == 1 && d.quad(0)[1].x - d.quad(0)[0].x > 50.0f) {
            seen = true;
            EXPECT_NEAR(d.quad(0)[0].x, 300.0f - 36.0f, 0.01f);
            EXPECT_NEAR(d.quad(0)[1].x - d.quad(0)[0].x, 57.6f, 0.01f);
        }
    EXPECT_TRUE(seen);
}

}  // namespace
