// The final guardian's last form: its fade-in and first stance, blows and the
// ten lives with their life orbs, and the defeat from the glide to the signal.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/pacing.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"
#include "input/bindings.h"
#include "core/task_ref.h"
#include "render/anim.h"
#include "support/demo/guardian8.h"
#include "world/hitbox.h"

namespace {

// The helpers call the form's own functions by hand, so a test can land a blow or count boxes
// without a frame passing.
struct Guardian8LastFormTest : Guardian8Test {
    Task* c = nullptr;

    // The controller waiting in state 9 and a last form made at screen (320, 240).
    Task* form(std::vector<int32_t> params = gate())
    {
        // controller_waiting takes no parameters, so its self-reference is repeated here, with the
        // serials beside the pointers. The form's life, damage and refill come from these
        // parameters: p4, p3 and p14.
        c = controller(params);
        c->state = GUARDIAN8_LAST_FORM;
        c->ptrs[GUARDIAN8_PTR_FIRST] = c->ptrs[GUARDIAN8_PTR_CHILD] = c;
        c->work[GUARDIAN8_WORK_FIRST_SERIAL] = c->work[GUARDIAN8_WORK_CHILD_SERIAL] = int32_t(c->serial);
        return bench.spawn(10, guardian8_last_form_create, {.ptrs = {c}, .x = 320.0f, .y = 240.0f});
    }
    // The form through its fade-in, in its first stance with its boxes up.
    Task* armed(std::vector<int32_t> params = gate())
    {
        Task* f = form(params);
        // The fade-in alone takes 127 frames, so 400 leaves room for the state after it. Null
        // tells the caller that the form ended or never got to state 2, so each test asserts on it
        // before use.
        return run_to(f, 2, 400) ? f : nullptr;
    }
    static Task* proxy(Task* f) { return static_cast<Task*>(f->ptrs[GUARDIAN8_LAST_PTR_PROXY]); }
    static void blow(Task* f, int32_t d)
    {
        // Damage reaches the form through its proxy, which owns the body box. It goes back to 0
        // after the hit so that a later frame or a bare call of the hit function does not count
        // the same blow twice.
        proxy(f)->damage = d;
        guardian8_last_form_hit(f);
        proxy(f)->damage = 0;
    }
    static int boxes(Task* f, int category)
    {
        // Cleared first, so the count is what one run of post_update_fn adds and entry 0 of the
        // array is the form's. Without a post_update_fn the answer is 0.
        hitbox_counts[category] = 0;
        if (f->post_update_fn)
            f->post_update_fn(f);
        return hitbox_counts[category];
    }
    // Spends lives until `spent` of them are spent, settling every life orb as
    // the stance does once the orb has arrived.
    void spend_to(Task* f, int32_t spent)
    {
        while (f->work[GUARDIAN8_LAST_WORK_LIVES] < spent) {
            // A pending orb shields the form, so the count is cleared or the blow would cost no
            // life and the loop would not advance.
            f->work[GUARDIAN8_LAST_WORK_PENDING] = 0;
            // Damage equal to the life left is enough to spend it. A life of 0 still needs a blow
            // of 1, since a blow of 0 is none.
            blow(f, f->life < 1 ? 1 : f->life);
            // The orbs go before they can release a spark, which would lower the pending count a
            // second time after it is cleared here.
            for (Task* o : ObjectBench::made_by(guardian8_life_orb_create))
                task_kill_with_destroy(o);
            // The first and the ninth life are counted by the blow itself and leave nothing
            // unsettled. For those between, the stance counts the life in its update once nothing
            // is pending, so one direct call does it without stepping the rest of the bench.
            if (f->work[GUARDIAN8_LAST_WORK_UNSETTLED] > 0 && f->update_fn == guardian8_last_form_attack_update) {
                f->work[GUARDIAN8_LAST_WORK_PENDING] = 0;
                f->update_fn(f);
            }
        }
    }
};

TEST_F(Guardian8LastFormTest, FadesInByTwoThenArmsAndMovesTheControllerOn)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = form();
    EXPECT_EQ(f->life, 20) << "half the controller's p4";
    EXPECT_EQ(f->pause_mask, 2);
    EXPECT_EQ(f->depth, DEPTH_BASE + 4);
    EXPECT_EQ(f->list, 10);
    EXPECT_NE(proxy(f), nullptr);
    ASSERT_EQ(made_on(guardian8_last_form_trail_create, 9), 1) << "the trail, on the list below";
    EXPECT_EQ(ObjectBench::made_by(guardian8_last_form_trail_create)[0]->ptrs[0], f);
    bench.step();
    EXPECT_EQ(c->anim_seq, 5) << "the controller waits on this form from its first frame";
    EXPECT_EQ(f->sprite.corner_colours[0][3], 2);
    EXPECT_EQ(boxes(f, HITBOX_CREATURE_BODY), 0);
    // One frame has passed, so 125 more make 126 at 2 each, alpha 252. The 127th would give 254
    // but sets 255 and moves to state 1.
    bench.step(125);
    EXPECT_EQ(f->sprite.corner_colours[0][3], 252);
    EXPECT_EQ(f->state, 0);
    bench.step();
    EXPECT_EQ(f->sprite.corner_colours[0][3], 255) << "past 252 it is full";
    EXPECT_EQ(f->state, 1);
    ASSERT_TRUE(run_to(f, 2, 200));
    EXPECT_LT(f->floats[GUARDIAN8_LAST_FLOAT_AY], 0.0f) << "the hover rises first";
    ASSERT_EQ(boxes(f, HITBOX_CREATURE_BODY), 1);
    const HitBox& b = hitbox_arrays[HITBOX_CREATURE_BODY][0];
    EXPECT_EQ(b.owner, proxy(f));
    EXPECT_FLOAT_EQ(b.width, 19.0f);
    EXPECT_FLOAT_EQ(b.height, 64.0f);
    EXPECT_NEAR(b.x, f->x - 10.0f, 0.01f) << "the body's part 0, the heart, hangs under the object's point";
    EXPECT_NEAR(b.y, f->y + float(GUARDIAN8_DEMO_HEART_BELOW) - 50.0f, 0.01f);
    ASSERT_EQ(boxes(f, HITBOX_CREATURE_ATTACK), 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].owner, f);
    EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].value, 4) << "the controller's p3";
}

