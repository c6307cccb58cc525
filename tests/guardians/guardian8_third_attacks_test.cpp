// The third form's attacks: the rain of spears with a follower per spear, the
// spit beam that grows, sweeps one way and retracts, and the tear drops with
// their splashes of droplets.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/subslot.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/third_form.h"
#include "guardians/guardian8_fixture.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"

namespace {

constexpr float PI = 3.14159265358979f;

bool stay(Task*)
{
    return true;
}

// Builds a task that does nothing by itself. Its state starts at 0, so a test that needs another
// state sets it after the spawn.
void idle_create(Task* t)
{
    t->update_fn = stay;
    t->state = 0;
}

struct Guardian8ThirdAttacksTest : Guardian8Test {
    Task* c = nullptr;

    // With the view at the origin, world and screen positions agree, and the expected coordinates
    // below need no scroll correction.
    void SetUp() override
    {
        Guardian8Test::SetUp();
        bench.scroll_to(0.0f, 0.0f);
        c = controller_waiting(GUARDIAN8_THIRD_FORM);
    }
    // The 4 is the damage that comes back as the value of each spear's box, and the column shifts
    // both the launch range and the aim range.
    Task* rain(float column = 300.0f)
    {
        return bench.spawn(10, guardian8_spear_rain_create, {.ints = {4}, .floats = {column}, .ptrs = {c}});
    }
    static SubSlot* spears(Task* r) { return static_cast<SubSlotPool*>(r->ptrs[1])->slots; }
    // A spear's state is 0 while it waits to launch, 1 while it falls and 2 once it is retired.
    static int32_t state_of(const SubSlot& s) { return s.vars[0].i; }
    // Spears launched so far (falling or retired).
    static int launched(Task* r)
    {
        int n = 0;
        for (int i = 0; i < 128; i++)
            n += state_of(spears(r)[i]) == 1 || state_of(spears(r)[i]) == 2;
        return n;
    }
    // A stand-in third form, fighting, with its mouth at (348, 253).
    Task* form()
    {
        Task* f = bench.spawn(3, idle_create, {.x = 320.0f, .y = 160.0f});
        // Set after the spawn because idle_create writes 0. The beam follows its form only while
        // the form is in this state, so leaving it out would make the beam retract early.
        f->state = GUARDIAN8_THIRD_FIGHT;
        return f;
    }
    Task* beam(Task* f)
    {
        return bench.spawn(10, guardian8_spit_beam_create, {.ints = {6}, .ptrs = {f}, .x = 348.0f, .y = 253.0f});
    }
    Task* splash(int side, float x = 300.0f)
    {
        return bench.spawn(15, guardian8_tear_splash_create, {.ints = {side, 4}, .x = x, .y = 440.0f});
    }
    // Eighteen droplets in three groups: slots 0 to 2 swell in place, 3 to 6 are the larger spread
    // and 7 to 17 the small ones. The tests index them by these ranges.
    static SubSlot* droplets(Task* s) { return static_cast<SubSlotPool*>(s->ptrs[0])->slots; }
};

TEST_F(Guardian8ThirdAttacksTest, SpearsLaunchOneAFrameFromTheColumnTowardTheFloorBelowIt)
{
    Task* r = rain(300.0f);
    EXPECT_EQ(r->life, 1) << "the controller's p1";
    EXPECT_EQ(made_on(obj_follower_create, 9), 128) << "a follower per spear on the list before the rain";
    for (int n = 1; n <= 30; n++) {
        bench.step();
        // After n frames spears 0 to n - 2 have left, so the first one launches on frame 2 and the
        // last of the 128 on frame 129.
        EXPECT_EQ(launched(r), n - 1) << "spear i waits i frames";
    }
    EXPECT_EQ(heard(71), 29);
    EXPECT_EQ(r->work[2], 29) << "every falling spear counted";
    for (int i = 0; i < 29; i++) {
        const SubSlot& s = spears(r)[i];
        EXPECT_EQ(s.vars[2].i, 40 + i % 3);
        const float speed = std::hypot(s.floats[0], s.floats[1]);
        EXPECT_NEAR(speed, 15.0f, 1e-4f);
        // Back to the launch point, then on to the floor line.
        const int frames = 28 - i;
        const float x0 = s.x - s.floats[0] * float(frames), y0 = s.y - s.floats[1] * float(frames);
        EXPECT_NEAR(y0, -40.0f, 1e-3f);
        // Launch points lie on a 20 px grid that starts 320 left of the column, so for column 300
        // they run from -20 to 620. A whole k from 0 to 32 proves both the grid and the range.
        const float k = (x0 - (300.0f - 320.0f)) / 20.0f;
        EXPECT_NEAR(k, std::round(k), 1e-3f);
        EXPECT_GE(k, -1e-3f);
        EXPECT_LE(k, 32.001f);
        // Falling 480 px from y -40 ends at the floor line, y 440. The sideways travel over that
        // height gives the aimed point, which lies on a 5 px grid from 220 to 380.
        const float target = x0 + s.floats[0] / s.floats[1] * 480.0f;
        const float j = (target - (300.0f - 80.0f)) / 5.0f;
        EXPECT_NEAR(j, std::round(j), 1e-2f);
        EXPECT_GE(j, -0.01f);
        EXPECT_LE(j, 32.01f);
        const float heading = std::atan2(s.floats[1], s.floats[0]) * 180.0f / PI;
        // The sprite's rotation is the heading less 90, wrapped to stay at or above zero. Straight
        // down, 90, gives 0; a heading of 80 gives 350 and one of 100 gives 10.
        EXPECT_NEAR(s.floats[2], heading < 90.0f ? heading + 270.0f : heading - 90.0f, 1e-3f);
    }
}

TEST_F(Guardian8ThirdAttacksTest, ASpearDrawsItsStartBeforeItsAimAndRelaunchesPastTheBottom)
{
    Task* r = rain(300.0f);
    SubSlot& s = spears(r)[5];
    // Puts a spear back to waiting, so the direct update below launches it at once and its draws
    // are the first after the seed.
    s.vars[0].i = 0;
    bench.seed(77);
    // The two draws happen in the order written, start first. Seeding again with the same number
    // makes the spear draw the same pair, so a launch that aimed first would give swapped values.
    const int start = rng_below(33), aim = rng_below(33);
    bench.seed(77);
    guardian8_spear_update(&s);
    EXPECT_FLOAT_EQ(s.x, float(start) * 20.0f - 20.0f);
    const float target = s.x + s.floats[0] / s.floats[1] * 480.0f;
    EXPECT_NEAR(target, float(aim) * 5.0f + 220.0f, 1e-3f);
    EXPECT_EQ(state_of(s), 1);
    // One fall from here lands on 519, still short of the limit, so the spear stays in state 1;
    // the next fall takes it past 520.
    s.y = 519.0f - s.floats[1];
    guardian8_spear_update(&s);
    EXPECT_EQ(state_of(s), 1);
    guardian8_spear_update(&s);
    EXPECT_EQ(state_of(s), 0) << "past 520: launched again on the next frame";
    // The same crossing under a stopping rain retires the spear, where a running rain sends it
    // back to wait.
    r->state = 1;
    s.vars[0].i = 1;
    s.y = 530.0f;
    guardian8_spear_update(&s);
    EXPECT_EQ(state_of(s), 2) << "a stopping rain lets it go";
}

TEST_F(Guardian8ThirdAttacksTest, StoppedTheRainStillLaunchesItsWaitingSpearsAndEndsOnceAllHaveLanded)
{
    Task* r = rain();
    bench.step(20);
    r->state = 1;
    const int frames = bench.frames_until_end(r, 400, [&](int) {
        EXPECT_GT(r->work[2], 0) << "it lives while a spear falls";
    });
    ASSERT_GT(frames, 0);
    // Twenty frames ran before the stop, so the rain's 129th frame is the 109th counted here.
    // Ending sooner would mean that waiting spears had been dropped.
    EXPECT_GT(frames, 108) << "the last spear launches on the rain's 129th frame";
    EXPECT_EQ(heard(71), 128) << "each spear once";
    // The followers' list comes before the rain's, so they have already run in the frame the rain
    // ends and notice only in the next one.
    bench.step();
    EXPECT_EQ(made_on(obj_follower_create, 9), 0) << "the followers end after their rain";
}

TEST_F(Guardian8ThirdAttacksTest, EachFallingSpearsBoxIsItsFollowersAndAShieldedSpearRetiresAlone)
{
    Task* r = rain();
    bench.step(4);
    SubSlot* s = spears(r);
    ASSERT_EQ(state_of(s[0]), 1);
    ASSERT_EQ(state_of(s[1]), 1);
    ASSERT_EQ(state_of(s[2]), 1);
    s[2].ptrs[1] = nullptr;  // a spear made without a follower
    // Starting from zero puts the first spear's box at index 0, where the checks below read it.
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    guardian8_spear_rain_post_update(r);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 2) << "falling spears with a follower only";
    const HitBox& b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    EXPECT_EQ(b.owner, s[0].ptrs[1]);
    EXPECT_EQ(b.value, 4);
    // The box surrounds the spear's position, 10 px to each side and 20 above and below, with one
    // pixel less in width and height.
    EXPECT_FLOAT_EQ(b.x, s[0].x - 10.0f);
    EXPECT_FLOAT_EQ(b.y, s[0].y - 20.0f);
    EXPECT_FLOAT_EQ(b.width, 19.0f);
    EXPECT_FLOAT_EQ(b.height, 39.0f);
    // The outcome is written to the follower because it is the box's owner; the rain then looks
    // through its spears' followers to find which one was stopped. An outcome of 1 is the shield
    // and 2 a hit that hurt.
    static_cast<Task*>(s[0].ptrs[1])->attack_hit = 1;
    static_cast<Task*>(s[1].ptrs[1])->attack_hit = 2;
    guardian8_spear_rain_hit(r);
    EXPECT_EQ(state_of(s[0]), 2);
    EXPECT_EQ(state_of(s[1]), 1) << "only the shield's outcome retires a spear";
    EXPECT_EQ(heard(6), 1);
    // A fall from -40 to 520 takes 38 to 49 frames, depending on the slant, so 100 frames give the
    // other spears time to come round at least twice while the retired one stays out.
    for (int n = 0; n < 100; n++)
        bench.step();
    EXPECT_EQ(state_of(s[0]), 2) << "out of the rain for good";
}

