// The final guardian's first form: the fade-in while the halves open, the attack
// cycle and its bounce shots, blows and the defeat, the rewind, and the two
// ways on (the transformation and the victory poses).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "guardians/guardian8_fixture.h"
#include "input/bindings.h"
#include "render/anim.h"
#include "world/hitbox.h"

namespace {

// An update that changes nothing, so a half's state moves only when the form or the test writes
// it.
bool stay(Task*)
{
    return true;
}

// Door halves that do nothing by themselves: the test moves them.
void still_half(Task* t)
{
    t->state = 0;
    t->update_fn = stay;
}

// Fixture for one first form held between a controller and two inert halves. form() wires the
// three together, armed() brings the form on to its idle state, and the tests then play the
// missing partners by writing c->state and the halves' states themselves.
struct Guardian8FirstFormTest : Guardian8Test {
    Task* c = nullptr;
    Task* halves[2] = {};

    // The controller waiting in state 1 and a first form between two still halves.
    Task* form()
    {
        // The controller and halves come first because their pointers go into the form's ptrs[0]
        // to ptrs[2]. The controller's own link to the form, pointer and serial together, can only
        // be filled in once the form exists.
        c = controller_in(GUARDIAN8_FIRST_FORM);
        for (Task*& h : halves)
            h = bench.spawn(16, still_half);
        Task* f = bench.spawn(15, guardian8_first_form_create, {.ptrs = {c, halves[0], halves[1]}});
        c->ptrs[GUARDIAN8_PTR_FIRST] = f;
        c->work[GUARDIAN8_WORK_FIRST_SERIAL] = int32_t(f->serial);
        return f;
    }
    // The form through its fade-in with the halves open, in its idle state.
    Task* armed()
    {
        // The first step has to run before the halves are marked open: in that frame the form puts
        // both into state 1, which would overwrite a 2 written earlier. If state 2 is not reached
        // within 300 frames the result is null, so callers assert on it before using the form.
        Task* f = form();
        bench.step();
        for (Task* h : halves)
            h->state = 2;
        return run_to(f, 2, 300) ? f : nullptr;
    }
    static AnimInstance* model(Task* f) { return static_cast<AnimInstance*>(f->ptrs[3]); }
    // Delivers one blow by calling the hit handler directly, with the damage on the task only for
    // the length of that call, so nothing is left over for later frames.
    static void blow(Task* f, int32_t d)
    {
        f->damage = d;
        guardian8_first_form_hit(f);
        f->damage = 0;
    }
    // Counts the body boxes the form registers in one pass. The counter is zeroed first, so the
    // result is this call's alone and the form's box lands at index 0 of the array. A form without
    // a post-update function gives 0.
    static int body_boxes(Task* f)
    {
        hitbox_counts[HITBOX_CREATURE_BODY] = 0;
        if (f->post_update_fn)
            f->post_update_fn(f);
        return hitbox_counts[HITBOX_CREATURE_BODY];
    }
};

TEST_F(Guardian8FirstFormTest, FadesInWhileTheHalvesOpenAndCannotBeStruckUntilArmed)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = form();
    EXPECT_FLOAT_EQ(f->x, 260.0f);
    EXPECT_FLOAT_EQ(f->y, 100.0f);
    EXPECT_EQ(f->life, 30) << "the controller's p0";
    EXPECT_EQ(f->depth, DEPTH_BASE + 1);
    EXPECT_FLOAT_EQ(f->z, float(DEPTH_BASE + 3));
    bench.step();
    EXPECT_EQ(halves[0]->state, 1);
    EXPECT_EQ(halves[1]->state, 1);
    // Together with the step above this makes 80 frames, five periods of 16, hence five sounds.
    // The fade's first change comes on the frame after.
    bench.step(79);
    EXPECT_EQ(heard(96), 5) << "one opening sound every 16 frames while the left half moves";
    EXPECT_EQ(f->sprite.corner_colours[0][3], 0);
    bench.step();
    EXPECT_EQ(f->sprite.corner_colours[0][3], 5) << "the fade begins after 80 frames";
    EXPECT_EQ(body_boxes(f), 0);
    EXPECT_EQ(f->after_hit_fn, nullptr);

