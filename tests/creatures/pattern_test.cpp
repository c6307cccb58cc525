// The creature pattern, case by case over five creatures: a test-only creature
// that stands where it is placed, the leucrocota, the walking sheet creature,
// the black dog and hanuman.
// Each is made on a dirty record and checked for its look, its boxes at the
// screen place of its view (and what a full box list drops), the blows that
// flash, spark and hurt it, the killing blow (in a time stop too), the one
// release of its slot and the update that ends its fade, and the placement it
// keeps when removed alive.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/blackdog.h"
#include "creatures/sheet_walker.h"
#include "creatures/hanuman.h"
#include "creatures/leucrocota.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "probe_creature.h"
#include "world/hitbox.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// One creature of the table.
struct Kind {
    const char* name;
    uint16_t type;
    TaskFn creator;
    // Positional placement parameters p0 onward. The two defeat checks expect the effect's kind 0
    // and drop kind 3 for every row, the same values each row holds in p2 and p1.
    std::vector<int32_t> params;  // p0 is set by the case
    float x, y;                   // standing on the floor
    int32_t depth_offset;
    int32_t life;
    // Both boxes are offsets from the creature's x and y, before any scroll is taken off. strike()
    // lays its weapon on body, so a wrong rectangle here also affects the blow tests.
    CreatureRect body, contact;
    int32_t contact_value;
    int32_t right_state;  // the state of one made facing right
    int32_t dying_state;
    // Relative to the creature's x and y. The effect task itself is expected 30 left of and 30
    // above this point, so (30, 10) puts the leucrocota's effect at x + 0, y - 20.
    float point_x, point_y;  // the defeat effect's centre
    int32_t drop_flag;
    // Alpha falls by 15 a frame: 255 - 15 * 17 = 0, so a count of 18 shows one fully clear frame
    // before the end. The sheet creature's 17 ends it a frame earlier, last seen at alpha 15.
    int dying_frames;  // from the frame after the killing blow to the frame it ends in
    // Indexes into work, floats and ints that the creator must zero itself, since the record it
    // gets is filled with leftovers first.
    std::vector<int> cleared_work, cleared_floats, cleared_ints;
    // These two defaults stay last so that rows can leave them out; a row that differs must give
    // both, as hanuman does with 0 and 6.
    uint16_t right_orient = 0x2000;  // the orientation of one made facing right
    uint16_t right_cell = 0;         // and its first cell
};

// The rows are filled by position, so a new field in Kind has to be added at the same place in
// every row, or at the end with a default.
const Kind kinds[] = {
    {"the test creature", 60, probe_create, {0, 3, 0, 3, 4, 9}, 300, 400, 6, 3, PROBE_BODY, PROBE_BODY, 4, 0,
     PROBE_DYING, 20, 20, 9, 18, {0}, {}, {}},
    {"the leucrocota", 89, leucrocota_create, {0, 3, 0, 3, 4, 9}, 300, 420, 6, 3, {5, 10, 50, 10}, {5, 5, 50, 15}, 4,
     LEUCROCOTA_WALKING, LEUCROCOTA_DYING, 30, 10, 9, 18, {0, LEUCROCOTA_WORK_DEAD_POSE},
     {LEUCROCOTA_FLOAT_FALL}, {}},
    {"the walking sheet creature", 1, creature1_create, {0, 3, 0, 4}, 300, 400, 4, 1, {0, 0, 40, 40},
     {0, 0, 40, 40}, 4, CREATURE1_WALK_RIGHT, CREATURE1_DEFEATED, 20, 20, 2, 17, {}, {},
     {CREATURE1_INT_TURN_COUNT, CREATURE1_INT_CELL_COUNT}},
    {"the black dog", 115, blackdog_create, {0, 3, 0, 3, 4, 9}, 300, 400, 6, 3, {0, 20, 40, 20}, {0, 20, 40, 20}, 4,
     BLACKDOG_RUNNING, BLACKDOG_DYING, 20, 27, 9, 18, {BLACKDOG_WORK_COUNT, BLACKDOG_WORK_SKID_TURNED},
     {BLACKDOG_FLOAT_VY}, {}},
    // Its cells hold both directions: facing right shows cell 6 unmirrored.
    {"hanuman", 81, hanuman_create, {0, 3, 0, 3, 4, 9, 6}, 300, 400, 6, 3, {10, 0, 20, 40}, {10, 0, 20, 40}, 4,
     HANUMAN_WALKING, HANUMAN_DEFEATED, 20, 18, 9, 18, {HANUMAN_WORK_COUNT, HANUMAN_WORK_WALKED}, {}, {}, 0, 6},
};

