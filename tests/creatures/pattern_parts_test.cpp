// The parts of the creature pattern that only some creatures use, each shown with
// the test-only creature: the other looks a creator can ask for, boxes on two
// rectangles, owned by a hit proxy or stopped by the shield, the hit rules (flash
// colours and when the flash is set, blows ignored or changed before they count,
// the defeat variants, the guard sound, a fade the after-hit ends), item 63, the
// glow-copy fade and the long fade, the report to a parent and the parent test,
// and the spawn point in room coordinates.
#include <vector>

#include <gtest/gtest.h>

#include "world/objects.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "probe_creature.h"
#include "render/anim_file.h"
#include "render/texture.h"
#include "world/hitbox.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// The hit proxy of the case's test creature, for the rules that read it.
Task* proxy_of_probe = nullptr;

// The test creature is driven through the shared `probe` settings: a test changes its look, boxes,
// hit rule or ending first, then creates the creature and strikes it.
struct PartsTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The settings are global, so without this reset a rule or look from one test would still
        // apply in the next.
        probe_reset();
        proxy_of_probe = nullptr;
    }
    // A test creature standing at (300, 400): p1 drop kind 3, p3 life, p4 contact 4, p5 drop flag 9.
    Task* make(int32_t life = 3, std::vector<PlacementFlagOp> actions = {}, int32_t p0 = 0)
    {
        // The creator is named in the placement itself, so the creature is built by probe_create
        // and set up from whatever `probe` holds at that moment.
        return bench.place({.type = 60,
                            .params = {p0, 3, 0, life, 4, 9},
                            .actions = actions,
                            .x = 300,
                            .y = 400,
                            .creator = probe_create});
    }
    void blow(int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        // Weapons are removed before and after the single step, so exactly one blow is on offer
        // and later steps of the test run without a weapon in place.
        weapons_away();
        weapon(300, 400, 40, 40, damage, attribute);
        bench.step();
        weapons_away();
    }
};

// ---------------------------------------------------------------- looks

TEST_F(PartsTest, ALookPicksItsPictureDepthColoursLifeFacingAndTexelShift)
{
    // Set 278's cell 3 lies at (150, 100); the test set's cell 0 at (10, 20).
    bench.anim_grid(CREATURE_SECOND_LOOK_SET, 8, 50, 100, 4, 0, 100);
    // A one-cell set at (10, 20) gives the texel shift a starting point that is not zero, so a
    // shift that forgot to subtract it would show.
    bench.anim_grid(70, 1, 40, 40, 1, 10, 20);
    // Pictures are compared by address, so the expected ones must come from the field buffer in
    // use now.
    FieldBuffer& buffer = field_buffers[field_buffer_index];
    const struct {
        const char* name;
        CreatureLook look;
        uint8_t field;
        bool second_look;  // flag word 4 bit 0x400 at creation
        int32_t p0;
        const TextureRecord* texture;
        int32_t depth, life, facing;
        uint16_t orient;
        uint32_t pause_mask;
        uint8_t alpha;
        // The second look's shift is the distance from the set's own cell 0 to the chosen cell:
        // 150 - 10 = 140 and 100 - 20 = 80. The late sheet in field 20 adds its plain 40 to v.
        float shift_u, shift_v;
    } cases[] = {
        {"the first area picture", {.sheet = CreatureSheet::area1}, 0, false, 0, &buffer.first_picture, 26, 3, 0, 0,
         3, 255, 0, 0},
        {"system texture 2", {.sheet = CreatureSheet::system2}, 0, false, 0, &system_textures[2], 26, 3, 0, 0, 3, 255,
         0, 0},
        {"in field 20 the creature sheet, a row lower",
         {.sheet = CreatureSheet::system2, .late_sheet = CreatureSheet::area2, .late_shift_v = 40, .shift_slot = 6},
         20, false, 0, &buffer.second_picture, 26, 3, 0, 0, 3, 255, 0, 40},
        {"the same look in field 18",
         {.sheet = CreatureSheet::system2, .late_sheet = CreatureSheet::area2, .late_shift_v = 40, .shift_slot = 6},
         18, false, 0, &system_textures[2], 26, 3, 0, 0, 3, 255, 0, 0},
        {"the second look", {.anim_set = 70, .second_look_cell = 3, .shift_slot = 6}, 0, true, 0,
         &buffer.second_picture, 26, 3, 0, 0, 3, 255, 140, 80},
        {"no second look without the flag bit", {.anim_set = 70, .second_look_cell = 3, .shift_slot = 6}, 0, false,
         0, &buffer.second_picture, 26, 3, 0, 0, 3, 255, 0, 0},
        {"the front depth", {.front = true}, 0, false, 0, &buffer.second_picture, TEST_FRONT_DEPTH, 3, 0, 0, 3, 255,
         0, 0},
        {"fading in, held by transitions only, life from p4, facing from p1",
         {.colour = {0, 0, 0, 0}, .pause_mask = 2, .life_param = 4, .facing_param = 1}, 0, false, 0,
         &buffer.second_picture, 26, 4, 1, 0x2000, 2, 0, 0, 0},
        {"cells that hold the facing", {.cells_face = true}, 0, false, 1, &buffer.second_picture, 26, 3, 1, 0, 3, 255,
         0, 0},
        {"life 1 and no facing parameter", {.life_param = -1, .facing_param = -1}, 0, false, 1,
         &buffer.second_picture, 26, 1, 0, 0, 3, 255, 0, 0},
    };
    // The current field is a global that creation reads. It is changed for the one call and then
    // put back, so the next row starts from the same place.
    const uint8_t field = cur_field;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows name just the fields they are about. The copy gets the update function and
        // layer that every test creature needs.
        CreatureLook look = c.look;
        look.update = probe_update;
        look.layer = 10;
        probe.look = look;
        cur_field = c.field;
        if (c.second_look)
            flag_words[4] |= CREATURE_FW4_SECOND_LOOK;
        Task* t = make(3, {}, c.p0);
        // The bit is needed at creation alone. Clearing it at once, whether or not it was set,
        // keeps it out of the following rows.
        flag_words[4] &= ~CREATURE_FW4_SECOND_LOOK;
        cur_field = field;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->field_no, c.field);
        EXPECT_EQ(t->sprite.texture, c.texture);
        EXPECT_EQ(t->depth, c.depth);
        EXPECT_EQ(t->layer, 10);
        // Life normally comes from p3. With life_param 4 it is read from p4, which make() fills
        // with 4, and with -1 there is no parameter to read and the life is 1.
        EXPECT_EQ(t->life, c.life);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing);
        // Facing 1 sets the mirror bit 0x2000, as in the row that takes its facing from p1. Cells
        // that already show the facing leave orient at 0.
        EXPECT_EQ(t->orient, c.orient);
        EXPECT_EQ(t->pause_mask, c.pause_mask);
        EXPECT_EQ(colour(t)[3], c.alpha);
        // A look with a shift slot stores u in that float and v in the next, here floats 6 and 7.
        // Looks without one are not checked.
        if (c.look.shift_slot >= 0) {
            EXPECT_EQ(t->floats[6], c.shift_u);
            EXPECT_EQ(t->floats[7], c.shift_v);
        }
        task_kill(t);
    }
}

