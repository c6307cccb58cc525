// The final guardian's third form: its glow and fade-in, the sway and bob that
// steer the thunder, the face's attack choice and the spear-rain sequence, its
// box, and the defeat that fades it into a lingering silhouette.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/task_ref.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/phase_effects.h"
#include "guardians/guardian8/third_form.h"
#include "guardians/guardian8_fixture.h"
#include "render/anim.h"
#include "world/hitbox.h"

namespace {

// Changes nothing and keeps the task going, so the state or signal that the form writes into such
// a task is still there when a test reads it.
bool stay(Task*)
{
    return true;
}

void idle_create(Task* t)
{
    t->update_fn = stay;
    t->state = 0;
}

// Surrounds the form with a waiting controller and inert thunder and carrier tasks, so a change in
// either of those two comes from the form or from the test itself.
struct Guardian8ThirdFormTest : Guardian8Test {
    Task* c = nullptr;
    Task* thunder = nullptr;
    Task* carrier = nullptr;

    Task* form()
    {
        // With the scroll at zero, screen and field positions agree.
        bench.scroll_to(0.0f, 0.0f);
        c = controller_waiting(GUARDIAN8_THIRD_FORM);
        thunder = bench.spawn(4, idle_create);
        carrier = bench.spawn(15, idle_create);
        // The carrier is handed over as a pointer plus its serial, so both fields have to describe
        // the same task.
        c->ptrs[GUARDIAN8_PTR_CARRIER] = carrier;
        c->work[GUARDIAN8_WORK_CARRIER_SERIAL] = int32_t(carrier->serial);
        return bench.spawn(3, guardian8_third_form_create, {.ptrs = {c, thunder}, .x = 320.0f, .y = 160.0f});
    }
    // Plays the whole entrance, 141 frames of waiting and glow and 111 of fade-in, 252 in all, so
    // the limit of 400 leaves slack. Gives nullptr if the fight never starts, which callers must
    // check before using the form.
    Task* armed()
    {
        Task* f = form();
        return run_to(f, GUARDIAN8_THIRD_FIGHT, 400) ? f : nullptr;
    }
    // The proxy is a separate task that owns the form's body box and carries the damage the form
    // takes.
    static Task* proxy(Task* f) { return static_cast<Task*>(f->ptrs[GUARDIAN8_THIRD_PTR_PROXY]); }
    static AnimInstance* body(Task* f) { return static_cast<AnimInstance*>(f->ptrs[GUARDIAN8_THIRD_PTR_BODY]); }
    // Delivers one hit without any collision pass. The damage is cleared afterwards so that a
    // later call to the hit function does not take the same life again.
    static void blow(Task* f, int32_t d)
    {
        proxy(f)->damage = d;
        guardian8_third_form_hit(f);
        proxy(f)->damage = 0;
    }
};

TEST_F(Guardian8ThirdFormTest, GlowsReleasesTheCarrierThenFadesInAndStartsTheFight)
{
    Task* f = form();
    EXPECT_EQ(f->life, 40) << "the controller's p7";
    EXPECT_EQ(f->anim_seq, 1);
    EXPECT_EQ(f->list, 3);
    ASSERT_NE(proxy(f), nullptr);
    EXPECT_EQ(proxy(f)->list, 2);
    // After 90 frames of waiting, 50 frames at +5 bring the glow to 250; the next one reaches 255
    // and lets the carrier go.
    bench.step(140);
    EXPECT_EQ(carrier->state, 0);
    EXPECT_EQ(f->work[GUARDIAN8_THIRD_WORK_GLOW], 250);
    bench.step();
    EXPECT_EQ(carrier->state, 1) << "90 frames and 51 of glow";
    EXPECT_EQ(c->ptrs[GUARDIAN8_PTR_CARRIER], nullptr);
    EXPECT_EQ(f->state, GUARDIAN8_THIRD_FADE_IN);
    EXPECT_EQ(f->sprite.corner_colours[0][3], 0) << "not yet visible";
    int frames = 0;
    while (f->state == GUARDIAN8_THIRD_FADE_IN && frames < 400) {
        bench.step();
        frames++;
    }
    // The last 51 frames raise alpha from 0 to 255, hence 60 + 51.
    EXPECT_EQ(frames, 111) << "60 frames, then +5 a frame";
    EXPECT_EQ(f->sprite.corner_colours[3][3], 255);
    EXPECT_EQ(f->state, GUARDIAN8_THIRD_FIGHT);
    EXPECT_EQ(f->post_update_fn, guardian8_third_form_post_update);
    EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_THIRD_FLOAT_AY], -0.05f);
    // Only the size is checked, as the first sway may go either way.
    EXPECT_FLOAT_EQ(std::fabs(f->floats[GUARDIAN8_THIRD_FLOAT_AX]), 0.025f);
    EXPECT_EQ(heard(156), 1);
}

