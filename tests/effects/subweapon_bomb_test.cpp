// The bomb of kind 12 and its explosion: the throw, the bounce, the settling
// rules and the fuse; the ceiling, the screen edge and a full object pool; the
// currents and media; the explosion's particles, its blow at creatures and the
// player renewed every third frame, its hold while time stands still, the count
// it carries to the end, and its two batches of quads.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/subweapon.h"
#include "render/sprite.h"
#include "subweapon_env.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/slot.h"

namespace {

// Plays the bomb and its explosion frame by frame in small rooms drawn as text, reading speed,
// fuse and rotation from the task's float and work slots. A counted bomb holds one of its kind's
// live count until it ends, then either passes it to the explosion through ints[0] or gives it
// back, so the tests follow that count through each ending. The explosion keeps its particles in a
// sub-slot pool at ptrs[0]. Targets add up the damage they take in work[0] and the blows in
// work[1]. Tasks holding a count are ended through their destroy callback, or the count would
// carry over into the next case.
constexpr float FLOOR_Y = 400.0f;

// A task that does nothing but stay alive and occupy a slot, which its destroy callback releases;
// used to fill the object pool.
void idle_create(Task* t)
{
    t->update_fn = obj_callback_true;
    t->destroy_fn = obj_destroy_release_slot;
}

struct BombTest : SubweaponTest {
    // A floor across the screen at y 400 (cell row 40), walls at its two edges.
    void floor()
    {
        // Cells are 10 pixels and the text is placed from row 30, so the ten walled rows cover y
        // 300..399 and the solid one is row 40, at FLOOR_Y. 64 columns span the 640-pixel screen.
        std::string picture = "\n";
        for (int row = 30; row < 40; row++)
            picture += "#" + std::string(62, '.') + "#\n";
        picture += std::string(64, '#') + "\n";
        bench.show_room(picture.c_str(), {}, 0, 30);
    }
    // Bit 0 of the argument throws to the right, and bit 1 throws flat: 1 gives (3.2, -5) and 2
    // gives (-3.2, 0).
    Task* bomb(float x, float y, int32_t arg = 1, TaskFn creator = subweapon_k12_create)
    {
        return bench.spawn(SUBWEAPON_LIST, creator, {.ints = {arg}, .x = x, .y = y});
    }
    // An explosion given kind 12 takes one off the live count when it ends. Started without a
    // bomb, it needs that one put there first.
    Task* explosion(float x, float y, int32_t kind_word = 12)
    {
        subweapon_live_counts[kind_word - SUBWEAPON_FIRST_KIND] = 1;  // as the bomb left it
        return bench.spawn(SUBWEAPON_LIST, subweapon_explosion_create, {.ints = {kind_word}, .x = x, .y = y});
    }
    static float vx(const Task* t) { return t->floats[SW_FLOAT_SPEED]; }
    static float vy(const Task* t) { return t->floats[SW_FLOAT_VSPEED]; }
    static int32_t fuse(const Task* t) { return t->work[SW_WORK_BOMB_FUSE]; }
    static bool red(const Task* t) { return t->sprite.corner_colours[0][0] == 200; }
};

// ---------------------------------------------------------------- the bomb

TEST_F(BombTest, ThrownItBouncesWithAThirdOfItsFallRollsToAStopAndExplodes61FramesLater)
{
    floor();
    Task* t = bomb(100, 380, 1);
    EXPECT_EQ(vx(t), 3.2f);
    EXPECT_EQ(vy(t), -5.0f);
    EXPECT_EQ(t->anim_seq, 11);
    EXPECT_EQ(t->work[SW_WORK_ATTRIBUTE], 0x1000);
    bench.step();
    // Each frame adds 0.25 to the vertical speed before the bomb moves.
    EXPECT_EQ(vy(t), -4.75f);
    EXPECT_EQ(t->x, 103.2f);

    int bounces = 0, frames = 0;
    // The fuse stays 0 until the bomb has settled; the frame limit ends the loop if it never does.
    while (fuse(t) == 0 && frames++ < 400) {
        const float before = vy(t);
        bench.step();
        ASSERT_TRUE(t->active);
        // Falling before the step and rising after it is a bounce. The increment is part of the
        // condition, so every bounce is counted but only the first is measured: falling at 4 it
        // reaches 4.25 and leaves at 4.25 x -0.35 = -1.4875. The fall speed is capped at 8 first.
        if (before > 0.0f && vy(t) < 0.0f && bounces++ == 0)
            EXPECT_EQ(vy(t), std::fmin(before + 0.25f, 8.0f) * -0.35f) << "the first bounce";
        // The bomb reaches 5 pixels below its centre, so resting on the floor means y 395.
        EXPECT_LE(t->y, FLOOR_Y - 5.0f) << "never inside the floor";
    }
    ASSERT_EQ(fuse(t), 1) << "settled";
    EXPECT_GT(bounces, 1);
    EXPECT_EQ(vx(t), 0.0f);
    EXPECT_EQ(t->work[SW_WORK_ROTATION] % 90, 0) << "upright";
    EXPECT_EQ(t->y, FLOOR_Y - 5.0f);

    std::vector<int> red_counts;
    bool was_red = false;
    for (int count = 1; count <= 60; count++) {
        bench.step();
        ASSERT_TRUE(t->active) << "count " << count;
        // Only the change to red is noted, so the list holds the count at which each blink starts,
        // 10 apart.
        if (red(t) && !was_red)
            red_counts.push_back(count);
        was_red = red(t);
    }
    EXPECT_EQ(red_counts, (std::vector<int>{35, 45, 55})) << "blinks on for 5 counts each";
    EXPECT_EQ(subweapon_live_count(12, -1), 1);
    // Settling set the fuse to 1 and the loop ran 60 further frames, so the next step is the 61st.
    // The sounds are cleared after this so that just the explosion's own is heard.
    const TaskRef held(t);
    bench.sounds.clear();
    bench.step();
    EXPECT_FALSE(held.alive());
    Task* e = only(subweapon_explosion_create);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ints[0], 12) << "the explosion carries the count";
    EXPECT_EQ(e->x, t->x);
    EXPECT_EQ(subweapon_live_count(12, -1), 1);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{54});
}

