// The thunderbird: its speeds by level, the white fade-in without boxes and the
// flight onto the ellipse on its own side, the circling direction by draw, the
// two-step turn to the player, the charge after 300 idle frames and the boxes of
// either aura state, the charged decisions by draw, the volley's fan and its
// shots, the dash that waits for a turn and fires as it crosses, the discharge,
// blows on the aura and through the follower, the full pool, and the defeat.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/thunderbird.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "player/drops.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/objects.h"

namespace {

// Contact damage (3) and shot damage (6) are unequal, so the value of an attack box shows which of
// the two it carries. With equal numbers the check that the aura hits with the shot damage would
// prove nothing.
constexpr int32_t LIFE = 4, CONTACT = 3, SHOT_DAMAGE = 6, EXPERIENCE = 9;
constexpr uint16_t DEFEAT_FLAG = 2630;

struct ThunderbirdTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(THUNDERBIRD_SET, 12, 80, 80, 6, 0, 100);
    }
    // p0 amount 1, p1 drop kind 1 (coins), p2 level, p3 life, p4 contact, p5 experience,
    // p6 shot level, p7 shot damage.
    Task* make(int32_t level = 0, float x = 500.0f, float y = 100.0f, int32_t shot_level = 0)
    {
        return bench.place({.type = 119,
                            .params = {1, 1, level, LIFE, CONTACT, EXPERIENCE, shot_level, SHOT_DAMAGE},
                            .actions = {{DEFEAT_FLAG, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // Null when the pool had no room for a follower. Tests that write through the result need a
    // bird made while a slot was still free.
    static Task* follower(const Task* t) { return static_cast<Task*>(t->ptrs[THUNDERBIRD_PTR_FOLLOWER]); }
    static int32_t& work(Task* t, int slot) { return t->work[slot]; }
    static float& fl(Task* t, int slot) { return t->floats[slot]; }
    static std::vector<Task*> shots() { return ObjectBench::made_by(thunderbird_shot_create); }
    // A spark keeps its kind in its state word. The list holds every hit spark the bench finds, so
    // sparks left by an earlier case have to be killed before a new count.
    static std::vector<int32_t> spark_kinds()
    {
        std::vector<int32_t> kinds;
        for (Task* s : ObjectBench::made_by(fx_hit_spark_create))
            kinds.push_back(s->state);
        return kinds;
    }
    // On the ellipse at the angle, circling uncharged and held still there.
    Task* circling(float angle = 90.0f)
    {
        Task* t = make();
        EXPECT_NE(t, nullptr);
        // Puts the bird past its fade-in and approach by setting what they leave behind. Both
        // hooks are set by hand because a bird still fading in has neither, and without the
        // post-update it posts no boxes. Black at full alpha is the colour the fade ends on. With
        // the speed and both circling caps at 0 the bird stays at its angle; a test that wants
        // motion raises them after this call.
        t->state = THUNDERBIRD_CIRCLING;
        t->post_update_fn = thunderbird_post_update;
        t->after_hit_fn = thunderbird_hit;
        sprite_set_colours(&t->sprite, 0, 0, 0, 255);
        fl(t, THUNDERBIRD_FLOAT_ANGLE) = angle;
        fl(t, THUNDERBIRD_FLOAT_SPEED) = 0.0f;
        fl(t, THUNDERBIRD_FLOAT_CIRCLE_CAP) = 0.0f;
        fl(t, THUNDERBIRD_FLOAT_CHARGED_CAP) = 0.0f;
        // Setting the angle does not move the bird. The references let the helper write the
        // matching point straight into its x and y.
        point(t, angle, t->x, t->y);
        return t;
    }
    // Builds on the uncharged pose and adds what a finished charge leaves: charge 255, aura scale
    // 1 and an energy. With an energy of 0 the next update starts the discharge. The inherited
    // caps of 0 still hold the bird in place.
    Task* charged(float angle = 90.0f, int32_t energy = THUNDERBIRD_FULL_ENERGY)
    {
        Task* t = circling(angle);
        t->state = THUNDERBIRD_CHARGED;
        work(t, THUNDERBIRD_WORK_CHARGE) = 255;
        fl(t, THUNDERBIRD_FLOAT_AURA_SCALE) = 1.0f;
        work(t, THUNDERBIRD_WORK_ENERGY) = energy;
        return t;
    }
    // The point of the ellipse in the bird's view, from a fresh scroll copy (a
    // draw leaves the screen position there).
    static void point(Task* t, float angle, float& x, float& y)
    {
        obj_refresh_scroll(t);
        thunderbird_ellipse_point(t, angle, x, y);
    }
    // The player's centre put at the room point.
    void player_centre_at(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }
};

TEST_F(ThunderbirdTest, TheLevelSetsItsSpeedCapsAndCellDelay)
{
    // The rows follow two rules. Each cap is its level 0 value times level + 1, so at level 2 the
    // approach cap is 1.56 * 3 = 4.68 and the dash cap 2.36 * 3 = 7.08. The cell delay is 9 less
    // twice the level: 9, 5 and 1.
    const struct {
        int32_t level;
        float approach, circle, charged, dash;
        int32_t delay;
    } cases[] = {
        {0, 1.56f, 0.42f, 0.84f, 2.36f, 9},
        {2, 4.68f, 1.26f, 2.52f, 7.08f, 5},
        {4, 7.80f, 2.10f, 4.20f, 11.80f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(c.level, 300, 200);
        ASSERT_NE(t, nullptr);
        // The place given is a corner and the bird's own position is its centre, 40 px further on
        // both axes: 300 becomes 340 and 200 becomes 240.
        EXPECT_EQ(t->x, 340.0f);
        EXPECT_EQ(t->y, 240.0f);
        EXPECT_FLOAT_EQ(fl(t, THUNDERBIRD_FLOAT_APPROACH_CAP), c.approach);
        EXPECT_FLOAT_EQ(fl(t, THUNDERBIRD_FLOAT_CIRCLE_CAP), c.circle);
        EXPECT_FLOAT_EQ(fl(t, THUNDERBIRD_FLOAT_CHARGED_CAP), c.charged);
        EXPECT_FLOAT_EQ(fl(t, THUNDERBIRD_FLOAT_DASH_CAP), c.dash);
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_DELAY), c.delay);
        EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_AURA_SCALE), 0.1f);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_TRUE(creature_made(follower(t)));
        task_kill(t);
    }
}

TEST_F(ThunderbirdTest, ItFadesInWhiteWithoutBoxesThenFliesOntoTheEllipseOnItsOwnSide)
{
    for (const bool player_right : {false, true}) {
        SCOPED_TRACE(player_right);
        // The bird's centre will be at x 240, so a player at 620 is on its right and one at 60 on
        // its left. Facing 1 goes with the mirrored picture; unmirrored, the bird looks left.
        player_centre_at(player_right ? 620.0f : 60.0f, 424.0f);
        Task* t = make(1, 200, 100);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(work(t, CREATURE_WORK_FACING), player_right ? 1 : 0);
        EXPECT_EQ(t->orient, player_right ? CREATURE_MIRROR : 0);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(colour(t)[3], 0);
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(sound_count(48), 1);
        // With the step above this makes 51 updates, in which the white goes from 255 to 0 and the
        // alpha from 0 to 255, 5 an update. The state changes one update after the colours are
        // done, and until then both hooks stay null, so the bird neither posts boxes nor takes
        // blows.
        for (int n = 2; n <= 51; n++) {
            bench.step();
            EXPECT_EQ(t->after_hit_fn, nullptr);
            EXPECT_EQ(t->post_update_fn, nullptr);
        }
        EXPECT_EQ(colour(t)[0], 0);
        EXPECT_EQ(colour(t)[3], 255);
        EXPECT_EQ(t->state, THUNDERBIRD_APPEARING);
        // Taken before the update that picks the target, because the angle is measured from where
        // the bird stood then. Seen from the player on the left, a bird at (240, 140) lies at
        // atan2(-284, 180), about -57.6 degrees. The comparison below is exact, so the angle has
        // to be kept with its sign and not wrapped into 0..360.
        const float x = t->x, y = t->y;
        bench.step();
        ASSERT_EQ(t->state, THUNDERBIRD_APPROACHING);
        EXPECT_EQ(t->after_hit_fn, thunderbird_hit);
        // The point of the ellipse on the line from the player through the bird.
        const float a = std::atan2(y - 424.0f, x - (player_right ? 620.0f : 60.0f)) * 180.0f / 3.14159265358979f;
        float tx, ty;
        point(t, a, tx, ty);
        EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_TARGET_X), tx);
        EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_TARGET_Y), ty);
        EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_ANGLE), a);
        EXPECT_GT(until_state(t, THUNDERBIRD_CIRCLING, 300), 0);
        // It lands on the target, then circles from there.
        EXPECT_NEAR(std::hypot(t->x - tx, t->y - ty), 0.0f, 2.0f);
        task_kill(t);
    }
}

