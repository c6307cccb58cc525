// The timed trapdoor block: the real player's feet on its top trigger it (14
// pixels to a side still do, 15 do not); it opens after its delay over four
// pictures of three frames each, lets the player fall through its forced-empty
// cells, closes and re-arms; in its flag mode it opens on the update after the
// flag is set and re-arms only once the flag is clear, making its dust cloud
// only the first time.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/timed_block.h"
#include "gimmicks_env.h"
#include "world/coll.h"

namespace {

constexpr uint16_t DOOR_FLAG = 130;

struct TimedBlockTest : GimmickTest {
    // A floor at row 46 (y 460) and, from column 28, a ledge in rows 34 and 35
    // that the block's own cells (columns 30 to 33) replace in the middle.
    void room()
    {
        bench.show_room(R"(
............................##..####............................
............................##..####............................
............................................................
............................................................
............................................................
............................................................
............................................................
............................................................
............................................................
............................................................
............................................................
............................................................
################################################################
)", gimmick_cells, 0, 34);
    }
    Task* trapdoor(int32_t mode, int32_t delay_or_flag, int32_t open_frames)
    {
        return bench.place({.type = 48, .params = {mode, delay_or_flag, open_frames, 200, 0}, .x = 300, .y = 340});
    }
    int sounds_17() const
    {
        int n = 0;
        for (int id : bench.sound_ids())
            n += id == TIMED_BLOCK_SOUND;
        return n;
    }
    // The trapdoor's picture among the frame's draws.
    const BenchDraw* door_draw() const
    {
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png")
                return &d;
        return nullptr;
    }
    static bool solid_at(float x, float y) { return (coll_cell_at(x, y) & 0x80) && coll_cell_at(x, y) != 127; }
};

TEST_F(TimedBlockTest, FeetOnItsTopWithin14PixelsOfItsXTriggerIt)
{
    for (float dx : {-14.0f, 14.0f, -15.0f, 15.0f, 0.0f}) {
        SCOPED_TRACE(dx);
        restart();
        room();
        Task* t = trapdoor(0, 1000, 10);
        ASSERT_NE(t, nullptr);
        Task* p = rider(300 + dx, 250);
        ASSERT_NE(until_standing(p), -1);
        bench.step(2);
        EXPECT_EQ(p->base_y, 292.0f) << "standing on the block";
        EXPECT_EQ(t->state, dx > -15.0f && dx < 15.0f ? TIMED_BLOCK_TRIGGERED : TIMED_BLOCK_ARMED);
    }
}

TEST_F(TimedBlockTest, ItOpensAfterItsDelayDropsThePlayerClosesAndReArms)
{
    room();
    Task* t = trapdoor(0, 3, 20);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(solid_at(310, 345)) << "no cells before its first update";
    Task* p = rider(300, 250);
    ASSERT_NE(until_standing(p), -1);
    EXPECT_TRUE(solid_at(310, 345));
    ASSERT_EQ(t->state, TIMED_BLOCK_TRIGGERED);
    std::vector<int> pictures;
    int opened_at = 0, closed_at = 0;
    for (int n = 1; n <= 60 && !closed_at; n++) {
        bench.step();
        if (t->state >= TIMED_BLOCK_OPENING && !opened_at)
            opened_at = n;
        if (opened_at && pictures.size() < 10)
            pictures.push_back(t->anim_seq);
        if (t->state == TIMED_BLOCK_OPEN)
            EXPECT_FALSE(solid_at(310, 345)) << "frame " << n;
        // Closed in the update, re-armed by the trigger test of the same frame.
        if (opened_at && t->state == TIMED_BLOCK_ARMED)
            closed_at = n;
    }
    EXPECT_EQ(opened_at, 4) << "the delay count must exceed 3";
    EXPECT_EQ(pictures, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4}));
    // 9 frames of opening, 21 open, 12 of closing.
    EXPECT_EQ(closed_at, opened_at + 9 + 21 + 12);
    EXPECT_GT(p->base_y, 360.0f) << "fell through";
    EXPECT_TRUE(solid_at(310, 345));
    EXPECT_EQ(sounds_17(), 2) << "opening and closing";
    EXPECT_EQ(ObjectBench::made_by(fx_dust_cloud_create).size(), 1u);
}

TEST_F(TimedBlockTest, InFlagModeItOpensAfterTheFlagAndReArmsOnlyOnceItIsClear)
{
    restart_drawing();
    room();
    Task* t = trapdoor(1, DOOR_FLAG, 5);
    ASSERT_NE(t, nullptr);
    bench.step(3);
    EXPECT_EQ(t->state, TIMED_BLOCK_ARMED);
    ASSERT_NE(door_draw(), nullptr);
    std::vector<int> heights;  // of the picture drawn each frame, in tenths of a pixel
    auto cycle = [&] {
        game_flags[DOOR_FLAG] = 1;
        bench.step();
        EXPECT_EQ(t->state, TIMED_BLOCK_TRIGGERED);
        bench.step();
        EXPECT_EQ(t->state, TIMED_BLOCK_OPENING) << "the update after the flag";
        EXPECT_FALSE(solid_at(330, 345)) << "over the room's own cells";
        for (int n = 0; n < 40; n++) {
            bench.step();
            const BenchDraw* d = door_draw();
            if (heights.size() < 14 && d)
                heights.push_back(int(std::lround(10.0f * (d->quad(0)[2].y - d->quad(0)[0].y))));
        }
        EXPECT_EQ(t->state, TIMED_BLOCK_CLOSED) << "stays closed while the flag is set";
        EXPECT_TRUE(solid_at(330, 345));
        game_flags[DOOR_FLAG] = 0;
        bench.step();
        EXPECT_EQ(t->state, TIMED_BLOCK_ARMED);
    };
    cycle();
    // Pictures 1 (30 high) and 2..4 (60 high), then the 6 open frames.
    EXPECT_EQ(heights, (std::vector<int>{296, 296, 596, 596, 596, 596, 596, 596, 596, 596, 596, 596, 596, 596}));
    cycle();
    EXPECT_EQ(sounds_17(), 4);
    EXPECT_EQ(ObjectBench::made_by(fx_dust_cloud_create).size(), 1u) << "the cloud only at the first opening";
}

TEST_F(TimedBlockTest, AFlagNumberOutsideTheFlagsNeverOpensIt)
{
    room();
    for (int32_t flag : {-1, 4096, 65536 + int32_t(DOOR_FLAG)}) {
        SCOPED_TRACE(flag);
        game_flags[DOOR_FLAG] = 1;
        Task* t = bench.spawn(3, gim_timed_block_create, {.ints = {1, flag, 5, 0, 0}, .x = 300, .y = 340});
        ASSERT_NE(t, nullptr);
        bench.step(3);
        EXPECT_EQ(t->state, TIMED_BLOCK_ARMED);
    }
}

}  // namespace
