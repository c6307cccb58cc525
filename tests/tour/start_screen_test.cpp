// The start screen as a new game shows it: the leucrocota walks the ledge over
// the floor where the screen's items lie, and the rising panel tops out beside
// that ledge. Whenever the two meet, the creature must turn at the ledge's end
// and never come down to a player taking the items.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/leucrocota.h"
#include "creatures/pattern.h"
#include "gimmicks/moving_panel.h"
#include "support/demo/world.h"
#include "support/game_run.h"
#include "support/on_foot.h"
#include "world/coll.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

struct StartScreenTest : GameRunTest, OnFoot {};

constexpr float SCREEN_X = 640.0f;  // the start screen is the courtyard's second screen across
constexpr float LEDGE_TOP = float(DEMO_START_LEDGE_Y);
constexpr float FEET_X = 10.0f, FEET_H = 20.0f;  // the leucrocota's walking box
constexpr int WATCH_FRAMES = 30 * 60;

// The screen x where the ledge's top ends on its left: the first open cell
// met walking left along its top row from its right end.
float ledge_left_end()
{
    float x = 550.0f;
    while (x > 0.0f && coll_cell_at(x, LEDGE_TOP + 5.0f) >= COLL_TERRAIN_BIT)
        x -= 10.0f;
    return x + 10.0f;
}

// A new game's player among the floor's items under the ledge, the panel
// resting at the ledge's height and the leucrocota at the ledge's left end
// walking toward it: for half a minute it keeps to the ledge, and the player
// stands there untouched.
TEST_F(StartScreenTest, TheLeucrocotaTurnsAtTheLedgesEndWhereThePanelRests)
{
    boot_to_play();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(cur_field, 1);
    ASSERT_EQ(cur_room, 2);
    ASSERT_EQ(cur_screen, 1);
    walk_to(SCREEN_X + 440.0f);
    const int32_t life = player_task->life;
    Task* panel = running(gim_moving_panel_update);
    ASSERT_NE(panel, nullptr);
    ASSERT_LT(run_until([&] { return panel->y <= LEDGE_TOP + 0.5f; }, 1200), 1200) << "the panel never rose";
    Task* leucrocota = made_by(leucrocota_create);
    ASSERT_NE(leucrocota, nullptr);
    ASSERT_EQ(leucrocota->y + FEET_H, LEDGE_TOP) << "not on the ledge";
    if (creature_facing_right(leucrocota))
        creature_turn(leucrocota);
    leucrocota->x = leucrocota->draw_x + ledge_left_end() - FEET_X + 2.0f;
    leucrocota->state = LEUCROCOTA_WALKING;

    float lowest = leucrocota->y;
    for (int f = 0; f < WATCH_FRAMES && leucrocota->active; f++) {
        step();
        if (leucrocota->y > lowest)
            lowest = leucrocota->y;
    }
    EXPECT_LE(lowest + FEET_H, LEDGE_TOP + 1.0f) << "the leucrocota left the ledge, down to " << lowest + FEET_H;
    EXPECT_EQ(player_task->life, life) << "the player was struck under the ledge";
}

}  // namespace