TEST_F(ThunderbirdTest, TheArrivalDrawChoosesTheCirclingDirection)
{
    // Five of the ten draws make the angle fall and the other five make it rise, so both
    // directions are equally likely.
    const int falling[] = {1, 2, 3, 8, 9};
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(r);
        Task* t = circling();
        t->state = THUNDERBIRD_APPROACHING;
        // Half a pixel from the target at speed 1, the bird arrives in a single update. The seed
        // is set last, right before that update, so that the draw on arrival gets the wanted
        // number.
        fl(t, THUNDERBIRD_FLOAT_TARGET_X) = t->x + 0.5f;
        fl(t, THUNDERBIRD_FLOAT_TARGET_Y) = t->y;
        fl(t, THUNDERBIRD_FLOAT_SPEED) = 1.0f;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        bench.step();
        EXPECT_EQ(t->state, THUNDERBIRD_CIRCLING);
        EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_SPEED), 0.0f);
        const bool falls = std::find(std::begin(falling), std::end(falling), r) != std::end(falling);
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_DIRECTION), falls ? 0 : 1);
        task_kill(t);
    }
}

TEST_F(ThunderbirdTest, ItCirclesTheEllipseAndTurnsToThePlayerInTwoSteps)
{
    player_centre_at(320.0f, 424.0f);
    Task* t = circling(350.0f);
    work(t, THUNDERBIRD_WORK_DIRECTION) = 1;
    // Speed and cap are equal, so the bird moves exactly 20 degrees in this update, whatever it
    // would gain by accelerating.
    fl(t, THUNDERBIRD_FLOAT_SPEED) = 20.0f;
    fl(t, THUNDERBIRD_FLOAT_CIRCLE_CAP) = 20.0f;
    bench.step();
    // 350 + 20 wraps to 10 degrees.
    EXPECT_FLOAT_EQ(fl(t, THUNDERBIRD_FLOAT_ANGLE), 10.0f);
    float x, y;
    point(t, 10.0f, x, y);
    EXPECT_EQ(t->x, x);
    EXPECT_EQ(t->y, y);
    // Facing left with the player over 60 px to its left: no turn. Past 60 px to its right: a turn.
    EXPECT_EQ(work(t, THUNDERBIRD_WORK_TURN), 0);
    fl(t, THUNDERBIRD_FLOAT_SPEED) = fl(t, THUNDERBIRD_FLOAT_CIRCLE_CAP) = 0.0f;
    const struct {
        float player_x;
        int32_t turn;
    } sides[] = {{t->x + 40, 0}, {t->x + 41, 1}};  // d = player centre - x: 60 keeps, 61 turns
    // The order matters: the side that keeps the facing comes first, since a turn once started
    // would still be running in the next round. The player is moved to 60 and then 61 px from the
    // bird's centre, one on either side of the limit.
    for (const auto& s : sides) {
        player_centre_at(s.player_x + 20.0f, 424.0f);
        bench.step();
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_TURN), s.turn) << s.player_x;
    }
    EXPECT_EQ(t->anim_seq, THUNDERBIRD_CELL_TURN);
    // Delay 9: ten updates to the mirror, ten more to the new facing.
    int n = 0;
    while (t->orient == 0 && n < 30) {
        bench.step();
        n++;
    }
    EXPECT_EQ(n, 10);
    // Halfway through a turn the picture is already mirrored while the facing word still holds the
    // old side. Code that reads one of them during a turn can't assume that the other agrees.
    EXPECT_EQ(work(t, CREATURE_WORK_FACING), 0) << "the facing word follows a step later";
    EXPECT_EQ(t->anim_seq, THUNDERBIRD_CELL_TURN);
    bench.step(10);
    EXPECT_EQ(work(t, CREATURE_WORK_FACING), 1);
    EXPECT_EQ(work(t, THUNDERBIRD_WORK_TURN), 0);
    EXPECT_EQ(t->anim_seq, 0);
}