TEST_F(Guardian8ThirdAttacksTest, TheRainAndItsFollowersEndWhenTheControllerGoes)
{
    Task* r = rain();
    bench.step(10);
    // Once the rain has ended its pointer may no longer be read, so the check goes through a
    // reference taken while it was alive.
    const TaskRef held(r);
    task_kill(c);
    bench.step();
    EXPECT_FALSE(held.alive());
    bench.step();
    EXPECT_EQ(made_on(obj_follower_create, 9), 0);
}

TEST_F(Guardian8ThirdAttacksTest, TheSpitBeamGrowsSweepsOneWayForFortyOneFramesAndRetracts)
{
    Task* f = form();
    Task* b = beam(f);
    EXPECT_EQ(heard(128), 1);
    // The beam aims at the player's base plus 20 and 25, from the mouth at (348, 253). The
    // vertical offset is 25 here, against the 24 that the tentacle core uses.
    const float aim = std::atan2(392.0f + 25.0f - 253.0f, 400.0f + 20.0f - 348.0f) * 180.0f / PI;
    EXPECT_NEAR(b->floats[1], aim, 1e-3f);
    std::vector<float> degrees;
    int state1 = 0, state2 = 0;
    const int frames = bench.frames_until_end(b, 200, [&](int n) {
        if (n == 1) {
            hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
            guardian7_beam_register_hitboxes(b);
            // The beam is 25 px long after one frame. Boxes stand every 10 px from its start, and
            // one more sits at the tip, which is no multiple of 10.
            ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 4) << "boxes at 0, 10, 20 and 25";
            const HitBox& box = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
            EXPECT_EQ(box.value, 6);
            EXPECT_FLOAT_EQ(box.x, 348.0f - 4.0f) << "from the mouth";
        }
        if (n == 17)
            EXPECT_EQ(b->work[2], 255) << "the flare at full";
        // The sweep begins on frame 26, so a move on frame 25 comes after the beam was aimed but
        // before its turning direction is chosen.
        if (n == 25)
            bench.player_move(100.0f, 392.0f);  // the sweep turns toward where the player is now
        // The zero test keeps the first frame in which the state is seen; later frames leave the
        // number alone.
        if (b->state == 1 && state1 == 0) {
            state1 = n;
            EXPECT_FLOAT_EQ(b->floats[2], 650.0f);
        }
        if (b->state == 2 && state2 == 0)
            state2 = n;
        // Sampling goes on through the retraction, so the checks below also require the beam to
        // keep turning the same way while it shortens.
        if (b->state >= 1)
            degrees.push_back(b->floats[1]);
    });
    EXPECT_EQ(state1, 26);
    EXPECT_EQ(state2, 26 + 41);
    // Growing to 650 at 25 a frame takes 26 frames and the sweep 41. The last 27 are 26 frames of
    // shortening and the one that ends the task.
    EXPECT_EQ(frames, 26 + 41 + 27);
    // The player moved to the left: the shorter way is a turn toward larger
    // angles, kept for the whole sweep, at a growing speed of at most 3 a frame.
    for (size_t i = 1; i < degrees.size(); i++) {
        const float d = degrees[i] - degrees[i - 1];
        EXPECT_GT(d, 0.0f) << i;
        EXPECT_LE(d, 3.0f + 1e-4f);
    }
}

