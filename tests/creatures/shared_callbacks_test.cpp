// The callbacks creatures install from other creatures, a family at a time: the
// after-hits that end a shot by its attack result, the shots' one box, the body
// and contact pairs, a child's link to its spawner or parent, the destroys, the
// rising puff, the particle burst's update and the rising column's parts.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/andras.h"
#include "creatures/attack_emitter.h"
#include "creatures/backbeard.h"
#include "creatures/brooding_flyer.h"
#include "creatures/caster.h"
#include "creatures/girtablilu.h"
#include "creatures/gozu_mezu.h"
#include "creatures/gyojin.h"
#include "creatures/jiang_shi.h"
#include "creatures/marchosias.h"
#include "creatures/miniboss.h"
#include "creatures/pattern.h"
#include "creatures/seiren.h"
#include "creatures/skyfish.h"
#include "creatures/ushumgallu.h"
#include "creatures/walking_villager.h"
#include "creatures_env.h"
#include "render/anim.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

// A creator for tasks that only need to exist. The update returns true each time, so such a task
// stays until a test ends it or swaps in another callback, and life 1 counts as alive for the
// callbacks that look at it.
void still_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
    t->life = 1;
}

// Zeroes only the counts. The old entries stay in hitbox_arrays, so a test has to check a
// category's count before it reads an entry there.
void clear_boxes()
{
    for (int32_t& n : hitbox_counts)
        n = 0;
}

// Box counts are globals, so they are zeroed after the base set-up and again before the base
// tear-down. A test then starts from 0 and leaves nothing behind for the next one.
struct SharedTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        clear_boxes();
    }
    void TearDown() override
    {
        clear_boxes();
        CreatureTest::TearDown();
    }
};

// ---------------------------------------------------------------- shot enders

TaskBoolFn shot_ender = nullptr;

// A shot as the girtablilu's: andras's box (20 x 20 centred, damage int 1) and
// the after-hit under test.
void shot_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
    t->post_update_fn = andras_register_shot_hitbox;
    // Copied when the shot is created, so the test has to set shot_ender before it spawns.
    t->after_hit_fn = shot_ender;
    t->life = 1;
}

// What is put in the shot's way. The shield case gets the body box as well, so it also shows which
// of the two wins.
enum class Meets { nothing, shield, body };