TEST_F(Guardian8LastFormTest, TheFirstStanceHoversWandersStrikesAndLunges)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    bool struck = false, lunged = false, walked_right = false, walked_left = false, reached_floor = false;
    float low = 1e9f, high = -1e9f;
    bool in_band = false;
    for (int n = 0; n < 6000; n++) {
        bench.step();
        ASSERT_TRUE(f->active);
        struck = struck || f->state == 4;
        lunged = lunged || f->state == 5;
        walked_right = walked_right || f->floats[GUARDIAN8_LAST_FLOAT_VX] > 0.0f;
        walked_left = walked_left || f->floats[GUARDIAN8_LAST_FLOAT_VX] < 0.0f;
        reached_floor = reached_floor || (f->state == 5 && f->y == 360.0f);
        if (f->state == 5 && f->anim_seq == 1)
            EXPECT_LE(std::fabs(f->floats[GUARDIAN8_LAST_FLOAT_VX]), 4.0f);
        if (f->state == 3)
            EXPECT_LE(std::fabs(f->floats[GUARDIAN8_LAST_FLOAT_VX]), 2.0f);
        // The form starts at y 240, above the band, so heights are sampled only once it has first
        // sunk to 270. Lunges are left out because they go down to 360; since the limit of 308
        // holds in the other states, a lunge has to climb back before it leaves state 5.
        in_band = in_band || f->y >= 270.0f;
        if (f->state != 5 && in_band) {
            low = std::min(low, f->y);
            high = std::max(high, f->y);
        }
        // The position is kept both in the float slots and in x and y, and the two must agree
        // exactly after each frame.
        EXPECT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_X], f->x);
        EXPECT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_Y], f->y);
    }
    EXPECT_TRUE(struck && lunged && walked_right && walked_left && reached_floor);
    EXPECT_GE(low, 262.0f) << "the hover band 270..300, with the turn's overshoot";
    EXPECT_LE(high, 308.0f);
    EXPECT_GT(f->x, 100.0f);
    EXPECT_LT(f->x, 540.0f);
}