TEST_F(Guardian8ThirdAttacksTest, TheSpitBeamLetsGoOfAFormThatStopsFightingAndRetractsAtOnce)
{
    Task* f = form();
    Task* b = beam(f);
    bench.step(10);
    const float x = b->x, y = b->y;
    // Any state but the fight breaks the link. The beam is 250 long after ten frames, has not
    // reached its sweep and skips it altogether.
    f->state = GUARDIAN8_THIRD_RAIN;
    bench.step();
    EXPECT_EQ(b->state, 2);
    EXPECT_EQ(b->ptrs[0], nullptr);
    EXPECT_FLOAT_EQ(b->floats[2], 225.0f) << "250, less a step";
    // While retracting, the tip stays put and the start travels toward it, so the start moves by
    // the same 25 px that the length loses. floats[3] and floats[4] are the heading's two
    // components.
    EXPECT_NEAR(b->x, x + 25.0f * b->floats[3], 1e-3f) << "the start moves along the heading";
    EXPECT_NEAR(b->y, y + 25.0f * b->floats[4], 1e-3f);
    // A length of 225 needs nine more steps to reach zero, and the task ends on the tenth.
    EXPECT_EQ(bench.frames_until_end(b, 40), 10);
}

TEST_F(Guardian8ThirdAttacksTest, WithoutAValidPlayerThereIsNoSpitBeam)
{
    Task* f = form();
    player_ref_valid = 0;
    Task* b = beam(f);
    EXPECT_EQ(bench.frames_until_end(b, 5), 1);
    // The flag is global, so it is put back for the tests that run after this one in the same
    // process.
    player_ref_valid = 1;
}

