// The common spawners: how many objects each makes for a rectangle (the 16-bit
// counts, the grid of the shatter spawners), the creation ints they push and the
// order of their draws, the view and list they give; and the small objects only
// they make: the fading sprite (kinds, its fade, the step sound and its toggle),
// the shatter sprite (speeds, its turn by sideways travel, its end outside the
// view, its picture) and the five-ray flash (its rays, fade and pictures).
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/particles.h"
#include "effects/spawners.h"
#include "effects_env.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/world.h"

namespace {

// Runs the spawners on the test bench, then finds the tasks they made by creator function and
// checks their creation ints, positions and later frames. Where a spawner draws random numbers, a
// test usually draws them first itself, rewinds rng_state and spawns, so both sides read the same
// sequence. Tasks outlive the call that made them and the lookup by creator finds any still
// living, so a test that reuses a creator ends its old tasks before it counts again. Stepping the
// bench updates the tasks and refreshes the list of draws that the picture checks read.
constexpr int32_t TEST_DEPTH_BASE = 20;

// The distance and direction (radians, 0..2 pi) of an offset from a rectangle's middle.
struct Outward {
    float d, t;
};
// atan2 answers in -pi..pi, so a negative angle is moved up one full turn: (0, -5) gives distance
// 5 and 3 pi / 2. An offset of (0, 0) gives distance 0 and angle 0, hence no outward speed.
Outward outward(float dx, float dy)
{
    float t = std::atan2(dy, dx);
    if (t < 0.0f)
        t += 2.0f * 3.14159265358979f;
    return {std::sqrt(dx * dx + dy * dy), t};
}

struct SpawnerTest : EffectsTest {
    void SetUp() override
    {
        EffectsTest::SetUp();
        // A known base lets the tests write depths as offsets from it: the shatter pieces below
        // are expected at 20 - 5 = 15 and the dust clouds at 20 - 3 = 17.
        object_depth_base = TEST_DEPTH_BASE;
        // Twelve cells of 30 x 20 for the pieces and five of 34 x 16 for the sprites, each set in
        // a single row. The sprites' picture draw, 0..4, needs all five.
        bench.anim_grid(FX_SHATTER_SHEET, 12, 30, 20, 12);
        bench.anim_grid(FX_SHATTER_SPRITE_SET, 5, 34, 16, 5);
    }
    // The objects a creator made, in the order they were made.
    static std::vector<Task*> made(TaskFn creator)
    {
        std::vector<Task*> all = ObjectBench::made_by(creator);
        // The tests compare the i-th task with the i-th set of expected draws, so the order must
        // be that of creation; the serial supplies it whatever order the lookup returns.
        std::sort(all.begin(), all.end(), [](const Task* a, const Task* b) { return a->serial < b->serial; });
        return all;
    }
    static void kill(TaskFn creator)
    {
        for (Task* t : ObjectBench::made_by(creator))
            task_kill(t);
    }
};

TEST_F(SpawnerTest, EachSpawnerMakesItsCountOfObjectsForARectangle)
{
    // Each entry wraps one spawner so that just the width and height vary; the other arguments
    // stay fixed and the table of cases can drive all four the same way.
    struct Spawner {
        const char* name;
        TaskFn creator;
        std::function<void(float, float)> spawn;  // width, height
    };
    const Spawner spawners[] = {
        {"shatter pieces", fx_shatter_piece_create,
         [](float w, float h) { fx_spawn_shatter_pieces(16, 0, 0, 100, 100, w, h); }},
        {"shatter sprites", fx_shatter_sprite_create,
         [](float w, float h) { fx_spawn_shatter_sprites(30, 0, 100, 100, w, h); }},
        {"burst particles", fx_burst_particle_create,
         [](float w, float h) { fx_spawn_burst_particles(16, 0, 0, 100, 100, w, h); }},
        {"dust clouds", fx_dust_cloud_create,
         [](float w, float h) { fx_spawn_dust_cloud(16, 0, 0, 100, 100, w, h, 1, 2, 3); }},
    };
    const struct {
        int spawner;
        float w, h;
        size_t objects;
    } cases[] = {
        {0, 40, 40, 4},       {0, 10.9f, 40, 0},  {0, 40, 10, 0},    {0, 11, 11, 1},     {0, 60, 21, 3},
        {1, 40, 40, 4},       {1, 10.9f, 40, 0},  {1, -40, 40, 0},
        {2, 30, 30, 1},       {2, 120, 60, 4},    {2, 0, 0, 1},      {2, 6000, 12000, 0},  // 40000: negative
        {2, 7200, 16384, 1},                                                              // 65536: 0 -> 1
        {2, -120, 60, 0},     {3, 200, 20, 2},    {3, 40, 4, 1},     {3, 1600, 4000, 0},  // 40000
        {3, 160, 26, 2},
    };
    for (const auto& c : cases) {
        const Spawner& s = spawners[c.spawner];
        SCOPED_TRACE(testing::Message() << s.name << " " << c.w << " x " << c.h);
        s.spawn(c.w, c.h);
        EXPECT_EQ(ObjectBench::made_by(s.creator).size(), c.objects);
        kill(s.creator);
        bench.step();  // the sweep gives the slots back
    }
}

TEST_F(SpawnerTest, ShatterPiecesStartAtTheCellCentresWithTheirDrawsInOrder)
{
    // The state is kept so that the expected numbers can be drawn first and the spawner then
    // started from the same point in the sequence.
    const uint32_t kept = rng_state;
    struct Piece {
        int picture, life, rotation, delay;
    };
    std::vector<Piece> expected;
    for (int i = 0; i < 4; i++) {
        const int picture = rng_below(4), life = 40 + rng_below(20);
        // The rotation is the sum of two draws, and the one below 180 comes first. It has its own
        // statement because C++ does not fix which operand of + is evaluated first; in a single
        // expression the two draws could change places.
        const int second = rng_below(180);
        const int rotation = rng_below(181) + second;
        expected.push_back({picture, life, rotation, rng_below(7)});
        // The piece's own draws on creation: a delay and four speeds.
        for (int k = 0; k < 5; k++)
            rng_below(51);
    }
    // Comparing this with the state after the spawn proves that the spawner made exactly as many
    // draws as the loop above, including those whose results are not looked at.
    const uint32_t after = rng_state;
    rng_state = kept;
    // With the view scrolled by 640, pieces at 710 and 730 show that the rectangle's 700 is a
    // world position; a screen position would have been shifted.
    bench.scroll_to(640, 0);
    fx_spawn_shatter_pieces(14, 1, -2, 700, 100, 40, 40);
    EXPECT_EQ(rng_state, after);
    const std::vector<Task*> pieces = made(fx_shatter_piece_create);
    ASSERT_EQ(pieces.size(), 4u);
    // The centres lie 10 in from the edges and 20 apart, taken row by row: both columns at y 110,
    // then both at y 130.
    const float at[4][2] = {{710, 110}, {730, 110}, {710, 130}, {730, 130}};
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(testing::Message() << "piece " << i);
        const Task* p = pieces[i];
        EXPECT_EQ(p->x, at[i][0]);
        EXPECT_EQ(p->y, at[i][1]);
        EXPECT_EQ(p->list, 14);
        EXPECT_EQ(p->view, 1);
        EXPECT_EQ(p->depth, TEST_DEPTH_BASE - 5);
        // Pictures 0..3 are the last four of the sheet's twelve cells, 8..11.
        EXPECT_EQ(p->anim_seq, 8 + std::min(expected[i].picture, 3));
        EXPECT_EQ(p->ints[7], expected[i].life);
        EXPECT_EQ(p->work[FX_PARTICLE_WORK_ROTATION], expected[i].rotation);
        EXPECT_EQ(p->ints[14], expected[i].delay);
        EXPECT_EQ(p->ints[15], int(i % 2));
        // Out from the centre (720, 120): 2.12 d cos t and 3 d sin t, cut.
        const Outward o = outward(at[i][0] - 720.0f, at[i][1] - 120.0f);
        // The first piece lies (-10, -10) from the centre, so its sideways value is 2.12 x -10 =
        // -21.2, cut to -21. The expectation goes through distance and angle too, because a
        // product close to a whole number, such as 3 x 10, could otherwise fall on the other side
        // when cut.
        EXPECT_EQ(p->ints[3], int(2.12f * o.d * std::cos(o.t)));
        EXPECT_EQ(p->ints[4], int(3.0f * o.d * std::sin(o.t)));
        EXPECT_EQ(p->ints[6], 8);
    }
}