// Keeps the count that turns a creature into its placement number. A test that asks about a
// placement has to create it through make(), or made - 1 names the wrong one.
struct PatternTest : CreatureTest {
    size_t made = 0;  // placements made
    void SetUp() override
    {
        // The base set-up comes first because it readies the bench; the probe's own state is then
        // reset so that nothing carries over from an earlier test.
        CreatureTest::SetUp();
        probe_reset();
    }
    Task* make(const Kind& k, int32_t facing = 0, std::vector<PlacementFlagOp> actions = {})
    {
        // A copy, because the table is const and shared by all the tests; only p0 changes from
        // case to case.
        std::vector<int32_t> params = k.params;
        params[0] = facing;
        made++;
        return bench.place({.type = k.type, .params = params, .actions = actions, .x = k.x, .y = k.y,
                            .creator = k.creator});
    }
    // A blow on the body box in the next frame.
    void strike(const Task* t, const Kind& k, int32_t damage)
    {
        weapon(t->x + k.body.x, t->y + k.body.y, k.body.width, k.body.height, damage);
    }
    // Strikes for all its life at once with two weapons (one frame, one sum).
    void kill(Task* t, const Kind& k)
    {
        // Clears any weapon still lying from an earlier strike, so that exactly two weapons count
        // in the sum.
        weapons_away();
        strike(t, k, 1);
        // The damage adds up to life + 1, which leaves -1 whatever the life was: 3 - (1 + 3) = -1.
        // Had only the larger blow counted, life would stop at 0, so -1 proves that both did.
        strike(t, k, t->life);
        bench.step();
        weapons_away();
    }
};

TEST_F(PatternTest, TheCreatorSetsUpItsLookOnARecordLeftDirty)
{
    for (const Kind& k : kinds) {
        // Any non-zero p0 means right: 7 must be stored as facing 1, not copied as it is.
        for (int32_t facing : {0, 7}) {
            SCOPED_TRACE(testing::Message() << k.name << ", p0 " << facing);
            // Done before every creation, so a zero found below was written by the creator and is
            // not just a record that happened to be clean.
            dirty_free_records();
            Task* t = make(k, facing);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->depth, TEST_DEPTH_BASE + k.depth_offset);
            EXPECT_EQ(t->z, float(TEST_DEPTH_BASE + k.depth_offset));
            EXPECT_EQ(t->sprite.texture, &field_buffers[field_buffer_index].second_picture);
            EXPECT_EQ(t->sprite.valid, 1);
            // Black with full alpha is the starting point for both later effects: a blow raises
            // channel 0 to 255 and dying lowers channel 3 from 255.
            for (const auto& corner : t->sprite.corner_colours)
                EXPECT_EQ(std::vector<int>(corner, corner + 4), (std::vector<int>{0, 0, 0, 255}));
            EXPECT_EQ(t->pause_mask, 3u);
            EXPECT_EQ(t->life, k.life);
            EXPECT_EQ(t->state, facing ? k.right_state : 0);
            EXPECT_EQ(t->orient, facing ? k.right_orient : 0);
            EXPECT_EQ(t->anim_seq, facing ? k.right_cell : 0);
            EXPECT_EQ(t->work[CREATURE_WORK_FACING], facing ? 1 : 0);
            for (int w : k.cleared_work)
                EXPECT_EQ(t->work[w], 0) << "work " << w;
            for (int f : k.cleared_floats)
                EXPECT_EQ(t->floats[f], 0.0f) << "float " << f;
            for (int i : k.cleared_ints)
                EXPECT_EQ(t->ints[i], 0) << "int " << i;
            task_kill(t);
        }
    }
}

