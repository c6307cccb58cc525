/*
 * Compares the global flag words, input lock, task range and slow-motion count with their values
 * in free play. Each check is a non-fatal expectation, so one call reports every leftover, and the
 * masks leave unrelated bits out of the comparison.
 */
#include "support/play_free.h"

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "events/fieldctl.h"
#include "events/popup.h"
#include "guardians/bossroom.h"
#include "input/bindings.h"

void expect_play_free(uint32_t warp_bar)
{
    EXPECT_EQ(flag_words[0] & (FIELDCTL_FW0_HELD | FIELDCTL_FW0_MENU_OPEN | FIELDCTL_FW0_ACTIONS_OFF |
                               FIELDCTL_FW0_WORLD_PAUSED | FIELDCTL_FW0_EDGES_OFF | FIELDCTL_FW0_WARP_SCREEN |
                               FIELDCTL_FW0_WARP_POSE | POPUP_FW0_EVENT_HELD | POPUP_FW0_TALK_STARTING),
              0u);
    EXPECT_EQ(flag_words[1] & (FIELDCTL_FW1_ITEM_WINDOW | FIELDCTL_FW1_PLAYER_HELD | FIELDCTL_FW1_GUARDIAN_ROOM |
                               FIELDCTL_FW1_TALK | POPUP_FW1_ITEM_WINDOW_OPEN),
              0u);
    // The masked bit is not shifted down, so a caller expecting the bar passes the bit's own
    // value, not 1.
    EXPECT_EQ(flag_words[1] & BOSSROOM_FW1_STRIKE, warp_bar);
    EXPECT_EQ(flag_words[2] & (FIELDCTL_FW2_SCRIPTED | FIELDCTL_FW2_PASSAGE | POPUP_FW2_HOLD | 0x80000u | 0x800u), 0u);
    EXPECT_EQ(flag_words[3] & (uint32_t(FIELDCTL_FW3_ENTRANCE) | uint32_t(POPUP_FW3_ITEM_ACTION) | 0x40000u | 0x800u),
              0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(task_run_first, 0);
    EXPECT_EQ(task_run_end, 26);
    EXPECT_EQ(game_slow_motion_count, 0);
}