TEST_F(ThunderbirdTest, ThreeHundredIdleFramesChargeTheAuraWhichChangesItsBoxes)
{
    Task* t = circling();
    const float sx = t->x, sy = t->y;  // the view is not scrolled
    const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, CONTACT);
    EXPECT_EQ(contact[0].attribute, 0);
    EXPECT_EQ(contact[0].x, sx - 25);
    EXPECT_EQ(contact[0].y, sy - 20);
    EXPECT_EQ(contact[0].width, 49.0f);
    EXPECT_EQ(contact[0].height, 44.0f);
    // Uncharged, the body box is posted by the bird's post-update but counted here under the
    // follower, and there is no weapon target box at all. Charged, this is reversed: the target
    // box appears and the body box is gone.
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, follower(t)), 1u);
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 0u);

    // One update short of the limit. The first step only brings the count to 300; the second finds
    // it there, starts the charge at 1 and clears the count. From 1 to 255 at one an update gives
    // the 254 updates checked below.
    work(t, THUNDERBIRD_WORK_IDLE) = 299;
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(work(t, THUNDERBIRD_WORK_CHARGE), 0);
    bench.step();
    EXPECT_EQ(work(t, THUNDERBIRD_WORK_CHARGE), 1);
    EXPECT_EQ(work(t, THUNDERBIRD_WORK_IDLE), 0);
    EXPECT_EQ(sound_pitch(48), -175.0f);
    EXPECT_EQ(sound_pitch(113), -225.0f);
    // 254 more updates to a full charge; the scale is full long before.
    EXPECT_EQ(until_state(t, THUNDERBIRD_CHARGED, 400), 254);
    EXPECT_EQ(work(t, THUNDERBIRD_WORK_CHARGE), 255);
    EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_AURA_SCALE), 1.0f);
    EXPECT_EQ(work(t, THUNDERBIRD_WORK_ENERGY), 200);

    // The same kind of box as the uncharged contact, but now with the shot damage, attribute 8 and
    // a wider reach: it starts 40 px left of the centre instead of 25 and is 79 wide instead of
    // 49.
    const std::vector<HitBox> aura = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(aura.size(), 1u);
    EXPECT_EQ(aura[0].value, SHOT_DAMAGE);
    EXPECT_EQ(aura[0].attribute, 8);
    EXPECT_EQ(aura[0].x, sx - 40);
    EXPECT_EQ(aura[0].width, 79.0f);
    const std::vector<HitBox> target = post_boxes(t, HITBOX_WEAPON_TARGET);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].y, sy - 40);
    EXPECT_EQ(target[0].height, 79.0f);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
}

