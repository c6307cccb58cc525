// The callbacks guardians install from other guardians: the limbs' after-hit
// that only clinks, the beam's chain of contact boxes and the destroy that frees
// a pool kept in pointer slot 3.
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/guardian8.h"
#include "support/object_bench.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

// Only the counts are zeroed. The old entries stay in hitbox_arrays, out of reach because a box
// counts only below its kind's count. The arrays are global, so the fixture clears them before and
// after each test.
void clear_boxes()
{
    for (int32_t& n : hitbox_counts)
        n = 0;
}

struct GuardianHelpersTest : ObjectBenchTest {
    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        clear_boxes();
    }
    void TearDown() override
    {
        clear_boxes();
        ObjectBenchTest::TearDown();
    }
};

// A limb with a 40 x 40 armour box (a weapon target) at its position.
void limb_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
    // The box is placed at the room position less draw_x and draw_y, so the scroll is refreshed
    // first.
    t->post_update_fn = [](Task* s) {
        obj_refresh_scroll(s);
        hitbox_add(0, s, s->x - s->draw_x, s->y - s->draw_y, 40, 40, 1, HITBOX_WEAPON_TARGET);
    };
    t->after_hit_fn = guardian1_limb_hit;
    t->life = 5;
}

TEST_F(GuardianHelpersTest, ALimbClinksWhenAWeaponStrikesItsArmourAndNeverLosesLifeOrEnds)
{
    Task* player = bench.player(100, 100);
    ASSERT_NE(player, nullptr);
    // The untouched round is the control: the same limb and the same step, but no weapon box, must
    // give no hit and no sound.
    for (bool struck : {false, true}) {
        SCOPED_TRACE(struck ? "struck" : "untouched");
        Task* limb = bench.spawn(16, limb_create, {.x = 200, .y = 100});
        bench.player_boxes.clear();
        // Offset 90 from the player at x 100, the box spans 190 to 220 and overlaps the limb's 200
        // to 240; both start at the same height.
        if (struck)
            bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, 90, 0, 30, 30, 4, 500, BENCH_ATTR_MAIN_WEAPON});
        // The reference keeps the serial as well as the pointer, so a limb that ended during the
        // step would show as gone even if its slot were taken again.
        const TaskRef held(limb);
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(limb->attack_hit, struck ? 1 : 0);
        // Comparing whole lists also catches a clink played twice or a second sound beside it.
        EXPECT_EQ(bench.sound_ids(), struck ? std::vector<int>{7} : std::vector<int>{});
        for (const BenchSound& s : bench.sounds) {
            EXPECT_FLOAT_EQ(s.volume, 100.0f / 127.0f);
            EXPECT_EQ(s.pitch, 0.0f);
            EXPECT_EQ(s.priority, 15);
        }
        EXPECT_EQ(limb->life, 5);
        EXPECT_TRUE(held.alive());
        // Each round ends its limb, so that the next one meets a single armour box.
        task_kill(limb);
    }
    bench.player_boxes.clear();
}

