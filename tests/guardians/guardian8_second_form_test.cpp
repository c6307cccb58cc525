// The final guardian's second form: the flickering fade-in, the glide with its
// bobbing, ground attacks and charges, its boxes, and the defeat that brightens
// it away.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task_ref.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/hitbox.h"

namespace {

// Takes the second form from its spawn through fade-in, glide, attacks and charges to its defeat,
// mostly by stepping the bench and watching the form's state. State 2 is the first with boxes, 3
// the glide, 4 the ground attack, 5 the charge, and 6 and 7 the defeat; inside the charge anim_seq
// tells the step, 1 being the dash. Some tests write these fields directly to start in the middle.
// Damage goes through a proxy task in the form's pointer slot 3, and the form reports its end
// through the controller's signal slot.
bool stay(Task*)
{
    return true;
}

struct Guardian8SecondFormTest : Guardian8Test {
    Task* c = nullptr;

    // The controller is parked in its waiting sub-state, so a test can see the form move it on.
    Task* form()
    {
        c = controller_waiting(GUARDIAN8_DECISION);
        c->anim_seq = GUARDIAN8_SUB_WAIT;
        return bench.spawn(10, guardian8_second_form_create, {.ptrs = {c}, .x = 320.0f, .y = 220.0f});
    }
    // Gives null when state 2 is not reached within 400 frames; callers assert on it before using
    // the form.
    Task* armed()
    {
        Task* f = form();
        return run_to(f, 2, 400) ? f : nullptr;
    }
    static Task* proxy(Task* f) { return static_cast<Task*>(f->ptrs[3]); }
    // The hit function takes its damage from the proxy. It is set back to 0 afterwards so that
    // later steps do not count the same blow again.
    static void blow(Task* f, int32_t d)
    {
        proxy(f)->damage = d;
        guardian8_second_form_hit(f);
        proxy(f)->damage = 0;
    }
};

TEST_F(Guardian8SecondFormTest, FlickersInAndMovesTheControllerOnFromItsFirstFrame)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = form();
    EXPECT_EQ(heard(114), 1);
    EXPECT_EQ(f->life, 40) << "the controller's p4";
    EXPECT_EQ(f->ints[6], 6) << "the controller's values copied";
    EXPECT_NE(proxy(f), nullptr);
    std::vector<uint16_t> mirror;
    for (int n = 0; n < 4; n++) {
        bench.step();
        mirror.push_back(f->orient & SPRITE_MIRROR);
        if (n == 0)
            EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_SECOND_FORM) << "set as the fade-in begins";
    }
    EXPECT_EQ(mirror, (std::vector<uint16_t>{0, SPRITE_MIRROR, SPRITE_MIRROR, 0})) << "every second frame";
    EXPECT_EQ(f->sprite.corner_colours[0][3], 60) << "+15 a frame";
    // Without a post update the form adds no boxes while it fades in.
    EXPECT_EQ(f->post_update_fn, nullptr);
    // 4 + 13 = 17 frames, and 17 x 15 = 255.
    bench.step(13);
    EXPECT_EQ(f->sprite.corner_colours[0][3], 255);
    EXPECT_EQ(f->state, 1);
    ASSERT_TRUE(run_to(f, 2, 200));
    EXPECT_EQ(f->post_update_fn, guardian8_second_form_post_update);
    EXPECT_LT(f->floats[5], 0.0f) << "the bobbing starts upward";
}

