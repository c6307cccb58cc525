// The last form's life orbs with their sparks, which keep the form from harm
// until they arrive, and its offspring before room 10's tiles.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"
#include "render/anim.h"
#include "render/view.h"
#include "world/bossroom_state.h"

namespace {

// Takes the place of an update_fn: true keeps the task alive, and nothing about it changes.
bool stay(Task*)
{
    return true;
}

constexpr uint16_t BABY_SET = 266;

struct Guardian8LifeOrbTest : Guardian8Test {
    Task* c = nullptr;
    Task* f = nullptr;

    void SetUp() override
    {
        Guardian8Test::SetUp();
        // The offspring's set: 41 cells of 40 x 40, cell 40 its glow.
        bench.anim_grid(BABY_SET, 41, 40, 40, 20, 0, 400);
    }
    void TearDown() override
    {
        // boss_map points at a map local to the test body, gone by now, so it is cleared before
        // the base teardown stops the bench.
        boss_map = nullptr;
        Guardian8Test::TearDown();
    }
    // A last form standing still at room (x, y) (its own update off), its
    // controller waiting in state 9.
    void form(float x = 420.0f, float y = 200.0f)
    {
        c = controller_waiting(GUARDIAN8_LAST_FORM);
        f = bench.spawn(10, guardian8_last_form_create, {.ptrs = {c}, .x = x, .y = y});
        // Set after the create function has run, so the form is complete but stays put; the
        // sparks' expected paths are worked out around a fixed point.
        f->update_fn = stay;
    }
    Task* orb(int32_t kind)
    {
        // The count goes up as a blow would raise it, so that the orb's spark has one to lower.
        f->work[GUARDIAN8_LAST_WORK_PENDING]++;
        return bench.spawn(10, guardian8_life_orb_create, {.ints = {kind}, .ptrs = {f}, .x = 320.0f, .y = 240.0f});
    }
    Task* spark(float x, float y)
    {
        return bench.spawn(10, guardian8_life_spark_create, {.ptrs = {f}, .x = x, .y = y});
    }
    static uint8_t alpha(const Task* t) { return t->sprite.corner_colours[0][3]; }
};

TEST_F(Guardian8LifeOrbTest, TheOrbShrinksIntoPlaceFadingInHoldsReleasesItsSparkAndFadesOut)
{
    bench.scroll_to(100.0f, 40.0f);
    object_depth_base = DEPTH_BASE;
    foreground_depth = 57;
    form();
    Task* o = orb(3);
    const TaskRef held(o);
    EXPECT_FLOAT_EQ(o->x, 420.0f) << "the screen's middle";
    EXPECT_FLOAT_EQ(o->y, 280.0f);
    EXPECT_EQ(o->depth, 57);
    EXPECT_FLOAT_EQ(o->floats[0], 500.0f) << "kind 3's cell at x 200 + 300";
    EXPECT_EQ(o->pause_mask, 2);
    EXPECT_EQ(heard(111), 1);
    int depth_changes = 0, sounded_at = 0, frame = 0;
    float rate = 0.0f, scale = 4.0f;
    while (held.alive() && o->state == 0 && frame < 200) {
        const int16_t depth = o->depth;
        bench.step();
        frame++;
        // The shrink speeds up by 0.00072 a frame, so after n frames 0.00072 * n(n+1)/2 is gone
        // from 4: at 90 that leaves 1.052, at 91 it would be 0.986 and is held at 1, hence the
        // sound at 91.
        rate += 0.00072f;
        scale = scale - rate < 1.0f ? 1.0f : scale - rate;
        EXPECT_FLOAT_EQ(o->floats[1], scale) << frame;
        depth_changes += o->depth != depth;
        if (heard(159) == 1 && sounded_at == 0)
            sounded_at = frame;
        if (frame == 60) {
            EXPECT_EQ(alpha(o), 120);
            EXPECT_EQ(o->depth, DEPTH_BASE + 2);
        }
    }
    EXPECT_EQ(depth_changes, 1);
    EXPECT_EQ(sounded_at, 91) << "the frame the scale reaches 1";
    EXPECT_EQ(heard(159), 1);
    EXPECT_EQ(frame, 127) << "alpha 252, then 255 past it";
    EXPECT_EQ(alpha(o), 255);
    EXPECT_EQ(heard(123), 1);
    ASSERT_EQ(ObjectBench::made_by(guardian8_life_spark_create).size(), 1u);
    const Task* s = ObjectBench::made_by(guardian8_life_spark_create)[0];
    EXPECT_EQ(s->list, o->list);
    EXPECT_EQ(s->ptrs[0], f);
    bench.step(30);
    EXPECT_EQ(o->state, 2) << "after 30 frames of hold";
    EXPECT_EQ(alpha(o), 255);
    EXPECT_EQ(bench.frames_until_end(o, 100), 52) << "51 frames down by 5, ending on the one that finds 0";
    EXPECT_EQ(heard(123), 1) << "one spark only";
}

TEST_F(Guardian8LifeOrbTest, TheSparkSpiralsInByItsSideAndLowersThePendingCountOnceAsItFadesOut)
{
    bench.scroll_to(0.0f, 0.0f);
    form(300.0f, 200.0f);
    struct Case {
        float x, y;
        float turn;
    };
    // Only a spark strictly left of the form turns by +2; the third starts at the form's own x and
    // gets -2 like one on the right.
    for (const Case& k : {Case{100.0f, 200.0f, 2.0f}, Case{500.0f, 260.0f, -2.0f}, Case{300.0f, 20.0f, -2.0f}}) {
        SCOPED_TRACE(k.x);
        // 2 rather than 1, so that one lowering can be told from a reset to 0.
        f->work[GUARDIAN8_LAST_WORK_PENDING] = 2;
        Task* s = spark(k.x, k.y);
        EXPECT_EQ(s->depth, DEPTH_BASE + 4);
        EXPECT_EQ(s->layer, 200);
        EXPECT_EQ(s->anim_seq, 111);
        EXPECT_FLOAT_EQ(s->floats[2], k.turn);
        const float dx = k.x - 300.0f, dy = k.y - 200.0f;
        float distance = std::sqrt(dx * dx + dy * dy);
        float angle = s->floats[1];
        for (int n = 1; n <= 5; n++) {
            bench.step();
            // 4.5 percent of what is left goes each frame, so the spark closes in ever more
            // slowly: from 200 it is at 191, then 182.4, and 158.9 after the five frames of
            // fade-in.
            distance -= distance * 0.045f;
            angle += k.turn;
            EXPECT_EQ(alpha(s), n < 5 ? 51 * n : 255);
        }
        EXPECT_EQ(s->state, 1);
        EXPECT_NEAR(s->floats[0], distance, 0.001f);
        const float rad = angle * 3.14159265f / 180.0f;
        EXPECT_NEAR(s->x, 300.0f + std::cos(rad) * distance, 0.01f);
        EXPECT_NEAR(s->y, 200.0f + std::sin(rad) * distance, 0.01f);
        // Checked while the spark lives: it stays opaque until it is within 30 of the form, and
        // the pending count may not drop before its end.
        const int lived = bench.frames_until_end(s, 400, [&](int) {
            if (s->floats[0] >= 30.0f)
                EXPECT_EQ(alpha(s), 255);
            EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_PENDING], 2);
        });
        EXPECT_GT(lived, 18) << "17 frames down by 15 within 30 px, and the one that finds 0";
        EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_PENDING], 1);
    }
}

