// The damage, hit-box, object and item zones and the pickup on the object bench,
// with the player stand-in's boxes and keys held on the keyboard.
#include <vector>

#include <gtest/gtest.h>

#include "effects/subweapon.h"
#include "gimmicks/zones.h"
#include "gimmicks/zones_env.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "world/flags.h"

namespace {

// Placed rectangles: 20-pixel cells from (200, 300) of the room.
constexpr float ZONE_X = 200.0f, ZONE_Y = 300.0f;

using ZoneTest = ZonesTest;

// ---------------------------------------------------------------- damage zone

TEST_F(ZoneTest, DamageZoneShrinksItsCellsByFivePixelsAndMakesOneBoxPerSideOrOneForAllFour)
{
    // The first four parameters switch the sides on, and any value but zero will do, as the 7
    // shows. The codes are the indexes of the sides that are on, in order. All four on give a
    // single box with code 4 instead of four boxes.
    struct Case {
        std::vector<int32_t> sides;
        std::vector<uint8_t> codes;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {4}},
        {{1, 0, 1, 0}, {0, 2}},
        {{0, 7, 0, 0}, {1}},
        {{1, 1, 1, 0}, {0, 1, 2}},
        {{0, 0, 0, 0}, {}},
    };
    bench.scroll_to(40.0f, 20.0f);
    std::vector<Task*> zones;
    for (const Case& c : cases) {
        std::vector<int32_t> params = c.sides;
        // After the sides come the width and height in cells, the fixed-value switch and the
        // value, so each zone here is one cell worth a fixed 30.
        params.insert(params.end(), {1, 1, 1, 30});
        zones.push_back(bench.place({.type = 16, .params = params, .x = ZONE_X, .y = ZONE_Y}));
    }
    bench.step();
    for (size_t i = 0; i < zones.size(); i++) {
        SCOPED_TRACE(i);
        const std::vector<HitBox> boxes = boxes_of(HITBOX_DAMAGE_ZONE, zones[i]);
        ASSERT_EQ(boxes.size(), cases[i].codes.size());
        for (size_t k = 0; k < boxes.size(); k++) {
            EXPECT_EQ(boxes[k].direction, cases[i].codes[k]);
            // One cell is a 10 x 10 box 5 pixels inside it, at the screen position.
            EXPECT_FLOAT_EQ(boxes[k].x, ZONE_X - 40.0f + 5.0f);
            // The scroll is taken off and the five pixels added: 300 - 20 + 5 = 285 here, and 200
            // - 40 + 5 = 165 for x. Five pixels off both ends turn the 20-pixel cell into 10.
            EXPECT_FLOAT_EQ(boxes[k].y, ZONE_Y - 20.0f + 5.0f);
            EXPECT_FLOAT_EQ(boxes[k].width, 10.0f);
            EXPECT_FLOAT_EQ(boxes[k].height, 10.0f);
            EXPECT_EQ(boxes[k].value, 30);
            EXPECT_EQ(boxes[k].attack_id, 0);
            EXPECT_EQ(boxes[k].attribute, GIM_DAMAGE_ZONE_ATTRIBUTE);
        }
    }
}

TEST_F(ZoneTest, DamageZoneValueIsFixedOrAPercentageOfTheFullLifeAsSixteenBits)
{
    struct Case {
        int32_t fixed, value, max_life, expected;
    };
    // Full life is 32 for each point of max_life. With fixed = 0, 50 percent of 3 x 32 = 96 is 48.
    // The result is then cut to signed 16 bits: 70000 - 65536 = 4464, and 30000 percent of 128 is
    // 38400, which wraps to -27136.
    const Case cases[] = {
        {1, 30, 1, 30},   {5, 70000, 1, 4464}, {1, -7, 1, -7},
        {0, 50, 1, 16},   {0, 50, 3, 48},      {0, 33, 1, 10},  // 10.56 truncated
        {0, -50, 1, -16}, {0, 100, 4, 128},    {0, 30000, 4, -27136},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        player_max_life = c.max_life;
        // The value is asked for straight after the zone is made, without a frame in between, so
        // the zone must have its parameters from its creation on.
        Task* zone = bench.spawn(16, gim_damage_zone_create, {.ints = {1, 1, 1, 1, 1, 1, c.fixed, c.value}});
        EXPECT_EQ(gim_damage_zone_value(zone), c.expected);
    }
}