TEST_F(SpawnerTest, BurstParticlesSpreadOverTheRectangleMovingOutFromItsMiddle)
{
    const uint32_t kept = rng_state;
    std::vector<float> xs, ys;
    std::vector<int> lives;
    for (int i = 0; i < 4; i++) {
        // A draw of 0..100 is a percentage of the side, both ends included: 50 puts the particle
        // at 100 + 60 = 160. No other draws are allowed for between particles, so one made during
        // creation would shift the numbers of those that follow.
        xs.push_back(100.0f + 120.0f * float(rng_below(101)) * 0.01f);
        ys.push_back(50.0f + 60.0f * float(rng_below(101)) * 0.01f);
        lives.push_back(20 + rng_below(30));
    }
    rng_state = kept;
    fx_spawn_burst_particles(13, 1, 3, 100, 50, 120, 60);
    const std::vector<Task*> made_now = made(fx_burst_particle_create);
    ASSERT_EQ(made_now.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(testing::Message() << "particle " << i);
        const Task* p = made_now[i];
        EXPECT_EQ(p->x, xs[i]);
        EXPECT_EQ(p->y, ys[i]);
        EXPECT_EQ(p->list, 13);
        EXPECT_EQ(p->view, 1);
        EXPECT_EQ(p->ints[7], lives[i]);
        EXPECT_EQ(p->ints[8], 30);
        EXPECT_EQ(p->ints[9], 160);
        EXPECT_EQ(p->ints[13], 3);
        EXPECT_EQ(p->layer, 10);
        EXPECT_EQ(p->depth, TEST_DEPTH_BASE + 15);
        // The middle is (100 + 120 / 2, 50 + 60 / 2) = (160, 80). The factors differ from the
        // shatter pieces': 0.6 sideways and 2 up and down.
        const Outward o = outward(xs[i] - 160.0f, ys[i] - 80.0f);
        EXPECT_EQ(p->ints[3], int(0.6f * o.d * std::cos(o.t)));
        EXPECT_EQ(p->ints[4], int(2.0f * o.d * std::sin(o.t)));
    }
}

