// The player object: what its creation sets up (flags and their messages, the
// watcher, overlay and effect tasks with their arguments, the tints of text 4,
// the instant-scroll bit of the options), its destruction, and the small
// routines other objects call: life, the lock item's state, conversations and
// pushes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "save/options.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "effects/fx.h"
#include "events/popup.h"
#include "events/talk.h"
#include "input/bindings.h"
#include "player/player.h"
#include "screens/exstage.h"
#include "screens/hud.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "support/text_writer.h"
#include "world/flags.h"

namespace {

// Adds texts and a small message log of its own to the player's room. The log arrays belong to the
// fixture, so they last as long as the test whose globals point at them.
struct PlayerObjectTest : PlayerRoomTest {
    uint16_t log_ids[8] = {};
    int32_t log_times[8] = {};
    int32_t log_lines[8] = {};

    // Text 4 with the tint lines, text 6 naming the messages of flags 842 and 824.
    void use_texts()
    {
        // The list is filled up to 204 entries because the tints are read from entries 202 and
        // 203; the plain ones before them only hold the places.
        std::vector<TextCodes> menu(204, text_ascii_codes("x"));
        menu[202] = text_number_list({10, 20, 30});
        menu[203] = text_number_list({5, 6});  // too short: the third value is 0
        std::vector<TextCodes> texts(7);
        texts[4] = text_join_lines(menu);
        texts[6] = text_join_lines({text_number_list({842, 7001}), text_number_list({824, 7002}), {}});
        use_base_texts(texts);
        message_log_ids = log_ids;
        message_log_times = log_times;
        message_log_lines = log_lines;
        // The capacity has to match the length of the three arrays, as the log is written straight
        // into them.
        message_log_capacity = 8;
    }
};

TEST_F(PlayerObjectTest, CreationSetsItsFlagsTasksTintsAndFields)
{
    // The texts and the option byte must be in place before the spawn, since creation itself reads
    // the tints, logs the messages and copies the option into the flag word.
    use_texts();
    options_fw0_bit15 = 1;
    Task* p = spawn(120, 300);
    ASSERT_NE(p, nullptr);

    EXPECT_EQ(player_task, p);
    EXPECT_EQ(player_ref, p);
    EXPECT_EQ(player_ref_valid, 1);
    // Life and maximum are separate values: the task starts at 32 while player_max_life is 1, and
    // the HUD below is handed the 32.
    EXPECT_EQ(p->life, 32);
    EXPECT_EQ(player_max_life, 1);
    EXPECT_EQ(p->x, 120.0f);
    EXPECT_EQ(p->y, 300.0f);
    EXPECT_EQ(p->state, PLAYER_FALLING);
    EXPECT_EQ(p->ints[0], 0) << "the arguments are cleared";
    EXPECT_EQ(p->floats[0], 0.0f);
    EXPECT_EQ(p->floats[5], 1.0f);
    // This is the distance the walking tests see the player cover in one frame on plain ground.
    EXPECT_EQ(p->floats[6], 2.4f);
    // The scale for gravity and movement starts at its dry value; water lowers it to 0.5.
    EXPECT_EQ(p->floats[8], 1.0f);
    // The value is not fixed, so only its range is checked: from 30 up to but not including 210.
    EXPECT_GE(p->work[12], 30);
    EXPECT_LT(p->work[12], 210);
    EXPECT_EQ(p->update_fn, player_update);
    EXPECT_EQ(p->destroy_fn, player_destroy);
    EXPECT_EQ(p->view, 2);
    EXPECT_EQ(player_state.last_contact_dir, PLAYER_NO_CONTACT);
    EXPECT_EQ(player_state.prev_y, 300.0f);
    // 120 is the whole spawn x, the same as a step from 0 would give, so it is no real movement
    // yet.
    EXPECT_EQ(player_state.last_dx, 120.0f) << "until the first update";
    EXPECT_NE(player_state.anim_body, nullptr);
    EXPECT_NE(player_state.anim_weapon_extra, nullptr);

    EXPECT_EQ(game_flags[842], 1);
    EXPECT_EQ(game_flags[824], 1);
    // The order of the log is checked too: flag 842's message comes before flag 824's.
    ASSERT_EQ(message_log_count, 2);
    EXPECT_EQ(log_ids[0], 7001);
    EXPECT_EQ(log_ids[1], 7002);
    EXPECT_TRUE(flag_words[0] & FW0_INSTANT_SCROLL);

    // The special tint has only two numbers in its text, so its third value must come out as 0 and
    // not as something left over.
    const uint16_t normal[3] = {10, 20, 30}, special[3] = {5, 6, 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(player_state.tint_normal[i], normal[i]);
        EXPECT_EQ(player_state.tint_special[i], special[i]);
    }

    Task* watcher = task_made_by(popup_watcher_create);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->list, 15);
    Task* end = task_made_by(exstage_end_watcher_create);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->list, 0);
    Task* hud = task_made_by(hud_create);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->list, 59);
    EXPECT_EQ(hud->ptrs[0], p);
    EXPECT_EQ(hud->ints[0], 32);
    Task* overlay = task_made_by(fx_child_overlay_create);
    ASSERT_NE(overlay, nullptr);
    // The link goes both ways: the player keeps the overlay in ptrs[1], and the overlay has the
    // player in ptrs[0].
    EXPECT_EQ(p->ptrs[1], overlay);
    EXPECT_EQ(overlay->list, PLAYER_LIST + 1);
    EXPECT_EQ(overlay->ptrs[0], p);
    const int32_t ints[6] = {0, 5, 60, 2, 2, 0};
    const float floats[6] = {19, 28, 1, 1, 255, 255};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(overlay->ints[i], ints[i]) << i;
        EXPECT_EQ(overlay->floats[i], floats[i]) << i;
    }
}