TEST_F(ZoneTest, DamageZoneHurtsThePlayerWithItsSideCode)
{
    player_max_life = 2;
    // The body covers y 290 to 338 and the zone's shrunk box y 305 to 355, so they overlap. Only
    // the third side is on, which is why the blow carries code 2.
    bench.player(ZONE_X, ZONE_Y - 10.0f);
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
    bench.place({.type = 16, .params = {0, 0, 1, 0, 3, 3, 0, 50}, .x = ZONE_X, .y = ZONE_Y});
    bench.step();
    ASSERT_EQ(bench.strikes.size(), 1u);
    EXPECT_EQ(bench.strikes[0].damage, 32);  // half of 2 x 32
    EXPECT_EQ(bench.strikes[0].hit_dir, 2);
    EXPECT_EQ(bench.strikes[0].hit_kind, uint32_t(GIM_DAMAGE_ZONE_ATTRIBUTE));
}

TEST_F(ZoneTest, DamageZoneBoxesGoWhileItsConditionsFailAndStayWhileItsUpdateIsHeld)
{
    // The zone lives while flag 300 is 0. Both changes of the flag show in the very next frame:
    // the box goes as soon as the condition fails and is back as soon as it holds.
    Task* zone = bench.place(
        {.type = 16, .params = {1, 1, 1, 1, 2, 2, 1, 5}, .conds = {{300, FLAG_OP_EQ, 0}}, .x = ZONE_X, .y = ZONE_Y});
    bench.step();
    EXPECT_EQ(boxes_of(HITBOX_DAMAGE_ZONE, zone).size(), 1u);

    game_flags[300] = 1;
    bench.step();
    EXPECT_TRUE(boxes_of(HITBOX_DAMAGE_ZONE, zone).empty());
    EXPECT_EQ(zone->state, GIM_DAMAGE_ZONE_SUSPENDED);
    game_flags[300] = 0;
    bench.step();
    EXPECT_EQ(boxes_of(HITBOX_DAMAGE_ZONE, zone).size(), 1u);

    // A scroll holds the update: the post-update still registers, whatever the flag.
    task_pause_bits |= TASK_PAUSE_TRANSITION;
    game_flags[300] = 1;
    bench.step(3);
    EXPECT_EQ(boxes_of(HITBOX_DAMAGE_ZONE, zone).size(), 1u);
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    // With the pause lifted the update runs again, finds flag 300 still set from the scroll, and
    // the box goes in this same frame.
    bench.step();
    EXPECT_TRUE(boxes_of(HITBOX_DAMAGE_ZONE, zone).empty());
}

// ---------------------------------------------------------------- hit-box zone

TEST_F(ZoneTest, HitBoxZoneRegistersACreatureBodyForTagsZeroAndOne)
{
    // Only y is scrolled, so the box has to keep x = 200 and move from y = 300 to 200. The creator
    // takes its size in pixels, and 30 x 50 comes back unshrunk, unlike the damage zone's cells.
    bench.scroll_to(0.0f, 100.0f);
    const int32_t tags[] = {0, 1, 2, -1};
    std::vector<Task*> zones;
    for (int32_t tag : tags)
        zones.push_back(bench.spawn(16, gim_hit_box_zone_create, {.ints = {tag, 30, 50}, .x = ZONE_X, .y = ZONE_Y}));
    bench.step();
    for (size_t i = 0; i < zones.size(); i++) {
        SCOPED_TRACE(tags[i]);
        const std::vector<HitBox> boxes = boxes_of(HITBOX_CREATURE_BODY, zones[i]);
        // Tags 2 and -1 leave no creature body at all, so the loop has no box to look at for them.
        ASSERT_EQ(boxes.size(), tags[i] == 0 || tags[i] == 1 ? 1u : 0u);
        if (boxes.empty())
            continue;
        EXPECT_FLOAT_EQ(boxes[0].x, ZONE_X);
        EXPECT_FLOAT_EQ(boxes[0].y, ZONE_Y - 100.0f);
        EXPECT_FLOAT_EQ(boxes[0].width, 30.0f);
        EXPECT_FLOAT_EQ(boxes[0].height, 50.0f);
        EXPECT_EQ(boxes[0].value, 0);
    }
}

TEST_F(ZoneTest, HitBoxZoneEndsSpentOnceAnotherObjectSetsItsState)
{
    Task* zone = bench.place(
        {.type = 167, .params = {0, 20, 20}, .actions = {{301, FLAG_OP_SET, 1}}, .x = ZONE_X, .y = ZONE_Y});
    // The zone is gone by the end of the test, so its life is asked of this reference and not of
    // the bare pointer.
    const TaskRef held(zone);
    bench.step(3);
    EXPECT_TRUE(held.alive());
    // Stands for the other object, which writes the state from outside. The next frame the zone
    // runs its actions, clears its placement's spawnable mark and ends.
    zone->state = 2;
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(game_flags[301], 1);
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
}