TEST_F(PartsTest, TheDepthIsCutToSixteenBitsForZ)
{
    // The offset is added to a base of 20, giving 40020. The depth keeps that value, but z takes
    // its low sixteen bits as a signed number: 40020 - 65536 = -25516.
    probe.look.depth_offset = 40000;
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, 40020);
    EXPECT_EQ(t->z, float(int16_t(40020)));
    EXPECT_LT(t->z, 0.0f);
}

// ---------------------------------------------------------------- boxes

TEST_F(PartsTest, BoxesTakeTwoRectanglesABodyValueAProxyOwnerOrAShotBox)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    // An extra task that can own the body box in place of the creature, so blows on that box are
    // recorded on the proxy.
    Task* proxy = obj_attach_follower(t);
    ASSERT_NE(proxy, nullptr);
    // The two rectangles differ in every number, so a box built from the wrong one is caught by
    // its position or width.
    const CreatureRect body = {5, 10, 50, 10}, contact = {0, 5, 60, 15};
    const struct {
        const char* name;
        CreatureBoxes boxes;
        int32_t contact_category;
        // The owner expected on the body box. The contact box belongs to the creature in every
        // row, whoever owns the body.
        const Task* body_owner;  // null: no body box
        int32_t contact_attribute = 0;
    } cases[] = {
        {"two rectangles", {.body = body, .contact = contact, .contact_value = 4}, HITBOX_CREATURE_ATTACK, t},
        {"body value 1", {.body = body, .contact = contact, .contact_value = 4, .body_value = 1},
         HITBOX_CREATURE_ATTACK, t},
        {"the body owned by a hit proxy", {.body = body, .contact = contact, .contact_value = 4, .body_owner = proxy},
         HITBOX_CREATURE_ATTACK, proxy},
        {"a shot box the shield stops",
         {.body = body, .contact = contact, .contact_value = 4, .contact_category = HITBOX_BLOCKABLE_SHOT},
         HITBOX_BLOCKABLE_SHOT, t},
        {"an attribute word on the contact box",
         {.body = body, .contact = contact, .contact_value = 4, .contact_attribute = 2}, HITBOX_CREATURE_ATTACK, t,
         2},
        {"a proxy's body", {.body = body, .contact = contact, .contact_value = 4, .body_owner = proxy,
                            .body_by_proxy = true}, HITBOX_CREATURE_ATTACK, proxy},
        {"no body box while the proxy is missing",
         {.body = body, .contact = contact, .contact_value = 4, .body_by_proxy = true}, HITBOX_CREATURE_ATTACK,
         nullptr},
        {"nor while the pool gave the inert record",
         {.body = body, .contact = contact, .contact_value = 4, .body_owner = task_inert(), .body_by_proxy = true},
         HITBOX_CREATURE_ATTACK, nullptr},
    };
    // A scroll of 100 makes room and view coordinates differ, which shows that boxes are
    // registered relative to the view.
    bench.scroll_to(100, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All counts go back to 0 first, so the box at index 0 of a category is the one this row
        // registered.
        for (int32_t& n : hitbox_counts)
            n = 0;
        // Called directly, with no step in between, so nothing but this pair is in the arrays when
        // they are read.
        creature_register_pair(t, c.boxes);
        // With body_by_proxy set, a null owner and the inert record both mean there is no proxy
        // yet, and the body box is left out. The contact box is still registered.
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], c.body_owner ? 1 : 0);
        ASSERT_EQ(hitbox_counts[c.contact_category], 1);
        if (c.body_owner) {
            const HitBox& b = hitbox_arrays[HITBOX_CREATURE_BODY][0];
            // The creature's x less the scroll plus the rectangle's x: 300 - 100 + 5 = 205. There
            // is no vertical scroll, so y is 400 + 10 = 410.
            EXPECT_EQ(b.x, 205.0f);
            EXPECT_EQ(b.y, 410.0f);
            EXPECT_EQ(b.width, 50.0f);
            EXPECT_EQ(b.value, c.boxes.body_value);
            EXPECT_EQ(b.owner, c.body_owner);
            // The attribute word is meant for the contact box; the body box keeps 0 even in the
            // row that passes 2.
            EXPECT_EQ(b.attribute, 0);
        }
        const HitBox& k = hitbox_arrays[c.contact_category][0];
        EXPECT_EQ(k.attribute, c.contact_attribute);
        EXPECT_EQ(k.x, 200.0f);
        EXPECT_EQ(k.y, 405.0f);
        EXPECT_EQ(k.width, 60.0f);
        EXPECT_EQ(k.value, 4);
        EXPECT_EQ(k.owner, t);
    }
    // The boxes were added by hand, so they are taken out again before the test ends.
    for (int32_t& n : hitbox_counts)
        n = 0;
}