TEST_F(PlayerObjectTest, ARestoredGameSetsTheFlagsWithoutLoggingThem)
{
    use_texts();
    // The flag has to be up before the spawn, because creation decides there whether to log. Both
    // game flags are still set; only their messages are held back.
    flag_words[1] |= FW1_RESTORING;
    spawn(0, 0);
    EXPECT_EQ(game_flags[842], 1);
    EXPECT_EQ(game_flags[824], 1);
    EXPECT_EQ(message_log_count, 0);
    EXPECT_FALSE(flag_words[0] & FW0_INSTANT_SCROLL) << "the option byte is clear";
}

TEST_F(PlayerObjectTest, DestructionFreesItsAnimationsAndLiftsTheLocks)
{
    Task* p = spawn(0, 0);
    // The extra bit 0x1 stands for the rest of the word: destruction must clear the item action's
    // bit and leave the others as they were.
    flag_words[3] |= FW3_ITEM_ACTION | 0x1;
    // Zero is the opposite of the expected result, -1, which has all bits set, so the check cannot
    // pass by an old value.
    input_lock_mask = 0;
    player_destroy(p);
    EXPECT_EQ(player_state.anim_body, nullptr);
    EXPECT_EQ(player_state.anim_weapon, nullptr);
    EXPECT_EQ(flag_words[3], 0x1u);
    EXPECT_EQ(input_lock_mask, -1);
    // A non-null player_task is therefore no sign that the player still has its animations.
    EXPECT_EQ(player_task, p) << "the pointers stay";
}

TEST_F(PlayerObjectTest, LifeReadsZeroBelowOne)
{
    // This has to come before the spawn, as it covers the case where no player exists.
    EXPECT_EQ(player_life(), 0) << "no player";
    Task* p = spawn(0, 0);
    for (auto [life, read] : {std::pair{-5, 0}, {0, 0}, {7, 7}}) {
        p->life = life;
        EXPECT_EQ(player_life(), read) << life;
    }
}

