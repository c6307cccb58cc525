// Guardian 4's body: the rise and the settling, the shaft's speed by state, the
// attack choice, the hand reach with its shot and return, the aim, the eye's
// boxes, the damage and its phases, and the defeat through to the controller's
// fade and the room's exit.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "app/game.h"
#include "effects/fx.h"
#include "guardians/guardian4_fixture.h"
#include "guardians/guardian_steps.h"
#include "input/bindings.h"
#include "render/anim.h"
#include "support/guardian4_blows.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"
#include "world/player_record.h"

namespace {

// The three pointers are null until start() has run, so a test calls start(), waiting() or still()
// before it uses them.
struct Guardian4BodyTest : Guardian4Test {
    Task* ctl = nullptr;
    Task* s = nullptr;
    Task* b = nullptr;

    void start(std::vector<int32_t> params = gate)
    {
        ctl = controller(std::move(params));
        s = shaft(ctl);
        b = body();
        beat_tentacles();
    }
    // The body waiting in state 7 with its eye shut, the fight running.
    void waiting()
    {
        start();
        // gtest's ASSERT_TRUE returns from this helper alone: if the body does not get there
        // within the limit of 200, the failure is recorded and the calling test still goes on.
        ASSERT_TRUE(run_to(b, GUARDIAN4_WAITING, 200));
    }
    int count(int id) const
    {
        // Counts since the sounds were last cleared, which is why tests clear bench.sounds just
        // before the part they measure.
        int n = 0;
        for (int i : bench.sound_ids())
            n += i == id;
        return n;
    }
    // A blow of the main weapon on the eye, after the frames in which the hit
    // proxy would still turn a blow away.
    void blows(int32_t damage)
    {
        bench.step(16);
        {
            float x, y;
            ASSERT_TRUE(guardian4_eye_at(x, y));
            const Task* p = bench.player_stand_in();
            // The player's boxes are given relative to its base position, so base_x and base_y are
            // taken off the eye's place on the screen; the extra 5 centres the 10 by 10 box. Each
            // blow asks for a new attack id, so two blows do not share one.
            bench.player_boxes = {{HITBOX_PLAYER_ATTACK, x - 5.0f - p->base_x, y - 5.0f - p->base_y, 10.0f, 10.0f,
                                   damage, hitbox_next_id(), 0x1}};
            bench.step();
        }
        bench.player_boxes.clear();
    }
    // A body that holds still with its eye at `eyelid`, taking blows, its lid
    // hands held off.
    void still(uint16_t eyelid)
    {
        waiting();
        hold_still(eyelid);
    }
    void hold_still(uint16_t eyelid)
    {
        b->update_fn = [](Task*) { return true; };
        b->state = GUARDIAN4_AIM;
        b->anim_seq = eyelid;
        // The lid hands lose both functions: without an update they cannot pull the eyelid away
        // from the value just set, and without a post-update they add no boxes that a blow could
        // meet.
        for (Task* h : ObjectBench::made_by(guardian4_lid_hand_create)) {
            h->update_fn = [](Task*) { return true; };
            h->post_update_fn = nullptr;
        }
    }
};

TEST_F(Guardian4BodyTest, ItRisesTwentyAFrameSettlesShutsItsEyeAndThenStartsTheFight)
{
    start();
    EXPECT_EQ(b->life, 40);
    EXPECT_EQ(b->anim_seq, 8);
    EXPECT_EQ(b->state, GUARDIAN4_RISING);
    EXPECT_EQ(b->list, 4);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_TEMPO], 1.25f);
    // Both counts follow from the tempo: 80 * 1.25 = 100 frames until the shot and 220 * 1.25 =
    // 275 of holding.
    EXPECT_EQ(b->work[GUARDIAN4_WORK_SHOT_AT], 100);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_HOLD_FRAMES], 275);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_LAST_ATTACK], 255);
    EXPECT_EQ(ObjectBench::made_by(guardian4_lid_hand_create).size(), 2u);
    EXPECT_EQ(ObjectBench::only(guardian4_centre_create)->list, 5);
    EXPECT_EQ(ObjectBench::only(guardian4_front_create)->list, 5);
    ASSERT_FALSE(bench.sounds.empty());
    EXPECT_EQ(bench.sounds[0].id, 17);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 100.0f / 127.0f);

    int frames = 0;
    // Ten frames of 20 bring it from 620 to 420. The bound of 20 frames keeps the loop finite if
    // the state never changes.
    while (b->state == GUARDIAN4_RISING && frames < 20) {
        const float y = b->y;
        bench.step();
        frames++;
        EXPECT_FLOAT_EQ(b->y, y - 20.0f);
    }
    EXPECT_EQ(frames, 10);
    EXPECT_FLOAT_EQ(b->y, 420.0f);
    ASSERT_EQ(b->state, GUARDIAN4_SETTLING);

    // Settling: the rise slows by 2.24 a frame until it turns, then the eye
    // shuts a step every eighth frame.
    std::vector<float> ys;
    // The rise starts at -20 and gains 2.24 before each move, so eight frames move the body up by
    // 160 - 2.24 * 36 = 79.36. The ninth would give +0.16, is set to 0 and moves nothing.
    // ys.empty() makes sure of at least one step.
    while (b->floats[GUARDIAN4_FLOAT_RISE] < 0.0f || ys.empty()) {
        bench.step();
        ys.push_back(b->y);
    }
    EXPECT_EQ(ys.size(), 9u);
    EXPECT_NEAR(b->y, 420.0f - 79.36f, 1e-3f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_RISE], 0.0f);
    // Counted from the frame after the turn, the eyelid steps fall on frames 7, 15, 23, 31 and 39,
    // taking it from 8 to 3, and frame 40 starts the fight.
    int shut_frames = 0;
    while (b->state == GUARDIAN4_SETTLING && shut_frames < 100) {
        const uint16_t eyelid = b->anim_seq;
        bench.step();
        shut_frames++;
        // The count began in the frame the rise turned.
        if (b->state == GUARDIAN4_SETTLING)
            EXPECT_TRUE(b->anim_seq == eyelid || (b->anim_seq == eyelid - 1 && (shut_frames + 1) % 8 == 0))
                << shut_frames;
    }
    EXPECT_EQ(shut_frames, 40) << "five steps of eight frames, then the start";
    EXPECT_EQ(b->state, GUARDIAN4_WAITING);
    EXPECT_EQ(s->state, GUARDIAN4_SHAFT_FIGHT);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_HAND_TEMPO], 1.0f);
    EXPECT_EQ(ObjectBench::only(guardian4_centre_create)->work[GUARDIAN4_CENTRE_WORK_FIGHT], 0);

    // The lid hands come and pull the eye open; the first attack is always the reach.
    bench.sounds.clear();
    EXPECT_TRUE(run_to(b, GUARDIAN4_REACH, 600));
    EXPECT_EQ(b->work[GUARDIAN4_WORK_LAST_ATTACK], GUARDIAN4_ATTACK_REACH);
    EXPECT_EQ(count(42), 1);
}