TEST_F(Guardian8SecondFormTest, GlidesBobsAttacksAlongTheFloorAndDashesThroughTheMiddle)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    int attacks = 0, charges = 0, dashes = 0;
    int32_t state = f->state;
    bool attacked_last = false;
    float dash_from = 0.0f;
    float low = 1e9f, high = -1e9f;
    for (int n = 0; n < 8000; n++) {
        // Taken before the step, so that a change of the charge's step can be seen by comparing
        // both values.
        const uint16_t word = f->anim_seq;
        bench.step();
        ASSERT_TRUE(f->active);
        if (f->state != state) {
            if (f->state == 4) {
                // The flag is cleared by a charge alone, so a glide between two ground attacks
                // does not excuse the second.
                EXPECT_FALSE(attacked_last) << "two ground attacks never follow each other";
                attacked_last = true;
                attacks++;
            } else if (f->state == 5) {
                attacked_last = false;
                charges++;
            }
            state = f->state;
        }
        // From step 0 to 1 the dash begins; its start is kept to compare sides when step 2
        // follows.
        if (f->state == 5 && word == 0 && f->anim_seq == 1) {
            EXPECT_FLOAT_EQ(f->y, 280.0f) << "the charge drops to screen y 280";
            dash_from = f->x;
        }
        if (f->state == 5 && word == 1 && f->anim_seq == 2) {
            dashes++;
            EXPECT_TRUE((dash_from < 320.0f) == (f->x >= 320.0f)) << "the dash crosses the middle";
        }
        // The dash may go twice as fast as the glide.
        if (f->state == 5 && f->anim_seq == 1)
            EXPECT_LE(std::fabs(f->floats[2]), 8.0f);
        else if (f->state == 3)
            EXPECT_LE(std::fabs(f->floats[2]), 4.0f);
        EXPECT_GE(f->x, 30.0f);
        EXPECT_LE(f->x, 610.0f);
        // Height is sampled in the glide alone, since a charge drops to 280, below the gliding
        // range.
        if (f->state == 3) {
            low = std::min(low, f->y);
            high = std::max(high, f->y);
        }
    }
    EXPECT_GT(attacks, 0);
    EXPECT_GT(charges, 0);
    EXPECT_GT(dashes, 0);
    EXPECT_GE(low, 160.0f);
    EXPECT_LE(high, 250.0f);
}

// A dash brakes to a stop past the middle and the form glides on, however the
// dash's speed falls on the brake's steps: a dash of 28 frames (5.25 px) or at
// its cap (8 px) stops on exactly 0, a dash of 29 frames (5.4375 px) passes it.
// Before, a leftward dash that stopped on exactly 0 was never seen to have
// turned: the form braked on to the right edge for good, and the fight stalled
// there. The screen may lie anywhere in the room.
TEST_F(Guardian8SecondFormTest, EveryDashBrakesToAStopAndTheFormGlidesOn)
{
    struct Case {
        float from;  // screen x where the dash starts
        bool right;
        float sx, sy;
    };
    // 394 and 246 lie 74 px from the middle. At 0.1875 px more each frame, 27 frames cover 70.9 px
    // and 28 cover 76.1, so the brake begins at 5.25. The 80 px from 400 take 29 frames. From 600
    // and 40 the way is long enough to reach the cap of 8.
    const Case cases[] = {{394.0f, false, 0.0f, 0.0f},   {246.0f, true, 0.0f, 0.0f},
                          {400.0f, false, 0.0f, 0.0f},   {600.0f, false, 0.0f, 0.0f},
                          {40.0f, true, 0.0f, 0.0f},     {394.0f, false, 640.0f, 480.0f},
                          {246.0f, true, 640.0f, 0.0f}, {600.0f, false, 640.0f, 480.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << k.from << (k.right ? " right" : " left") << " scroll "
                                          << k.sx << ", " << k.sy);
        bench.scroll_to(k.sx, k.sy);
        Task* f = armed();
        ASSERT_NE(f, nullptr);
        f->state = 5;
        f->anim_seq = 1;  // the dash, on the floor
        f->x = k.sx + k.from;
        f->y = k.sy + 280.0f;
        // The direction word (1 right, 2 left) and the sign of the acceleration below must agree.
        f->work[3] = k.right ? 1 : 2;
        f->floats[2] = 0.0f;
        f->floats[4] = k.right ? 0.125f : -0.125f;
        f->floats[5] = 0.075f;
        int frames = 0;
        // Step 3 is the stop. The limit turns a dash that never stops into a failed check.
        for (; frames < 300 && f->anim_seq != 3; frames++)
            bench.step();
        EXPECT_EQ(f->anim_seq, 3) << "braked to a stop";
        EXPECT_EQ(f->floats[2], 0.0f);
        EXPECT_TRUE(k.right ? f->x - k.sx > 320.0f : f->x - k.sx < 320.0f) << "past the middle";
        EXPECT_GT(f->x - k.sx, 30.0f);
        EXPECT_LT(f->x - k.sx, 610.0f) << "stopped short of the edges";
        EXPECT_TRUE(f->anim_seq == 3 && run_to(f, 3, 400)) << "glides on";
        // armed() builds a new controller and form for each case, so both are removed here.
        task_kill_with_destroy(f);
        task_kill_with_destroy(c);
    }
}