TEST_F(SpawnerTest, DustCloudsTakeThirteenPuffsEachAndTheObjectsListAndView)
{
    // 200.7 x 19.9 / 160 = 24.96: 24 puffs, 13 and 11.
    fx_spawn_dust_cloud(12, 1, -1, 300.5f, 200.25f, 200.7f, 19.9f, 10, 20, 30);
    std::vector<Task*> clouds = made(fx_dust_cloud_create);
    ASSERT_EQ(clouds.size(), 2u);
    for (size_t i = 0; i < 2; i++) {
        SCOPED_TRACE(testing::Message() << "cloud " << i);
        // The sizes arrive cut to 200 and 19, but the puffs are counted before the cut: 200 x 19 /
        // 160 would be 23 and leave 10 for the second cloud, not 11.
        const std::vector<int32_t> ints(clouds[i]->ints, clouds[i]->ints + 8);
        EXPECT_EQ(ints, (std::vector<int32_t>{0, -1, 200, 19, i == 0 ? 13 : 11, 10, 20, 30}));
        EXPECT_EQ(clouds[i]->x, 300.5f);
        EXPECT_EQ(clouds[i]->y, 200.25f);
        EXPECT_EQ(clouds[i]->list, 12);
        EXPECT_EQ(clouds[i]->view, 1);
        EXPECT_EQ(clouds[i]->depth, TEST_DEPTH_BASE - 3);
    }
    // Without this the two clouds above would be found again by the next lookup, which expects
    // one.
    kill(fx_dust_cloud_create);

    Task* owner = bench.spawn(17, [](Task*) {}, {.x = 0, .y = 0});
    owner->view = 2;
    fx_spawn_dust_cloud_at(owner, 50, 60, 40, 40);
    clouds = made(fx_dust_cloud_create);
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_EQ(clouds[0]->list, 17);
    EXPECT_EQ(clouds[0]->view, 2);
    // Half the owner's distance from the depth base, less 9, in whole numbers: the division drops
    // an odd remainder.
    EXPECT_EQ(clouds[0]->ints[1], (TEST_CREATURE_DEPTH - TEST_DEPTH_BASE - 9) / 2);
    // 40 x 40 / 160 = 10 puffs, under the 13 one cloud can take.
    EXPECT_EQ(clouds[0]->ints[4], 10);
    EXPECT_EQ(clouds[0]->ints[5], 200);
    EXPECT_EQ(clouds[0]->ints[7], 200);
}