TEST_F(SharedTest, ShotEndersEndAShotByItsAttackResult)
{
    const struct {
        const char* name;
        TaskBoolFn fn;
        Meets meets;
        // The result expected after one step: 0 for nothing met, 1 for the shield, 2 for the
        // player's body. The gozu and mezu ender differs from the other two only on 2, where the
        // shot lives on.
        int32_t attack_hit;
        bool lives;
        std::vector<int> sounds;
    } cases[] = {
        {"girtablilu: nothing met", girtablilu_update_until_killed, Meets::nothing, 0, true, {}},
        {"girtablilu: stopped by the shield", girtablilu_update_until_killed, Meets::shield, 1, false, {6}},
        {"girtablilu: struck the player", girtablilu_update_until_killed, Meets::body, 2, false, {}},
        {"caster's spell: nothing met", mage_shot_hit, Meets::nothing, 0, true, {}},
        {"caster's spell: stopped by the shield", mage_shot_hit, Meets::shield, 1, false, {6}},
        {"caster's spell: struck the player", mage_shot_hit, Meets::body, 2, false, {}},
        {"gozu and mezu: nothing met", gozu_mezu_update_until_killed, Meets::nothing, 0, true, {}},
        {"gozu and mezu: stopped by the shield", gozu_mezu_update_until_killed, Meets::shield, 1, false, {6}},
        {"gozu and mezu: struck the player, flies on", gozu_mezu_update_until_killed, Meets::body, 2, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(40, 0);
        // The table goes from a struck case straight to one that must meet nothing, so no box
        // pushed for the earlier case may remain at this point.
        weapons_away();
        if (c.meets != Meets::nothing)
            bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
        // Lies over the body box with the same place and size. A result of 1 therefore means that
        // the shield is taken before the body, not that the body was out of reach.
        if (c.meets == Meets::shield)
            bench.player_boxes.push_back({HITBOX_SHIELD, 0, 0, 40, 48});
        shot_ender = c.fn;
        // The shot's box spans x 50 to 70 and y 10 to 30. The player's boxes, taken from the
        // player at (40, 0), span x 40 to 80 and y 0 to 48, so the two overlap without any
        // movement. Int 1 is the damage, 3.
        Task* shot = bench.spawn(16, shot_create, {.ints = {0, 3}, .x = 60, .y = 20});
        // Tells whether this very shot still lives. The raw pointer cannot, because it stays
        // non-null after the shot has ended.
        const TaskRef held(shot);
        // Drops whatever was heard before the step, so the list compared below holds the sounds of
        // the hit alone.
        bench.sounds.clear();
        bench.step();
        // Read through the raw pointer even where the step has just ended the shot, so it depends
        // on the record keeping its attack result after the release.
        EXPECT_EQ(shot->attack_hit, c.attack_hit);
        EXPECT_EQ(held.alive(), c.lives);
        EXPECT_EQ(bench.sound_ids(), c.sounds);
        // Runs only for the shield cases, since the others expect an empty sound list.
        for (const BenchSound& s : bench.sounds) {
            EXPECT_EQ(s.priority, 15);
            EXPECT_FLOAT_EQ(s.volume, 100.0f / 127.0f);
            EXPECT_EQ(s.pitch, 0.0f);
            EXPECT_EQ(s.pan, 0.5f);
        }
        // A shot that lives on would still be there to register its box in the next case's step.
        if (held.alive())
            task_kill(shot);
    }
    weapons_away();
}

// ---------------------------------------------------------------- shot boxes

TEST_F(SharedTest, ShotRegistrarsPutOneBoxTheShieldStopsOnTheShot)
{
    // The shot at room (300, 220) with the view scrolled to (100, 20): its
    // screen point is (200, 200). A stale scroll copy of (50, 50) shows whether
    // it is refreshed.
    const struct {
        const char* name;
        TaskFn fn;
        // Ints 1 and 2 differ (7 and 8), so the box's value shows which of them a registrar reads
        // as its damage.
        std::vector<int32_t> ints;
        std::vector<float> floats;
        float x, y, w, h;  // on the screen
        int32_t value;
        float scroll_x;  // the scroll copy afterwards
    } cases[] = {
        {"andras: 20 x 20 centred, damage int 1", andras_register_shot_hitbox, {0, 7, 8}, {}, 190, 190, 20, 20, 7,
         100},
        {"gyojin: 10 x 10 centred, damage int 2", gyojin_register_shot_hitbox, {0, 7, 8}, {}, 195, 195, 10, 10, 8,
         100},
        {"marchosias: 10 x 10 centred, damage int 1", marchosias_register_shot_hitbox, {0, 7, 8}, {}, 195, 195, 10,
         10, 7, 100},
        // The scroll copy as it stands: (300 - 50 + 3, 220 - 50 - 4).
        {"miniboss: floats 0..3 on the stale copy, value 0", miniboss_register_shot_hitbox, {0, 7, 8},
         {3, -4, 12, 14}, 253, 166, 12, 14, 0, 50},
    };
    bench.scroll_to(100, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_boxes();
        Task* t = bench.spawn(16, still_create, {.ints = c.ints, .floats = c.floats, .x = 300, .y = 220});
        t->life = 0;  // no life test
        t->draw_x = 50;
        t->draw_y = 50;
        // Called directly and not through a step, so the boxes counted below can only come from
        // this one call.
        c.fn(t);
        ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
        const HitBox& b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
        // A centred box starts half its size before the screen point: 200 - 20 / 2 = 190 for
        // andras, 200 - 10 / 2 = 195 for gyojin and marchosias.
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
        EXPECT_EQ(b.width, c.w);
        EXPECT_EQ(b.height, c.h);
        EXPECT_EQ(b.value, c.value);
        EXPECT_EQ(b.owner, t);
        EXPECT_EQ(b.attribute, 0);
        // Three registrars replace the stale 50 with the view's 100. The miniboss one leaves it at
        // 50, which is why its box lies at 253 and not at 203.
        EXPECT_EQ(t->draw_x, c.scroll_x);
        // A box in a second category would let the shot act as something else too, so the other
        // counts must still be 0.
        for (int cat = 0; cat < HITBOX_CATEGORY_COUNT; cat++)
            if (cat != HITBOX_BLOCKABLE_SHOT)
                EXPECT_EQ(hitbox_counts[cat], 0) << "category " << cat;
        task_kill(t);
    }
}

// ---------------------------------------------------------------- body and contact pairs

TEST_F(SharedTest, PairRegistrarsPutABodyAndAContactBoxOnTheCreature)
{
    // The creature at room (300, 220), the view scrolled to (100, 20).
    Task* follower = bench.create(16, still_create);
    const struct {
        const char* name;
        TaskFn fn;
        int32_t life;
        // Goes into anim_seq. For the brooding flyer the cell picks the box: cells 0 and 11 give
        // the tall 30 x 70 one, cell 4 the wide 60 x 30 one.
        uint16_t cell;
        int32_t facing;  // work 1
        bool with_follower;
        // The creature's screen point is (200, 200), so {220, 210, 30, 70} is an offset of (+20,
        // +10). Facing right moves the tall box to +30, and the flying box lies at (+10, +28).
        CreatureRect rect;  // on the screen; width 0: no boxes
        int32_t contact_value;
        bool body;
        bool body_by_follower;
    } cases[] = {
        {"seiren: 40 x 40 at the position", seiren_register_hitboxes, 1, 0, 0, false, {200, 200, 40, 40}, 4, true,
         false},
        {"seiren: nothing at life 0", seiren_register_hitboxes, 0, 0, 0, false, {}, 0, false, false},
        {"jiang-shi: 30 x 40 at (+5, 0)", jiang_shi_register_hitboxes, 2, 0, 0, false, {205, 200, 30, 40}, 4, true,
         false},
        {"jiang-shi: nothing below life 1", jiang_shi_register_hitboxes, -1, 0, 0, false, {}, 0, false, false},
        {"brooding flyer perched facing left", peruyon_register_hitboxes, 1, 0, 0, true, {220, 210, 30, 70}, 5,
         true, true},
        {"brooding flyer landing facing right", peruyon_register_hitboxes, 1, 11, 1, true, {230, 210, 30, 70}, 5,
         true, true},
        {"brooding flyer flying", peruyon_register_hitboxes, 1, 4, 1, true, {210, 228, 60, 30}, 5, true, true},
        {"brooding flyer without its follower: the contact box alone", peruyon_register_hitboxes, 1, 4, 1, false,
         {210, 228, 60, 30}, 5, false, false},
        {"brooding flyer: nothing at life 0", peruyon_register_hitboxes, 0, 0, 0, true, {}, 0, false, false},
    };
    bench.scroll_to(100, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_boxes();
        // Ints 4 and 5 hold their own index. A contact value of 4 thus means int 4 was read
        // (seiren, jiang-shi), and 5 means int 5 (the flyer).
        Task* t = bench.spawn(16, still_create, {.ints = {0, 0, 0, 0, 4, 5}, .x = 300, .y = 220});
        t->life = c.life;
        t->anim_seq = c.cell;
        t->work[1] = c.facing;
        // The flyer's body box belongs to the task in pointer 0. With null there it registers no
        // body box, but the contact box is still made.
        t->ptrs[0] = c.with_follower ? follower : nullptr;
        t->draw_x = 50;
        c.fn(t);
        const bool any = c.rect.width > 0;
        // The counts are asserted, not merely expected, because the checks below read entry 0,
        // which would be left over from an earlier case if the count were 0.
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], any ? 1 : 0);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], c.body ? 1 : 0);
        if (any) {
            const HitBox& k = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
            EXPECT_EQ(k.x, c.rect.x);
            EXPECT_EQ(k.y, c.rect.y);
            EXPECT_EQ(k.width, c.rect.width);
            EXPECT_EQ(k.height, c.rect.height);
            EXPECT_EQ(k.value, c.contact_value);
            // The contact box belongs to the creature itself even when the body box belongs to the
            // follower.
            EXPECT_EQ(k.owner, t);
            EXPECT_EQ(t->draw_x, 100.0f) << "the scroll copy refreshed";
        }
        if (c.body) {
            const HitBox& b = hitbox_arrays[HITBOX_CREATURE_BODY][0];
            EXPECT_EQ(b.x, c.rect.x);
            EXPECT_EQ(b.y, c.rect.y);
            EXPECT_EQ(b.width, c.rect.width);
            EXPECT_EQ(b.height, c.rect.height);
            EXPECT_EQ(b.value, 0);
            // Seiren and jiang-shi own their body box. The flyer hands it to its follower, so
            // whatever is done to the owner of a struck box reaches that task.
            EXPECT_EQ(b.owner, c.body_by_follower ? follower : t);
        }
        task_kill(t);
    }
}