// ---------------------------------------------------------------- object zone

// A player weapon box in the zone or out of it, owned by the task in ptrs[0].
void weapon_box_post_update(Task* t)
{
    // work[0] is the on-off switch that the tests flip between frames. The box is given in screen
    // pixels and does not follow the scroll, so a test that scrolls has to move its zone instead.
    if (t->work[0])
        hitbox_register(HITBOX_PLAYER_ATTACK, 1, ZONE_X + 5.0f, ZONE_Y + 5.0f, 10.0f, 10.0f,
                        static_cast<Task*>(t->ptrs[0]), 9, 0, 0);
}
bool weapon_box_update(Task*)
{
    return true;
}
// ptrs[0] is not set here: it comes from the pointer pushed just before the task is created.
void weapon_box_create(Task* t)
{
    t->update_fn = weapon_box_update;
    t->post_update_fn = weapon_box_post_update;
    t->work[0] = 0;
}

struct ObjectZoneTest : ZoneTest {
    Task* weapon = nullptr;
    // The weapon box's owner: a task made by the creator (not run), or the box's
    // own task when none is given.
    void arm(TaskFn owner_creator)
    {
        // The owner must exist before its pointer is pushed, since a pushed value goes to the next
        // task created. Without an owner a null is pushed and then replaced by the weapon, whose
        // address is known only after its creation.
        Task* owner = owner_creator ? task_create_unstarted(10, owner_creator) : nullptr;
        task_push_ptr(owner);
        weapon = task_create(10, weapon_box_create);
        if (!owner)
            weapon->ptrs[0] = weapon;
    }
    // The weapon passes through the zone: one frame in, one frame out.
    void pass(int times = 1)
    {
        // A pass takes two frames and ends with the box out, so the zone has seen the exit but
        // acts on it only in the frame after. That is why the tests step once more before they
        // read the flag.
        for (int i = 0; i < times; i++) {
            weapon->work[0] = 1;
            bench.step();
            weapon->work[0] = 0;
            bench.step();
        }
    }
};

TEST_F(ObjectZoneTest, FiresOnTheExitAfterItsCountThenWaitsForItsConditionsToFailAndHold)
{
    arm(nullptr);
    // The first parameter is one less than the exits needed: with 2, two passes do nothing and the
    // third one fires. The action adds instead of setting, so firing twice would show.
    Task* zone = bench.place({.type = 19,
                              .params = {2, -1, 2, 2},
                              .conds = {{303, FLAG_OP_EQ, 0}},
                              .actions = {{302, FLAG_OP_ADD, 1}},
                              .x = ZONE_X,
                              .y = ZONE_Y});
    pass(2);
    bench.step();
    EXPECT_EQ(game_flags[302], 0);
    pass();
    EXPECT_EQ(zone->state, GIM_OBJECT_ZONE_EMPTY);
    bench.step();
    EXPECT_EQ(game_flags[302], 1);
    EXPECT_EQ(zone->state, GIM_OBJECT_ZONE_FIRED);
    pass(4);
    EXPECT_EQ(game_flags[302], 1);

    // Failing the condition for one frame and then letting it hold starts a new count from
    // nothing: again two passes are not enough and the third fires.
    game_flags[303] = 1;
    bench.step();
    EXPECT_EQ(zone->state, GIM_OBJECT_ZONE_REARMING);
    game_flags[303] = 0;
    bench.step();
    pass(2);
    bench.step();
    EXPECT_EQ(game_flags[302], 1);
    pass();
    bench.step();
    EXPECT_EQ(game_flags[302], 2);
}

TEST_F(ObjectZoneTest, NeedingOneExitFiresAfterEveryExitAndAWeaponLeftInsideIsNoExit)
{
    // On the room's lower right screen: the weapon's box, in screen pixels, meets
    // the zone's room position less the scroll.
    bench.scroll_to(640.0f, 480.0f);
    arm(nullptr);
    Task* zone = bench.place({.type = 19,
                              .params = {0, 9, 2, 2},
                              .actions = {{302, FLAG_OP_ADD, 1}},
                              .x = ZONE_X + 640.0f,
                              .y = ZONE_Y + 480.0f});
    pass(3);
    bench.step();
    EXPECT_EQ(game_flags[302], 3);
    // Five frames inside are one long stay and no exit, so the zone's count in work[0] stays at 0
    // and the flag at 3.
    weapon->work[0] = 1;
    bench.step(5);
    EXPECT_EQ(zone->state, GIM_OBJECT_ZONE_INSIDE);
    EXPECT_EQ(game_flags[302], 3);
    EXPECT_EQ(zone->work[0], 0);
}