    // This reaches frame 141, which is eight periods of 16 and 13 frames more. Nine sounds in all
    // therefore mean that the first came within the opening 13 frames.
    bench.step(60);
    EXPECT_EQ(f->state, 0) << "the halves are still opening";
    halves[0]->state = 2;
    bench.step();
    EXPECT_EQ(heard(96), 9) << "no opening sound once the left half stands open";
    EXPECT_EQ(f->state, 0) << "the right half is not open yet";
    halves[1]->state = 2;
    bench.step(2);
    EXPECT_EQ(f->state, 2);
    EXPECT_EQ(body_boxes(f), 1);
    // The box is placed relative to the form: 40 right of and 160 below its position of 260, 100.
    const HitBox& b = hitbox_arrays[HITBOX_CREATURE_BODY][0];
    EXPECT_FLOAT_EQ(b.x, 300.0f);
    EXPECT_FLOAT_EQ(b.y, 260.0f);
    EXPECT_FLOAT_EQ(b.width, 39.0f);
    EXPECT_FLOAT_EQ(b.height, 79.0f);
}

TEST_F(Guardian8FirstFormTest, ThrowsOneShotEvery116FramesInTheKindsRound)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    std::vector<int32_t> kinds;
    std::vector<int> frames;
    // The loop runs 1049 frames. The ninth shot comes 8 * 116 = 928 frames after the first, so it
    // is seen if the first comes by n = 120; a tenth would show up only if the first came by n =
    // 4.
    for (int n = 0; n < 116 * 9 + 5; n++) {
        bench.step();
        // Each shot is taken away once seen: any one alive is new.
        for (Task* s : ObjectBench::made_by(guardian8_bounce_shot_create)) {
            kinds.push_back(s->ints[0]);
            frames.push_back(n);
            EXPECT_EQ(s->ints[1], 1);
            EXPECT_EQ(s->ints[2], 4);
            EXPECT_EQ(s->ints[3], 3);
            EXPECT_EQ(s->list, f->list + 1);
            task_kill_with_destroy(s);
        }
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 2, 3, 1, 3, 0, 2, 0}));
    ASSERT_EQ(frames.size(), 9u);
    for (size_t i = 1; i < frames.size(); i++)
        EXPECT_EQ(frames[i] - frames[i - 1], 116);
    EXPECT_EQ(heard(51), 9);
}

struct BlowCase {
    int32_t life, damage;
    bool defeated;
};

TEST_F(Guardian8FirstFormTest, DamageThatTakesLifeToZeroIsTheDefeat)
{
    // The cases sit on both sides of zero: 5 - 4 leaves 1 and the form fights on, 4 - 4 is exactly
    // 0 and defeats it. 2 - 9 shows that life is not clamped, as -7 is expected.
    for (const BlowCase& k : {BlowCase{30, 4, false}, BlowCase{5, 4, false}, BlowCase{4, 4, true}, BlowCase{2, 9, true}}) {
        SCOPED_TRACE(k.life * 100 + k.damage);
        Task* f = armed();
        ASSERT_NE(f, nullptr);
        // A key other than 0 is needed here, or the later check could not tell a kept key from one
        // reset by the change of sequence.
        anim_set_key(2, model(f));
        f->life = k.life;
        bench.sounds.clear();
        blow(f, k.damage);
        EXPECT_EQ(f->life, k.life - k.damage);
        EXPECT_EQ(heard(k.defeated ? 8 : 19), 1);
        EXPECT_EQ(heard(k.defeated ? 19 : 8), 0);
        if (k.defeated) {
            EXPECT_EQ(f->state, 4);
            EXPECT_EQ(bench.music_tracks(), std::vector<int>{0});
            for (const BenchSound& m : bench.sounds)
                if (m.kind == BenchSound::music)
                    EXPECT_EQ(m.fade, 60);
            EXPECT_EQ(model(f)->sequence, 1);
            EXPECT_EQ(model(f)->key, 2) << "the key is kept";
            EXPECT_EQ(f->after_hit_fn, nullptr);
            EXPECT_EQ(body_boxes(f), 0);
            EXPECT_EQ(input_lock_mask, -1) << "no lock and no slow motion";
        }
        task_kill_with_destroy(c);
        bench.step(2);
    }
}

TEST_F(Guardian8FirstFormTest, TheRewindStepsBackElevenFramesAKeyThenHandsOver)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    // Starting from key 2 leaves two key changes, at frames 11 and 22, before the handover to the
    // controller.
    anim_set_key(2, model(f));
    blow(f, 100);
    std::vector<int> changes;
    uint16_t key = model(f)->key;
    for (int n = 1; n <= 40 && c->state != GUARDIAN8_DECISION; n++) {
        bench.step();
        if (model(f)->key != key) {
            key = model(f)->key;
            changes.push_back(n);
        }
    }
    EXPECT_EQ(changes, (std::vector<int>{11, 22}));
    EXPECT_EQ(c->state, GUARDIAN8_DECISION) << "after the third 11 frames";
    EXPECT_EQ(f->state, 5);
}

