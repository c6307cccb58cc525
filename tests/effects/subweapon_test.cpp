// The sub-weapon projectile frame and the blade of kind 8: what a throw is made
// with (also in a reused record), the launch sounds of every kind, the live
// counts over every way a projectile ends, the launcher on a room's second
// screen and with a full object pool, the media, the blows that turn it back,
// the wall it widens its box into, the full weapon list, the freeze, the screen
// edge and the draw.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/sparks.h"
#include "effects/subweapon.h"
#include "subweapon_env.h"
#include "input/bindings.h"
#include "platform/keys.h"
#include "player/game_start.h"
#include "player/player.h"
#include "player/player_item.h"
#include "render/sprite.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

// Pixels per update of a blade thrown without item 47. With the item the speed is 7.8, so a test
// that compares against this constant must leave item 47 unowned. The expected positions are sums
// of this step: a blade from x 200 stands at 220.8 after four updates and at 226 after five.
constexpr float BLADE_SPEED = 5.2f;
// Volume of the quieter sounds on a scale where 127 is full. The tests compare it for exact
// equality, so it must stay the same float quotient that the sound calls produce.
constexpr float SOFT = 100.0f / 127.0f;

// Takes up an object slot and does nothing else. The update callback returns true, which keeps the
// object alive, so a pool filled with these stays full until something kills them.
void idle_create(Task* t)
{
    t->update_fn = obj_callback_true;
    t->destroy_fn = obj_destroy_release_slot;
}

// A record as another object left it, handed to the blade's creator.
void dirty_blade_create(Task* t)
{
    // Fills the record with values that do not occur in the expected tables of the test below, so
    // a field the creator forgets to set shows up as 77 or 9.5 instead of passing by luck.
    for (int32_t& w : t->work)
        w = 77;
    for (float& f : t->floats)
        f = 9.5f;
    // The most telling leftover: a blade whose hit word is set springs back on its next update. If
    // the creator left this word alone, the new blade would turn round at once instead of flying.
    t->work[SW_WORK_HIT] = SUBWEAPON_HIT_WALL;
    t->orient = 0x2000;
    t->anim_seq = 40;
    // Leaves a nearly transparent sprite behind. The test expects alpha 255 after creation, so the
    // creator has to reset the corner colours as well as the words and floats.
    sprite_set_colours(&t->sprite, 1, 2, 3, 4);
    subweapon_k8_create(t);
}


// ---------------------------------------------------------------- creation

TEST_F(SubweaponTest, ABladeIsMadeFromItsRowWithAFreshAttackIdAlsoInAReusedRecord)
{
    // Item 47 doubles damage (1 to 2) and spin (15 to 30 degrees an update) and multiplies the
    // speed by 1.5 (5.2 to 7.8). The rest of the record is expected to be the same in both rows.
    const struct {
        bool power;
        int32_t damage, spin;
        float speed;
    } rows[] = {{false, 1, 15, 5.2f}, {true, 2, 30, 7.8f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.power ? "with item 47" : "without item 47");
        bench.own(SUBWEAPON_ITEM_POWER, r.power ? 1 : 0);
        bench.sounds.clear();
        Task* t = blade(300, 200, 1, dirty_blade_create);
        ASSERT_TRUE(t->active);
        EXPECT_EQ(t->list, SUBWEAPON_LIST);
        // The shared counter still holds the number handed out last, so it can be compared with
        // the blade's own id as long as nothing else has taken an id since the spawn.
        EXPECT_EQ(t->work[SW_WORK_ATTACK_ID], hitbox_id_counter) << "a new id of its own";
        EXPECT_EQ(subweapon_live_count(8, -1), 1);
        EXPECT_EQ(t->work[SW_WORK_KIND], 8);
        EXPECT_EQ(t->destroy_fn, subweapon_release_counted);
        EXPECT_EQ(t->update_fn, subweapon_k8_update);
        EXPECT_EQ(t->after_hit_fn, subweapon_hit_test);
        EXPECT_EQ(t->post_update_fn, subweapon_register_hitbox);
        EXPECT_EQ(t->draw_fn, subweapon_draw);
        EXPECT_EQ(t->queue_draw_fn, drawq_enqueue_self);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(t->z, float(TEST_DEPTH_BASE + 6));
        EXPECT_EQ(t->pause_mask, TASK_PAUSE_TRANSITION);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->state, 0);
        EXPECT_EQ(t->sprite.corner_colours[0][3], 255);
        // The complete expected work block in index order. Damage sits at 4, spin at 7, the attack
        // id at 9 and the kind at 10. A change to the order of the SW_WORK_ indices has to be
        // followed here, because this table uses bare positions.
        const int32_t work[13] = {0, 1, 2, 0, r.damage, 1, 0x100, r.spin, 0, hitbox_id_counter, 8, 0, 0};
        for (int i = 0; i < 13; i++)
            EXPECT_EQ(t->work[i], work[i]) << "work[" << i << "]";
        // The first four floats are the hit box relative to the blade, 14 by 14 and centred on it.
        // The two -9 values are the drawing offset, half of the 18-pixel cell. The speed is
        // expected twice, at index 6 and at index 11.
        const float floats[12] = {-7, -7, 14, 14, -9, -9, r.speed, 0, 0, 0, 0, r.speed};
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(t->floats[i], floats[i]) << "floats[" << i << "]";
        ASSERT_EQ(bench.sounds.size(), 1u);
        const BenchSound& s = bench.sounds[0];
        EXPECT_EQ(s.id, 26);
        EXPECT_EQ(s.priority, 15);
        EXPECT_EQ(s.volume, 1.0f);
        EXPECT_EQ(s.pitch, 50.0f);
        EXPECT_EQ(s.pan, 0.5f);
        // Flies as a fresh blade: no spring-back left over from the record.
        bench.step();
        EXPECT_EQ(t->state, 0);
        EXPECT_EQ(t->x, 300.0f + r.speed);
        // Ends the blade through its destroy callback, which is what gives the live count back. A
        // bare task_kill would skip the callback and leave the count at 1 for the second row.
        task_kill_with_destroy(t);
        EXPECT_EQ(subweapon_live_count(8, -1), 0);
    }
}