TEST_F(Guardian4BodyTest, TheShaftsSpeedBrakesOrFollowsTheTargetByTheBodysState)
{
    waiting();
    // Braking multiplies the speed by 0.975; following closes a fortieth of the gap to the target
    // of 1.5: 1 + 0.5 / 40 = 1.0125. A life of 0 or less brakes even in states that otherwise
    // follow. A nearly stopped shaft is set to 0: 0.1 goes to 0, while 0.2 still gives 0.195.
    const struct {
        int32_t state, life;
        float speed, expected;
    } cases[] = {
        {GUARDIAN4_CLOSING, 40, 1.0f, 0.975f}, {GUARDIAN4_WAITING, 40, 1.0f, 0.975f},
        {GUARDIAN4_RISING, 40, 1.0f, 0.975f},  {GUARDIAN4_SETTLING, 40, 1.0f, 0.975f},
        {GUARDIAN4_DEFEAT, 40, 1.0f, 0.975f},  {GUARDIAN4_AIM, 40, 1.0f, 1.0125f},
        {GUARDIAN4_BANNER, 40, 1.0f, 1.0125f}, {GUARDIAN4_BANNER, 0, 1.0f, 0.975f},
        {GUARDIAN4_BANNER, 0, 0.1f, 0.0f},     {GUARDIAN4_AIM, -3, 0.2f, 0.195f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state * 100 + c.life);
        b->state = c.state;
        b->life = c.life;
        b->anim_seq = GUARDIAN4_EYE_OPEN;  // no state starts the fight from here
        b->work[GUARDIAN4_WORK_FRAMES] = 0;
        s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = c.speed;
        bench.step();
        EXPECT_FLOAT_EQ(s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED], c.expected);
    }
}