// A length of 35 gives boxes at 0, 10, 20 and 30, which lie below it, and one at 35 itself. At
// length 30 the step to 30 is not below the length, so only the end box stands there and none is
// doubled.
TEST_F(GuardianHelpersTest, ABeamsBoxesRunEvery10PxBelowItsLengthAndOneAtIt)
{
    // The start at room (300, 260), the view scrolled to (100, 20): the screen
    // point (200, 240).
    const struct {
        const char* name;
        float length, dx, dy;
        std::vector<float> steps;  // distances of the boxes along the direction
    } cases[] = {
        {"length 0: none", 0.0f, 1.0f, 0.0f, {}},
        {"a negative length: none", -5.0f, 1.0f, 0.0f, {}},
        {"length 35", 35.0f, 1.0f, 0.0f, {0, 10, 20, 30, 35}},
        {"length 30: the last step is the end", 30.0f, 1.0f, 0.0f, {0, 10, 20, 30}},
        {"length 5", 5.0f, 1.0f, 0.0f, {0, 5}},
        {"down and to the left", 25.0f, -0.6f, 0.8f, {0, 10, 20, 25}},
    };
    bench.scroll_to(100, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks read the array from index 0, so boxes of the case before must not be counted
        // in.
        clear_boxes();
        // The parameter 3 has to come out as the value of each box.
        Task* beam = bench.spawn(16, [](Task*) {}, {.ints = {3}});
        beam->floats[GUARDIAN7_BEAM_FLOAT_LENGTH] = c.length;
        beam->floats[GUARDIAN7_BEAM_FLOAT_DIR_X] = c.dx;
        beam->floats[GUARDIAN7_BEAM_FLOAT_DIR_Y] = c.dy;
        beam->floats[GUARDIAN7_BEAM_FLOAT_START_X] = 300.0f;
        beam->floats[GUARDIAN7_BEAM_FLOAT_START_Y] = 260.0f;
        guardian7_beam_register_hitboxes(beam);
        // A wrong count stops the test here, before the loop reads entries that were not
        // registered.
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], int32_t(c.steps.size()));
        for (size_t i = 0; i < c.steps.size(); i++) {
            SCOPED_TRACE(c.steps[i]);
            const HitBox& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][i];
            // A box's corner lies 4 px left of and above its point. For the slanted beam the box
            // at 25 has x = 200 - 15 - 4 = 181 and y = 240 + 20 - 4 = 256.
            EXPECT_FLOAT_EQ(b.x, 200.0f + c.steps[i] * c.dx - 4.0f);
            EXPECT_FLOAT_EQ(b.y, 240.0f + c.steps[i] * c.dy - 4.0f);
            EXPECT_EQ(b.width, 7.0f);
            EXPECT_EQ(b.height, 8.0f);
            EXPECT_EQ(b.value, 3);
            EXPECT_EQ(b.owner, beam);
        }
        task_kill(beam);
    }
}

// Kept global because the destroy callback is a plain function pointer and its lambda can capture
// nothing.
int parts_destroyed = 0;

void counted_part_init(SubSlot* s)
{
    s->update_fn = [](SubSlot*) { return true; };
    s->destroy_fn = [](SubSlot*) { parts_destroyed++; };
}

TEST_F(GuardianHelpersTest, ThePoolInPointer3IsFreedWithItsPartsThenTheSlotReleasedWithTheLife)
{
    for (int32_t life : {0, 1}) {
        SCOPED_TRACE(life ? "alive: the placement kept" : "life 0: the placement spent");
        Task* t = bench.place({.type = 60, .params = {}, .actions = {{150, FLAG_OP_ADD, 1}}, .x = 300, .y = 200,
                               .creator = [](Task* s) { s->update_fn = [](Task*) { return true; }; }});
        ASSERT_NE(t, nullptr);
        // Measured before the pool is allocated, so the same figure after the kill means the whole
        // pool went back to the heap.
        const uint32_t free_before = ObjectBench::heap_free_bytes(main_heap);
        auto* pool = task_subslot_pool_create(3);
        task_subslot_start(pool, counted_part_init);
        task_subslot_start(pool, counted_part_init);
        t->ptrs[1] = nullptr;
        t->ptrs[3] = pool;
        t->life = life;
        t->destroy_fn = guardian8_destroy_free_pool_p3;
        parts_destroyed = 0;
        // The flag is compared with a fresh reading, since the round with life 0 adds 1 to it
        // before the round with life 1 begins.
        const uint8_t before = flag_op(0, FLAG_OP_READ, 150);
        task_kill_with_destroy(t);
        EXPECT_EQ(parts_destroyed, 2);
        EXPECT_EQ(ObjectBench::heap_free_bytes(main_heap), free_before);
        EXPECT_EQ(flag_op(0, FLAG_OP_READ, 150), before + (life < 1 ? 1 : 0));
    }
}

}  // namespace
