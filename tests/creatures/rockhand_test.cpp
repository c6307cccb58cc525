// The rockhand: when a lunge starts (a level player on a clear line), its speed
// closing on the top and braking near the side (never at level 0), the wall
// strike with its shake and the turn through the narrow middle cell, blows
// multiplied while lunging, and its two defeats: the standard effect in the late
// fields, a burst of rock elsewhere.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/rockhand.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/particles.h"
#include "effects/sparks.h"
#include "player/drops.h"
#include "world/world.h"

namespace {

constexpr float HAND_Y = 400.0f;  // its boxes from y 405 to 435, over the floor at 440

struct RockhandTest : CreatureTest {
    // p1 drop kind 0x10C (the orb in its low byte), p3 life 20, p4 contact 4, p5
    // lunge contact 9, p6 lunge multiplier 2, p7 flag 11; its defeat sets flag 130.
    Task* make(float x, int32_t facing, int32_t strength = 2, uint8_t field = 0)
    {
        // The field is switched only while the hand is placed, so a case tests what creation fixes
        // from it; later updates run in the field that was current before.
        const uint8_t kept = cur_field;
        cur_field = field;
        Task* t = bench.place({.type = 30, .params = {facing, 0x10C, strength, 20, 4, 9, 2, 11},
                                .actions = {{130, FLAG_OP_SET, 1}},
                                .x = x, .y = HAND_Y});
        cur_field = kept;
        return t;
    }
    // The player level with the hand (its y at the hand's y less dy).
    void player_at(float base_x, float dy = 0.0f) { bench.player_move(base_x, HAND_Y - dy); }
};

// The band is open at both ends: with the hand at y 400, a dy of -34 or 25 starts a lunge, while
// -35 and 26 do not. Ahead is measured to the player's centre, 20 px right of its x. Facing right
// from x 100, a player at 121 has its centre at 141, 41 px ahead, and is seen; at 120 it is 40 px
// ahead and is not. Facing left there is no such margin: a centre at 99 is enough.
TEST_F(RockhandTest, ALungeStartsOnlyForAPlayerLevelWithItAlongAClearLine)
{
    const struct {
        const char* name;
        int32_t facing;
        float player_x, dy;
        bool wall_between;
        bool lunges;
    } cases[] = {
        {"level, ahead to the right", 1, 300, 0, false, true},
        {"just below the top of the band", 1, 300, -34, false, true},
        {"at its top", 1, 300, -35, false, false},
        {"just above its bottom", 1, 300, 25, false, true},
        {"at its bottom", 1, 300, 26, false, false},
        {"a centre 41 px ahead", 1, 121, 0, false, true},
        {"a centre 40 px ahead", 1, 120, 0, false, false},
        {"behind it", 1, 20, 0, false, false},
        {"behind a wall", 1, 300, 0, true, false},
        {"level, ahead to the left", 0, 0, 0, false, true},
        {"its centre just left of the hand", 0, 79, 0, false, true},
        {"its centre at the hand", 0, 80, 0, false, false},
        {"to the left behind a wall", 0, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        // Cells are 10 px, so the walls start at x 220 or x 60, each between the hand at x 100 and
        // its player at 300 or 0.
        if (c.wall_between)
            fill(c.facing ? 22 : 6, 38, c.facing ? 24 : 8, 44);
        player_at(c.player_x, c.dy);
        Task* t = make(100, c.facing);
        ASSERT_NE(t, nullptr);
        // Emptied after the creation, so that the first entry below can be only a sound of the
        // update under test.
        bench.sounds.clear();
        const float x = t->x;
        bench.step();
        EXPECT_EQ(t->state, c.lunges ? ROCKHAND_LUNGING : ROCKHAND_CREEPING);
        if (c.lunges) {
            EXPECT_EQ(t->x, x) << "the update that sees the player does not move";
            ASSERT_EQ(sound_count(157), 1);
            EXPECT_EQ(bench.sounds[0].volume, 1.0f);
            EXPECT_EQ(bench.sounds[0].pitch, -75.0f);
        } else {
            EXPECT_EQ(sound_count(157), 0);
        }
        task_kill(t);
    }
}

// The speeds are worked out beside the hand and compared on every update. At strength 2 the hand
// creeps at 2.25 and its top is 5.94, so the first lunging update gives 2.25 + 3.69 / 2 = 4.095,
// and each later one halves what is left of the gap.
TEST_F(RockhandTest, TheLungeClosesOnItsTopSpeedAndBrakesPastTheSideUnlessAtLevelZero)
{
    const struct {
        int32_t strength;
        bool stops;
    } cases[] = {{2, true}, {0, false}, {-2, false}};  // below 0: as level 0
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        // A negative strength counts as 0, which also makes the braking step 0: past the side such
        // a hand loses no speed and so has no way to stop there.
        const int32_t s = std::max(c.strength, 0);
        const float top = 1.98f * float(s + 1);
        player_at(500);
        Task* t = make(100, 1, c.strength);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[ROCKHAND_FLOAT_SPEED], 0.75f * float(s + 1));
        bench.step();
        ASSERT_EQ(t->state, ROCKHAND_LUNGING);
        player_at(40, 200);  // out of the way: the lunge goes on alone
        float v = t->floats[ROCKHAND_FLOAT_SPEED];
        int braking = 0;
        // At level 0 the top is 1.98 px an update, so the 460 px from x 100 to 560 take over 232
        // updates; a limit much below 300 would end the loop before the hand reaches the side.
        for (int n = 0; n < 300 && t->state == ROCKHAND_LUNGING; n++) {
            // Taken before the step, since the hand chooses between closing and braking by where
            // it stands when its update begins.
            const float sx = t->x;
            if (sx > 480.0f) {
                // At strength 2 this takes off 0.2 an update, so braking from 5.94 lasts about
                // thirty updates, well over the 20 asked for below.
                v -= 0.1f * float(s);
                braking++;
            } else {
                v = v < top ? v + (top - v) * 0.5f : top;
            }
            bench.step();
            // The update that leaves the lunge also sets the speed to 0, so the running v no
            // longer applies to it.
            if (t->state != ROCKHAND_LUNGING)
                break;
            EXPECT_EQ(t->floats[ROCKHAND_FLOAT_SPEED], v) << "update " << n;
            // The hand is held at x 560, where its 80 px width meets the right edge of a 640 px
            // view.
            EXPECT_EQ(t->x, std::min(sx + v, 560.0f)) << "update " << n;
        }
        if (c.stops) {
            EXPECT_EQ(t->state, ROCKHAND_TURNING);
            EXPECT_EQ(t->floats[ROCKHAND_FLOAT_SPEED], 0.0f);
            EXPECT_GT(braking, 20);
        } else {
            EXPECT_EQ(t->state, ROCKHAND_LUNGING) << "held at the side, it lunges on";
            EXPECT_EQ(t->x, 560.0f);
            EXPECT_EQ(t->floats[ROCKHAND_FLOAT_SPEED], top);
        }
        task_kill(t);
    }
}