TEST_F(BombTest, HoldingDownThrowsItFlatInTheFacedDirection)
{
    const struct {
        int32_t arg;
        float vx, vy;
    } cases[] = {{0, -3.2f, -5.0f}, {1, 3.2f, -5.0f}, {2, -3.2f, 0.0f}, {3, 3.2f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "argument " << c.arg);
        Task* t = bomb(300, 200, c.arg);
        EXPECT_EQ(vx(t), c.vx);
        EXPECT_EQ(vy(t), c.vy);
        bench.step();
        // The speed changes before the position: a flat throw is at 200.25 after one frame and a
        // raised one at 195.25.
        EXPECT_EQ(t->y, 200.0f + c.vy + 0.25f) << "falls at once";
        task_kill_with_destroy(t);
    }
}

// Lying on the floor, nearly still, with the fuse unlit.
TEST_F(BombTest, OnAFloorOnlyAnUprightBombSettlesOthersTipOrTurnToTheNearestQuarter)
{
    floor();
    // At 90 or 180 degrees a speed of 0.3 still settles, but at 0 even 0.2 tips it 48 degrees the
    // way it moves, and 0.5 is added to the slowed speed: 0.2 x 0.98 + 0.5 = 0.696. Tipping left
    // wraps to 360 - 48 = 312. A speed of 0.6 is too fast for either and only drops to 0.588. Off
    // the quarters, 100 turns to 90 and 140 to 180, and the fuse waits. 360 counts as upright and
    // is not brought back to 0.
    const struct {
        int32_t rotation;
        float vx;
        int32_t fuse, rotation_after;
        float vx_after;
    } cases[] = {
        {0, 0.0f, 1, 0, 0.0f},         {360, 0.0f, 1, 360, 0.0f},     {90, 0.3f, 1, 90, 0.0f},
        {180, -0.3f, 1, 180, 0.0f},    {270, 0.0f, 1, 270, 0.0f},     {0, -0.2f, 0, 312, -0.2f * 0.98f - 0.5f},
        {0, 0.2f, 0, 48, 0.2f * 0.98f + 0.5f}, {100, 0.0f, 0, 90, 0.0f}, {140, 0.0f, 0, 180, 0.0f},
        {0, 0.6f, 0, 0, 0.6f * 0.98f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << ", vx " << c.vx);
        Task* t = bomb(300, FLOOR_Y - 5.0f, 1);
        // The throw's own values are overwritten after creation, so one step applies the floor
        // rules to exactly the state in the table.
        t->work[SW_WORK_ROTATION] = c.rotation;
        t->floats[SW_FLOAT_SPEED] = c.vx;
        t->floats[SW_FLOAT_VSPEED] = 0.0f;
        t->floats[SW_FLOAT_FALL] = 0.0f;
        bench.step();
        EXPECT_EQ(fuse(t), c.fuse);
        EXPECT_EQ(t->work[SW_WORK_ROTATION], c.rotation_after);
        EXPECT_FLOAT_EQ(vx(t), c.vx_after);
        task_kill_with_destroy(t);
    }
}