TEST_F(Guardian8ThirdAttacksTest, ATearDropFallsToTheFloorLineAndSplashesThere)
{
    Task* d = bench.spawn(10, guardian8_tear_drop_create, {.ints = {1, 4}, .x = 250.0f, .y = 100.0f});
    EXPECT_EQ(d->orient, SPRITE_MIRROR) << "the right eye's drop";
    bench.step(40);
    // The speed reaches 8 on frame 32, after 132 px. Eight more frames add 64, which puts the drop
    // at 296 on frame 40.
    EXPECT_FLOAT_EQ(d->floats[0], 8.0f) << "+0.25 a frame, at most 8";
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    guardian8_tear_drop_post_update(d);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    const HitBox& b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0];
    EXPECT_FLOAT_EQ(b.x, 248.0f);
    EXPECT_FLOAT_EQ(b.y, d->y - 20.0f);
    EXPECT_FLOAT_EQ(b.width, 3.0f);
    EXPECT_FLOAT_EQ(b.height, 30.0f);
    EXPECT_EQ(b.attribute, 2);
    // Eighteen falls of 8 from 296 land exactly on 440, which does not count as past it, so the
    // nineteenth ends the drop.
    EXPECT_EQ(bench.frames_until_end(d, 100), 19) << "from 296 at 8 a frame, past 440";
    Task* s = ObjectBench::only(guardian8_tear_splash_create);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->list, 15);
    EXPECT_FLOAT_EQ(s->x, 250.0f);
    // The splash is put on the floor line itself, not at the 448 the drop had reached when it
    // passed the line.
    EXPECT_FLOAT_EQ(s->y, 440.0f);
    EXPECT_EQ(s->ints[0], 1);
    EXPECT_EQ(s->ints[1], 4);
    EXPECT_EQ(s->orient, SPRITE_MIRROR);
}

