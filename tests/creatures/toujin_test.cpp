// The toujin: its sight, the wind-up's glow and flicker, a volley's shots and
// their spacing, the shots' flight and ends, the parry by state, side and time
// stop, the feet that always take a blow (once for a swing over both boxes), and
// the stun it gets up from.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "creatures/toujin.h"
#include "creatures_env.h"
#include "world/objects.h"

namespace {

// Puts a toujin on the bench, steers what it does through the player's position, and reads its
// state, cell, boxes and life after each update. A player in sight leads it from walking through
// winding up to throwing; a parried blow from the front leads it through recoil and stun to
// getting up. Tests of later stages write the state directly and keep the player too high to be
// seen, so that sight does not change the state under them. Cases end their toujin, and any shots
// they count, before the next one starts.
struct ToujinTest : CreatureTest {
    // p1 drop kind 3, p2 level 0 (delay 8), p3 life 8, p4 contact 4, p5 flag 9,
    // p6 shot level 1, then shots a volley, updates between, shot damage 5.
    Task* make(float x, int32_t right = 0, int32_t shots = 3, int32_t between = 10)
    {
        // Parameters run from p0, the facing, to p9, the shot damage. By default it faces left and
        // throws three shots. At y 400 its 40-pixel height stands on the floor at 440.
        return bench.place({.type = 98, .params = {right, 3, 0, 8, 4, 9, 1, shots, between, 5}, .x = x, .y = 400});
    }
    // The player out of its sight (too high), on one side of it.
    void player_aside(const Task* t, bool right) { bench.player_move(t->x + (right ? 60.0f : -60.0f), 200); }
};

TEST_F(ToujinTest, ItSeesAPlayerAheadAboutItsHeightThroughAClearStrip)
{
    const struct {
        const char* name;
        int32_t right;
        // A player at 392 counts as level with a toujin at 400, so the heights are measured from
        // 392: 29 off is still seen, 30 off is not.
        float px, py;
        bool wall;
        bool sees;
    } cases[] = {
        {"ahead on the left", 0, 100, 392, false, true},
        {"ahead on the right", 1, 500, 392, false, true},
        {"behind", 0, 500, 392, false, false},
        {"29 px higher", 0, 100, 392 - 29 + 0.0f, false, true},
        {"30 px higher", 0, 100, 362, false, false},
        {"30 px lower", 0, 100, 422, false, false},
        {"a wall between", 0, 100, 392, true, false},
        {"a wall between, on the right", 1, 500, 392, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        if (c.wall)
            fill(c.right ? 40 : 20, 41, c.right ? 41 : 21, 42);  // a cell 10 px below its top
        Task* t = make(300, c.right);
        ASSERT_NE(t, nullptr);
        bench.player_move(c.px, c.py);
        // No update runs between placing the toujin and asking what it sees, so the refresh an
        // update would otherwise bring is called by hand.
        obj_refresh_scroll(t);
        EXPECT_EQ(toujin_sees_player(t), c.sees);
        task_kill(t);
    }
}

TEST_F(ToujinTest, SeeingThePlayerItWindsUpItsGlowFiveAnUpdateFlickeringEveryThirdThenThrows)
{
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    bench.player_move(100, 392);
    bench.step();
    ASSERT_EQ(t->state, TOUJIN_WINDING_UP);
    EXPECT_EQ(t->anim_seq, 6);
    // A cell delay of 8 holds the cell for 9 updates.
    EXPECT_EQ(frames_in_cell(t), 9) << "cell 6 for the cell delay";
    ASSERT_EQ(t->anim_seq, 7);
    std::vector<int32_t> flicker;
    int n = 0;
    // The glow is checked only while the wind-up lasts, since the update that passes 254 already
    // changes the state. It reaches 5 x 50 = 250 on the 50th update and would be 255 on the 51st,
    // which throws.
    while (t->state == TOUJIN_WINDING_UP && n < 100) {
        bench.step();
        n++;
        if (t->state == TOUJIN_WINDING_UP) {
            EXPECT_EQ(t->work[TOUJIN_WORK_GLOW], 5 * n);
            flicker.push_back(t->work[TOUJIN_WORK_FLICKER]);
        }
    }
    EXPECT_EQ(n, 51) << "past 254";
    EXPECT_EQ(t->state, TOUJIN_THROWING);
    EXPECT_EQ(t->anim_seq, 8);
    // The flicker flips on the 3rd and 6th updates, so the first run is only two long and the
    // later one three.
    EXPECT_EQ((std::vector<int32_t>(flicker.begin(), flicker.begin() + 7)), (std::vector<int32_t>{0, 0, 1, 1, 1, 0, 0}));
}

TEST_F(ToujinTest, AVolleyThrowsItsFirstShotAtOnceThenOneEveryBetweenPlusTwoUpdates)
{
    const struct {
        int32_t shots, between;
        // Shots come between + 2 updates apart: with 10 that is 1, 13, 25, and with 4 it is 1, 7.
        // A volley of 0 still throws one.
        std::vector<int> at;  // the throwing updates that made a shot
    } cases[] = {
        {3, 10, {1, 13, 25}},
        {2, 4, {1, 7}},
        {1, 10, {1}},
        {0, 10, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shots << " shots, " << c.between << " between");
        floor_only();
        Task* t = make(300, 0, c.shots, c.between);
        ASSERT_NE(t, nullptr);
        player_aside(t, false);
        t->state = TOUJIN_THROWING;
        // Cell 8 is the one the wind-up hands over with, so the volley starts as it would in play.
        t->anim_seq = 8;
        bench.sounds.clear();
        std::vector<int> at;
        for (int n = 1; n <= 60 && t->state == TOUJIN_THROWING; n++) {
            // A shot is noticed by the count going up. At 2.7 an update the first flies about 65
            // pixels by the time the third is thrown, so none leaves the screen and hides a new
            // one.
            const size_t before = count(toujin_shot_create);
            bench.step();
            if (count(toujin_shot_create) > before)
                at.push_back(n);
        }
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(sound_count(52), int(c.at.size()));
        EXPECT_EQ(t->state, TOUJIN_WALKING) << "no player in sight: it walks on";
        // Shots outlive their thrower, so they are removed here or they would be counted in the
        // next case.
        for (Task* s : ObjectBench::made_by(toujin_shot_create))
            task_kill(s);
        task_kill(t);
        bench.step();
    }
}

TEST_F(ToujinTest, ItsShotFliesFromItsHandEndsOffScreenAndAFrameAfterAWall)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    player_aside(t, true);
    t->state = TOUJIN_THROWING;
    // The first throwing update already makes a shot, so one step is enough.
    bench.step();
    Task* s = ObjectBench::only(toujin_shot_create);
    EXPECT_EQ(s->anim_seq, 18);
    EXPECT_EQ(s->layer, 10);
    EXPECT_EQ(s->ints[2], 5);
    const float x = s->x;
    bench.step();
    EXPECT_NEAR(s->x - x, 2.7f, 1e-4) << "(1 + 1) x 1.35";
    // The shot keeps the height it was thrown at, 20 below the toujin's top.
    EXPECT_EQ(s->y, 420.0f);
    const std::vector<HitBox> box = post_boxes(s, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].value, 5);
    // The box is centred on the shot, 15 to each side, and is placed in screen terms, with the
    // scroll offset draw_x taken off.
    EXPECT_EQ(box[0].x, s->x - s->draw_x - 15.0f);
    EXPECT_EQ(box[0].width, 30.0f);
    EXPECT_EQ(box[0].height, 20.0f);
    EXPECT_GT(frames_until_end(s), 0) << "past the screen's right";
    task_kill(t);