TEST_F(BombTest, ACeilingExplodesItAndTheScreenEdgeEndsItGivingTheCountBack)
{
    bench.show_room(R"(
################################
)",
                    {}, 0, 10);
    Task* t = bomb(300, 125, 1);
    const TaskRef held(t);
    // The ceiling covers y 100..109. Thrown at -5, the bomb rises to 120.25 and 115.75, its top
    // still clear at 110.75; the third frame takes it to 111.5.
    bench.step(2);
    ASSERT_TRUE(held.alive());
    bench.step();  // its top at 106.5: in the ceiling
    EXPECT_FALSE(held.alive());
    Task* e = only(subweapon_explosion_create);
    ASSERT_NE(e, nullptr);
    // The ceiling's lower edge at 110 plus the bomb's half height of 5.
    EXPECT_EQ(e->y, 115.0f) << "put under the ceiling";
    EXPECT_EQ(subweapon_live_count(12, -1), 1);
    task_kill_with_destroy(e);
    EXPECT_EQ(subweapon_live_count(12, -1), 0);

    // The companion's bomb hands its explosion nothing to give back.
    bomb(300, 125, 1, subweapon_free_k12_create);
    bench.step(3);
    Task* free_e = only(subweapon_explosion_create);
    ASSERT_NE(free_e, nullptr);
    EXPECT_EQ(free_e->ints[0], 0);
    task_kill_with_destroy(free_e);
    EXPECT_EQ(subweapon_live_count(12, -1), 0);

    // One frame at 3.2 takes it from 638 to 641.2, past the 640-pixel screen. No explosion takes
    // over the count here, so the bomb must return it.
    Task* leaving = bomb(638, 300, 3);
    const TaskRef gone(leaving);
    bench.step();
    EXPECT_FALSE(gone.alive());
    EXPECT_TRUE(ObjectBench::made_by(subweapon_explosion_create).empty()) << "no explosion";
    EXPECT_EQ(subweapon_live_count(12, -1), 0);
}