TEST_F(SubweaponTest, TheBladeTakesItsDirectionFromItsArgumentTwoThrowingLeft)
{
    // The argument is not a plain flag. 2 throws left although it is above zero, and -1 throws
    // left although it is odd, so neither a test for non-zero nor one for odd numbers would
    // satisfy the whole table.
    const struct {
        int32_t arg, direction;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {7, 1}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "argument " << c.arg);
        Task* t = blade(300, 200, c.arg);
        EXPECT_EQ(t->work[SW_WORK_DIRECTION], c.direction);
        bench.step();
        EXPECT_EQ(t->x, c.direction ? 300.0f + BLADE_SPEED : 300.0f - BLADE_SPEED);
        // The rotation is kept within one turn: a blade flying left goes 15 degrees backwards from
        // 0 and reads 345, not -15.
        EXPECT_EQ(t->work[SW_WORK_ROTATION], c.direction ? 15 : 345) << "spins the way it flies";
        task_kill_with_destroy(t);
    }
}

TEST_F(SubweaponTest, EachCreatorPlaysItsLaunchSoundAndCountsItselfWhenCounted)
{
    // One row per creator, with the counted projectiles first and their uncounted companions after
    // them. The companions of kinds 12 and 14 play the same sound as the counted ones at half the
    // pitch shift, -37.5 instead of -75.
    const struct {
        TaskFn creator;
        int kind;
        bool counted;
        int sound;
        float volume, pitch;
        // The word the counted release goes by when it lowers a count. An uncounted shot may carry
        // its real kind only if it ends through the plain slot release, as kinds 8, 9, 10 and 13
        // do; the companion of kind 14 uses the counted release and therefore carries 0.
        int32_t kind_word;
    } rows[] = {
        {subweapon_k8_create, 8, true, 26, 1.0f, 50.0f, 8},
        {subweapon_k9_create, 9, true, 26, 1.0f, 50.0f, 9},
        {subweapon_k10_create, 10, true, 24, SOFT, 0.0f, 10},
        {subweapon_k11_create, 11, true, 50, SOFT, 0.0f, 11},
        {subweapon_k12_create, 12, true, 1, 1.0f, -75.0f, 12},
        {subweapon_k13_create, 13, true, 103, SOFT, 0.0f, 13},
        {subweapon_k14_create, 14, true, 1, 1.0f, -75.0f, 14},
        {subweapon_k15_create, 15, true, 64, SOFT, 0.0f, 15},
        {subweapon_free_k8_create, 8, false, 26, 1.0f, 50.0f, 8},
        {subweapon_free_k9_create, 9, false, 26, 1.0f, 50.0f, 9},
        {subweapon_free_k10_create, 10, false, 24, SOFT, 0.0f, 10},
        {subweapon_free_k11_create, 11, false, 50, SOFT, 0.0f, 0},
        {subweapon_free_k12_create, 12, false, 1, 1.0f, -37.5f, 0},
        {subweapon_free_k13_create, 13, false, 103, SOFT, 0.0f, 13},
        {subweapon_free_k14_create, 14, false, 1, 1.0f, -37.5f, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << (r.counted ? " counted" : " companion"));
        bench.sounds.clear();
        // For kind 14 this spawns side shots too. They stay in the pool when the centre shot is
        // killed below, which does no harm here because no frame is run and they do not enter the
        // count.
        Task* t = blade(300, 200, 1, r.creator);
        ASSERT_TRUE(t->active);
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, r.sound);
        EXPECT_EQ(bench.sounds[0].priority, 15);
        EXPECT_EQ(bench.sounds[0].volume, r.volume);
        EXPECT_EQ(bench.sounds[0].pitch, r.pitch);
        EXPECT_EQ(bench.sounds[0].pan, 0.5f);
        EXPECT_EQ(subweapon_live_count(r.kind, -1), r.counted ? 1 : 0);
        EXPECT_EQ(t->work[SW_WORK_KIND], r.kind_word);
        // Every volley shot ends through the counted release, whose kind word 0 gives nothing.
        EXPECT_EQ(t->destroy_fn,
                  r.counted || r.kind == 14 ? subweapon_release_counted : obj_destroy_release_slot);
        task_kill_with_destroy(t);
        // Checks both directions of error: a counted kind must come back to 0, and a companion
        // must not pull the count down to -1.
        EXPECT_EQ(subweapon_live_count(r.kind, -1), 0);
    }
}