TEST_F(PlayerObjectTest, TheLockItemStateStartsOnlyFromPlainStanding)
{
    Task* p = spawn(0, 0);
    // Each refused case breaks just one condition. In the air the player owns three of the item
    // and is not swinging, so the state alone refuses.
    const struct {
        const char* what;
        int32_t state;
        uint8_t attack_kind;
        int16_t item105;
        bool starts;
    } cases[] = {
        {"standing with an item 105", PLAYER_GROUND, 0, 1, true},
        {"swinging", PLAYER_GROUND, 1, 1, false},
        {"no item 105", PLAYER_GROUND, 0, 0, false},
        {"in the air", PLAYER_AIR, 0, 3, false},
    };
    for (const auto& c : cases) {
        // The cases share one player, and a start changes state, pose and key, so all of them are
        // set anew each time.
        p->state = c.state;
        p->anim_seq = POSE_STAND;
        player_state.attack_kind = c.attack_kind;
        // Any value but 0 would do: a start resets the key to 0, and a refusal must leave the 3
        // alone.
        player_state.pose_key = 3;
        own(ITEM_LIFE, c.item105);
        EXPECT_EQ(player_begin_state12(), c.starts) << c.what;
        EXPECT_EQ(p->state, c.starts ? PLAYER_LOCK_ITEM : c.state) << c.what;
        EXPECT_EQ(p->anim_seq, c.starts ? POSE_KEY_ITEM : POSE_STAND) << c.what;
        EXPECT_EQ(player_state.pose_key, c.starts ? 0 : 3) << c.what;
    }
}

TEST_F(PlayerObjectTest, ConversationsOpenUnlessThePlayerIsHeld)
{
    spawn(0, 0);
    // Each flag is tried alone, so either one is enough to refuse the conversation.
    for (uint32_t held : {uint32_t(FW0_SCROLL_HELD), uint32_t(FW0_TALK_REFUSED)}) {
        flag_words[0] = held;
        // The 9 stands for the result of an earlier conversation. A refused call clears it too, so
        // a caller does not read an old answer.
        talk_result = 9;
        EXPECT_FALSE(player_start_talk(1, 2, 3, 1, 2, 3, 4, 5, 6));
        EXPECT_EQ(talk_result, 0);
        EXPECT_EQ(task_pending_flag, 0) << "the run window stays";
        EXPECT_EQ(task_made_by(talk_create), nullptr);
    }
    // The loop leaves its last flag set, which would refuse this call as well. Starting from 0
    // also lets the next check compare the whole word.
    flag_words[0] = 0;
    EXPECT_TRUE(player_start_talk(41, 2, 3, 1.5f, 2, 3, 4, 5, 6.5f));
    EXPECT_EQ(flag_words[0], FW0_TALK | uint32_t(FW0_BACKDROP_CAPTURE));
    EXPECT_EQ(task_pending_flag, 1);
    // The run window starts at list 26, the list the talk task is put on, so the conversation lies
    // inside it.
    EXPECT_EQ(task_pending_first, 26);
    EXPECT_EQ(task_pending_end, 51);
    Task* talk = task_made_by(talk_create);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->list, 26);
    EXPECT_EQ(talk->ints[0], 41);
    // The first and last of the six floats are checked, and their fractions show that they arrive
    // in order and are not cut to whole numbers.
    EXPECT_EQ(talk->floats[0], 1.5f);
    EXPECT_EQ(talk->floats[5], 6.5f);
}

TEST_F(PlayerObjectTest, PushesOfOneFrameMoveThePlayerOnlyInThatFrame)
{
    room.draw(std::string(64, '#').c_str(), {}, 0, 40);
    Task* p = spawn(100, 352);
    // Two frames let the player settle on the floor, so that the changes in x measured later come
    // from the pushes alone.
    frame_step(2);
    ASSERT_EQ(p->state, PLAYER_GROUND);
    const float x0 = p->x;
    // Pushes add up within a frame: two of 1.5 move the player by 3.0, where overwriting would
    // give only 1.5.
    player_add_push(1.5f, 0);
    player_add_push(1.5f, 0);
    frame_step();
    EXPECT_EQ(p->x, x0 + 3.0f);
    // A second frame without new pushes must not move the player again, so the sum has to be
    // cleared once it is used.
    frame_step();
    EXPECT_EQ(p->x, x0 + 3.0f);
    EXPECT_EQ(player_state.push_x, 0.0f);
}

}  // namespace
