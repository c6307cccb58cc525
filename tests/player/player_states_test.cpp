// The player's special states frame by frame: climbing ladders and leaving
// them, the entry from above, clinging and the wall kick, the knock-back from a
// ladder, the item pose at a lock, flight and the timed pose.
#include <string>

#include <gtest/gtest.h>

#include "core/task.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_damage.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"

namespace {

// Plays the player's states through scripted input, one frame at a time, and compares position,
// state and pose after each step. Cells are 10 units wide and high, and the player's y is 48 above
// the feet, so standing on the floor at 400 means y 352. The helpers climb_on and cling bring the
// player into a state by real key presses, while a few tests write the state number directly.
// Where a test follows a movement, it repeats the arithmetic step by step, because exact float
// comparisons need the same rounding.
const std::string full_row(64, '#');

// The helpers that return a Task use EXPECT, since gtest's ASSERT can't be used in a function with
// a return value. A failed start is therefore reported, and the test goes on.
struct PlayerStatesTest : PlayerRoomTest {
    // A ladder strip of four columns from column 20 over the rows, its codes
    // first .. first + 3 from left to right.
    void ladder(uint8_t first, int top, int bottom)
    {
        for (int r = top; r <= bottom; r++)
            room.draw("abcd", {{'a', first}, {'b', uint8_t(first + 1)}, {'c', uint8_t(first + 2)},
                               {'d', uint8_t(first + 3)}}, 20, r);
    }
    // On the ladder at x 200 from standing on the floor.
    Task* climb_on(uint8_t first)
    {
        // Rows 20 to 39 cover y 200 to 400, so the strip ends exactly at the floor the player
        // stands on.
        ladder(first, 20, 39);
        Task* p = stand_at(200);
        input_script_hold({ACTION_UP});
        EXPECT_EQ(p->state, PLAYER_LADDER);
        return p;
    }
    // Clinging to a wall on the left (columns 8 and 9) or on the right (columns
    // 30 and 31), from row 10 to 39.
    Task* cling(bool right)
    {
        // The walls' inner faces are at x 100 on the left and 300 on the right; the player starts
        // between them and jumps outward.
        for (int r = 10; r < 40; r++)
            room.draw("##", {}, right ? 30 : 8, r);
        own(44);
        Task* p = stand_at(right ? 230 : 150);
        const int side = right ? ACTION_RIGHT : ACTION_LEFT;
        input_script_play({{1, {ACTION_JUMP, side}}, {1, {ACTION_JUMP, side}}});
        // Up is held on the way so that the count of frames without it, ints[11], is still 0 when
        // the wall is caught. The limit of 30 ends the loop if the wall is never reached.
        for (int f = 0; f < 30 && p->state == PLAYER_AIR; f++)
            input_script_hold({ACTION_JUMP, side, ACTION_UP});
        EXPECT_EQ(p->state, right ? PLAYER_CLING_RIGHT : PLAYER_CLING_LEFT);
        return p;
    }
    void fresh()
    {
        // Rebuilds the room and the player between two cases of one test, so that the first case's
        // wall is gone. A Task pointer taken before this call must not be used afterwards.
        PlayerRoomTest::TearDown();
        PlayerRoomTest::SetUp();
    }
};

// The speed is the product of four floats. Area 2 gives 0.6 * 2.4 = 1.44 a frame, and area 11
// gives 0.45 * 2.4 * 0.5 = 0.54 because of the water.
TEST_F(PlayerStatesTest, ClimbingMovesTheStripsFactorTimesTheWalkingSpeed)
{
    const struct {
        const char* what;
        uint8_t first;
        float factor;
        float per_frame;
    } cases[] = {
        {"area 2", 1, 0.6f, 1.44f},
        // Codes 10..13 are water too: g is 0.5 there.
        {"area 11", 10, 0.45f, 0.54f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case uses the room gtest has just set up; only the later one needs a new one.
        if (&c != cases) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
        }
        Task* p = climb_on(c.first);
        EXPECT_EQ(p->floats[6], 2.4f);
        const float speed = c.factor * p->floats[6] * p->floats[5] * p->floats[8];
        EXPECT_NEAR(speed, c.per_frame, 1e-6);
        float y = p->y;
        for (int f = 0; f < 12; f++) {
            input_script_hold({ACTION_UP});
            // Subtracted once per frame like the game does; a single 12 * speed could round
            // differently and fail the exact comparison.
            y -= speed;
            ASSERT_EQ(p->y, y) << f;
            EXPECT_EQ(p->state, PLAYER_LADDER);
        }
        EXPECT_EQ(p->floats[7], c.factor);
        EXPECT_EQ(p->x, 200.0f);
        EXPECT_EQ(p->anim_seq, POSE_CLIMB);
        EXPECT_EQ(player_state.pose_key, 3) << "a key every 4 frames";
        // Down again the same way.
        input_script_hold({ACTION_DOWN});
        EXPECT_EQ(p->y, y + speed);
        // Nothing held: it stays.
        input_script_hold({}, 3);
        EXPECT_EQ(p->y, y + speed);
    }
}

// Going over the top is a state of its own, number 3, between the ladder and standing.
TEST_F(PlayerStatesTest, ClimbingThroughAFloorGoesOverTheTopAndStandsOnIt)
{
    ladder(1, 20, 39);
    // Lays a floor from x 170 to 270 in row 19, directly above the ladder's top row, so that the
    // climb has to pass through it.
    room.draw("##########", {}, 17, 19);
    Task* p = stand_at(200);
    input_script_hold({ACTION_UP});
    ASSERT_EQ(p->state, PLAYER_LADDER);
    bool over = false;
    for (int f = 0; f < 200 && p->state != PLAYER_GROUND; f++) {
        input_script_hold({ACTION_UP});
        // State 3 is gone again when the loop ends, so it has to be noted while it lasts.
        over = over || p->state == 3;
    }
    EXPECT_TRUE(over);
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y, 142.0f) << "the feet on the floor's top at 190";
    EXPECT_EQ(p->ints[13], 1) << "the latch keeps the held up from taking the ladder again";
    input_script_hold({ACTION_UP}, 3);
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y, 142.0f);
}