TEST_F(PatternTest, BoxesStandAtTheScreenPlaceOfItsViewAndAFullListDropsOnlyItsOwn)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Task* t = make(k);
        ASSERT_NE(t, nullptr);
        // Beyond the first screen both ways, so a forgotten scroll shows. For the leucrocota's
        // body at (5, 10), view 0 gives 700 - 640 + 5 = 65 and 860 - 480 + 10 = 390, while view 2
        // gives 705 and 870.
        t->x = 700.0f;
        t->y = 860.0f;
        const struct {
            const char* name;
            uint8_t view;
            float scroll_x, scroll_y;  // what the view subtracts
            int32_t full;              // a category already full, or -1
        } cases[] = {
            {"view 0 scrolled", 0, 640, 480, -1},
            {"view 2 has no scroll", 2, 0, 0, -1},
            {"the body list full", 0, 640, 480, HITBOX_CREATURE_BODY},
            {"the contact list full", 0, 640, 480, HITBOX_CREATURE_ATTACK},
        };
        bench.scroll_to(640, 480);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            t->view = c.view;
            // Emptying both lists makes the creature's box the first entry, which is why index 0
            // can be read below.
            hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
            if (c.full >= 0)
                hitbox_counts[c.full] = hitbox_capacity[c.full];
            // Called directly instead of stepping the bench, so the creature cannot move and the
            // exact comparisons hold.
            t->post_update_fn(t);
            const struct {
                int32_t category;
                CreatureRect rect;
                int32_t value;
            } boxes[] = {{HITBOX_CREATURE_BODY, k.body, 0}, {HITBOX_CREATURE_ATTACK, k.contact, k.contact_value}};
            for (const auto& b : boxes) {
                // A full list must keep its count at capacity, while the other category still goes
                // through all the checks below: one full list must not cost the creature its other
                // box.
                if (b.category == c.full) {
                    EXPECT_EQ(hitbox_counts[b.category], hitbox_capacity[b.category]);
                    continue;
                }
                ASSERT_EQ(hitbox_counts[b.category], 1);
                const HitBox& h = hitbox_arrays[b.category][0];
                EXPECT_EQ(h.x, 700.0f - c.scroll_x + b.rect.x);
                EXPECT_EQ(h.y, 860.0f - c.scroll_y + b.rect.y);
                EXPECT_EQ(h.width, b.rect.width);
                EXPECT_EQ(h.height, b.rect.height);
                EXPECT_EQ(h.value, b.value);
                EXPECT_EQ(h.owner, t);
                EXPECT_EQ(h.attribute, 0);
            }
        }
        // The last case leaves the contact list marked full, which would spoil the frames that
        // follow.
        hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
        task_kill(t);
    }
}

TEST_F(PatternTest, BlowsSparkHurtAndFlashRedForSeventeenFramesUntilTheKillingBlow)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Task* t = make(k);
        ASSERT_NE(t, nullptr);
        // A creature with one life dies of the first blow, so it has no hurt flash to follow and
        // goes straight to the killing blow.
        if (k.life > 1) {
            bench.sounds.clear();
            // Sparks from earlier blows may still be alive, so the test compares the growth in
            // their number and not the number itself.
            const size_t sparks = count(fx_hit_spark_create);
            strike(t, k, 1);
            bench.step();
            EXPECT_EQ(t->life, k.life - 1);
            EXPECT_EQ(count(fx_hit_spark_create), sparks + 1);
            EXPECT_EQ(colour(t)[0], 255);
            EXPECT_EQ(bench.sound_ids(), std::vector<int>{21});
            // The red channel drops by 15 a frame: 240 after one, 0 after seventeen. The extra
            // step after the loop shows that it stays at 0 and does not wrap round.
            for (int n = 1; n <= 17; n++) {
                bench.step();
                EXPECT_EQ(colour(t)[0], 255 - 15 * n) << "after-hit " << n;
            }
            bench.step();
            EXPECT_EQ(colour(t)[0], 0);
            EXPECT_EQ(t->life, k.life - 1) << "the weapon's attack id strikes once";
        }

        // The killing blow: two weapons in one frame take one sum and throw one spark.
        bench.sounds.clear();
        const size_t sparks = count(fx_hit_spark_create);
        kill(t, k);
        EXPECT_EQ(t->life, -1);
        EXPECT_EQ(count(fx_hit_spark_create), sparks + 1);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(t->state, k.dying_state);
        EXPECT_EQ(t->post_update_fn, nullptr) << "no more boxes";
        EXPECT_TRUE(bench.sound_ids().empty()) << "the defeat effect sounds, later";
        Task* effect = only(fx_defeat_effect_create);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->x, t->x + k.point_x - 30.0f);
        EXPECT_EQ(effect->y, t->y + k.point_y - 30.0f);
        EXPECT_EQ(effect->ints[1], 0) << "kind";
        EXPECT_EQ(effect->ints[2], 3) << "drop kind";
        EXPECT_EQ(effect->ints[4], k.drop_flag);
        // Removed so that the next creature's effect is again the only one that only() can find.
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
        task_kill(t);
    }
}

