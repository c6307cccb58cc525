// The hit-box registry: registration and capacities, attack ids, contact memory,
// and the resolution passes in their order with their early exits.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "player/player.h"
#include "support/frame_stepper.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

// Runs the hit-box registry one frame at a time. A test registers boxes for owner tasks, then
// hitbox_resolve_frame compares the lists in a fixed order, writes damage, angles and hit marks
// into the owners, and empties the lists. Owners keep those results, so a test that resolves
// several frames must call next_frame before each one. That call leaves the contact memory alone,
// which is how an attack id is recognised from one frame to the next.
struct HitboxTest : RuntimeTest {
    // Owners are plain records: the resolution only reads and writes their fields.
    Task player{}, shield{}, a{}, b{}, c{}, weapon{};

    void SetUp() override
    {
        RuntimeTest::SetUp();
        math_init(1);
        hitbox_alloc_arrays();
    }
    void TearDown() override
    {
        math_reset();
        RuntimeTest::TearDown();
    }

    // What the scheduler does at frame start for every owner.
    void next_frame()
    {
        for (Task* t : {&player, &shield, &a, &b, &c, &weapon})
            task_reset_frame_hits(t);
    }
    void body(float x = 100, float y = 100) { hitbox_add(0, &player, x, y, 30, 30, 5, HITBOX_PLAYER_BODY); }
    // Same box size and place as body() unless told otherwise, so default boxes overlap the
    // player. The id defaults to 0, with which a player attack never strikes; tests that want a
    // strike must pass one.
    void box(int32_t category, Task* owner, int32_t value, float x = 100, float y = 100, int32_t attr = 0,
             int32_t id = 0, uint8_t dir = 0)
    {
        hitbox_register(category, value, x, y, 30, 30, owner, id, attr, dir);
    }
};

TEST_F(HitboxTest, RegistrationHonoursCapacitiesAndRefusedCategories)
{
    // Each add answers the list's new length, so box i returns i + 1 up to the 300 that fit.
    for (int i = 0; i < 300; i++)
        EXPECT_EQ(hitbox_add(0, &a, 0, 0, 1, 1, 1, HITBOX_CREATURE_BODY), i + 1);
    // A full list answers its unchanged length, and the last entry still belongs to `a`: the extra
    // box is dropped rather than written over an old one.
    EXPECT_EQ(hitbox_add(0, &b, 0, 0, 1, 1, 1, HITBOX_CREATURE_BODY), 300) << "the 301st body is dropped";
    EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_BODY][299].owner, &a);

    // Player attacks have a much shorter list. Five fill it, and the sixth, added through the
    // other entry point, meets the same limit.
    for (int i = 0; i < 5; i++)
        hitbox_add(1, &weapon, 0, 0, 1, 1, 1, HITBOX_PLAYER_ATTACK);
    EXPECT_EQ(hitbox_add_with_attr(4, 1, 0, 0, 1, 1, &weapon, 1, HITBOX_PLAYER_ATTACK), 5);

    // Refused categories answer 0 and store nothing; 13 and -1 lie outside the valid range on
    // either side.
    EXPECT_EQ(hitbox_add(0, &a, 0, 0, 1, 1, 1, HITBOX_NONE), 0);
    EXPECT_EQ(hitbox_add(0, &a, 0, 0, 1, 1, 1, 13), 0);
    EXPECT_EQ(hitbox_add(0, &a, 0, 0, 1, 1, 1, -1), 0);
    EXPECT_EQ(hitbox_counts[HITBOX_NONE], 0);

    hitbox_resolve_frame();
    for (int32_t n : hitbox_counts)
        EXPECT_EQ(n, 0) << "boxes live for one frame";
}

TEST_F(HitboxTest, TheBoxOnePastTheCapacityCannotBeStruck)
{
    // The filler boxes stand far from the attack, so only the box of `b` could be struck, and it
    // did not fit.
    for (int i = 0; i < 300; i++)
        box(HITBOX_CREATURE_BODY, &a, 0, 500, 500);
    box(HITBOX_CREATURE_BODY, &b, 0);
    box(HITBOX_PLAYER_ATTACK, &weapon, 4, 100, 100, 0, hitbox_next_id());
    hitbox_resolve_frame();
    EXPECT_EQ(b.damage, 0);
    EXPECT_EQ(weapon.damage, 0);
}

TEST_F(HitboxTest, AttackIdsSkipZeroWhenTheyWrap)
{
    // The counter is stepped before it is answered, so from 1 the first id is 2.
    EXPECT_EQ(hitbox_next_id(), 2);
    hitbox_id_counter = 0x7FFFFFFE;
    // After the largest positive value the next id is 1, neither negative nor 0, since 0 is never
    // treated as a new contact.
    EXPECT_EQ(hitbox_next_id(), 0x7FFFFFFF);
    EXPECT_EQ(hitbox_next_id(), 1);
    hitbox_new_game();
    EXPECT_EQ(hitbox_id_counter, 1);
}