// The climb is short: 20 frames of 1.44 bring y from 352 to about 323. The way down ends exactly
// on 352, and the latch in ints[13] is set here as well.
TEST_F(PlayerStatesTest, ClimbingDownToTheFloorStandsOnIt)
{
    Task* p = climb_on(1);
    input_script_hold({ACTION_UP}, 20);
    ASSERT_LT(p->y, 330.0f);
    for (int f = 0; f < 40 && p->state == PLAYER_LADDER; f++)
        input_script_hold({ACTION_DOWN});
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y, 352.0f);
    EXPECT_EQ(p->anim_seq, POSE_STAND);
    EXPECT_EQ(p->ints[13], 1);
}

// A side key on the ladder first turns the player in place. Only a further side press can step
// off, and only with ground close below the feet.
TEST_F(PlayerStatesTest, ASideOnTheLadderTurnsAndStepsOffOnlyAboveGround)
{
    Task* p = climb_on(1);
    input_script_hold({ACTION_UP}, 30);
    input_script_hold({ACTION_LEFT});
    EXPECT_EQ(p->state, PLAYER_LADDER_SIDE);
    EXPECT_EQ(player_state.facing, PLAYER_LEFT);
    EXPECT_EQ(p->anim_seq, POSE_LADDER_SIDE);
    const float y = p->y;
    input_script_hold({ACTION_RIGHT});
    EXPECT_EQ(p->state, PLAYER_LADDER_SIDE) << "no ground under the feet: it stays on";
    EXPECT_EQ(player_state.facing, PLAYER_RIGHT);
    // Down only returns from the side pose to climbing on this frame; the next down is the first
    // to move.
    input_script_hold({ACTION_DOWN});
    EXPECT_EQ(p->state, PLAYER_LADDER);
    EXPECT_EQ(p->y, y);

    // Near the floor a side steps off.
    for (int f = 0; f < 60 && p->y < 345.0f; f++)
        input_script_hold({ACTION_DOWN});
    // At y 345 or more the feet are within 7 units of the floor at 400, which is near enough to
    // step off.
    ASSERT_EQ(p->state, PLAYER_LADDER);
    input_script_hold({ACTION_RIGHT});
    EXPECT_EQ(p->state, PLAYER_LADDER_SIDE);
    input_script_hold({ACTION_RIGHT});
    EXPECT_EQ(p->state, PLAYER_FALLING);
    input_script_hold({}, 10);
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->x, 200.0f);
    EXPECT_EQ(p->y, 352.0f);
}

