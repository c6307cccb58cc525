// The kuusarikku: the white appearance, the walk and the blows that hurry its
// take-off, the wind-up's glow and guard box, the flight's phases, targets and
// landing, the wing pictures, and the defeat with and without item 63 (in the air
// when it fell in flight).
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/kuusarikku.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

// Follows a creature from its white appearance through walking, wind-up, flight and landing to its
// defeat, mostly by reaching each state through real updates and then setting the few slots a test
// needs. The glow decides what a weapon meets: without it a body box owned by a follower task
// takes blows, with it the creature's own guard turns them aside. One work slot counts the idle
// time on the ground and holds the phase number in flight, so its meaning depends on the state.
// Draws that would vary are seeded before the update or call that uses them.
constexpr int32_t LIFE = 10;

// Set 155: twelve sequences of six keys, each showing parts 0..12 (cell = part id);
// sequences 10 and 11 show the wings on cells 13 + key (left) and 16 + key (right).
MddFileDesc model_set()
{
    MddFileDesc d;
    // Thirteen part cells and two groups of three wing cells, 0 to 18 in all.
    for (int i = 0; i < 19; i++)
        d.cells.push_back({int16_t(20 * i), 0, 16, 16, {}});
    for (int s = 0; s < 12; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 6; k++) {
            MddKeySpec key{2, 2, {}};
            for (uint8_t p = 0; p < 13; p++) {
                uint16_t cell = p;
                // The wing parts 11 and 12 leave their own cells in sequences 10 and 11: key 4 of
                // sequence 10 shows cell 13 + 1 = 14, key 5 of sequence 11 shows 16 + 2 = 18.
                if (s >= 10 && p >= 11)
                    cell = uint16_t((s == 10 ? 13 : 16) + k % 3);
                // Each part stands at the same point, so box positions come from the creature's
                // own offsets and not from the pose.
                key.parts.push_back({cell, p, int16_t(55), int16_t(68), 0});
            }
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

// The helpers build on one another: walking calls make and waits out the appearance, and
// wind_up_next expects a creature that already walks.
struct KuusarikkuTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(KUUSARIKKU_SET, model_set());
        bench.player_move(600, 380);
    }
    // p0 amount 2, p1 kind 3, p2 strength s, p3 life 10, p4 contact 4, p5 value 7, p7 charged contact 9.
    Task* make(int32_t strength = 2, std::vector<PlacementFlagOp> actions = {}, float x = 200, float y = 340)
    {
        return bench.place(
            {.type = 135, .params = {2, 3, strength, LIFE, 4, 7, 0, 9}, .actions = actions, .x = x, .y = y});
    }
    Task* walking(int32_t strength = 2, std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(strength, actions);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot stand in a function that returns a task.
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, KUUSARIKKU_WALKING), 0);
        return t;
    }
    static Task* follower(const Task* t) { return static_cast<Task*>(t->ptrs[KUUSARIKKU_PTR_FOLLOWER]); }
    static AnimInstance* model(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[KUUSARIKKU_PTR_MODEL]); }
    // The weapon stays in the room after this call; a caller that wants one blow must take it away
    // again, as blow does.
    void strike(const Task* t, int32_t damage) { weapon(t->x + 30, t->y + 60, 50, 50, damage); }
    void blow(const Task* t, int32_t damage)
    {
        strike(t, damage);
        // A single update with the weapon present, so that one call is one blow.
        bench.step();
        weapons_away();
    }
    // The wind-up begins on the next update.
    void wind_up_next(Task* t)
    {
        // Fills the idle count up to its limit by hand, in place of some 240 updates of walking,
        // and fixes the coming draw out of ten so that each run takes the same course.
        t->work[KUUSARIKKU_WORK_IDLE] = t->work[KUUSARIKKU_WORK_IDLE_WAIT];
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 3)));
    }
};

TEST_F(KuusarikkuTest, ItAppearsWhiteDarkensAndThenTakesBlowsThroughItsFollower)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->y, 330.0f) << "10 px above its placement";
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    // The wait is 240 x f; the strength limit test at the end shows f and the wait both at 0 for
    // strength 6.
    EXPECT_EQ(t->work[KUUSARIKKU_WORK_IDLE_WAIT], 240) << "s 2: f 1.0";
    bench.step();
    EXPECT_EQ(sound_count(135), 1);
    EXPECT_EQ(sound_pitch(135), -100.0f);
    EXPECT_EQ(sound_pitch(78), -550.0f);
    // Starts at 1 because one update has already run above.
    int n = 1;
    while (t->state == KUUSARIKKU_APPEARING && n < 300) {
        // While it appears it lays no boxes at all, so it can neither hurt nor be hurt.
        EXPECT_EQ(t->post_update_fn, nullptr);
        bench.step();
        n++;
    }
    EXPECT_EQ(n, 102) << "51 updates of alpha up, 51 of white down";
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(colour(t)[3], 255);
    EXPECT_EQ(t->after_hit_fn, kuusarikku_hit);
    ASSERT_TRUE(creature_made(follower(t)));
    // The third argument names the box's owner: the blow is taken by the follower, not by the
    // creature's own task.
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, follower(t)), 1u);
    const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, 4);
    // The contact box begins 30 px in from the creature's left edge for this facing.
    EXPECT_EQ(contact[0].x, t->x + 30.0f) << "facing left";
    EXPECT_EQ(contact[0].width, 63.0f);
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 0u);
}

