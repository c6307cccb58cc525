// The kulullu: its numbers by strength level (and the clamp), the start out of
// the water, the boxes submerged (guards that clang, no damage) and on land, the
// turns at the screen's right side (sound 60), at a wall to the right (sound 74)
// and on the left (silent), the defeat with and without item 63, and the jets:
// their fan, their fall by jet level, the trail and the one jet that sounds.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/kulullu.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// Drives a swimming creature through a bench room: most tests place it, force its state and work
// slots by hand, step the world and read back boxes, sounds, flags and spawned tasks. The
// animation set has to be registered before the creature is placed, because the tests read the
// model it keeps in ptrs[0]. Its water flag decides whether a weapon clangs or hurts, so the tests
// that need a blow to count clear that flag first. Jets and trail pieces are also spawned alone,
// from arguments pushed in a fixed order. Rounds of a loop share one room, so they clear sounds
// and kill leftover tasks.
constexpr uint8_t PARTS[] = {0, 1, 2, 3, 5, 8, 9, 10};

// Set 163: 11 sequences of five keys of 4 frames, every key holding the parts
// the creature reads, at fixed places; cell 16 is the jet.
MddFileDesc kulullu_set()
{
    MddFileDesc d;
    // Seventeen cells, so that index 16, the jet's picture, exists; the body parts use the cell of
    // their own number, which goes up to 10.
    for (int i = 0; i < 17; i++)
        d.cells.push_back({int16_t(20 * i), 0, 20, 20, {}});
    for (int s = 0; s < 11; s++) {
        MddSequenceSpec seq{false, {}};
        for (int k = 0; k < 5; k++) {
            MddKeySpec key{4, 0, {}};
            // Part p stands at (60 + 2p, 40 + 8p): part 0 at (60, 40), part 10 at (80, 120). The
            // place depends on the part and not on the key, so the figure keeps its shape while a
            // sequence plays.
            for (uint8_t p : PARTS)
                key.parts.push_back({uint16_t(p), p, int16_t(60 + 2 * p), int16_t(40 + 8 * p), 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

struct KululluTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(KULULLU_SET, kulullu_set());
    }
    Task* make(float x, float y, int32_t level = 0, std::vector<PlacementFlagOp> actions = {}, int32_t jet_level = 0)
    {
        // Index 2 carries the strength level, index 3 the life of 3 that the blow tests count down
        // from, and index 6 the jet level.
        return bench.place({.type = 137, .params = {1, 2, level, 3, 4, 0, jet_level, 5}, .actions = actions,
                            .x = x, .y = y});
    }
    // A kulullu put to swimming in a pool filling the screen's rows 20..43, facing that way.
    Task* swimmer(float x, int32_t facing)
    {
        // Cells are 10 px, so row 20 puts the surface at y 200 and a creature placed at y 250
        // starts below it.
        fill(0, 20, 64, 44, 6);
        Task* t = make(x, 250);
        if (!t)
            return nullptr;
        // Forcing the state skips the jump out of the water that creation begins with. The water
        // flag stays at the 1 that creation gave it.
        t->state = KULULLU_SWIMMING;
        t->work[CREATURE_WORK_FACING] = facing;
        // Creation leaves an upward speed of -12 here, which would carry the swimmer out of the
        // pool.
        t->floats[KULULLU_FLOAT_VY] = 0.0f;
        // Swimming has one sequence for each facing: 4 to the right (facing 1) and 3 to the left
        // (facing 0).
        anim_set_sequence(facing ? 4 : 3, static_cast<AnimInstance*>(t->ptrs[0]), 0);
        return t;
    }
    static Task* jet(int32_t i, int32_t level, float x = 300, float y = 300)
    {
        // The jet takes its index, its level and its contact value in this order. The pushes and
        // the position come before slot_spawn, because creation already works out heading, speed
        // and layer from them.
        task_push_int(i);
        task_push_int(level);
        task_push_int(5);
        creature_spawn_at(x, y);
        return slot_spawn(16, kulullu_jet_create);
    }
};

// The expected numbers fit a factor f = (6 - level) x 0.25 that stops at 0, with a wait of 50 x f
// and a tween of 5 x f cut to a whole number: level 4 gives f 0.5, wait 25, tween 2. The top speed
// is 2.36 x (level + 1), so 11.8 at level 4, and the reach is 20 times that, 236.
TEST_F(KululluTest, StrengthLevelSetsItsTweensItsWaitAndItsSwimming)
{
    const struct {
        int32_t level;
        float speed, top, reach;
        int32_t tween, wait;
    } cases[] = {
        {0, 1.5f, 2.36f, 47.2f, 7, 75},
        {4, 0.5f, 11.8f, 236.0f, 2, 25},
        {6, 0.0f, 16.52f, 330.4f, 0, 0},
        {9, 0.0f, 16.52f, 330.4f, 0, 0},  // clamped: the tweens never run backwards
        {-2, 1.5f, 2.36f, 47.2f, 7, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // Runs before the spawn, so the zero checks on work slots 6 to 11 below rest on what
        // creation writes and not on a record that happened to be empty.
        dirty_free_records();
        Task* t = make(300, 300, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[KULULLU_FLOAT_TWEEN_SPEED], c.speed);
        EXPECT_NEAR(t->floats[KULULLU_FLOAT_TOP_SPEED], c.top, 1e-4);
        // A tenth of the top speed for each update, so full speed takes ten steps from rest.
        EXPECT_NEAR(t->floats[KULULLU_FLOAT_ACCEL], c.top * 0.1f, 1e-4);
        EXPECT_NEAR(t->floats[KULULLU_FLOAT_REACH], c.reach, 1e-3);
        EXPECT_EQ(t->work[KULULLU_WORK_TWEEN], c.tween);
        EXPECT_EQ(t->work[KULULLU_WORK_WAIT], c.wait);
        EXPECT_EQ(t->state, KULULLU_AIRBORNE) << "it starts by jumping out";
        // Up is negative, since y grows downward.
        EXPECT_EQ(t->floats[KULULLU_FLOAT_VY], -12.0f);
        EXPECT_EQ(t->floats[KULULLU_FLOAT_VX], 0.0f);
        EXPECT_EQ(t->work[KULULLU_WORK_IN_WATER], 1);
        EXPECT_EQ(creature_alpha(t), 0);
        const auto* m = static_cast<const AnimInstance*>(t->ptrs[0]);
        // It starts in the middle of its jump, at key 2 of sequence 2, and not at the sequence's
        // beginning.
        EXPECT_EQ(m->sequence, 2);
        EXPECT_EQ(m->key, 2);
        EXPECT_EQ(t->layer, 10);
        for (int w = 6; w <= 11; w++)
            EXPECT_EQ(t->work[w], 0) << "work slot " << w;
        task_kill(t);
    }
}

TEST_F(KululluTest, SubmergedItsPartsOnlyClangOnLandItTakesBlows)
{
    Task* t = swimmer(300, 1);
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
    // The same six parts deflect weapons and hurt on contact while it is submerged; no body box
    // means that no blow can land.
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 6u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 6u);
    // A weapon over the whole figure strikes its guards.
    weapon(t->x, t->y, 150, 150, 1);
    bench.step();
    weapons_away();
    // Sound 7 is the clang of a guard and sound 21 that of a blow that counts, so the pair tells
    // which kind of box the weapon met.
    EXPECT_EQ(t->life, 3);
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(sound_count(21), 0);
    // On land: a body box on the head, and a blow counts.
    t->work[KULULLU_WORK_IN_WATER] = 0;
    t->state = KULULLU_WAITING;
    // Empties the pool's cells as well, so that the room agrees with the cleared water flag.
    fill(0, 20, 64, 44, 0);
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 0u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 1u);
    // Contact hurts on land as it does in the water; what changes is how the creature takes a
    // weapon.
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 6u);
    bench.step();
    weapon(t->x, t->y, 150, 150, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 2);
    EXPECT_EQ(sound_count(21), 1);
    // Two updates have run since it left the water, and 2 x 15 = 30 from the alpha of 0 it had
    // while submerged.
    EXPECT_EQ(creature_alpha(t), 30) << "out of the water it shows itself again, 15 a frame";
}

TEST_F(KululluTest, ItTurnsAtTheScreensSidesAndAtWalls)
{
    const struct {
        const char* name;
        float x;
        int32_t facing;
        bool wall;
        int sound;  // -1 none
        uint16_t seq;
    } cases[] = {
        {"the right side", 560, 1, false, 60, 8},
        {"a wall to the right", 200, 1, true, 74, 8},
        {"the left side", 20, 0, false, -1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the pool and the wall of the round before; swimmer then lays the pool anew.
        floor_only();
        bench.sounds.clear();
        Task* t = swimmer(c.x, c.facing);
        ASSERT_NE(t, nullptr);
        // Has to follow swimmer, whose pool covers the same cells and would overwrite the wall.
        // Column 30 puts it at x 300, ahead of a creature that starts at 200 and faces right.
        if (c.wall)
            fill(30, 20, 64, 44, 0x80);
        ASSERT_GT(until_state(t, KULULLU_TURNING, 100), 0);
        // The facing flips when the turn begins, not when it ends.
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], !c.facing);
        EXPECT_EQ(sound_count(60), c.sound == 60 ? 1 : 0);
        EXPECT_EQ(sound_count(74), c.sound == 74 ? 1 : 0);
        if (c.sound == 74)
            EXPECT_FLOAT_EQ(sound_pitch(74), -100.0f);
        ASSERT_GT(until_state(t, KULULLU_SWIMMING, 100), 0);
        // The case holds the facing before the turn, so a creature that started to the right (1)
        // must now swim left in sequence 3.
        EXPECT_EQ(static_cast<const AnimInstance*>(t->ptrs[0])->sequence, c.facing ? 3 : 4);
        task_kill(t);
    }
}

