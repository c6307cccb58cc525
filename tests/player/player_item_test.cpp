// Sub-weapon fire and item use: the live limits and ammunition of kinds 8..15,
// where each kind is thrown from, the refill of kind 15, the shield toggle, the
// probe of item 19 and the use-items with their raised icon.
#include <gtest/gtest.h>

#include "audio/se.h"

#include "core/task.h"
#include "effects/subweapon.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_item.h"
#include "player/shield.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "guardians/bossroom.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/slot.h"
#include "render/texture.h"

namespace {

// Indexed by kind - 8. The tests use it to find and count the projectiles of one kind, and fire()
// walks the whole table to remove those left over from an earlier throw.
void (*const creators[8])(Task*) = {subweapon_k8_create,  subweapon_k9_create,  subweapon_k10_create,
                                    subweapon_k11_create, subweapon_k12_create, subweapon_k13_create,
                                    subweapon_k14_create, subweapon_k15_create};

// Most tests here prepare a press with press() or fire(), then call a single player routine
// directly and read what it changed in the globals and the task pool. The player is marked idle
// while the input frames run, so its own update does not act on the press first. The shield test
// and the end of the item 25 test instead let whole frames run, because they check the update
// itself.
struct PlayerItemTest : PlayerRoomTest {
    Task* p = nullptr;

    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        ASSERT_TRUE(slot_alloc_arrays());
        // Only the size is needed, as the divisor for the icons' texture coordinates, so the
        // texture pointer stays null.
        system_textures[0] = TextureRecord{nullptr, 1024, 512};
        p = stand_at(200);
    }
    // A frame with the actions pressed in which the player itself does nothing,
    // so that a test can run one routine on the press.
    void TearDown() override
    {
        // The texture table is global and would carry the made-up size into later tests.
        system_textures[0] = TextureRecord{};
        PlayerRoomTest::TearDown();
    }
    // Icon n is cell n - 1 of a grid of 16 x 20 cells from (478, 288) on system
    // texture 0, ten to a row, drawn 15.6 x 19.6 inside a 0.4-texel inset.
    static void expect_icon_cell(const Task* icon, int n)
    {
        // Icons count from 1, so n - 1 gives column and row. Icon 7 starts at (574, 288); icon 18
        // is in the second row at (590, 308), which makes its u_left 590.4 / 1024.
        const float left = float(478 + 16 * ((n - 1) % 10)), top = float(288 + 20 * ((n - 1) / 10));
        EXPECT_FLOAT_EQ(icon->sprite.u_left, (left + 0.4f) / 1024.0f);
        EXPECT_FLOAT_EQ(icon->sprite.v_top, (top + 0.4f) / 512.0f);
        EXPECT_FLOAT_EQ(icon->sprite.u_right, (left + 15.6f) / 1024.0f);
        EXPECT_FLOAT_EQ(icon->sprite.v_bottom, (top + 19.6f) / 512.0f);
        EXPECT_FLOAT_EQ(icon->sprite.width, 15.6f);
        EXPECT_FLOAT_EQ(icon->sprite.height, 19.6f);
    }
    void press(std::initializer_list<int> actions)
    {
        flag_words[3] |= FW3_PLAYER_IDLE;
        // A frame with nothing held comes first, so that the action counts as newly pressed even
        // when the previous case held it too.
        input_script_hold({});
        input_script_hold(actions);
        // The idle mark must be off again before the test calls its routine.
        flag_words[3] &= ~FW3_PLAYER_IDLE;
    }
    // Action 2 with the sub-weapon selected and the live count given.
    void fire(int kind, int live, std::initializer_list<int> also = {})
    {
        std::vector<int> actions = {ACTION_SUB_WEAPON};
        actions.insert(actions.end(), also.begin(), also.end());
        flag_words[3] |= FW3_PLAYER_IDLE;
        // One released frame and one frame with the actions, for the same reason as in press().
        input_script_play({{1, {}}, {1, actions}});
        flag_words[3] &= ~FW3_PLAYER_IDLE;
        // The projectiles of an earlier press go first, so the count is the test's.
        for (TaskFn creator : creators)
            while (Task* t = task_made_by(creator))
                task_kill_with_destroy(t);
        // The count is written after the leftovers are destroyed, so their removal cannot change
        // it. The array starts at the first kind, so kind 8 is entry 0.
        subweapon_live_counts[kind - SUBWEAPON_FIRST_KIND] = int8_t(live);
        equipment[EQUIP_SLOT_SUB_WEAPON] = uint8_t(kind);
        // A pose left from an earlier throw would block this one.
        player_state.item_pose = 0;
        // Set beforehand so that a refusal can be seen to clear it.
        flag_words[4] |= FW4_ITEM_BUTTON;
        player_fire_subweapon(p);
    }
};

