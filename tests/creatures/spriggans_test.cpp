// The spriggans: still until provoked, its pace by level, the roar and last step
// of the first provocation and the head attack of later ones, the beam that
// needs the player seen in front, the beam's sweep and its trace to the first
// terrain cell with boxes along it, the walk held at the screen side, the
// standing player carried along, and its end with its rear object.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/spriggans.h"
#include "creatures_env.h"
#include "render/anim.h"
#include "world/hitbox.h"

namespace {

// A body of four sequences of six keys and a head of two sequences of fourteen,
// each key showing parts 1 and 4; every key lasts 2 frames.
MddFileDesc spriggans_model(int sequences, int keys)
{
    MddFileDesc d;
    d.cells = {{0, 0, 40, 40, {}}};
    for (int s = 0; s < sequences; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < keys; k++) {
            MddKeySpec key{.duration = 2};
            key.parts = {{.cell = 0, .id = 1, .x = 60, .y = 20, .angle = 0},
                         {.cell = 0, .id = 4, .x = 30, .y = 150, .angle = 0}};
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr float STAND_X = 340.0f, STAND_Y = 280.0f;  // after the creator's -40: x 300

struct SpriggansTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(SPRIGGANS_BODY_SET, spriggans_model(4, 6));
        bench.anim_set(SPRIGGANS_REAR_SET, spriggans_model(4, 6));
        bench.anim_set(SPRIGGANS_HEAD_SET, spriggans_model(2, 14));
        bench.player_move(20, 0);  // far out of reach
    }
    // p0 level, p1 provocations, p2 contact 3, p3 beam damage 4, p4 facing.
    Task* spriggans(int32_t level = 2, int32_t provocations = 2, int32_t facing = 0, float x = STAND_X)
    {
        return bench.place({.type = 70, .params = {level, provocations, 3, 4, facing}, .x = x, .y = STAND_Y});
    }
    // A weapon blow on its weapon-target box.
    void provoke(Task* t)
    {
        weapon(t->x + 45.0f, t->y + 60.0f, 10, 10, 1);
        bench.step();
        weapons_away();
        bench.step(16);
    }
};

TEST_F(SpriggansTest, NeverStruckNeverMoves)
{
    Task* t = spriggans();
    EXPECT_EQ(t->x, STAND_X - 40.0f);
    bench.step(200);
    EXPECT_EQ(t->x, STAND_X - 40.0f);
    EXPECT_EQ(t->state, SPRIGGANS_STANDING);
    EXPECT_EQ(t->life, 2);
}

TEST_F(SpriggansTest, PaceFollowsTheLevel)
{
    struct Case {
        int32_t level;
        int32_t pause;
        float lift, swing;
    };
    for (const Case c : {Case{2, 40, 1.15f, 3.0f}, Case{0, 120, 23.0f / 60.0f, 1.0f}, Case{-4, 120, 23.0f / 60.0f, 1.0f}}) {
        SCOPED_TRACE(c.level);
        Task* t = spriggans(c.level);
        EXPECT_EQ(t->work[SPRIGGANS_WORK_PAUSE], c.pause);
        EXPECT_FLOAT_EQ(t->floats[SPRIGGANS_FLOAT_LIFT], c.lift);
        EXPECT_FLOAT_EQ(t->floats[SPRIGGANS_FLOAT_SWING], c.swing);
        task_kill(t);
    }
}

TEST_F(SpriggansTest, FirstProvocationRoarsAndStepsLaterOnesAttackWithTheHead)
{
    Task* t = spriggans(2, 2);
    provoke(t);
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(t->state, SPRIGGANS_STANDING);
    weapon(t->x + 45.0f, t->y + 60.0f, 10, 10, 1);
    bench.step(2);
    weapons_away();
    EXPECT_EQ(t->state, SPRIGGANS_LAST_STEP);
    EXPECT_EQ(t->life, 2);
    const std::vector<int> sounds = bench.sound_ids();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 93), 2);
    const float x = t->x;
    // The last step: moves left, then the later sequence and the head attack.
    ASSERT_GT(until_state(t, SPRIGGANS_HEAD_ATTACK, 200), 0);
    EXPECT_LT(t->x, x);
    const AnimInstance* body = static_cast<AnimInstance*>(t->ptrs[SPRIGGANS_PTR_BODY]);
    EXPECT_EQ(body->sequence, 1);
    // No player seen: back to standing, no beam.
    ASSERT_GT(until_state(t, SPRIGGANS_STANDING, 200), 0);
    EXPECT_EQ(count(spriggans_beam_create), 0u);
    // The next provocation goes straight to the head attack.
    provoke(t);
    provoke(t);
    EXPECT_EQ(t->state, SPRIGGANS_HEAD_ATTACK);
}