// ---------------------------------------------------------------- fading sprite

TEST_F(SpawnerTest, AFadingSpriteShowsItsKindFadesFromItsSecondUpdateAndEndsOnItsSeventh)
{
    // The position passed in is relative to the view: (100, 200) becomes (740, 680) in the world,
    // and the quad is drawn around (100, 200) again.
    bench.scroll_to(640, 480);
    const struct {
        uint16_t kind;
        // Kinds 0 and 3 share cell 0, kinds 1 and 2 share cell 1, and 2 and 3 are mirrored. Kind 9
        // stands for values past the last one, which look like kind 3.
        uint16_t cell, orient;
    } kinds[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, SPRITE_MIRROR}, {3, 0, SPRITE_MIRROR}, {9, 0, SPRITE_MIRROR}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind);
        Task* t = fx_spawn_fading_sprite(k.kind, 40, 0, 100, 200);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->list, FX_FADING_LIST);
        EXPECT_EQ(t->x, 740.0f);
        EXPECT_EQ(t->y, 680.0f);
        EXPECT_EQ(t->depth, 41);
        EXPECT_EQ(t->anim_seq, k.cell);
        EXPECT_EQ(t->orient, k.orient);
        std::vector<int> alphas;
        for (int n = 1; n <= 6; n++) {
            bench.step();
            alphas.push_back(t->sprite.corner_colours[0][3]);
        }
        // The first update leaves it opaque, then each takes off 51, a fifth of 255. At 0 it is
        // still alive and still queues its quad, which is why the draw can be examined below.
        EXPECT_EQ(alphas, (std::vector<int>{255, 204, 153, 102, 51, 0}));
        ASSERT_EQ(bench.draws().size(), 1u);
        const GpuVertex* q = bench.draws()[0].quad(0);
        EXPECT_EQ(q[0].x, 100.0f - 20.0f);
        EXPECT_EQ(q[0].y, 200.0f - 10.0f);
        EXPECT_EQ(bench.draws()[0].blend, 4);
        EXPECT_EQ(updates_until_end(t), 1);
    }
}