TEST_F(PatternTest, TheDyingReleasesTheSlotOnceAndTheFadeEndsOnItsUpdate)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // The flag keeps the 1 from the previous creature, so it has to go back to 0 for each one.
        flag_op(0, FLAG_OP_ZERO, 120);
        // The action adds instead of setting, so a second release would show as 2.
        Task* t = make(k, 0, {{120, FLAG_OP_ADD, 1}});
        ASSERT_NE(t, nullptr);
        const size_t placed = made - 1;
        kill(t, k);
        EXPECT_EQ(flag(120), 0) << "the actions wait for the first dying update";
        // Tells whether the task still lives once its record may have been given up; t is read
        // only while this says so. The limit of 100 frames ends the loop if the fade never does.
        const TaskRef held(t);
        int frames = 0;
        while (held.alive() && frames < 100) {
            bench.step();
            frames++;
            if (held.alive()) {
                EXPECT_EQ(colour(t)[3], 255 - 15 * frames) << "frame " << frames;
            }
            // Checked on every frame, the last included: the actions run on the first dying update
            // and not again when the task ends.
            EXPECT_EQ(flag(120), 1) << "frame " << frames;
            EXPECT_EQ(bench.placement(placed)->spawnable, 0);
        }
        EXPECT_EQ(frames, k.dying_frames);
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
    }
}

TEST_F(PatternTest, AKillingBlowInATimeStopAlsoPlaysTheHurtSoundAndTheFadeWaitsForTime)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Task* t = make(k);
        ASSERT_NE(t, nullptr);
        time_stop(true);
        // The hurt sound 21 is expected here, though the same killing blow is silent while time
        // runs.
        bench.sounds.clear();
        kill(t, k);
        EXPECT_EQ(t->state, k.dying_state) << "the after-hit runs while time stands";
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{21});
        // Thirty frames are more than the seventeen the flash needs, so red reaches 0 while alpha
        // has not moved from 255.
        bench.step(30);
        EXPECT_EQ(colour(t)[3], 255);
        EXPECT_EQ(colour(t)[0], 0) << "the flash fades on";
        time_stop(false);
        // The full count is still due after the stop, which shows that none of the frozen frames
        // were taken off the fade.
        EXPECT_EQ(frames_until_end(t), k.dying_frames);
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
    }
}

TEST_F(PatternTest, RemovedAliveItKeepsItsPlacementAndItsActionsDoNotRun)
{
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Nothing resets flag 121 between creatures: it has to stay 0 throughout, so one wrong run
        // of the action would fail the later rows too.
        Task* t = make(k, 0, {{121, FLAG_OP_SET, 1}});
        ASSERT_NE(t, nullptr);
        const size_t placed = made - 1;
        bench.step(3);
        task_kill_with_destroy(t);
        EXPECT_EQ(flag(121), 0);
        EXPECT_EQ(bench.placement(placed)->spawnable, 1);
        EXPECT_EQ(t->slot, nullptr) << "its slot was given back";
    }
}

}  // namespace