// ---------------------------------------------------------------- live counts

TEST_F(SubweaponTest, TheCountComesBackHoweverTheBladeEnds)
{
    // The target covers x 230 to 250. The blade's box reaches 7 pixels ahead of it, so from x 200
    // its front edge is at 227.8 after four updates and at 233 after five, and the blow lands on
    // the fifth.
    target(HITBOX_WEAPON_TARGET, 230, 95, 20, 20);
    Task* struck_one = blade(200, 105);
    // One step carries this blade from 636 to 641.2, past the screen width of 640, so it ends on
    // the first update while the other two fly on.
    Task* leaving = blade(636, 300);
    Task* killed = blade(100, 300);
    EXPECT_EQ(subweapon_live_count(8, -1), 3);
    bench.step();
    EXPECT_FALSE(leaving->active) << "off the screen ahead";
    EXPECT_EQ(subweapon_live_count(8, -1), 2);
    slot_kill_screen_list(screen_list_index);  // the screen's objects go with a screen change
    EXPECT_FALSE(killed->active);
    EXPECT_FALSE(struck_one->active);
    EXPECT_EQ(subweapon_live_count(8, -1), 0);

    // Held through a TaskRef because the blade ends inside the loop that steps it. The reference
    // can tell when the blade is gone, which a bare pointer into a record that can be reused
    // cannot.
    const TaskRef held(blade(200, 105));
    target(HITBOX_WEAPON_TARGET, 230, 95, 20, 20);
    ASSERT_EQ(updates_until_end(held.task), 23) << "struck on 5, springs back on 6, faded 17 frames later";
    EXPECT_EQ(subweapon_live_count(8, -1), 0);

    blade(300, 200);
    // Clearing the whole task system is the last of the ways to end: the count must not survive
    // the objects it stands for.
    task_clear_all();
    EXPECT_EQ(subweapon_live_count(8, -1), 0);
}

TEST_F(SubweaponTest, ANewGameClearsCountsThatObjectsKilledUnseenLeftBehind)
{
    task_kill(blade(300, 200));  // no destroy callback: its count stays behind
    task_kill(blade(300, 240));
    ASSERT_EQ(subweapon_live_count(8, -1), 2);
    // The launcher refuses a blade once three are counted. If the two stale counts were carried
    // into a new game, the player could have only one blade in flight from then on.
    world_new_game();
    EXPECT_EQ(subweapon_live_count(8, -1), 0);
}

// ---------------------------------------------------------------- the launcher

struct LauncherTest : SubweaponTest {
    Task* p = nullptr;
    void SetUp() override
    {
        // The base set-up has to come first, since the lines after it use the bench. The scroll is
        // set to 640 so that room and screen coordinates differ; a launcher that mixed them up
        // would place the blade a whole screen away.
        SubweaponTest::SetUp();
        input_script_start();
        bench.scroll_to(640, 0);  // the room's second screen
        p = bench.player(700, 352);
        // A throw needs weapon 8 owned and equipped, and it takes one of item 107 as ammunition.
        // Starting with five leaves enough for three throws, a refused one and a fourth that
        // succeeds.
        bench.own(8);
        bench.own(107, 5);
        bench.equipment[EQUIP_SLOT_SUB_WEAPON] = 8;
    }
    void press() { throw_subweapon(bench, p); }
};