TEST_F(Guardian8LifeOrbTest, ASparkStartingNearTheFormFadesOutAsSoonAsItIsIn)
{
    form(300.0f, 200.0f);
    f->work[GUARDIAN8_LAST_WORK_PENDING] = 1;
    Task* s = spark(310.0f, 200.0f);
    // 10 from the form is inside the 30 where fading out begins, yet the fade-in runs in full
    // first: 5 frames up by 51, 17 down by 15 and the one that finds 0.
    EXPECT_EQ(bench.frames_until_end(s, 100), 5 + 17 + 1);
    EXPECT_EQ(f->work[GUARDIAN8_LAST_WORK_PENDING], 0);
}

TEST_F(Guardian8LifeOrbTest, OrbAndSparkEndOnceTheFormIsGone)
{
    form();
    Task* o = orb(1);
    Task* s = spark(100.0f, 100.0f);
    const TaskRef orb_held(o), spark_held(s);
    // Three frames in, both are still fading in, so neither may rely on a later state to notice
    // that the form has gone.
    bench.step(3);
    task_kill_with_destroy(f);
    bench.step();
    EXPECT_FALSE(orb_held.alive());
    EXPECT_FALSE(spark_held.alive());
}

TEST_F(Guardian8LifeOrbTest, BlowsCostTheFormNothingUntilTheSparkOfItsOrbArrives)
{
    // This form keeps its own update, unlike the one form() makes, because the blow, the orb and
    // the spark have to work together here.
    c = controller_waiting(GUARDIAN8_LAST_FORM);
    f = bench.spawn(10, guardian8_last_form_create, {.ptrs = {c}, .x = 320.0f, .y = 240.0f});
    ASSERT_TRUE(run_to(f, 2, 400));
    Task* proxy = static_cast<Task*>(f->ptrs[GUARDIAN8_LAST_PTR_PROXY]);
    const auto blow = [&](int32_t d) {
        proxy->damage = d;
        guardian8_last_form_hit(f);
        proxy->damage = 0;
    };
    blow(f->life);  // the first life: the attack stance
    blow(f->life);  // the second: orb 1
    ASSERT_EQ(f->work[GUARDIAN8_LAST_WORK_PENDING], 1);
    ASSERT_EQ(ObjectBench::made_by(guardian8_life_orb_create).size(), 1u);
    const int32_t life = f->life;
    int frames = 0;
    while (f->work[GUARDIAN8_LAST_WORK_PENDING] > 0 && frames < 600) {
        // Blows land at frames 0, 50 and 100 at least, as the wait is longer than 127 frames; that
        // gives the three or more shield sounds expected below.
        if (frames % 50 == 0)
            blow(3);
        bench.step();
        frames++;
    }
    ASSERT_EQ(f->work[GUARDIAN8_LAST_WORK_PENDING], 0);
    EXPECT_GT(frames, 127) << "not before the orb has shrunk and faded in";
    EXPECT_EQ(f->life, life) << "no blow counted while the orb was pending";
    EXPECT_GE(heard(165), 3);
    blow(3);
    EXPECT_EQ(f->life, life - 3);
}

