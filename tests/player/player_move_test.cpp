// The player's update frame by frame in small rooms: the jump and its cut, falls
// and hard landings in and out of water, walking and walls, slopes, low grip,
// water strokes, currents and hazards, ladder and cling entries, the double
// jump, swings, held frames and the common end.
#include <algorithm>
#include <set>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/task.h"
#include "input/bindings.h"
#include "platform/keys.h"
#include "player/player.h"
#include "player/player_attack.h"
#include "player/player_hazard.h"
#include "support/frame_stepper.h"
#include "support/demo/world.h"
#include "support/player_room.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/solid.h"
#include "render/view.h"

namespace {

// At ten units a cell, 64 columns make a row 640 wide. The deep-fall cases lay it at row 47, so
// its top is at 470.
const std::string full_row(64, '#');

struct PlayerMoveFrameTest : PlayerRoomTest {};

// The model here repeats the update's own float steps in the same order, so positions are compared
// exactly and not within a tolerance.
TEST_F(PlayerMoveFrameTest, AHeldJumpRisesThirtyEightFramesFromMinus5Point8)
{
    // The player's y is 48 above the feet: 352 puts them at 400, the top of row 40, and the
    // landing has to bring back the same number.
    Task* p = stand_at(100);
    // A jump takes two updates before it moves: the press enters the start state, and the next
    // held frame enters the air with the speed set but not yet applied.
    input_script_hold({ACTION_JUMP});
    EXPECT_EQ(p->state, PLAYER_JUMP_START);
    input_script_hold({ACTION_JUMP});
    EXPECT_EQ(p->state, PLAYER_AIR);
    EXPECT_EQ(p->y, 352.0f) << "the take-off frame does not move";
    EXPECT_EQ(p->floats[1], -5.8f);

    float v = -5.8f, y = 352.0f;
    int rising = 0;
    for (int f = 0; f < 100 && p->state == PLAYER_AIR; f++) {
        input_script_hold({ACTION_JUMP});
        // Gravity is added before the move, so the first airborne frame travels at -5.65, not
        // -5.8. The factor 1.0f stands where floats[8] scales both gravity and movement; in water
        // it is 0.5.
        v += 0.15f * 1.0f;
        y += 1.0f * v;
        if (p->state != PLAYER_AIR)
            break;  // the landing frame puts the feet on the floor
        ASSERT_EQ(p->y, y) << "frame " << f;
        if (v < 0)
            rising++;
    }
    // After 38 frames the speed is -5.8 + 38 * 0.15 = -0.1, still upward; the 39th makes it +0.05
    // and the fall begins.
    EXPECT_EQ(rising, 38);
    EXPECT_EQ(p->state, PLAYER_GROUND) << "back on the floor";
    EXPECT_EQ(p->y, 352.0f);
}

// A jump key tap as the window passes it on (its down and up at their moments,
// through the key state the frames' polls read) at several frame rates. Each
// frame is one step of the game, whatever its length: the start frame after the
// press tests the key still held, so a press that one frame saw shows the
// take-off pose for that frame and no hop, at 60 frames a second as at 20 (a
// tap shorter than a frame is kept for one frame); the player hops once two
// frames saw it. A tap's length in milliseconds counts only through the frames
// it spans.
TEST_F(PlayerMoveFrameTest, AJumpTapHopsOnlyWhenTwoFramesSawItAtAnyFrameRate)
{
    // Times are in milliseconds from the poll of frame 0, so frame n polls at n * 1000 / fps. At
    // 60 the polls fall near 16.7 and 33.3: a key down from 2 to 22 is seen by the first alone,
    // one down from 14 to 34 by both.
    const struct {
        int fps;
        double down_ms;  // after the poll of frame 0
        double held_ms;
        bool hops;
    } cases[] = {
        {60, 2, 20, false},   // the next poll alone sees it: one frame
        {60, 14, 20, true},   // spans the polls of frames 1 and 2
        {60, 2, 10, false},   // up before the next poll: kept for that one
        {30, 2, 20, false},   // the players' tap: one frame at 30
        {30, 30, 20, false},  // across a poll, still one frame
        {30, 2, 60, false},   // up before the second poll
        {30, 20, 60, true},   // spans two polls
        {20, 10, 40, false},
        {20, 40, 60, true},
    };
    Task* p = stand_at(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " frames a second, " + std::to_string(int(c.held_ms)) + " ms from " +
                     std::to_string(int(c.down_ms)));
        const double frame_ms = 1000.0 / c.fps;
        const double up_ms = c.down_ms + c.held_ms;
        int start_frames = 0, air_frames = 0, pose_frames = 0;
        float top = p->y;
        bool down = false, up = false;
        // Twelve frames outlast the longest tap at each rate (at 20 a second the key is up by 100
        // ms, before frame 3), so a case never ends with the key still down.
        for (int frame = 1; frame <= 12; frame++) {
            // What the window passed on before this frame's poll.
            const double poll = frame * frame_ms;
            // The comparison is strict, so an event exactly on a poll waits for the next one. In
            // the last case the key goes up at 100 ms, just when frame 2 polls at 20 a second:
            // that frame still sees it held, and the player hops.
            if (!down && c.down_ms < poll) {
                // The key goes in through the key state and not through the input script, so the
                // polling and the keeping of short taps are tested too. Down is handled before up,
                // because a 10 ms tap delivers both ahead of one poll.
                keys_set_vk_state('Z', true);
                down = true;
            }
            if (!up && up_ms < poll) {
                keys_set_vk_state('Z', false);
                up = true;
            }
            frame_step();
            start_frames += p->state == PLAYER_JUMP_START;
            air_frames += p->state == PLAYER_AIR;
            pose_frames += p->anim_seq == POSE_AIR;
            // y grows downward, so the smallest value is the highest point reached.
            top = std::min(top, p->y);
        }
        EXPECT_EQ(start_frames, 1) << "the press starts one jump";
        if (c.hops) {
            EXPECT_GT(air_frames, 0);
            EXPECT_LT(top, 352.0f - 5.0f) << "a hop";
        } else {
            EXPECT_EQ(air_frames, 0);
            // The pose is counted apart from the state, since the start frame already shows
            // POSE_AIR. A tap seen once must show it for that one frame and no longer.
            EXPECT_EQ(pose_frames, 1) << "the take-off pose for the start frame";
            EXPECT_EQ(top, 352.0f) << "no hop";
            EXPECT_EQ(p->state, PLAYER_GROUND);
        }
        // Down again, rested.
        input_script_hold({}, 60);
        // The cases share one player, so each has to leave it standing at the starting height;
        // otherwise the next case's top and state counts would be wrong.
        ASSERT_EQ(p->state, PLAYER_GROUND);
        ASSERT_EQ(p->y, 352.0f);
    }
}