TEST_F(LauncherTest, ABladeIsThrownFromThePlayerOnTheScreenItStandsOn)
{
    // The blade starts at 740 with its front edge at 747, 53 pixels short of the target. At 5.2 a
    // step that takes 11 updates, so the 12 run below leave one to spare.
    Task* aim = target(HITBOX_WEAPON_TARGET, 800, 360, 20, 20);
    press();
    const std::vector<Task*> thrown = ObjectBench::made_by(subweapon_k8_create);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0]->x, 740.0f) << "room coordinates, 40 ahead of the player";
    EXPECT_EQ(thrown[0]->y, 372.0f);
    EXPECT_EQ(bench.counts[107], 4);
    bench.step(12);
    EXPECT_EQ(struck(aim), 1) << "it reaches a target 60 pixels ahead on the same screen";
}

TEST_F(LauncherTest, AFourthBladeIsRefusedUntilOneHasFaded)
{
    // The first is thrown left at a target 40 pixels away, the others right.
    target(HITBOX_WEAPON_TARGET, 660, 360, 10, 20);
    TaskRef first;
    for (int n = 1; n <= 3; n++) {
        // Only the first throw faces left, toward the target. It is therefore the one that springs
        // back and fades, while the later two have a clear path and keep their places in the
        // count.
        bench.player_face(n > 1);
        press();
        EXPECT_EQ(subweapon_live_count(8, -1), n);
        EXPECT_EQ(bench.counts[107], 5 - n);
        if (n == 1) {
            ASSERT_EQ(ObjectBench::made_by(subweapon_k8_create).size(), 1u);
            first = TaskRef(ObjectBench::made_by(subweapon_k8_create)[0]);
            EXPECT_EQ(first.task->work[SW_WORK_DIRECTION], 0);
        }
        // The three pauses come to 12 updates, fewer than the 17 the fade alone takes. The first
        // blade is thus still counted at the fourth press, even though it may already have struck.
        bench.step(4);
    }
    // A refusal must be complete: no object, no ammunition spent, no throwing pose and no
    // item-button flag. A pose started without a blade would show the player throwing nothing.
    press();
    EXPECT_EQ(ObjectBench::made_by(subweapon_k8_create).size(), 3u);
    EXPECT_EQ(bench.counts[107], 2) << "a refused press takes nothing";
    EXPECT_EQ(player_state.item_pose, 0);
    EXPECT_EQ(flag_words[4] & FW4_ITEM_BUTTON, 0u);

    int frames = 0;
    // The limit of 60 turns a blade that does not end into a failed check instead of an endless
    // loop. It is also short enough that the two blades flying right are still on the screen when
    // the count is read.
    while (first.alive() && frames++ < 60)
        bench.step();
    EXPECT_FALSE(first.alive()) << "sprung back from the target and faded";
    EXPECT_EQ(subweapon_live_count(8, -1), 2);
    EXPECT_EQ(ObjectBench::made_by(subweapon_k8_create).size(), 2u);
    press();
    EXPECT_EQ(subweapon_live_count(8, -1), 3);
    EXPECT_EQ(bench.counts[107], 1);
}

TEST_F(LauncherTest, AFullObjectPoolThrowsNothingAndTakesNoAmmunition)
{
    // Fills up to 200 slots in use instead of spawning 200 objects, so slots already taken are
    // allowed for. The launcher then has to notice that no record was to be had, before it takes
    // ammunition or leaves a count behind.
    while (ObjectBench::screen_slots_in_use() < 200)
        bench.spawn(20, idle_create);
    press();
    EXPECT_TRUE(ObjectBench::made_by(subweapon_k8_create).empty());
    EXPECT_EQ(subweapon_live_count(8, -1), 0);
    EXPECT_EQ(bench.counts[107], 5);
}

// ---------------------------------------------------------------- media

TEST_F(SubweaponTest, TheMediumCodeComesFromTheCellUnderTheSpawnPoint)
{
    // The codes sit on both sides of each border: 5 to 13 give medium 1, 16 to 24 give medium 2,
    // and 4, 14, 15 and 25 just outside give none. The solid code 0x80 gives none either.
    const struct {
        char c;
        uint8_t code;
        int32_t medium;
    } cells[] = {{'.', 0, 0},  {'a', 1, 0},  {'b', 4, 0},  {'c', 5, 1},  {'d', 13, 1}, {'e', 14, 0},
                 {'f', 15, 0}, {'g', 16, 2}, {'h', 24, 2}, {'i', 25, 0}, {'#', 0x80, 0}};
    CellLegend legend;
    std::string row;
    for (const auto& c : cells) {
        legend[c.c] = c.code;
        row += c.c;
    }
    // The picture starts at row 20, so its single line covers y 200 to 209. With cells 10 pixels
    // wide, the spawn point 10 * i + 5, 205 is the middle of cell i.
    bench.show_room(("\n" + row + "\n").c_str(), legend, 0, 20);
    for (size_t i = 0; i < std::size(cells); i++) {
        SCOPED_TRACE(testing::Message() << "cell code " << int(cells[i].code));
        Task* t = blade(float(10 * i + 5), 205);
        EXPECT_EQ(t->work[SW_WORK_MEDIUM], cells[i].medium);
        task_kill_with_destroy(t);
    }
}