// Room 10 of the guardian map: 6 x 4 tiles, a backdrop of 120 x 80 pixels.
struct BackdropMap {
    std::vector<uint16_t> tiles = std::vector<uint16_t>(6 * 4, uint16_t(1 | (1 << 11)));
    MapLayer layer{6, 4, 1, tiles.data()};
    RoomMap rooms[11]{};
    FieldMap field{};
    BackdropMap()
    {
        rooms[10].layer_count = 1;
        // The map points into itself, so it must not be copied or moved and has to outlive the
        // tasks that read it.
        rooms[10].layers = &layer;
        field.room_count = 11;
        field.rooms = rooms;
    }
};

TEST_F(Guardian8LifeOrbTest, TheOffspringRisesGrowsWaitsPulsesAndFliesOffWithTheEnding)
{
    BackdropMap map;
    boss_map = &map.field;
    bench.scroll_to(100.0f, 40.0f);
    c = controller_waiting(GUARDIAN8_LAST_FORM);
    c->update_fn = stay;
    Task* b = bench.spawn(11, guardian8_baby_create, {.ptrs = {c}});
    EXPECT_FLOAT_EQ(b->x, 420.0f);
    EXPECT_FLOAT_EQ(b->y, 340.0f);
    EXPECT_FLOAT_EQ(b->floats[2], -60.0f) << "the backdrop centred on it";
    EXPECT_FLOAT_EQ(b->floats[3], -40.0f);
    EXPECT_EQ(b->depth, DEPTH_BASE);
    EXPECT_EQ(b->anim_seq, 40);
    // 5 of alpha and 1 pixel a frame: 51 frames give 255 and a rise from 340 to 289. The rise ends
    // at 200, the scroll's 40 plus 160.
    bench.step(51);
    EXPECT_EQ(alpha(b), 255);
    EXPECT_FLOAT_EQ(b->y, 340.0f - 51.0f);
    ASSERT_TRUE(run_to(b, 1, 200));
    EXPECT_FLOAT_EQ(b->y, 200.0f) << "held at screen y 160";
    // It grows by 0.01 a frame from 0.4, the tint falling by 5 until red is 0.
    ASSERT_TRUE(run_to(b, 2, 200));
    // From 0.4 at 0.01 a frame the scale takes about 60 frames, longer than the 51 the tint needs
    // to fall from 255, so both are done when state 2 begins.
    EXPECT_FLOAT_EQ(b->floats[1], 1.0f);
    EXPECT_FLOAT_EQ(b->floats[0], 0.0f);
    for (int slot = 2; slot <= 4; slot++)
        EXPECT_EQ(b->work[slot], 0);
    EXPECT_EQ(b->work[5], 255);
    bench.step(100);
    EXPECT_EQ(b->state, 2) << "it waits while the last form fights";
    c->state = GUARDIAN8_WALK_IN;
    bench.step();
    EXPECT_EQ(b->state, 3);
    EXPECT_EQ(b->pause_mask, 0);
    int low = 255, high = 0;
    for (int n = 0; n < 60; n++) {
        bench.step();
        low = std::min(low, int(b->work[5]));
        high = std::max(high, int(b->work[5]));
    }
    EXPECT_EQ(low, 180);
    EXPECT_EQ(high, 255);
    EXPECT_FLOAT_EQ(b->floats[4], 0.0f) << "no lift before the closing scene";
    c->state = GUARDIAN8_CLOSING;
    // The speed grows by 0.25 a frame and is added to the lift: 0.25 + 0.5 + 0.75 = 1.5 upward
    // after three.
    bench.step(3);
    EXPECT_FLOAT_EQ(b->floats[5], -0.75f);
    EXPECT_FLOAT_EQ(b->floats[4], -1.5f);
    ASSERT_TRUE(run_to(b, 4, 200));
    // Out of sight needs a lift beyond -190. Gaining 0.25 a frame without limit, the speed would
    // pass -8 at frame 33 with the lift at only -140, so the last check shows that it is capped.
    EXPECT_LT(160.0f + b->floats[4], -30.0f);
    EXPECT_GE(b->floats[5], -8.0f);
}