    fill(50, 40, 52, 44);  // a wall from x 500
    // Made without a toujin, from the facing, shot level and damage. It starts 20 short of the
    // wall.
    Task* w = bench.spawn(16, toujin_shot_create, {.ints = {1, 1, 5}, .x = 480, .y = 420});
    const TaskRef held(w);
    int n = 0;
    while (w->state == 0 && n < 40) {
        bench.step();
        n++;
    }
    ASSERT_EQ(w->state, 1);
    // The shot meets the wall 10 pixels ahead of its x. Four steps of 2.7 from 480 would give
    // 490.8, so it is set back to 490. It then stays for one more update without a box, so it can
    // no longer hit.
    EXPECT_EQ(w->x + 10.0f, 500.0f) << "against the wall";
    EXPECT_TRUE(post_boxes(w, HITBOX_BLOCKABLE_SHOT).empty());
    EXPECT_TRUE(held.alive());
    bench.step();
    EXPECT_FALSE(held.alive());
}

TEST_F(ToujinTest, UpperBodyBlowsAreParriedByStateSideAndTimeStop)
{
    const struct {
        const char* name;
        int32_t state;
        bool front, stopped;
        int32_t life, after;
    } cases[] = {
        {"walking, from the front: recoil", TOUJIN_WALKING, true, false, 8, TOUJIN_RECOILING},
        {"walking, from behind: turn", TOUJIN_WALKING, false, false, 8, TOUJIN_TURNING_ROUND},
        {"walking, front, time stop: damage", TOUJIN_WALKING, true, true, 5, TOUJIN_WALKING},
        {"walking, behind, time stop: parried in place", TOUJIN_WALKING, false, true, 8, TOUJIN_WALKING},
        {"turning, from the front: recoil", TOUJIN_TURNING, true, false, 8, TOUJIN_RECOILING},
        {"winding up, from the front: damage", TOUJIN_WINDING_UP, true, false, 5, TOUJIN_WINDING_UP},
        {"winding up, from behind: parried", TOUJIN_WINDING_UP, false, false, 8, TOUJIN_WINDING_UP},
        {"throwing, from the front: damage", TOUJIN_THROWING, true, false, 5, TOUJIN_THROWING},
        {"throwing, from behind: parried", TOUJIN_THROWING, false, false, 8, TOUJIN_THROWING},
        {"stunned, from the front: parried", TOUJIN_STUNNED, true, false, 8, TOUJIN_STUNNED},
        {"recoiling, from behind: parried", TOUJIN_RECOILING, false, false, 8, TOUJIN_RECOILING},
        {"getting up, from behind: turn", TOUJIN_GETTING_UP, false, false, 8, TOUJIN_TURNING_ROUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        Task* t = make(300);  // facing left: its front is on the left
        ASSERT_NE(t, nullptr);
        // The side of a blow is the side the player is on. The weapon box is the same in every
        // case, so only the player's place makes it a blow from the front or from behind.
        player_aside(t, !c.front);
        bench.step();
        t->state = c.state;
        // The state is written directly, so the cell is set to one that fits it: 11 starts the
        // recoil and 9 starts getting up.
        t->anim_seq = c.state == TOUJIN_GETTING_UP ? 9 : c.state == TOUJIN_RECOILING ? 11 : 6;
        t->work[TOUJIN_WORK_PHASE] = c.state == TOUJIN_THROWING ? 2 : 0;
        // Starts the wait away from 0, so that a parry which restarts it can be seen.
        t->work[TOUJIN_WORK_WAIT] = 30;
        t->work[CREATURE_WORK_TIMER] = 0;
        time_stop(c.stopped);
        bench.sounds.clear();
        // Covers 400 to 420, wholly in the upper-body box and clear of the feet at 433. Damage 3
        // takes life from 8 to 5 when it is not parried.
        weapon(t->x + 5, t->y, 30, 20, 3);
        bench.step();
        weapons_away();
        time_stop(false);
        EXPECT_EQ(t->life, c.life);
        EXPECT_EQ(t->state, c.after);
        // Each blow makes exactly one of two sounds: 7 for a parry, 21 for damage.
        EXPECT_EQ(sound_count(7), c.life == 8 ? 1 : 0);
        EXPECT_EQ(sound_count(21), c.life == 8 ? 0 : 1);
        // Relies on the order of the states: recoiling and those after it are the ones whose wait
        // a parry restarts. Moving a state in that order changes which cases are checked.
        if (c.life == 8 && c.state >= TOUJIN_RECOILING)
            EXPECT_EQ(t->work[TOUJIN_WORK_WAIT], 0) << "the stun wait restarts";
        task_kill(t);
        bench.step();
    }
}

TEST_F(ToujinTest, ItsFeetAlwaysTakeABlowAndASwingOverBothCountsOnceAsAnUpperBodyBlow)
{
    const struct {
        const char* name;
        float y, height;
        int32_t life;
    } cases[] = {{"the feet", 36, 4, 5}, {"both boxes", 0, 40, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300);
        ASSERT_NE(t, nullptr);
        player_aside(t, false);
        bench.step();
        // A stunned toujin parries blows to its upper body from the front, so life can only be
        // lost here through the feet.
        t->state = TOUJIN_STUNNED;
        t->work[TOUJIN_WORK_WAIT] = 30;
        // The first case covers 436 to 440, inside the feet box only. The second covers 400 to 440
        // and touches both boxes; the parry wins, so life stays at 8.
        weapon(t->x + 5, t->y + c.y, 30, c.height, 3);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, c.life);
        EXPECT_EQ(t->state, TOUJIN_STUNNED);
        task_kill(t);
        bench.step();
    }
}