TEST_F(SubweaponTest, TheBladeSlowsInTheFrameAfterEnteringAMediumAndNotAfterLeaving)
{
    // Medium 1 over x 300..400, medium 2 over x 500..600, on the blade's row.
    std::string row(64, '.');
    // Cells 30 to 39 of a 10-pixel grid are the x range 300 to 400. The bounds in medium_of repeat
    // these numbers and have to move along with them.
    row.replace(30, 10, 10, 'w');
    row.replace(50, 10, 10, 'm');
    bench.show_room(("\n" + row + "\n").c_str(), {{'w', 5}, {'m', 16}}, 0, 10);
    auto medium_of = [](float x) { return x >= 300.0f && x < 400.0f ? 1 : x >= 500.0f && x < 600.0f ? 2 : 0; };
    // Both slowed speeds are taken from the full speed, not from the one before. Medium 2 gives
    // 5.2 * 0.4 = 2.08 however the blade came to it, and open space gives back the full 5.2.
    const float speeds[3] = {BLADE_SPEED, BLADE_SPEED * 0.65f, BLADE_SPEED * 0.4f};
    EXPECT_FLOAT_EQ(speeds[1], 3.38f);
    EXPECT_FLOAT_EQ(speeds[2], 2.08f);

    Task* t = blade(285, 105);
    int seen[3] = {};
    // Stops at 630 because one more full step ends at 635.2 at most, still on the screen. A higher
    // limit would let the blade leave and fail the check that it is active.
    for (int n = 1; t->x < 630.0f; n++) {
        const float before = t->x;
        bench.step();
        ASSERT_TRUE(t->active) << "update " << n;
        // The speed of an update follows the medium found at the end of the one before. The step
        // that carries the blade across a border is thus still made at the old speed, both going
        // in and coming out.
        const int medium = medium_of(before);  // where the last update left it
        EXPECT_EQ(t->floats[SW_FLOAT_SPEED], speeds[medium]) << "update " << n << " from x " << before;
        EXPECT_EQ(t->x, before + speeds[medium]);
        seen[medium]++;
    }
    // Guards against a run that skips the media. 100 pixels take about 30 updates at 3.38 and
    // about 48 at 2.08, so the limits of 20 and 40 leave room for where the steps happen to fall.
    EXPECT_GT(seen[1], 20);
    EXPECT_GT(seen[2], 40);
}

// ---------------------------------------------------------------- blows

TEST_F(SubweaponTest, ABlowOnACreatureOrASecondKindTargetCostsTheBladeItsOnlyDurability)
{
    // Both categories use up the blade's durability of 1, so it ends in the same update as the
    // blow. Only a HITBOX_WEAPON_TARGET turns it back, as the next test shows, and that is why
    // neither the fan nor sound 104 may appear here.
    for (int32_t category : {HITBOX_CREATURE_BODY, HITBOX_WEAPON_TARGET_B}) {
        SCOPED_TRACE(category);
        Task* aim = target(category, 230, 95, 20, 20);
        Task* t = blade(200, 105);
        TaskRef ref(t);
        bench.sounds.clear();
        bench.step(5);
        EXPECT_EQ(struck(aim), 1) << "struck on update 5";
        EXPECT_FALSE(ref.alive()) << "ended in the blow, without springing back";
        EXPECT_TRUE(ObjectBench::made_by(fx_particle_fan_create).empty());
        for (int id : bench.sound_ids()) {
            EXPECT_NE(id, 104);
        }
        task_kill_with_destroy(aim);
    }
}