// The ladder starts in row 41, below the floor row 40 that the player stands on. The entry carries
// the player 4 * 10 = 40 units down through it, from 352 to 392, with no key held.
TEST_F(PlayerStatesTest, EnteringFromAboveTakesFourStepsOfTen)
{
    ladder(10, 41, 46);
    Task* p = stand_at(200);
    input_script_hold({ACTION_DOWN});
    ASSERT_EQ(p->state, PLAYER_LADDER_DOWN);
    for (int f = 1; f <= 4; f++) {
        input_script_hold({});
        EXPECT_EQ(p->y, 352.0f + 10.0f * float(f)) << f;
        EXPECT_EQ(p->state, f < 4 ? PLAYER_LADDER_DOWN : PLAYER_LADDER) << f;
    }
    EXPECT_EQ(player_state.pose_key, 0);
}

// The angle that would push the player sideways on the ground has no effect here: x stays the same
// for the whole fall.
TEST_F(PlayerStatesTest, AHitOnTheLadderDropsStraightDown)
{
    Task* p = climb_on(1);
    input_script_hold({ACTION_UP}, 20);
    const float x = p->x, y = p->y;
    p->damage = 4;
    p->hit_angle = 180.0f;  // from the left: on the ground it would push right
    player_take_damage(p);
    EXPECT_EQ(p->state, PLAYER_KNOCKBACK);
    float vy = 0.0f, expect_y = y;
    for (int f = 0; f < 5; f++) {
        input_script_hold({});
        // The speed grows before it is added, so the first frame already falls 0.15 and five
        // frames make 2.25.
        vy += 0.15f;
        expect_y += vy;
        EXPECT_EQ(p->x, x) << f;
        EXPECT_EQ(p->y, expect_y) << f;
    }
    for (int f = 0; f < 60 && p->state == PLAYER_KNOCKBACK; f++)
        input_script_hold({});
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->x, x);
    EXPECT_EQ(p->y, 352.0f);
}

// An angle of 180 means a hit from the left, so the player flies to the right. The first frame
// moves 0.8 * 2.4 = 1.92 across and 2.1 up, to y 349.9.
TEST_F(PlayerStatesTest, AKnockBackOnTheGroundFliesAwayFromTheHitAndLands)
{
    Task* p = stand_at(300);
    p->damage = 4;
    p->hit_angle = 180.0f;  // struck from the left
    player_take_damage(p);
    ASSERT_EQ(player_state.move_dir, PLAYER_RIGHT);
    input_script_hold({});
    EXPECT_FLOAT_EQ(p->x, 300.0f + 0.8f * 2.4f);
    EXPECT_FLOAT_EQ(p->y, 352.0f - 2.1f);
    for (int f = 0; f < 60 && p->state == PLAYER_KNOCKBACK; f++)
        input_script_hold({});
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y, 352.0f);
    EXPECT_EQ(p->anim_seq, POSE_WALK);
}