TEST_F(ThunderbirdTest, ChargedItDecidesByDrawEverySixtyFrames)
{
    // Draws 0 and 3 ask for a dash at a cost of 40 energy, 2, 6 and 7 only put the decision off,
    // and the other five fire a volley for 10. With 39 energy a dash draw falls back to a volley,
    // 39 - 10 = 29. The putting off takes 40 from the timer instead of clearing it, which leaves
    // 21.
    const struct {
        int r;
        int32_t energy;
        int32_t energy_after, timer_after, dash, shots;
    } cases[] = {
        {0, 200, 160, 0, 1, 0}, {3, 40, 0, 0, 1, 0},    // a dash while 40 energy are left
        {0, 39, 29, 0, 0, 3},                            // too little for a dash: a volley
        {2, 200, 200, 21, 0, 0}, {6, 200, 200, 21, 0, 0}, {7, 200, 200, 21, 0, 0},  // forty frames later
        {1, 200, 190, 0, 0, 3}, {4, 200, 190, 0, 0, 3}, {5, 200, 190, 0, 0, 3},
        {8, 200, 190, 0, 0, 3}, {9, 200, 190, 0, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        Task* t = charged(90.0f, c.energy);
        work(t, THUNDERBIRD_WORK_DECISION) = 60;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        bench.step();
        // A dash that has been decided does not start in the same update: the state stays charged
        // and the idle word, which counts frames while the bird is uncharged, now holds the
        // request as 1. Energy spent down to 0 here, as in the case with 40, does not start the
        // discharge in this update either.
        EXPECT_EQ(t->state, THUNDERBIRD_CHARGED);
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_ENERGY), c.energy_after);
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_DECISION), c.timer_after);
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_IDLE), c.dash);
        EXPECT_EQ(shots().size(), size_t(c.shots));
        // The list is a copy made once for the loop, so killing the shots does not disturb the
        // walk. Left alive, they would be counted in the next case.
        for (Task* s : shots())
            task_kill(s);
        task_kill(t);
    }
    // No energy left: it discharges.
    Task* t = charged(90.0f, 0);
    bench.step();
    EXPECT_EQ(t->state, THUNDERBIRD_DISCHARGING);
}