TEST_F(Guardian4BodyTest, TheEyeWideOpenStartsTheAttackOfTheTableByPhaseLastAttackAndDraw)
{
    struct Case {
        int32_t phase, last;
        std::vector<int32_t> reach;  // the draws of rng_below(10) that choose the reach
    };
    // In phase 0 the reach comes on two draws of ten after last attack 1, on eight after 2 and on
    // all ten after 255, the value the body is created with. In phase 1 the counts are two, six
    // and five. A draw not listed means the charge.
    const Case cases[] = {
        {0, 255, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, 1, {8, 9}},          {0, 2, {0, 1, 2, 3, 4, 5, 6, 7}},
        {1, 1, {3, 8}},                           {1, 2, {0, 2, 3, 5, 7, 8}}, {1, 255, {2, 4, 5, 6, 7}},
    };
    waiting();
    b->update_fn = [](Task*) { return true; };
    for (const Case& c : cases)
        for (int32_t r = 0; r < 10; r++) {
            SCOPED_TRACE(c.phase * 1000 + c.last * 10 + r);
            // A call changes the state and the last attack, so the inputs are written again for
            // each draw.
            b->state = GUARDIAN4_WAITING;
            b->anim_seq = GUARDIAN4_EYE_OPEN;
            b->work[GUARDIAN4_WORK_PHASE2] = c.phase;
            b->work[GUARDIAN4_WORK_LAST_ATTACK] = c.last;
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
            guardian4_update(b);
            bool reach = false;
            for (int32_t x : c.reach)
                reach = reach || x == r;
            EXPECT_EQ(b->state, reach ? GUARDIAN4_REACH : GUARDIAN4_CHARGE);
            EXPECT_EQ(b->work[GUARDIAN4_WORK_LAST_ATTACK], reach ? GUARDIAN4_ATTACK_REACH : GUARDIAN4_ATTACK_CHARGE);
        }
}

TEST_F(Guardian4BodyTest, TheHandReachesTo320ThrowingSporesFiresAtItsFrameAndComesBack)
{
    waiting();
    ASSERT_TRUE(run_to(b, GUARDIAN4_REACH, 600));
    bench.sounds.clear();
    // With the tick at 0, a spore comes on each second frame counted from here, which makes the
    // total frames / 2 rounded down.
    b->work[GUARDIAN4_WORK_SPORE_TICK] = 0;
    // The stalk: its speed grows by 0.45 a frame up to 320, a spore every second frame.
    float reach = b->floats[GUARDIAN4_FLOAT_REACH], speed = b->floats[GUARDIAN4_FLOAT_REACH_SPEED];
    int frames = 0;
    while (reach < 320.0f && b->state == GUARDIAN4_REACH && frames < 100) {
        bench.step();
        frames++;
        speed += 0.45f;
        reach = std::fmin(reach + speed, 320.0f);
        EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_REACH], reach);
    }
    EXPECT_EQ(count(52), frames / 2);
    EXPECT_TRUE(run_to(b, GUARDIAN4_AIM, 200));

    // Held at the top: the shot at frame 100 (tempo 1.25 x 80), back after 275.
    Task* centre = ObjectBench::only(guardian4_centre_create);
    bench.sounds.clear();
    int held = 0;
    while (b->state == GUARDIAN4_AIM && held < 400) {
        bench.step();
        held++;
        // The shot's frame is recognised by its sound together with the muzzle at 255. The sound's
        // count stays at 1 afterwards, so the muzzle is lowered to 254 to keep the check from
        // matching again in the next frames.
        if (count(127) == 1 && centre->work[GUARDIAN4_CENTRE_WORK_MUZZLE] == 255) {
            EXPECT_EQ(b->work[GUARDIAN4_WORK_FRAMES], 100);
            centre->work[GUARDIAN4_CENTRE_WORK_MUZZLE] = 254;
        }
    }
    EXPECT_EQ(count(127), 1);
    EXPECT_EQ(b->state, GUARDIAN4_RETURN);
    ASSERT_FALSE(bench.sounds.empty());
    EXPECT_EQ(bench.sounds.back().id, 42);
    EXPECT_FLOAT_EQ(bench.sounds.back().pitch, 30.0f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_REACH_SPEED], 0.0f);

    // Back down: the aim returns toward 0 by a quarter a frame, then the eye closes.
    b->floats[GUARDIAN4_FLOAT_AIM] = 40.0f;
    bench.step();
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_AIM], 30.0f);
    // The return takes the shorter way round: 320 is 40 short of 360, and a quarter of that brings
    // it to 330, where 40 went down to 30.
    b->floats[GUARDIAN4_FLOAT_AIM] = 320.0f;
    bench.step();
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_AIM], 330.0f);
    EXPECT_TRUE(run_to(b, GUARDIAN4_CLOSING, 200));
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_REACH], 0.0f);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_AIM], 0.0f);
}