// ints[11] counts the frames without up. Eight of them are allowed with no movement at all, and
// the ninth lets go.
TEST_F(PlayerStatesTest, WithoutUpTheClingLetsGoOnTheNinthFrame)
{
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right wall, left held" : "left wall, right held");
        if (right)
            fresh();
        Task* p = cling(right);
        const float x = p->x, y = p->y;
        const int away = right ? ACTION_LEFT : ACTION_RIGHT;
        for (int f = 1; f <= 8; f++) {
            input_script_hold({away});
            ASSERT_EQ(p->state, right ? PLAYER_CLING_RIGHT : PLAYER_CLING_LEFT) << f;
            EXPECT_EQ(p->y, y);
            EXPECT_EQ(p->x, x);
            EXPECT_EQ(p->ints[11], f);
            EXPECT_EQ(player_state.pose_key, right ? 4 : 0) << "the right-hand cling shows its slip";
        }
        input_script_hold({away});
        EXPECT_EQ(p->state, PLAYER_AIR);
        // The step of 2 leads away from the wall: right from a left wall and left from a right
        // one.
        EXPECT_EQ(p->x, x + (right ? -2.0f : 2.0f)) << "a step off the wall";
        EXPECT_EQ(p->floats[1], 0.0f);
        EXPECT_EQ(player_state.move_dir, PLAYER_NO_DIR);
    }
}

// Holding up keeps the count at 0, so time alone does not end the cling.
TEST_F(PlayerStatesTest, UpHeldKeepsTheClingAndTheFloorEndsIt)
{
    Task* p = cling(false);
    input_script_hold({ACTION_UP}, 30);
    EXPECT_EQ(p->state, PLAYER_CLING_LEFT);
    EXPECT_EQ(p->ints[11], 0);
    // The wall taken away: the player falls off at once.
    for (int r = 10; r < 40; r++)
        room.draw("..", {}, 8, r);
    const float x = p->x;
    // Up is still held here, which shows that the missing wall ends the cling without waiting for
    // the count.
    input_script_hold({ACTION_UP});
    EXPECT_EQ(p->state, PLAYER_AIR);
    EXPECT_EQ(p->x, x + 2.0f);
}

TEST_F(PlayerStatesTest, TheWallKickFallsAtOnceAndMovesAtOnePointEightFor21Frames)
{
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "off a right wall" : "off a left wall");
        if (right)
            fresh();
        Task* p = cling(right);
        // cling() ends with jump held. This frame lets it go, so that the next line is a new
        // press.
        input_script_hold({ACTION_UP});
        float x = p->x, y = p->y;
        input_script_hold({ACTION_JUMP, ACTION_UP});
        EXPECT_EQ(p->state, PLAYER_AIR);
        EXPECT_EQ(p->floats[1], 0.0f) << "no upward speed";
        EXPECT_EQ(p->floats[5], 1.8f);
        EXPECT_EQ(player_state.move_dir, right ? PLAYER_LEFT : PLAYER_RIGHT);
        EXPECT_EQ(player_state.facing, right ? PLAYER_LEFT : PLAYER_RIGHT);
        EXPECT_EQ(player_state.pose_key, 9);
        EXPECT_EQ(p->x, x);
        // Starts at 1 because the frame of the press shows the kick pose already, though x has not
        // moved yet. The 20 frames after it each move 2.4 * 1.8 = 4.32.
        int kick_frames = 1;
        float vy = 0.0f;
        for (int f = 0; f < 30; f++) {
            input_script_hold({});
            vy += 0.15f;
            y += vy;
            x += (right ? -2.4f : 2.4f) * 1.8f;
            if (player_state.pose_key != 9)
                break;
            kick_frames++;
            ASSERT_EQ(p->x, x) << f;
            ASSERT_EQ(p->y, y) << "falling from the first frame " << f;
        }
        EXPECT_EQ(kick_frames, 21);
        EXPECT_EQ(player_state.pose_key, 4);
    }
}

