// The shield task: its box by kind and facing, its durability from the text
// table, the break with its push and input lock, and its removal by action 2
// and by a new selection.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/text.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_item.h"
#include "player/shield.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Drives the shield task partly through whole frames and partly by calling its function pointers
// directly. A test raises a shield for an item, then has it place its box, take damage, or answer
// input and a changed selection. All of this works on shared player state, equipment, counts and
// flag words, so tests that raise several shields end each one before the next, or let the frames
// do it.
struct ShieldTest : PlayerRoomTest {
    Task* p = nullptr;

    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        p = stand_at(200);
    }
    // Line 612 of text 4: the number list whose values 1, 3, 5, 7 are the
    // durabilities of shield kinds 0..3.
    void durabilities(uint16_t k0, uint16_t k1, uint16_t k2, uint16_t k3)
    {
        std::vector<TextCodes> lines(612);
        lines.push_back(text_number_list({k0, 0, k1, 0, k2, 0, k3}));
        std::vector<TextCodes> entries(4);
        entries.push_back(text_join_lines(lines));
        use_base_texts(entries);
    }
    Task* raise(int item)
    {
        own(item);
        // The selection has to match the raised item, because a shield whose item is no longer
        // selected puts itself away on a later frame.
        equipment[EQUIP_SLOT_SUB_WEAPON] = uint8_t(item);
        shield_start(item, SHIELD_LIST);
        Task* s = task_made_by(item_use_create);
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns a task.
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Damage as the hit-box pass leaves it, then the shield's after-hit; a shield
    // that ends is put away as the pass does it.
    bool strike(Task* s, int32_t damage)
    {
        // The after-hit routine reads the damage from the task, so it must be set before the call.
        // A false result means the shield has ended and leaves removing the task to the caller.
        s->damage = damage;
        if (s->after_hit_fn(s))
            return true;
        task_kill_with_destroy(s);
        return false;
    }
};

TEST_F(ShieldTest, EachKindHoldsItsOwnBoxOnTheSideThePlayerFaces)
{
    // The left side is no mirror of the right. Facing right, both widths end at 44 (32 + 12 and 24
    // + 20); facing left, the narrow boxes start at -7 and the wide one of item 18 at 1.
    const struct {
        int item;
        uint8_t facing;
        float dx, dy, w, h, offset;
    } cases[] = {
        {16, PLAYER_RIGHT, 32, 12, 12, 32, -4}, {16, PLAYER_LEFT, -7, 12, 12, 32, 1},
        {17, PLAYER_RIGHT, 32, 8, 12, 40, -4},  {17, PLAYER_LEFT, -7, 8, 12, 40, 1},
        {75, PLAYER_RIGHT, 32, 8, 12, 40, -4},  {75, PLAYER_LEFT, -7, 8, 12, 40, 1},
        {18, PLAYER_RIGHT, 24, 4, 20, 48, -4},  {18, PLAYER_LEFT, 1, 4, 20, 48, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " facing " << int(c.facing));
        Task* s = raise(c.item);
        player_state.facing = c.facing;
        // No frame runs in this loop, so the count is emptied by hand; the new box then lands at
        // the index held in before.
        hitbox_counts[HITBOX_SHIELD] = 0;  // as the frame's resolution leaves it
        const int32_t before = hitbox_counts[HITBOX_SHIELD];
        s->post_update_fn(s);
        ASSERT_EQ(hitbox_counts[HITBOX_SHIELD], before + 1);
        const HitBox& b = hitbox_arrays[HITBOX_SHIELD][before];
        EXPECT_EQ(b.x, p->x + c.dx);
        EXPECT_EQ(b.y, p->y + c.dy);
        EXPECT_EQ(b.width, c.w);
        EXPECT_EQ(b.height, c.h);
        EXPECT_EQ(b.value, 0);
        EXPECT_EQ(b.owner, s);
        EXPECT_EQ(s->floats[0], c.offset) << "the draw offset";
        // No box during a swing.
        player_state.attack_kind = 1;
        s->post_update_fn(s);
        EXPECT_EQ(hitbox_counts[HITBOX_SHIELD], before + 1);
        player_state.attack_kind = 0;
        // Ended here so that the next raise finds its own task and not this one.
        task_kill_with_destroy(s);
    }
}

