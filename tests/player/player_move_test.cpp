// The player's update frame by frame in small rooms: the jump and its cut, falls
// and hard landings in and out of water, walking and walls, slopes, low grip,
// water strokes, currents and hazards, ladder and cling entries, the double
// jump, swings, held frames and the common end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "core/task.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_attack.h"
#include "player/player_hazard.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/solid.h"
#include "world/view.h"

namespace {

const std::string full_row(64, '#');

struct PlayerMoveFrameTest : PlayerRoomTest {
    // A floor from row 40 down; the player stands on it at y 352 after two frames.
    Task* stand_at(float x)
    {
        room.draw(full_row.c_str(), {}, 0, 40);
        Task* p = spawn(x, 352);
        frame_step(2);
        EXPECT_EQ(p->state, PLAYER_GROUND);
        EXPECT_EQ(p->y, 352.0f);
        return p;
    }
    static int count_tasks(TaskFn creator)
    {
        int n = 0;
        for (int i = 0; i < task_capacity; i++)
            n += task_pool[i].active && task_pool[i].create_fn == creator;
        return n;
    }
};

TEST_F(PlayerMoveFrameTest, AHeldJumpRisesThirtyEightFramesFromMinus5Point8)
{
    Task* p = stand_at(100);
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
        v += 0.15f * 1.0f;
        y += 1.0f * v;
        if (p->state != PLAYER_AIR)
            break;  // the landing frame puts the feet on the floor
        ASSERT_EQ(p->y, y) << "frame " << f;
        if (v < 0)
            rising++;
    }
    EXPECT_EQ(rising, 38);
    EXPECT_EQ(p->state, PLAYER_GROUND) << "back on the floor";
    EXPECT_EQ(p->y, 352.0f);
}

TEST_F(PlayerMoveFrameTest, ReleasingTheJumpCutsTheRiseOnce)
{
    Task* p = stand_at(100);
    input_script_play({{2, {ACTION_JUMP}}, {5, {ACTION_JUMP}}});
    ASSERT_EQ(p->state, PLAYER_AIR);
    const float before = p->y;
    input_script_hold({});
    EXPECT_FLOAT_EQ(p->floats[1], -1.5f + 0.15f);
    EXPECT_FLOAT_EQ(p->y, before - 1.35f);
    EXPECT_EQ(p->ints[2], 0);
    input_script_hold({ACTION_JUMP});
    EXPECT_FLOAT_EQ(p->floats[1], -1.2f) << "holding again does not undo the cut";
}

TEST_F(PlayerMoveFrameTest, LongFallsLandHardExceptInWater)
{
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
        if (&c != cases) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
            std::fill(room.cells.begin(), room.cells.end(), 0);
        }
        start_sounds({4, 12, 106});
        room.draw(full_row.c_str(), {}, 0, 47);
        if (c.water)
            for (int r = 30; r < 47; r++)
                room.draw(std::string(64, 'w').c_str(), {{'w', 5}}, 0, r);
        Task* p = spawn(100, c.y);
        for (int f = 0; f < 200 && (p->state == PLAYER_FALLING || p->state == PLAYER_AIR); f++)
            frame_step();
        EXPECT_EQ(p->state, c.state);
        EXPECT_EQ(p->y, 422.0f);
        EXPECT_EQ(p->anim_seq, POSE_AIR);
        EXPECT_EQ(player_state.pose_key, c.key);
        EXPECT_EQ(p->ints[3], c.recovery);
        EXPECT_TRUE(sound_on(c.sound));
        EXPECT_FALSE(sound_on(c.sound == 4 ? 106 : 4));
        EXPECT_EQ(sound_on(12), c.water) << "the water's entry";
    }
}

}  // namespace