// ---------------------------------------------------------------- links to a spawner or parent

TEST_F(SharedTest, ASpawnedChildTellsItsSpawnerOnceWhileTheSpawnerIsTheSame)
{
    // The count is the spawner's work 1. It goes down by one for a lost child, never below 0, and
    // only if the spawner is still the task that made the child.
    const struct {
        const char* name;
        bool spawner_replaced;
        int32_t count, count_after;
    } cases[] = {
        {"the same spawner loses one", false, 3, 2},
        {"a count at 0 stays", false, 0, 0},
        {"another task in the spawner's record is left alone", true, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* spawner = bench.create(16, still_create);
        Task* child = bench.place({.type = 60, .params = {}, .actions = {{140, FLAG_OP_ADD, 1}}, .x = 300, .y = 400,
                                   .creator = still_create});
        ASSERT_NE(child, nullptr);
        child->ptrs[0] = spawner;
        // The pointer alone cannot identify the spawner, since a freed record is handed out again
        // at the same address. The serial saved here is what tells the old task from the new one.
        child->work[4] = int32_t(spawner->serial);
        child->destroy_fn = skyfish_child_destroy;
        child->life = 0;
        if (c.spawner_replaced) {
            // Puts a different task at the address the child still holds. Pointer 0 matches but
            // the serial in work 4 does not, so the new task's count must stay at 3.
            task_kill(spawner);
            spawner = bench.create(16, still_create);
            ASSERT_EQ(spawner, child->ptrs[0]) << "the freed record is the next one handed out";
        }
        // Set after any replacement, so that the newcomer also has a count that a wrong decrement
        // would change.
        spawner->work[1] = c.count;
        // Flag 140 gains one in each case, so the check compares with the value just before the
        // call and not with a fixed number.
        const uint8_t before = flag(140);
        // Called by hand, which leaves the child's record in place for the checks and for a second
        // call.
        skyfish_child_destroy(child);
        EXPECT_EQ(spawner->work[1], c.count_after);
        EXPECT_EQ(child->ptrs[0], nullptr);
        EXPECT_EQ(flag(140), before + 1) << "the slot released with life 0 spends the placement";
        // The first call cleared pointer 0, so a second one finds no spawner to tell. Without
        // that, a destroy run twice would take two from the count.
        skyfish_child_destroy(child);
        EXPECT_EQ(spawner->work[1], c.count_after) << "once";
        task_kill(child);
        task_kill(spawner);
    }
}

// The same link by pointer and serial, but the serial is in work 0 here, and the check runs as the
// child's update, which ends the child by its return value.
TEST_F(SharedTest, AChildThatLivesWhileItsParentDoesEndsWhenTheParentGoesOrItsRecordIsReused)
{
    for (bool reuse : {false, true}) {
        SCOPED_TRACE(reuse ? "the record reused" : "the parent ended");
        Task* parent = bench.create(16, still_create);
        Task* child = bench.create(16, still_create);
        child->ptrs[0] = parent;
        child->work[0] = int32_t(parent->serial);
        child->update_fn = ushumgallu_parent_alive;
        const TaskRef held(child);
        // Shows first that the child lives while the parent does. Otherwise a child that ended at
        // once for some other reason would pass the check further down.
        bench.step(3);
        ASSERT_TRUE(held.alive());
        // In the second pass the create that follows takes over this record, so the child's
        // pointer leads to a live task and only the serial gives the change away.
        task_kill(parent);
        if (reuse)
            ASSERT_EQ(bench.create(16, still_create), parent);
        // One update is enough: the child must not outlive its parent by a further frame.
        bench.step();
        EXPECT_FALSE(held.alive());
        if (reuse)
            task_kill(parent);
    }
}

// ---------------------------------------------------------------- destroys

TEST_F(SharedTest, TheTwoInstanceDestroyFreesBothAndReleasesTheSlotWithTheLife)
{
    bench.anim_grid(40, 4, 20, 20, 4);
    for (int32_t life : {0, 2}) {
        SCOPED_TRACE(life ? "alive: the placement kept" : "life 0: the placement spent");
        Task* t = bench.place({.type = 60, .params = {}, .actions = {{141, FLAG_OP_ADD, 1}}, .x = 300, .y = 400,
                               .creator = still_create});
        ASSERT_NE(t, nullptr);
        // Measured after the task is placed and before the two instances are made, so the destroy
        // has to bring the heap back to exactly this figure. One instance left behind would show
        // as less free memory.
        const uint32_t free_before = ObjectBench::heap_free_bytes(main_heap);
        t->ptrs[0] = anim_create(40);
        t->ptrs[1] = anim_create(40);
        // Makes sure the instances really came out of main_heap. If they did not, the free size
        // would never move and the check after the destroy would pass without proving anything.
        ASSERT_LT(ObjectBench::heap_free_bytes(main_heap), free_before);
        t->life = life;
        t->destroy_fn = people1_destroy;
        const uint8_t before = flag(141);
        task_kill_with_destroy(t);
        EXPECT_EQ(ObjectBench::heap_free_bytes(main_heap), free_before);
        // The placement's action adds 1 to flag 141 only when the slot is released with life below
        // 1. Life 0 gives before + 1, life 2 leaves the flag as it was.
        EXPECT_EQ(flag(141), before + (life < 1 ? 1 : 0));
    }
}

// ---------------------------------------------------------------- the rising puff

struct PuffTest : SharedTest {
    Task* puff(float x = 300, float y = 300) { return bench.spawn(16, backbeard_puff_create, {.x = x, .y = y}); }
};

TEST_F(PuffTest, APuffTakesSixDrawsAndItsBlendFromTheFirst)
{
    // Indexed by the first draw, 0 to 9. Blend 2 comes up for four of the ten values, 4 and 9 for
    // three each.
    const int blends[10] = {2, 9, 4, 9, 2, 4, 2, 4, 9, 2};
    for (int v = 0; v < 10; v++) {
        SCOPED_TRACE(v);
        // Looks for a seed whose first draw below 10 is v, so that the ten passes reach each entry
        // of the table. A negative result means none was found.
        const int32_t seed = ObjectBench::rng_seed_giving(10, v);
        ASSERT_GE(seed, 0);
        // The braced list that follows is evaluated left to right, so d[0] to d[5] are the draws
        // in the order the puff must take them. Swapping two entries would pair the wrong range
        // with a field.
        bench.seed(uint32_t(seed));
        // The draws the puff will take, from the same start.
        const int d[6] = {rng_below(10), rng_below(361), rng_below(7), rng_below(5), rng_below(5), rng_below(5)};
        // The generator's state after exactly six draws. If the puff took one more or one fewer,
        // its state would differ even with the fields right.
        const uint32_t after = rng_state;
        bench.seed(uint32_t(seed));
        dirty_free_records();
        Task* t = puff();
        ASSERT_TRUE(creature_made(t));
        EXPECT_EQ(rng_state, after) << "six draws";
        EXPECT_EQ(t->work[BACKBEARD_PUFF_WORK_BLEND], blends[v]);
        EXPECT_EQ(t->work[BACKBEARD_PUFF_WORK_ROTATION], d[1]);
        // A draw of 0 to 6 becomes a spin of 3 down to -3, so a puff may turn either way or, with
        // a draw of 3, not at all.
        EXPECT_EQ(t->work[BACKBEARD_PUFF_WORK_SPIN], 3 - d[2]);
        // The draws of 0 to 4 give a starting scale from 0.3 to 0.9. Growth runs from 0.00067 to
        // 0.00335 and rise from 0.345 to 1.725, as their draws are raised by one and so cannot
        // give 0.
        EXPECT_EQ(t->floats[BACKBEARD_PUFF_FLOAT_SCALE], 0.3f + 0.15f * float(d[3]));
        EXPECT_EQ(t->floats[BACKBEARD_PUFF_FLOAT_GROWTH], 0.00067f * float(d[4] + 1));
        EXPECT_EQ(t->floats[BACKBEARD_PUFF_FLOAT_RISE], 0.345f * float(d[5] + 1));
        EXPECT_EQ(t->work[BACKBEARD_PUFF_WORK_AGE], 0);
        EXPECT_EQ(t->anim_seq, BACKBEARD_PUFF_CELL);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->life, 1);
        EXPECT_EQ(t->layer, BACKBEARD_PUFF_LAYER);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(t->queue_draw_fn, drawq_enqueue_layered);
        // With neither callback set, a puff registers no hitbox and reacts to no hit.
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(std::vector<int>(colour(t), colour(t) + 4), (std::vector<int>{0, 0, 0, 255}));
        task_kill(t);
    }
}