// Raised while a swing still runs (its post-update places it only after the
// swing), a shield in a reused record is drawn at its own side from the start.
TEST_F(ShieldTest, AShieldRaisedDuringASwingIsDrawnAtItsOwnOffset)
{
    for (uint8_t facing : {uint8_t(PLAYER_RIGHT), uint8_t(PLAYER_LEFT)}) {
        SCOPED_TRACE(int(facing));
        player_state.facing = facing;
        // Set before the raise, so the post-update does not place the shield and the offset must
        // already come from its start.
        player_state.attack_kind = 1;
        // Leaves 80 in the record about to be reused; an offset not written at the start would
        // show as 80 instead of -4 or 1.
        task_stale_next_record(1, 80.0f);
        Task* s = raise(16);
        frame_step(1);
        EXPECT_EQ(s->floats[0], facing == PLAYER_RIGHT ? -4.0f : 1.0f);
        player_state.attack_kind = 0;
        task_kill_with_destroy(s);
    }
}

TEST_F(ShieldTest, HitsWearTheShieldDownUnlessItsDurabilityIsTenThousand)
{
    durabilities(3, 10000, 2, 1);
    Task* s = raise(17);
    EXPECT_EQ(s->life, 10000);
    // Five hits of 50 would take 250 off; 10000 is treated as unbreakable and not as a large
    // supply.
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(strike(s, 50));
    EXPECT_EQ(s->life, 10000);
    EXPECT_EQ(counts[17], 1);
    task_kill_with_destroy(s);

    s = raise(18);
    // The life goes 2, 1, 1, 0: the hit without damage neither wears the shield nor ends it, and
    // reaching 0 does.
    EXPECT_EQ(s->life, 2);
    EXPECT_TRUE(strike(s, 1));
    EXPECT_EQ(s->life, 1);
    EXPECT_TRUE(strike(s, 0)) << "no damage this frame";
    EXPECT_FALSE(strike(s, 1)) << "worn out";
    EXPECT_EQ(counts[18], 1) << "item 18 is kept";
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_EQ(tasks_made_by(player_push_create), 1);
}

TEST_F(ShieldTest, BreakingItemSixteensShieldUsesItUpAndPushesTenFramesWithInputLocked)
{
    durabilities(3, 0, 0, 0);
    Task* s = raise(16);
    player_state.facing = PLAYER_LEFT;
    // Durability 3 less 2 leaves 1. The next 2 goes past 0, which ends the shield just as reaching
    // 0 exactly would.
    EXPECT_TRUE(strike(s, 2));
    EXPECT_FALSE(strike(s, 2));
    EXPECT_EQ(counts[16], 0);
    EXPECT_EQ(flag_words[1] & FW1_SHIELD_UP, 0u);
    EXPECT_EQ(input_lock_mask, 0);
    Task* push = task_made_by(player_push_create);
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->list, PUSH_LIST);
    EXPECT_NE(flag_words[4] & FW4_PUSHED, 0u);

    // Pushed away from the way it faces, slowing by 0.2 a frame.
    float x = p->x, speed = 2.5f;
    // The steps run from 2.5 down to 0.7, together 10 * 2.5 - 0.2 * 45 = 16 to the right. The walk
    // of 2.4 on the last frame takes the sum to 13.6.
    for (int f = 1; f <= 10; f++) {
        EXPECT_EQ(input_lock_mask, 0) << f;
        // Runs the frame as well, which is why the loop has no frame_step.
        input_script_hold({ACTION_LEFT});
        x += speed;
        speed -= 0.2f;
        if (f == 10)
            x -= 2.4f;  // the push ended before the player's update: the walk counts
        EXPECT_NEAR(p->x, x, 1e-4) << "the held left counts only once unlocked " << f;
        EXPECT_EQ(tasks_made_by(player_push_create), f < 10 ? 1 : 0) << f;
        // The bit was clear right after the break and is set again while the push runs, so it does
        // not prove that a shield task exists.
        EXPECT_EQ((flag_words[1] & FW1_SHIELD_UP) != 0, f < 10) << "no shield or probe during the push " << f;
    }
    // With all bits set every action gets through again; 0 held them all back.
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(flag_words[4] & FW4_PUSHED, 0u);
}