// Over a long fight: the sway within 160..480 at most 1 px a frame, the bob
// about 180, the thunder aimed away from the way it sways (320 in the rain), and
// every attack chosen at body key 1 with the resting face.
TEST_F(Guardian8ThirdFormTest, SwaysBobsSteersTheThunderAndChoosesAttacksAtTheRestingFace)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    int rains = 0, spits = 0, weeps = 0, crossings = 0;
    float low = 1e9f, high = -1e9f;
    for (int n = 0; n < 6000; n++) {
        // These are read before the step because a choice shows only as a change across one frame:
        // the old word is compared here, the new key after it.
        const int32_t state = f->state;
        const int32_t spitting = f->work[GUARDIAN8_THIRD_WORK_SPITTING];
        const int32_t tears = f->work[GUARDIAN8_THIRD_WORK_TEARS];
        const uint16_t word = f->anim_seq;
        bench.step();
        ASSERT_TRUE(f->active);
        crossings += (f->floats[2] - f->floats[0] < 320.0f) != (f->x < 320.0f);
        const bool rain = state == GUARDIAN8_THIRD_FIGHT && f->state == GUARDIAN8_THIRD_RAIN;
        const bool spit = spitting == 0 && f->work[GUARDIAN8_THIRD_WORK_SPITTING] == 1;
        if (rain || spit) {
            EXPECT_EQ(word, 1) << n;
            EXPECT_EQ(body(f)->key, 2) << "chosen at key 1, then on to the next key";
        }
        rains += rain;
        spits += spit;
        weeps += tears == 0 && f->work[GUARDIAN8_THIRD_WORK_TEARS] == 1;
        EXPECT_GE(f->x, 160.0f);
        EXPECT_LE(f->x, 480.0f);
        low = std::min(low, f->y);
        high = std::max(high, f->y);
        const float vx = f->floats[GUARDIAN8_THIRD_FLOAT_VX];
        if (f->state == GUARDIAN8_THIRD_RAIN) {
            EXPECT_FLOAT_EQ(thunder->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X], 320.0f);
        } else if (f->state == GUARDIAN8_THIRD_FIGHT && vx != 0.0f) {
            EXPECT_LE(std::fabs(vx), 1.0f);
            EXPECT_FLOAT_EQ(thunder->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X], vx > 0.0f ? 600.0f : 40.0f);
        }
    }
    EXPECT_GT(crossings, 6) << "it sways back from either edge";
    EXPECT_GT(rains, 0);
    EXPECT_GT(spits, 0);
    EXPECT_GT(weeps, 0);
    // The extremes must fall on both sides of 180, which a form standing still at that height
    // would fail.
    EXPECT_LT(low, 180.0f);
    EXPECT_GT(high, 180.0f);
    EXPECT_GT(low, 100.0f);
    EXPECT_LT(high, 260.0f);
}