TEST_F(Guardian8FirstFormTest, TheTransformationSignalsAndFadesIntoTheCentre)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    bench.step(116);  // a shot in flight
    blow(f, 100);
    ASSERT_TRUE(run_to(f, 5, 60));
    c->state = GUARDIAN8_TRANSFORM;  // as the controller's decision does
    // Cleared so that the 1 read after the step can only have been written by the form.
    c->work[GUARDIAN8_WORK_SIGNAL] = 0;
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 1);
    EXPECT_EQ(halves[0]->state, 3);
    EXPECT_EQ(halves[1]->state, 3);
    EXPECT_EQ(heard(83), 1);
    EXPECT_EQ(bench.music_tracks(), std::vector<int>{41});
    c->state = GUARDIAN8_SECOND_FORM;
    const int lived = bench.frames_until_end(f, 300);
    EXPECT_GE(lived, 125);
    EXPECT_LE(lived, 130);
    bench.sounds.clear();
    // The shot outlives the form that threw it. The sounds were cleared after the form's end, so a
    // rebound counted from here on would be one made without it.
    std::vector<Task*> shots = ObjectBench::made_by(guardian8_bounce_shot_create);
    ASSERT_FALSE(shots.empty());
    bench.step(300);
    EXPECT_EQ(heard(52), 0) << "with its form gone a shot rebounds no more";
    EXPECT_EQ(ObjectBench::count_made_by(guardian8_bounce_shot_create), 0) << "it has flown off";
}

TEST_F(Guardian8FirstFormTest, TheVictoryLocksInputAfter361FramesThenFadesAndSignals)
{
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    blow(f, 100);
    ASSERT_TRUE(run_to(f, 5, 60));
    c->state = GUARDIAN8_UNBEATEN;
    // The wait is checked on both sides: after 360 frames the mask is still -1, input free, and
    // the next frame sets it to 0, input locked, along with the flag bit.
    bench.step(360);
    EXPECT_EQ(input_lock_mask, -1);
    bench.step();
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_NE(flag_words[2] & 0x80000u, 0u);
    EXPECT_EQ(f->state, 6);
    bench.step(22);
    EXPECT_EQ(model(f)->key, 2);
    Task* action = static_cast<Task*>(f->ptrs[4]);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->ints[0], 14);
    EXPECT_EQ(heard(17), 1);
    EXPECT_EQ(heard(158), 1);
    // Written by hand to stand for the action's progress; the form then runs to its end and
    // signals the controller.
    action->state = 2;  // the player drawn in
    EXPECT_GT(bench.frames_until_end(f, 200), 1);
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 1);
    EXPECT_EQ(input_lock_mask, 0) << "stays locked until the controller's destroy";
}

// One kind of shot with its launch angle and facing. In the cases below, orient 8192 goes with the
// angles under 90 degrees, whose x part is positive, and 0 with those over 90.
struct ShotCase {
    int32_t kind;
    float degrees;
    uint16_t orient;
};

TEST_F(Guardian8FirstFormTest, ShotsFlyByKindAndReboundFourTimesBeforeLeaving)
{
    const ShotCase cases[] = {{0, 135.0f, 0}, {1, 20.0f, 8192}, {2, 160.0f, 0}, {3, 45.0f, 8192}};
    Task* f = armed();
    ASSERT_NE(f, nullptr);
    f->state = 5;  // waiting on the controller: it throws nothing of its own
    for (const ShotCase& k : cases) {
        SCOPED_TRACE(k.kind);
        bench.sounds.clear();
        // The same ints the form gives its own shots, with the form as ptrs[0]. It must stay alive
        // here, since shots stop rebounding once their form is gone.
        Task* s = bench.spawn(16, guardian8_bounce_shot_create, {.ints = {k.kind, 1, 4, 3}, .ptrs = {f}, .x = 320, .y = 240});
        EXPECT_EQ(s->orient, k.orient);
        const float a = k.degrees * 3.14159265358979f / 180.0f;
        // The two parts make a vector of length 3.3 at the given angle: kind 0 at 135 degrees has
        // about -2.33 and 2.33.
        EXPECT_NEAR(s->floats[0], std::cos(a) * 3.3f, 1e-4f);
        EXPECT_NEAR(s->floats[1], std::sin(a) * 3.3f, 1e-4f);
        // In state 0 the shot is kept at x 20 or beyond; after that state it may pass the left
        // edge, down to -30, before it ends.
        const int lived = bench.frames_until_end(s, 3000, [&](int) {
            EXPECT_GE(s->x, s->state == 0 ? 20.0f : -30.0f);
        });
        EXPECT_GT(lived, 0);
        EXPECT_EQ(heard(52), 4) << "the fourth rebound still turns it, then it leaves";
    }
}

}  // namespace