TEST_F(ShieldTest, ItemSeventyFivesBreakBurstsAndPushesFifteenFrames)
{
    durabilities(0, 0, 0, 1);
    Task* s = raise(75);
    EXPECT_EQ(s->ints[0], 2) << "kind 3 draws from the sequences of kind 1";
    EXPECT_FALSE(strike(s, 1));
    EXPECT_EQ(counts[75], 0);
    Task* push = task_made_by(player_push_create);
    ASSERT_NE(push, nullptr);
    // Only the length given to the push is checked, 15 frames against the 10 of item 16.
    EXPECT_EQ(push->ints[1], 15);
}

TEST_F(ShieldTest, ActionTwoPutsTheShieldAwayButNotOnTheFrameItRose)
{
    own(16);
    equipment[EQUIP_SLOT_SUB_WEAPON] = 16;
    input_script_hold({ACTION_SUB_WEAPON});
    Task* s = task_made_by(item_use_create);
    ASSERT_NE(s, nullptr);
    // State 1 shows that the shield has already run once. It must not take the press that raised
    // it as the one that puts it away.
    EXPECT_EQ(s->state, 1) << "its first frame passed with the raising press";
    // The shield's own test, without the player's routine (held by an item pose).
    input_script_hold({});
    // Set between the release and the new press, so the player's routine does not answer that
    // press and the shield's end is its own doing.
    player_state.item_pose = 16;
    p->ints[30] = 10;
    input_script_hold({ACTION_SUB_WEAPON});
    EXPECT_EQ(tasks_made_by(item_use_create), 0);
    EXPECT_EQ(flag_words[1] & FW1_SHIELD_UP, 0u);
}

TEST_F(ShieldTest, ANewSelectionPutsTheShieldAwayOrSwapsIt)
{
    own(8);
    Task* s = raise(16);
    frame_step();
    ASSERT_TRUE(s->active);
    // Item 8 is owned but has no shield, so the old one goes and nothing takes its place.
    equipment[EQUIP_SLOT_SUB_WEAPON] = 8;
    frame_step();
    EXPECT_EQ(tasks_made_by(item_use_create), 0);
    EXPECT_EQ(flag_words[1] & FW1_SHIELD_UP, 0u);

    raise(16);
    frame_step();
    own(18);
    equipment[EQUIP_SLOT_SUB_WEAPON] = 18;
    frame_step(2);
    Task* swapped = task_made_by(item_use_create);
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->work[1], 2) << "the shield of item 18";
    // One task and not two: the old shield is gone, not just joined by the new one.
    EXPECT_EQ(tasks_made_by(item_use_create), 1);
    // Putting a shield away clears this bit, so in a swap the old one's end must not leave it
    // cleared for the new one.
    EXPECT_NE(flag_words[1] & FW1_SHIELD_UP, 0u) << "the new shield stays up";
}

TEST_F(ShieldTest, ItemUseStartRaisesTheSelectedShieldOnlyWhenNoneIsUp)
{
    own(17);
    equipment[EQUIP_SLOT_SUB_WEAPON] = 17;
    item_use_start();
    EXPECT_EQ(tasks_made_by(item_use_create), 1);
    // A second start while the shield is up must not stack another task on it.
    item_use_start();
    EXPECT_EQ(tasks_made_by(item_use_create), 1);
    Task* s = task_made_by(item_use_create);
    EXPECT_EQ(s->list, SHIELD_LIST);
    EXPECT_EQ(s->work[1], 1);
    task_kill_with_destroy(s);
    equipment[EQUIP_SLOT_SUB_WEAPON] = 8;
    item_use_start();
    EXPECT_EQ(tasks_made_by(item_use_create), 0);
}

TEST_F(ShieldTest, ADoorPassageOrTheEndBitEndsTheShield)
{
    const struct {
        const char* what;
        int word;
        uint32_t bit;
    } cases[] = {{"door passage", 2, 0x1000}, {"word 0 bit 0x20000", 0, 0x20000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task* s = raise(17);
        flag_words[c.word] |= c.bit;
        // No damage is set here; the flag bit alone makes the after-hit routine report the end.
        EXPECT_FALSE(s->after_hit_fn(s));
        // Cleared before the next turn, or the next row's shield would end because of this bit and
        // not its own.
        flag_words[c.word] &= ~c.bit;
        task_kill_with_destroy(s);
    }
}

}  // namespace