TEST_F(SpawnerTest, KindZeroOverCell32PlaysTheStepSoundUnlessAKindThreeTurnedItOff)
{
    // Cells are 10 pixels, so the text begins at (100, 200) and its S row covers y 210..219. A
    // sprite at y 200 looks 15 lower, at 215, and finds cell 32; one at 185 looks at 200, in the
    // open row.
    bench.show_room(R"(
..........
SSSSSSSSSS
)", {{'S', 32}}, 10, 20);
    const struct {
        const char* name;
        std::vector<uint16_t> kinds;
        // Each kind 3 flips the sound between on and off. In 0, 3, 0, 3, 0 the first 0 sounds, the
        // second is silent and the last sounds again: two.
        size_t sounds;
    } cases[] = {
        {"two of kind 0", {0, 0}, 2},
        {"0 and 3 in turn", {0, 3, 0, 3, 0}, 2},
        {"0, 1, 2, 3 as the player steps", {0, 1, 2, 3, 0, 1, 2, 3, 0}, 2},
        {"a kind 0 after one kind 3", {3, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toggle outlives the sprites, so each case has to begin from a reset.
        fx_reset();
        bench.sounds.clear();
        for (uint16_t kind : c.kinds)
            fx_spawn_fading_sprite(kind, 40, 0, 120, 200);  // 15 below: the row of cells 32
        EXPECT_EQ(bench.sounds.size(), c.sounds);
        for (const BenchSound& s : bench.sounds) {
            EXPECT_EQ(s.id, FX_SE_STEP);
            EXPECT_EQ(s.priority, 15);
            EXPECT_FLOAT_EQ(s.volume, 90.0f / 127.0f);
            EXPECT_EQ(s.pitch, 225.0f);
            EXPECT_EQ(s.pan, 0.5f);
        }
        kill(fx_fading_sprite_create);
    }
    // The last case left the sound turned off; after the reset, silence can come only from the
    // open cells.
    fx_reset();
    bench.sounds.clear();
    fx_spawn_fading_sprite(0, 40, 0, 120, 185);  // over open cells
    EXPECT_TRUE(bench.sounds.empty());
}

// ---------------------------------------------------------------- shatter sprite

TEST_F(SpawnerTest, AShatterSpriteFliesTipsAsItDriftsAndEndsOutsideTheView)
{
    // Only the first sprite's picture and layer are foretold, by the first two draws; the second
    // sprite is left unchecked in these.
    const uint32_t kept = rng_state;
    const int frame = rng_below(5);
    const int layer = 3 + rng_below(256);
    rng_state = kept;
    // A 40 x 20 rectangle has two cells, 10 left and right of its middle.
    fx_spawn_shatter_sprites(25, 3, 300, 200, 40, 20);
    const std::vector<Task*> sprites = made(fx_shatter_sprite_create);
    ASSERT_EQ(sprites.size(), 2u);
    Task* left = sprites[0];
    EXPECT_EQ(left->list, FX_SHATTER_SPRITE_LIST);
    EXPECT_EQ(left->anim_seq, frame);
    EXPECT_EQ(left->layer, layer);
    EXPECT_EQ(left->depth, 25);
    // The left cell's centre is 10 from the middle: -21.2 cut to -21. The single row lies at the
    // middle's height, so the vertical value is 0.
    EXPECT_EQ(left->ints[4], int(2.12f * 10.0f * -1.0f));
    EXPECT_EQ(left->ints[5], 0);
    EXPECT_EQ(left->ints[7], 6);
    // The speed is read from the sprite instead of being foretold, and the loop below replays the
    // motion from it.
    const float speed = left->floats[3];
    EXPECT_LT(speed, 0.0f);
    // It tips 6 degrees (360 - 6) each time its leftward drift passes 3 pixels.
    float travel = 0.0f;
    int rotation = 0;
    float x = left->x;
    float v = speed;
    for (int n = 1; n <= 12; n++) {
        bench.step();
        x += v;
        travel += v;
        // Crossing the limit starts the count again from 0 and drops the excess. At -1.2 a frame
        // the travel is -1.2, -2.4, -3.6, so it tips on the third update and then on every third;
        // from rotation 0 the first tip wraps to 354.
        if (travel < -3.0f) {
            rotation = rotation - 6 < 0 ? rotation - 6 + 360 : rotation - 6;
            travel = 0.0f;
        }
        EXPECT_EQ(left->x, x) << "update " << n;
        EXPECT_EQ(left->work[3], rotation) << "update " << n;
    }
    const size_t draws = bench.draws().size();
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(bench.draws()[0].texture, "map00_1.png");
    EXPECT_EQ(bench.draws()[0].blend, 4);

    // Falling with its acceleration of 6 / (80..130) a frame, it ends below the view.
    bool ended = false;
    // The limit of 400 makes a sprite that never leaves fail the test instead of hanging it.
    for (int n = 0; n < 400 && !ended; n++) {
        bench.step();
        ended = !left->active;
    }
    EXPECT_TRUE(ended);
}

// ---------------------------------------------------------------- ray flash

TEST_F(SpawnerTest, ARayFlashHoldsThreeUpdatesThenFadesAndEndsOnItsEighteenth)
{
    Task* t = fx_spawn_ray_flash(0, 300, 200, FX_EFFECT_SET, 10, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->list, FX_RAY_FLASH_LIST);
    EXPECT_EQ(t->depth, TEST_CREATURE_DEPTH);
    std::vector<int> alphas;
    for (int n = 1; n <= 17; n++) {
        bench.step();
        ASSERT_TRUE(t->active) << "update " << n;
        // Entry n - 1 belongs to update n. From the fourth update 17 is taken off each time: 255 -
        // 14 x 17 = 17 on the 17th. The 18th would reach 0, and the flash ends there without
        // showing it.
        alphas.push_back(t->sprite.corner_colours[0][3]);
    }
    EXPECT_EQ(alphas[2], 255) << "full on the 3rd update";
    EXPECT_EQ(alphas[3], 238);
    EXPECT_EQ(alphas[16], 17);
    bench.step();
    EXPECT_FALSE(t->active);
}

TEST_F(SpawnerTest, TheRaysFlyOutAlongTheirAnglesTurnedByThem)
{
    bench.scroll_to(640, 0);
    const struct {
        int16_t mirror;
        int angles[5];
        // Mirroring does not reflect the angles: the first three rays gain 90 degrees (120 becomes
        // 210) and the last two lose 90 (160 becomes 70).
        uint16_t orient;
    } cases[] = {{0, {120, 220, 50, 160, 315}, 0}, {1, {210, 310, 140, 70, 225}, SPRITE_MIRROR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mirror " << c.mirror);
        Task* t = fx_spawn_ray_flash(0, 940, 200, FX_EFFECT_SET, 10, c.mirror);
        EXPECT_EQ(t->orient, c.orient);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(t->work[i], c.angles[i]);
        // Four updates take it one step into the fade, alpha 238, and each ray four steps out, so
        // the rays also move during the hold.
        bench.step(4);
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "02comenemy.png");
        EXPECT_EQ(d.blend, 2);
        ASSERT_EQ(d.quad_count(), 5u);
        // Pixels each ray travels per update: the first is 1.72 x 4 = 6.88 from the centre by now.
        const float reach[5] = {1.72f, 1.72f, 1.2f, 1.44f, 1.36f};
        for (int i = 0; i < 5; i++) {
            const GpuVertex* q = d.quad(size_t(i));
            // Corners 0 and 2 are opposite, so their mean is the quad's centre at any rotation.
            const float a = float(c.angles[i]) * 0.017453292f;
            // The quad is 0.4 smaller than the cell it is placed by.
            EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, 300.0f + std::cos(a) * reach[i] * 4.0f, 0.3) << "ray " << i;
            EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, 200.0f + std::sin(a) * reach[i] * 4.0f, 0.3) << "ray " << i;
            // The direction from corner 0 to corner 1 is the angle the picture is turned by. 220
            // degrees reads as -140 and is brought back by a full turn.
            float drawn = std::atan2(q[1].y - q[0].y, q[1].x - q[0].x) / 0.017453292f;
            if (drawn < -0.5f)
                drawn += 360.0f;
            EXPECT_NEAR(drawn, float(c.angles[i]), 0.01) << "ray " << i;
            EXPECT_EQ(q[0].colour >> 24, 238u);
        }
        task_kill(t);
    }

    // On the field's picture; a set without the last ray's cell draws four.
    bench.anim_grid(250, 13, 16, 16, 13);
    Task* t = fx_spawn_ray_flash(1, 940, 200, 250, 10, 0);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    EXPECT_EQ(bench.draws()[0].texture, "map00_1.png");
    EXPECT_EQ(bench.draws()[0].quad_count(), 4u);
    task_kill(t);
    fx_spawn_ray_flash(0, 940, 200, 999, 10, 0);
    bench.step();
    EXPECT_TRUE(bench.draws().empty()) << "no such set";
}

}  // namespace
