// The laser turret: its cells in the dynamic grid (written on its first update,
// cleared exactly on its end), the band it watches, the charge and the fire, the
// pinned glow; the beams' flight and ends, the shield's reflection into a player
// weapon, and what reflected beams and ordinary weapons do to the turret.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/laser_turret.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

constexpr uint16_t BROKEN = 2393;
constexpr float TX = 200.0f, TY = 300.0f;

struct LaserTest : CreatureTest {
    // p1 range 10 units (200 px), p2 damage 6.
    Task* make(int32_t direction, float x = TX, float y = TY)
    {
        game_flags[BROKEN] = 0;
        return bench.place({.type = 186, .params = {direction, 10, 6}, .actions = {{BROKEN, FLAG_OP_SET, 1}},
                            .x = x, .y = y});
    }
    // The player's centre at (cx, cy): the stand-in's room position + (20, 20).
    void player_centre(float cx, float cy) { bench.player_move(cx - 20.0f, cy - 20.0f); }
    static int solid_cells(int c0, int r0, int c1, int r1)
    {
        int n = 0;
        for (int r = r0; r < r1; r++)
            for (int c = c0; c < c1; c++)
                n += coll_dyngrid_cell(c, r) >= 128;
        return n;
    }
    Task* beam(int32_t right, float x = 300, float y = 200)
    {
        return bench.spawn(16, laser16_beam_create, {.ints = {right, 6}, .x = x, .y = y});
    }
};

// Its first update makes 3 x 6 cells solid from its side (x, or x + 10 facing
// left); its end clears exactly those, and a turret gone before its first update
// clears none.
TEST_F(LaserTest, ItsCellsAreSolidUntilItEnds)
{
    for (int32_t direction : {1, 0}) {
        SCOPED_TRACE(direction);
        const int first = direction == 1 ? 20 : 21;
        coll_dyngrid_fill(0, 0, 64, 48, 0);
        coll_dyngrid_fill(float(first + 3) * 10.0f, TY, 1, 6, 128);  // a neighbour's wall
        Task* t = make(direction);
        EXPECT_EQ(solid_cells(first, 30, first + 3, 36), 0);
        bench.step();
        EXPECT_EQ(solid_cells(first, 30, first + 3, 36), 18);
        EXPECT_EQ(solid_cells(0, 0, 64, 48), 24);
        task_kill_with_destroy(t);
        EXPECT_EQ(solid_cells(0, 0, 64, 48), 6);  // the neighbour's stays
    }
    coll_dyngrid_fill(250, TY, 1, 6, 0);
    Task* t = make(1);
    coll_dyngrid_fill(TX, TY, 1, 1, 128);
    task_kill_with_destroy(t);
    EXPECT_EQ(coll_dyngrid_cell(20, 30), 128);
}

// The band: the player's centre strictly inside y..y + 60 and a..b, where a..b is
// x + 20 .. x + 19 + 20 p1 facing right and x - 20 p1 .. x + 20 facing left.
TEST_F(LaserTest, TheBandExcludesItsBounds)
{
    struct Case {
        int32_t direction;
        float cx, cy;
        bool in;
    };
    const Case cases[] = {
        {1, 221, 330, true},  {1, 220, 330, false}, {1, 418, 330, true},  {1, 419, 330, false},
        {1, 300, 300, false}, {1, 300, 301, true},  {1, 300, 360, false}, {1, 300, 359, true},
        {0, 1, 330, true},    {0, 0, 330, false},   {0, 219, 330, true},  {0, 220, 330, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.cx << "," << c.cy);
        Task* t = make(c.direction);
        player_centre(c.cx, c.cy);
        EXPECT_EQ(laser16_player_in_range(t), c.in);
        task_kill(t);
    }
}