TEST_F(PuffTest, APuffEndsOnThe39thUpdate)
{
    // Alpha loses 15 an update from the 22nd, and 255 / 15 = 17, so it reaches 0 on update 38. The
    // puff is ended by the next update, not by the one that gets it to 0.
    EXPECT_EQ(frames_until_end(puff(), 100), 39) << "21 shown, 17 fading, and the update that finds alpha 0";
}

TEST_F(PuffTest, APuffRisesGrowsAndSpinsAndItsAlphaFallsFromThe22ndUpdate)
{
    Task* t = puff();
    t->work[BACKBEARD_PUFF_WORK_ROTATION] = 358;
    t->work[BACKBEARD_PUFF_WORK_SPIN] = 3;
    // Near the cap on purpose: 0.99 grows to 0.99335, then 0.9967, and the third step would give
    // 1.00005, which has to be held at 1.
    t->floats[BACKBEARD_PUFF_FLOAT_SCALE] = 0.99f;
    t->floats[BACKBEARD_PUFF_FLOAT_GROWTH] = 0.00335f;
    t->floats[BACKBEARD_PUFF_FLOAT_RISE] = 0.69f;
    float y = 300.0f;
    for (int n = 1; n <= 23; n++) {
        bench.step();
        // Subtracted step by step as the puff does it, because the comparison is exact. 300 - 0.69
        // * n could round differently.
        y -= 0.69f;
        EXPECT_EQ(t->y, y) << "update " << n;
        // 255 up to update 21, then 240 on the 22nd and 225 on the 23rd.
        EXPECT_EQ(colour(t)[3], n <= 21 ? 255 : 255 - 15 * (n - 21)) << "update " << n;
        if (n == 1) {
            EXPECT_EQ(t->work[BACKBEARD_PUFF_WORK_ROTATION], 1) << "361 brought back within 0..360";
            EXPECT_EQ(t->floats[BACKBEARD_PUFF_FLOAT_SCALE], 0.99f + 0.00335f);
        }
        if (n == 3)
            EXPECT_EQ(t->floats[BACKBEARD_PUFF_FLOAT_SCALE], 1.0f) << "at most 1";
    }
}