TEST_F(PlayerItemTest, EachKindFiresBelowItsLiveLimitAndTakesOneAmmunition)
{
    const struct {
        // Each kind is tried one below its limit and at it. Kind 8 with 2 live throws and ends at
        // 3; with 3 live it refuses and stays at 3. That is why the live count afterwards equals
        // the limit in both runs.
        int kind, limit, ammo;
    } kinds[] = {{8, 3, 107}, {9, 2, 108}, {10, 2, 109}, {11, 2, 110},
                 {12, 1, 111}, {13, 1, 112}, {14, 3, 113}, {15, 1, 116}};
    for (const auto& k : kinds) {
        for (bool at_limit : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << k.kind << (at_limit ? " at its limit" : " below it"));
            own(k.ammo, 5);
            // Reset for each run because an accepted throw sets it to 4 and a refusal must leave
            // it at 0.
            p->ints[30] = 0;
            fire(k.kind, at_limit ? k.limit : k.limit - 1);
            EXPECT_EQ(counts[k.ammo], at_limit ? 5 : 4);
            EXPECT_EQ(subweapon_live_count(k.kind, -1), k.limit) << "a throw counts itself";
            EXPECT_EQ(tasks_made_by(creators[k.kind - 8]), at_limit ? 0 : 1);
            EXPECT_EQ(player_state.item_pose, at_limit ? 0 : k.kind);
            EXPECT_EQ(p->ints[30], at_limit ? 0 : 4);
            EXPECT_EQ((flag_words[4] & FW4_ITEM_BUTTON) != 0, !at_limit) << "a refusal frees the button";
        }
    }
    // No ammunition: nothing, whatever the count.
    own(107, 0);
    fire(8, 0);
    EXPECT_EQ(tasks_made_by(subweapon_k8_create), 0);
    EXPECT_EQ(subweapon_live_count(8, -1), 0);
    EXPECT_EQ(player_state.item_pose, 0);
    // The second argument is returned for a kind outside 8 to 15, so -1 cannot be mistaken for a
    // count.
    EXPECT_EQ(subweapon_live_count(16, -1), -1) << "other kinds give the default";
}

TEST_F(PlayerItemTest, EachKindIsThrownFromItsOwnPointWithItsDirection)
{
    const struct {
        int kind;
        uint8_t facing;
        bool down;
        float dx, dy;
        int32_t arg;
    } cases[] = {
        {8, PLAYER_RIGHT, false, 40, 20, 1},  {8, PLAYER_LEFT, false, 0, 20, 0},
        {9, PLAYER_RIGHT, false, 40, 30, 1},  {10, PLAYER_LEFT, false, 20, 40, 0},
        {11, PLAYER_RIGHT, false, 20, -10, 1}, {12, PLAYER_LEFT, false, 0, 20, 0},
        {12, PLAYER_RIGHT, true, 40, 20, 3},  {13, PLAYER_RIGHT, false, 40, 20, 1},
        {14, PLAYER_RIGHT, false, 0, 10, 0},  {14, PLAYER_LEFT, false, 40, 10, 1},
        {15, PLAYER_RIGHT, false, 35, 20, 1}, {15, PLAYER_LEFT, false, 5, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " facing " << int(c.facing) << (c.down ? " down" : ""));
        // Kinds 8 to 14 use items 107 to 113, so adding 99 finds the ammunition. Kind 15 breaks
        // the pattern with item 116.
        own(c.kind == 15 ? 116 : c.kind + 99, 1);
        player_state.facing = c.facing;
        if (c.down)
            fire(c.kind, 0, {ACTION_DOWN});
        else
            fire(c.kind, 0);
        Task* t = task_made_by(creators[c.kind - 8]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->list, 10);
        // Room coordinates, as the player's own position.
        EXPECT_EQ(t->x, p->base_x + c.dx);
        EXPECT_EQ(t->y, p->base_y + c.dy);
        EXPECT_EQ(t->ints[0], c.arg);
    }
}