// ---------------------------------------------------------------- hit rules

TEST_F(PartsTest, TheFlashTakesItsColoursAndTheBlowsThatSetIt)
{
    const struct {
        const char* name;
        void (*adjust)(HitRule&);
        // Life 2 and blows of 1 make the first blow one that is survived and the second the
        // killing one, so each row shows both sides of flash_on.
        uint8_t after_hurt[3], after_kill[3];  // red, green, blue after the blow
    } cases[] = {
        {"blue", [](HitRule& r) { r.flash = CREATURE_BLUE; }, {0, 0, 255}, {0, 0, 255}},
        {"red and blue", [](HitRule& r) { r.flash = CREATURE_RED | CREATURE_BLUE; }, {255, 0, 255}, {255, 0, 255}},
        {"red and green", [](HitRule& r) { r.flash = CREATURE_RED | CREATURE_GREEN; }, {255, 255, 0},
         {255, 255, 0}},
        {"red on the killing blow only", [](HitRule& r) { r.flash_on = CreatureFlashOn::killing_blow; }, {0, 0, 0},
         {255, 0, 0}},
        {"red on a blow survived only", [](HitRule& r) { r.flash_on = CreatureFlashOn::surviving_blow; },
         {255, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe.adjust = c.adjust;
        Task* t = make(2);
        ASSERT_NE(t, nullptr);
        blow(1);
        // Compares the first three channels and leaves the alpha out.
        EXPECT_EQ(std::vector<int>(colour(t), colour(t) + 3),
                  std::vector<int>(c.after_hurt, c.after_hurt + 3));
        bench.step();
        for (int ch = 0; ch < 3; ch++)
            EXPECT_EQ(colour(t)[ch], c.after_hurt[ch] ? 240 : 0) << "each channel fades by 15, channel " << ch;
        // After the first step a lit channel is at 240, and 16 more steps of 15 bring it to 0. The
        // second blow then starts from black, so its colours are its own.
        bench.step(16);
        blow(1);
        EXPECT_EQ(std::vector<int>(colour(t), colour(t) + 3),
                  std::vector<int>(c.after_kill, c.after_kill + 3));
        task_kill(t);
    }
}

TEST_F(PartsTest, TheFlashCanFadeChannelsItDidNotSet)
{
    // Red and blue both fade; this blow sets red alone, an earlier one set blue.
    const struct {
        const char* name;
        uint8_t decay;
        int blue_at_blow, blue_after;  // blue on the blow's frame and on the next
    } cases[] = {
        {"the flash's own channels by default", CREATURE_FLASH_CHANNELS, 255, 255},
        {"red and blue", CREATURE_RED | CREATURE_BLUE, 240, 225},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A lambda that captures nothing can become the plain function pointer that `adjust`
        // takes. It can still read a static local, which is how the row's value reaches it.
        static uint8_t decay;
        decay = c.decay;
        probe.adjust = [](HitRule& r) { r.flash_decay = decay; };
        Task* t = make(3);
        ASSERT_NE(t, nullptr);
        // Blue is put on all the corners beforehand, standing in for what is left of an earlier
        // flash in another colour.
        for (auto& corner : t->sprite.corner_colours)
            corner[2] = 255;
        blow(1);
        EXPECT_EQ(colour(t)[0], 255);
        // The fade also runs on the update of the blow. With blue among the fading channels it
        // goes 255, 240, 225, while red is set to 255 on that update and first drops on the next.
        EXPECT_EQ(colour(t)[2], c.blue_at_blow);
        bench.step();
        EXPECT_EQ(colour(t)[0], 240);
        // By default just the channels of this flash fade, so the blue left from before stays at
        // 255 under a red flash.
        EXPECT_EQ(colour(t)[2], c.blue_after);
        EXPECT_EQ(t->sprite.corner_colours[3][2], c.blue_after) << "on every corner";
        task_kill(t);
    }
}

TEST_F(PartsTest, BlowsCanBeIgnoredOrChangedBeforeTheyCount)
{
    // From life 10 and a blow of 3: counted gives 7, doubled gives 10 - 6 = 4, refused gives 10. A
    // before_damage result of 0 also drops the spark, the sound and the flash.
    const struct {
        const char* name;
        void (*adjust)(HitRule&);
        int32_t attribute;
        int32_t life_after;  // from 10, struck for 3
        size_t sparks;
        std::vector<int> sounds;
    } cases[] = {
        {"a block counts by default", nullptr, BENCH_ATTR_BLOCK, 7, 1, {21}},
        {"a block ignored", [](HitRule& r) { r.ignore_block = true; }, BENCH_ATTR_BLOCK, 10, 0, {}},
        {"a weapon counts where blocks are ignored", [](HitRule& r) { r.ignore_block = true; },
         BENCH_ATTR_MAIN_WEAPON, 7, 1, {21}},
        {"doubled before it counts",
         [](HitRule& r) { r.before_damage = [](Task*, int32_t d) { return d * 2; }; }, BENCH_ATTR_MAIN_WEAPON, 4, 1,
         {21}},
        {"refused before it counts", [](HitRule& r) { r.before_damage = [](Task*, int32_t) { return 0; }; },
         BENCH_ATTR_MAIN_WEAPON, 10, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe.adjust = c.adjust;
        Task* t = make(10);
        ASSERT_NE(t, nullptr);
        // Sparks of earlier rows may still be alive, so the check is on the increase and not on
        // the total.
        const size_t sparks = count(fx_hit_spark_create);
        bench.sounds.clear();
        blow(3, c.attribute);
        EXPECT_EQ(t->life, c.life_after);
        EXPECT_EQ(count(fx_hit_spark_create), sparks + c.sparks);
        EXPECT_EQ(bench.sound_ids(), c.sounds);
        EXPECT_EQ(colour(t)[0], c.sparks ? 255 : 0);
        task_kill(t);
    }
}

TEST_F(PartsTest, AHitProxyTakesTheBlowsAndTheCreatureReadsThem)
{
    Task* t = make(5);
    ASSERT_NE(t, nullptr);
    proxy_of_probe = obj_attach_follower(t);
    ASSERT_NE(proxy_of_probe, nullptr);
    // Two settings must agree here: the body box names the proxy as owner, so the weapon writes
    // its damage there, and the rule tells the creature to read it from the same task.
    probe.boxes.body_owner = proxy_of_probe;
    probe.adjust = [](HitRule& r) { r.damage_from = proxy_of_probe; };
    blow(2);
    EXPECT_EQ(proxy_of_probe->damage, 2) << "the proxy was struck";
    // The creature was not struck itself, yet it loses the proxy's damage: 5 - 2 = 3.
    EXPECT_EQ(t->life, 3);
    EXPECT_EQ(count(fx_hit_spark_create), 1u);
    // The proxy's cool-down keeps a second weapon from striking at once.
    blow(2);
    EXPECT_EQ(t->life, 3);
    proxy_of_probe = nullptr;
}

TEST_F(PartsTest, TheKillingBlowThrowsTheDefeatItsRuleNames)
{
    // Life 1 struck for 2 ends at -1. The exception is a creature bound to item 63 while the item
    // is not held, whose life is put back to 1.
    const struct {
        const char* name;
        void (*adjust)(HitRule&);
        bool time_stop, own63;
        int effect_kind;  // -1 none
        std::vector<int> sounds;
        int32_t life_after;
        bool boxes_kept = false;
    } cases[] = {
        {"kind 1: no drop", [](HitRule& r) { r.defeat_kind = 1; }, false, false, 1, {}, -1},
        {"none: the creature pays out itself", [](HitRule& r) { r.defeat_kind = -1; }, false, false, -1, {}, -1},
        {"no hurt sound in a time stop", [](HitRule& r) { r.quiet_kill = true; }, true, false, 0, {}, -1},
        {"bound to item 63, not held: life back to 1", [](HitRule& r) { r.item63 = true; }, false, false, 0, {},
         1},
        {"bound to item 63, held", [](HitRule& r) { r.item63 = true; }, false, true, 0, {}, -1},
        {"the boxes kept", [](HitRule& r) { r.keep_boxes = true; }, false, false, 0, {}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe.adjust = c.adjust;
        // Set in both directions for every row, so an item given in one row is not still held in
        // the next.
        bench.own(CREATURE_ITEM_FULL_DEFEAT, c.own63 ? 1 : 0);
        Task* t = make(1);
        ASSERT_NE(t, nullptr);
        // The stop begins after creation and ends right after the blow, so it covers the killing
        // update alone.
        time_stop(c.time_stop);
        bench.sounds.clear();
        blow(2);
        time_stop(false);
        EXPECT_EQ(probe_last_hit, CreatureHit::defeated);
        EXPECT_EQ(t->state, PROBE_DYING);
        // Boxes are registered from the post-update function. A defeat normally clears it, so the
        // dying creature can neither be struck nor hurt the player; keep_boxes leaves it in place.
        EXPECT_EQ(t->post_update_fn, c.boxes_kept ? probe_post_update : nullptr);
        EXPECT_EQ(t->life, c.life_after);
        EXPECT_EQ(bench.sound_ids(), c.sounds);
        const std::vector<Task*> effects = ObjectBench::made_by(fx_defeat_effect_create);
        ASSERT_EQ(effects.size(), c.effect_kind < 0 ? 0u : 1u);
        if (!effects.empty()) {
            EXPECT_EQ(effects[0]->ints[1], c.effect_kind);
            // The effect is ended here so that the search by creator in the next row finds just
            // its own.
            task_kill(effects[0]);
        }
        task_kill(t);
    }
}

TEST_F(PartsTest, AGuardBoxThatStopsAWeaponSoundsSeven)
{
    // The guard box is the creature's own; its blows are read from its hit proxy.
    Task* t = make();
    ASSERT_NE(t, nullptr);
    proxy_of_probe = obj_attach_follower(t);
    ASSERT_NE(proxy_of_probe, nullptr);
    // The proxy owns no box in this test, so no damage reaches it. That leaves the sound as the
    // one effect of the rule and the life at 3.
    probe.adjust = [](HitRule& r) {
        r.guard_sound = true;
        r.damage_from = proxy_of_probe;
    };
    // Replaces the probe's usual boxes with one guard box owned by the creature. The scroll is
    // refreshed first, because the box position is worked out from draw_x and draw_y.
    t->post_update_fn = [](Task* s) {
        obj_refresh_scroll(s);
        hitbox_add(0, s, s->x - s->draw_x, s->y - s->draw_y, 40, 40, 1, HITBOX_WEAPON_TARGET);
    };
    bench.sounds.clear();
    blow(1);
    EXPECT_EQ(t->attack_hit, 1);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{7});
    EXPECT_EQ(t->life, 3) << "what else a guard does is the creature's own";
    proxy_of_probe = nullptr;
}

TEST_F(PartsTest, AFadeTheAfterHitEndsIsOverOnTheUpdateThatClearsTheAlpha)
{
    probe.adjust = [](HitRule& r) { r.fade_ends_here = true; };
    Task* t = make(1);
    ASSERT_NE(t, nullptr);
    blow(1);
    // The alpha falls by 15 an update, and 255 / 15 = 17. With fade_ends_here the same update that
    // reaches 0 also reports the creature as gone.
    EXPECT_EQ(frames_until_end(t), 17) << "the 17th dying update clears it, its after-hit ends it";
    EXPECT_EQ(probe_last_hit, CreatureHit::gone);
}

// ---------------------------------------------------------------- leaving

TEST_F(PartsTest, Item63DecidesWhetherTheDefeatSpendsThePlacement)
{
    // The third action adds instead of setting, so running the actions a second time would show up
    // as 4.
    const std::vector<PlacementFlagOp> actions = {{130, FLAG_OP_SET, 1}, {131, FLAG_OP_SET, 1}, {132, FLAG_OP_ADD, 2}};
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        // Both passes use the same flags, so what the first pass wrote must be cleared before the
        // second is judged.
        for (int f : {130, 131, 132})
            flag_op(0, FLAG_OP_ZERO, uint16_t(f));
        bench.own(CREATURE_ITEM_FULL_DEFEAT, held ? 1 : 0);
        Task* t = make(1, actions);
        ASSERT_NE(t, nullptr);
        // Each pass places a new creature, so the first has placement 0 and the second placement
        // 1.
        Placement* p = bench.placement(held ? 0 : 1);
        // Kept aside because the release clears the task's own slot pointer, and the slot's state
        // is checked afterwards.
        ObjectSlot* slot = t->slot;
        ASSERT_NE(slot, nullptr);
        creature_item63_release(t);
        EXPECT_EQ(flag(130), held ? 1 : 0) << "the first action runs only with the item";
        EXPECT_EQ(flag(131), 1);
        EXPECT_EQ(flag(132), 2);
        // With the item the placement is used up and the creature cannot come back from it.
        // Without the item it stays spawnable, though the remaining actions have run.
        EXPECT_EQ(p->spawnable, held ? 0 : 1);
        EXPECT_EQ(t->life, held ? 0 : 1);
        EXPECT_EQ(t->slot, nullptr);
        EXPECT_EQ(slot->state, SLOT_RELEASED);
        creature_item63_release(t);
        EXPECT_EQ(flag(132), 2) << "a second payout finds no slot";
        task_kill(t);
    }
}

TEST_F(PartsTest, TheGlowCopyFadeEndsWhenTheBodyAndTheCopyAreBothGone)
{
    probe.end = ProbeEnd::glow;
    Task* t = make(1, {{133, FLAG_OP_ADD, 1}});
    ASSERT_NE(t, nullptr);
    blow(1);
    const TaskRef held(t);
    // The body loses 15 of alpha an update and is gone at the 17th. The copy loses 10 and still
    // has 5 left at the 25th, so the task has to live on until the copy is done too.
    for (int n = 1; n <= 25; n++) {
        bench.step();
        ASSERT_TRUE(held.alive()) << "update " << n;
        EXPECT_EQ(colour(t)[3], n < 17 ? 255 - 15 * n : 0) << "update " << n;
        EXPECT_EQ(t->work[PROBE_WORK_COPY_ALPHA], 255 - 10 * n);
        EXPECT_NEAR(t->floats[PROBE_FLOAT_COPY_SCALE], 1.0f + 0.04f * float(n), 1e-5);
        // Already 1 at the first update and still 1 at the 25th: the payout comes at the start of
        // the fade and is not repeated, since the action adds.
        EXPECT_EQ(flag(133), 1);
    }
    bench.step();
    EXPECT_FALSE(held.alive()) << "the 26th update";
}

// A bystander task: it returns true from every update, so it lives until it is killed, and nothing
// of its own changes its colours.
void plain_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
    // The record may have belonged to an earlier task. A fresh sprite makes sure that any colour
    // found on it later was put there during the test.
    t->sprite = SpriteRecord{};
}

TEST_F(PartsTest, TheLongFadePaysOutWhenGreenReaches255ThenBleachesAndColoursItsParts)
{
    probe.end = ProbeEnd::long_fade;
    Task* part = bench.create(16, plain_create);
    Task* gone = bench.create(16, plain_create);
    // The references are taken while both parts are alive. One is then killed, so the creature
    // holds a reference to a part that has ended.
    const TaskRef others[] = {TaskRef(part), TaskRef(gone)};
    task_kill(gone);
    Task* reuse = bench.create(16, plain_create);  // the ended part's record, perhaps
    // `probe` keeps a pointer to this local array, so the array has to outlive the last step that
    // reads it.
    probe.others = others;
    probe.other_count = 2;
    bench.own(CREATURE_ITEM_FULL_DEFEAT, 1);
    Task* t = make(1, {{134, FLAG_OP_ADD, 1}});
    ASSERT_NE(t, nullptr);
    blow(1);
    // The red of the hit flash needs 255 / 15 = 17 updates to go. The long fade begins from red 0,
    // so counting from here makes n its step number.
    bench.step(17);  // the hit flash dies away first
    ASSERT_EQ(colour(t)[0], 0);
    const TaskRef held(t);
    int payout_step = 0;
    // Green and blue take 255 / 5 = 51 steps to fill, red and alpha another 51 to bleach, and one
    // more update finds the alpha at 0: 51 + 51 + 1 = 103.
    for (int n = 1; n <= 103; n++) {
        bench.step();
        // Keeps the first step on which a payout was seen; later steps do not overwrite it.
        if (t->work[PROBE_WORK_PAYOUTS] && !payout_step)
            payout_step = n;
        if (n <= 51) {
            EXPECT_EQ(colour(t)[0], 0) << "step " << n;
            EXPECT_EQ(colour(t)[1], 5 * n);
            EXPECT_EQ(colour(t)[2], 5 * n);
            EXPECT_EQ(colour(t)[3], 255);
        } else if (n < 103) {
            ASSERT_TRUE(held.alive()) << "step " << n;
            // At step 102 red is 5 * 51 = 255 and the alpha is 0, yet the task is still alive. It
            // ends on the following update.
            EXPECT_EQ(colour(t)[0], 5 * (n - 51)) << "step " << n;
            EXPECT_EQ(colour(t)[3], 255 - 5 * (n - 51));
        }
        if (held.alive()) {
            // The live part takes the same four channels as the creature on the same step. The
            // last corner is read to show that the colour is not given to the first corner alone.
            EXPECT_EQ(std::vector<int>(part->sprite.corner_colours[3], part->sprite.corner_colours[3] + 4),
                      std::vector<int>(colour(t), colour(t) + 4));
        }
    }
    EXPECT_FALSE(held.alive()) << "the update after the 51st bleaching step finds the alpha at 0";
    EXPECT_EQ(payout_step, 51);
    EXPECT_EQ(t->work[PROBE_WORK_PAYOUTS], 1);
    EXPECT_EQ(flag(134), 1) << "paid out once";
    // Item 63 is held in this test, so the payout also spends the placement.
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
    EXPECT_EQ(reuse->sprite.corner_colours[0][1], 0) << "a part that ended is left alone";
}

// ---------------------------------------------------------------- families

void child_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
    // The parent arrives in ptrs[0], and the link keeps it in that same slot. The numbers here
    // must match the link the test passes to the report and to the parent test.
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[0]), {0, 5});
}