TEST_F(HitboxTest, ContactMemoryHoldsFourIdsAndAgesOut)
{
    for (int32_t id = 1; id <= 4; id++)
        EXPECT_EQ(hitbox_note_contact(id, &a), HITBOX_CONTACT_NEW);
    EXPECT_EQ(hitbox_note_contact(2, &a), HITBOX_CONTACT_KNOWN);
    // A fifth id gets its own answer and pushes nothing out; the checks below still find id 2 in
    // its place.
    EXPECT_EQ(hitbox_note_contact(5, &a), HITBOX_CONTACT_FULL);

    // Noting an id marks its entry as touched. Ageing takes the mark off a touched entry and drops
    // an untouched one, so id 2 survives this first pass as a bare number.
    hitbox_age_contacts(&a);
    hitbox_age_contacts(&a);  // once per frame: the second call changes nothing
    EXPECT_EQ(a.contacts[1], 2u);
    // Resetting the frame's hits allows ageing again. Only id 3 has been noted since, so the
    // others go, and it stays at index 2 because entries are not moved up.
    task_reset_frame_hits(&a);
    hitbox_note_contact(3, &a);
    hitbox_age_contacts(&a);
    EXPECT_EQ(a.contacts[0], 0u);
    EXPECT_EQ(a.contacts[1], 0u) << "an id untouched for a frame is forgotten";
    EXPECT_EQ(a.contacts[2], 3u);

    EXPECT_NE(hitbox_note_contact(0, &b), HITBOX_CONTACT_NEW) << "id 0 is never new";
}

TEST_F(HitboxTest, OverlapNeedsMoreThanTouchingEdgesAndAnglesPointFromAttackToTarget)
{
    // Angles are in degrees, with 0 toward larger x and 90 toward larger y. A target at x 9.5
    // overlaps by half a unit and is hit; at x 10 the edges only meet and it is not.
    struct Case {
        float tx, ty;
        bool hit;
        float angle;
    };
    // The attack box is (0, 0, 10, 10); each target is 10 x 10.
    const Case cases[] = {
        {10.0f, 0.0f, false, 0.0f},  {9.5f, 0.0f, true, 0.0f},   {0.0f, 9.0f, true, 90.0f},
        {-9.0f, 0.0f, true, 180.0f}, {0.0f, -9.0f, true, 270.0f}, {0.0f, 10.0f, false, 0.0f},
    };
    for (const Case& k : cases) {
        next_frame();
        // Each row attacks with id 7, so without this wipe the contact remembered from one row
        // would stop the strike in the next.
        std::memset(a.contacts, 0, sizeof a.contacts);
        hitbox_register(HITBOX_PLAYER_ATTACK, 1, 0, 0, 10, 10, &weapon, 7, 0, 0);
        hitbox_register(HITBOX_WEAPON_TARGET, 0, k.tx, k.ty, 10, 10, &a, 0, 0, 0);
        hitbox_resolve_frame();
        EXPECT_EQ(a.damage, k.hit ? 1 : 0) << k.tx << "," << k.ty;
        if (k.hit) {
            EXPECT_FLOAT_EQ(a.hit_angle, k.angle) << k.tx << "," << k.ty;
            // The number tells the weapon what it struck: 1 for a creature body, 2 for a weapon
            // target, 3 for a target of the second kind.
            EXPECT_EQ(weapon.damage, 2);
            EXPECT_EQ(weapon.attack_hit, 1);
        }
    }
}

TEST_F(HitboxTest, TheFirstCreatureAttackHurtsAndLaterOnesChangeNothing)
{
    body();
    box(HITBOX_CREATURE_ATTACK, &a, 3, 110, 100, 0x2);
    // Placed exactly like the first attack, so it would hurt as well if the pass did not stop at
    // the first hit.
    box(HITBOX_CREATURE_ATTACK, &b, 5, 110, 100, 0x8);
    hitbox_resolve_frame();
    EXPECT_EQ(player.damage, 3);
    EXPECT_EQ(player.hit_kind, 0x2u);
    // The two angles are opposite: the player's points at the attacker, which stands at larger x,
    // and the attacker's points back at the player.
    EXPECT_FLOAT_EQ(player.hit_angle, 0.0f);
    EXPECT_EQ(a.attack_hit, 2);
    EXPECT_FLOAT_EQ(a.hit_angle, 180.0f);
    EXPECT_EQ(b.attack_hit, 0);
}