TEST_F(ThunderbirdTest, AVolleyFansThreeShotsAtThePlayerThatFlyAnimateAndLeaveTheScreen)
{
    Task* t = make(0, 260, 160, 2);  // at (300, 200)
    // Puts the player 100 px to the right and 100 * tan(10) = 17.6 px down, so the aim is 10
    // degrees. Less 37 that is -27, which wraps to 333; plus 37 it is 47.
    player_centre_at(400.0f, 200.0f + 100.0f * std::tan(10.0f * 3.14159265f / 180.0f));
    bench.sounds.clear();
    thunderbird_fire_volley(t);
    const std::vector<Task*> fan = shots();
    ASSERT_EQ(fan.size(), 3u);
    const float angles[] = {10.0f, 333.0f, 47.0f};  // the aim, then 37 degrees less and more, in 0..360
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        Task* s = fan[i];
        const float a = angles[i] * 3.14159265f / 180.0f;
        EXPECT_NEAR(s->work[THUNDERBIRD_SHOT_WORK_ROTATION], angles[i], 1.0f) << "the angle cut to whole degrees";
        EXPECT_NEAR(s->x, 300.0f + 20.0f * std::cos(a), 0.01f);
        EXPECT_NEAR(s->y, 200.0f + 20.0f * std::sin(a), 0.01f);
        // The shot level of 2 gives three times the base speed of 1.23, or 3.69 px an update, and
        // the spread changes the heading but not the speed.
        EXPECT_NEAR(std::hypot(s->floats[0], s->floats[1]), 3 * 1.23f, 1e-4f);
        // The expected angle goes through atan2 as well, so that both sides lie in the same range.
        // Otherwise 333 degrees would be compared with -27 and fail although the heading is the
        // same.
        EXPECT_NEAR(std::atan2(s->floats[1], s->floats[0]), std::atan2(std::sin(a), std::cos(a)), 1e-3f);
        EXPECT_EQ(s->anim_seq, THUNDERBIRD_CELL_SHOT);
        EXPECT_EQ(s->depth, TEST_FRONT_DEPTH);
        const std::vector<HitBox> box = post_boxes(s, HITBOX_BLOCKABLE_SHOT);
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].value, SHOT_DAMAGE);
        EXPECT_EQ(box[0].attribute, 8);
        EXPECT_NEAR(box[0].x, s->x - 13.0f, 1e-4f);
        EXPECT_EQ(box[0].width, 25.0f);
    }
    EXPECT_EQ(sound_pitch(48), 75.0f);
    ASSERT_EQ(sound_count(49), 1);
    for (const BenchSound& s : bench.sounds)
        if (s.id == 49) {
            EXPECT_EQ(s.pitch, 350.0f);
            EXPECT_FLOAT_EQ(s.volume, 124.0f / 127.0f);
        }
    task_kill(t);

    // Cells 9, 10, 11 and the same mirrored, three updates each.
    Task* s = fan[0];
    std::vector<std::pair<int, int>> seen;
    // Eighteen updates are one full cycle of six pictures. Sampling after each third update
    // catches the picture just changed to, which is why the list starts with cell 10 and ends with
    // 9 unmirrored.
    for (int n = 0; n < 18; n++) {
        bench.step();
        if (n % 3 == 2)
            seen.push_back({s->anim_seq, s->orient});
    }
    const std::vector<std::pair<int, int>> cycle = {{10, 0}, {11, 0}, {9, CREATURE_MIRROR},
                                                    {10, CREATURE_MIRROR}, {11, CREATURE_MIRROR}, {9, 0}};
    EXPECT_EQ(seen, cycle);
    // Each leaves for good past the screen's edge.
    for (Task* f : fan)
        EXPECT_GT(frames_until_end(f, 400), 0);
}

