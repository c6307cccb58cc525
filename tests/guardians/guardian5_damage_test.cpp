// Guardian 5's damage: the first struck proxy alone, the phases with their smoke
// and drones, the ram's reprieve, the blow that starts the finale; and the boxes
// the body registers by life and state.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/pacing.h"
#include "effects/sparks.h"
#include "guardians/guardian5_fixture.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "world/hitbox.h"

namespace {

// Tests how blows on the rider's proxies reach the body's life, and which boxes the body puts out.
// Weapons strike the proxies; guardian5_hit takes the damage of one of them from the body, then
// moves it through phases 0, 1 and 2 to the finale. Most tests write a proxy's damage and call
// guardian5_hit directly on a held body, and one goes through the whole hit pass with a weapon
// box. The box tests call the post-update by itself and sort what it registers by category.
struct Guardian5DamageTest : Guardian5Test {};

// Takes the proxy's place in the testing order, not its pointer slot; the slot comes from the
// table.
Task* proxy(Task* b, int i)
{
    return static_cast<Task*>(b->ptrs[guardian5_proxy_slot[i]]);
}

// Damage written for one case would otherwise still be there to count in the next, since the tests
// call the hit function without a full frame in between.
void clear_damage(Task* b)
{
    for (int i = 0; i < GUARDIAN5_PROXIES; i++)
        proxy(b, i)->damage = 0;
}

TEST_F(Guardian5DamageTest, OnlyTheFirstStruckProxyCountsAndFlashesTheBody)
{
    Task* a = fight();
    Task* b = body(a);
    hold(b);
    // The damages differ by proxy, so the life lost tells which one counted: with 1 and 3 struck,
    // 4 is lost and not 6 or 10. In the second case 4 is named first, yet proxy 0 counts.
    const struct {
        std::vector<int> struck;  // proxies by order, each struck for 3 + its order
        int counted;
    } cases[] = {{{1, 3}, 1}, {{4, 0}, 0}, {{2}, 2}, {{3, 4}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted);
        clear_damage(b);
        for (int i : c.struck)
            proxy(b, i)->damage = 3 + i;
        b->life = 60;
        b->sprite.corner_colours[0][0] = 0;
        bench.sounds.clear();
        // Sparks of earlier cases may still be alive, so the check is for one more than before.
        const int sparks = bench.count_made_by(fx_hit_spark_create);
        EXPECT_TRUE(guardian5_hit(b));
        EXPECT_EQ(b->life, 60 - (3 + c.counted));
        for (auto& corner : b->sprite.corner_colours)
            EXPECT_EQ(corner[0], 255);
        EXPECT_EQ(bench.count_made_by(fx_hit_spark_create), sparks + 1);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{19});
    }
    // The flash fades by 15 a frame: 17 frames.
    clear_damage(b);
    // 17 x 15 = 255, exactly the full flash.
    for (int f = 0; f < 17; f++)
        guardian5_hit(b);
    EXPECT_EQ(b->sprite.corner_colours[3][0], 0);
}

TEST_F(Guardian5DamageTest, PhasesBringSmokeAndDronesAndHoldTheLastPoint)
{
    Task* a = fight();
    Task* b = body(a);
    hold(b);
    clear_damage(b);

    // Below 70 %: phase 1, the first smoke, two drones from the right.
    b->life = 45;
    proxy(b, 0)->damage = 5;
    bench.sounds.clear();
    guardian5_hit(b);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_PHASE], 1);
    EXPECT_EQ(b->life, 40);
    std::vector<Task*> smoke = bench.made_by(guardian5_smoke_create);
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_EQ(smoke[0]->list, b->list + 1);
    EXPECT_EQ(smoke[0]->ints[0], 3);
    EXPECT_EQ(smoke[0]->ints[1], 3);
    EXPECT_FLOAT_EQ(smoke[0]->floats[0], 2.0f);
    EXPECT_FLOAT_EQ(smoke[0]->floats[1], 270.0f);
    // The two of the unfolding fly already; the new two wait at x 700.
    std::vector<Task*> drones;
    // Position and state pick out the new pair, as a drone already in flight has left both behind.
    for (Task* d : bench.made_by(guardian5_drone_create))
        if (d->state == 0 && d->x == 700.0f)
            drones.push_back(d);
    ASSERT_EQ(drones.size(), 2u);
    // The order in which the bench lists them is not relied on; sorted by height, the upper drone
    // comes first.
    std::sort(drones.begin(), drones.end(), [](const Task* l, const Task* r) { return l->y < r->y; });
    EXPECT_FLOAT_EQ(drones[0]->x, 700.0f);
    EXPECT_FLOAT_EQ(drones[0]->y, 140.0f);
    EXPECT_FLOAT_EQ(drones[1]->y, 340.0f);
    EXPECT_EQ(drones[0]->ptrs[0], a);
    EXPECT_EQ(drones[0]->ptrs[3], b);
    ASSERT_GE(bench.sounds.size(), 2u);
    EXPECT_EQ(bench.sounds[1].id, 85);
    EXPECT_FLOAT_EQ(bench.sounds[1].pitch, 50.0f);
    bench.step();

    // Life spent in phase 1: held at 1, phase 2, the second smoke.
    proxy(b, 0)->damage = 50;
    guardian5_hit(b);
    EXPECT_EQ(b->life, 1);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_PHASE], 2);
    smoke = bench.made_by(guardian5_smoke_create);
    ASSERT_EQ(smoke.size(), 2u) << "the first smoke goes on";
    // The second smoke is known by its own value of 4, whichever place it has in the list.
    const Task* second = smoke[0]->ints[1] == 4 ? smoke[0] : smoke[1];
    EXPECT_EQ(second->ints[1], 4);
    EXPECT_FLOAT_EQ(second->floats[0], 18.0f);
    bench.step();

    // Phase 2 while ramming or flying back: nothing lost.
    for (int32_t state : {GUARDIAN5_RAM, GUARDIAN5_RETURN, GUARDIAN5_RETURN_FROM_BOMBS}) {
        b->state = state;
        proxy(b, 0)->damage = 5;
        bench.sounds.clear();
        guardian5_hit(b);
        EXPECT_EQ(b->life, 1);
        EXPECT_EQ(b->state, state);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{19});
    }
}