TEST_F(PlayerMoveFrameTest, ReleasingTheJumpCutsTheRiseOnce)
{
    Task* p = stand_at(100);
    // Two held frames reach the take-off at -5.8, and five more bring the speed to -5.05, still
    // well above the cut's -1.5 in strength, so the release has something to cut.
    input_script_play({{2, {ACTION_JUMP}}, {5, {ACTION_JUMP}}});
    ASSERT_EQ(p->state, PLAYER_AIR);
    const float before = p->y;
    input_script_hold({});
    // The cut replaces the speed with -1.5, and the same update then adds gravity and moves. That
    // one frame therefore ends at -1.35 and rises by 1.35.
    EXPECT_FLOAT_EQ(p->floats[1], -1.5f + 0.15f);
    EXPECT_FLOAT_EQ(p->y, before - 1.35f);
    EXPECT_EQ(p->ints[2], 0);
    input_script_hold({ACTION_JUMP});
    // Only gravity acts now: -1.35 + 0.15 = -1.2. Pressing again neither restores the old speed
    // nor cuts a second time.
    EXPECT_FLOAT_EQ(p->floats[1], -1.2f) << "holding again does not undo the cut";
}

TEST_F(PlayerMoveFrameTest, LongFallsLandHardExceptInWater)
{
    // The floor at row 47 has its top at 470, so the player rests at y 422. Starting at 122 gives
    // a fall of 300, starting at 0 one of 422. The last two cases differ in the water alone, which
    // shows that the water is what softens the landing.
    const struct {
        const char* what;
        float y;
        bool water;
        int32_t state;
        int sound;
        uint16_t key;
        int32_t recovery;
    } cases[] = {
        {"a fall of 300", 122, false, PLAYER_GROUND, 4, 5, 15},
        {"a fall of 422", 0, false, PLAYER_STUN, 106, 7, 30},
        {"the same fall into water", 0, true, PLAYER_GROUND, 4, 5, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case runs on the fixture's own setup; the later ones rebuild it, so that no
        // player, sound or pose of the case before carries over.
        if (&c != cases) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
            std::fill(room.cells.begin(), room.cells.end(), 0);
        }
        start_sounds({4, 12, 106});
        room.draw(full_row.c_str(), {}, 0, 47);
        // Water fills rows 30 to 46, so its surface is at 300 and the player falls through open
        // air before going in. The floor row beneath is left as drawn.
        if (c.water)
            for (int r = 30; r < 47; r++)
                room.draw(std::string(64, 'w').c_str(), {{'w', 5}}, 0, r);
        Task* p = spawn(100, c.y);
        // The fall may pass through two states, and both count as being in the air. The cap of 200
        // frames turns a player that never lands into a failed check instead of an endless loop.
        for (int f = 0; f < 200 && (p->state == PLAYER_FALLING || p->state == PLAYER_AIR); f++)
            frame_step();
        EXPECT_EQ(p->state, c.state);
        EXPECT_EQ(p->y, 422.0f);
        EXPECT_EQ(p->anim_seq, POSE_AIR);
        EXPECT_EQ(player_state.pose_key, c.key);
        EXPECT_EQ(p->ints[3], c.recovery);
        EXPECT_TRUE(sound_on(c.sound));
        // The two landing sounds exclude each other, so the one belonging to the other kind of
        // landing must be silent.
        EXPECT_FALSE(sound_on(c.sound == 4 ? 106 : 4));
        EXPECT_EQ(sound_on(12), c.water) << "the water's entry";
    }
}

}  // namespace