// In the band the glow gains 5 a frame and fires at exactly 255 (the 51st frame);
// then a beam every second frame at (x + 45, y + 30) with sound 128 at priority 14,
// volume 20/127, pitch 325. Leaving stops the fire at once and the glow stays;
// out of the band in charging it falls by 5.
TEST_F(LaserTest, ChargesThenFiresWhileThePlayerStays)
{
    Task* t = make(1);
    player_centre(300, 330);
    bench.step(50);
    EXPECT_EQ(t->work[LASER_WORK_GLOW], 250);
    EXPECT_EQ(t->state, LASER_CHARGING);
    bench.step();
    EXPECT_EQ(t->state, LASER_FIRING);
    std::vector<int> fired;
    for (int n = 1; n <= 6; n++) {
        bench.step();
        if (count(laser16_beam_create) > 0)
            fired.push_back(n);
        for (Task* b : ObjectBench::made_by(laser16_beam_create)) {
            EXPECT_EQ(b->x, TX + 45 + 10);  // one step from its start
            EXPECT_EQ(b->y, TY + 30);
            task_kill(b);
        }
    }
    EXPECT_EQ(fired, (std::vector<int>{2, 4, 6}));
    const BenchSound* s = nullptr;
    for (const BenchSound& b : bench.sounds)
        if (b.id == LASER_SOUND_BEAM)
            s = &b;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->priority, 14);
    EXPECT_FLOAT_EQ(s->volume, 20.0f / 127.0f);
    EXPECT_EQ(s->pitch, 325.0f);

    player_centre(100, 330);
    bench.step();
    EXPECT_EQ(t->state, LASER_CHARGING);
    EXPECT_EQ(t->work[LASER_WORK_GLOW], 255);
    bench.step(2);
    EXPECT_EQ(t->work[LASER_WORK_GLOW], 245);
    EXPECT_EQ(count(laser16_beam_create), 0u);

    // Facing left the beam starts at x - 5 and flies left.
    task_kill(t);
    t = make(0);
    player_centre(100, 330);
    bench.step(53);
    ASSERT_EQ(t->state, LASER_FIRING);
    const Task* b = only(laser16_beam_create);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, TX - 5 - 10);
    EXPECT_EQ(b->orient, CREATURE_MIRROR);
}

// A glow at 255 raised again (the player back the frame after leaving) passes 255
// and does not fire until it has fallen below 255 and climbed back.
TEST_F(LaserTest, AGlowPushedPastFullIsPinned)
{
    Task* t = make(1);
    player_centre(300, 330);
    bench.step(51);
    ASSERT_EQ(t->state, LASER_FIRING);
    player_centre(100, 330);
    bench.step();
    player_centre(300, 330);
    bench.step(20);
    EXPECT_EQ(t->state, LASER_CHARGING);
    EXPECT_EQ(t->work[LASER_WORK_GLOW], 355);
    for (Task* b : ObjectBench::made_by(laser16_beam_create))
        task_kill(b);
    player_centre(100, 330);
    bench.step(21);  // 355 falls to 250
    EXPECT_EQ(t->work[LASER_WORK_GLOW], 250);
    player_centre(300, 330);
    bench.step();
    EXPECT_EQ(t->state, LASER_FIRING);
}

// A beam moves 10 px a frame and ends past the view's sides, in terrain (its 12 x
// 10 rectangle) or at a solid box's point; its hostile box is a 9 x 10 shot.
TEST_F(LaserTest, BeamsFlyUntilSomethingStopsThem)
{
    Task* b = beam(1, 300, 200);
    bench.step();
    EXPECT_EQ(b->x, 310.0f);
    const std::vector<HitBox> shot = post_boxes(b, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].x, 305);
    EXPECT_EQ(shot[0].y, 195);
    EXPECT_EQ(shot[0].width, 9);
    EXPECT_EQ(shot[0].value, 6);
    task_kill(b);

    b = beam(1, 635, 200);
    EXPECT_EQ(frames_until_end(b, 2), 1);
    b = beam(0, 5, 200);
    EXPECT_EQ(frames_until_end(b, 2), 1);
    fill(40, 19, 41, 21);  // terrain at x 400..409
    b = beam(1, 380, 200);
    EXPECT_EQ(frames_until_end(b, 5), 2);  // at 390 its rectangle reaches 396; at 400 the wall
    // A hit on the player's body does not end it.
    b = beam(1, 100, 200);
    b->attack_hit = 2;
    EXPECT_TRUE(b->after_hit_fn(b));
    EXPECT_EQ(b->state, LASER_BEAM_HOSTILE);
}