TEST_F(Guardian8ThirdAttacksTest, ATearDropStoppedByTheShieldEndsAndOneThatHurtFallsOn)
{
    for (int32_t outcome : {1, 2}) {
        SCOPED_TRACE(outcome);
        Task* d = bench.spawn(10, guardian8_tear_drop_create, {.ints = {0, 4}, .x = 250.0f, .y = 100.0f});
        d->attack_hit = outcome;
        // The handler's false return asks for the drop to end, but a direct call leaves nobody to
        // act on it. The test therefore kills the drop itself in both cases.
        EXPECT_EQ(guardian8_tear_drop_hit(d), outcome != 1);
        task_kill(d);
    }
    // Counted after both passes: the shielded drop made the one sound and the one that hurt made
    // none.
    EXPECT_EQ(heard(6), 1);
}

// The droplets' tables: delays, where they drift and how long they rise, by
// mode, in the order of the generator's draws and in single precision.
TEST_F(Guardian8ThirdAttacksTest, TheSplashStartsItsDropletsByTheirModesTables)
{
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        bench.seed(1234);
        std::vector<int> r;
        // Previews the splash's random draws: four for each of the four larger droplets, the
        // fourth of them from 0 to 9, then two for each of the eleven small ones, 38 in all. The
        // second seeding replays them inside the splash, so a change in the order or number of
        // draws shows up here.
        for (int i = 0; i < 4 * 4 + 11 * 2; i++)
            r.push_back(rng_below(i < 16 && i % 4 == 3 ? 10 : 33));
        bench.seed(1234);
        Task* s = splash(side, 300.0f);
        const SubSlot* d = droplets(s);
        // A splash from the other eye is the mirror image, so every sideways offset changes sign
        // with the side.
        const float turn = side == 0 ? 1.0f : -1.0f;
        const int swell_delay[3] = {0, 13, 22};
        const float swell_x[3] = {300.0f, 300.0f - 30.0f * turn, 300.0f + 40.0f * turn};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(d[i].ints[1], 2);
            EXPECT_EQ(d[i].ints[3], swell_delay[i]);
            EXPECT_FLOAT_EQ(d[i].floats[4], swell_x[i]);
            EXPECT_FLOAT_EQ(d[i].floats[3], 0.0f) << "mode 2 starts unlit";
        }
        for (int k = 0; k < 4; k++) {
            const SubSlot& a = d[3 + k];
            const int* q = &r[size_t(4 * k)];
            // The delays are staggered by 16 frames with up to 6 more at random: droplet 0 starts
            // after 10 to 16 frames and droplet 3 after 58 to 64.
            EXPECT_EQ(a.ints[3], 16 * k + 10 + int(0.1875f * float(q[0])));
            // The spread shrinks from 120 px for the first droplet to 20 for the last. The random
            // factor then scales it by 0.75 to 1.25.
            const float f = float((3 - k) * 100) / 3.0f + 20.0f;
            const float off = f * (0.75f + float(q[1]) / 64.0f);
            EXPECT_FLOAT_EQ(a.floats[4], (k % 2 == 0) == (side == 0) ? 300.0f - off : 300.0f + off);
            const float h = (6.8f * float(k + 1) + 25.0f) * (0.75f + float(q[2]) / 64.0f);
            EXPECT_EQ(a.vars[2].i, int(h));
            // The whole-number rise time and the rest always add up to 150 frames, while the
            // growth rates below divide by the uncut h.
            EXPECT_EQ(a.vars[3].i, 150 - int(h));
            // Five of the ten possible draws choose the quick growth, so the two kinds are equally
            // likely.
            const bool fast = q[3] == 0 || q[3] == 1 || q[3] == 2 || q[3] == 5 || q[3] == 8;
            EXPECT_FLOAT_EQ(a.floats[6], (fast ? 10.0f : 5.0f) / h);
            EXPECT_FLOAT_EQ(a.floats[7], (fast ? 0.5f : 0.2f) / h);
        }
        for (int k = 0; k < 11; k++) {
            const SubSlot& a = d[7 + k];
            const int* q = &r[size_t(16 + 2 * k)];
            EXPECT_EQ(a.ints[3], 2 * k);
            // Offsets grow from 10 px for the first small droplet to about 155 for the last,
            // before the random factor.
            const float off = (160.0f * float(k) / 11.0f + 10.0f) * (0.75f + float(q[0]) / 64.0f);
            EXPECT_FLOAT_EQ(a.floats[4], (k % 2 == 0) == (side == 0) ? 300.0f - off : 300.0f + off);
            const float h = (1.5f * float(k) + 5.0f) * (0.75f + float(q[1]) / 64.0f);
            EXPECT_EQ(a.vars[2].i, int(h));
            // The largest h is 20 times 1.25, which is 25, so 28 less h stays above zero and each
            // small droplet grows.
            EXPECT_FLOAT_EQ(a.floats[6], (28.0f - h) / h);
        }
        task_kill_with_destroy(s);
    }
}

