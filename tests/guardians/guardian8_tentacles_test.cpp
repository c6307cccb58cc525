// The final guardian's tentacle stage: the core's waking, its chase that brakes
// to reverse, its knock-back and death (off the room's first screen too), and
// its arms' poses, blows and limp spells.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task_ref.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"
#include "render/anim.h"
#include "world/hitbox.h"

namespace {

// Radians in one degree: multiplying turns degrees into radians, and dividing, as below, turns an
// atan2 result into degrees.
constexpr float DEG = 3.14159265f / 180.0f;

// Heading from the first point to the second, in degrees from 0 up to 360, with y growing
// downward. A target straight above gives atan2 -90, returned as 270.
float angle_between(float x, float y, float tx, float ty)
{
    float a = std::atan2(ty - y, tx - x) / DEG;
    return a < 0.0f ? a + 360.0f : a;
}

// Smallest angle between two headings, from 0 to 180, whichever way round. For 350 and 10 the
// plain difference is 340, which becomes 20. The fmod lets headings outside one turn be compared
// too.
float apart(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

struct Guardian8TentacleTest : Guardian8Test {
    Task* c = nullptr;

    // Each call makes a new controller and overwrites c, so a test that loops has to take the old
    // stage down before calling again.
    Task* core()
    {
        bench.scroll_to(0.0f, 0.0f);
        c = controller_waiting(GUARDIAN8_TENTACLES);
        return bench.spawn(10, guardian8_tentacle_core_create, {.ptrs = {c}, .x = 320.0f, .y = 240.0f});
    }
    // A core already chasing, with its arms out.
    Task* awake()
    {
        Task* t = core();
        // Waking normally takes 131 steps. The limit of 200 only keeps a core that never wakes
        // from hanging the test; the expectation after the loop reports it.
        for (int f = 0; f < 200 && t->state == 0; f++)
            bench.step();
        EXPECT_EQ(t->state, 1);
        return t;
    }
    // Lists the arms of every core present, not of one in particular. Indexing the result is only
    // meaningful while a single core is alive.
    static std::vector<Task*> arms() { return ObjectBench::made_by(guardian8_tentacle_arm_create); }
    // The core aims 20 right and 24 down from the player's base position, not at the base itself.
    // Any expected chase heading needs the same offset.
    float toward_player(const Task* t) const
    {
        const Task* p = bench.player_stand_in();
        return angle_between(t->x, t->y, p->base_x + 20.0f, p->base_y + 24.0f);
    }
};

TEST_F(Guardian8TentacleTest, TheCoreWaits80FramesFadesInAndLetsOutThreeArms)
{
    Task* t = core();
    EXPECT_EQ(t->life, 30) << "the controller's p11";
    EXPECT_EQ(t->ints[2], 4) << "contact damage, its p3";
    bench.step(80);
    EXPECT_EQ(t->sprite.corner_colours[0][3], 0);
    EXPECT_TRUE(arms().empty());
    // 80 frames of waiting and 50 of fading leave the core one step short of waking, so the single
    // step after this pins the change to frame 131.
    bench.step(50);
    EXPECT_EQ(t->state, 0);
    bench.step();
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(heard(111), 1);
    EXPECT_NE(t->post_update_fn, nullptr) << "its boxes are up";
    // The arms come back in the order they were made, so position k in the list can be checked
    // against the arm's own number in ints[0].
    const std::vector<Task*> a = arms();
    ASSERT_EQ(a.size(), 3u);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a[size_t(k)]->list, 11);
        EXPECT_EQ(a[size_t(k)]->ints[0], k);
        EXPECT_EQ(a[size_t(k)]->ints[1], 4) << "p13";
        EXPECT_EQ(a[size_t(k)]->life, 8) << "p12";
        EXPECT_EQ(a[size_t(k)]->layer, k);
    }
    EXPECT_NEAR(t->floats[3], toward_player(t), 0.01f);
}