TEST_F(Guardian5DamageTest, ABlowFromAboveTheThresholdToNothingOnlyEntersPhaseOne)
{
    Task* a = fight();
    Task* b = body(a);
    hold(b);
    clear_damage(b);
    b->life = 50;
    // 50 - 60 = -10 passes the phase 1 threshold and zero in one blow. One call makes one phase
    // step only, so life stays below zero until the next call lifts it to 1.
    proxy(b, 2)->damage = 60;
    guardian5_hit(b);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_PHASE], 1);
    EXPECT_EQ(b->life, -10);
    EXPECT_EQ(b->state, GUARDIAN5_CHOOSE);
    guardian5_hit(b);
    EXPECT_EQ(b->life, 1) << "the next blow sets phase 2";
    EXPECT_EQ(b->work[GUARDIAN5_WORK_PHASE], 2);
}

TEST_F(Guardian5DamageTest, TheLastBlowStartsTheFinaleWithSound134)
{
    Task* a = fight();
    Task* b = body(a);
    hold(b);
    clear_damage(b);
    b->life = 1;
    b->work[GUARDIAN5_WORK_PHASE] = 2;
    b->state = GUARDIAN5_MISSILES;
    // Mode, jet and timer get values other than 0, so that the zeros below prove the finale resets
    // them.
    b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_MISSILES;
    b->work[GUARDIAN5_WORK_JET2] = 200;
    b->work[GUARDIAN5_WORK_TIMER] = 33;
    proxy(b, 4)->damage = 2;
    bench.sounds.clear();
    guardian5_hit(b);
    EXPECT_EQ(b->state, GUARDIAN5_FINALE);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_MODE], 0);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_JET2], 0);
    EXPECT_EQ(b->work[GUARDIAN5_WORK_TIMER], 0);
    EXPECT_EQ(*slow_motion_frames, 50);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_CLIMB], 0.105f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN5_FLOAT_TILT_STEP], 0.5f);
    const std::vector<int> ids = bench.sound_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 134), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 19), ids.end());
    EXPECT_EQ(bench.music_tracks(), std::vector<int>{0});
    // The phase was written by hand, so no smoke came from earlier phases and both belong to this
    // blow.
    EXPECT_EQ(bench.made_by(guardian5_smoke_create).size(), 2u);
    EXPECT_EQ(bench.made_by(guardian5_burst_create).size(), 2u);
    EXPECT_EQ(static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_RIDER])->sequence, 5);

    // In the finale a blow changes nothing.
    proxy(b, 0)->damage = 9;
    // Compared with the life the last blow left, whatever it is, because only the lack of change
    // matters.
    const int life = b->life;
    guardian5_hit(b);
    EXPECT_EQ(b->life, life);
}

TEST_F(Guardian5DamageTest, AWeaponOnTheRiderCostsLifeOnceThroughTheHitPass)
{
    Task* a = fight();
    Task* b = body(a);
    b->state = GUARDIAN5_BEAM;
    b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_BEAM;
    hold(b);
    // A blade's tip on the rider's lowest weak point, where two proxies' boxes
    // meet and no armour is.
    const GuardianPartPose p = guardian_part_pose(static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_RIDER]), 12);
    bench.player_move(b->x + p.x - 45.0f, b->y + p.y - 5.0f);
    // The box starts 40 px right of the player, who stands 45 left of and 5 above the part, so it
    // covers 5 px on either side of the part's centre.
    bench.player_boxes.push_back({1, 40.0f, 0.0f, 10.0f, 10.0f, 3, 77, BENCH_ATTR_MAIN_WEAPON});
    const int life = b->life;
    bench.step();
    // Both proxies under the tip can take the 3 points, yet the body loses 3 and not 6.
    EXPECT_EQ(b->life, life - 3);
    EXPECT_EQ(b->sprite.corner_colours[0][0], 255);
}