TEST_F(Guardian8ThirdAttacksTest, TheSplashSoundsEachDropletOnceBoxesTheBrightOnesAndEndsWithTheLast)
{
    Task* s = splash(0);
    const SubSlot* d = droplets(s);
    float swell_peak = 0.0f;
    bool started = false;
    const int frames = bench.frames_until_end(s, 400, [&](int) {
        for (int i = 0; i < 3; i++)
            if (d[i].ints[4] == 1)
                swell_peak = std::max(swell_peak, float(d[i].ints[7]) * d[i].floats[3]);
        // The count of live droplets is checked only from state 1 on, since a splash still in its
        // first state need not have any yet.
        started = started || s->state == 1;
        if (started)
            EXPECT_GT(s->work[0], 0) << "kept only while a droplet is alive";
    });
    EXPECT_GT(frames, 100);
    EXPECT_EQ(heard(149), 3);
    EXPECT_EQ(heard(61), 4);
    // The three sounds are heard 3, 4 and 11 times, one for each of the 18 droplets in their
    // groups.
    EXPECT_EQ(heard(9), 11);
    EXPECT_GT(swell_peak, 100.0f);
    EXPECT_LE(swell_peak, 160.0f) << "a swelling droplet never carries a box";
}

TEST_F(Guardian8ThirdAttacksTest, ABrightDropletsBoxGrowsWithItsScaleAndSize)
{
    Task* s = splash(0);
    SubSlot* d = droplets(s);
    // Marks every droplet as finished, so the one switched back on in the loop is the only one
    // that can add a box.
    for (int i = 0; i < 18; i++)
        d[i].ints[4] = 2;
    struct Case {
        int32_t alpha;
        float factor, scale, size;
        int boxes;
    };
    // The limit of 160 is strict: 200 times 0.81 is 162 and gets a box, while exactly 160 gets
    // none. Full alpha at half the factor, 127.5, fails as well, so it is the product that counts.
    const Case cases[] = {{255, 1.0f, 1.0f, 1.0f, 1}, {255, 0.5f, 1.0f, 2.0f, 0}, {200, 0.81f, 0.5f, 2.0f, 1},
                          {160, 1.0f, 1.0f, 1.0f, 0}};
    for (const Case& k : cases) {
        d[7].ints[4] = 1;
        d[7].ints[7] = k.alpha;
        d[7].floats[3] = k.factor;
        d[7].floats[0] = d[7].floats[1] = k.scale;
        d[7].floats[2] = k.size;
        d[7].x = 310.0f;
        d[7].y = 400.0f;
        hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
        guardian8_tear_splash_post_update(s);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], k.boxes) << k.alpha << " x " << k.factor;
        if (k.boxes == 0)
            continue;
        const HitBox& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
        // For scale 0.5 and size 2 this gives 12 and 30: a box from x 298, y 370, 23 wide and 30
        // high. Its bottom stays at the droplet's y, so larger droplets reach further up.
        const float w = k.scale * 12.0f * k.size, h = k.scale * 30.0f * k.size;
        EXPECT_FLOAT_EQ(b.x, 310.0f - w);
        EXPECT_FLOAT_EQ(b.y, 400.0f - h);
        EXPECT_FLOAT_EQ(b.width, 2.0f * w - 1.0f);
        EXPECT_FLOAT_EQ(b.height, h);
        EXPECT_EQ(b.owner, s);
        EXPECT_EQ(b.value, 4);
        EXPECT_EQ(b.attribute, 2);
    }
}