// The idle count runs toward a limit of 240, so every surviving blow brings the take-off 20
// updates nearer.
TEST_F(KuusarikkuTest, ASurvivingBlowWhileWalkingHurriesTheTakeOff)
{
    Task* t = walking();
    const int32_t idle = t->work[KUUSARIKKU_WORK_IDLE];
    blow(t, 2);
    EXPECT_EQ(t->life, LIFE - 2);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(t->work[KUUSARIKKU_WORK_IDLE], idle + 1 + 20) << "one update and the blow's 20";
    EXPECT_EQ(colour(t)[0], 255);
}

TEST_F(KuusarikkuTest, TheWindUpChargesTheGlowAndTakesOffNoSoonerThanFiftyOneFrames)
{
    Task* t = walking();
    wind_up_next(t);
    // This update only enters the wind-up; the glow starts to rise on the next, which the loop
    // counts as n = 1.
    bench.step();
    ASSERT_EQ(t->state, KUUSARIKKU_WINDING_UP);
    EXPECT_EQ(sound_pitch(113), -175.0f);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    int n = 0;
    while (t->state == KUUSARIKKU_WINDING_UP && n < 300) {
        bench.step();
        n++;
        // The glow follows this rule in the wind-up alone, so the update that takes off is left
        // out.
        if (t->state == KUUSARIKKU_WINDING_UP)
            EXPECT_EQ(t->work[KUUSARIKKU_WORK_GLOW], std::min(5 * n, 255));
    }
    // 5 x 51 = 255 is the earliest full glow. The check is a lower bound, since the take-off may
    // come later than that.
    EXPECT_GE(n, 51);
    EXPECT_EQ(t->state, KUUSARIKKU_FLYING);
    EXPECT_EQ(t->anim_seq, 6) << "facing left";
    EXPECT_EQ(sound_pitch(126), -325.0f);
}

TEST_F(KuusarikkuTest, ChargedItOnlyGuardsAWeaponTurnsAsideWithSoundSeven)
{
    Task* t = walking();
    wind_up_next(t);
    // The first update enters the wind-up and two more bring the glow to 10, so a faint glow is
    // enough to change the boxes.
    bench.step(3);
    ASSERT_EQ(t->state, KUUSARIKKU_WINDING_UP);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t, t), 1u);
    const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    // Contact now costs p7's 9 in place of p4's 4.
    EXPECT_EQ(contact[0].value, 9);
    bench.sounds.clear();
    blow(t, 5);
    // A blow of 5 would have halved the life; the guard lets none of it through.
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(sound_count(21), 0);
}

// The way to the target is 640 - 2 x centre, the centre being x + 55. A short way gets 200 more in
// its own direction: x 300 has its centre at 355, so 640 - 710 = -70 becomes -270 and the target
// is 300 - 270 = 30. From x 100 the way is 330, long enough to stay.
TEST_F(KuusarikkuTest, TargetsFollowTheHeightTableAndCrossTheScreensMiddle)
{
    Task* t = walking();
    struct Case {
        float sy;
        int draw;
        float target_y;
        float sx;
        float target_x;
    } cases[] = {
        {330, 0, 90, 100, 430},  // centre 155: 330 to the mirror point
        {330, 2, 170, 300, 30},  // centre 355: -70, pushed to -270
        {250, 9, 330, 200, 530}, // centre 255: 130, pushed to 330
        {249, 4, 10, 500, 30},   // centre 555: -470
        {90, 1, 250, 250, 480},  // centre 305: 30, pushed to 230
        {89, 5, 250, 0, 530},    // centre 55: 530
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sy);
        t->x = c.sx;
        t->y = c.sy;
        // The seed has to be set anew for each case, as picking a target uses up the draw.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.draw)));
        obj_refresh_scroll(t);  // as its update does first
        kuusarikku_pick_target(t);
        EXPECT_EQ(t->floats[KUUSARIKKU_FLOAT_TARGET_Y], c.target_y);
        EXPECT_EQ(t->floats[KUUSARIKKU_FLOAT_TARGET_X], c.target_x);
    }
}