TEST_F(HitboxTest, PlayerDamagePassesAndTheirExits)
{
    struct Case {
        // hit_a, hit_b and hit_c are the attack_hit values expected on each owner: 2 for an attack
        // or shot that hurt, 1 for a contact box, and 0 for a zone or a box never reached.
        const char* name;
        int32_t categories[3];  // boxes of a, b, c in registration order; -1 none
        int32_t damage, sum, flags;
        int32_t hit_a, hit_b, hit_c;
    };
    const Case cases[] = {
        // A blockable shot ends the pass: the contact box after it is never tested.
        {"shot ends", {HITBOX_BLOCKABLE_SHOT, HITBOX_CONTACT_DAMAGE, -1}, 4, 0, 0, 2, 0, 0},
        {"contact", {HITBOX_CONTACT_DAMAGE, -1, -1}, 4, 0, 0, 1, 0, 0},
        // A zone adds to the damage and its sum, and ends the pass.
        {"zone", {HITBOX_DAMAGE_ZONE, HITBOX_BLOCKABLE_SHOT_B, -1}, 4, 4, 1, 0, 0, 0},
        {"second shot", {HITBOX_BLOCKABLE_SHOT_B, -1, -1}, 4, 0, 0, 2, 0, 0},
        // Creature attacks come before contact boxes whatever the registration order.
        {"attack first", {HITBOX_CONTACT_DAMAGE, HITBOX_CREATURE_ATTACK, -1}, 4, 0, 0, 0, 2, 0},
    };
    for (const Case& k : cases) {
        // The same owners serve every row, so the damage and marks of the previous row must be
        // cleared first.
        next_frame();
        body();
        Task* owners[3] = {&a, &b, &c};
        for (int i = 0; i < 3; i++)
            if (k.categories[i] >= 0)
                box(k.categories[i], owners[i], 4, 110, 100, 0x20, 0, 3);
        hitbox_resolve_frame();
        EXPECT_EQ(player.damage, k.damage) << k.name;
        EXPECT_EQ(player.damage_sum, k.sum) << k.name;
        EXPECT_EQ(player.hit_flags, uint32_t(k.flags)) << k.name;
        EXPECT_EQ(player.hit_kind, 0x20u) << k.name;
        EXPECT_EQ(a.attack_hit, k.hit_a) << k.name;
        EXPECT_EQ(b.attack_hit, k.hit_b) << k.name;
        EXPECT_EQ(c.attack_hit, k.hit_c) << k.name;
        // Among these rows only the zone sets a flag; the direction 3 given to its box must then
        // arrive at the player.
        if (k.flags)
            EXPECT_EQ(player.hit_dir, 3) << k.name;
    }
}

TEST_F(HitboxTest, TheShieldTakesABlockableShotBeforeTheBody)
{
    body();
    // Both shots reach across the shield and the body, so the order of the passes, not the
    // position, decides who takes which.
    hitbox_register(HITBOX_SHIELD, 0, 130, 100, 10, 30, &shield, 0, 0, 0);
    box(HITBOX_BLOCKABLE_SHOT, &a, 6, 120, 100);
    box(HITBOX_BLOCKABLE_SHOT_B, &b, 2, 120, 100);
    hitbox_resolve_frame();
    EXPECT_EQ(shield.damage, 6) << "the first shot only";
    // Here 1 marks a shot the shield took and 2 one that hurt the player.
    EXPECT_EQ(a.attack_hit, 1);
    EXPECT_FLOAT_EQ(a.hit_angle, 180.0f) << "the shot turns toward the body";
    EXPECT_EQ(player.damage, 2) << "the blocked shot is spent; the unblocked one hurts";
    EXPECT_EQ(b.attack_hit, 2);
}

TEST_F(HitboxTest, InvulnerabilitySkipsOnlyThePlayerDamagePass)
{
    player_state.invuln = 30;
    body();
    box(HITBOX_CREATURE_ATTACK, &a, 3);
    box(HITBOX_TOUCH_SENSOR, &b, 0);
    // opt_bits decides whether zones hurt a creature; `c` has the bit set and is the one standing
    // in a zone.
    b.opt_bits = 0;
    c.opt_bits = 1;
    box(HITBOX_CREATURE_BODY, &c, 0, 300, 300);
    box(HITBOX_DAMAGE_ZONE, &shield, 2, 300, 300);
    // `b` owns two boxes, the sensor on the player and this target far away, so its damage adds up
    // the results of two separate passes.
    box(HITBOX_WEAPON_TARGET, &b, 0, 500, 500);
    hitbox_register(HITBOX_PLAYER_ATTACK, 1, 500, 500, 30, 30, &weapon, 9, 0, 0);
    hitbox_resolve_frame();
    EXPECT_EQ(player.damage, 0);
    EXPECT_EQ(a.attack_hit, 0);
    EXPECT_EQ(b.damage, HITBOX_TOUCH_VALUE + 1) << "the sensor, then the weapon";
    EXPECT_EQ(c.damage, 2) << "zones still hurt opted-in creatures";
    EXPECT_EQ(c.hit_flags, 1u);
}