TEST_F(Guardian8LastFormTest, BlowsFlashAndTakeLifeButNotWhileALifeOrbIsPending)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    blow(f, 3);
    EXPECT_EQ(f->life, 17);
    EXPECT_EQ(f->sprite.corner_colours[3][0], 255);
    EXPECT_EQ(heard(19), 1);
    guardian8_last_form_hit(f);
    EXPECT_EQ(f->sprite.corner_colours[0][0], 240) << "the flash fades by 15";

    f->work[GUARDIAN8_LAST_WORK_PENDING] = 1;
    blow(f, 5);
    EXPECT_EQ(f->life, 17) << "shielded while an orb is on its way";
    EXPECT_EQ(heard(165), 1);
    EXPECT_EQ(f->sprite.corner_colours[0][0], 255) << "the flash still shows";
    f->work[GUARDIAN8_LAST_WORK_PENDING] = 0;

    // 17 life against 40 damage: the excess of 23 is dropped and the next life starts at 10. The
    // first life needs no orb, so it is counted at once and the stance changes in the same call.
    blow(f, 40);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], 1);
    EXPECT_EQ(f->life, 10) << "p14, nothing carried over";
    EXPECT_EQ(f->update_fn, guardian8_last_form_attack_update);
    EXPECT_EQ(f->draw_fn, guardian8_last_form_attack_draw);
    EXPECT_EQ(f->post_update_fn, nullptr);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_GROUP0], 1);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_IDLE], 10);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_UNSETTLED], 0) << "the stance clears it with slots 5..8";
    EXPECT_EQ(f->state, 0);
}

TEST_F(Guardian8LastFormTest, AFirstLifeOfZeroIsSpentByTheFirstBlow)
{
    std::vector<int32_t> params = gate();
    // Half of 1 in whole numbers is 0, so the form is armed with no life at all and yet lasts
    // until a blow lands.
    params[4] = 1;
    Task* f = armed(params);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->life, 0);
    blow(f, 1);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], 1);
    EXPECT_EQ(f->update_fn, guardian8_last_form_attack_update);
}

TEST_F(Guardian8LastFormTest, EachSpentLifeCallsItsOrbAndTheNinthTheOffspring)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    spend_to(f, 1);
    struct Case {
        int32_t group0, group1, group2, idle;
    };
    // Lives 2..8: the orb's kind is the lives spent before the blow.
    const Case cases[7] = {{1, 0, 0, 10}, {1, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 0, 10},
                           {0, 0, 0, 30}, {0, 0, 0, 30}, {0, 0, 0, 15}};
    // Raised by hand so that the drop to 0, at kind 4 for the one and at kinds 5 and 7 for the
    // other, can be seen.
    f->work[GUARDIAN8_LAST_WORK_GROUP1] = f->work[GUARDIAN8_LAST_WORK_GROUP2] = 1;
    for (int32_t kind = 1; kind <= 7; kind++) {
        SCOPED_TRACE(kind);
        blow(f, f->life + 3);
        EXPECT_EQ(f->life, 10);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], kind) << "counted once its orb has arrived";
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_PENDING], 1);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_UNSETTLED], 1);
        const std::vector<Task*> orbs = ObjectBench::made_by(guardian8_life_orb_create);
        ASSERT_EQ(orbs.size(), 1u);
        EXPECT_EQ(orbs[0]->ints[0], kind);
        EXPECT_EQ(orbs[0]->ptrs[0], f);
        EXPECT_EQ(orbs[0]->list, f->list);
        const Case& want = cases[kind - 1];
        if (kind == 3 || kind == 6)
            EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_GROUP0], want.group0);
        if (kind == 4)
            EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_GROUP1], 0);
        if (kind == 5 || kind == 7)
            EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_GROUP2], 0);
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_IDLE], want.idle);
        // Settled, as the orb's spark does on its arrival.
        for (Task* o : orbs)
            task_kill_with_destroy(o);
        // Both halves are needed: pending must be 0 and the stance must run a frame. For kind 7
        // the count then goes from 7 to 8.
        f->work[GUARDIAN8_LAST_WORK_PENDING] = 0;
        bench.step();
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], kind + 1) << "the stance's next frame settles it";
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_UNSETTLED], 0);
    }
    blow(f, 10);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], 9);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_UNSETTLED], 0);
    EXPECT_EQ(f->life, 10);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_PENDING], 0) << "the offspring brings no orb";
    EXPECT_EQ(heard(19), 9) << "every blow but the last two spent lives sounds";
}