TEST_F(BombTest, WithTheObjectPoolFullTheBombGivesItsCountBackItself)
{
    floor();
    // Lying still and upright, it settles on its first frame, which fixes the explosion at 61
    // frames later.
    Task* t = bomb(300, FLOOR_Y - 5.0f, 1);
    t->floats[SW_FLOAT_SPEED] = 0.0f;
    t->floats[SW_FLOAT_VSPEED] = 0.0f;
    bench.step();
    ASSERT_EQ(fuse(t), 1);
    // The pool is filled only once the bomb has its own slot, leaving none for the explosion when
    // the fuse runs out.
    while (ObjectBench::screen_slots_in_use() < 200)
        bench.spawn(20, idle_create);
    const TaskRef held(t);
    bench.step(61);
    EXPECT_FALSE(held.alive());
    EXPECT_TRUE(ObjectBench::made_by(subweapon_explosion_create).empty());
    EXPECT_EQ(subweapon_live_count(12, -1), 0) << "the next bomb can be thrown";
}

TEST_F(BombTest, ItsOwnContactWithACreatureChangesNothingAndAWallWidensItsBoxBehindIt)
{
    // The body covers 290..320 by 190..220, so the bomb is inside it from the start and the blow
    // lands; with a value of 0 it adds no damage.
    Task* body = target(HITBOX_CREATURE_BODY, 290, 190, 30, 30);
    Task* t = bomb(300, 200, 1);
    bench.step(3);
    EXPECT_TRUE(t->active) << "touching a creature's body is its own landed blow";
    EXPECT_EQ(body->work[0], 0) << "for value 0";
    task_kill_with_destroy(t);
    task_kill_with_destroy(body);

    // A wall from x 310: the bomb bounces off it back to 305, and its box (300..310)
    // is widened behind it, now toward the wall, by 10.
    bench.show_room(R"(
#
#
#
)",
                    {}, 31, 19);
    // The target covers x 316..319, inside the wall. The bomb's box ends at 310 and misses it by
    // 6; widened by 10 it reaches 320 and touches it.
    target(HITBOX_WEAPON_TARGET, 316, 190, 3, 20);
    Task* wall_bomb = bomb(305, 200, 3);
    bench.step();
    // Moving to 308.2 would put its right side at 313.2, inside the wall, so it is set back to 305
    // and its speed turns to -2.72.
    EXPECT_EQ(vx(wall_bomb), 3.2f * -0.85f) << "bounced";
    EXPECT_EQ(wall_bomb->x, 305.0f);
    EXPECT_EQ(wall_bomb->attack_hit, 1) << "its widened box reached the target in the wall";
    bench.step();
    EXPECT_EQ(wall_bomb->attack_hit, 0) << "widened for that frame only";
}

TEST_F(BombTest, CurrentsCarryItAndEnteringTheSecondMediumFromTheAirBrakesIt)
{
    // Medium 1 with a rising current (code 6) over the left; medium 2 below the right.
    std::string picture = "\n";
    // The current fills x 0..59 from the top down to y 229; the second medium begins at y 230 and
    // x 140, with open air between them.
    for (int row = 0; row < 23; row++)
        picture += "666666\n";
    picture += "..............QQQQQQQQQQQQQQQQQQ\n..............QQQQQQQQQQQQQQQQQQ\n";
    bench.show_room(picture.c_str(), {{'6', 6}, {'Q', 16}}, 0, 0);
    Task* lifted = bomb(30, 215, 2);
    // Without sideways speed it stays inside the narrow current for the whole measurement.
    lifted->floats[SW_FLOAT_SPEED] = 0.0f;
    ASSERT_EQ(lifted->work[SW_WORK_MEDIUM], 1);
    float lowest = 0.0f;
    for (int i = 0; i < 60; i++) {
        bench.step();
        // The strongest lift is kept, not the last speed, because 60 frames at up to 5 pixels can
        // carry it out of the top of the current.
        lowest = std::fmin(lowest, vy(lifted));
    }
    EXPECT_EQ(lowest, -5.0f) << "lifted at up to 5 a frame";
    task_kill_with_destroy(lifted);

    Task* t = bomb(200, 229, 3);
    ASSERT_EQ(t->work[SW_WORK_MEDIUM], 0);
    bench.sounds.clear();
    bench.step(3);  // 229.25, 229.75, then 230.5: in medium 2
    ASSERT_EQ(t->work[SW_WORK_MEDIUM], 2);
    // Entering keeps three tenths of the fall, 0.225, and a tenth of the sideways speed, 0.32.
    EXPECT_FLOAT_EQ(vy(t), 0.75f * 0.3f);
    EXPECT_FLOAT_EQ(vx(t), 3.2f * 0.1f);
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 99);
    EXPECT_EQ(bench.sounds[0].pitch, -75.0f);
    EXPECT_EQ(bench.sounds[0].volume, 1.0f);
}

