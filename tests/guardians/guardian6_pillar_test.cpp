// Guardian 6's pillars on their own: the bases' timing and warning, the column of
// six segments and its damage box, the segments' rise and cells, the pillar rain.
#include <cmath>

#include "core/maths.h"
#include "guardians/guardians.h"
#include "world/player_record.h"
#include "guardian6_fixture.h"

namespace {

using namespace guardian6_test;

// ---- pillars ----

struct PillarTiming {
    int32_t kind, level;
    int warning, opening;  // the frames in which the base warns and opens
};

TEST_F(Guardian6Test, APillarFadesInWaitsAndWarnsByItsLevelOrWarnsAtOnce)
{
    // Kind 0: 15 frames of fade-in, then a wait of 40 - 7L frames counted past,
    // then (6 - L) x 5 frames of warning counted past. A level past 5 counts as 5.
    const PillarTiming cases[] = {{0, 0, 15 + 41, 15 + 41 + 31}, {0, 3, 15 + 20, 15 + 20 + 16},
                                  {1, 0, 0, 31},                 {1, 5, 0, 6},
                                  {0, 9, 15 + 6, 15 + 6 + 6}};
    for (const PillarTiming& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.level);
        Task* p = bench.spawn(14, guardian6_pillar_create, {.ints = {c.kind, c.level, 4}, .x = 300, .y = 440});
        EXPECT_EQ(p->state, c.kind == 0 ? 0 : 1);
        EXPECT_EQ(p->work[GUARDIAN6_PILLAR_WORK_GLOW], c.kind == 0 ? 0 : 255);
        EXPECT_EQ(p->work[GUARDIAN6_PILLAR_WORK_PHASE], c.kind == 0 ? 0 : 1);
        EXPECT_EQ(p->layer, 8);
        EXPECT_EQ(p->depth, FRONT_DEPTH);
        int warning = p->state == 1 ? 0 : -1, opening = -1;
        for (int f = 1; f <= 200 && opening < 0; f++) {
            bench.step();
            if (warning < 0 && p->state == 1)
                warning = f;
            if (opening < 0 && p->state == 2)
                opening = f;
            if (p->state == 0 && f <= 15)
                EXPECT_EQ(alpha(p), 17 * f);
            if (p->state == 1 && f > warning)
                EXPECT_EQ(p->work[GUARDIAN6_PILLAR_WORK_PHASE], alpha(p) > 0 ? 2 : 1)
                    << "one higher while the marker still shows";
        }
        EXPECT_EQ(warning, c.warning);
        EXPECT_EQ(opening, c.opening);
        task_kill_with_destroy(p);
    }
}

TEST_F(Guardian6Test, TheWarningGlowPulsesBetweenItsBounds)
{
    Task* p = bench.spawn(14, guardian6_pillar_create, {.ints = {1, 0, 4}, .x = 300, .y = 440});
    std::vector<int32_t> glow;
    for (int f = 0; f < 30; f++) {
        bench.step();
        glow.push_back(p->work[GUARDIAN6_PILLAR_WORK_GLOW]);
    }
    // Down by 15 below 165, up above 240, down below 15, up above 240.
    const std::vector<int32_t> expected = {240, 225, 210, 195, 180, 165, 150, 165, 180, 195, 210, 225, 240, 255, 240,
                                           225, 210, 195, 180, 165, 150, 135, 120, 105, 90,  75,  60,  45,  30,  15};
    EXPECT_EQ(glow, expected);
}