// The shield turns a hostile beam: 10 px further, reversed and mirrored, 8 px
// lower, sound 6; reflected it is a player weapon of 255 with a fresh attack id
// each frame, and it ends when it strikes anything.
TEST_F(LaserTest, TheShieldReflectsABeamIntoAWeapon)
{
    Task* b = beam(1, 300, 200);
    b->attack_hit = 1;
    EXPECT_TRUE(b->after_hit_fn(b));
    EXPECT_EQ(b->state, LASER_BEAM_REFLECTED);
    EXPECT_EQ(b->x, 310.0f);
    EXPECT_EQ(b->y, 208.0f);
    EXPECT_EQ(b->work[LASER_BEAM_WORK_RIGHT], 0);
    EXPECT_EQ(b->orient, CREATURE_MIRROR);
    EXPECT_EQ(sound_count(LASER_SOUND_REFLECT), 1);
    b->attack_hit = 0;
    const std::vector<HitBox> first = post_boxes(b, HITBOX_PLAYER_ATTACK);
    const std::vector<HitBox> second = post_boxes(b, HITBOX_PLAYER_ATTACK);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].value, 255);
    EXPECT_EQ(first[0].x, 300);
    EXPECT_EQ(first[0].y, 203);
    EXPECT_EQ(first[0].width, 19);
    EXPECT_NE(first[0].attack_id, 0);
    EXPECT_NE(first[0].attack_id, second[0].attack_id);
    EXPECT_EQ(post_boxes(b, HITBOX_BLOCKABLE_SHOT).size(), 0u);
    bench.step();
    EXPECT_EQ(b->x, 300.0f);
    b->attack_hit = 1;
    EXPECT_FALSE(b->after_hit_fn(b));

    // Through the frame passes: a shield in the beam's way sends it back.
    b = beam(1, 100, 320);
    bench.player_move(130, 300);
    bench.player_boxes.push_back({HITBOX_SHIELD, -10, 0, 10, 48});
    bench.step(2);
    EXPECT_EQ(b->state, LASER_BEAM_REFLECTED);
}

// A frame of reflected contact (damage above 99) costs one point however much it
// is, with a kind-1 spark every third frame of a run and a red flash; at 0 the
// turret stops taking blows, fades with sounds 85 (pitch 75) and 8 and runs its
// actions. Ordinary weapons clink (sound 7, kind-0 spark) and take nothing.
TEST_F(LaserTest, OnlyReflectedBeamsWearItDown)
{
    Task* t = make(1);
    bench.step();
    const std::vector<HitBox> box = post_boxes(t, HITBOX_WEAPON_TARGET);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].x, TX);
    EXPECT_EQ(box[0].width, 40);
    EXPECT_EQ(box[0].height, 60);

    weapon(TX, TY, 40, 60, 20);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LASER_LIFE);
    EXPECT_EQ(sound_count(LASER_SOUND_CLINK), 1);
    EXPECT_EQ(count(fx_hit_spark_create), 2u);  // the deflection's own and the clink's

    t->damage = 0;
    t->after_hit_fn(t);  // a frame without a blow ends the run
    std::vector<int> sparks;
    for (int n = 0; n < 7; n++) {
        const size_t before = count(fx_hit_spark_create);
        t->damage = n == 2 ? 765 : 255;
        t->after_hit_fn(t);
        sparks.push_back(int(count(fx_hit_spark_create) - before));
    }
    EXPECT_EQ(sparks, (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(t->life, LASER_LIFE - 7);
    EXPECT_EQ(colour(t)[0], 255);
    t->damage = 0;
    t->after_hit_fn(t);
    EXPECT_EQ(t->work[LASER_WORK_HIT_RUN], 0);
    EXPECT_EQ(colour(t)[0], 240);

    t->life = 1;
    t->damage = 255;
    t->after_hit_fn(t);
    EXPECT_EQ(t->state, LASER_DESTROYED);
    EXPECT_EQ(t->post_update_fn, nullptr);
    bench.step();
    EXPECT_EQ(sound_count(LASER_SOUND_BREAK), 1);
    EXPECT_EQ(sound_pitch(LASER_SOUND_BREAK), 75.0f);
    EXPECT_EQ(sound_count(LASER_SOUND_GONE), 1);
    EXPECT_EQ(game_flags[BROKEN], 1);
    EXPECT_EQ(frames_until_end(t, 30), 17);
    EXPECT_EQ(coll_dyngrid_cell(20, 30), 0);
}

}  // namespace

namespace {

struct LaserDrawTest : LaserTest {
    LaserDrawTest() { with_device = true; }
};

// The body cell, then while the glow is above 0 an additive 19.6 px square cut
// from texels (1000.4, 220.4) of the creature sheet at (36, 20) from its place,
// at the glow's alpha.
TEST_F(LaserDrawTest, TheGlowIsASquareOfTheSheet)
{
    bench.anim_grid(LASER_SET, 2, 40, 60, 2);
    Task* t = make(1);
    bench.step();
    EXPECT_EQ(sheet_draws().size(), 1u);
    player_centre(300, 330);
    bench.step(4);
    ASSERT_EQ(t->work[LASER_WORK_GLOW], 20);
    const std::vector<const BenchDraw*> d = sheet_draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1]->blend, 4);
    const GpuVertex* q = d[1]->quad(0);
    EXPECT_NEAR(q[0].x, TX + 36, 0.5);
    EXPECT_NEAR(q[0].y, TY + 20, 0.5);
    EXPECT_NEAR(q[2].x - q[0].x, 19.6f, 0.5);
    EXPECT_EQ(q[0].colour >> 24, 20u);
}

}  // namespace