// ---------------------------------------------------------------- the explosion

TEST_F(BombTest, TheExplosionFillsItsPoolInSlotOrderWithItsDrawsInColumnOrder)
{
    // The three particle groups add up to the pool: 2 + 4 + 2 = 8, or 3 + 6 + 4 = 13 with the
    // item. The number of random draws is fixed as well, since a draw more or less would change
    // all that follow.
    const struct {
        bool power;
        int pool, draws;
        int puffs, flames, debris;
    } rows[] = {{false, 8, 38, 2, 4, 2}, {true, 13, 60, 3, 6, 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.power ? "with item 47" : "without item 47");
        bench.own(SUBWEAPON_ITEM_POWER, r.power ? 1 : 0);
        // This seed makes the first draw below 101 come out as 100, the top of its range, so the
        // first puff's angle is known: 240 + 25 = 265 degrees.
        const int32_t seed = ObjectBench::rng_seed_giving(101, 100);
        bench.seed(uint32_t(seed));
        const uint32_t before = rng_state;
        Task* e = explosion(300, 300);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), r.draws);
        const SubSlotPool* pool = static_cast<const SubSlotPool*>(e->ptrs[0]);
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(pool->count, r.pool);
        for (int i = 0; i < r.pool; i++)
            EXPECT_TRUE(pool->slots[i].active) << "slot " << i;
        // One index runs through all three loops, each starting where the last stopped, so the
        // test fixes the order of the groups and not just their sizes.
        int i = 0;
        for (; i < r.puffs; i++)
            EXPECT_EQ(pool->slots[i].ints[0], SW_SPARK_PUFF) << "slot " << i;
        for (; i < r.puffs + r.flames; i++)
            EXPECT_EQ(pool->slots[i].ints[0], SW_SPARK_FLAME) << "slot " << i;
        for (; i < r.pool; i++)
            EXPECT_EQ(pool->slots[i].update_fn, subweapon_explosion_debris_step) << "slot " << i;
        // The first puff: 240 + 0.25 x 100 degrees, out (40, 10) or (60, 20) along it.
        const float a = 265.0f * 3.14159265358979f / 180.0f;
        // The puffs start on a flat ellipse: without the item this one is at about (296.5, 290).
        EXPECT_FLOAT_EQ(pool->slots[0].x, 300.0f + std::cos(a) * (r.power ? 60.0f : 40.0f));
        EXPECT_FLOAT_EQ(pool->slots[0].y, 300.0f + std::sin(a) * (r.power ? 20.0f : 10.0f));
        EXPECT_EQ(e->depth, TEST_CREATURE_DEPTH);
        task_kill_with_destroy(e);
        EXPECT_EQ(subweapon_live_count(12, -1), 0);
    }
}