// One lunge is followed from start to finish: strike, shake, turn and the first creeping step the
// other way. Each stage starts from the state the one before it left, so the order of the checks
// matters.
TEST_F(RockhandTest, AWallEndsTheLungeInAShakeThenItTurnsThroughItsNarrowMiddleCell)
{
    fill(30, 38, 32, 44);  // a wall from x 300
    player_at(250);
    Task* t = make(100, 1);
    ASSERT_NE(t, nullptr);
    bench.step();
    ASSERT_EQ(t->state, ROCKHAND_LUNGING);
    player_at(40, 200);
    ASSERT_GT(until_state(t, ROCKHAND_SHAKING, 200), 0);
    // The hand is 80 px wide, so it must rest at x 220 with its right edge exactly on the wall.
    EXPECT_EQ(t->x + 80.0f, 300.0f) << "stepped out of the wall";
    EXPECT_EQ(sound_count(17), 1);
    // The shake: +v, -v, ... with v losing 0.25 an update, then the turn.
    float v = t->floats[ROCKHAND_FLOAT_SPEED];
    // Over 1.0, the loop below is sure to check at least four shaking updates and so both signs.
    ASSERT_GT(v, 1.0f);
    // From a speed of 1.5 the offsets would be 1.25, -1.0, 0.75, -0.5 and 0.25; the next loss
    // leaves nothing, so that update starts the turn instead.
    for (int n = 0; v - 0.25f > 0.0f; n++) {
        v -= 0.25f;
        bench.step();
        ASSERT_EQ(t->state, ROCKHAND_SHAKING);
        EXPECT_EQ(t->floats[ROCKHAND_FLOAT_OFFSET + 1], n % 2 ? -v : v) << "update " << n;
    }
    bench.step();
    ASSERT_EQ(t->state, ROCKHAND_TURNING);
    EXPECT_EQ(t->floats[ROCKHAND_FLOAT_OFFSET + 1], 0.0f);
    // Level 2: a turn period of 18, each cell for 19 updates, from 4 down to 0.
    std::vector<uint16_t> cells;
    // Four cell changes of 19 updates make 76. The cell is sampled on updates 19, 38, 57 and 76,
    // the ones on which it changes, so the list begins with 3 and not with 4.
    for (int n = 0; n < 19 * 4; n++) {
        bench.step();
        if (n % 19 == 18)
            cells.push_back(t->anim_seq);
        if (t->anim_seq == ROCKHAND_CELL_NARROW) {
            EXPECT_EQ(t->floats[ROCKHAND_FLOAT_OFFSET], 20.0f);
            const std::vector<HitBox> body = post_boxes(t, HITBOX_CREATURE_BODY);
            ASSERT_EQ(body.size(), 1u);
            // The narrow cell is drawn 20 px in and its box starts 5 px further: 25 + 30 + 25 =
            // 80, so the box stays centred in the hand's full width.
            EXPECT_EQ(body[0].x, t->x + 25.0f);
            EXPECT_EQ(body[0].width, 30.0f);
            EXPECT_EQ(body[0].height, 30.0f);
        } else {
            EXPECT_EQ(t->floats[ROCKHAND_FLOAT_OFFSET], 0.0f);
        }
    }
    EXPECT_EQ(cells, (std::vector<uint16_t>{3, 2, 1, 0}));
    EXPECT_EQ(t->state, ROCKHAND_CREEPING);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->orient, 0) << "the cells carry the facing";
    // Creeping speed is 0.75 x (2 + 1) at this strength.
    EXPECT_EQ(t->floats[ROCKHAND_FLOAT_SPEED], 2.25f) << "back to creeping";
    const float x = t->x;
    bench.step();
    EXPECT_EQ(t->x, x - 2.25f);
}