TEST_F(Guardian6Test, AnOpeningPillarRaisesSixSegmentsWhoseColumnCarriesTheDamageBox)
{
    for (int32_t level : {0, 2}) {
        SCOPED_TRACE(level);
        Task* p = bench.spawn(14, guardian6_pillar_create, {.ints = {1, level, 4}, .x = 300, .y = 440});
        EXPECT_FLOAT_EQ(p->floats[GUARDIAN6_PILLAR_FLOAT_GROWTH], 0.65f / float(6 - level));
        ASSERT_TRUE(run_to(p, 2, 100));
        bench.sounds.clear();
        ASSERT_TRUE(run_to(p, 3, 100));
        EXPECT_FLOAT_EQ(p->floats[GUARDIAN6_PILLAR_FLOAT_OPENING], 1.0f);
        EXPECT_EQ(heard(bench.sounds, 61), 1);
        EXPECT_EQ(heard(bench.sounds, 149), 1);
        std::vector<Task*> segs = made_of_kind(guardian6_pillar_create, GUARDIAN6_PILLAR_SEGMENT);
        ASSERT_EQ(segs.size(), 6u);
        std::sort(segs.begin(), segs.end(), [](Task* a, Task* b) { return a->y < b->y; });
        struct Row {
            float height, jitter;
            int32_t shape, size_class;
            float rise, rate, wobble, scale;
        };
        const Row rows[6] = {{250, 2, 0, 0, 5.78f, 20, 2, 0.7f}, {210, 5, 1, 1, 5.52f, 18, 3, 0.7f},
                             {150, 7, 2, 2, 5.18f, 14, 4, 0.8f}, {80, 10, 0, 3, 4.85f, 12, 5, 1.0f},
                             {55, 10, 1, 4, 4.78f, 10, 5, 1.0f}, {30, 7, 2, 4, 4.78f, 10, 5, 1.0f}};
        const float l1 = float(level + 1);
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(i);
            Task* s = segs[size_t(i)];
            const Row& r = rows[i];
            EXPECT_EQ(s->ints[3], r.shape);
            EXPECT_EQ(s->ints[4], r.size_class);
            EXPECT_EQ(s->ptrs[0], p);
            EXPECT_EQ(s->anim_seq, 56 + r.shape);
            EXPECT_EQ(s->work[5], r.shape < 2 ? 57 + r.shape : 56);
            EXPECT_EQ(s->work[4], 4 - level);
            EXPECT_FLOAT_EQ(s->floats[GUARDIAN6_SEGMENT_FLOAT_RISE], l1 * r.rise);
            EXPECT_FLOAT_EQ(s->floats[GUARDIAN6_SEGMENT_FLOAT_WOBBLE_RATE], l1 * r.rate);
            EXPECT_FLOAT_EQ(s->floats[GUARDIAN6_SEGMENT_FLOAT_WOBBLE], r.wobble);
            EXPECT_FLOAT_EQ(s->floats[GUARDIAN6_SEGMENT_FLOAT_NARROW], 40.0f * r.scale);
            EXPECT_FLOAT_EQ(s->floats[GUARDIAN6_SEGMENT_FLOAT_TALL], 180.0f * r.scale);
            EXPECT_EQ(s->depth, DEPTH_BASE + 6);
            // Raised at the height and risen once since, or not yet.
            const float start = 440.0f - r.height;
            EXPECT_TRUE(s->y == start || s->y == start - l1 * r.rise) << s->y;
            const float dx = s->x - 300.0f;
            if (i == 3 || i == 4)
                EXPECT_EQ(std::fabs(dx), 10.0f);
            else
                EXPECT_TRUE(dx == 0.0f || std::fabs(dx) == r.jitter) << dx;
        }
        EXPECT_EQ(segs[3]->x - 300.0f, -(segs[4]->x - 300.0f)) << "the fifth leans the other way";
        EXPECT_EQ(p->ptrs[0], segs[0]);
        EXPECT_EQ(p->ptrs[1], segs[5]);

        if (level != 0) {
            // Both end segments rise out of the view: the base ends with them.
            EXPECT_GT(bench.frames_until_end(p, 200), 0);
            continue;
        }
        // The box spans the tall halves of the end segments as they stood when
        // the base updated, from the next frame.
        float top = segs[0]->y, bottom = segs[5]->y;
        bench.step();
        registered(p);
        std::vector<HitBox> b = boxes(HITBOX_CREATURE_ATTACK, p);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_FLOAT_EQ(b[0].x, 270.0f);
        EXPECT_FLOAT_EQ(b[0].width, 59.0f);
        EXPECT_EQ(b[0].value, 4);
        EXPECT_EQ(b[0].attribute, 2);
        EXPECT_FLOAT_EQ(b[0].y, top - 90.0f * 0.7f);
        EXPECT_FLOAT_EQ(b[0].height, bottom + 90.0f - (top - 90.0f * 0.7f));
        for (int f = 0; f < 40 && p->state != 4; f++)
            bench.step();
        ASSERT_EQ(p->state, 4);
        top = segs[0]->y, bottom = segs[5]->y;
        bench.step();
        registered(p);
        b = boxes(HITBOX_CREATURE_ATTACK, p);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_FLOAT_EQ(b[0].y, top - 20.0f * 0.7f) << "the narrow halves";
        EXPECT_FLOAT_EQ(b[0].height, bottom + 20.0f - (top - 20.0f * 0.7f));

        // The base ends with its end segments, whatever the middle ones do.
        task_kill_with_destroy(segs[0]);
        bench.step();
        EXPECT_TRUE(p->active);
        task_kill_with_destroy(segs[5]);
        EXPECT_EQ(bench.frames_until_end(p, 3), 1);
        for (Task* s : ObjectBench::made_by(guardian6_pillar_create))
            task_kill_with_destroy(s);
    }
}