TEST_F(Guardian4BodyTest, TheHandTurnsAtMostSixDegreesAFrameAndNeverAimsDownward)
{
    waiting();
    b->update_fn = [](Task*) { return true; };
    b->floats[GUARDIAN4_FLOAT_REACH] = 100.0f;
    const GuardianPartPose p0 = guardian_part_pose(static_cast<AnimInstance*>(b->ptrs[GUARDIAN4_PTR_REAR]), 0);
    // The hand on the screen; the player's reference point + (20, 10) is aimed at.
    const float hx = b->x + p0.x, hy = b->y + p0.y - 80.0f;
    // Aim 0 is up and 90 is right. The hand turns by up to 6 a call along the shorter way, so
    // twenty calls can cover 120 and the long cases arrive. A target below stops at the edge the
    // hand comes from: 135 when it starts at 90, 225 when it starts at 270.
    const struct {
        float dx, dy;  // from the hand to the aimed point
        float start;
        int calls;
        float expected;
    } cases[] = {
        {100.0f, 0.0f, 0.0f, 1, 6.0f},     {100.0f, 0.0f, 0.0f, 20, 90.0f},   {0.0f, -100.0f, 30.0f, 1, 24.0f},
        {0.0f, 100.0f, 90.0f, 20, 135.0f}, {-5.0f, 100.0f, 270.0f, 20, 225.0f}, {-100.0f, 0.0f, 0.0f, 20, 270.0f},
    };
    Task* p = bench.player_stand_in();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx * 1000 + c.dy);
        // Subtracting (20, 10) puts the aimed point, not the player's own position, at the offset
        // from the hand that the case names.
        p->x = hx + c.dx - 20.0f;
        p->y = hy + c.dy - 10.0f;
        b->floats[GUARDIAN4_FLOAT_AIM] = c.start;
        for (int i = 0; i < c.calls; i++) {
            guardian4_aim_hand(b);
            const float a = b->floats[GUARDIAN4_FLOAT_AIM];
            EXPECT_FALSE(a > 135.0f && a < 225.0f) << a;
        }
        EXPECT_NEAR(b->floats[GUARDIAN4_FLOAT_AIM], c.expected, 1e-3f);
    }
    bench.player_forget();
    b->floats[GUARDIAN4_FLOAT_AIM] = 42.0f;
    guardian4_aim_hand(b);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_AIM], 42.0f) << "no valid player, no aim";
}