TEST_F(HitboxTest, TimeStopSparesThePlayerFromFrozenAttackersOnly)
{
    flag_words[0] |= 0x800;
    // Both attackers carry the same pause mask, yet only the creature attack is skipped; the
    // contact box still deals its 5.
    a.pause_mask = TASK_PAUSE_TIME_STOP;
    b.pause_mask = TASK_PAUSE_TIME_STOP;
    body();
    box(HITBOX_CREATURE_ATTACK, &a, 3);
    box(HITBOX_CONTACT_DAMAGE, &b, 5);
    hitbox_resolve_frame();
    EXPECT_EQ(a.attack_hit, 0);
    EXPECT_EQ(player.damage, 5);
    EXPECT_EQ(b.attack_hit, 1);
}

TEST_F(HitboxTest, AnAttackHitsACreatureOncePerContact)
{
    // One id serves the whole run, as contact memory tells attacks apart by id alone; a fresh id
    // each frame would strike each frame.
    const int32_t id = hitbox_next_id();
    // Frames with the sword on the creature (1) or away (0).
    const int touching[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
    int hits = 0;
    for (int on : touching) {
        next_frame();
        box(HITBOX_CREATURE_BODY, &a, 0, 200, 200);
        hitbox_register(HITBOX_PLAYER_ATTACK, 3, on ? 210.0f : 400.0f, 200, 30, 30, &weapon, id, 0x4, 0);
        hitbox_resolve_frame();
        if (a.damage) {
            hits++;
            EXPECT_EQ(a.damage, 3);
            EXPECT_EQ(a.hit_flags, 8u);
            EXPECT_EQ(a.hit_kind, 0x4u);
            EXPECT_EQ(weapon.damage, 1);
        }
    }
    EXPECT_EQ(hits, 2);
}

TEST_F(HitboxTest, AttackIdZeroNeverStrikes)
{
    box(HITBOX_CREATURE_BODY, &a, 0);
    box(HITBOX_WEAPON_TARGET, &b, 0);
    // The attack overlaps both targets, so its id of 0 is all that holds it back.
    box(HITBOX_PLAYER_ATTACK, &weapon, 4, 100, 100, 0, 0);
    hitbox_resolve_frame();
    EXPECT_EQ(a.damage, 0);
    EXPECT_EQ(b.damage, 0);
}

// A second-kind target keeps its own contacts, apart from the creature body of
// the same list index.
TEST_F(HitboxTest, SecondTargetsKeepTheirOwnContactMemory)
{
    const int32_t id = hitbox_next_id();
    int hits = 0;
    for (int frame = 0; frame < 3; frame++) {
        next_frame();
        box(HITBOX_CREATURE_BODY, &a, 0);
        box(HITBOX_WEAPON_TARGET_B, &b, 0);
        // Both targets are entry 0 of their lists and meet the same id. If they shared memory, the
        // creature's contact would make the id known and `b` would never be struck.
        box(HITBOX_PLAYER_ATTACK, &weapon, 4, 100, 100, 0, id);
        hitbox_resolve_frame();
        hits += b.damage != 0;
        if (frame == 0) {
            EXPECT_EQ(b.damage, 4);
            // The creature pass reports 1 first, then the second-kind pass writes 3 over it.
            EXPECT_EQ(weapon.damage, 3) << "the last pass that struck tells the weapon";
        }
    }
    EXPECT_EQ(hits, 1);
    // An entry can carry a mark beside the id, so it is masked before comparing.
    EXPECT_EQ(a.contacts[0] & HITBOX_CONTACT_ID, uint32_t(id));
}

TEST_F(HitboxTest, PublishedListsFollowTheSearchOrder)
{
    box(HITBOX_CREATURE_BODY, &a, 0);
    box(HITBOX_TOUCH_SENSOR, &b, 0);
    box(HITBOX_TOUCH_SENSOR, &c, 0);
    // Called without resolving first, because resolving would empty the lists.
    hitbox_publish_lists();
    const CollQueryResult* r = coll_result();
    // Slot i pairs a list's length in word[i] with its first box in ref[i]. Slots go by search
    // order, not category number: sensors sit in slot 3, second-kind targets in slot 11, whose
    // pointer is set even though that list is empty.
    EXPECT_EQ(r->word[0], 1);
    EXPECT_EQ(r->ref[0], hitbox_arrays[HITBOX_CREATURE_BODY]);
    EXPECT_EQ(r->word[3], 2);
    EXPECT_EQ(r->ref[3], hitbox_arrays[HITBOX_TOUCH_SENSOR]);
    EXPECT_EQ(r->ref[11], hitbox_arrays[HITBOX_WEAPON_TARGET_B]);
}

}  // namespace