// The boxes of one post-update, by category and owner.
struct Boxes {
    std::vector<HitBox> of[HITBOX_CATEGORY_COUNT];
};
// Returns copies, because the global arrays are filled again by the next call and a test may need
// two results side by side.
Boxes boxes_of(Task* b)
{
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
        hitbox_counts[c] = 0;
    guardian5_post_update(b);
    Boxes out;
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
        for (int i = 0; i < hitbox_counts[c]; i++)
            out.of[c].push_back(hitbox_arrays[c][i]);
    return out;
}

TEST_F(Guardian5DamageTest, TheBodyRegistersItsChainsJetsAndRiderByLifeAndState)
{
    Task* a = fight();
    Task* b = body(a);
    hold(b);
    // Of the rider's boxes, five are for contact and five for weapons. With life left the latter
    // are weak points; at life 0 they turn into armour, 26 + 5 = 31. In the falling and game over
    // states the rider has neither, which leaves 28 contact and 26 armour boxes. Ramming raises
    // the contact damage from 4 to 8.
    const struct {
        int32_t state, life;
        size_t contact, armour, weak;
        int32_t value;
    } cases[] = {
        {GUARDIAN5_CHOOSE, 10, 28 + 5, 26, 5, 4},
        {GUARDIAN5_RAM, 10, 28 + 5, 26, 5, 8},
        {GUARDIAN5_CHOOSE, 0, 28 + 5, 31, 0, 4},
        {GUARDIAN5_FALLING, 0, 28, 26, 0, 4},
        {GUARDIAN5_GAME_OVER, 0, 28, 26, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " life " << c.life);
        b->state = c.state;
        b->life = c.life;
        const Boxes x = boxes_of(b);
        EXPECT_EQ(x.of[HITBOX_CREATURE_ATTACK].size(), c.contact);
        EXPECT_EQ(x.of[HITBOX_WEAPON_TARGET].size(), c.armour);
        EXPECT_EQ(x.of[HITBOX_CREATURE_BODY].size(), c.weak);
        for (const HitBox& h : x.of[HITBOX_CREATURE_ATTACK])
            EXPECT_EQ(h.value, c.value);
        for (const HitBox& h : x.of[HITBOX_WEAPON_TARGET]) {
            EXPECT_EQ(h.value, 1);
            EXPECT_EQ(h.owner, b);
        }
        // A weak box belongs to its proxy, in proxy order, so that a weapon's damage lands where
        // guardian5_hit looks for it. Armour belongs to the body itself.
        for (size_t i = 0; i < x.of[HITBOX_CREATURE_BODY].size(); i++)
            EXPECT_EQ(x.of[HITBOX_CREATURE_BODY][i].owner, proxy(b, int(i)));
    }

    // Chain A first, from k = 56 down along the second vehicle's part 1.
    b->state = GUARDIAN5_CHOOSE;
    b->life = 10;
    const Boxes x = boxes_of(b);
    const GuardianPartPose p = guardian_part_pose(static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_SECOND]), 1);
    const float ca = std::cos(p.angle * 3.14159265358979f / 180.0f);
    for (int i = 0; i < 5; i++) {
        const HitBox& h = x.of[HITBOX_WEAPON_TARGET][size_t(i)];
        // The boxes lie 28 px apart along the part, at 56, 28, 0, -28 and -56 from its centre,
        // turned by its angle. The last 14 goes from a box's middle to its left edge: at angle 0
        // the first starts at p.x + 42.
        EXPECT_NEAR(h.x, b->x + p.x + (56.0f - 28.0f * float(i)) * ca - 14.0f, 1e-3f);
        EXPECT_FLOAT_EQ(h.width, 27.0f);
        EXPECT_FLOAT_EQ(h.height, 91.0f);
    }

    // Jets above 100: one more contact box each, of attribute 2; the ram's flame.
    for (const auto& j : {std::pair{100, size_t(0)}, std::pair{101, size_t(2)}}) {
        // 100 itself is still too weak to burn: it leaves the 33 boxes, while 101 adds one for
        // each jet and makes 35.
        b->work[GUARDIAN5_WORK_JET1] = b->work[GUARDIAN5_WORK_JET2] = j.first;
        const Boxes y = boxes_of(b);
        EXPECT_EQ(y.of[HITBOX_CREATURE_ATTACK].size(), 33u + j.second);
    }
    b->state = GUARDIAN5_RAM;
    const Boxes r = boxes_of(b);
    // Both jets are still at 101 from the loop above. The fixed index relies on the order in which
    // the post-update registers its contact boxes, so a change of that order has to be followed
    // here.
    const HitBox& flame = r.of[HITBOX_CREATURE_ATTACK][29];
    EXPECT_FLOAT_EQ(flame.width, 109.0f);
    EXPECT_FLOAT_EQ(flame.height, 29.0f);
    EXPECT_EQ(flame.attribute, 2);
}

}  // namespace