TEST_F(PlayerItemTest, KindFifteenWithoutAmmunitionStartsTheRefillOnce)
{
    const struct {
        const char* what;
        int16_t refills;
        bool running;
        int started;
    } cases[] = {
        {"item 114 owned", 1, false, 1},
        {"no item 114", 0, false, 0},
        {"a refill already runs", 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {  // the last case's refill task still runs: start afresh
            TearDown();
            SetUp();
        }
        own(116, 0);
        own(114, c.refills);
        if (c.running)
            flag_words[1] |= FW1_REFILL_RUNS;
        else
            flag_words[1] &= ~FW1_REFILL_RUNS;
        fire(15, 0);
        EXPECT_EQ(tasks_made_by(world_item_use_create), c.started);
        EXPECT_EQ(tasks_made_by(subweapon_k15_create), 0);
        EXPECT_EQ(player_state.item_pose, 0);
        // Starting the refill does not itself take item 114 from the inventory.
        EXPECT_EQ(counts[114], c.refills);
    }
}

TEST_F(PlayerItemTest, NothingFiresDuringASwingAnItemActionOrAnItemPose)
{
    own(107, 5);
    const struct {
        const char* what;
        uint8_t attack, action, pose;
    } cases[] = {{"a swing", 1, 0, 0}, {"an item action", 0, 2, 0}, {"an item pose", 0, 0, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        press({ACTION_SUB_WEAPON});
        equipment[EQUIP_SLOT_SUB_WEAPON] = 8;
        // The blocking state is written after the press has run its frames, so those frames cannot
        // alter it before the call.
        player_state.attack_kind = c.attack;
        player_state.item_action = c.action;
        player_state.item_pose = c.pose;
        player_fire_subweapon(p);
        EXPECT_EQ(counts[107], 5);
        EXPECT_EQ(player_state.item_pose, c.pose);
    }
    // player_state is a global, so the invented swing and pose are wiped before another test can
    // meet them.
    player_state = PlayerState{};
}

TEST_F(PlayerItemTest, NoSelectionFiresNothing)
{
    press({ACTION_SUB_WEAPON});
    // 255 means that nothing is selected. The press is still handled far enough to free the item
    // button.
    equipment[EQUIP_SLOT_SUB_WEAPON] = 255;
    flag_words[4] |= FW4_ITEM_BUTTON;
    player_fire_subweapon(p);
    EXPECT_EQ(player_state.item_pose, 0);
    EXPECT_EQ(flag_words[4] & FW4_ITEM_BUTTON, 0u);
}

TEST_F(PlayerItemTest, TheProbeRegistersOneThinBoxOnItsSecondFrameAndEndsOnItsTenth)
{
    own(19);
    press({ACTION_SUB_WEAPON});
    equipment[EQUIP_SLOT_SUB_WEAPON] = 19;
    player_fire_subweapon(p);
    Task* probe = task_made_by(player_probe_create);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->list, PLAYER_LIST + 1);
    EXPECT_NE(flag_words[1] & FW1_SHIELD_UP, 0u);
    EXPECT_NE(flag_words[3] & FW3_ITEM_ACTION, 0u);
    EXPECT_EQ(player_state.item_action, 2);
    EXPECT_EQ(p->work[6], 15);
    EXPECT_EQ(p->work[11], 19);
    Task* icon = task_made_by(player_item_display_create);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->ints[0], 2);

    // The list may already hold boxes, so the checks count from here, and the probe's box is
    // expected at exactly this index.
    const int32_t before = hitbox_counts[HITBOX_PLAYER_ATTACK];
    // The update is called by hand instead of stepping frames, so each call is one frame of the
    // probe and nothing else can add a box in between.
    EXPECT_TRUE(probe->update_fn(probe));
    EXPECT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], before);
    EXPECT_TRUE(probe->update_fn(probe));
    ASSERT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], before + 1);
    const HitBox& b = hitbox_arrays[HITBOX_PLAYER_ATTACK][before];
    EXPECT_EQ(b.x, p->x + 19.0f);
    EXPECT_EQ(b.y, p->y);
    EXPECT_EQ(b.width, 2.0f);
    EXPECT_EQ(b.height, 48.0f);
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(b.attribute, 0x10000);
    EXPECT_EQ(b.owner, probe);
    EXPECT_NE(b.attack_id, 0);
    // Two calls have been made already. The loop counts the ones that return true, and the call
    // that returns false is not counted, hence the + 1 in the check for 10.
    int frames = 2;
    while (probe->update_fn(probe))
        frames++;
    EXPECT_EQ(frames + 1, 10);
    EXPECT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], before + 1);
    // Destroying the probe is what lowers the shield bit; the last update by itself does not
    // remove the task here.
    task_kill_with_destroy(probe);
    EXPECT_EQ(flag_words[1] & FW1_SHIELD_UP, 0u);

    // While a shield or probe is up, or an item is raised, a second use does nothing.
    flag_words[1] |= FW1_SHIELD_UP;
    press({ACTION_SUB_WEAPON});
    // The item action left by the first use is cleared, so that it is not what stops this second
    // try.
    player_state = PlayerState{};
    player_fire_subweapon(p);
    EXPECT_EQ(tasks_made_by(player_probe_create), 0);
}

