// Guardian 4's lid hands: the approach and grip, the eyelid's five steps with
// both holding and its closing with one, the flight off on a reach and home on
// a charge, shot down and knocked away, and the fade at the defeat.
#include <vector>

#include <gtest/gtest.h>

#include "guardians/guardian4_fixture.h"
#include "world/hitbox.h"

namespace {

enum : int32_t { APPROACH = 0, HOLD = 1, FLY_OFF = 2, GO_HOME = 3, KNOCKED = 4, SHOT_DOWN = 5, OFF = 100 };

struct Guardian4LidHandTest : Guardian4Test {
    Task* b = nullptr;
    std::vector<Task*> hands;  // by side

    // The body waiting in state 7 and held there.
    void SetUp() override
    {
        Guardian4Test::SetUp();
        controller();
        b = body();
        beat_tentacles();
        ASSERT_TRUE(run_to(b, GUARDIAN4_WAITING, 300));
        b->update_fn = [](Task*) { return true; };
        hands.assign(2, nullptr);
        for (Task* h : ObjectBench::made_by(guardian4_lid_hand_create))
            hands[size_t(h->ints[0])] = h;
    }
    bool run_until(bool (*done)(const Guardian4LidHandTest&), int limit)
    {
        for (int f = 0; f < limit; f++) {
            if (done(*this))
                return true;
            bench.step();
        }
        return done(*this);
    }
    static bool both_hold(const Guardian4LidHandTest& t) { return t.b->work[GUARDIAN4_WORK_HOLDING] == 2; }
    // A blow of the player's weapon on the hand, after the proxy-free hand's last frame.
    void strike(Task* h, int32_t value)
    {
        const Task* p = bench.player_stand_in();
        bench.player_boxes = {{HITBOX_PLAYER_ATTACK, h->x + 15.0f - p->base_x, h->y + 15.0f - p->base_y, 10.0f, 10.0f,
                               value, hitbox_next_id(), 0x1}};
        bench.step();
        bench.player_boxes.clear();
    }
    int count(int id) const
    {
        int n = 0;
        for (int i : bench.sound_ids())
            n += i == id;
        return n;
    }
};

TEST_F(Guardian4LidHandTest, BothHandsGripTheEyelidAndPullItOpenInFiveSteps)
{
    ASSERT_NE(hands[0], nullptr);
    ASSERT_NE(hands[1], nullptr);
    EXPECT_EQ(hands[0]->state, APPROACH) << "they come once the body waits";
    EXPECT_EQ(hands[0]->orient, 8192);
    EXPECT_EQ(hands[1]->orient, 0);
    ASSERT_TRUE(run_until(both_hold, 300));
    for (const Task* h : hands) {
        EXPECT_EQ(h->state, HOLD);
        EXPECT_FLOAT_EQ(h->y, b->y + 45.0f + h->floats[3]);
    }
    EXPECT_FLOAT_EQ(hands[0]->x, b->x + 262.0f);
    EXPECT_FLOAT_EQ(hands[1]->x, b->x + 337.0f);
    // The other hand may still be a frame from its grip: count from now on.
    for (Task* h : hands)
        h->floats[3] = 0.0f;
    bench.sounds.clear();
    std::vector<int> opened_at;
    uint16_t eyelid = b->anim_seq;
    ASSERT_EQ(eyelid, GUARDIAN4_EYE_SHUT);
    for (int f = 1; f <= 200 && b->anim_seq < GUARDIAN4_EYE_OPEN; f++) {
        bench.step();
        if (b->anim_seq != eyelid) {
            EXPECT_EQ(b->anim_seq, eyelid + 1) << "one step at a time";
            opened_at.push_back(f);
            eyelid = b->anim_seq;
        }
    }
    // The pull loses 0.25 a frame: past -4, -7, -17, -24 and -33.
    EXPECT_EQ(opened_at, (std::vector<int>{17, 29, 69, 97, 133}));
    EXPECT_EQ(count(41), 1) << "one sound per opening";
}

TEST_F(Guardian4LidHandTest, OneHandAloneNeverOpensTheEyeAndLetsItCloseBack)
{
    hands[1]->update_fn = [](Task*) { return true; };
    ASSERT_TRUE(run_until([](const Guardian4LidHandTest& t) { return t.hands[0]->state == HOLD; }, 300));
    bench.step(200);
    EXPECT_EQ(b->anim_seq, GUARDIAN4_EYE_SHUT);
    EXPECT_FLOAT_EQ(hands[0]->floats[3], 0.0f);

    // Pulled wide open, then alone: the grip relaxes by 0.55 and the lid follows.
    b->anim_seq = GUARDIAN4_EYE_OPEN;
    hands[0]->floats[3] = -40.0f;
    std::vector<int> closed_at;
    for (int f = 1; f <= 100 && b->anim_seq > GUARDIAN4_EYE_SHUT; f++) {
        const uint16_t before = b->anim_seq;
        bench.step();
        if (b->anim_seq != before)
            closed_at.push_back(f);
    }
    // -40 + 0.55 n passes -33, -24, -17, -7 (60 frames reach it, not past) and -4.
    EXPECT_EQ(closed_at, (std::vector<int>{13, 30, 42, 61, 66}));
}

TEST_F(Guardian4LidHandTest, WideOpenTheHandsFlyOffOnAReachAndGoHomeOnACharge)
{
    ASSERT_TRUE(run_until(both_hold, 300));
    b->anim_seq = GUARDIAN4_EYE_OPEN;
    b->state = GUARDIAN4_REACH;
    hands[1]->update_fn = [](Task*) { return true; };
    bench.step();
    EXPECT_EQ(hands[0]->state, FLY_OFF);
    EXPECT_FLOAT_EQ(hands[0]->floats[3], 8.0f);
    const float heading = hands[0]->floats[4] * 180.0f / 3.14159265f;
    EXPECT_GE(heading, 240.0f - 1e-3f);
    EXPECT_LE(heading, 260.0f + 1e-3f) << "up and out to the left";
    ASSERT_TRUE(run_until([](const Guardian4LidHandTest& t) { return t.hands[0]->state == OFF; }, 200));
    // Off screen it waits for the next state 7.
    b->state = GUARDIAN4_AIM;
    bench.step(5);
    EXPECT_EQ(hands[0]->state, OFF);
    b->state = GUARDIAN4_WAITING;
    bench.step();
    EXPECT_EQ(hands[0]->state, APPROACH);

    // The charge sends a holding hand home.
    hands[1]->update_fn = guardian4_lid_hand_update;
    hands[1]->state = HOLD;
    b->anim_seq = GUARDIAN4_EYE_OPEN;
    b->state = GUARDIAN4_CHARGE;
    bench.step();
    EXPECT_EQ(hands[1]->state, GO_HOME);
    EXPECT_EQ(hands[1]->anim_seq, 74);
}

TEST_F(Guardian4LidHandTest, AHandShotDownLowersTheCountAHeavyHitLeavesIt)
{
    ASSERT_TRUE(run_until(both_hold, 300));
    bench.step();
    strike(hands[0], 5);  // its life is p14 = 4
    EXPECT_EQ(hands[0]->state, SHOT_DOWN);
    EXPECT_EQ(hands[0]->life, 4);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_HOLDING], 1);
    int frames = 0;
    while (hands[0]->state == SHOT_DOWN && frames < 40) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 17) << "faded by 15 a frame";
    EXPECT_EQ(hands[0]->state, OFF);

    strike(hands[1], 100);
    EXPECT_EQ(hands[1]->state, KNOCKED);
    EXPECT_EQ(hands[1]->sprite.corner_colours[0][0], 0);
    EXPECT_EQ(b->work[GUARDIAN4_WORK_HOLDING], 1) << "a heavy hit leaves the count";
    const float y = hands[1]->y;
    bench.step(10);
    EXPECT_LT(hands[1]->y, y) << "it rises";
}

TEST_F(Guardian4LidHandTest, AtTheDefeatTheHandsFadeOutAndAHandOffScreenEndsAtOnce)
{
    hands[1]->state = OFF;
    b->state = GUARDIAN4_DEFEAT;
    bench.step();
    EXPECT_FALSE(hands[1]->active) << "off screen: at once";
    ASSERT_TRUE(hands[0]->active);
    EXPECT_EQ(hands[0]->state, 255);
    int frames = 1;
    while (hands[0]->active && frames < 20) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 4) << "255, 204, 153, 102, then 51 ends it";
}

}  // namespace