TEST_F(Guardian6Test, ASegmentRisesWobblesCyclesItsCellsAndEndsAboveTheView)
{
    Task* base = bench.spawn(14, guardian6_pillar_create, {.ints = {1, 1, 4}, .x = 300, .y = 440});
    Task* s = bench.spawn(14, guardian6_pillar_create, {.ints = {2, 1, 4, 0, 3}, .ptrs = {base}, .x = 300, .y = 300});
    const float phase = s->floats[GUARDIAN6_SEGMENT_FLOAT_PHASE];
    EXPECT_GE(phase, 0.0f);
    EXPECT_LE(phase, 360.0f);
    EXPECT_FLOAT_EQ(s->floats[GUARDIAN6_SEGMENT_FLOAT_OFFSET], std::sin(phase * PI / 180.0f) * 5.0f);
    std::vector<uint16_t> cells;
    for (int f = 0; f < 24; f++) {
        bench.step();
        cells.push_back(s->anim_seq);
    }
    EXPECT_FLOAT_EQ(s->y, 300.0f - 24 * 2.0f * 4.85f);
    // The first cell waits three frames (at level 1, counted past), then five
    // frames of cross-fade; the count runs on, so later cells cross-fade at once.
    const std::vector<uint16_t> expected = {56, 56, 56, 56, 56, 56, 56, 56, 57, 57, 57, 57,
                                            57, 57, 58, 58, 58, 58, 58, 58, 56, 56, 56, 56};
    EXPECT_EQ(cells, expected);
    // Ends once its lower end (y + 90) has left the top of the view.
    int frames = 0;
    for (float y = s->y; y + 90.0f >= 0.0f; frames++)
        y -= 2.0f * 4.85f;
    EXPECT_EQ(bench.frames_until_end(s, 200), frames);
}

TEST_F(Guardian6Test, ThePillarRainRaisesThreePillarsUnderThePlayer)
{
    for (bool player : {true, false}) {
        SCOPED_TRACE(player);
        if (player)
            bench.player_move(100, 400);
        else
            bench.player_forget();
        Task* rain = bench.spawn(15, guardian6_pillar_rain_create, {.ints = {2, 3, 1, 4}});
        std::vector<int> frames;
        std::vector<float> xs;
        size_t seen = 0;
        const int end = bench.frames_until_end(rain, 200, [&](int f) {
            const std::vector<Task*> made = made_of_kind(guardian6_pillar_create, GUARDIAN6_PILLAR_AT_ONCE);
            if (made.size() > seen) {
                seen = made.size();
                frames.push_back(f);
            }
        });
        for (Task* p : made_of_kind(guardian6_pillar_create, GUARDIAN6_PILLAR_AT_ONCE)) {
            xs.push_back(p->x);
            EXPECT_FLOAT_EQ(p->y, 440.0f);
            EXPECT_EQ(p->ints[1], 1);
            EXPECT_EQ(p->ints[2], 4);
            EXPECT_EQ(p->list, 14);
        }
        // The counter starts at half the interval of 40 and spawns past it.
        EXPECT_EQ(frames, (std::vector<int>{21, 62}));
        EXPECT_EQ(end, 103) << "the third pillar in its last frame";
        EXPECT_EQ(made_of_kind(guardian6_pillar_create, GUARDIAN6_PILLAR_AT_ONCE).size(), 3u);
        for (float x : xs)
            EXPECT_FLOAT_EQ(x, player ? 120.0f : 320.0f);
        for (Task* p : ObjectBench::made_by(guardian6_pillar_create))
            task_kill_with_destroy(p);
    }
}

}  // namespace