// The droplet's own step: a pop of growing scale and alpha, a drip that speeds
// up to 6, then a fade that ends it.
TEST_F(Guardian8ThirdAttacksTest, ADropletPopsDripsAndFades)
{
    // The step works on a bare slot with no splash behind it, so the fields it starts from are
    // filled in by hand and the rest are zero.
    SubSlot d{};
    d.floats[0] = d.floats[1] = 0.67f;
    d.ints[6] = 29;
    d.ints[7] = 45;
    d.y = 400.0f;
    int frames = 0, pop = 0, drip = 0;
    std::vector<int32_t> cells;
    // The call that returns false is not counted, so frames holds the number of steps the droplet
    // survived.
    while (guardian8_droplet_step(&d) && frames < 400) {
        frames++;
        // Overwritten each frame, so pop and drip end up as the last frame spent in each state.
        if (d.vars[0].i == 0)
            pop = frames;
        if (d.vars[0].i == 1)
            drip = frames;
        if (frames <= 11)
            cells.push_back(d.ints[6]);
    }
    EXPECT_EQ(pop, 5) << "45 + 35 a frame reaches 255 on the sixth";
    // 83 steps of 0.072 give 5.976, still under the limit, and the 84th gives 6.048. That step
    // already leaves the drip, so the last frame seen in it is the 83rd after the pop.
    EXPECT_EQ(drip, 6 + 83) << "the drip passes 6 after 84 steps of 0.072";
    // 63 fades of 4 take 255 down to 3, and the next one empties it and ends the droplet.
    EXPECT_EQ(frames, 6 + 84 + 63) << "then 255 fades by 4";
    EXPECT_EQ(d.ints[7], 0);
    EXPECT_EQ(cells, (std::vector<int32_t>{29, 29, 29, 29, 27, 27, 27, 27, 27, 28, 28})) << "29 wraps to 27";
}

// The third form hands each attack its damage and its place on the face.
TEST_F(Guardian8ThirdAttacksTest, TheFormWeepsFromItsEyesAndSpitsFromItsMouth)
{
    Task* thunder = bench.spawn(4, idle_create);
    Task* f = bench.spawn(3, guardian8_third_form_create, {.ptrs = {c, thunder}, .x = 320.0f, .y = 160.0f});
    ASSERT_TRUE(run_to(f, GUARDIAN8_THIRD_FIGHT, 400));
    bool wept = false, spat = false;
    // The form picks its own moment for each attack, so the loop runs until both have been seen.
    // The limit of 6000 frames only stops a form that never makes one of them.
    for (int n = 0; n < 6000 && !(wept && spat); n++) {
        // Counted before the step, so a rise of exactly two drops or one beam shows that the
        // attack was made in this very frame, when the form's position is still known.
        const int drops = ObjectBench::count_made_by(guardian8_tear_drop_create);
        const int beams = ObjectBench::count_made_by(guardian8_spit_beam_create);
        bench.step();
        // Where the form stood when it made them: before this frame's bob.
        const float y = f->y - f->floats[GUARDIAN8_THIRD_FLOAT_VY];
        if (!wept && ObjectBench::count_made_by(guardian8_tear_drop_create) == drops + 2) {
            wept = true;
            std::vector<Task*> made = ObjectBench::made_by(guardian8_tear_drop_create);
            // Sorting by x makes the left eye's drop come first, whatever order the form made them
            // in.
            std::sort(made.begin(), made.end(), [](Task* a, Task* b) { return a->x < b->x; });
            const Task* left = made[made.size() - 2];
            const Task* right = made[made.size() - 1];
            EXPECT_EQ(left->ints[0], 0);
            EXPECT_EQ(right->ints[0], 1);
            EXPECT_EQ(left->ints[1], 4) << "the controller's p8";
            EXPECT_NEAR(right->x - left->x, 50.0f, 1e-3f);
            // The extra 0.25 is the drop's first step of falling, taken in the frame it was made.
            EXPECT_NEAR(left->y, y - 60.0f + 135.0f + 0.25f, 1e-3f) << "made on the form's list, falling the same frame";
        }
        if (!spat && ObjectBench::count_made_by(guardian8_spit_beam_create) == beams + 1) {
            spat = true;
            const Task* b = ObjectBench::made_by(guardian8_spit_beam_create).back();
            EXPECT_EQ(b->ints[0], 4) << "the controller's p10";
            EXPECT_EQ(b->ptrs[0], f);
            EXPECT_NEAR(b->floats[GUARDIAN7_BEAM_FLOAT_START_X], f->x - 120.0f + 148.0f, 1.5f);
        }
    }
    EXPECT_TRUE(wept);
    EXPECT_TRUE(spat);
}

}  // namespace