TEST_F(Guardian8LifeOrbTest, TheOffspringGoesWithItsControllerAndGivesBackItsModelAndBackdrop)
{
    BackdropMap map;
    boss_map = &map.field;
    // Read before the controller exists, so what both tasks took must be back. The two pointer
    // checks make sure that there was something to give back.
    const uint32_t before = ObjectBench::heap_free_bytes(main_heap);
    c = controller_waiting(GUARDIAN8_LAST_FORM);
    c->update_fn = stay;
    Task* b = bench.spawn(11, guardian8_baby_create, {.ptrs = {c}});
    ASSERT_NE(b->ptrs[1], nullptr);
    ASSERT_NE(b->ptrs[2], nullptr);
    bench.step(5);
    const TaskRef held(b);
    task_kill_with_destroy(c);
    bench.step(5);
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(ObjectBench::heap_free_bytes(main_heap), before);
}

struct Guardian8LifeOrbDrawTest : Guardian8LifeOrbTest {
    // Set in the constructor because SetUp hands the flag to the bench when it starts; in the test
    // body it would be too late.
    Guardian8LifeOrbDrawTest() { device = true; }
};

TEST_F(Guardian8LifeOrbDrawTest, TheOrbShowsItsKindsCellAtItsScaleAndTheOffspringItsBackdrop)
{
    bench.scroll_to(0.0f, 0.0f);
    form();
    // The form's own draws are switched off so that they cannot be taken for the orb's quad in the
    // search below.
    f->queue_draw_fn = nullptr;
    Task* o = orb(2);
    bench.step();
    const BenchDraw* d = nullptr;
    for (const BenchDraw& x : bench.draws())
        if (x.texture == "b00.png" && x.blend == 2 && x.quad_count() == 1)
            d = &x;
    ASSERT_NE(d, nullptr);
    const GpuVertex* q = d->quad(0);
    const float scale = o->floats[1];
    EXPECT_NEAR(q[2].x - q[0].x, 99.6f * scale, 1.0f);
    EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, 320.0f, 1.0f) << "scaled about the screen point";
    EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, 240.0f, 1.0f);
    // The picture is read 0.4 inside the cell's edges: 400 to 500 becomes 400.4 to 499.6.
    EXPECT_NEAR(q[0].u * 1024.0f, 400.4f, 0.01f) << "kind 2: the cell at x 400";
    EXPECT_NEAR(q[2].u * 1024.0f, 499.6f, 0.01f);
    EXPECT_NEAR(q[0].v * 1024.0f, 0.4f, 0.01f);
    EXPECT_EQ(q[0].colour >> 24, 2u);
    task_kill_with_destroy(o);

    // A field picture too narrow for the cell shows no orb.
    bench.set_field_texture(512, 512, std::vector<uint8_t>(512 * 512 * 4, 255));
    Task* wide = orb(7);
    bench.step();
    for (const BenchDraw& x : bench.draws())
        EXPECT_FALSE(x.texture == "b00.png" && x.blend == 2 && x.quad_count() == 1) << "kind 7 reaches x 1000";
    task_kill_with_destroy(wide);

    BackdropMap map;
    boss_map = &map.field;
    c->update_fn = stay;
    Task* b = bench.spawn(11, guardian8_baby_create, {.ptrs = {c}});
    bench.step(10);
    size_t tiles = 0;
    for (const BenchDraw& x : bench.draws())
        if (x.quad_count() == 24)
            tiles++;
    EXPECT_EQ(tiles, 1u) << "room 10's 24 tiles behind it";
    task_kill_with_destroy(b);
}

}  // namespace