TEST_F(SubweaponTest, ABlowOnAWeaponTargetTurnsTheBladeBackToFallAndFade)
{
    Task* aim = target(HITBOX_WEAPON_TARGET, 230, 95, 20, 20);
    Task* t = blade(200, 105);
    bench.sounds.clear();
    bench.step(4);
    EXPECT_EQ(struck(aim), 0);
    // A frame behind: it strikes while the first one's id is still remembered.
    Task* next = blade(t->x - BLADE_SPEED, 105);
    bench.step();
    EXPECT_EQ(struck(aim), 1) << "struck on update 5";
    // The blow is noted in the hit word on this update, and the turn is made at the start of the
    // next one. In between, the blade still looks like one in flight.
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(t->work[SW_WORK_HIT], 1);
    const float at = t->x;

    bench.step();
    EXPECT_EQ(struck(aim), 2) << "the second throw strikes with an id of its own";
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(t->work[SW_WORK_DIRECTION], 0);
    EXPECT_EQ(t->work[SW_WORK_HIT], 0);
    // The way back is made at 35 % of the flying speed, 1.82 pixels an update, so the blade goes
    // from 226 to 224.18 in the update that turns it.
    EXPECT_EQ(t->floats[SW_FLOAT_SPEED], BLADE_SPEED * 0.35f);
    EXPECT_EQ(t->x, at - BLADE_SPEED * 0.35f) << "back along its flight at once";
    // With both hooks gone, the falling blade neither registers a box nor tests for blows, so it
    // can drift over the target while it fades without striking again.
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    const std::vector<Task*> fans = ObjectBench::made_by(fx_particle_fan_create);
    ASSERT_FALSE(fans.empty());
    EXPECT_EQ(fans[0]->ints[0], 0) << "the fan of a blade that flew right";
    EXPECT_EQ(fans[0]->x, at);
    // The fan marks the point of the blow, so it has to be spawned before the blade is moved back
    // and starts to fall.
    EXPECT_EQ(fans[0]->y, 105.0f);
    ASSERT_GE(bench.sound_ids().size(), 1u);
    EXPECT_EQ(bench.sound_ids().back(), 104);
    for (const BenchSound& s : bench.sounds) {
        if (s.id == 104) {
            EXPECT_EQ(s.volume, SOFT);
        }
    }

    float y = 105.0f, fall = 0.0f;
    for (int k = 0; k < 16; k++) {
        // The fall speed grows by 0.25 before it is applied, so the turning update already drops
        // the blade by 0.25. The alpha loses 15 in the same update and reads 240 on the first
        // pass.
        fall += 0.25f;
        y += fall;
        if (k == 0) {
            EXPECT_EQ(t->y, y);
        }
        EXPECT_EQ(t->sprite.corner_colours[0][3], 240 - 15 * k);
        bench.step();
        ASSERT_TRUE(t->active);
    }
    // Alpha 0 is reached with the blade still alive, and the following update ends it. 255 / 15
    // gives 17 fading updates, the turning one included, and the blade is found gone on the one
    // after.
    EXPECT_EQ(t->sprite.corner_colours[0][3], 0);
    EXPECT_EQ(t->work[SW_WORK_DAMAGE], 0);
    bench.step();
    EXPECT_FALSE(t->active) << "gone 17 frames after springing back";
    EXPECT_EQ(struck(aim), 2) << "a blade strikes once";
    task_kill_with_destroy(next);
    task_kill_with_destroy(aim);
}

TEST_F(SubweaponTest, TheHitTestReadsItsOwnReportedBlowBeforeAnyDamage)
{
    // Calls the hit test directly with hand-set reports. A landed blow (attack_hit) wins: it sets
    // the hit word and leaves the durability alone, even with damage 7 reported. Otherwise damage
    // of whatever size costs one point, so 5 takes durability 3 to 2, and the result is false once
    // it reaches 0.
    const struct {
        const char* what;
        int32_t attack_hit, damage, durability;
        bool keeps;
        int32_t hit, durability_after;
    } cases[] = {
        {"nothing", 0, 0, 1, true, 0, 1},
        {"a creature body struck at durability 1", 0, 1, 1, false, 0, 0},
        {"a creature body struck at durability 2", 0, 1, 2, true, 0, 1},
        {"a weapon target struck", 1, 2, 1, true, 1, 1},
        {"a second target struck", 0, 3, 1, false, 0, 0},
        {"struck while its own blow lands", 1, 7, 1, true, 1, 1},
        {"a blow taken at durability 1", 0, 5, 1, false, 0, 0},
        {"a blow taken at durability 3", 0, 5, 3, true, 0, 2},
    };
    Task* t = blade(300, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t->attack_hit = c.attack_hit;
        t->damage = c.damage;
        t->work[SW_WORK_DURABILITY] = c.durability;
        // One blade serves all cases, so the hit word that an earlier case set must be cleared or
        // it would show up in the next.
        t->work[SW_WORK_HIT] = 0;
        EXPECT_EQ(subweapon_hit_test(t), c.keeps);
        EXPECT_EQ(t->work[SW_WORK_HIT], c.hit);
        EXPECT_EQ(t->work[SW_WORK_DURABILITY], c.durability_after);
    }
}