TEST_F(Guardian4BodyTest, TheEyeIsAWeakPointOnlyWideOpenAndArmourOtherwise)
{
    waiting();
    b->update_fn = [](Task*) { return true; };
    b->floats[GUARDIAN4_FLOAT_REACH] = 50.0f;
    const Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN4_PTR_PROXY]);
    const GuardianPartPose p0 = guardian_part_pose(static_cast<AnimInstance*>(b->ptrs[GUARDIAN4_PTR_REAR]), 0);
    const float px = b->x + p0.x, py = b->y + p0.y;
    for (uint16_t eyelid : {uint16_t(8), uint16_t(7), uint16_t(3)}) {
        SCOPED_TRACE(eyelid);
        b->anim_seq = eyelid;
        for (int32_t& n : hitbox_counts)
            n = 0;
        guardian4_body_post_update(b);
        // Eyelid 7 is one step short of wide open and still counts as armour. At 8 the eye is a
        // creature-body box owned by the hit proxy, with value 0; otherwise it is a weapon target
        // owned by the body, with value 1.
        const bool open = eyelid == 8;
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], open ? 1 : 0);
        ASSERT_EQ(hitbox_counts[HITBOX_WEAPON_TARGET], open ? 1 : 2);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 2);
        const HitBox& eye = open ? hitbox_arrays[HITBOX_CREATURE_BODY][0] : hitbox_arrays[HITBOX_WEAPON_TARGET][0];
        EXPECT_EQ(eye.owner, open ? proxy : b);
        EXPECT_EQ(eye.value, open ? 0 : 1);
        EXPECT_FLOAT_EQ(eye.x, px - 25.0f);
        EXPECT_FLOAT_EQ(eye.y, py - 55.0f);
        EXPECT_FLOAT_EQ(eye.width, 49.0f);
        const HitBox& contact = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
        EXPECT_EQ(contact.value, 4);
        EXPECT_FLOAT_EQ(contact.y, py - 55.0f);
        const HitBox& stalk = hitbox_arrays[HITBOX_CREATURE_ATTACK][1];
        EXPECT_FLOAT_EQ(stalk.x, px - 30.0f);
        EXPECT_FLOAT_EQ(stalk.y, py - 20.0f);
        EXPECT_FLOAT_EQ(stalk.width, 59.0f);
        EXPECT_FLOAT_EQ(stalk.height, 50.0f);
    }
    for (int32_t& n : hitbox_counts)
        n = 0;
    // Solid tops: front part 1 and centre parts 0..5.
    step_boxes();
    b->post_update_fn = nullptr;
    std::vector<Box> tops = boxes_of(b);
    ASSERT_EQ(tops.size(), 7u);
    const AnimInstance* front =
        static_cast<AnimInstance*>(ObjectBench::only(guardian4_front_create)->ptrs[GUARDIAN4_FRONT_PTR_MODEL]);
    const GuardianPartPose f1 = guardian_part_pose(front, 1);
    EXPECT_FLOAT_EQ(tops[0].x, b->x + f1.x - 72.0f);
    EXPECT_FLOAT_EQ(tops[0].w, 143.0f);
    EXPECT_FLOAT_EQ(tops[0].h, 57.0f);
    for (const Box& t : tops)
        EXPECT_EQ(t.kind, 0);
}

TEST_F(Guardian4BodyTest, BlowsOnTheOpenEyeWoundItAndBelowP18StartPhaseTwo)
{
    std::vector<int32_t> params = gate;
    params[19] = 120;  // phase 2 slows the tempo: h = 0.5
    start(params);
    ASSERT_TRUE(run_to(b, GUARDIAN4_WAITING, 200));
    hold_still(8);
    bench.sounds.clear();
    blows(12);
    EXPECT_EQ(b->life, 28);
    EXPECT_EQ(count(19), 1);
    EXPECT_EQ(b->sprite.corner_colours[0][0], 255);
    bench.step();
    EXPECT_EQ(b->sprite.corner_colours[0][0], 240) << "the flash fades by 15 a frame";
    EXPECT_EQ(b->work[GUARDIAN4_WORK_PHASE2], 0);

    // A shut eye is armour.
    b->anim_seq = 5;
    bench.sounds.clear();
    blows(12);
    EXPECT_EQ(b->life, 28);
    EXPECT_EQ(count(7), 1);

    b->anim_seq = 8;
    // With h = 0.5 the phase two factor is 1.5: the speed goes from this 1 to 1.5, the target from
    // 1.5 to 2.25, and the counts become 80 * 1.5 = 120 and 220 * 1.5 = 330.
    s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = 1.0f;
    blows(12);
    EXPECT_EQ(b->life, 16);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_PHASE2], 1);
    EXPECT_FLOAT_EQ(b->floats[GUARDIAN4_FLOAT_TEMPO], 1.5f);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_SHOT_AT], 120);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_HOLD_FRAMES], 330);
    EXPECT_FLOAT_EQ(s->floats[GUARDIAN4_SHAFT_FLOAT_TARGET], 2.25f);
    EXPECT_NEAR(s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED], 1.5f, 1e-5f);
}