TEST_F(Guardian8ThirdFormTest, TheRainRunsItsFaceStepsAndHandsTheThunderBack)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    f->state = GUARDIAN8_THIRD_RAIN;
    // Entering the state by hand needs both counters at zero, so that the sequence begins at its
    // first face step.
    f->work[GUARDIAN8_THIRD_WORK_FACE] = f->work[GUARDIAN8_THIRD_WORK_FRAMES] = 0;
    f->floats[GUARDIAN8_THIRD_FLOAT_VX] = 1.0f;
    thunder->work[GUARDIAN8_THUNDER_WORK_SIDEWAYS] = thunder->work[GUARDIAN8_THUNDER_WORK_STRIKES] = 7;
    bench.step();
    // The brake takes 0.25 a frame, so a speed of 1 is gone after four frames, well before the
    // zero checked at frame 40.
    EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_THIRD_FLOAT_VX], 0.75f) << "the sway brakes";
    bench.step(19);
    EXPECT_EQ(f->anim_seq, 2);
    EXPECT_EQ(f->ptrs[GUARDIAN8_THIRD_PTR_RAIN], nullptr);
    bench.step(20);
    EXPECT_EQ(f->anim_seq, 3);
    const Task* rain = static_cast<Task*>(f->ptrs[GUARDIAN8_THIRD_PTR_RAIN]);
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->list, 10);
    EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_THIRD_FLOAT_VX], 0.0f);
    // The rain appears on frame 40, is still held on frame 219 and is dropped on frame 220. The
    // face then steps back at 240 and 260, and only that last step resets the thunder's counts.
    bench.step(179);
    EXPECT_NE(f->ptrs[GUARDIAN8_THIRD_PTR_RAIN], nullptr);
    bench.step();
    EXPECT_EQ(f->ptrs[GUARDIAN8_THIRD_PTR_RAIN], nullptr) << "stopped after 180 frames";
    bench.step(20);
    EXPECT_EQ(f->anim_seq, 2);
    EXPECT_EQ(thunder->work[GUARDIAN8_THUNDER_WORK_SIDEWAYS], 7);
    bench.step(20);
    EXPECT_EQ(f->anim_seq, 1);
    EXPECT_EQ(f->state, GUARDIAN8_THIRD_FIGHT);
    EXPECT_EQ(f->work[GUARDIAN8_THIRD_WORK_FACE], GUARDIAN8_THIRD_FACE_IDLE);
    EXPECT_EQ(thunder->work[GUARDIAN8_THUNDER_WORK_SIDEWAYS], 0);
    EXPECT_EQ(thunder->work[GUARDIAN8_THUNDER_WORK_STRIKES], 0);
}

TEST_F(Guardian8ThirdFormTest, ItsBodyBoxIsTheProxysAndArmourRingsWithoutDamage)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    // Clears whatever the earlier frames registered, so the direct call below must account for the
    // single box.
    hitbox_counts[HITBOX_CREATURE_BODY] = 0;
    guardian8_third_form_post_update(f);
    ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
    const HitBox& b = hitbox_arrays[HITBOX_CREATURE_BODY][0];
    const AnimPartState* head = body(f)->parts_by_id[0];
    EXPECT_EQ(b.owner, proxy(f));
    EXPECT_EQ(b.value, 0);
    // The box follows the animated part 0, not just the task's position: with the form at x 320
    // and the part at 120, the left edge is 320 - 120 + 120 - 30 = 290.
    EXPECT_FLOAT_EQ(b.x, f->x - 120.0f + head->x - 30.0f);
    EXPECT_FLOAT_EQ(b.y, f->y - 60.0f + head->y - 25.0f);
    EXPECT_FLOAT_EQ(b.width, 59.0f);
    EXPECT_FLOAT_EQ(b.height, 49.0f);
    // A hit is flagged while the proxy's damage is zero, so the armour sound plays and life stays
    // at 40.
    f->attack_hit = 1;
    guardian8_third_form_hit(f);
    EXPECT_EQ(heard(7), 1);
    EXPECT_EQ(f->life, 40);
}