TEST_F(SubweaponTest, AWallWidensTheBoxIntoItForOneFrameThenTheBladeSpringsBack)
{
    // Going right, the sixth step would end at 401.2 inside the wall at 400, and the blade is
    // pushed out to 398. Its plain box then ends at 405, short of the target at 408. Going left,
    // 238.8 becomes 242, the box begins at 235 and the target ends at 232.
    const struct {
        const char* what;
        float start;
        int32_t arg;
        float stop;      // where the wall pushes it out
        float target_x;  // a target 8 pixels into the wall, beyond the plain box
    } cases[] = {
        {"a wall on the right", 370, 1, 398, 408},
        {"a wall on the left", 270, 0, 242, 226},
    };
    bench.show_room(R"(
....................####................####
....................####................####
....................####................####
....................####................####
....................####................####
)",
                    {}, 0, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task* aim = target(HITBOX_WEAPON_TARGET, c.target_x, 100, 6, 10);
        Task* t = blade(c.start, 105, c.arg);
        // After five updates the blades are at 396 and 244, both just short of being pushed out,
        // so nothing may have happened yet.
        bench.step(5);
        EXPECT_EQ(struck(aim), 0);
        EXPECT_EQ(t->state, 0);
        bench.step();
        EXPECT_FLOAT_EQ(t->x, c.stop);
        EXPECT_EQ(struck(aim), 1) << "the widened box reaches into the wall";
        EXPECT_EQ(t->work[SW_WORK_HIT], 1);
        EXPECT_EQ(t->state, 0);
        bench.step();
        EXPECT_EQ(t->state, 1) << "springs back in the next frame";
        EXPECT_EQ(t->work[SW_WORK_DIRECTION], 1 - c.arg);
        const std::vector<Task*> fans = ObjectBench::made_by(fx_particle_fan_create);
        ASSERT_EQ(fans.size(), 1u);
        EXPECT_EQ(fans[0]->ints[0], c.arg ? 0 : 180) << "the fan along the flight into the wall";
        // The next case expects exactly one fan, so this one must not outlive its case.
        task_kill_with_destroy(fans[0]);
        // Three more updates show that the widening lasted for one frame: a box still reaching
        // into the wall could strike the target again.
        bench.step(3);
        EXPECT_EQ(struck(aim), 1);
        task_kill_with_destroy(t);
        task_kill_with_destroy(aim);
    }
}

TEST_F(SubweaponTest, ASixthWeaponBoxIsDroppedWhileTheBladeFliesOn)
{
    bench.player(0, 300);
    // Fills the weapon list, which holds five boxes. They sit at y 300, well away from the target
    // near y 95, so a strike on the target can only come from the blade.
    for (int i = 0; i < 5; i++)
        bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, float(5 * i), 0, 4, 4});
    Task* aim = target(HITBOX_WEAPON_TARGET, 195, 95, 20, 20);
    Task* t = blade(200, 105);
    bench.step();
    EXPECT_EQ(struck(aim), 0) << "its box over the target was not registered";
    EXPECT_EQ(t->x, 200.0f + BLADE_SPEED);
    EXPECT_EQ(t->state, 0);
    // One free place is enough. The blade is still over the target, so its box gets in on the next
    // update and strikes; the dropped frame has cost it nothing but time.
    bench.player_boxes.pop_back();
    bench.step();
    EXPECT_EQ(struck(aim), 1);
}

TEST_F(SubweaponTest, AHeldTimeStopsFlightBoxAndFadeAndLetsThemGoOnUnchanged)
{
    Task* flying = blade(200, 105);
    Task* falling = blade(400, 205);
    // Sets the hit word by hand in place of a real blow. The first of the two updates below turns
    // the blade back with fall 0.25 and alpha 240, the second brings it to 0.5 and 225.
    falling->work[SW_WORK_HIT] = 1;  // its blow landed
    bench.step(2);
    ASSERT_EQ(falling->state, 1);
    const float x = flying->x, fall_y = falling->y;
    const int32_t rotation = flying->work[SW_WORK_ROTATION];
    // Placed around the flying blade where it stands, so that one box registered during the held
    // time would be counted as a strike.
    Task* aim = target(HITBOX_WEAPON_TARGET, x - 5, 95, 20, 20);

    flag_words[3] |= SUBWEAPON_FW3_FROZEN;
    bench.step(5);
    EXPECT_EQ(flying->x, x);
    EXPECT_EQ(flying->work[SW_WORK_ROTATION], rotation);
    EXPECT_EQ(struck(aim), 0) << "no box while held";
    EXPECT_EQ(falling->y, fall_y);
    EXPECT_EQ(falling->sprite.corner_colours[0][3], 225) << "no fade while held";

    flag_words[3] &= ~SUBWEAPON_FW3_FROZEN;
    bench.step();
    EXPECT_EQ(flying->x, x + BLADE_SPEED);
    EXPECT_EQ(struck(aim), 1);
    // One update after the release the fall goes from 0.5 to 0.75 and the alpha from 225 to 210.
    // The five held frames have left no trace, neither a jump nor a restart.
    EXPECT_EQ(falling->floats[SW_FLOAT_FALL], 0.75f);
    EXPECT_EQ(falling->sprite.corner_colours[0][3], 210);
}