TEST_F(Guardian8TentacleTest, TheChaseSpeedsUpTowardThePlayerAndBrakesToReverseWhenItIsBehind)
{
    struct Case {
        const char* name;
        float heading_off, speed;
        int frames;
        float speed_after, heading_off_after;
    };
    const Case cases[] = {
        // Ahead: 0.015 a frame up to 1.25.
        {"ahead", 0.0f, 1.2f, 5, 1.25f, 0.0f},
        // Behind: 0.1 falls to 0.01 in six frames turning 0.8 a frame, then
        // would be -0.005: it is 0.005 and the heading turns 180.
        {"behind", 180.0f, 0.1f, 7, 0.005f, 4.8f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Task* t = awake();
        bench.player_move(t->x + 100.0f, t->y - 24.0f);  // straight to the right of its aim point
        // The move above cancels the 24 px aim offset, so the player lies at heading 0 and the
        // offset from the player can be stored as the heading itself. For "ahead", 1.2 plus four
        // steps of 0.015 would be 1.26, so the cap already holds on the fourth frame.
        t->floats[3] = k.heading_off;
        t->floats[2] = k.speed;
        bench.step(k.frames);
        EXPECT_NEAR(t->floats[2], k.speed_after, 1e-4f);
        // Six turns of 0.8 take the heading 4.8 away from 180, and the reversal leaves it 4.8 from
        // the player. The wide tolerance allows for the core's own movement, which shifts the
        // direction to the player slightly.
        EXPECT_NEAR(apart(t->floats[3], toward_player(t)), k.heading_off_after, 0.6f);
        // The next pass wakes a new core, and arms left over from this one would still be listed
        // by arms().
        task_kill_with_destroy(c);
        bench.step(2);
    }
}

TEST_F(Guardian8TentacleTest, AWeaponBlowKnocksTheCoreAwayAnyOtherHitSlowsIt)
{
    struct Case {
        uint32_t hit_kind;
        float speed, speed_after;
        bool turned_away;
    };
    // For hits that are not a weapon's, 0.5 to 0.25 and 0.1 to 0 together fit a loss of 0.25 that
    // stops at zero; halving would have left 0.05. A weapon blow raises the speed in both its
    // cases, to 2 from 0.5 and to 9 from 8.
    const Case cases[] = {{1, 0.5f, 2.0f, true}, {1, 8.0f, 9.0f, true}, {0, 0.5f, 0.25f, false},
                          {0, 0.1f, 0.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hit_kind << " at " << k.speed);
        Task* t = awake();
        const int32_t life = t->life;
        t->floats[2] = k.speed;
        t->floats[3] = 90.0f;
        // The handler reads the damage and the kind of hit from the task, so both are set before
        // the direct call. Three points against a life of 30 keep the core well clear of its death
        // path.
        t->damage = 3;
        t->hit_kind = k.hit_kind;
        const size_t sounds = bench.sound_ids().size();
        guardian8_tentacle_core_hit(t);
        EXPECT_EQ(t->life, life - 3);
        EXPECT_EQ(t->sprite.corner_colours[2][0], 255) << "the red flash";
        EXPECT_FLOAT_EQ(t->floats[2], k.speed_after);
        const Task* p = bench.player_stand_in();
        // The knock-back runs from the player's base position, without the 20 and 24 px that
        // toward_player adds. Using that helper here would give a slightly different angle and
        // fail the 0.01 degree check.
        const float away = angle_between(p->base_x, p->base_y, t->x, t->y);
        EXPECT_EQ(apart(t->floats[3], away) < 0.01f, k.turned_away);
        EXPECT_EQ(bench.sound_ids().size(), sounds + 1);
        EXPECT_EQ(bench.sound_ids().back(), 19);
        task_kill_with_destroy(c);
        bench.step(2);
    }
}

TEST_F(Guardian8TentacleTest, OffTheFirstScreenTheCoreRisesMidScreenChasesThePlayerThereAndComesBackFromABlow)
{
    // The arena entered with the view two screens along and one down; the
    // player stands on the screen's floor right of the middle.
    bench.scroll_to(1280.0f, 480.0f);
    bench.player_move(1280.0f + 500.0f, 480.0f + 392.0f);
    c = controller_in(GUARDIAN8_THIRD_FORM);
    // The signal tells the controller that the third form is over. Its next update moves on to the
    // tentacle stage and creates the core and the backdrop itself, so their placement is tested
    // along with the chase.
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    bench.step();
    ASSERT_EQ(c->state, GUARDIAN8_TENTACLES);
    Task* t = static_cast<Task*>(c->ptrs[GUARDIAN8_PTR_CHILD]);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->update_fn, guardian8_tentacle_core_update);
    EXPECT_FLOAT_EQ(t->x, 1280.0f + 320.0f) << "the screen's middle";
    EXPECT_FLOAT_EQ(t->y, 480.0f + 240.0f);
    const Task* backdrop = static_cast<const Task*>(c->ptrs[GUARDIAN8_PTR_SWARM]);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_FLOAT_EQ(backdrop->x, 1280.0f) << "on the screen";
    EXPECT_FLOAT_EQ(backdrop->y, 480.0f);

    // Where it is drawn and how far from the player's middle (screen pixels).
    const Task* p = bench.player_stand_in();
    // The core's position is in the world and the player's x and y are on the screen, so the
    // scroll of 1280 and 480 is taken off the core only. Captured by reference, both are read
    // afresh on each call.
    auto apart_from_player = [&] {
        return std::hypot(t->x - 1280.0f - (p->x + 20.0f), t->y - 480.0f - (p->y + 24.0f));
    };
    ASSERT_TRUE(run_to(t, 1, 200));
    const float woke = apart_from_player();
    bench.step(150);
    EXPECT_LT(apart_from_player(), woke - 100.0f) << "it closes on the player where the player stands";
    // Right of the middle but still within the screen's 640 px: the core has moved toward the
    // player's side without overshooting into the next screen.
    EXPECT_GT(t->x - 1280.0f, 320.0f);
    EXPECT_LT(t->x - 1280.0f, 640.0f);

    // A blow knocks it away; turning by its chase it comes back.
    t->damage = 2;
    t->hit_kind = 1;
    guardian8_tentacle_core_hit(t);
    float farthest = 0.0f;
    int frames = 0;
    // The first 60 frames run whatever the distance. The blow may land while the core is already
    // near the player, and the loop could then stop before the knock-back had carried it anywhere.
    // Reaching 900 means it never came back.
    for (; frames < 900 && (frames < 60 || apart_from_player() > 60.0f); frames++) {
        bench.step();
        farthest = std::max(farthest, apart_from_player());
    }
    EXPECT_GT(farthest, 150.0f) << "knocked well away";
    EXPECT_LT(frames, 900) << "back at the player's middle";
}

