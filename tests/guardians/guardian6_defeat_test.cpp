// Guardian 6's defeat: the side it falls to, the fall to the floor, the
// break-up and the crawl with its pillars, the death and the victory.
#include "app/game.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "world/bossroom_state.h"
#include "guardians/guardians.h"
#include "render/view.h"
#include "world/objects.h"
#include "guardian6_fixture.h"

namespace {

using namespace guardian6_test;

Rect body_weak(Task* g)
{
    // The part's offset depends on the pose, so the rectangle is right only for the moment it is
    // taken: set the sequence first, then ask for it.
    const AnimPartState* p = body_of(g)->parts_by_id[GUARDIAN6_PART_WEAK];
    return {g->x + p->x - 10.0f, g->y + p->y, 19.0f, 37.0f};
}

// The second form standing opaque in a pattern of that body sequence and side.
Task* standing(Guardian6Test& t, uint16_t sequence, int32_t side)
{
    Task* g = second_form(t);
    if (!g)
        return nullptr;
    // The second form comes from the fixture faded out; here it is made opaque again.
    for (auto& corner : g->sprite.corner_colours)
        corner[3] = 255;
    anim_set_sequence(sequence, body_of(g), 0);
    // Tweens fully to the key, so that the parts already stand in the new pose when the weak point
    // is read from them.
    anim_tween_next_key(body_of(g), 1.0f);
    g->work[GUARDIAN6_WORK_COUNT] = side;
    // Sequences below 5 go with the centre and the others with a side; the tests use 1 for the
    // centre, 9 for the left and 10 for the right.
    g->state = sequence < 5 ? GUARDIAN6_CHOOSE_CENTRE : GUARDIAN6_CHOOSE_SIDE;
    return g;
}

TEST_F(Guardian6Test, TheBeatenSecondFormFallsAwayFromThePlayerOrToItsSideAndStopsOnTheFloor)
{
    struct Case {
        uint16_t sequence;
        int32_t side;
        float player_x;
        // Movement in x for each frame of the fall; its sign also picks the falling sequence, 16
        // to the right and 15 to the left.
        float step;
    } cases[] = {
        {1, 0, 40.0f, 0.88f},     // centre, player on the left: falls right
        {1, 0, 600.0f, -0.88f},   // centre, player on the right: falls left
        {10, 1, 600.0f, 0.88f},   // right side: keeps its side
        {9, 0, 40.0f, -0.88f},    // left side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence * 1000 + int(c.player_x));
        // Each case runs on a fresh bench, stopped again at the end of the loop.
        SetUp();
        Task* g = standing(*this, c.sequence, c.side);
        ASSERT_NE(g, nullptr);
        bench.player_stand_in()->base_x = c.player_x;
        // Fetched before the blow, because the defeat clears the guardian's own pointer to its
        // circle.
        Task* ring = circle(g);
        bench.sounds.clear();
        // 40 damage against a life of 20: the life must stop at 0 and not go negative.
        strike(body_weak(g), 40);
        ASSERT_EQ(g->life, 0);
        ASSERT_EQ(g->state, GUARDIAN6_DEFEAT);
        EXPECT_TRUE(heard_at(bench.sounds, 134, 0.0f));
        EXPECT_EQ(game_slow_motion_count, 50);
        EXPECT_EQ(ring->state, GUARDIAN6_CIRCLE_ENDING);
        EXPECT_EQ(g->ptrs[GUARDIAN6_PTR_CIRCLE], nullptr);
        EXPECT_EQ(body_of(g)->sequence, c.step > 0 ? 16 : 15);
        const float x = g->x;
        bench.step();
        EXPECT_NEAR(g->x - x, c.step, 1e-4f);
        EXPECT_EQ(game_slow_motion_count, 0);
        // The extremes are kept over the whole fall, since a check of the landing place alone
        // would miss a body that left the range of -80 to 400 on its way.
        float least = g->x, most = g->x;
        while (g->state == GUARDIAN6_DEFEAT) {
            bench.step();
            least = std::min(least, g->x);
            most = std::max(most, g->x);
        }
        EXPECT_EQ(g->state, GUARDIAN6_FLOOR);
        EXPECT_FLOAT_EQ(g->y, 160.0f) << "exactly on the floor";
        EXPECT_GE(least, -80.0f);
        EXPECT_LE(most, 400.0f);
        EXPECT_TRUE(heard_at(bench.sounds, 159, -27.5f));
        EXPECT_TRUE(rumbled(20));
        TearDown();
    }
    // Starts the bench once more, so that the fixture's own TearDown after the test has one to
    // stop.
    SetUp();
}

TEST_F(Guardian6Test, TheFallenBodyBreaksUpCrawlsBackWithPillarsDiesAndHandsOverToTheVictory)
{
    Task* g = standing(*this, 1, 0);
    ASSERT_NE(g, nullptr);
    // With the player on the left the body falls right, which is why the crawl below is expected
    // to go left.
    bench.player_stand_in()->base_x = 40.0f;
    strike(body_weak(g), 40);
    ASSERT_TRUE(run_to(g, GUARDIAN6_FLOOR));
    // Frames stepped while the state holds; pillars without warning that rose.
    const auto run_counting = [&](int32_t state, int& pillars) {
        int frames = 0;
        while (g->state == state && frames < 3000) {
            // Counted just before each step, so that a rise can only come from that step. The
            // comparison adds 0 or 1: several pillars risen in one frame would count once.
            const size_t before = made_of_kind(guardian6_pillar_create, GUARDIAN6_PILLAR_AT_ONCE).size();
            bench.step();
            frames++;
            pillars += made_of_kind(guardian6_pillar_create, GUARDIAN6_PILLAR_AT_ONCE).size() > before;
        }
        return frames;
    };
    bench.sounds.clear();
    int pillars = 0;
    // Only the pillars matter here; the number of frames is dropped.
    run_counting(GUARDIAN6_FLOOR, pillars);
    ASSERT_EQ(g->state, GUARDIAN6_CRAWL);
    EXPECT_EQ(pillars, 1) << "one as it lands";
    EXPECT_EQ(g->work[GUARDIAN6_WORK_FORM], GUARDIAN6_FORM_FALLEN);
    EXPECT_EQ(g->after_hit_fn, nullptr) << "harmless from the fourth key";
    EXPECT_TRUE(heard_at(bench.sounds, 131, -300.0f));
    EXPECT_EQ(g->work[GUARDIAN6_WORK_ATTACKING], 0) << "the fragments have faded";
    EXPECT_FLOAT_EQ(g->floats[GUARDIAN6_FLOAT_FALL_X], -0.92f) << "fell right, crawls back left";

    // The crawl: a pillar every 12 frames, at least 241 frames long.
    pillars = 0;
    const float crawl_from = g->x;
    const int crawl = run_counting(GUARDIAN6_CRAWL, pillars);
    ASSERT_EQ(g->state, GUARDIAN6_DEATH);
    EXPECT_GE(crawl, 241);
    // Whole division, so an unfinished interval adds nothing: 241 frames give 20 pillars, and the
    // 21st comes with frame 252.
    EXPECT_EQ(pillars, crawl / 12);
    EXPECT_LT(g->x, crawl_from);
    EXPECT_EQ(body_of(g)->sequence, 20);
    EXPECT_GE(g->sprite.corner_colours[0][0], 1) << "the tint whitens";

    ASSERT_TRUE(run_to(g, GUARDIAN6_DEATH_FADE));
    // The mask is 0 while the guardian dies and must be back at -1 once it has ended, as the last
    // line checks.
    EXPECT_EQ(input_lock_mask, 0);
    // Without a post-update the dying body registers no more boxes.
    EXPECT_EQ(g->post_update_fn, nullptr);
    EXPECT_EQ(ObjectBench::count_made_by(fx_converging_spark_create), 6);
    EXPECT_EQ(g->work[GUARDIAN6_WORK_VOICE_FADES], 1);

    ASSERT_TRUE(run_to(g, GUARDIAN6_BANNER, 2000));
    EXPECT_EQ(alpha(g), 0);
    EXPECT_NE(bossroom_banner, nullptr);
    EXPECT_EQ(bench.music_tracks().back(), 9);
    // In this state the mark pointer holds the victory's action task, so it is read as a task
    // here.
    Task* action = static_cast<Task*>(g->ptrs[GUARDIAN6_PTR_MARK]);
    EXPECT_EQ(action->ints[0], 4);
    // The banner has to be gone and the closing fade begun after these 451 frames.
    bench.step(451);
    EXPECT_EQ(g->state, GUARDIAN6_END_FADE);
    EXPECT_EQ(bossroom_banner, nullptr);
    EXPECT_GT(bench.frames_until_end(g, 200), 0);
    // The room was entered as slot 6; -1 means that no guardian room is active any more.
    EXPECT_EQ(bossroom_slot, -1);
    EXPECT_EQ(input_lock_mask, -1);
}

}  // namespace
