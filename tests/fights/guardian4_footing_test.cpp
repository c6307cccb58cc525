// Where a player stands in guardian 4's shaft of the demo world, played by keys
// from hall room 4's gate: the floor the body's slabs make from wall to wall,
// walked end to end and landed on from the gold shelves with nothing in the
// way; a player who only stands on it while the shaft scrolls in the eye's
// fight, and never sinks into the drain below; the four tentacles downed
// together by a clumsy, slow player who strikes them standing on that floor;
// and the eye struck by jumps from the floor right of it.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian4/guardian4.h"
#include "input/bindings.h"
#include "player/player.h"
#include "support/clumsy_hands.h"
#include "support/demo/guardian4.h"
#include "support/frame_stepper.h"
#include "support/guardian4_blows.h"
#include "support/guardian_fight.h"
#include "support/hall_fighter.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"

namespace {

constexpr int32_t LIFE = 352;
// The screen's walls: their faces, and the line below which the shaft drains
// a player's life (its top's y).
constexpr float LEFT_FACE = 29.0f, RIGHT_FACE = 610.0f, DRAIN = 370.0f;
// The gold shelves as the shaft first holds them (before it scrolls): one
// from each wall, their free ends over the floor, at this height.
constexpr float LEFT_SHELF_END = 269.0f, RIGHT_SHELF_END = 370.0f, SHELF_TOP = 280.0f;

struct Guardian4FootingTest
    : GuardianSetsFightTest<GUARDIAN4_SET_REAR, GUARDIAN4_SET_HAND, demo_guardian4_set, DrawnFightTest> {
    // From the gate until the body has risen and settled; false when it did not.
    bool settled()
    {
        if (!enter_from_hall(4, LIFE))
            return false;
        for (int f = 0; f < 600; f++) {
            frame_step();
            const Task* b = guardian4_running_body();
            if (b && b->state == GUARDIAN4_SETTLING && b->floats[GUARDIAN4_FLOAT_RISE] == 0.0f)
                return true;
        }
        return false;
    }
    // The tentacles taken away (they hurt and knock back whoever walks into
    // them): only the floor and the shelves meet the player's feet, and the
    // body waits for ever with its eye shut.
    static void take_the_tentacles_away()
    {
        float x, y;
        int at = -1;
        while (Task* t = const_cast<Task*>(guardian4_next_tentacle_out(at + 1, &at, x, y)))
            task_kill_with_destroy(t);
    }
    // The player put at screen (x, y), let fall and standing; false when it
    // did not come to stand within two seconds.
    static bool stand_at(float x, float y)
    {
        Task* p = player_task;
        p->base_x += x - p->x;
        p->base_y += y - p->y;
        p->x = x;
        p->y = y;
        input_script_keys({});
        for (int f = 0; f < 120; f++) {
            frame_step();
            if (f > 4 && player_task->state == PLAYER_GROUND)
                return true;
        }
        return false;
    }
    // Holds `key` until the player's left edge has passed x the way it walks or
    // `frames` are up; the frames it took, and whether it ever left the ground
    // and the lowest its top went.
    struct Walk {
        int frames = 0;
        bool left_ground = false;
        float lowest = 0.0f;
    };
    static Walk walk(int key, float x, int frames)
    {
        Walk w;
        w.lowest = player_task->y;
        const bool right = key == ACTION_RIGHT;
        for (; w.frames < frames && (right ? player_task->x < x : player_task->x > x); w.frames++) {
            input_script_keys({key});
            frame_step();
            w.left_ground = w.left_ground || player_task->state != PLAYER_GROUND;
            w.lowest = std::max(w.lowest, player_task->y);
        }
        input_script_keys({});
        return w;
    }
};

// ---- the floor, walked ----

// A walk from where the player is put.
struct WalkFrom {
    const char* name;
    float from;  // the player's left edge where it is put
    int key;     // the way it walks
};

void PrintTo(const WalkFrom& w, std::ostream* os)
{
    *os << w.name;
}

std::string walk_name(const ::testing::TestParamInfo<WalkFrom>& info)
{
    return info.param.name;
}

struct Guardian4WalkTest : Guardian4FootingTest, ::testing::WithParamInterface<WalkFrom> {};

// Walking, never jumping, a player goes from where it stands on the body to
// a wall: the floor has no step to climb and no pocket to fall into, and the
// player's top stays where it stood, above the drain.
TEST_P(Guardian4WalkTest, AcrossTheFloorToTheWall)
{
    const WalkFrom& c = GetParam();
    ASSERT_TRUE(settled());
    take_the_tentacles_away();
    ASSERT_TRUE(stand_at(c.from, SHELF_TOP + 40.0f)) << "the player put at x " << c.from << " never stood";
    const float top = player_task->y;
    EXPECT_NEAR(top, DEMO_GUARDIAN4_FLOOR_TOP - float(PLAYER_HEIGHT), 0.5f) << "it stands on the floor";
    EXPECT_LT(top, DRAIN) << "above the drain";
    const bool right = c.key == ACTION_RIGHT;
    const float wall = right ? RIGHT_FACE - float(PLAYER_WIDTH) - 2.0f : LEFT_FACE + 2.0f;
    const Walk w = walk(c.key, wall, 600);
    std::printf("  from x %.0f (top %.1f): at x %.1f after %d frames, lowest top %.1f\n", double(c.from),
                double(top), double(player_task->x), w.frames, double(w.lowest));
    EXPECT_LT(w.frames, 600) << "stopped at x " << player_task->x;
    EXPECT_FALSE(w.left_ground) << "the walk fell or climbed";
    EXPECT_FLOAT_EQ(w.lowest, top) << "the floor sank under the walk";
}

const WalkFrom walks[] = {
    {"LeftWallToRightWall", LEFT_FACE + 2.0f, ACTION_RIGHT},
    {"RightWallToLeftWall", RIGHT_FACE - float(PLAYER_WIDTH) - 2.0f, ACTION_LEFT},
    {"MiddleToLeftWall", 300.0f, ACTION_LEFT},
    {"MiddleToRightWall", 300.0f, ACTION_RIGHT},
};

INSTANTIATE_TEST_SUITE_P(, Guardian4WalkTest, ::testing::ValuesIn(walks), walk_name);

// ---- off the shelves ----

struct Guardian4ShelfTest : Guardian4FootingTest, ::testing::WithParamInterface<WalkFrom> {};

// A player who walks off a gold shelf, at its free end or by the wall, drops
// onto the floor and stands there as on any other stretch of it: the same
// height as everywhere, and walking on.
TEST_P(Guardian4ShelfTest, WalkedOffOntoTheFloor)
{
    const WalkFrom& c = GetParam();
    ASSERT_TRUE(settled());
    take_the_tentacles_away();
    const float floor_top = DEMO_GUARDIAN4_FLOOR_TOP - float(PLAYER_HEIGHT);
    ASSERT_TRUE(stand_at(c.from, SHELF_TOP - float(PLAYER_HEIGHT) - 4.0f));
    ASSERT_LT(player_task->y, SHELF_TOP - float(PLAYER_HEIGHT) + 1.0f) << "on the shelf";
    const bool right = c.key == ACTION_RIGHT;
    // Off its end and on, a player's width beyond the shelf.
    int frames = 0;
    for (; frames < 300 && (player_task->state != PLAYER_GROUND || player_task->y < floor_top - 1.0f); frames++) {
        input_script_keys({c.key});
        frame_step();
    }
    const Walk on = walk(c.key, player_task->x + (right ? 40.0f : -40.0f), 60);
    std::printf("  from x %.0f on the shelf: down at x %.1f, top %.1f (the floor's %.1f) after %d frames\n",
                double(c.from), double(player_task->x), double(player_task->y), double(floor_top), frames);
    EXPECT_EQ(player_task->state, PLAYER_GROUND);
    EXPECT_NEAR(player_task->y, floor_top, 0.5f) << "landed at x " << player_task->x;
    EXPECT_FALSE(on.left_ground) << "and walked on";
}

// From a shelf (its top at SHELF_TOP).
const WalkFrom shelves[] = {
    {"LeftShelfOffItsEnd", LEFT_SHELF_END - 60.0f, ACTION_RIGHT},
    {"RightShelfOffItsEnd", RIGHT_SHELF_END + 20.0f, ACTION_LEFT},
    {"LeftShelfByTheWall", 100.0f, ACTION_LEFT},
};

INSTANTIATE_TEST_SUITE_P(, Guardian4ShelfTest, ::testing::ValuesIn(shelves), walk_name);

// ---- the eye's fight, standing ----

struct Guardian4ScrollTest : Guardian4FootingTest, ::testing::WithParamInterface<float> {};

// Once the tentacles are down the shaft scrolls while the body attacks: its
// shelves and the walls' stubs sink past the floor. A player who only stands
// on the floor, anywhere from wall to wall, is never carried down into the
// drain below it, however the shelves and stubs pass it.
TEST_P(Guardian4ScrollTest, AStandingPlayerStaysAboveTheDrain)
{
    // The scroll watched: two shelves' spacing, so that every shelf and stub
    // passes the floor.
    constexpr float SCROLL = 320.0f;
    const float x = GetParam();
    ASSERT_TRUE(settled());
    // The tentacles beaten by scripted blows while the body settles.
    bool armed = true;
    fight_striker_start(guardian4_fight_blow, 2, 10, &armed);
    const Task* b = guardian4_running_body();
    for (int f = 0; f < 600 && b && b->state == GUARDIAN4_SETTLING; f++) {
        frame_step();
        b = guardian4_running_body();
    }
    armed = false;
    ASSERT_TRUE(b && b->state == GUARDIAN4_WAITING);
    ASSERT_TRUE(stand_at(x, SHELF_TOP + 40.0f));
    const Task* shaft = static_cast<const Task*>(b->ptrs[GUARDIAN4_PTR_SHAFT]);
    float scrolled = 0.0f, lowest = player_task->y;
    int frames = 0, drained = 0;
    for (; frames < 6000 && scrolled < SCROLL && player_task->life > 0 && bossroom_slot == 4; frames++) {
        frame_step();
        scrolled += shaft->floats[GUARDIAN4_SHAFT_FLOAT_STEP];
        lowest = std::max(lowest, player_task->y);
        if (player_task->y > DRAIN && drained++ == 0)
            ADD_FAILURE() << "frame " << frames << " of the scroll: the player at (" << player_task->x << ", "
                          << player_task->y << ") sank past the drain line";
        if (shaft->ptrs[GUARDIAN4_SHAFT_PTR_HAZARD])
            drained++;
    }
    std::printf("  put at x %.0f: %.0f px scrolled in %d frames, lowest top %.1f, %d frames drained, life %d\n",
                double(x), double(scrolled), frames, double(lowest), drained, player_task->life);
    EXPECT_GE(scrolled, SCROLL) << "the shaft scrolled";
    EXPECT_EQ(drained, 0);
}

// By each wall, under a shelf's middle, in the gap between the shelves.
INSTANTIATE_TEST_SUITE_P(, Guardian4ScrollTest, ::testing::Values(32.0f, 150.0f, 300.0f, 566.0f));

// ---- by keys ----

// The key-driven fighter from the gate, as hall room 4's fight has it: with
// clumsy hands, 0.3 s late, when a seed is given.
struct KeysFight {
    HallFighter h;
    ClumsyHands hands;
    explicit KeysFight(int seed) : hands(uint32_t(std::max(seed, 0)))
    {
        if (seed >= 0) {
            h.set_reaction(18);
            h.hands = &hands;
        }
    }
};

struct Guardian4TentacleTest : Guardian4FootingTest, ::testing::WithParamInterface<uint32_t> {};

// The four tentacles stand on the floor; a blow of a standing swing sinks one
// for ten seconds. A slow player with clumsy hands, steered by what the screen
// shows, downs all four before the first it struck grows out again: the fight
// with the eye begins, and no tentacle came back in between.
TEST_P(Guardian4TentacleTest, TheFourFallTogetherToAClumsyPlayer)
{
    // The frames a player may take: half a minute.
    constexpr int LIMIT = 1800;
    ASSERT_TRUE(enter_from_hall(4, LIFE));
    KeysFight k{int(GetParam())};
    ASSERT_TRUE(k.h.take_over(4));
    int frames = 0, grown = 0, standing = 0, blows = 0;
    const Task* b = nullptr;
    int last_down = 0;
    for (; frames < LIMIT && k.h.fighting(); frames++) {
        k.h.keys();
        frame_step();
        b = guardian4_running_body();
        if (b && b->state == GUARDIAN4_WAITING)
            break;
        // Each tentacle's blow as the player stood or jumped, and each that grew
        // out again.
        int down = 0;
        for (int i = 0; i < task_capacity; i++) {
            const Task& t = task_pool[i];
            down += t.active && t.create_fn == guardian4_tentacle_create && !guardian4_tentacle_out(t);
        }
        if (down > last_down) {
            blows += down - last_down;
            standing += player_task->state == PLAYER_GROUND ? down - last_down : 0;
        }
        if (down < last_down)
            grown++;
        last_down = down;
    }
    std::printf("  seed %u: %d frames, %d tentacles downed (%d standing), %d grown back, life %d\n", GetParam(),
                frames, blows, standing, grown, player_task ? player_task->life : 0);
    ASSERT_TRUE(b && b->state == GUARDIAN4_WAITING) << "the eye's fight never began in " << frames << " frames";
    EXPECT_EQ(grown, 0) << "a tentacle grew out before the fourth fell";
}

INSTANTIATE_TEST_SUITE_P(, Guardian4TentacleTest, ::testing::Values(1u, 2u, 3u));

// The eye is struck where the demo page says: from the floor right of it, by
// a jump, the blade's tip in the eyeball. Each of the first blows of the
// fighter (its own reaction and hands) lands so.
TEST_F(Guardian4FootingTest, TheEyeIsStruckByAJumpFromTheFloorRightOfIt)
{
    constexpr int BLOWS = 3, LIMIT = 6000;
    const float floor_top = DEMO_GUARDIAN4_FLOOR_TOP - float(PLAYER_HEIGHT);
    ASSERT_TRUE(enter_from_hall(4, LIFE));
    KeysFight k(-1);
    HallFighter& h = k.h;
    ASSERT_TRUE(h.take_over(4));
    int blows = 0, frames = 0;
    int32_t life = -1;
    float stood = 0.0f;
    for (; frames < LIMIT && blows < BLOWS && h.fighting(); frames++) {
        h.keys();
        frame_step();
        const Task* b = guardian4_running_body();
        const Task* p = player_task;
        if (!b || !p)
            continue;
        if (p->state == PLAYER_GROUND)
            stood = p->y;
        if (b->state >= GUARDIAN4_DEFEAT || b->state == GUARDIAN4_SETTLING || b->state == GUARDIAN4_RISING)
            continue;
        if (life >= 0 && b->life < life) {
            blows++;
            float ex = 0.0f, ey = 0.0f;
            guardian4_eye_at(ex, ey);
            std::printf("  blow %d at frame %d: the player at (%.0f, %.0f), %s, from a stand at top %.1f; the eye "
                        "at (%.0f, %.0f)\n",
                        blows, frames, double(p->x), double(p->y), p->state == PLAYER_GROUND ? "standing" : "in the air",
                        double(stood), double(ex), double(ey));
            EXPECT_NE(p->state, PLAYER_GROUND) << "blow " << blows;
            EXPECT_NEAR(stood, floor_top, 0.5f) << "blow " << blows << " was jumped from the floor";
            EXPECT_GT(p->x + float(PLAYER_WIDTH) / 2.0f, ex) << "blow " << blows << " from the right of the eye";
        }
        life = b->life;
    }
    EXPECT_EQ(blows, BLOWS) << "in " << frames << " frames";
}

}  // namespace