// The flag is set in the constructor because gtest constructs the fixture before it calls SetUp,
// so it already holds when the base set-up runs.
struct PuffDrawTest : PuffTest {
    PuffDrawTest() { with_device = true; }
};

TEST_F(PuffDrawTest, APuffIsDrawnCentredOnItsPositionAtItsScaleWithItsBlend)
{
    // The cells are 80 x 80, so the scales 0.5, 0.75 and 1 should give quads 40, 60 and 80 wide.
    bench.anim_grid(BACKBEARD_SET, 12, 80, 80, 4);
    const struct {
        int blend;
        float scale;
    } cases[] = {{2, 0.5f}, {4, 0.75f}, {9, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blend);
        Task* t = puff(300, 300);
        // Overwrites what the create drew at random. Growth, rise, spin and rotation go to 0 so
        // that the update in the coming step leaves the position, scale and angle as set here.
        t->work[BACKBEARD_PUFF_WORK_BLEND] = c.blend;
        t->work[BACKBEARD_PUFF_WORK_SPIN] = 0;
        t->work[BACKBEARD_PUFF_WORK_ROTATION] = 0;
        t->floats[BACKBEARD_PUFF_FLOAT_SCALE] = c.scale;
        t->floats[BACKBEARD_PUFF_FLOAT_GROWTH] = 0.0f;
        t->floats[BACKBEARD_PUFF_FLOAT_RISE] = 0.0f;
        bench.step();
        std::vector<const BenchDraw*> found;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png")
                found.push_back(&d);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->blend, c.blend);
        const GpuVertex* q = found[0]->quad(0);
        // Vertices 0 and 2 are opposite corners, so their midpoint is the quad's centre. With
        // rotation 0 their x distance is also its width.
        EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, 300.0f, 0.5f);
        EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, 300.0f, 0.5f);
        EXPECT_NEAR(q[2].x - q[0].x, 80.0f * c.scale, 0.5f);
        task_kill(t);
    }
}