struct Guardian8TentacleDrawnTest : Guardian8TentacleTest {
    // Only tests that name this fixture run with the device; the inherited ones are not repeated
    // with it.
    Guardian8TentacleDrawnTest() { device = true; }
};

TEST_F(Guardian8TentacleDrawnTest, BeatenTheCoreDriftsThrowsThreeOrbsSignalsAndFadesWithItsArms)
{
    Task* t = awake();
    // With its own update the controller could act on the signal and change it before the test
    // looks. The replacement keeps it alive and leaves its work values alone.
    c->update_fn = [](Task*) { return true; };  // holds still to show the signal
    // The arms will have ended by the time they are checked, so each is held with its serial
    // number and asked whether it is alive, instead of being read through a bare pointer.
    std::vector<TaskRef> held;
    for (Task* a : arms())
        held.emplace_back(a, int32_t(a->serial));
    t->floats[2] = 2.0f;
    // Damage equal to the life left is the smallest blow that kills, so this also checks that
    // reaching exactly zero counts as beaten.
    t->damage = t->life;
    t->hit_kind = 1;
    guardian8_tentacle_core_hit(t);
    EXPECT_EQ(t->state, 2);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(t->work[3], 2) << "sway mode 2";
    const std::vector<int> ids = bench.sound_ids();
    EXPECT_EQ(std::vector<int>(ids.end() - 2, ids.end()), (std::vector<int>{8, 19}));
    int frames = 0;
    while (t->state == 2 && frames < 100) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(t->state, 3);
    // 255 falling by 15 takes 17 frames to reach zero, and the state changes on the frame after.
    EXPECT_EQ(frames, 18) << "once the red has faded by 15 a frame";
    // The bound is about 1.57, what 2.0 comes to after sixteen cuts of 1.5 percent. The drifting
    // core has to be slower than that by now.
    EXPECT_LT(t->floats[2], 2.0f * std::pow(0.985f, 16.0f));
    EXPECT_EQ(made_on(guardian8_spark_orb_create, 10), 3);
    std::vector<float> angles;
    for (Task* o : ObjectBench::made_by(guardian8_spark_orb_create))
        angles.push_back(o->floats[0]);
    // Compared in the order the orbs were made. The three headings split the circle into gaps of
    // 124, 121 and 115 degrees.
    EXPECT_EQ(angles, (std::vector<float>{283.0f, 159.0f, 38.0f}));
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 1);
    EXPECT_EQ(bench.frames_until_end(t, 100), 52);
    for (const TaskRef& a : held)
        EXPECT_FALSE(a.alive()) << "the arms faded with it";
}