TEST_F(ToujinTest, RecoiledItIsStunnedSixtyOneUpdatesThenGetsUpAndWindsUpIfItSeesThePlayer)
{
    for (bool sees : {false, true}) {
        SCOPED_TRACE(sees ? "seeing the player" : "without the player in sight");
        Task* t = make(300);
        ASSERT_NE(t, nullptr);
        // Keeps the player on its front side, so the blow makes it recoil, but out of sight, so it
        // does not wind up first.
        player_aside(t, false);
        bench.step();
        weapon(t->x + 5, t->y, 30, 20, 3);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, TOUJIN_RECOILING);
        std::vector<uint16_t> cells;
        while (t->state == TOUJIN_RECOILING) {
            bench.step();
            // Records a cell only when it changes. It is read after the update, so the cell shown
            // as the recoil ends is recorded too.
            if (cells.empty() || cells.back() != t->anim_seq)
                cells.push_back(t->anim_seq);
        }
        EXPECT_EQ(cells, (std::vector<uint16_t>{11, 10, 9}));
        EXPECT_EQ(until_state(t, TOUJIN_GETTING_UP, 100), 61);
        EXPECT_EQ(t->anim_seq, 9);
        // The player comes into sight only once it is getting up, so what it does next depends on
        // what it sees at the end of that.
        if (sees)
            bench.player_move(100, 392);
        const int32_t expected = sees ? TOUJIN_WINDING_UP : TOUJIN_WALKING;
        // The getting-up cells play in the reverse order of the recoil's, 3 x 17 = 51 updates in
        // all.
        EXPECT_EQ(until_state(t, expected, 100), 51) << "cells 9..11, 17 updates each";
        EXPECT_EQ(t->anim_seq, sees ? 6 : 0);
        task_kill(t);
        bench.step();
    }
}

TEST_F(ToujinTest, ItsBoxesAreTheUpperBodyTargetTheFeetAndTheContact)
{
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    bench.step();
    const std::vector<HitBox> target = post_boxes(t, HITBOX_WEAPON_TARGET);
    const std::vector<HitBox> body = post_boxes(t, HITBOX_CREATURE_BODY);
    const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(target.size(), 1u);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(target[0].y, 400.0f);
    // The two boxes meet without overlapping: the upper body takes 400 to 433 and the feet 433 to
    // 440. Together they span the 40 of the contact box, so a change to one height needs the other
    // to follow.
    EXPECT_EQ(target[0].height, 33.0f);
    EXPECT_EQ(body[0].y, 433.0f);
    EXPECT_EQ(body[0].height, 7.0f);
    EXPECT_EQ(contact[0].height, 40.0f);
    EXPECT_EQ(contact[0].value, 4);
    // Both boxes start 5 in from the toujin's left edge, in screen terms with the scroll offset
    // taken off.
    EXPECT_EQ(body[0].x, t->x - t->draw_x + 5.0f);
    EXPECT_EQ(target[0].x, body[0].x);
}

}  // namespace