// ---------------------------------------------------------------- the particle burst

// A particle that shows for ints[0] updates, counted in its owner's work slot
// ints[1] (1 or 2).
void particle_init(SubSlot* s)
{
    s->update_fn = [](SubSlot* p) {
        // Tested before counting, so a particle given 10 adds to its owner on updates 1 to 10, and
        // on the 11th it returns false without adding.
        if (p->t.i >= p->ints[0])
            return false;
        p->t.i++;
        static_cast<Task*>(p->ptrs[0])->work[p->ints[1]]++;
        return true;
    };
}

// Sets up the state the burst's update works on: state 0, work 0 at 0 and the pool in pointer 0.
// Int 0 is the number of particles, and the pool has room for four.
void burst_create(Task* t)
{
    t->update_fn = miniboss_subslot_burst_update;
    t->destroy_fn = obj_destroy_pool_and_slot;
    t->state = 0;
    t->work[0] = 0;
    t->life = 1;
    auto* pool = task_subslot_pool_create(4);
    t->ptrs[0] = pool;
    for (int i = 0; i < t->ints[0]; i++) {
        // Pushed in the order particle_init's update reads them: ints 0 and 1, then pointer 0. For
        // {2, 25, 1, 35, 2} the second particle takes ints 3 and 4, so it shows for 35 updates and
        // counts in work 2.
        task_push_int(t->ints[1 + 2 * i]);
        task_push_int(t->ints[2 + 2 * i]);
        task_push_ptr(t);
        task_subslot_start(pool, particle_init);
    }
}