TEST_F(ObjectZoneTest, AChosenKindCountsOnlyTheBoxesOfItsSubWeaponCreator)
{
    struct Case {
        int32_t kind;
        TaskFn owner;  // null: the weapon box's own task, as the player's main weapon
        bool counts;
    };
    // Kinds 0, 3 and 7 answer to the creators k8, k11 and k15, the kind plus 8, and refuse a
    // neighbour such as k10 for 3. Outside that run, 8 takes k10 and -1 takes the weapon's own
    // box.
    const Case cases[] = {
        {3, subweapon_k11_create, true},  {3, subweapon_k10_create, false}, {3, nullptr, false},
        {0, subweapon_k8_create, true},   {7, subweapon_k15_create, true},  {7, subweapon_k14_create, false},
        {8, subweapon_k10_create, true},  {-1, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The restart has to come before arm and place, which put their tasks on the new bench.
        restart();
        arm(c.owner);
        bench.place({.type = 19, .params = {0, c.kind, 2, 2}, .actions = {{302, FLAG_OP_SET, 1}}, .x = ZONE_X,
                     .y = ZONE_Y});
        pass();
        bench.step();
        EXPECT_EQ(game_flags[302], c.counts ? 1 : 0);
    }
}

// ---------------------------------------------------------------- item zone

struct ItemZoneTest : ZoneTest {
    Task* zone = nullptr;
    // The zone's corner in the room: on the room's lower right screen, where the
    // player's room position and its screen position differ by the scroll.
    static constexpr float X = ZONE_X + 640.0f, Y = ZONE_Y + 480.0f;
    // A zone of 4 x 4 cells and the player's centre inside it.
    void place(int32_t test, int32_t standing = 0)
    {
        bench.scroll_to(640.0f, 480.0f);
        // The player's corner goes 20 and 16 pixels in. Its centre is another 20 and 24 further,
        // so it stands at (40, 40), the middle of the 80 x 80 zone.
        bench.player(X + 20.0f, Y + 16.0f);
        zone = bench.place({.type = 156,
                            .params = {4, 4, test, standing},
                            .conds = {{305, FLAG_OP_EQ, 0}},
                            .actions = {{306, FLAG_OP_ADD, 1}},
                            .x = X,
                            .y = Y});
    }
    // Sets both things a zone looks for, the item in the use slot and the mark in flag_words[3],
    // without any key pressed.
    void hold_up(int32_t item)
    {
        bench.equipment[EQUIP_SLOT_USE_ITEM] = uint8_t(item);
        flag_words[3] |= 0x400000;
    }
};

TEST_F(ItemZoneTest, TheItemKeyUsedInsideRunsTheActionsAndSound15OnTheFifthFrame)
{
    place(0);
    bench.equipment[EQUIP_SLOT_USE_ITEM] = 20;
    press({ACTION_ITEM});
    bench.step();
    // The key is let go after one frame; the zone still counts on to its actions.
    press({});
    EXPECT_EQ(zone->state, GIM_INPUT_ZONE_USED);
    bench.step(4);
    EXPECT_EQ(game_flags[306], 0);
    EXPECT_TRUE(bench.sound_ids().empty());
    bench.step();
    EXPECT_EQ(game_flags[306], 1);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{15});
    EXPECT_EQ(zone->state, GIM_INPUT_ZONE_WATCHING);
    // Held, the key is not pressed again.
    bench.step(10);
    EXPECT_EQ(game_flags[306], 1);
}

TEST_F(ItemZoneTest, EachItemTestAsksForItsItemHeldUp)
{
    struct Case {
        int32_t test, item;
        bool held_up, fires;
    };
    // Tests 13 and 14 are crossed: 13 wants item 34 and 14 wants 33. Numbers such as -3 and 99
    // behave like 16 and take an item from 77 to 79, while 80 fails.
    const Case cases[] = {
        {1, 21, true, true},   {12, 32, true, true}, {13, 34, true, true},  {13, 33, true, false},
        {14, 33, true, true},  {15, 81, true, true}, {16, 77, true, true},  {-3, 78, true, true},
        {99, 79, true, true},  {16, 80, true, false}, {5, 20, true, false}, {1, 21, false, false},
        {0, 20, true, false},  // the key item needs its key pressed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.test << " " << c.item);
        restart();
        place(c.test);
        hold_up(c.item);
        // Clears the mark but leaves the item in its slot, so having it equipped is not enough.
        if (!c.held_up)
            flag_words[3] = 0;
        // One frame to notice the item and five until the actions run. Fewer frames would make
        // each case look like a refusal.
        bench.step(6);
        EXPECT_EQ(game_flags[306], c.fires ? 1 : 0);
    }
}

