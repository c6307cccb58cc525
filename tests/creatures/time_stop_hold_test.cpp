// A creature under a running time stop: its update waits while its post-update
// and after-hit go on (the pause word holds the time-stop bit alone), so it is
// struck down while time stands and fades only once time runs again.
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "creatures/leucrocota.h"
#include "creatures_env.h"
#include "effects/time_stop.h"

namespace {

struct TimeStopHoldTest : CreatureTest {};

TEST_F(TimeStopHoldTest, AHeldCreatureIsStruckDownAndFadesOnlyOnceTimeRunsAgain)
{
    Task* player = bench.player_stand_in();
    player->life = 10;
    // Life 3, walking left at strength 5.
    Task* c = bench.place({.type = 89, .params = {0, 3, 5, 3, 4, 9}, .x = 300, .y = 420});
    ASSERT_NE(c, nullptr);
    bench.step(2);
    Task* stop = bench.create(1, fx_time_stop_create, {.ints = {40}});
    ASSERT_NE(stop, nullptr);
    const float x = c->x;
    bench.step(5);
    EXPECT_EQ(c->x, x) << "its update waits";
    EXPECT_EQ(flag_words[3] & 0x100u, 0u) << "the other freeze is left alone";

    bench.sounds.clear();
    weapon(c->x + 5, c->y + 10, 50, 10, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(c->life, 2);
    EXPECT_GT(colour(c)[0], 0) << "it flashes";
    weapon(c->x + 5, c->y + 10, 50, 10, 5);
    bench.step();
    weapons_away();
    EXPECT_EQ(c->state, LEUCROCOTA_DYING);
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{21, 21}));
    bench.step(20);
    EXPECT_EQ(colour(c)[3], 255) << "the fade waits";
    EXPECT_EQ(c->x, x);

    bench.step(40 - 27);  // the time stop's last counted frame
    EXPECT_FALSE(flag_words[0] & TIME_STOP_FW0_STOPPED);
    EXPECT_EQ(task_pause_bits, 0u);
    const int fade = frames_until_end(c);
    EXPECT_GT(fade, 0) << "it fades and ends once time runs";
}

}  // namespace