namespace {

TEST_F(PlayerMoveFrameTest, WalkingMovesTheWalkingSpeedAndAWallSnapsItToTheGrid)
{
    // The wall fills rows 35 to 39 from column 30, so its face is at x 300 and it stands directly
    // on the floor.
    room.draw(R"(
##
##
##
##
##)", {}, 30, 35);
    Task* p = stand_at(200);
    float x = p->x;
    for (int f = 0; f < 8; f++) {
        input_script_hold({ACTION_RIGHT});
        // The expected x is summed step by step, because 200 + 8 * 2.4f worked out at once could
        // round differently from the player's repeated additions.
        x += 2.4f;
        ASSERT_EQ(p->x, x) << f;
        EXPECT_EQ(p->y, 352.0f);
    }
    EXPECT_EQ(player_state.facing, PLAYER_RIGHT);
    EXPECT_EQ(player_state.move_dir, PLAYER_RIGHT);
    EXPECT_EQ(player_state.walk_vel, 1.0f);
    EXPECT_EQ(p->anim_seq, POSE_WALK);
    input_script_hold({ACTION_RIGHT}, 40);
    // Steps of 2.4 from 200 give 269.6 and then 272, so 270 can only come from the snap. At 270
    // the body's right column, x + 29, is 299, the last one free before the wall.
    EXPECT_EQ(p->x, 270.0f) << "the right column stops short of the wall";
    EXPECT_EQ(player_state.walk_vel, 0.0f);
    input_script_hold({});
    EXPECT_EQ(player_state.move_dir, PLAYER_NO_DIR);
    EXPECT_EQ(p->anim_seq, POSE_STAND);

    // Turning away from the wall needs no frame of its own: the same update changes the facing and
    // takes a full step, 270 - 2.4 = 267.6.
    input_script_hold({ACTION_LEFT});
    EXPECT_EQ(player_state.facing, PLAYER_LEFT);
    EXPECT_EQ(p->x, 267.6f);
}

TEST_F(PlayerMoveFrameTest, WalkingUpASlopeGoesAtItsTiltWithTheFeetOnItsSurface)
{
    // The slope cells climb one row a column, from column 24 in row 39 to column 27 in row 36. The
    // solid cells behind them form a top floor at 360 that ends at x 320; sixty full steps would
    // bring the middle of the feet only from 169 to 313.
    room.draw(R"(
.......s####
......s#####
.....s######
....s#######)", {{'s', 0x81}}, 20, 36);
    Task* p = stand_at(150);
    // The checks in the loop run only while the feet are on a slope cell; without this flag the
    // test would pass even if the player never met one.
    bool climbed = false;
    for (int f = 0; f < 60; f++) {
        input_script_hold({ACTION_RIGHT});
        // The probe takes the middle column of the feet, x + 19, half a unit above the sole line y
        // + 48. Feet resting at exactly 400 are thus looked up in row 39 and not in the floor's
        // row 40.
        uint8_t code = coll_cell_at(p->x + 19, p->y + 47.5f);
        if (code == 0x81) {
            climbed = true;
            // The surface rises one unit for each unit to the right within its cell. With x + 19
            // at 243 in row 39, the feet belong at 390 + 9 - 3 = 396.
            EXPECT_EQ(p->y + 48, float(10 * int((p->y + 47.5f) / 10) + 9 - int(p->x + 19) % 10)) << f;
            EXPECT_EQ(p->anim_seq, POSE_SLOPE_UP) << f;
        }
    }
    EXPECT_TRUE(climbed);
    EXPECT_EQ(p->y + 48, 360.0f) << "up on the top floor";
    EXPECT_GT(p->x + 19, 250.0f);
}

// The ramp on the demo rooms' floors is walked over both ways without a jump:
// every frame moves the player on, on the ground, and each of the ramp's slopes
// is stood on going up and going down.
TEST_F(PlayerMoveFrameTest, TheDemoRoomsRampIsWalkedOverBothWays)
{
    const int row = 39;  // over the floor of stand_at
    std::set<uint8_t> slopes;
    for (int k = 0; k < DEMO_RAMP_CELLS; k++) {
        room.cells[size_t(row * room.columns + DEMO_RAMP_COLUMN + k)] = demo_ramp_cells[k];
        if (coll_is_slope_kind(demo_ramp_cells[k]))
            slopes.insert(demo_ramp_cells[k]);
    }
    // If the ramp held no slope kinds, the comparison of the two sets at the end would hold
    // trivially.
    ASSERT_FALSE(slopes.empty());
    // Both ends lie clear of the ramp: 60 before its first cell and 20 past its last. x is the
    // left edge of the player's box and the feet are 19 further right, which is why the two
    // margins differ.
    const float west = float(10 * DEMO_RAMP_COLUMN - 60), east = float(10 * (DEMO_RAMP_COLUMN + DEMO_RAMP_CELLS) + 20);
    Task* p = stand_at(west);
    // The order matters: the walk to the right leaves the player east of the ramp, where the walk
    // to the left begins. Started from the west, the left pass would end at once with nothing
    // walked.
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "walking right" : "walking left");
        std::set<uint8_t> walked;
        for (int f = 0; right ? p->x < east : p->x > west; f++) {
            ASSERT_LT(f, 200) << "stuck at " << p->x;
            const float x = p->x;
            input_script_hold({right ? ACTION_RIGHT : ACTION_LEFT});
            ASSERT_EQ(p->state, PLAYER_GROUND) << f;
            // Progress is asked of each single frame, so a stop of one frame at a joint between
            // two cells fails even if the player gets over it afterwards.
            ASSERT_TRUE(right ? p->x > x : p->x < x) << "stopped at " << x << ", " << p->y;
            const uint8_t code = coll_cell_at(p->x + 19, p->y + 47.5f);
            if (coll_is_slope_kind(code)) {
                walked.insert(code);
                EXPECT_EQ(int(p->y + 47.5f) / 10, row) << "feet on the slope's cell, frame " << f;
            }
        }
        EXPECT_EQ(walked, slopes);
        EXPECT_EQ(p->y, 352.0f) << "back on the floor";
    }
}

TEST_F(PlayerMoveFrameTest, OnLowGripGroundTheWalkCreepsAndSlidesOn)
{
    // This floor is laid at row 40 by hand and the player is spawned on it at 352, the height
    // stand_at gives, with two frames to settle.
    room.draw(std::string(64, 'L').c_str(), {{'L', 0x8C}}, 0, 40);
    Task* p = spawn(100, 352);
    frame_step(2);
    for (int f = 1; f <= 50; f++) {
        float x = p->x;
        input_script_hold({ACTION_RIGHT});
        // The speed grows by 0.01 a frame, to 0.5 after fifty. With the factor 3.0 that is 1.5
        // units a frame, still less than the 2.4 of a walk on plain ground.
        ASSERT_NEAR(player_state.walk_vel, 0.01f * f, 1e-4) << f;
        ASSERT_NEAR(p->x - x, 3.0f * player_state.walk_vel, 1e-4) << f;
    }
    // Losing 0.01 a frame, a speed of 0.5 lasts about fifty frames; the limit of 60 leaves room
    // for rounding.
    for (int f = 0; f < 60 && player_state.walk_vel > 0; f++) {
        float v = player_state.walk_vel, x = p->x;
        input_script_hold({});
        // The speed stops at zero and must not go negative, or the slide would turn into a creep
        // backwards.
        ASSERT_NEAR(player_state.walk_vel, std::max(0.0f, v - 0.01f), 1e-4);
        ASSERT_NEAR(p->x - x, 3.0f * player_state.walk_vel, 1e-4);
        // The frame that brings the speed to zero is left out, since the slide pose is only
        // required while the player still moves.
        if (player_state.walk_vel > 0) {
            EXPECT_EQ(p->anim_seq, POSE_SLIDE);
            EXPECT_EQ(player_state.pose_key, 1) << "facing right";
        }
    }
    EXPECT_EQ(player_state.walk_vel, 0.0f);
    const float x = p->x;
    input_script_hold({}, 3);
    EXPECT_EQ(p->x, x);
}

TEST_F(PlayerMoveFrameTest, UpAtALadderStripWalksToItThenClimbsWithXSnapped)
{
    for (int r = 30; r < 40; r++)
        room.draw("1234", {{'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}}, 20, r);
    // The strip covers columns 20 to 23, starting at x 200, so the player stands 3 units off. The
    // first frame only records the request in ints[0]; the next enters the ladder, sets x to 200
    // and clears the request.
    Task* p = stand_at(203);
    input_script_hold({ACTION_UP});
    EXPECT_EQ(p->ints[0], 1) << "the strip starts at the left edge: walk left";
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->x, 203.0f);
    input_script_hold({ACTION_UP});
    EXPECT_EQ(p->state, PLAYER_LADDER);
    EXPECT_EQ(p->x, 200.0f);
    EXPECT_EQ(p->anim_seq, POSE_CLIMB);
    EXPECT_EQ(p->ints[0], 0);
}

TEST_F(PlayerMoveFrameTest, DownOverAStripBelowTheFeetStartsTheClimbDown)
{
    // The strip begins at row 41, one row below the floor cell the player stands on, so it has to
    // be found through the floor.
    for (int r = 41; r < 47; r++)
        room.draw("ABCD", {{'A', 10}, {'B', 11}, {'C', 12}, {'D', 13}}, 20, r);
    Task* p = stand_at(200);
    input_script_hold({ACTION_DOWN});
    EXPECT_EQ(p->state, PLAYER_LADDER_DOWN);
    EXPECT_EQ(p->anim_seq, POSE_CLIMB);
    EXPECT_EQ(player_state.pose_key, 6);
    EXPECT_EQ(player_state.move_dir, PLAYER_NO_DIR);

    // Released, the request and the latch are forgotten.
    Task* q = p;
    // The ground state, a pending request and the latch are set by hand, so that one frame without
    // keys shows the clearing by itself.
    q->state = PLAYER_GROUND;
    q->ints[0] = 2;
    q->ints[13] = 1;
    input_script_hold({});
    EXPECT_EQ(q->ints[0], 0);
    EXPECT_EQ(q->ints[13], 0);
}

TEST_F(PlayerMoveFrameTest, JumpingIntoAWallClingsOnlyWithItem44AndUpHeld)
{
    // The refused cases each drop one condition, the item or the up key, and still expect the snap
    // to 270: the wall stops the player whether or not it clings.
    const struct {
        const char* what;
        bool item, up, right;
        int32_t state;
        float x;
    } cases[] = {
        {"right wall, item and up", true, true, true, PLAYER_CLING_RIGHT, 270},
        {"left wall, item and up", true, true, false, PLAYER_CLING_LEFT, 91},
        {"without the item", false, true, true, PLAYER_AIR, 270},
        {"without up", true, false, true, PLAYER_AIR, 270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
        }
        std::fill(room.cells.begin(), room.cells.end(), 0);
        // The wall is two cells thick, with its near face at 300 on the right or at 100 on the
        // left. Stopped there, the player's x is 270 (x + 29 = 299) or 91 (x + 9 = 100).
        for (int r = 10; r < 40; r++)
            room.draw("##", {}, c.right ? 30 : 8, r);
        own(44, c.item ? 1 : 0);
        Task* p = stand_at(c.right ? 230 : 150);
        const int side = c.right ? ACTION_RIGHT : ACTION_LEFT;
        // Two separate frames start the jump and take off while the side key is held; up is added
        // only once the player is in the air.
        input_script_play({{1, {ACTION_JUMP, side}}, {1, {ACTION_JUMP, side}}});
        std::vector<int> keys = {ACTION_JUMP, side};
        if (c.up)
            keys.push_back(ACTION_UP);
        // The loop ends when the wall is reached or the state changes. The further frame after it
        // holds the same keys, so a cling that needs one more update can start, while the refused
        // cases must still be in the air.
        for (int f = 0; f < 30 && p->state == PLAYER_AIR && p->x != c.x; f++)
            input_script_play({{1, keys}});
        input_script_play({{1, keys}});
        EXPECT_EQ(p->state, c.state);
        EXPECT_EQ(p->x, c.x);
        if (c.state != PLAYER_AIR) {
            EXPECT_EQ(p->anim_seq, POSE_CLING);
            EXPECT_EQ(player_state.facing, c.right ? PLAYER_RIGHT : PLAYER_LEFT);
            EXPECT_EQ(p->ints[5], 1);
        }
    }
}

TEST_F(PlayerMoveFrameTest, TheSecondJumpNeedsItem53AndWorksOncePerJump)
{
    for (bool item : {false, true}) {
        SCOPED_TRACE(item ? "with item 53" : "without");
        if (item) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
            std::fill(room.cells.begin(), room.cells.end(), 0);
            own(53);
        }
        Task* p = stand_at(100);
        // Two held frames take off and ten free ones follow. The first of these cuts the rise, and
        // by the tenth the speed is about -1.5 + 10 * 0.15 = 0, so a second jump stands out
        // clearly from plain falling.
        input_script_play({{2, {ACTION_JUMP}}, {10, {}}});
        const float v = p->floats[1];
        input_script_hold({ACTION_JUMP});
        // With the item the press sets -4.3 and gravity makes it -4.15 in the same update; without
        // it the press changes nothing and gravity alone acts.
        EXPECT_FLOAT_EQ(p->floats[1], item ? -4.3f + 0.15f : v + 0.15f);
        EXPECT_EQ(p->ints[5], item ? 1 : 0);
        // The key has to be let go first: a key that stays down is no new press, and the refusal
        // would prove nothing.
        input_script_play({{3, {}}});
        const float w = p->floats[1];
        input_script_hold({ACTION_JUMP});
        EXPECT_FLOAT_EQ(p->floats[1], w + 0.15f) << "only once";
    }
}

TEST_F(PlayerMoveFrameTest, InWaterEveryPressIsAStroke)
{
    start_sounds({12, 74});
    // Area 14 is water that neither pushes nor starts a hazard, so only the strokes and the halved
    // gravity change the speed.
    for (int r = 0; r < 40; r++)
        room.draw(std::string(64, 'w').c_str(), {{'w', 14}}, 0, r);
    Task* p = stand_at(100);
    EXPECT_EQ(p->floats[8], 0.5f);
    EXPECT_EQ(p->ints[10], 1);
    // In water the take-off speed is -4.3 where dry ground gives -5.8. As on land, the take-off
    // frame adds no gravity.
    input_script_play({{1, {ACTION_JUMP}}, {1, {ACTION_JUMP}}});
    EXPECT_EQ(p->floats[1], -4.3f);
    EXPECT_TRUE(sound_on(74));
    // ints[5] stays at 1 from the first stroke on, yet later presses still work: the limit of one
    // extra jump does not hold in water, and no item 53 is needed.
    for (int stroke = 0; stroke < 3; stroke++) {
        input_script_play({{6, {}}});
        const float y = p->y;
        input_script_hold({ACTION_JUMP});
        // Gravity is halved to 0.075, leaving -4.225, and the move is halved as well, so the
        // stroke's first frame rises about 2.11.
        EXPECT_FLOAT_EQ(p->floats[1], -4.3f + 0.075f) << stroke;
        EXPECT_FLOAT_EQ(p->y, y + 0.5f * p->floats[1]) << stroke;
        EXPECT_EQ(p->ints[5], 1);
    }
}

TEST_F(PlayerMoveFrameTest, WaterAreasPushAndStartTheirHazards)
{
    const struct {
        uint8_t code;
        int16_t item;  // owned
        // Plain water adds 0.15 * 0.5 = 0.075 to the fall speed. A current adds 0.2 on its axis:
        // area 6 gives 0.075 - 0.2 = -0.125, area 19 gives 0.275, and areas 7 and 9 shift x by 0.2
        // either way. With item 50 the push of area 6 is gone.
        float dx, dv;  // per frame, still in the water
        // Item 48 stops the hazard of area 5 but not that of area 16, and item 50 leaves the
        // hazard of area 6 running although it takes away the push.
        int hazards;
        int32_t pose_bits;
    } cases[] = {
        {5, 0, 0, 0.075f, 1, 0},    {5, 48, 0, 0.075f, 0, 0},     {16, 48, 0, 0.075f, 1, 0},
        {6, 0, 0, -0.125f, 1, 2},   {6, 50, 0, 0.075f, 1, 2},     {7, 0, 0.2f, 0.075f, 1, 0},
        {9, 48, -0.2f, 0.075f, 0, 0}, {19, 0, 0, 0.275f, 1, 2},   {14, 0, 0, 0.075f, 0, 0},
        {25, 0, 0, 0.075f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "area " << int(c.code) << " item " << c.item);
        if (&c != cases) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
        }
        std::fill(room.cells.begin(), room.cells.end(), 0);
        // The whole height is water, so the player cannot leave the area or land while the changes
        // are measured.
        for (int r = 0; r < 48; r++)
            room.draw(std::string(64, 'w').c_str(), {{'w', c.code}}, 0, r);
        if (c.item)
            own(c.item);
        Task* p = spawn(300, 200);
        frame_step(3);
        ASSERT_EQ(p->state, PLAYER_AIR);
        const float x = p->x, v = p->floats[1];
        // The hazard of the first frames ends, so that this update may start its own.
        while (Task* h = task_made_by(player_hazard_create))
            task_kill_with_destroy(h);
        // The count is taken after the old hazards are gone, so the difference holds only what the
        // next update creates.
        const int before = tasks_made_by(player_hazard_create);
        // The update is called directly, not through a frame, so the differences belong to exactly
        // one step of the player and no other task runs in between.
        player_update(p);
        EXPECT_NEAR(p->x - x, c.dx, 1e-4);
        EXPECT_NEAR(p->floats[1] - v, c.dv, 1e-4);
        EXPECT_EQ(tasks_made_by(player_hazard_create) - before, c.hazards);
        EXPECT_EQ(p->ints[15], c.pose_bits);
        // This mark follows the area and not the outcome: area 5 with item 48 starts no hazard and
        // still reads 1.
        EXPECT_EQ(p->ints[9], c.code == 14 || c.code == 25 ? 0 : 1);
    }
    flag_words[0] |= FW0_HAZARD_RUNS;
    const int before = tasks_made_by(player_hazard_create);
    player_update(player_task);
    EXPECT_EQ(tasks_made_by(player_hazard_create), before) << "one hazard at a time";
}

TEST_F(PlayerMoveFrameTest, SwingsLastTheirWeaponsLength)
{
    const struct {
        uint8_t weapon;  // selected main weapon
        bool fast, second;
        // The frame of the press counts as the first. A length of 8 means the press, seven more
        // frames with the swing on, and the update after those clears it.
        int32_t frames;
    } cases[] = {{0, false, false, 16}, {0, true, false, 8}, {3, false, true, 6}, {3, true, false, 3},
                 {5, false, false, 30}, {6, true, false, 18}, {7, false, false, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "weapon " << int(c.weapon) << (c.fast ? " fast" : ""));
        if (&c != cases) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
        }
        equipment[EQUIP_SLOT_MAIN_WEAPON] = c.weapon;
        own(49, c.fast ? 1 : 0);
        own(62, c.second ? 1 : 0);
        Task* p = stand_at(100);
        input_script_hold({ACTION_MAIN_WEAPON});
        // The kind is the weapon's number plus one, which keeps 0 free to mean no swing, even for
        // weapon 0.
        EXPECT_EQ(player_state.attack_kind, c.weapon + 1);
        EXPECT_EQ(p->anim_seq, POSE_SWING);
        EXPECT_NE(p->ints[23], 0);
        EXPECT_EQ(p->ints[20], c.fast ? 1 : 0);
        EXPECT_EQ(p->ints[21], c.second ? c.weapon + 1 : 0);
        for (int f = 1; f < c.frames; f++) {
            // The key is up from here on, so the swing must run to its end by itself.
            input_script_hold({});
            ASSERT_EQ(player_state.attack_kind, c.weapon + 1) << f;
        }
        input_script_hold({});
        EXPECT_EQ(player_state.attack_kind, 0);
        EXPECT_EQ(p->anim_seq, POSE_STAND);
    }
}

}  // namespace

namespace {

TEST_F(PlayerMoveFrameTest, FallingWhileHoldingIntoAWallSlidesDownItsFace)
{
    for (int r = 10; r < 40; r++)
        room.draw("##", {}, 30, r);
    Task* p = stand_at(250);
    // The start is 20 short of the stop at 270. Up is never held, so the wall may block the player
    // but not catch it.
    input_script_play({{2, {ACTION_JUMP, ACTION_RIGHT}}});
    for (int f = 0; f < 100 && p->state == PLAYER_AIR; f++) {
        input_script_hold({ACTION_JUMP, ACTION_RIGHT});
        ASSERT_LE(p->x, 270.0f) << f;
        // The landing frame leaves the loop before the last check; what it settles on is tested
        // after the loop.
        if (p->state != PLAYER_AIR)
            break;
        EXPECT_LE(p->x + 29, 300.0f) << "never inside the wall";
    }
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y, 352.0f) << "landed on the floor, not on the wall's face";
    EXPECT_EQ(p->x, 270.0f);
}

}  // namespace