// The fall from y 0 is long enough to count as a hard landing. The stun then runs for its fixed
// time whatever keys are held.
TEST_F(PlayerStatesTest, AHardLandingStunsForNinetyTwoFrames)
{
    room.draw(full_row.c_str(), {}, 0, 47);
    Task* p = spawn(100, 0);
    for (int f = 0; f < 200 && p->state != PLAYER_STUN; f++)
        frame_step();
    ASSERT_EQ(p->state, PLAYER_STUN);
    int frames = 0;
    for (; frames < 200 && p->state == PLAYER_STUN; frames++) {
        input_script_hold({ACTION_RIGHT, ACTION_JUMP});
        // The pose is checked at the ends of its spans: key 8 still shows at count 89, and key 5
        // takes over for the last two counts.
        if (p->work[10] == 2 || p->work[10] == 89)
            EXPECT_EQ(player_state.pose_key, 8) << p->work[10];
        if (p->work[10] == 90 || p->work[10] == 91)
            EXPECT_EQ(player_state.pose_key, 5) << p->work[10];
        EXPECT_EQ(p->x, 100.0f) << "held keys do nothing";
    }
    EXPECT_EQ(frames, 92);
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->anim_seq, POSE_WALK);
}

// A deadly hit plays the same knock-back as any other. ints[25] marks it, and the landing then
// leads to dying and not to the ground state.
TEST_F(PlayerStatesTest, DyingKnockBackEndsInTheDeathStartOnLanding)
{
    Task* p = stand_at(300);
    p->damage = 100;
    p->hit_angle = 0.0f;
    player_take_damage(p);
    ASSERT_EQ(p->ints[25], 1);
    for (int f = 0; f < 60 && p->state == PLAYER_KNOCKBACK; f++)
        input_script_hold({});
    EXPECT_EQ(p->state, PLAYER_DYING);
    EXPECT_EQ(p->anim_seq, POSE_DYING);
    EXPECT_NE(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
    // A global that the death start has changed, put back so that it does not hold up tasks in
    // later tests.
    task_pause_bits = 0;
}

// The state is entered directly with a backward speed of -0.5. It shrinks by 0.1 a frame, so the
// player drifts about 0.5 + 0.4 + 0.3 + 0.2 + 0.1 = 1.5 to the left.
TEST_F(PlayerStatesTest, AHitInFlightShakesBackUntilItsSpeedIsSpent)
{
    Task* p = stand_at(300);
    p->state = PLAYER_FLYING_HURT;
    p->floats[1] = -0.5f;
    p->y = 200.0f;
    float x = p->x, v = -0.5f;
    int frames = 0;
    for (; frames < 10 && p->state == PLAYER_FLYING_HURT; frames++) {
        input_script_hold({ACTION_RIGHT});
        // The old speed moves the player before it is reduced. The end is tested through v and not
        // through a frame count, as the sum of tenths may not reach zero exactly.
        x += v;
        v += 0.1f;
        EXPECT_FLOAT_EQ(p->x, x) << "held keys do nothing " << frames;
        EXPECT_NEAR(p->y, 200.0f, 2.0f) << "a small shake " << frames;
    }
    EXPECT_EQ(v >= 0.0f, true);
    EXPECT_EQ(p->state, PLAYER_FLYING);
    EXPECT_EQ(p->anim_seq, POSE_AIR);
    EXPECT_EQ(player_state.pose_key, 4);
}

// With the floor row wiped out, only the limit stops the player: five pushes of 4 from 420 would
// end at 440, and y stays at 430.
TEST_F(PlayerStatesTest, SinkingMovesByThePushDownToAFloorOr430)
{
    Task* p = stand_at(300);
    room.draw(std::string(64, '.').c_str(), {}, 0, 40);
    p->state = 1001;
    p->y = 420.0f;
    for (int f = 0; f < 5; f++) {
        player_add_push(0.0f, 4.0f);
        input_script_hold({});
    }
    EXPECT_EQ(p->y, 430.0f);
}

// The item is spent halfway through the pose, on update 5 of 10, so the count and the state change
// on different frames.
TEST_F(PlayerStatesTest, TheLockPoseTakesOneLifeItemOnItsFifthUpdate)
{
    Task* p = stand_at(200);
    own(105, 3);
    ASSERT_TRUE(player_begin_state12());
    for (int f = 1; f <= 10; f++) {
        input_script_hold({});
        EXPECT_EQ(counts[105], f < 5 ? 3 : 2) << f;
        EXPECT_EQ(p->state, f < 10 ? PLAYER_LOCK_ITEM : PLAYER_GROUND) << f;
    }
    EXPECT_EQ(p->anim_seq, POSE_STAND);
    // Ten more frames make sure that the item is taken once and not again.
    input_script_hold({}, 10);
    EXPECT_EQ(counts[105], 2);
}

// The exchange happens on the tenth frame, together with the return to the ground. The spent
// selection 80 is replaced in the slot by item 25, so the slot and the count have to change
// together.
TEST_F(PlayerStatesTest, TheExchangePoseGivesItem25BackForTheSpentSelection)
{
    Task* p = stand_at(200);
    equipment[EQUIP_SLOT_USE_ITEM] = 80;
    p->state = 13;
    player_set_pose(POSE_KEY_ITEM, p);
    input_script_hold({}, 9);
    EXPECT_EQ(counts[25], 0);
    input_script_hold({});
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(counts[25], 1);
    EXPECT_EQ(equipment[EQUIP_SLOT_USE_ITEM], 25);
}

// Five frames with the key held add up to 5 * 3.5 = 17.5 units. Letting go stops the player at
// once, with no slowing down.
TEST_F(PlayerStatesTest, FlightSpeedsRiseByAQuarterToOneAndStayInsideTheBand)
{
    room.draw(full_row.c_str(), {}, 0, 47);
    Task* p = spawn(300, 200);
    frame_step();
    p->state = PLAYER_FLYING;
    float x = p->x;
    // Quarters are exact in binary floats, which is why the speeds and the positions can be
    // compared with EXPECT_EQ.
    const float steps[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float v : steps) {
        input_script_hold({ACTION_RIGHT});
        x += 5.0f * v;
        EXPECT_EQ(player_state.fly_vx, v);
        EXPECT_EQ(p->x, x);
    }
    input_script_hold({});
    EXPECT_EQ(player_state.fly_vx, 0.0f);
    EXPECT_EQ(p->x, x);
    // Both holds last longer than the way needs, 172 units up from 200 and 364 back down, so the
    // player is pressed against each limit.
    input_script_hold({ACTION_UP}, 60);
    EXPECT_EQ(p->y, 28.0f) << "the top of the band";
    input_script_hold({ACTION_DOWN}, 100);
    EXPECT_EQ(p->y, 392.0f) << "the bottom of the band";
    EXPECT_EQ(p->state, PLAYER_FLYING);
}

// ints[26] is the time left in frames. The sixth frame still moves the key on to 2 and returns to
// the ground at the same time.
TEST_F(PlayerStatesTest, TheTimedPoseCyclesFourKeysUntilItsTimeRunsOut)
{
    Task* p = stand_at(200);
    p->state = 30;
    p->ints[26] = 6;
    player_state.pose_key = 0;
    // The key is raised before it is shown, so the row starts at 1 and wraps from 3 to 0.
    const uint16_t keys[] = {1, 2, 3, 0, 1, 2};
    for (int f = 0; f < 6; f++) {
        input_script_hold({});
        EXPECT_EQ(player_state.pose_key, keys[f]) << f;
        EXPECT_EQ(p->state, f < 5 ? 30 : PLAYER_GROUND) << f;
    }
}

}  // namespace
