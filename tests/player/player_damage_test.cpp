// Being hit: the player's boxes, the damage its after-hit takes from the hit
// fields (attribute bits, the guard item, the revival, invulnerability, the
// damage-zone direction rule), the deadly cells and the invulnerable time.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/task.h"
#include "input/bindings.h"
#include "player/equip.h"
#include "player/player.h"
#include "player/player_damage.h"
#include "player/player_end.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

PlayerState& ps = player_state;

struct PlayerDamageTest : PlayerRoomTest {
    // Standing on a floor at row 40 in state 1, as after a landing.
    Task* stand()
    {
        room.draw(std::string(64, '#').c_str(), {}, 0, 40);
        Task* p = spawn(100, 352);
        p->state = PLAYER_GROUND;
        return p;
    }
    // The hit fields the resolution would leave, then the after-hit callback.
    static void hit(Task* p, int32_t damage, uint32_t kind = 0, float angle = 0.0f, uint32_t flags = 0,
                    int32_t dir = 0)
    {
        task_reset_frame_hits(p);
        p->damage = damage;
        p->hit_kind = kind;
        p->hit_angle = angle;
        p->hit_flags = flags;
        p->hit_dir = dir;
        EXPECT_TRUE(player_after_hit(p));
    }
    void equip(std::initializer_list<int> items)
    {
        for (int item : items) {
            own(item);
            ASSERT_TRUE(inv_equip(item));
        }
    }
};

TEST_F(PlayerDamageTest, BoxesFollowTheFlagsAndTheItemAction)
{
    Task* p = stand();
    player_post_update(p);
    ASSERT_EQ(hitbox_counts[HITBOX_PLAYER_BODY], 1);
    const HitBox& b = hitbox_arrays[HITBOX_PLAYER_BODY][0];
    EXPECT_EQ(b.x, 105.0f);
    EXPECT_EQ(b.y, 365.0f);
    EXPECT_EQ(b.width, 30.0f);
    EXPECT_EQ(b.value, 5);

    ps.item_action = 2;
    p->work[11] = 19;
    flag_words[3] |= 0x40000;
    player_post_update(p);
    EXPECT_EQ(hitbox_counts[HITBOX_PLAYER_BODY], 1) << "a scripted hold takes the body box away";
    ASSERT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][0].attribute, 0x10000);
    EXPECT_EQ(hitbox_arrays[HITBOX_PLAYER_ATTACK][0].width, 40.0f);
    EXPECT_EQ(ps.item_action, 1);
    player_post_update(p);
    EXPECT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], 1) << "only on the action's first frame";

    flag_words[2] |= FW2_DOOR_PASSAGE;
    hitbox_resolve_frame();
    player_post_update(p);
    EXPECT_EQ(hitbox_counts[HITBOX_PLAYER_BODY], 0);
}

TEST_F(PlayerDamageTest, DamageFollowsTheAttributeBitsTheGuardAndTheRevival)
{
    struct Case {
        const char* name;
        int32_t damage;
        uint32_t kind;
        bool guard, revival;
        int32_t life_before, life_after, invuln, lock;
    };
    const Case cases[] = {
        {"plain", 3, 0, false, false, 32, 29, 60, 0},
        {"soft and light", 3, 0x21, false, false, 32, 31, 60, 90},
        // A hit never heals, however many points its bits take off.
        {"soft and light of one", 1, 0x21, false, false, 32, 32, 60, 90},
        {"guard keeps one", 1, 0, true, false, 32, 31, 60, 0},
        {"guard takes three tenths", 10, 0, true, false, 32, 25, 60, 0},
        {"dying", 40, 0, false, false, 32, 0, 0, 0},
        {"revived", 40, 0, false, true, 32, 32, 60, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (&k != cases) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
        }
        Task* p = stand();
        own(55, k.guard ? 1 : 0);
        if (k.revival)
            equip({97, 99});
        p->life = k.life_before;
        input_lock_mask = 0;
        hit(p, k.damage, k.kind);
        EXPECT_EQ(p->life, k.life_after);
        EXPECT_EQ(ps.invuln, k.invuln);
        EXPECT_EQ(p->ints[26], k.lock);
        EXPECT_EQ(input_lock_mask, k.lock ? 0 : -1);
        EXPECT_EQ(p->anim_seq, POSE_HURT);
        EXPECT_EQ(p->state, PLAYER_KNOCKBACK);
        EXPECT_EQ(p->ints[25], k.life_after == 0 ? 1 : 0);
        EXPECT_EQ((flag_words[0] & FW0_DYING) != 0, k.life_after == 0);
        if (k.revival) {
            EXPECT_NE(flag_words[3] & 0x2000000, 0u);
            hit(p, 40);
            EXPECT_EQ(p->life, 0) << "the revival is spent";
        }
    }
}