// The same blow of 3 is given in both states. Creeping, it leaves 17 of the 20 life; lunging, the
// multiplier p6 makes it 6 and leaves 14. The contact value changes from p4 to p5 with the state.
TEST_F(RockhandTest, ItsBoxesHurtMoreWhileLungingAndBlowsThenCountTimesTheMultiplier)
{
    const struct {
        bool lunging;
        int32_t contact, life_lost;
    } cases[] = {{false, 4, 3}, {true, 9, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lunging ? "lunging" : "creeping");
        // The creeping case puts the player both behind the hand and 200 px above it, so no lunge
        // can start.
        player_at(c.lunging ? 500 : 40, c.lunging ? 0 : 200);
        Task* t = make(100, 1, 0);
        ASSERT_NE(t, nullptr);
        bench.step();
        ASSERT_EQ(t->state, c.lunging ? ROCKHAND_LUNGING : ROCKHAND_CREEPING);
        const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
        ASSERT_EQ(contact.size(), 1u);
        EXPECT_EQ(contact[0].value, c.contact);
        EXPECT_EQ(contact[0].width, 70.0f);
        // The blow covers the hand's whole 80 x 40 area, so the small move it makes in the same
        // update cannot carry it clear.
        weapon(t->x, t->y, 80, 40, 3);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, 20 - c.life_lost);
        task_kill(t);
    }
}

// The four fields show that late is a range with an upper end: 19 and 20 are in it, 22 is not. The
// shift is fixed at creation and tells the two kinds apart before any blow.
TEST_F(RockhandTest, InTheLateFieldsItFallsToTheDefeatEffectElsewhereItBurstsOnItsFirstDyingUpdate)
{
    const struct {
        uint8_t field;
        float shift_v;
        bool late;
    } cases[] = {{20, 280.0f, true}, {5, 0.0f, false}, {19, 280.0f, true}, {22, 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << int(c.field));
        Task* t = make(100, 0, 2, c.field);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[ROCKHAND_FLOAT_SHIFT + 1], c.shift_v);
        bench.step();
        bench.sounds.clear();
        // A blow of 20 equals the whole life, so one hit defeats the hand.
        weapon(t->x, t->y, 80, 40, 20);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, ROCKHAND_DYING);
        EXPECT_EQ(count(fx_defeat_effect_create), c.late ? 1u : 0u);
        if (c.late) {
            const Task* e = ObjectBench::only(fx_defeat_effect_create);
            // Centring puts the effect's corner at (x + 10, y - 10); adding half its size gives
            // back the centre.
            EXPECT_EQ(e->x + 30.0f, t->x + 40.0f) << "a 60 x 60 effect centred on (x + 40, y + 20)";
            EXPECT_EQ(e->y + 30.0f, t->y + 20.0f);
        }
        // Counted after the defeat but before the first dying update, so that a drop made by the
        // blow itself is not taken for the one that comes with the burst.
        const size_t drops = count(drop_pickup_create);
        EXPECT_EQ(flag(130), 0);
        bench.step();
        EXPECT_EQ(flag(130), 1) << "the placement is spent on the first dying update";
        // Each case sets the same flag and expects it to be 0 at its start, so it has to be
        // cleared here.
        flag_op(0, FLAG_OP_ZERO, 130);
        EXPECT_EQ(count(fx_shatter_piece_create), c.late ? 0u : 3u) << "60 x 30: three cells of 20";
        EXPECT_EQ(count(fx_burst_particle_create), c.late ? 0u : 1u);
        if (!c.late) {
            EXPECT_EQ(sound_count(8), 1);
            EXPECT_EQ(count(drop_pickup_create), drops + 1) << "the hand's own drop";
        }
        // 240 is one step of 15 below opaque. Sixteen more steps bring it to 0, and the hand is
        // gone on the seventeenth.
        EXPECT_EQ(colour(t)[3], 240);
        EXPECT_EQ(frames_until_end(t), 17);
        // What is left of the effects and drops would be counted in the next case, which expects
        // exact numbers.
        for (TaskFn f : {fx_shatter_piece_create, fx_burst_particle_create, fx_defeat_effect_create, drop_pickup_create})
            for (Task* e : ObjectBench::made_by(f))
                task_kill(e);
        bench.step();
    }
}

}  // namespace