TEST_F(Guardian4BodyTest, ABlowBelowOneInPhaseOneOnlyStartsPhaseTwoTheNextOneDefeats)
{
    still(8);
    // 45 is more than the 40 of life, so this one blow crosses both limits at once. The start of
    // phase two takes precedence, and the defeat waits for another blow, however small.
    blows(45);
    EXPECT_LT(b->life, 1);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_PHASE2], 1);
    EXPECT_EQ(b->state, GUARDIAN4_AIM);
    EXPECT_EQ(s->state, GUARDIAN4_SHAFT_FIGHT);

    bench.sounds.clear();
    blows(1);
    EXPECT_EQ(b->state, GUARDIAN4_DEFEAT);
    EXPECT_EQ(b->post_update_fn, nullptr);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_PHASE2], 0);
    EXPECT_EQ(s->state, GUARDIAN4_SHAFT_DEFEAT);
    EXPECT_EQ(s->work[GUARDIAN4_SHAFT_WORK_FIGHT], 0);
    const Task* mark = static_cast<Task*>(b->ptrs[GUARDIAN4_PTR_MARK]);
    ASSERT_NE(mark, nullptr);
    EXPECT_FLOAT_EQ(mark->x, 320.0f);
    EXPECT_FLOAT_EQ(mark->y, 120.0f);
    const Task* centre = ObjectBench::only(guardian4_centre_create);
    EXPECT_EQ(centre->life, 0);
    EXPECT_EQ(centre->work[GUARDIAN4_CENTRE_WORK_PULLED_IN], 0);
    // The defeat sets again the two bits that the controller cleared when it was created, and puts
    // the lock mask back from -1 to 0.
    EXPECT_NE(flag_words[2] & 0x80000u, 0u);
    EXPECT_NE(flag_words[1] & 0x100u, 0u);
    EXPECT_NE(flag_words[3] & 0x40000u, 0u);
    EXPECT_EQ(input_lock_mask, 0);
    EXPECT_EQ(game_slow_motion_count, 50);
    EXPECT_EQ(count(134), 1);
}

TEST_F(Guardian4BodyTest, TheDefeatRunsToTheBannerLetsThePlayerFallAndTheControllerFadesOut)
{
    waiting();
    // Phase two is already on and life is 1, so the next blow is one that defeats rather than one
    // that starts a phase.
    b->work[GUARDIAN4_WORK_PHASE2] = 1;
    b->life = 1;
    b->anim_seq = 8;
    b->state = GUARDIAN4_WAITING;
    // Hold it in place for the blow.
    const auto update = b->update_fn;
    b->update_fn = [](Task*) { return true; };
    blows(5);
    ASSERT_EQ(b->state, GUARDIAN4_DEFEAT);
    b->update_fn = update;
    EXPECT_TRUE(run_to(b, GUARDIAN4_FADING, 100));
    EXPECT_EQ(b->after_hit_fn, nullptr);
    EXPECT_EQ(game_slow_motion_count, 1);
    EXPECT_EQ(count(20), 1);
    EXPECT_TRUE(run_to(b, GUARDIAN4_BANNER, 1200));
    EXPECT_EQ(b->sprite.corner_colours[0][3], 0);
    EXPECT_EQ(bench.music_tracks().back(), 9);
    int frames = 0;
    while (b->active && frames < 600) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 482) << "480 frames of the banner, then the let-go";
    EXPECT_EQ(s->state, GUARDIAN4_SHAFT_END);
    EXPECT_FLOAT_EQ(s->floats[GUARDIAN4_SHAFT_FLOAT_SPEED], 0.0f) << "braked to a stop";

    // The controller waits for the player to fall out of the screen.
    bench.step(5);
    // The body has gone, yet the controller holds its fight state while the player is still on the
    // screen; a y of 481, just past the height of 480, lets the fade begin.
    EXPECT_EQ(ctl->state, GUARDIAN4_CTL_FIGHT);
    bench.player_move(300, 481);
    bench.step();
    EXPECT_EQ(ctl->state, GUARDIAN4_CTL_FADE);
    EXPECT_EQ(bench.frames_until_end(ctl, 200) > 0, true);
    EXPECT_NE(flag_words[0] & 0x8000000u, 0u);
    EXPECT_EQ(flag_words[0] & 0x4000000u, 0u);
}

}  // namespace