// The lock a hit puts on the controls is the player's own: its count running out
// on the ground, or a hit without the lock, frees input only while nothing else
// holds the player (a scene or a guardian's defeat, flag word 3 bit 0x40000),
// whose lock input then is.
TEST_F(PlayerDamageTest, AHitFreesOnlyTheControlsNothingElseHolds)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "free");
        PlayerRoomTest::TearDown();
        PlayerRoomTest::SetUp();
        Task* p = stand();
        flag_words[3] = held ? 0x40000u : 0u;
        p->ints[26] = 2;
        input_lock_mask = 0;
        frame_step();
        EXPECT_EQ(input_lock_mask, 0);
        frame_step();
        EXPECT_EQ(p->ints[26], 0);
        EXPECT_EQ(input_lock_mask, held ? 0 : -1) << "the count ran out";

        input_lock_mask = 0;
        hit(p, 1);
        EXPECT_EQ(p->life, 31);
        EXPECT_EQ(input_lock_mask, held ? 0 : -1) << "a hit without the lock";
    }
}

TEST_F(PlayerDamageTest, KnockBackAndHurtKeyFollowTheHitAngle)
{
    struct Case {
        float angle;
        uint8_t facing;
        uint8_t move_dir;
        uint16_t key;
    };
    const Case cases[] = {
        {270.0f, 1, PLAYER_LEFT, 2}, {90.0f, 1, PLAYER_LEFT, 3},  {180.0f, 1, PLAYER_RIGHT, 1},
        {180.0f, 0, PLAYER_RIGHT, 0}, {0.0f, 1, PLAYER_LEFT, 0},   {0.0f, 0, PLAYER_LEFT, 1},
    };
    Task* p = stand();
    for (const Case& k : cases) {
        ps.invuln = 0;
        p->life = 32;
        p->state = PLAYER_GROUND;
        ps.facing = k.facing;
        hit(p, 1, 0, k.angle);
        EXPECT_EQ(ps.move_dir, k.move_dir) << k.angle;
        EXPECT_EQ(ps.pose_key, k.key) << k.angle << " facing " << int(k.facing);
        EXPECT_EQ(p->floats[1], -2.25f);
    }
    p->state = PLAYER_LADDER;
    hit(p, 1, 0, 180.0f);
    EXPECT_EQ(ps.move_dir, PLAYER_NO_DIR);
    EXPECT_EQ(p->floats[1], 0.0f);
    p->state = PLAYER_FLYING;
    hit(p, 1, 0, 90.0f);
    EXPECT_EQ(p->state, PLAYER_FLYING_HURT);
    EXPECT_EQ(ps.pose_key, 1);
}

TEST_F(PlayerDamageTest, LongInvulnerabilityNeedsBothItems)
{
    Task* p = stand();
    equip({96});
    hit(p, 1);
    EXPECT_EQ(ps.invuln, 60);
    ps.invuln = 0;
    equip({99});
    hit(p, 1);
    EXPECT_EQ(ps.invuln, 120);
}

TEST_F(PlayerDamageTest, ADamageZoneHurtsOnlyOnEnteringInItsDirection)
{
    struct Case {
        int32_t code;
        float dx, dy;
        bool damage_this_frame;
        bool hurts;
    };
    // One run of frames in zones, with or without their damage in the frame. The
    // code is remembered whether or not the damage applied.
    const Case frames[] = {
        {3, 1.5f, 0.0f, true, true},    // moving right into a rightward zone
        {3, 1.5f, 0.0f, true, false},   // already taking it from there
        {3, 0.0f, 0.0f, false, false},  // a frame without damage forgets it
        {3, 0.0f, 0.0f, true, false},   // standing still in it
        {3, 1.5f, 0.0f, true, false},   // so moving on is no new contact
        {3, 1.5f, 0.0f, false, false},
        {3, 1.5f, 0.0f, true, true},
        {1, -1.0f, 0.0f, true, true},   // another code is another contact
        {0, 0.0f, 2.0f, true, true},
        {2, 0.0f, 2.0f, true, false},   // moving down in an upward zone
        {4, 0.0f, 0.0f, true, true},    // code 4 always hurts
        {4, 0.0f, 0.0f, true, true},
    };
    Task* p = stand();
    for (size_t i = 0; i < std::size(frames); i++) {
        const Case& k = frames[i];
        ps.last_dx = k.dx;
        ps.last_dy = k.dy;
        p->life = 32;
        p->state = PLAYER_GROUND;
        hit(p, k.damage_this_frame ? 2 : 0, 0, 0.0f, 1, k.code);
        EXPECT_EQ(p->life, k.hurts ? 30 : 32) << "frame " << i;
        EXPECT_EQ(ps.last_contact_dir, k.damage_this_frame ? k.code : PLAYER_NO_CONTACT) << "frame " << i;
        ps.invuln = 0;
    }
}