TEST_F(SpriggansTest, HeadAttackFiresTheBeamAtAPlayerInFront)
{
    Task* t = spriggans(2, 1);
    t->state = SPRIGGANS_HEAD_ATTACK;
    bench.player_move(t->x - 100.0f, t->y + 100.0f);  // in front (facing left), below its top
    ASSERT_GT(until_state(t, SPRIGGANS_BEAMING, 200), 0);
    Task* beam = only(spriggans_beam_create);
    EXPECT_EQ(beam->x, t->x + 30.0f);
    EXPECT_EQ(beam->y, t->y + 23.0f);
    EXPECT_NEAR(beam->floats[SPRIGGANS_BEAM_FLOAT_ANGLE], 115.64f, 0.001f);  // from 115, one update on
    // The target stays seen for an attack started by a provocation.
    EXPECT_EQ(t->work[SPRIGGANS_WORK_TARGET_SEEN], 1);
}

TEST_F(SpriggansTest, BeamSweepsAboutEightySixFramesAndStopsAtTerrain)
{
    struct Case {
        int32_t facing;
        int frames;
    };
    for (const Case c : {Case{1, 86}, Case{0, 86}}) {
        SCOPED_TRACE(c.facing);
        Task* b = bench.spawn(16, spriggans_beam_create, {.ints = {4, c.facing}, .x = 320.0f, .y = 100.0f});
        EXPECT_EQ(b->orient, c.facing ? CREATURE_MIRROR : 0);
        EXPECT_NEAR(frames_until_end(b, 200), c.frames, 1);
    }
    // Open below but for the floor at 440: the line stops there, with the flash.
    Task* b = bench.spawn(16, spriggans_beam_create, {.ints = {4, 0}, .x = 320.0f, .y = 100.0f});
    bench.step();
    EXPECT_EQ(b->work[SPRIGGANS_BEAM_WORK_IMPACT], 0);
    const float length = b->floats[SPRIGGANS_BEAM_FLOAT_LENGTH];
    EXPECT_GT(length, 330.0f);
    EXPECT_LT(length, 400.0f);
    EXPECT_GE(b->floats[SPRIGGANS_BEAM_FLOAT_IMPACT_Y], 430.0f);
    EXPECT_LT(b->floats[SPRIGGANS_BEAM_FLOAT_IMPACT_Y], 440.0f);
    EXPECT_EQ(CreatureTest::boxes(HITBOX_BLOCKABLE_SHOT, b), size_t(length / 10.0f) + 1);
    // A wall nearer: shorter.
    fill(28, 0, 30, 44);  // x 280..300
    bench.step();
    EXPECT_LT(b->floats[SPRIGGANS_BEAM_FLOAT_LENGTH], 100.0f);
    EXPECT_EQ(b->work[SPRIGGANS_BEAM_WORK_IMPACT], 0);
}

TEST_F(SpriggansTest, WalkIsHeldAtTheScreenSideAndMarksItBlocked)
{
    Task* t = spriggans(5, 1, 1, 540.0f);  // facing right at x 500
    t->state = SPRIGGANS_WALKING;
    bench.step(200);
    EXPECT_EQ(t->work[SPRIGGANS_WORK_BLOCKED], 1);
    EXPECT_LE(t->x, 520.0f);
    const float x = t->x;
    bench.step(50);
    EXPECT_EQ(t->x, x);
}

TEST_F(SpriggansTest, CarriesAStandingPlayerAndEndsWithItsRear)
{
    Task* t = spriggans();
    bench.step();
    Task* player = bench.player_stand_in();
    const float px = player->base_x;
    t->box_contact = 2;
    t->floats[SPRIGGANS_FLOAT_DX] = 1.5f;
    spriggans_queue_draw(t);
    EXPECT_EQ(player->base_x, px + 1.5f);
    t->box_contact = 0;
    Task* rear = static_cast<Task*>(t->ptrs[SPRIGGANS_PTR_REAR]);
    ASSERT_TRUE(creature_made(rear));
    EXPECT_EQ(rear->depth, TEST_DEPTH_BASE + 4);
    rear->state = 1;
    bench.step();
    EXPECT_EQ(frames_until_end(t, 3), 1);
}

}  // namespace