TEST_F(ThunderbirdTest, TheDashWaitsForATurnThenCrossesToTheOppositePointFiringAsItGoes)
{
    // The opposite point lies 180 degrees on, wrapped: 200 + 180 = 380 becomes 20. The second case
    // starts with energy for a single volley, so it crosses without firing again and arrives with
    // 0, which leads to the discharge instead of the charged state.
    const struct {
        float angle, opposite;
        int32_t energy, volleys, state_after;
    } cases[] = {
        {90.0f, 270.0f, 200, 7, THUNDERBIRD_CHARGED},  // 360 px, slowing over the last 100: 7 volleys
        {200.0f, 20.0f, 10, 1, THUNDERBIRD_DISCHARGING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Task* t = charged(c.angle, c.energy);
        work(t, THUNDERBIRD_WORK_DIRECTION) = 1;
        // Makes the dash request by hand, as a decision would leave it. The 40 energy a decision
        // takes are not paid on this way, so the energy check at the end counts 10 for each volley
        // and nothing else.
        work(t, THUNDERBIRD_WORK_IDLE) = 1;
        // So small a speed is gone within the three updates below, which leaves the running turn
        // as the thing that holds the dash back.
        fl(t, THUNDERBIRD_FLOAT_SPEED) = 0.01f;
        work(t, THUNDERBIRD_WORK_TURN) = 1;
        work(t, THUNDERBIRD_WORK_DELAY) = 1000;  // the turn does not end by itself
        bench.step(3);
        EXPECT_EQ(t->state, THUNDERBIRD_CHARGED) << "a running turn holds the dash";
        EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_SPEED), 0.0f);
        work(t, THUNDERBIRD_WORK_TURN) = 0;
        bench.step();
        ASSERT_EQ(t->state, THUNDERBIRD_DASHING);
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_IDLE), 0);
        // The angle jumps to the far side as soon as the dash starts, while the bird has yet to
        // cross. During a dash it tells where the bird is going, not where it is.
        EXPECT_FLOAT_EQ(fl(t, THUNDERBIRD_FLOAT_ANGLE), c.opposite);
        float x, y;
        point(t, c.opposite, x, y);
        EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_TARGET_X), x);
        EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_TARGET_Y), y);
        int volleys = 0;
        for (int n = 0; n < 400 && t->state == THUNDERBIRD_DASHING; n++) {
            bench.step();
            // The shots are killed after each update, so those found here were fired in this one
            // and no volley is counted twice.
            volleys += int(shots().size()) / 3;
            for (Task* s : shots())
                task_kill(s);
        }
        EXPECT_EQ(t->state, c.state_after);
        EXPECT_EQ(t->x, x);
        EXPECT_EQ(t->y, y);
        EXPECT_EQ(volleys, c.volleys);
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_ENERGY), c.energy - 10 * c.volleys);
        // The crossing turns the circling direction round: it was set to 1 before the dash.
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_DIRECTION), 0);
        task_kill(t);
    }
}