TEST_F(KuusarikkuTest, TheFlightTakesOffAcrossThenRoamsWithANewTargetAtLeastEverySixtyOneFrames)
{
    Task* t = walking(2);
    wind_up_next(t);
    ASSERT_GT(until_state(t, KUUSARIKKU_FLYING), 0);
    // The sideways limit is 2.89 x (strength + 1), so 8.67 at strength 2; the vertical one below
    // is 2.54 x 3 = 7.62.
    const float limit = 2.89f * 3;
    int n = 0;
    // In flight this slot is the phase: 0 taking off, 1 approaching, 2 and more roaming. The first
    // phase ends at full speed.
    while (t->work[KUUSARIKKU_WORK_IDLE] == 0 && n < 100) {
        bench.step();
        n++;
        EXPECT_LE(t->floats[KUUSARIKKU_FLOAT_VX], 0.0f) << "toward its facing, left";
    }
    EXPECT_EQ(t->work[KUUSARIKKU_WORK_IDLE], 1);
    EXPECT_FLOAT_EQ(t->floats[KUUSARIKKU_FLOAT_VX], -limit);
    // Roaming: the velocity within its limits, the target timer never past 61.
    int roaming = 0;
    // It may land before 600 updates are over, and the limits hold for flight, so the state is
    // part of the condition.
    for (int k = 0; k < 600 && t->state == KUUSARIKKU_FLYING; k++) {
        bench.step();
        EXPECT_LE(std::fabs(t->floats[KUUSARIKKU_FLOAT_VX]), limit + 1e-4f);
        EXPECT_LE(std::fabs(t->floats[KUUSARIKKU_FLOAT_VY]), 2.54f * 3 + 1e-4f);
        // The timer is read after the update, so 60 is the highest value seen and the 61st frame
        // starts it over.
        EXPECT_LE(t->work[KUUSARIKKU_WORK_TARGET_TIMER], 60);
        // Taking off draw_x and draw_y turns the room position into a screen position, which is
        // what the flight is confined by.
        const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
        EXPECT_TRUE(sx >= -55.0f && sx <= 595.0f && sy >= -55.0f && sy <= 425.0f);
        roaming += t->work[KUUSARIKKU_WORK_IDLE] >= 2;
    }
    // Makes sure that the checks above have really covered the roaming phase and not just the
    // approach.
    EXPECT_GT(roaming, 0);
}