TEST_F(Guardian8ThirdFormTest, BeatenItStopsTheRainFadesSignalsAndLingersAsASilhouette)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    c->update_fn = stay;  // the signal stays where the form put it
    // A bare task takes the place of the real rain, so its state shows whether it was told to
    // stop. The pointer and serial are stored together, as for the carrier.
    Task* rain = bench.spawn(10, idle_create);
    f->ptrs[GUARDIAN8_THIRD_PTR_RAIN] = rain;
    f->work[GUARDIAN8_THIRD_WORK_RAIN_SERIAL] = int32_t(rain->serial);
    f->state = GUARDIAN8_THIRD_RAIN;
    blow(f, 15);
    EXPECT_EQ(f->life, 25);
    EXPECT_EQ(f->sprite.corner_colours[1][0], 255);
    EXPECT_EQ(heard(19), 1);
    // The proxy's damage is zero again, so this call only ages the flash, from 255 to 240.
    guardian8_third_form_hit(f);
    EXPECT_EQ(f->sprite.corner_colours[1][0], 240) << "the flash fades by 15";
    // Takes the remaining 25 life to exactly zero, which already counts as defeat.
    blow(f, 25);
    EXPECT_EQ(f->state, GUARDIAN8_THIRD_FADING);
    EXPECT_EQ(rain->state, 1) << "a defeat in the rain stops it at once";
    EXPECT_EQ(f->ptrs[GUARDIAN8_THIRD_PTR_RAIN], nullptr);
    EXPECT_EQ(f->post_update_fn, nullptr);
    EXPECT_EQ(f->floats[GUARDIAN8_THIRD_FLOAT_AY], 0.0f);
    EXPECT_EQ(made_on(guardian8_spark_orb_create, 3), 4);
    EXPECT_EQ(heard(137), 1);
    int frames = 0;
    while (f->state == GUARDIAN8_THIRD_FADING && frames < 200) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 51) << "-5 a frame from 255";
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 1) << "the signal comes at alpha 0";
    EXPECT_EQ(f->after_hit_fn, nullptr);
    // The form ends itself during the loop below, so its life is checked through the serial before
    // each read of its fields.
    const TaskRef alive(f, int32_t(f->serial));
    for (frames = 0; frames < 400 && alive.alive(); frames++) {
        if (f->sprite.corner_colours[0][0] <= 40)
            EXPECT_EQ(f->work[GUARDIAN8_THIRD_WORK_GLOW], 255) << "the glow holds until the whitening passes 40";
        bench.step();
    }
    // Red gains 2 a step: 20 steps give 40, which is not yet past the limit, and the 21st, on
    // frame 121, gives 42. The glow starts falling on that same frame, so its 51 frames add only
    // 50 more, ending at 171.
    EXPECT_FALSE(alive.alive());
    // 21 whitening steps six frames apart bring the red past 40, then 51 frames
    // take the glow away.
    EXPECT_EQ(frames, 120 + 1 + 50);
}

TEST_F(Guardian8ThirdFormTest, TheSilhouetteWhitensTurnsShrinksAndDriftsToTheCentre)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    f->x = 170.0f;
    // Enters the silhouette directly, with the hit handler removed as the real defeat leaves it,
    // the frame count at zero so that whitening falls on the first step, and the vertical motion
    // left from the fight cancelled.
    f->state = GUARDIAN8_THIRD_SILHOUETTE;
    f->after_hit_fn = nullptr;
    f->work[GUARDIAN8_THIRD_WORK_FRAMES] = 0;
    f->floats[GUARDIAN8_THIRD_FLOAT_VY] = f->floats[GUARDIAN8_THIRD_FLOAT_AY] = 0.0f;
    bench.step();
    EXPECT_EQ(f->sprite.corner_colours[2][1], 2) << "whitened on the first of every six frames";
    EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_THIRD_FLOAT_TURN], 0.25f);
    EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_THIRD_FLOAT_SCALE], 0.998f);
    // Each frame covers 0.85% of the distance left to 320: from 170 that is 1.275, giving 171.275.
    EXPECT_FLOAT_EQ(f->x, 170.0f + 150.0f * 0.0085f);
    // Frames two to six leave the colour alone; the seventh starts the next group of six and adds
    // 2 again.
    bench.step(5);
    EXPECT_EQ(f->sprite.corner_colours[2][1], 2);
    bench.step();
    EXPECT_EQ(f->sprite.corner_colours[2][1], 4);
}

}  // namespace