TEST_F(Guardian8TentacleTest, AnArmBeatenByAWeaponGoesLimpWithoutBoxesOtherHitsOnlyFlash)
{
    struct Case {
        const char* name;
        uint32_t hit_kind;
        int32_t damage;
        int32_t life_after;
        bool limp;
        std::vector<int> sounds;
        uint8_t green;
    };
    // Life starts at 8. A weapon blow of 3 leaves 5; one of 8 beats the arm, which is limp with
    // its life back at 8 instead of zero. The last case has the same damage from another source
    // and takes nothing off, flashing with green left at 255.
    const Case cases[] = {
        {"weapon", 1, 3, 5, false, {21}, 0},
        {"weapon, beaten", 1, 8, 8, true, {8, 138}, 0},
        {"other", 0, 8, 8, false, {7}, 255},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        awake();
        Task* arm = arms()[1];
        arm->damage = k.damage;
        arm->hit_kind = k.hit_kind;
        // Waking the core has already made sounds, so only those after this count are compared, in
        // order.
        const size_t heard_before = bench.sound_ids().size();
        guardian8_tentacle_arm_hit(arm);
        EXPECT_EQ(arm->life, k.life_after);
        EXPECT_EQ(arm->sprite.corner_colours[0][0], 255);
        EXPECT_EQ(arm->sprite.corner_colours[0][1], k.green);
        const std::vector<int> ids = bench.sound_ids();
        EXPECT_EQ(std::vector<int>(ids.begin() + long(heard_before), ids.end()), k.sounds);
        EXPECT_EQ(arm->work[0], k.limp ? 600 : 0);
        // The box counters are shared by everything that registers, so the test takes the
        // difference around one direct call. Nine boxes of each kind match the nine parts, 0 to 8,
        // that the lash test reads; a limp arm adds none.
        const int32_t targets = hitbox_counts[HITBOX_WEAPON_TARGET];
        const int32_t contacts = hitbox_counts[HITBOX_CREATURE_ATTACK];
        guardian8_tentacle_arm_post_update(arm);
        EXPECT_EQ(hitbox_counts[HITBOX_WEAPON_TARGET] - targets, k.limp ? 0 : 9);
        EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK] - contacts, k.limp ? 0 : 9);
        task_kill_with_destroy(c);
        bench.step(2);
    }
}

TEST_F(Guardian8TentacleTest, TheArmsLashInWavesThenStifflyByTurnsEachJointWithin20DegreesOfTheLast)
{
    Task* t = awake();
    Task* arm = arms()[0];
    std::vector<int32_t> modes;
    float widest = 0.0f;
    for (int f = 0; f < 800; f++) {
        bench.step();
        const int32_t mode = arm->work[2];
        // Only changes of mode are stored, so the list gives the order of the poses without fixing
        // how many frames each one lasts.
        if (modes.empty() || modes.back() != mode)
            modes.push_back(mode);
        // The joints are measured only during the waves and the stiff lash. A sharper bend while
        // the arm relaxes or follows its sequence is not covered by the limit.
        if (mode == 3 || mode == 4) {
            const AnimInstance* m = static_cast<const AnimInstance*>(arm->ptrs[1]);
            for (int id = 1; id < 9; id++)
                widest = std::max(widest, apart(m->parts_by_id[id]->angle, m->parts_by_id[id - 1]->angle));
        }
    }
    // Relaxing toward sequence 0, following, the waves of sway mode 4, then the
    // stiff lash of mode 3, then back by a relaxing tween to the waves.
    const std::vector<int32_t> expected = {1, 0, 4, 3, 1, 0, 4};
    // This has to be fatal: the next check builds a range of seven modes and would read past the
    // end of a shorter list.
    ASSERT_GE(modes.size(), expected.size());
    EXPECT_EQ(std::vector<int32_t>(modes.begin(), modes.begin() + long(expected.size())), expected);
    EXPECT_LE(widest, 20.01f);
    // Without this, a run that never measured a joint, or an arm that stayed straight, would pass
    // the 20 degree limit with zero.
    EXPECT_GT(widest, 0.0f);
    EXPECT_EQ(t->work[3] == 3 || t->work[3] == 4, true);
}

}  // namespace