TEST_F(Guardian8SecondFormTest, ItsBodyBoxIsTheProxysAndItsContactHurtsMoreInTheDash)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    // Step 0 is the charge before its dash, step 1 the dash itself.
    for (int32_t word : {0, 1}) {
        SCOPED_TRACE(word);
        f->state = 5;
        f->anim_seq = uint16_t(word);
        hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
        guardian8_second_form_post_update(f);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
        const HitBox& b = hitbox_arrays[HITBOX_CREATURE_BODY][0];
        // Blows on the body land on the proxy, which is where the hit function looks for damage.
        EXPECT_EQ(b.owner, proxy(f));
        EXPECT_FLOAT_EQ(b.width, 39.0f);
        EXPECT_FLOAT_EQ(b.height, 90.0f);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 6);
        // The dash raises the first two of the six boxes from 4 to 6 and leaves the others.
        const std::vector<int32_t> want = word == 1 ? std::vector<int32_t>{6, 6, 4, 4, 4, 4}
                                                    : std::vector<int32_t>{4, 4, 4, 4, 4, 4};
        std::vector<int32_t> values;
        for (int i = 0; i < 6; i++)
            values.push_back(hitbox_arrays[HITBOX_CREATURE_ATTACK][i].value);
        EXPECT_EQ(values, want);
    }
}

TEST_F(Guardian8SecondFormTest, TheTailRidesOnTheBodyAndSwingsAcrossTheTravel)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    AnimInstance* body = guardian8_form_body(f);
    AnimInstance* tail = guardian8_form_tail(f);
    // Moves the body's root part by hand; steering must carry the tail's root along.
    body->parts_by_id[0]->x += 7.0f;
    guardian8_steer_tail(f);
    EXPECT_FLOAT_EQ(tail->parts_by_id[0]->x, body->parts_by_id[0]->x);
    EXPECT_FLOAT_EQ(tail->parts_by_id[0]->y, body->parts_by_id[0]->y);
    AnimPartState* seg = tail->parts_by_id[1];
    seg->angle = 0.0f;
    // The segment starts at angle 0, 90 degrees from its goal. Each pass may bring it closer or
    // leave it, but not swing it back.
    float previous = 90.0f;
    for (int n = 0; n < 12; n++) {
        f->x += 4.0f;  // travel right: the segment swings toward 90 degrees
        guardian8_steer_tail(f);
        const float off = std::fabs(seg->angle - 90.0f);
        EXPECT_LE(off, previous + 0.001f) << n;
        previous = off;
    }
    EXPECT_LT(previous, 5.0f);
}

TEST_F(Guardian8SecondFormTest, BeatenItBrightensAwayAndSignals)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    c->update_fn = stay;  // the signal stays where the form put it
    blow(f, 15);
    EXPECT_EQ(f->life, 25);
    EXPECT_EQ(f->sprite.corner_colours[2][0], 255);
    EXPECT_EQ(heard(19), 1);
    blow(f, 25);
    EXPECT_EQ(f->state, 6);
    EXPECT_EQ(f->post_update_fn, nullptr);
    EXPECT_EQ(heard(137), 1);
    // Taken while the form still exists, because the loop below has to ask after it once it may be
    // gone.
    const TaskRef alive(f, int32_t(f->serial));
    ASSERT_TRUE(run_to(f, 7, 200));
    EXPECT_EQ(f->after_hit_fn, nullptr) << "a blow in the defeat does nothing";
    const AnimInstance* b = static_cast<AnimInstance*>(f->ptrs[1]);
    EXPECT_TRUE(b->sequence == 18 || b->sequence == 19);
    int frames = 0;
    for (; frames < 200 && alive.alive(); frames++)
        bench.step();
    EXPECT_FALSE(alive.alive());
    EXPECT_EQ(frames, 51) << "+5 a frame to full white";
    // Readable here because the controller's update was replaced above and cannot act on the
    // signal.
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 1);
}

}  // namespace