TEST_F(ThunderbirdTest, DischargedTheAuraShrinksAndItCirclesUnchargedAgain)
{
    Task* t = charged(90.0f, 0);
    fl(t, THUNDERBIRD_FLOAT_CIRCLE_CAP) = 1.26f;
    // The bird starts well above the uncharged cap. Over the discharge it loses 0.013 an update,
    // 51 * 0.013 = 0.663, and ends near 1.857, still over 1.26. The change of state therefore must
    // not clamp the speed; it has to run down bit by bit.
    fl(t, THUNDERBIRD_FLOAT_CHARGED_CAP) = fl(t, THUNDERBIRD_FLOAT_SPEED) = 2.52f;
    bench.step();
    ASSERT_EQ(t->state, THUNDERBIRD_DISCHARGING);
    // The charge falls from 255 to 0 in 51 updates, 5 at a time, against one at a time while it
    // builds up.
    EXPECT_EQ(until_state(t, THUNDERBIRD_CIRCLING, 100), 51);
    EXPECT_EQ(work(t, THUNDERBIRD_WORK_CHARGE), 0);
    EXPECT_EQ(fl(t, THUNDERBIRD_FLOAT_AURA_SCALE), 0.1f);
    EXPECT_NEAR(fl(t, THUNDERBIRD_FLOAT_SPEED), 2.52f - 51 * 0.013f, 1e-4f);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, follower(t)), 1u);
}

TEST_F(ThunderbirdTest, BlowsOnTheChargedAuraOnlySparkAndWearItsEnergy)
{
    // A blow takes 2 energy, although the weapon's strength is 3, and throws a spark of kind 4.
    // With only 2 left nothing is taken and the spark is of kind 0, so a blow does not bring the
    // energy to 0 here.
    const struct {
        int32_t energy, energy_after, kind;
    } cases[] = {{200, 198, 4}, {3, 1, 4}, {2, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        Task* t = charged(90.0f, c.energy);
        // Keeps the decision timer far below 60, so that no volley or dash spends energy in the
        // update being measured.
        work(t, THUNDERBIRD_WORK_DECISION) = -1000;
        for (Task* s : ObjectBench::made_by(fx_hit_spark_create))
            task_kill(s);
        bench.sounds.clear();
        weapon(t->x - 10, t->y - 10, 20, 20, 3);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, LIFE);
        EXPECT_EQ(work(t, THUNDERBIRD_WORK_ENERGY), c.energy_after);
        EXPECT_EQ(sound_count(7), 1);
        EXPECT_EQ(sound_count(21), 0);
        // The hit pass throws its own spark of kind 0 beside the bird's.
        std::vector<int32_t> kinds = spark_kinds();
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, (std::vector<int32_t>{0, c.kind}));
        task_kill(t);
    }
}

TEST_F(ThunderbirdTest, BodyBlowsReachItThroughTheFollowerWhichCancelsThoseWithinFifteenFrames)
{
    Task* t = circling();
    bench.sounds.clear();
    weapon(t->x - 10, t->y - 10, 20, 20, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 1);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(spark_kinds(), std::vector<int32_t>{1});
    bench.step(5);
    // The flash loses 15 in each update after the blow: 255 - 75 = 180.
    EXPECT_EQ(colour(t)[0], 255 - 15 * 5);
    weapon(t->x - 10, t->y - 10, 20, 20, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 1);
    EXPECT_EQ(sound_count(165), 1);
    bench.step(15);
    // The second blow came 6 updates after the first and was cancelled. This one comes 22 after
    // the first and 16 after the cancelled one, so it is past the fifteen frames counted from
    // either.
    weapon(t->x - 10, t->y - 10, 20, 20, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 2);
}