TEST_F(PartsTest, AChildReportsItsEndToItsParentOnceAndOnlyToTheSameParent)
{
    Task* parent = make(1, {{135, FLAG_OP_ADD, 1}});
    ASSERT_NE(parent, nullptr);
    // The count is set by hand and need not match the children made below; what matters is how far
    // each report lowers it.
    parent->work[3] = 4;  // children alive
    const CreatureParentLink link = {0, 5};
    Task* a = bench.spawn(16, child_create, {.ptrs = {parent}});
    Task* b = bench.spawn(16, child_create, {.ptrs = {parent}});
    EXPECT_TRUE(creature_parent_alive(a, link));

    // The 3 is the parent's work slot holding the count, and the last argument asks for the
    // parent's flag actions. The result is the parent that was told, or null when there was none
    // to tell.
    EXPECT_EQ(creature_report_to_parent(a, link, 3, true), parent);
    EXPECT_EQ(parent->work[3], 3);
    EXPECT_EQ(flag(135), 1) << "the parent's actions run";
    EXPECT_EQ(bench.placement(0)->spawnable, 1) << "without spending its placement";
    // The first report cleared the child's link, so an end reported twice lowers the count once.
    EXPECT_EQ(creature_report_to_parent(a, link, 3, true), nullptr) << "the link is cut";
    EXPECT_EQ(parent->work[3], 3);
    EXPECT_FALSE(creature_parent_alive(a, link));

    // With false the count still drops, from 3 to 2, but the actions do not run and flag 135 stays
    // at 1.
    EXPECT_EQ(creature_report_to_parent(b, link, 3, false), parent);
    EXPECT_EQ(parent->work[3], 2);
    EXPECT_EQ(flag(135), 1);

    // A count already at 0 stays there.
    Task* d = bench.spawn(16, child_create, {.ptrs = {parent}});
    // Starting from 0 checks the lower limit: a further report must not take the count to -1.
    parent->work[3] = 0;
    EXPECT_EQ(creature_report_to_parent(d, link, 3, true), parent);
    EXPECT_EQ(parent->work[3], 0);
    EXPECT_EQ(flag(135), 2) << "the actions still run";

    // The parent ends and its record goes to another task.
    Task* c = bench.spawn(16, child_create, {.ptrs = {parent}});
    task_kill(parent);
    Task* stranger = bench.create(16, plain_create);
    // The address is the same but the task is another one. A link that compared pointers alone
    // would take the stranger for the parent and lower its 7 to 6.
    ASSERT_EQ(stranger, parent) << "the freed record is the next one handed out";
    stranger->work[3] = 7;
    EXPECT_FALSE(creature_parent_alive(c, link));
    EXPECT_EQ(creature_report_to_parent(c, link, 3, true), nullptr);
    EXPECT_EQ(stranger->work[3], 7) << "the new occupant is left alone";
    // The link is cut even though the report found no parent.
    EXPECT_EQ(c->ptrs[0], nullptr);
}