TEST_F(Guardian8LastFormTest, TheTenthLifeGlidesAwayFromTheBlowClampedAtTheEdge)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    spend_to(f, 9);
    bench.step();
    f->x = 100.0f;
    // The blow's side comes from where the player stands: at 400 that is right of the form at 100,
    // so it glides 160 to the left.
    proxy(f)->hit_kind = 0x1;  // struck by position
    player_task->base_x = 400.0f;
    blow(f, 10);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_LIVES], 10);
    EXPECT_EQ(f->state, 6);
    EXPECT_EQ(f->update_fn, guardian8_last_form_update);
    EXPECT_EQ(f->draw_fn, guardian8_last_form_draw);
    EXPECT_EQ(f->post_update_fn, nullptr);
    EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_TX], 40.0f) << "100 - 160, held at 40";
    EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_TY], 240.0f);
    EXPECT_NE(flag_words[2] & 0x80000u, 0u);
    EXPECT_NE(flag_words[1] & 0x100u, 0u);
    EXPECT_NE(flag_words[3] & 0x40000u, 0u);
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_EQ(heard(134), 1);
}

TEST_F(Guardian8LastFormTest, TheDefeatFallsWrithesReleasesThreeOrbsAndSignalsOnTheWhiteFade)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    spend_to(f, 9);
    // 500 puts the glide's target at 340, still right of the middle at 320. The later checks that
    // it moves left but never below 320 need that side.
    f->x = 500.0f;
    blow(f, 10);
    ASSERT_EQ(f->state, 6);
    EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_LAST_FLOAT_TX], 340.0f) << "struck from no side: 500 - 160";
    bool slow = false;
    for (int n = 0; n < 2000 && f->state == 6; n++) {
        bench.step();
        slow = slow || (slow_motion_frames && *slow_motion_frames == 1);
        EXPECT_LE(f->y, 290.0f + 0.001f);
    }
    EXPECT_TRUE(slow);
    ASSERT_EQ(f->state, 7);
    EXPECT_FLOAT_EQ(f->y, 290.0f);
    EXPECT_EQ(heard(132), 1);
    EXPECT_EQ(heard(159), 1);
    const AnimInstance* b = static_cast<AnimInstance*>(f->ptrs[GUARDIAN8_LAST_PTR_BODY]);
    // The death pose depends on the side of 320 the form fell on; x equal to 320 counts as right.
    const bool right = f->x >= 320.0f;
    EXPECT_EQ(b->sequence, right ? 21 : 23) << "the death pose by side";
    EXPECT_EQ(f->anim_seq, right ? 25 : 24);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_TRAIL], 0);
    const float writhe_from = f->x;

    for (int n = 0; n < 2000 && f->state == 7; n++)
        bench.step();
    ASSERT_EQ(f->state, 8);
    EXPECT_LT(f->x, writhe_from) << "it writhes toward the middle";
    EXPECT_GE(f->x, 320.0f);
    EXPECT_EQ(heard(133), 2);
    EXPECT_EQ(heard(72), 1);
    EXPECT_EQ(f->after_hit_fn, nullptr);
    EXPECT_EQ(*slow_motion_frames, 0);
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 0);
    const TaskRef alive(f, int32_t(f->serial));
    int frames = 0;
    for (; frames < 2000 && alive.alive(); frames++)
        bench.step();
    EXPECT_FALSE(alive.alive());
    EXPECT_GT(frames, 200) << "it ends with the white fade at full strength";
    EXPECT_EQ(c->state, GUARDIAN8_WALK_IN) << "the controller took the signal and went on";
}

TEST_F(Guardian8LastFormTest, EndsWhenTheControllerGoes)
{
    Task* f = form();
    // After one frame the form is still fading in, so this shows that a missing controller ends it
    // in its first state too.
    bench.step();
    task_kill_with_destroy(c);
    bench.step();
    EXPECT_FALSE(f->active);
}

}  // namespace