TEST_F(SubweaponTest, ABladeEndsWhenItLeavesTheScreenAheadWithoutSpringingBack)
{
    // The edge is tested only on the side the blade flies toward. 636 goes to 641.2 and ends,
    // while 634 goes to 639.2 and stays. On the second screen 643 goes left to 637.8 and ends, but
    // a blade at 630 flying right is outside and still on its way in.
    const struct {
        const char* what;
        float scroll, x;
        int32_t arg;
        bool ends;
    } cases[] = {
        {"over the right edge", 0, 636, 1, true},
        {"still on the right edge", 0, 634, 1, false},
        {"over the left edge of the second screen", 640, 643, 0, true},
        {"left of the screen, flying in", 640, 630, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bench.scroll_to(c.scroll, 0);
        bench.sounds.clear();
        Task* t = blade(c.x, 300, c.arg);
        bench.step();
        EXPECT_EQ(!t->active, c.ends);
        EXPECT_TRUE(ObjectBench::made_by(fx_particle_fan_create).empty());
        // The launch sound alone shows that leaving the screen is a silent end, with no
        // spring-back sound 104.
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{26});
        if (t->active)
            task_kill_with_destroy(t);
        EXPECT_EQ(subweapon_live_count(8, -1), 0);
    }
}

// ---------------------------------------------------------------- draw

TEST_F(SubweaponTest, TheBladeIsItsCellTurnedAboutItsScreenPointAndHidesBelowTheScreen)
{
    // With the view 480 down, the blade at y 680 has to appear at screen y 200. A draw that forgot
    // the scroll would put it below the screen.
    bench.scroll_to(0, 480);
    Task* t = blade(100, 680);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "00prof.png");
    EXPECT_EQ(d.blend, 2);
    ASSERT_EQ(d.quad_count(), 1u);
    const GpuVertex* q = d.quad(0);
    float cx = 0.0f, cy = 0.0f;
    // The mean of the four corners is the centre of the cell however it is turned, so position and
    // rotation can be checked apart from each other.
    for (int v = 0; v < 4; v++) {
        cx += q[v].x / 4.0f;
        cy += q[v].y / 4.0f;
    }
    EXPECT_NEAR(cx, 105.0f, 0.5f) << "the cell centred on the blade (offset -9 of an 18-pixel cell)";
    EXPECT_NEAR(cy, 200.0f, 0.5f);
    // The edge from corner 0 to corner 1 is level in an unturned cell, so its angle is the
    // rotation itself: 15 degrees after one update. Its length must remain SW_CELL, or the turn
    // would have stretched the picture.
    const float turn = std::atan2(q[1].y - q[0].y, q[1].x - q[0].x) * 180.0f / 3.14159265f;
    EXPECT_NEAR(turn, 15.0f, 0.01f);
    EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y), float(SW_CELL), 0.01f);
    EXPECT_NEAR(q[0].u, 0.4f / 256.0f, 1e-6) << "cell 0 of the sub-weapon set";

    // Springing back near the bottom, it falls out of sight and lives on until faded.
    t->work[SW_WORK_HIT] = 1;
    // On screen this is 470, and the blade has to pass 480. The fall adds 0.25, 0.5, 0.75 and so
    // on: eight updates make 9 pixels, nine make 11.25, so the ninth crosses the edge.
    t->y = 950.0f;
    int frames = 0;
    while (t->draw_fn && frames++ < 15)
        bench.step();
    EXPECT_EQ(frames, 9) << "the ninth update takes it past the bottom";
    EXPECT_GT(t->y - 480.0f, 480.0f);
    // Hiding clears the draw callback but does not end the blade. It keeps its place in the live
    // count until the fade is over.
    EXPECT_TRUE(t->active);
    for (const BenchDraw& drawn : bench.draws())
        EXPECT_NE(drawn.texture, "00prof.png");
}

}  // namespace