TEST_F(BombTest, TheBlowStrikesACreatureAgainEveryThirdFrameAndThePlayerSixTimesAsHard)
{
    // The square's left and top edges are given as distances from the centre: without the item it
    // covers x 258..342 and y 243..327, reaching further up than down.
    const struct {
        bool power;
        float side, left, top;
        int32_t value;
    } rows[] = {{false, 84, 42, 57, 1}, {true, 108, 54, 84, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.power ? "with item 47" : "without item 47");
        bench.own(SUBWEAPON_ITEM_POWER, r.power ? 1 : 0);
        bench.strikes.clear();
        // Creature bodies just inside the square's corners and one just outside.
        Task* in_tl = target(HITBOX_CREATURE_BODY, 300 - r.left, 300 - r.top, 2, 2);
        Task* in_br = target(HITBOX_CREATURE_BODY, 300 - r.left + r.side - 2, 300 - r.top + r.side - 2, 2, 2);
        // Its lower edge is at 242, one pixel above the plain square's top at 243, so a square
        // even slightly too tall would strike it.
        Task* out = target(HITBOX_CREATURE_BODY, 300 - r.left, 300 - r.top - 3, 2, 2);
        Task* p = bench.player(280, 250);
        bench.player_boxes = {{HITBOX_PLAYER_BODY, 0, 0, 40, 48}};
        Task* e = explosion(300, 300);
        bench.step(30);
        // The first frame strikes, then every multiple of 3 up to 21, eight in all. The remaining
        // frames of the 30 show that no more follow.
        EXPECT_EQ(in_tl->work[1], 8) << "frames 1, 3, 6, 9, 12, 15, 18 and 21";
        EXPECT_EQ(in_tl->work[0], 8 * r.value);
        EXPECT_EQ(in_br->work[1], 8);
        EXPECT_EQ(out->work[1], 0);
        ASSERT_FALSE(bench.strikes.empty());
        // The step ran 30 frames, so 29 before the present one is the explosion's first.
        EXPECT_EQ(bench.strikes[0].frame, bench.frame - 29);
        EXPECT_EQ(bench.strikes[0].damage, 6 * r.value);
        for (Task* t : {in_tl, in_br, out, e})
            task_kill_with_destroy(t);
        task_kill(p);
    }
}

TEST_F(BombTest, WhileTimeIsHeldTheExplosionStandsStillWithItsBoxesAndAttackId)
{
    Task* body = target(HITBOX_CREATURE_BODY, 295, 270, 10, 10);
    Task* e = explosion(300, 300);
    bench.step(4);  // struck on frames 1 and 3
    ASSERT_EQ(body->work[1], 2);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(e->ptrs[0]);
    const float puff_x = pool->slots[0].x;
    const int32_t id = e->work[SW_WORK_ATTACK_ID];
    flag_words[3] |= SUBWEAPON_FW3_FROZEN;
    // A creature is struck once per attack id. The count stands at 4 and the id is kept, so twenty
    // frames of contact add nothing.
    bench.step(20);
    EXPECT_EQ(body->work[1], 2) << "still registered, the same id: no new strike";
    EXPECT_EQ(e->work[SW_WORK_ATTACK_ID], id);
    EXPECT_EQ(pool->slots[0].x, puff_x);
    EXPECT_EQ(e->work[SW_EXPL_WORK_COUNT], 4);
    Task* late = target(HITBOX_CREATURE_BODY, 305, 270, 10, 10);
    bench.step();
    // The id is new to this target, so it is struck once although the explosion is held.
    EXPECT_EQ(late->work[1], 1) << "the held box still strikes what comes into it";
    flag_words[3] &= ~SUBWEAPON_FW3_FROZEN;
    // The count goes on from 4 to 5 and 6; being a multiple of 3, 6 brings the new id and the
    // body's third blow.
    bench.step(2);
    EXPECT_EQ(body->work[1], 3) << "count 6 draws a new id";
}