// Takes every free record of the pool but `keep`.
std::vector<Task*> fill_pool(int keep = 0)
{
    std::vector<Task*> fillers;
    // Counts against the pool's capacity, so it works however many records the bench already uses.
    // Killing the last filler later frees exactly one record.
    while (task_used_count < task_capacity - keep)
        fillers.push_back(task_create(16, plain_create));
    return fillers;
}

TEST_F(PartsTest, AProxyThePoolCouldNotGiveIsAskedForAgainAndTakesNoBlowsTillThen)
{
    probe.proxy = true;
    // One record is left free. The creature takes it, so its own request for a proxy meets a full
    // pool.
    std::vector<Task*> fillers = fill_pool(1);
    // Spawned directly, without a placement, from the same six parameters that make() would pass,
    // here with life 5.
    Task* t = bench.spawn(16, probe_create, {.ints = {0, 3, 0, 5, 4, 9}, .x = 300, .y = 400});
    ASSERT_TRUE(creature_made(t));
    EXPECT_EQ(t->ptrs[PROBE_PTR_PROXY], nullptr) << "the full pool gave no proxy";
    blow(2);
    EXPECT_EQ(t->ptrs[PROBE_PTR_PROXY], nullptr);
    // The body box waits for its proxy, so the weapon finds nothing to hit and the bench records
    // no strike.
    EXPECT_EQ(t->life, 5) << "no body box to strike";
    EXPECT_EQ(bench.strikes.size(), 0u);

    // Gives one record back. The next update gets its proxy from it, and the blow lands within
    // that same step: damage 2, life 5 - 2 = 3.
    task_kill(fillers.back());
    blow(2);
    Task* proxy = static_cast<Task*>(t->ptrs[PROBE_PTR_PROXY]);
    ASSERT_TRUE(creature_made(proxy)) << "asked for again on the next update";
    EXPECT_EQ(proxy->create_fn, obj_follower_create);
    EXPECT_EQ(proxy->damage, 2) << "the proxy was struck";
    EXPECT_EQ(t->life, 3);
    bench.step();
    // The request is repeated while there is no proxy; once there is one, further updates keep the
    // same task.
    EXPECT_EQ(t->ptrs[PROBE_PTR_PROXY], proxy) << "and kept";
}