TEST_F(ItemZoneTest, ThePlayerMustBeStrictlyInsideAndStandingWhenAsked)
{
    struct Case {
        float dx, dy;  // the player's centre from the zone's corner
        int32_t standing, state;
        bool fires;
    };
    // The borders do not count: centres at 0 or 80 from the corner are outside an 80-pixel zone,
    // and (1, 79) is inside. The player in the air fires only when standing is 0.
    const Case cases[] = {
        {40, 40, 0, PLAYER_AIR, true}, {40, 40, 1, PLAYER_GROUND, true}, {40, 40, 1, PLAYER_AIR, false},
        {0, 40, 0, PLAYER_GROUND, false}, {80, 40, 0, PLAYER_GROUND, false}, {40, 80, 0, PLAYER_GROUND, false},
        {1, 79, 0, PLAYER_GROUND, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.standing);
        restart();
        place(1, c.standing);
        // player_move takes the body's corner, so half of the 40 x 48 body comes off the wanted
        // centre.
        bench.player_move(X + c.dx - 20.0f, Y + c.dy - 24.0f);
        bench.player_stand_in()->state = c.state;
        hold_up(21);
        bench.step(6);
        EXPECT_EQ(game_flags[306], c.fires ? 1 : 0);
    }
}

TEST_F(ItemZoneTest, FailingConditionsWaitUntilTheyHoldAgain)
{
    place(1);
    game_flags[305] = 1;
    bench.step();
    EXPECT_EQ(zone->state, GIM_INPUT_ZONE_WAITING);
    hold_up(21);
    bench.step(10);
    EXPECT_EQ(game_flags[306], 0);
    game_flags[305] = 0;
    // This frame only brings the zone back to watching. The item is still held up and is noticed
    // from the next frame on, so six more frames are needed.
    bench.step();
    EXPECT_EQ(zone->state, GIM_INPUT_ZONE_WATCHING);
    bench.step(6);
    EXPECT_EQ(game_flags[306], 1);
}

// ---------------------------------------------------------------- pickup

TEST_F(ZoneTest, PickupGivesItsItemOnTouchPlaysItsSoundAndIsSpent)
{
    struct Case {
        int32_t item, sound;
        std::vector<int> sounds;
        float scroll_x;  // the room's second screen: its box and the player's meet in screen pixels
    };
    // A sound of -1 plays nothing. Item 300 adds to no count but still sounds, runs the action and
    // uses the pickup up.
    const Case cases[] = {
        {50, 44, {44}, 0.0f}, {51, -1, {}, 0.0f}, {300, 44, {44}, 0.0f},  // item 300 gives nothing
        {52, 44, {44}, 640.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        restart();
        bench.scroll_to(c.scroll_x, 0.0f);
        const float x = ZONE_X + c.scroll_x;
        bench.player(x - 100.0f, ZONE_Y);
        bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
        Task* pickup = bench.place({.type = 181,
                                    .params = {c.item, 1, 2, c.sound},
                                    .actions = {{304, FLAG_OP_SET, 1}},
                                    .x = x,
                                    .y = ZONE_Y});
        const TaskRef held(pickup);
        // The body ends 60 pixels short of the pickup, so three frames must leave it lying there.
        bench.step(3);
        ASSERT_TRUE(held.alive());
        const std::vector<HitBox> boxes = boxes_of(HITBOX_TOUCH_SENSOR, pickup);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FLOAT_EQ(boxes[0].x, ZONE_X);

        // The body now reaches from 30 pixels before the pickup's left edge to 10 past it, and one
        // frame of touching is enough.
        bench.player_move(x - 30.0f, ZONE_Y);
        bench.step();
        EXPECT_FALSE(held.alive());
        // Keeps item 300 from reading past the end of the counts.
        if (c.item < INV_ITEM_COUNT) {
            EXPECT_EQ(bench.counts[c.item], 1);
        }
        EXPECT_EQ(bench.sound_ids(), c.sounds);
        EXPECT_EQ(game_flags[304], 1);
        EXPECT_EQ(bench.placement(0)->spawnable, 0);
    }
}

}  // namespace