TEST_F(BombTest, TheCountComesBackOnlyAfterTheLastTrailHasFaded)
{
    Task* e = explosion(300, 300);
    const TaskRef held(e);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(e->ptrs[0]);
    int frames = 0;
    bool trail_seen_last = false;
    while (held.alive() && frames++ < 300) {
        bool trail = false;
        // Without the item, slots 6 and 7 hold the two debris pieces, each with its trail's
        // segments in a pool of its own at ptrs[1]. That pointer may be null, so it is tested
        // before use.
        for (int i = 6; i < 8; i++) {
            const SubSlotPool* segments = static_cast<const SubSlotPool*>(pool->slots[i].ptrs[1]);
            for (int k = 0; segments && k < segments->count; k++)
                trail = trail || segments->slots[k].vars[3].i > 0;
        }
        // Noted before each step, so after the loop it describes the last frame the explosion was
        // alive: no segment was left by then.
        trail_seen_last = trail;
        const bool counted = e->work[SW_EXPL_WORK_DARK] + e->work[SW_EXPL_WORK_BRIGHT] > 0;
        // The first pass looks at an explosion that has not been updated, so its batch counts are
        // not checked until the second.
        if (frames > 1) {
            EXPECT_EQ(subweapon_live_count(12, -1), 1);
            EXPECT_TRUE(counted || e->state == 0);
        }
        bench.step();
    }
    EXPECT_FALSE(held.alive());
    // The blows stop at frame 21, but the explosion has to outlast them while its particles and
    // trails finish.
    EXPECT_GT(frames, 22);
    EXPECT_FALSE(trail_seen_last);
    EXPECT_EQ(subweapon_live_count(12, -1), 0);
}

TEST_F(BombTest, TheExplosionDrawsADarkBatchThenABrightOneSizedByTheFramesCounts)
{
    Task* e = explosion(300, 300);
    bench.step();
    // Frame 1, without item 47: 2 puffs and 2 x 4 dark trail segments; 3 flames
    // (the late one still waits), 2 pieces and 2 x 4 bright segments.
    ASSERT_EQ(e->work[SW_EXPL_WORK_DARK], 10);
    ASSERT_EQ(e->work[SW_EXPL_WORK_BRIGHT], 13);
    const std::vector<BenchDraw>& draws = bench.draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, "01effect.png");
    EXPECT_EQ(draws[0].quad_count(), 10u);
    EXPECT_EQ(draws[1].quad_count(), 13u);
    EXPECT_EQ(draws[1].blend, 4);
    EXPECT_NE(draws[0].blend, draws[1].blend);
    // The first puff: 80 x 80 about its point, in the dark batch.
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(e->ptrs[0]);
    const SubSlot& puff = pool->slots[0];
    const GpuVertex* q = draws[0].quad(0);
    // Opposite corners give the centre, and the distance between neighbouring corners gives the
    // side, so both checks hold however the puff is turned.
    const float cx = (q[0].x + q[2].x) / 2.0f, cy = (q[0].y + q[2].y) / 2.0f;
    EXPECT_NEAR(cx, puff.x, 1.0f);
    EXPECT_NEAR(cy, puff.y, 1.0f);
    EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y), 80.0f, 0.01f);
}

TEST_F(BombTest, ADebrisPieceWithoutRoomForItsTrailFliesWithoutOne)
{
    // The pool and the explosion are made before the heap is used up; afterwards only the piece's
    // request for its trail finds no room.
    SubSlotPool* pool = task_subslot_pool_create(1);
    Task* e = explosion(300, 300);
    std::vector<void*> taken;
    // Blocks of 64 bytes are taken until the heap refuses one, and are kept so that they can be
    // handed back.
    while (void* p = heap_alloc(main_heap, 64))
        taken.push_back(p);
    // The start position and arguments are queued ahead of the start call and read by the piece's
    // init, so their number and order must match what it reads.
    task_set_spawn_pos(100, 100);
    task_push_float(4.0f);
    task_push_float(3.0f);
    task_push_float(0.1f);
    task_push_int(16);
    task_push_int(11);
    task_push_ptr(e);
    SubSlot* piece = task_subslot_start(pool, subweapon_explosion_debris_init);
    // The blocks go back before anything is asserted, so a failed assertion cannot leave the heap
    // full.
    for (void* p : taken)
        heap_free(p);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->ptrs[1], nullptr);
    // Creation alone would not show that the piece's update copes with a null trail, so it is run
    // three times as well.
    for (int i = 0; i < 3; i++)
        task_subslot_pool_run(pool);
    EXPECT_TRUE(piece->active);
    task_subslot_pool_free(pool);
}

}  // namespace