TEST_F(PartsTest, AChildThePoolCouldNotGiveIsNeitherCountedNorWaitedFor)
{
    Task* parent = make();
    ASSERT_NE(parent, nullptr);
    const CreatureParentLink link = {2, 6};
    std::vector<Task*> fillers = fill_pool();
    // The pool is full, so the spawn yields no usable task. creature_made is the test for that,
    // and it treats null the same way.
    Task* lost = slot_spawn(16, plain_create);
    EXPECT_FALSE(creature_made(lost));
    EXPECT_FALSE(creature_made(nullptr));
    creature_hold_child(parent, lost, link);
    // A parent that waits for its child would otherwise wait for ever on one that was never
    // created.
    EXPECT_TRUE(creature_child_done(parent, link)) << "a child never made is done";

    task_kill(fillers.back());
    Task* child = slot_spawn(16, plain_create);
    ASSERT_TRUE(creature_made(child));
    creature_hold_child(parent, child, link);
    EXPECT_FALSE(creature_child_done(parent, link));
    task_kill(child);
    EXPECT_TRUE(creature_child_done(parent, link)) << "a child that has gone is done";
    Task* reuse = task_create(16, plain_create);
    // As with the parent link, the record is the same but its occupant is new. The link must go by
    // the task and not by its address, or the parent would wait for a stranger.
    ASSERT_EQ(reuse, child) << "the freed record is the next one handed out";
    EXPECT_TRUE(creature_child_done(parent, link)) << "another task in its record is not the child";
}

TEST_F(PartsTest, AChildAppearsAtTheRoomPointItsParentNames)
{
    Task* parent = make();
    ASSERT_NE(parent, nullptr);
    task_set_spawn_pos(1290, 700);
    creature_spawn_at(1290.0f, 700.0f);
    // The point has to be named before the spawn, because the new task takes its x and y from it.
    // plain_create sets no position itself, so the values checked below come from there.
    Task* child = slot_spawn(16, plain_create);
    ASSERT_NE(child, game_root_task);
    EXPECT_EQ(child->x, 1290.0f);
    EXPECT_EQ(child->y, 700.0f);
}

TEST_F(PartsTest, ATurnFlipsTheFacingAndTheMirrorTogether)
{
    // p0 is 1, so the creature starts at facing 1 with the mirror bit set. The first turn must
    // clear both.
    Task* t = make(3, {}, 1);
    ASSERT_NE(t, nullptr);
    creature_turn(t);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->orient, 0);
    t->orient |= 0x4000;  // a quarter turn stays
    creature_turn(t);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
    // The turn flips the mirror bit alone: 0x4000 was set before it, and adding 0x2000 gives
    // 0x6000.
    EXPECT_EQ(t->orient, 0x6000);
}

}  // namespace