TEST_F(PlayerItemTest, ActionTwoRaisesAndLowersTheSelectedShield)
{
    start_sounds({140});
    own(16);
    equipment[EQUIP_SLOT_SUB_WEAPON] = 16;
    // The press goes through whole frames here, so it is the player's own update that raises and
    // lowers the shield.
    input_script_hold({ACTION_SUB_WEAPON});
    EXPECT_EQ(tasks_made_by(item_use_create), 1);
    EXPECT_NE(flag_words[1] & FW1_SHIELD_UP, 0u);
    ASSERT_TRUE(sound_on(140));
    // At full volume and 150 cents down, the pitch as it stands.
    EXPECT_EQ(se_voice_get_volume(sound_voice(140)), 127);
    // The ratio is linear in cents: (1200 - 150) / 1200 = 0.875.
    EXPECT_FLOAT_EQ(sound_ratio(140), 1050.0f / 1200.0f);
    input_script_hold({}, 5);
    EXPECT_EQ(tasks_made_by(item_use_create), 1) << "it stays up";
    // Silencing the first sound makes sure that the ratio read below belongs to the one played
    // when the shield is put away.
    se_stop_all();
    input_script_hold({ACTION_SUB_WEAPON});
    EXPECT_EQ(tasks_made_by(item_use_create), 0);
    EXPECT_EQ(flag_words[1] & FW1_SHIELD_UP, 0u);
    EXPECT_FLOAT_EQ(sound_ratio(140), 1050.0f / 1200.0f) << "putting it away sounds the same";
    input_script_hold({}, 5);
    input_script_hold({ACTION_SUB_WEAPON});
    EXPECT_EQ(tasks_made_by(item_use_create), 1) << "pressed again, a new one";
}