// One round without the item and one with it. The item decides three things together: the life
// left after the killing blow, whether the first placement action runs, and whether the placement
// is used up.
TEST_F(KululluTest, TheDefeatPaysOutAndKeepsThePlacementWithoutItem63)
{
    const std::vector<PlacementFlagOp> actions = {{2185, FLAG_OP_SET, 1}, {2186, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        // Both flags go back to 0, because the round before leaves 2186 set.
        for (uint16_t f : {2185, 2186})
            flag_op(0, FLAG_OP_SET, f);
        bench.sounds.clear();
        Task* t = make(300, 200, 0, actions);
        ASSERT_NE(t, nullptr);
        // Each round places a new creature, so the placement's index is the number of the round.
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        // Submerged it would only clang, so it is put on land before the blow of 9 against a life
        // of 3.
        t->work[KULULLU_WORK_IN_WATER] = 0;
        t->state = KULULLU_WAITING;
        bench.step();
        weapon(t->x, t->y, 150, 150, 9);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, KULULLU_DEFEATED);
        if (held)
            EXPECT_LT(t->life, 1);
        else
            EXPECT_EQ(t->life, 1);
        // With no post-update it lays no more boxes, so a second weapon finds nothing to strike.
        EXPECT_EQ(t->post_update_fn, nullptr);
        bench.step();
        EXPECT_EQ(sound_count(8), 1) << "the defeat sound on the next update";
        ASSERT_GT(until_state(t, KULULLU_FADING, 40), 0);
        EXPECT_EQ(sound_count(138), 1);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(static_cast<const AnimInstance*>(t->ptrs[0])->sequence, 9);
        int updates = 0;
        // The payout comes when green is full. 51 updates fit a rise of 5 each, as 51 x 5 = 255;
        // the limit of 100 keeps a colour that never fills from hanging the test.
        while (colour(t)[1] < 255 && updates < 100) {
            bench.step();
            updates++;
        }
        EXPECT_EQ(updates, 51);
        EXPECT_EQ(count(fx_rising_sprite_create), 7u);
        EXPECT_GT(count(drop_pickup_create), 0u);
        EXPECT_EQ(flag(2185), held ? 1 : 0) << "the first action runs only with the item";
        EXPECT_EQ(flag(2186), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        EXPECT_GT(frames_until_end(t), 0);
        // Sprites and pickups outlive the creature and would spoil the next round's exact count of
        // seven.
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            task_kill(r);
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
    }
}

TEST_F(KululluTest, OutOfTheWaterOverNothingItIsGoneUnspent)
{
    Task* t = make(300, 300, 0, {{2187, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    t->work[KULULLU_WORK_IN_WATER] = 0;
    floor_only();
    // Takes the floor away too, so the dive meets neither water nor ground.
    std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
    t->state = KULULLU_DIVING;
    EXPECT_GT(frames_until_end(t, 200), 0);
    // The flag stays at 0: leaving this way runs no placement action, unlike a defeat.
    EXPECT_EQ(flag(2187), 0);
}

// Jet i heads at 261 + 6i degrees, so the four spread evenly about 270, which is straight up. The
// fall gains 0.25 x (level + 1) an update and is capped at 10 + 2 x level: level 4 gives 1.25 and
// 18.
TEST_F(KululluTest, JetsFanUpwardAndFallBackByTheirLevel)
{
    const struct {
        int32_t i, level;
        float accel, top;
        bool sounds;
    } cases[] = {
        {0, 0, 0.25f, 10.0f, false},
        {2, 0, 0.25f, 10.0f, true},
        {3, 4, 1.25f, 18.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "jet " << c.i << " level " << c.level);
        bench.sounds.clear();
        Task* j = jet(c.i, c.level);
        ASSERT_NE(j, nullptr);
        const float a = 261.0f + 6.0f * float(c.i);
        EXPECT_EQ(j->work[KULULLU_JET_WORK_HEADING], int32_t(a));
        // For jet 0, cos 261 and sin 261 times 15 give about -2.35 and -14.82: slightly left and
        // almost straight up.
        EXPECT_NEAR(j->floats[KULULLU_JET_FLOAT_VX], std::cos(a * 3.14159265f / 180.0f) * 15.0f, 1e-4);
        EXPECT_NEAR(j->floats[KULULLU_JET_FLOAT_VY], std::sin(a * 3.14159265f / 180.0f) * 15.0f, 1e-4);
        EXPECT_FLOAT_EQ(j->floats[KULULLU_JET_FLOAT_ACCEL], c.accel);
        EXPECT_FLOAT_EQ(j->floats[KULULLU_JET_FLOAT_TOP], c.top);
        EXPECT_EQ(j->layer, 11 + c.i);
        // The jet leaves the screen at the top before it turns; no trail may exist until then.
        ASSERT_GT(until_state(j, KULULLU_JET_FALLING, 60), 0);
        EXPECT_LT(j->y, -50.0f);
        EXPECT_EQ(j->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(count(kulullu_trail_create), 0u);
        float top_speed = 0.0f;
        // The jet ends inside this call, so its greatest falling speed has to be collected in the
        // callback, frame by frame.
        bench.frames_until_end(j, 200, [&](int) { top_speed = std::max(top_speed, j->floats[KULULLU_JET_FLOAT_VY]); });
        EXPECT_FLOAT_EQ(top_speed, c.top);
        EXPECT_EQ(sound_count(126), c.sounds ? 1 : 0) << "only the third jet sounds coming back";
        EXPECT_GT(count(kulullu_trail_create), 0u) << "one trail piece a frame";
        for (Task* p : ObjectBench::made_by(kulullu_trail_create))
            EXPECT_EQ(p->layer, 11 + c.i + 10);
        // Trail pieces outlive their jet; left alive they would break the next case's check that a
        // rising jet has none.
        for (Task* p : ObjectBench::made_by(kulullu_trail_create))
            task_kill(p);
    }
}

TEST_F(KululluTest, ATrailPieceFadesBy10AndIsGoneOnItsTwentySixthUpdate)
{
    // The heading is pushed before the layer, and the piece draws ten layers above the number it
    // is given: 12 becomes 22.
    task_push_int(97);
    task_push_int(12);
    creature_spawn_at(200, 200);
    Task* piece = slot_spawn(16, kulullu_trail_create);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->work[KULULLU_JET_WORK_HEADING], 97);
    EXPECT_EQ(piece->layer, 22);
    EXPECT_EQ(piece->depth, TEST_FRONT_DEPTH);
    bench.step();
    EXPECT_EQ(creature_alpha(piece), 245);
    // The first update takes alpha from 255 to 245. After 25 updates it is 5, and the 26th leaves
    // nothing, so 25 remain after the step above.
    EXPECT_EQ(frames_until_end(piece, 40), 25);
}

TEST_F(KululluTest, AJetsBoxIsATallContactBox)
{
    Task* j = jet(1, 0, 300, 200);
    ASSERT_NE(j, nullptr);
    bench.step();
    // Emptying the count and calling the post-update by hand makes entry 0 this jet's own box.
    hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
    j->post_update_fn(j);
    ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 1);
    const HitBox& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
    // The box is 8 by 100 with the jet's position at its centre, hence the offsets of 4 and 50.
    EXPECT_FLOAT_EQ(b.x, j->x - 4.0f);
    EXPECT_FLOAT_EQ(b.y, j->y - 50.0f);
    EXPECT_EQ(b.width, 8.0f);
    EXPECT_EQ(b.height, 100.0f);
    EXPECT_EQ(b.value, 5);
    hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
}

}  // namespace

namespace {

// The left three places make it face right and the right three make it face left. The sideways
// speed follows the place and not the facing: at 120 it faces right and drifts left.
TEST_F(KululluTest, OnLandItWaitsSpitsFourJetsAndLeapsByItsPlace)
{
    const struct {
        float x;  // its middle at x + 60
        int32_t facing;
        float vx;
    } cases[] = {
        {40, 1, 1.0f}, {120, 1, -1.0f}, {200, 1, 1.0f}, {280, 0, -1.0f}, {360, 0, 0.5f}, {440, 0, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x);
        bench.sounds.clear();
        Task* t = make(c.x, 200);
        ASSERT_NE(t, nullptr);
        // Standing still on land from the first update, so the full wait is measured.
        t->work[KULULLU_WORK_IN_WATER] = 0;
        t->state = KULULLU_WAITING;
        t->floats[KULULLU_FLOAT_VY] = 0.0f;
        // The wait is 50 x 1.5 = 75 at level 0, and the update after it changes the state.
        ASSERT_EQ(until_state(t, KULULLU_SPITTING, 200), 76) << "a wait of 75 frames";
        ASSERT_GT(until_state(t, KULULLU_DIVING, 200), 0);
        EXPECT_EQ(count(kulullu_jet_create), 4u);
        EXPECT_EQ(sound_count(119), 1);
        EXPECT_FLOAT_EQ(sound_pitch(119), 175.0f);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing);
        EXPECT_EQ(t->floats[KULULLU_FLOAT_VX], c.vx);
        EXPECT_EQ(t->floats[KULULLU_FLOAT_VY], -7.0f);
        EXPECT_EQ(t->anim_seq, c.facing ? 6 : 5);
        // The jets are still in the air and would add to the next place's count of four.
        for (Task* j : ObjectBench::made_by(kulullu_jet_create))
            task_kill(j);
        task_kill(t);
    }
}

}  // namespace
