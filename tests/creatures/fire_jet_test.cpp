// The fire jet: its cycle of idle, smouldering and blazing by its parameters, the
// blaze's one sound, the geometry and boxes by direction and cell, and that
// nothing strikes it.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/fire_jet.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"

namespace {

struct FireJetTest : CreatureTest {
    // p1 damage 3, p2 smoulder - 1, p3 picture - 1, p4 idle - 1.
    Task* make(int32_t direction, int32_t smoulder = 5, int32_t picture = 2, int32_t idle = 9)
    {
        return bench.place({.type = 63, .params = {direction, 3, smoulder, picture, idle}, .x = 300, .y = 200});
    }
    // The state and cell after each update, as "state.cell".
    std::vector<int> trace(Task* t, int frames)
    {
        std::vector<int> out;
        for (int n = 0; n < frames; n++) {
            bench.step();
            out.push_back(t->state * 10 + t->anim_seq);
        }
        return out;
    }
    static int boxes(int category) { return hitbox_counts[category]; }
};

// Idle p4 + 1 frames, smouldering p2 + 1 with the nozzle flickering 0/1 every
// p3 + 1, then eight cells of p3 + 1 frames each, and idle again; sound 61 at
// pitch 30 once a blaze. p2 = 0 smoulders one frame.
TEST_F(FireJetTest, CycleFollowsItsParameters)
{
    Task* t = make(1, 4, 1, 2);
    EXPECT_EQ(trace(t, 3), (std::vector<int>{0, 0, 10}));
    EXPECT_EQ(trace(t, 5), (std::vector<int>{10, 11, 11, 10, 20}));
    EXPECT_EQ(sound_count(FIRE_JET_SOUND_BLAZE), 1);
    EXPECT_EQ(sound_pitch(FIRE_JET_SOUND_BLAZE), 30.0f);
    EXPECT_EQ(trace(t, 16), (std::vector<int>{20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 8}));
    EXPECT_EQ(trace(t, 3), (std::vector<int>{8, 8, 10}));
    EXPECT_EQ(sound_count(FIRE_JET_SOUND_BLAZE), 1);
    task_kill(t);

    t = make(1, 0, 0, 0);
    EXPECT_EQ(trace(t, 4), (std::vector<int>{10, 20, 21, 22}));
}

// The draw offset, flame size, rotation and mirror by direction; any direction
// past 2 (or below 0) is left.
TEST_F(FireJetTest, GeometryByDirection)
{
    struct Case {
        int32_t direction;
        bool mirrored;
        float dx, dy, w, h;
        int32_t rotation;
    };
    const Case cases[] = {{0, true, -20, -40, 40, 80, 90}, {1, false, 0, 0, 80, 40, 0}, {2, false, -20, 20, 40, 80, 90},
                          {3, true, -60, 0, 80, 40, 0},    {9, true, -60, 0, 80, 40, 0}, {-1, true, -60, 0, 80, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        Task* t = make(c.direction);
        EXPECT_EQ(t->orient, c.mirrored ? CREATURE_MIRROR : 0);
        EXPECT_EQ(t->floats[FIRE_JET_FLOAT_DRAW], c.dx);
        EXPECT_EQ(t->floats[FIRE_JET_FLOAT_DRAW + 1], c.dy);
        EXPECT_EQ(t->floats[FIRE_JET_FLOAT_SIZE], c.w);
        EXPECT_EQ(t->floats[FIRE_JET_FLOAT_SIZE + 1], c.h);
        EXPECT_EQ(t->work[FIRE_JET_WORK_ROTATION], c.rotation);
        EXPECT_EQ(t->z, TEST_DEPTH_BASE + 6);
        task_kill(t);
    }
}

// One contact box (category 4, attribute 2) by direction: the 40 x 40 nozzle in
// cells 0 and 1, the full flame in cells 2..5, none in 6 and 7 or while idle; no
// body box ever.
TEST_F(FireJetTest, BoxesByDirectionAndCell)
{
    struct Case {
        int32_t direction;
        CreatureRect nozzle, flame;
    };
    const Case cases[] = {{0, {0, -20, 40, 40}, {0, -60, 40, 80}},
                          {1, {0, 0, 40, 40}, {0, 0, 80, 40}},
                          {2, {0, 0, 40, 40}, {0, 0, 40, 80}},
                          {3, {-20, 0, 40, 40}, {-60, 0, 80, 40}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        Task* t = make(c.direction);
        for (int32_t state : {FIRE_JET_IDLE, FIRE_JET_SMOULDERING, FIRE_JET_BLAZING}) {
            for (uint16_t cell = 0; cell <= 7; cell++) {
                SCOPED_TRACE(testing::Message() << "state " << state << " cell " << cell);
                if (state == FIRE_JET_SMOULDERING && cell > 1)
                    continue;
                t->state = state;
                t->anim_seq = cell;
                hitbox_counts[HITBOX_CREATURE_ATTACK] = hitbox_counts[HITBOX_CREATURE_BODY] = 0;
                t->post_update_fn(t);
                EXPECT_EQ(boxes(HITBOX_CREATURE_BODY), 0);
                const bool any = state != FIRE_JET_IDLE && cell <= 5;
                ASSERT_EQ(boxes(HITBOX_CREATURE_ATTACK), any ? 1 : 0);
                if (!any)
                    continue;
                const CreatureRect& r = cell < 2 ? c.nozzle : c.flame;
                const HitBox& b = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
                EXPECT_EQ(b.x, t->x + r.x);
                EXPECT_EQ(b.y, t->y + r.y);
                EXPECT_EQ(b.width, r.width);
                EXPECT_EQ(b.height, r.height);
                EXPECT_EQ(b.value, 3);
                EXPECT_EQ(b.attribute, 2);
                EXPECT_EQ(b.attack_id, 0);
                EXPECT_EQ(b.owner, t);
            }
        }
        task_kill(t);
    }
}

// A weapon over it does nothing, and it never ends.
TEST_F(FireJetTest, NothingStrikesIt)
{
    Task* t = make(1, 0, 0, 0);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    weapon(t->x, t->y, 80, 40, 9);
    EXPECT_EQ(frames_until_end(t, 100), -1);
    EXPECT_EQ(t->life, 1);
}

}  // namespace