TEST_F(SharedTest, ABurstKeepsItsFirst22UpdatesThenLivesWhileAParticleShows)
{
    const struct {
        const char* name;
        std::vector<int32_t> ints;  // count, then (updates shown, counter) per particle
        // Never below 23. Past that it is one more than the longest particle's updates: 30 shown
        // ends on 31, and 25 with 35 ends on 36, as the burst goes on the first update in which
        // nothing was counted.
        int lives;                  // the update that ends it
    } cases[] = {
        {"no particles", {0}, 23},
        {"one shown 10 updates", {1, 10, 1}, 23},
        {"one shown 30 updates in work 1", {1, 30, 1}, 31},
        {"one shown 40 updates in work 2", {1, 40, 2}, 41},
        {"the longest of two", {2, 25, 1, 35, 2}, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dirty_free_records();
        Task* t = bench.spawn(16, burst_create, {.ints = c.ints});
        int turned = 0;
        const int ended = bench.frames_until_end(t, 100, [&](int n) {
            // Only the first update seen in state 1 is noted, and work 0 must read 0 at that
            // moment.
            if (t->state == 1 && !turned) {
                turned = n;
                EXPECT_EQ(t->work[0], 0);
            }
        });
        EXPECT_EQ(ended, c.lives);
        if (c.lives > 23)
            EXPECT_EQ(turned, 22) << "state 1 from the 22nd update";
    }
}

// ---------------------------------------------------------------- the rising column's parts

// An owner as the column: work 2 cleared and its pool (pointer 1) run every
// update, its damage in int 2. Body parts are shown (state 1) for ints[2]
// updates from their start, counted each update they are shown.
void body_part_init(SubSlot* s)
{
    // Shown from the start, with no fade. Var 1 counts the updates and is compared after its
    // increment, so with int 2 at 30 the part is counted on updates 1 to 30 and passes to state 2
    // on the 31st.
    s->t.i = 1;
    s->vars[0].i = 255;
    s->vars[1].i = 0;
    s->update_fn = [](SubSlot* p) {
        if (p->t.i == 1) {
            if (++p->vars[1].i > p->ints[2])
                p->t.i = 2;
            else
                static_cast<Task*>(p->ptrs[0])->work[CREATURE198_WORK_COUNTED]++;
        }
        // Returns true even in state 2, so a part that is no longer shown still holds its record
        // in the pool.
        return true;
    };
}

void base_part_init(SubSlot* s)
{
    s->t.i = 0;
    for (SubSlotWord& v : s->vars)
        v.i = 0;
    // The callback under test drives this part, starting from state 0 with its vars cleared.
    s->update_fn = creature198_part_fade_in;
}

void column_create(Task* t)
{
    t->update_fn = [](Task* c) {
        // Cleared before the pool runs, so the count covers this update's parts only. A later part
        // can then read whether an earlier one has counted itself in the same update. The
        // registrar, being the post-update, runs with the finished count.
        c->work[CREATURE198_WORK_COUNTED] = 0;
        task_subslot_pool_run(static_cast<SubSlotPool*>(c->ptrs[CREATURE198_PTR_POOL]));
        return true;
    };
    t->post_update_fn = creature198_register_part_hitboxes;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->life = 1;
    // Room for five parts. The box test starts four and uses the fifth as the record that was
    // never started.
    t->ptrs[CREATURE198_PTR_POOL] = task_subslot_pool_create(5);
}

struct ColumnTest : SharedTest {
    Task* column = nullptr;
    SubSlotPool* pool = nullptr;
    void make_column()
    {
        column = bench.spawn(16, column_create, {.ints = {0, 0, 6}, .x = 300, .y = 300});
        pool = static_cast<SubSlotPool*>(column->ptrs[CREATURE198_PTR_POOL]);
    }
    SubSlot* start(SubSlotFn init, float y, int32_t kind, float size, int32_t shown = 0)
    {
        // The part's y is relative to the column: -100 puts it 100 above the column's own
        // position.
        task_set_spawn_pos(0, int16_t(y));
        // The push order fixes where the parts find their values: ints 0 to 2 are the kind, 0 and
        // the updates shown, and floats 1 and 2 are the size and minus half of it. A size of 44
        // gives a left edge at -22.
        task_push_int(kind);
        task_push_int(0);
        task_push_int(shown);
        task_push_float(0.0f);
        task_push_float(size);
        task_push_float(-size / 2.0f);
        task_push_ptr(column);
        return task_subslot_start(pool, init);
    }
};

TEST_F(ColumnTest, TheBasePartFadesInWithTwoSoundsAndFadesOutOnceAnEarlierPartHasGone)
{
    make_column();
    // Started before the base part, so that it has already counted itself when the base part looks
    // at the column's count.
    start(body_part_init, 0, 0, 44, 30);  // counted on updates 1..30
    SubSlot* base = start(base_part_init, 0, 1, 50.6f);
    for (int n = 1; n <= 90; n++) {
        bench.sounds.clear();
        bench.step();
        SCOPED_TRACE(n);
        const int alpha = base->vars[CREATURE198_PART_VAR_ALPHA].i;
        // Alpha rises by 15 an update, so it is full on the 17th (15 * 17 = 255). Both sounds
        // belong to that update and none may come before it.
        if (n <= 17) {
            EXPECT_EQ(alpha, 15 * n);
            EXPECT_EQ(bench.sound_ids(), n == 17 ? (std::vector<int>{119, 85}) : std::vector<int>{});
        }
        if (n == 17) {
            ASSERT_EQ(bench.sounds.size(), 2u);
            EXPECT_EQ(bench.sounds[0].volume, 1.0f);
            EXPECT_FLOAT_EQ(bench.sounds[1].volume, 124.0f / 127.0f);
            for (const BenchSound& s : bench.sounds) {
                EXPECT_EQ(s.pitch, -200.0f);
                EXPECT_EQ(s.priority, 15);
                EXPECT_EQ(s.pan, 0.5f);
            }
        }
        if (n <= 30) {
            // The fade in is part of the SHOWING state, so this holds from the first update and
            // not only from full alpha.
            EXPECT_EQ(base->t.i, CREATURE198_PART_SHOWING);
            EXPECT_EQ(column->work[CREATURE198_WORK_COUNTED], 2);
        } else if (n == 31) {
            // The base part finds a count of 0 from the parts before it and turns to fading. It
            // leaves alpha at 255 for this update and still adds itself, hence the count of 1.
            EXPECT_EQ(base->t.i, CREATURE198_PART_FADING) << "the body part is no longer counted";
            EXPECT_EQ(alpha, 255);
            EXPECT_EQ(column->work[CREATURE198_WORK_COUNTED], 1) << "still counted itself";
        } else if (n <= 81) {
            // Falls by 5 an update: 250 on update 32 and 5 on update 81. The 82nd ends the fade
            // there instead of going to 0, and the part stops counting itself.
            EXPECT_EQ(alpha, 255 - 5 * (n - 31));
            EXPECT_EQ(column->work[CREATURE198_WORK_COUNTED], 1);
        } else {
            EXPECT_EQ(base->t.i, CREATURE198_PART_GONE) << "gone at alpha 5";
            EXPECT_EQ(alpha, 5);
            EXPECT_EQ(column->work[CREATURE198_WORK_COUNTED], 0);
        }
    }
    EXPECT_TRUE(bench.sounds.empty());
}

TEST_F(ColumnTest, PartBoxesCoverTheStartedPartsInState1)
{
    make_column();
    bench.scroll_to(100, 20);
    // The parts have different heights, so an unwanted box would show by its top: 235 for the
    // hidden part and 135 for the one of kind 3, against the expected 185 and 285.
    SubSlot* shown = start(body_part_init, -100, 0, 44, 100);
    SubSlot* hidden = start(body_part_init, -50, 0, 44, 100);
    SubSlot* no_box = start(body_part_init, -150, 3, 44, 100);
    SubSlot* base = start(base_part_init, 0, 1, 50.6f);
    // The last record was never started: old memory that looks like a shown part.
    SubSlot& stale = pool->slots[4];
    // If this record were in use, the values written below would belong to a real part and the
    // case would no longer test an unstarted one.
    ASSERT_EQ(stale.active, 0);
    stale.t.i = 1;
    stale.ints[0] = 0;
    stale.floats[1] = 44.0f;
    stale.floats[2] = -22.0f;
    stale.y = -300.0f;
    bench.step();
    // Changed by hand after the step, since running the pool again would let the parts' own
    // updates move these states on.
    hidden->t.i = 0;
    base->t.i = CREATURE198_PART_FADING;
    (void)no_box;
    column->life = 0;  // the boxes do not look at life
    const struct {
        const char* name;
        int32_t counted;
        std::vector<float> ys;  // box tops on the screen
    } cases[] = {
        {"none while nothing was counted", 0, {}},
        {"none below 0", -1, {}},
        // Screen (200, 280): x 200 - 22 + 5, y 280 + part y + 5.
        {"the shown body part and the fading base part", 1, {185.0f, 285.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also needed in the first pass, because the step above has already run the registrar as
        // the column's post-update.
        clear_boxes();
        // The count decides first: at 0 or below no box is made, although the parts' own states
        // are the same in all three cases.
        column->work[CREATURE198_WORK_COUNTED] = c.counted;
        column->draw_x = 0;
        creature198_register_part_hitboxes(column);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], int32_t(c.ys.size()));
        for (size_t i = 0; i < c.ys.size(); i++) {
            const HitBox& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][i];
            EXPECT_EQ(b.y, c.ys[i]);
            EXPECT_EQ(b.value, 6);
            EXPECT_EQ(b.owner, column);
            EXPECT_EQ(b.attribute, 0);
        }
        if (c.ys.size() == 2) {
            const HitBox& body = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
            // The box is drawn in by 5 on the left and is 9 smaller than the part: 200 - 22 + 5 =
            // 183, and 44 - 9 = 35 both ways.
            EXPECT_EQ(body.x, 183.0f);
            EXPECT_EQ(body.width, 35.0f);
            EXPECT_EQ(body.height, 35.0f);
            const HitBox& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][1];
            // About 179.7, from the base part's size of 50.6 and its left edge at -25.3. It is
            // written as a float expression because the comparison is exact.
            EXPECT_EQ(b.x, 200.0f - 25.3f + 5.0f);
            EXPECT_EQ(b.width, 50.6f - 9.0f);
            EXPECT_EQ(column->draw_x, 100.0f) << "the scroll copy refreshed";
        }
    }
    (void)shown;
}

}  // namespace