TEST_F(ThunderbirdTest, AFullPoolLeavesItWithoutABodyUntilAFollowerIsMade)
{
    std::vector<Task*> fillers;
    // Leaves exactly one free slot. The bird takes it, so its own request for a follower finds the
    // pool full.
    while (task_used_count < task_capacity - 1)
        fillers.push_back(task_create(16, [](Task* f) { f->update_fn = obj_callback_true; }));
    Task* t = bench.spawn(16, thunderbird_create, {.ints = {1, 1, 0, LIFE, CONTACT, EXPERIENCE, 0, SHOT_DAMAGE},
                                                   .x = 300,
                                                   .y = 200});
    ASSERT_TRUE(creature_made(t));
    EXPECT_EQ(follower(t), nullptr);
    t->state = THUNDERBIRD_CIRCLING;
    t->post_update_fn = thunderbird_post_update;
    // Without a follower there is nothing to carry the body box, so the bird can't be struck, yet
    // its contact box is still posted and it can still hurt the player.
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), 1u);
    task_kill(fillers.back());
    bench.step();
    ASSERT_TRUE(creature_made(follower(t))) << "asked for again by the update";
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, follower(t)), 1u);
}

TEST_F(ThunderbirdTest, DefeatedItWaitsForTheFlashDarkensPaysOutAndFades)
{
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        // Clears the flag, which the first round's payout has set; otherwise the second round
        // would find it at 1 whether or not the bird set it.
        flag_op(0, FLAG_OP_SET, DEFEAT_FLAG);
        Task* t = circling();
        bench.sounds.clear();
        time_stop(stopped);
        // Puts the damage on the follower and calls the after-hit directly, with no weapon box or
        // hit pass involved. The damage is cleared again so that the after-hit of the next update
        // does not count it a second time.
        follower(t)->damage = LIFE;
        t->after_hit_fn(t);
        follower(t)->damage = 0;
        time_stop(false);
        EXPECT_EQ(t->state, THUNDERBIRD_STRUCK_DOWN);
        EXPECT_EQ(t->post_update_fn, nullptr);
        // Under a time stop the after-hit itself plays sound 21. Otherwise it stays silent, and in
        // both cases sound 8 comes with the next update.
        EXPECT_EQ(sound_count(21), stopped ? 1 : 0);
        bench.step();
        EXPECT_EQ(sound_count(8), 1);
        EXPECT_EQ(t->anim_seq, THUNDERBIRD_CELL_DOWN);
        // The flash falls by 15 in each after-hit: 17 updates to 0.
        EXPECT_EQ(until_state(t, THUNDERBIRD_DYING, 40), 17);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(sound_pitch(137), -100.0f);
        int payout = -1;
        // Drops of the earlier round may still lie about, so only the increase is checked.
        const size_t drops = count(drop_pickup_create);
        // The callback runs after each update and notes the first one that shows rising sprites.
        // Sprites, drops and flag are checked at that same moment, so they have to come in one
        // update.
        const int lived = bench.frames_until_end(t, 300, [&](int n) {
            if (payout < 0 && count(fx_rising_sprite_create) > 0) {
                payout = n;
                EXPECT_EQ(count(fx_rising_sprite_create), 5u);
                EXPECT_EQ(count(drop_pickup_create) - drops, 2u);
                EXPECT_EQ(flag(DEFEAT_FLAG), 1);
            }
        });
        EXPECT_EQ(payout, 51);
        EXPECT_EQ(lived, 51 + 52);
        // Rising sprites left over would make the next round take its first update for the payout.
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            task_kill(r);
    }
}

}  // namespace