TEST_F(PlayerItemTest, ItemTwentyFiveStopsTimeAndTurnsTheSelectionInto80)
{
    own(25);
    equipment[EQUIP_SLOT_USE_ITEM] = 25;
    press({ACTION_ITEM});
    player_use_item(p);
    // Using item 25 grants one of item 80 and moves the selection to it, yet the icon and action
    // number still belong to 25.
    EXPECT_EQ(counts[80], 1);
    EXPECT_EQ(equipment[EQUIP_SLOT_USE_ITEM], 80);
    EXPECT_EQ(player_state.item_action, 7) << "it keeps its own icon";
    EXPECT_NE(flag_words[3] & FW3_ITEM_ACTION, 0u);
    Task* icon = task_made_by(player_item_display_create);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->ints[0], 7);
    expect_icon_cell(icon, 7);

    // The icon shows from the frame the countdown reads 10, with the late flag.
    EXPECT_EQ(icon->work[0], 0);
    // Steps until the icon reports itself shown, with 15 frames as a limit so that a missing icon
    // fails the next check instead of looping for ever.
    for (int f = 0; f < 15 && !icon->work[0]; f++)
        input_script_hold({});
    EXPECT_EQ(p->work[6], 10);
    EXPECT_EQ(icon->x, p->x - 2.0f) << "above the standing player";
    EXPECT_EQ(icon->y, p->y - 10.0f);
    EXPECT_NE(flag_words[3] & FW3_ITEM_RAISED_LATE, 0u);
    // The countdown stands at 10, so ten more frames lower the item and take the icon and the late
    // flag with it.
    input_script_hold({}, 10);
    EXPECT_EQ(flag_words[3] & FW3_ITEM_ACTION, 0u) << "lowered after 15 frames";
    EXPECT_EQ(tasks_made_by(player_item_display_create), 0);
    EXPECT_EQ(flag_words[3] & FW3_ITEM_RAISED_LATE, 0u);

    // 80 shows nothing, and the raised bit waits for the update's countdown.
    input_script_hold({ACTION_ITEM});
    EXPECT_NE(flag_words[3] & FW3_ITEM_ACTION, 0u);
    EXPECT_EQ(player_state.item_action, 0);
    EXPECT_EQ(tasks_made_by(player_item_display_create), 0);
    EXPECT_EQ(counts[80], 1);
    input_script_hold({}, 14);
    EXPECT_EQ(flag_words[3] & FW3_ITEM_ACTION, 0u);
}

TEST_F(PlayerItemTest, UseItemsRaiseTheirIconsAndTwentyRaisesNothing)
{
    const struct {
        int item;
        int32_t icon;  // 0: nothing raised
        bool raised;
    } cases[] = {{22, 4, true}, {29, 11, true}, {81, 13, true}, {73, 18, true}, {20, 0, false}, {255, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        press({ACTION_ITEM});
        // A raised item blocks the next use, so what the previous case raised is put down first.
        flag_words[3] &= ~FW3_ITEM_ACTION;
        player_state.item_action = 0;
        equipment[EQUIP_SLOT_USE_ITEM] = uint8_t(c.item);
        player_use_item(p);
        EXPECT_EQ((flag_words[3] & FW3_ITEM_ACTION) != 0, c.raised);
        EXPECT_EQ(player_state.item_action, c.icon);
        Task* icon = task_made_by(player_item_display_create);
        EXPECT_EQ(icon != nullptr, c.icon != 0);
        if (icon) {
            expect_icon_cell(icon, c.icon);
            // Removed so that the next case's search cannot find this icon in place of its own.
            task_kill(icon);
        }
    }
    // A second press while one is raised does nothing.
    press({ACTION_ITEM});
    flag_words[3] |= FW3_ITEM_ACTION;
    player_state.item_action = 0;
    // Item 22 raised icon 4 in the table above, so only the raised bit can explain why nothing
    // appears now.
    equipment[EQUIP_SLOT_USE_ITEM] = 22;
    player_use_item(p);
    EXPECT_EQ(tasks_made_by(player_item_display_create), 0);
}

}  // namespace