TEST_F(PlayerDamageTest, DeadlyCellsEndThePlayerAtOnce)
{
    struct Case {
        const char* picture;  // cells of column 11, rows 37..39 (the probes at y + 21, 31, 40.5)
        const char* right;    // column 12, the same rows
        bool held;
        int32_t kind;  // 0: no death
        int32_t sink_down, sink_right;
    };
    const Case cases[] = {
        {"D\nD\nD", ".\n.\n.", false, 3, 0, 0},
        {".\nD\nA", ".\n.\n.", false, 3, 1, 0},  // 0xC0 wins over 0xC1
        {".\n.\nA", ".\n.\nA", false, 4, 0, 1},
        {".\n.\nA", ".\n.\n.", false, 4, 0, 0},
        {"D\nD\nD", ".\n.\n.", true, 0, 0, 0},  // a held player does not die
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture);
        if (&k != cases) {
            PlayerRoomTest::TearDown();
            PlayerRoomTest::SetUp();
        }
        const CellLegend legend = {{'D', 0xC0}, {'A', 0xC1}};
        room.draw(k.picture, legend, 11, 37);
        room.draw(k.right, legend, 12, 37);
        Task* p = spawn(100, 352);  // body column x + 19 = 119; x + 29 = 129
        if (k.held)
            flag_words[0] |= FW0_SCROLL_HELD;
        ps.item_action = 1;
        hit(p, 0);
        if (k.kind == 0) {
            EXPECT_EQ(p->life, 32);
            EXPECT_EQ(tasks_made_by(player_sequence_create), 0);
            continue;
        }
        EXPECT_EQ(p->life, 0);
        EXPECT_EQ(p->state, PLAYER_DYING);
        // The sinking sequence takes over the dying pose at once.
        EXPECT_EQ(p->anim_seq, POSE_SINK);
        EXPECT_EQ(p->ints[25], 1);
        EXPECT_NE(flag_words[0] & FW0_DYING, 0u);
        EXPECT_EQ(ps.item_action, 0);
        Task* seq = task_made_by(player_sequence_create);
        ASSERT_NE(seq, nullptr);
        EXPECT_EQ(seq->list, PLAYER_LIST + 1);
        EXPECT_EQ(seq->ints[0], k.kind);
        EXPECT_EQ(ps.sink_down, k.sink_down);
        EXPECT_EQ(ps.sink_right, k.sink_right);
    }
}

TEST_F(PlayerDamageTest, InvulnerabilityCountsDownOnlyOutsideTheKnockBack)
{
    Task* p = stand();
    ps.invuln = 3;
    p->ints[6] = 0;
    p->state = PLAYER_KNOCKBACK;
    player_queue_draw(p);
    EXPECT_EQ(ps.invuln, 3);
    EXPECT_EQ(p->ints[6], 1) << "the blink still counts";
    p->state = PLAYER_GROUND;
    flag_words[3] |= 0x80000;
    player_queue_draw(p);
    EXPECT_EQ(ps.invuln, 3);
    flag_words[3] = 0;
    player_queue_draw(p);
    player_queue_draw(p);
    EXPECT_EQ(ps.invuln, 1);
    player_queue_draw(p);
    EXPECT_EQ(ps.invuln, 0);
    EXPECT_EQ(p->ints[6], 4) << "no blink once it ends";
    EXPECT_EQ(p->depth, p->z);
}

// A creature attack that stays on the player hurts, is ignored for the whole
// invulnerable time, and hurts again on the first frame after it.
TEST_F(PlayerDamageTest, AContactThatLastsHurtsAgainOnceInvulnerabilityEnds)
{
    Task* p = stand();
    Task* biter = task_create(20, [](Task* t) {
        t->post_update_fn = [](Task* self) {
            hitbox_add_with_attr(0, 0, player_task->x + 5, player_task->y + 13, 30, 30, self, 1,
                                 HITBOX_CREATURE_ATTACK);
        };
        t->update_fn = [](Task*) { return true; };
    });
    ASSERT_NE(biter, nullptr);
    int hits = 0, first_hit = -1, second_hit = -1;
    for (int f = 0; f < 80; f++) {
        const int32_t life = p->life;
        frame_step();
        // The knock-back is another piece's state: hold the player standing so
        // the invulnerable time runs.
        p->state = PLAYER_GROUND;
        if (p->life < life) {
            (hits == 0 ? first_hit : second_hit) = f;
            hits++;
        }
    }
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(second_hit - first_hit, 60) << "the resolution runs in the frame the time reaches 0";
}

}  // namespace