// The first two cases differ in the phase alone, the first and third in the height alone, so each
// condition is shown to matter by itself.
TEST_F(KuusarikkuTest, ItLandsOnlyInTheRoamingPhaseOverAFloorWithRoomAbove)
{
    struct Case {
        const char* name;
        int32_t phase;
        // At 335 the feet are at 445, 5 px into the floor; at 200 they are at 310, far above it.
        float y;  // of the top-left; the floor's top is at 440, its feet 110 below
        bool lands;
    } cases[] = {
        {"roaming over the floor", 2, 335, true},
        {"still approaching", 1, 335, false},
        {"too high to find the floor", 2, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = walking();
        wind_up_next(t);
        ASSERT_GT(until_state(t, KUUSARIKKU_FLYING), 0);
        bench.sounds.clear();
        t->x = 250;
        t->y = c.y;
        t->work[KUUSARIKKU_WORK_IDLE] = c.phase;
        t->floats[KUUSARIKKU_FLOAT_VX] = -1.0f;
        t->floats[KUUSARIKKU_FLOAT_VY] = 3.0f;
        t->floats[KUUSARIKKU_FLOAT_TARGET_X] = 250;
        t->floats[KUUSARIKKU_FLOAT_TARGET_Y] = 440;
        // One update decides, so every slot the landing test reads is set just before it.
        bench.step();
        EXPECT_EQ(t->state == KUUSARIKKU_LANDING, c.lands);
        if (c.lands) {
            EXPECT_EQ(t->y + 110.0f, FLOOR_Y) << "set down on the floor";
            EXPECT_EQ(take_dust(), std::vector<int>{4}) << "moving left";
            EXPECT_FLOAT_EQ(t->floats[KUUSARIKKU_FLOAT_VX], 0.65f) << "-1 stepped 0.35 toward the target, made positive";
            EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
            EXPECT_EQ(sound_pitch(125), -325.0f);
            // The landing speed wears off by itself, with no help from the test.
            EXPECT_GT(until_state(t, KUUSARIKKU_WALKING), 0) << "it slides to a stop and walks";
        }
        // The killed creature is followed by one update before the next is placed.
        task_kill(t);
        bench.step();
    }
}

TEST_F(KuusarikkuTest, TheWingBeatTakesTheWingSequencesPicturesEveryFourthFrame)
{
    Task* t = walking();
    wind_up_next(t);
    ASSERT_GT(until_state(t, KUUSARIKKU_FLYING), 0);
    AnimInstance* m = model(t);
    for (int k = 0; k < 12; k++) {
        bench.step();
        // The expected cells 13 to 15 belong to the wing sequence used along with sequence 6, so
        // the check ends when the creature turns or lands.
        if (t->state != KUUSARIKKU_FLYING || m->sequence != 6)
            break;
        // Sequence 6 itself gives parts 11 and 12 the cells 11 and 12, so finding 13 + key there
        // proves that the pictures were replaced. Both wings share the one key.
        const int wing = t->work[KUUSARIKKU_WORK_WING_KEY];
        EXPECT_EQ(m->parts_by_id[11]->pose->cell, &m->set->cells[13 + wing]) << k;
        EXPECT_EQ(m->parts_by_id[12]->pose->cell, &m->set->cells[13 + wing]) << k;
        EXPECT_EQ(m->parts_by_id[10]->pose->cell, &m->set->cells[10]) << "other parts keep theirs";
    }
}

TEST_F(KuusarikkuTest, TheDefeatPaysOutAtGreenAndKeepsThePlacementWithoutItem63)
{
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}};
    // The round without the item comes first: it leaves flag 110 at 0, and the round with the item
    // then sets it.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        Task* t = walking(2, actions);
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        bench.sounds.clear();
        blow(t, LIFE);
        ASSERT_EQ(t->state, KUUSARIKKU_COLLAPSING);
        // The blow equals the life, so 0 is left with the item; without it the life is held at 1.
        EXPECT_EQ(t->life, held ? 0 : 1);
        EXPECT_EQ(t->post_update_fn, nullptr);
        bench.step();
        EXPECT_EQ(sound_count(8), 1);
        ASSERT_GT(until_state(t, KUUSARIKKU_DISSOLVING), 0);
        EXPECT_EQ(model(t)->sequence, 8);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(sound_pitch(135), -225.0f);
        int n = 0;
        while (colour(t)[1] < 255 && n < 100) {
            // Nothing is paid out while green is still rising; the eight sprites and the pickups
            // appear when it reaches 255.
            EXPECT_EQ(count(fx_rising_sprite_create), 0u);
            bench.step();
            n++;
        }
        EXPECT_EQ(n, 51);
        EXPECT_EQ(count(fx_rising_sprite_create), 8u);
        EXPECT_FALSE(ObjectBench::made_by(drop_pickup_create).empty());
        EXPECT_EQ(flag(110), held ? 1 : 0) << "the first action only with the item";
        EXPECT_EQ(flag(111), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        // 52 fits a fade of 5 an update from 255, which takes 51, and one update to end.
        EXPECT_EQ(frames_until_end(t), 52);
        // These would otherwise be found by the next round, whose loop expects no sprites at
        // first.
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            task_kill(r);
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
    }
}

TEST_F(KuusarikkuTest, KilledInFlightItStaysInTheAir)
{
    Task* t = walking();
    wind_up_next(t);
    ASSERT_GT(until_state(t, KUUSARIKKU_FLYING), 0);
    bench.step(80);
    ASSERT_EQ(t->state, KUUSARIKKU_FLYING);
    // With any charge left the blow would be turned aside by the guard and the creature would not
    // fall.
    t->work[KUUSARIKKU_WORK_GLOW] = 0;  // the charge long faded
    blow(t, LIFE);
    ASSERT_GE(t->state, KUUSARIKKU_COLLAPSING);
    // Taken after the killing update, so later movement would show against it.
    const float x = t->x, y = t->y;
    EXPECT_GT(until_state(t, KUUSARIKKU_DISSOLVING), 0);
    bench.step(20);
    EXPECT_EQ(t->x, x);
    EXPECT_EQ(t->y, y) << "no fall";
}

// Strength 6 is where the pace factor reaches 0; the walk of 0.32 x (strength + 1) stops at 0.32 x
// 7 = 2.24 as well, so 7 and 30 give the same numbers.
TEST_F(KuusarikkuTest, StrengthLevelsAboveSixAreHeldAtSix)
{
    for (int32_t s : {6, 7, 30}) {
        Task* t = make(s);
        EXPECT_EQ(t->floats[KUUSARIKKU_FLOAT_PACE], 0.0f) << s;
        EXPECT_EQ(t->work[KUUSARIKKU_WORK_IDLE_WAIT], 0);
        EXPECT_FLOAT_EQ(t->floats[KUUSARIKKU_FLOAT_WALK], 0.32f * 7);
        task_kill(t);
        bench.step();
    }
}

}  // namespace
