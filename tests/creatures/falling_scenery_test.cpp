// The falling scenery piece (type 154): its numbers from the placement (depth,
// damage, pause mask), the trigger by its first action's flag, the fall, the
// landing and the end modes, the turn and its stop, its solid cells and boxes,
// the actions of each route (landing, end, out of the screen, killed with the
// screen), the arena drift, and its pictures.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/falling_scenery.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/player_record.h"
#include "world/solid.h"

namespace {

// The flag numbers of a placement's four actions, in order. The piece watches the first and
// applies the other three as it lands and ends, so each test raises TRIGGER itself and reads the
// rest to see which route was taken.
constexpr uint16_t TRIGGER = 300, LANDED = 301, ENDED = 302, LAST = 303;
constexpr float X = 200.0f, Y = 100.0f;
constexpr int SOUND_TRIGGER = 30, SOUND_LAND = 31;

using Params = std::array<int32_t, 25>;

// A 40 x 40 slab on the second area picture: 3 frames' wait, accel 0.5 to 4,
// lying 5 frames, a final phase of 4, vanishing; sounds 30 and 31; damage 3.
Params slab()
{
    // The entries are p0 to p24. Speeds are in hundredths: p5 = 50 is the gain of 0.5 a frame and
    // p6 = 400 the limit of 4. The waits are p4, p7 and p10, the end mode is p11, and the last
    // five entries are p20 to p24, of which p21 is the damage.
    return {0, 0, 40, 40, 3, 50, 400, 5, 0, 0, 4, 0, 1, 0, 100, 200, 40, 40, SOUND_TRIGGER, SOUND_LAND,
            0, 3, 0, 0, 0};
}

// make() places a piece from a parameter list, trigger() raises the flag it waits for, and
// routes() tells which of its later actions have been applied. post() and solid_of() look at its
// boxes without the rest of the scene. Flags outlive the task, so tests that loop over cases lower
// the ones they used before the next piece is made.
struct FallingSceneryTest : CreatureTest {
    static std::vector<PlacementFlagOp> actions(int count = 4)
    {
        const std::vector<PlacementFlagOp> all = {{TRIGGER, FLAG_OP_SET, 1}, {LANDED, FLAG_OP_SET, 1},
                                                  {ENDED, FLAG_OP_SET, 1},   {LAST, FLAG_OP_SET, 1}};
        return {all.begin(), all.begin() + count};
    }
    Task* make(const Params& p, std::vector<PlacementFlagOp> acts = actions(), float x = X, float y = Y)
    {
        return bench.place({.type = 154, .params = {p.begin(), p.end()}, .actions = acts, .x = x, .y = y});
    }
    static void trigger() { flag_op(1, FLAG_OP_SET, TRIGGER); }
    // TRIGGER is left out because the tests raise it themselves, so it would say nothing about the
    // piece.
    static std::array<int, 3> routes() { return {flag(LANDED), flag(ENDED), flag(LAST)}; }
    // Looks through the current solid list for a box owned by t and gives null when there is no
    // list or no such box. The pointer leads into the list itself, so it has to be fetched again
    // after each post().
    static const SolidBox* solid_of(const Task* t)
    {
        const SolidBox* list = solidbox_lists[solidbox_index];
        for (int i = 0; list && i < solidbox_counts[solidbox_index]; i++)
            if (list[i].owner == t)
                return &list[i];
        return nullptr;
    }
    static void post(Task* t)
    {
        // All hitbox counts and the current solid count are zeroed first, so that whatever is
        // counted afterwards comes from this one call for t.
        for (int32_t& n : hitbox_counts)
            n = 0;
        solidbox_counts[solidbox_index] = 0;
        t->post_update_fn(t);
    }
};

TEST_F(FallingSceneryTest, ThePlacementSetsDepthDamageLayersAndPauseMask)
{
    // This has to be set before make(), since the damage is worked out when the piece is created.
    // With p20 = 1, p21 is a percentage of the 128 points: 50 gives 64, and 33 gives 42.24, cut to
    // 42. With p20 = 0 it is the damage itself, and with p20 = 2 the result is 10000 although p21
    // is 1.
    player_max_life = 4;  // 128 life points
    const struct {
        const char* name;
        int32_t p0, p11, p20, p21, p24;
        int32_t depth, damage, full_layers;
        uint32_t pause;
    } cases[] = {
        {"behind", -2, 0, 0, 7, 0, TEST_DEPTH_BASE - 5, 7, 1, TASK_PAUSE_TRANSITION},
        {"level", 0, 2, 1, 50, 1, TEST_DEPTH_BASE - 1, 64, 0, CREATURE_PAUSE_MASK},
        {"ahead", 3, 3, 2, 1, 0, TEST_DEPTH_BASE + 15, 10000, 0, TASK_PAUSE_TRANSITION},
        {"a third of the life", 1, 1, 1, 33, 0, TEST_DEPTH_BASE + 11, 42, 1, TASK_PAUSE_TRANSITION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Params p = slab();
        p[0] = c.p0;
        p[11] = c.p11;
        p[20] = c.p20;
        p[21] = c.p21;
        p[24] = c.p24;
        Task* t = make(p);
        ASSERT_NE(t, nullptr);
        // The four cases fit 2 * p0 - 1, with 10 more when p0 is positive: -2 gives -5, 0 gives
        // -1, 1 gives 11 and 3 gives 15.
        EXPECT_EQ(t->depth, c.depth);
        EXPECT_EQ(t->work[CREATURE154_WORK_DAMAGE], c.damage);
        // End modes 0 and 1 start with the value 1 and modes 2 and 3 with 0; the test of the end
        // modes finds 1 for all of them once the final phase begins.
        EXPECT_EQ(t->work[CREATURE154_WORK_FULL_LAYERS], c.full_layers);
        EXPECT_EQ(t->pause_mask, c.pause);
        EXPECT_EQ(t->life, 1);
        EXPECT_EQ(t->state, CREATURE154_WAITING);
        task_kill(t);
    }
}

TEST_F(FallingSceneryTest, ItWaitsForItsFlagFallsAfterTheDelayLandsLiesAndEndsWithItsActions)
{
    Task* t = make(slab());
    ASSERT_NE(t, nullptr);
    bench.step(20);
    EXPECT_EQ(t->state, CREATURE154_WAITING);
    EXPECT_EQ(t->y, Y);
    trigger();
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(t->state, CREATURE154_TRIGGERED);
    ASSERT_EQ(bench.sound_ids(), (std::vector<int>{SOUND_TRIGGER}));
    EXPECT_EQ(bench.sounds[0].priority, 0);
    EXPECT_EQ(until_state(t, CREATURE154_FALLING), 4) << "p4 + 1 frames";
    EXPECT_EQ(t->y, Y) << "the frame the fall starts it has not moved";

    float speed = 0.0f, y = Y;
    while (t->state == CREATURE154_FALLING && bench.frame < 400) {
        bench.step();
        // The speed grows before it is added, so y goes 100.5, 101.5, 103 and so on. The limit of
        // 4 is reached on the eighth frame, at y 118, and from there each frame adds 4.
        speed = std::min(speed + 0.5f, 4.0f);
        y += speed;
        // The state is checked again because the step may have landed the piece, which sets y back
        // onto the floor and zeroes the speed, so the running sums no longer apply.
        if (t->state == CREATURE154_FALLING) {
            ASSERT_FLOAT_EQ(t->y, y);
            ASSERT_FLOAT_EQ(t->floats[CREATURE154_FLOAT_SPEED], speed);
        }
    }
    ASSERT_EQ(t->state, CREATURE154_LANDED);
    EXPECT_FLOAT_EQ(t->y, FLOOR_Y - 40.0f) << "set back onto the floor";
    EXPECT_EQ(t->floats[CREATURE154_FLOAT_SPEED], 0.0f);
    EXPECT_EQ(routes(), (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(sound_count(SOUND_LAND), 1);

    EXPECT_EQ(until_state(t, CREATURE154_FINAL), 6) << "p7 + 1 frames";
    EXPECT_EQ(sound_count(CREATURE154_SOUND_END), 0) << "vanishing makes no sound";
    EXPECT_EQ(until_state(t, CREATURE154_ENDED), 5) << "p10 frames, then the end";
    // Vanishing needs no frames of its own, so the third and fourth actions are both applied by
    // the time the ended state is seen.
    EXPECT_EQ(routes(), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(frames_until_end(t), 1);
}

TEST_F(FallingSceneryTest, WithoutAPlacementItTriggersAtOnceAndWithoutActionsNever)
{
    const Params p = slab();
    // The same parameters are given without a placement, so there is no flag to wait for and the
    // first update triggers it.
    Task* t = bench.spawn(4, creature154_create, {.ints = {p.begin(), p.end()}, .x = X, .y = Y});
    ASSERT_TRUE(creature_made(t));
    bench.step();
    EXPECT_EQ(t->state, CREATURE154_TRIGGERED);
    task_kill(t);

    // Here there is a placement but its action list is empty. Raising TRIGGER then has no effect,
    // as no first action names it.
    t = make(p, {});
    ASSERT_NE(t, nullptr);
    trigger();
    bench.step(100);
    EXPECT_EQ(t->state, CREATURE154_WAITING);
}

TEST_F(FallingSceneryTest, EachEndModeFadesShattersOrVanishesAfterTheFinalPhase)
{
    const struct {
        const char* name;
        int32_t mode, quiet;
        int sound44;
        // The sums are p10 = 4, then 17 for a fade where there is one, then 2 to end: 23 frames
        // with a fade and 6 without.
        int frames;  // from the final phase's start to the task's end
        bool shatters;
    } cases[] = {
        {"fade", 1, 0, 0, 4 + 17 + 2, false},
        {"sound and fade", 2, 0, 1, 4 + 17 + 2, false},
        {"sound and shatter", 3, 0, 1, 4 + 2, true},
        {"quiet shatter", 3, 1, 0, 4 + 2, false},
        {"vanish", 0, 0, 0, 4 + 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Params p = slab();
        p[1] = c.quiet;
        p[11] = c.mode;
        Task* t = make(p);
        ASSERT_NE(t, nullptr);
        trigger();
        ASSERT_GT(until_state(t, CREATURE154_LANDED), 0);
        // Clearing here drops the trigger and landing sounds, so that what follows counts the end
        // alone.
        bench.sounds.clear();
        ASSERT_GT(until_state(t, CREATURE154_FINAL), 0);
        EXPECT_EQ(sound_count(CREATURE154_SOUND_END), c.sound44);
        EXPECT_EQ(t->work[CREATURE154_WORK_FULL_LAYERS], 1);
        // The count is taken while the piece is still alive and includes it. The callback keeps
        // the largest surplus over it, because the shattered pieces are themselves tasks that come
        // and go.
        const int before = ObjectBench::live_tasks();
        int pieces = 0;
        const int frames = bench.frames_until_end(t, 100, [&](int) {
            pieces = std::max(pieces, ObjectBench::live_tasks() - before);
        });
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(pieces > 0, c.shatters);
        EXPECT_EQ(routes(), (std::array<int, 3>{1, 1, 1}));
        // A TRIGGER left set would start the next piece at once, and the other three would make
        // its routes look taken before it had moved.
        for (uint16_t f : {TRIGGER, LANDED, ENDED, LAST})
            flag_op(0, FLAG_OP_SET, f);
        bench.step(80);  // the pieces fall away
    }
}

TEST_F(FallingSceneryTest, ItTurnsByP8OverSixtyFramesAndStopsExactlyAtP9)
{
    const struct {
        const char* name;
        int32_t turn, stop;
        float rotation;
    } cases[] = {
        {"no turn", 0, 90, 0.0f},
        {"clockwise to 10", 120, 10, 10.0f},
        {"back to -10", -120, -10, 350.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Params p = slab();
        p[4] = 0;
        // With a limit of 1 the piece has fallen only 22.5 pixels after the 23 frames stepped
        // below, so the turn reaches its stop while still in the air.
        p[6] = 100;  // slow: 1 a frame
        p[8] = c.turn;
        p[9] = c.stop;
        Task* t = make(p, actions(), X, 0.0f);
        ASSERT_NE(t, nullptr);
        trigger();
        ASSERT_GT(until_state(t, CREATURE154_FALLING), 0);
        bench.step(3);
        // The turn per frame is p8 / 60, so 120 gives 2 degrees and three frames give 6. This
        // value keeps its sign, whereas the rotation is kept within a full circle: a stop at -10
        // reads as 350.
        EXPECT_FLOAT_EQ(t->floats[CREATURE154_FLOAT_TURNED], 3.0f * float(c.turn) / 60.0f);
        // At 2 degrees a frame the stop of 10 is reached after five frames, so the rest of these
        // twenty show that the piece holds the angle.
        bench.step(20);
        EXPECT_FLOAT_EQ(t->floats[CREATURE154_FLOAT_ROTATION], c.rotation);
        EXPECT_EQ(t->work[CREATURE154_WORK_ROTATION], int32_t(c.rotation));
        ASSERT_GT(until_state(t, CREATURE154_LANDED), 0);
        EXPECT_EQ(t->floats[CREATURE154_FLOAT_ROTATION], 0.0f) << "it lies straight";
        EXPECT_EQ(t->work[CREATURE154_WORK_ROTATION], 0);
        task_kill(t);
        flag_op(0, FLAG_OP_SET, TRIGGER);
    }
}

TEST_F(FallingSceneryTest, ASolidPieceFillsItsCellsUntilTheFallStartsAndItsBoxesFollowTheState)
{
    Params p = slab();
    // p22 makes the piece fill collision cells and p23 gives it a solid box. The cells are 10
    // pixels wide, so a 40 x 40 piece at (200, 100) fills columns 20 to 23 and rows 10 to 13.
    p[22] = 1;
    p[23] = 1;
    Task* t = make(p);
    ASSERT_NE(t, nullptr);
    const int col = int(X) / 10, row = int(Y) / 10;
    EXPECT_EQ(coll_dyngrid_cell(col, row), 128);
    EXPECT_EQ(coll_dyngrid_cell(col + 3, row + 3), 128);
    EXPECT_EQ(coll_dyngrid_cell(col + 4, row), 0) << "p2 / 10 columns";
    post(t);
    const SolidBox* s = solid_of(t);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, CREATURE154_SOLID_KIND_WAITING);
    EXPECT_FLOAT_EQ(s->x, X - 10);
    // The box reaches 10 pixels out on the left and is 40 + 20 - 1 = 59 wide, with its pivot at
    // half of that.
    EXPECT_FLOAT_EQ(s->width, 59);
    EXPECT_FLOAT_EQ(s->pivot_x, 29.5f);
    EXPECT_EQ(hitbox_counts[HITBOX_CONTACT_DAMAGE], 0);

    trigger();
    bench.step();
    ASSERT_EQ(t->state, CREATURE154_TRIGGERED);
    EXPECT_EQ(coll_dyngrid_cell(col, row), 128) << "not freed at the trigger";
    ASSERT_GT(until_state(t, CREATURE154_FALLING), 0);
    EXPECT_EQ(coll_dyngrid_cell(col, row), 0);
    EXPECT_EQ(coll_dyngrid_cell(col + 3, row + 3), 0);
    // One step past the start of the fall is needed for a speed other than 0; without it the carry
    // check would compare nothing with nothing.
    bench.step();
    post(t);
    s = solid_of(t);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 0);
    EXPECT_FLOAT_EQ(s->carry_y, t->floats[CREATURE154_FLOAT_SPEED]);
    ASSERT_EQ(hitbox_counts[HITBOX_CONTACT_DAMAGE], 1);
    const HitBox& h = hitbox_arrays[HITBOX_CONTACT_DAMAGE][0];
    // The damage box is 5 pixels in from the left and 40 - 10 - 1 = 29 wide. It starts 22 down and
    // is 20 high, so it covers the lower part of the piece, the side that falls onto things.
    EXPECT_FLOAT_EQ(h.x, X + 5);
    EXPECT_FLOAT_EQ(h.y, t->y + 22);
    EXPECT_FLOAT_EQ(h.width, 29);
    EXPECT_FLOAT_EQ(h.height, 20);
    EXPECT_EQ(h.value, 3);

    ASSERT_GT(until_state(t, CREATURE154_LANDED), 0);
    post(t);
    EXPECT_EQ(solid_of(t), nullptr);
    EXPECT_EQ(hitbox_counts[HITBOX_CONTACT_DAMAGE], 0);
}

TEST_F(FallingSceneryTest, WithP24ItHurtsAsACreatureDoes)
{
    Params p = slab();
    p[24] = 1;
    Task* t = make(p);
    ASSERT_NE(t, nullptr);
    trigger();
    ASSERT_GT(until_state(t, CREATURE154_FALLING), 0);
    post(t);
    // p24 moves the box from one category to the other and does not add a second.
    EXPECT_EQ(hitbox_counts[HITBOX_CONTACT_DAMAGE], 0);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 1);
    EXPECT_EQ(solid_of(t), nullptr) << "no solid box without p23";
}

TEST_F(FallingSceneryTest, FallingOutOfTheScreenAppliesEveryAction)
{
    // The cleared cells start at x 180 and y 440, wider than the piece at x 200 to 240, so nothing
    // catches its edges.
    fill(18, 44, 26, 48, 0);  // a hole in the floor under it
    Task* t = make(slab());
    ASSERT_NE(t, nullptr);
    trigger();
    ASSERT_GT(until_state(t, CREATURE154_ENDED, 400), 0);
    EXPECT_GT(t->y, 480.0f);
    // The landing action is applied too, although the piece never landed and its landing sound was
    // not heard. Whatever waits for that flag is therefore not left waiting.
    EXPECT_EQ(routes(), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(sound_count(SOUND_LAND), 0);
    EXPECT_EQ(frames_until_end(t), 1);
}

TEST_F(FallingSceneryTest, KilledWithItsScreenItAppliesTheActionsOfItsRoute)
{
    const struct {
        int32_t state;
        // A piece killed after its trigger but before landing applies the second and third
        // actions. One that has landed applies just the third, since in a normal run the second
        // was applied at the landing. The fourth is not applied in any of these states.
        std::array<int, 3> routes;
    } cases[] = {
        {CREATURE154_WAITING, {0, 0, 0}}, {CREATURE154_TRIGGERED, {1, 1, 0}}, {CREATURE154_FALLING, {1, 1, 0}},
        {CREATURE154_LANDED, {0, 1, 0}},  {CREATURE154_FINAL, {0, 1, 0}},     {CREATURE154_ENDED, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        Task* t = make(slab());
        ASSERT_NE(t, nullptr);
        // The state is written by hand, so no action has been applied on the way and the flags
        // show the work of the destroy step alone.
        t->state = c.state;
        task_kill_with_destroy(t);
        EXPECT_EQ(routes(), c.routes);
        for (uint16_t f : {LANDED, ENDED, LAST})
            flag_op(0, FLAG_OP_SET, f);
    }
}

TEST_F(FallingSceneryTest, TheArenaDriftMovesItInEveryState)
{
    Task* t = make(slab());
    ASSERT_NE(t, nullptr);
    arena_drift = {1.0f, 0.0f};
    for (int32_t state : {CREATURE154_WAITING, CREATURE154_LANDED}) {
        SCOPED_TRACE(state);
        t->state = state;
        const float x = t->x;
        bench.step();
        EXPECT_FLOAT_EQ(t->x, x + 1.0f);
    }
    // The drift is a global that outlives the piece, so it is put back to zero for whatever runs
    // next.
    arena_drift = {0.0f, 0.0f};
}

struct FallingSceneryDrawTest : FallingSceneryTest {
    // This is set in the constructor because gtest calls SetUp only after construction, so the
    // base set-up already finds it.
    FallingSceneryDrawTest() { with_device = true; }
};

TEST_F(FallingSceneryDrawTest, ItsPictureComesFromTheSourcesTableOrARoomsTiles)
{
    const struct {
        int32_t source, room;
        const char* texture;  // "": the room's tiles (the bench room has none to draw)
    } cases[] = {
        {0, 0, "map00_1.png"},    {1, 0, "eveg00.png"},   {2, 0, "00prof.png"},    {3, 0, "02comenemy.png"},
        {4, 0, "00item.png"},     {5, 0, "01menu.png"},   {6, 0, "00item.png"},    {7, 0, "01effect.png"},
        {8, 0, ""},               {8, 9, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source * 100 + c.room);
        Params p = slab();
        p[12] = c.source;
        p[13] = c.room;
        p[14] = 0;
        p[15] = c.source >= 8 ? 440 : 0;  // the tiled rooms: the floor
        Task* t = make(p);
        ASSERT_NE(t, nullptr);
        bench.step();
        size_t drawn = 0;
        // Draws without quads are passed over, so a texture that is named but puts nothing on the
        // screen does not count.
        for (const BenchDraw& d : bench.draws())
            if (d.texture == c.texture && d.quad_count() > 0)
                drawn++;
        if (*c.texture)
            EXPECT_GT(drawn, 0u);
        if (c.source < 8) {
            const BenchDraw& d = bench.draws().back();
            ASSERT_EQ(d.quad_count(), 1u);
            // The drawn width is 99 % of the piece's 40 pixels.
            EXPECT_NEAR(d.quad(0)[2].x - d.quad(0)[0].x, 39.6f, 0.01f);
        } else {
            EXPECT_EQ(t->draw_fn, creature154_draw_tiles);
            // Room 0 stands for the room the bench is in. Room 9 gives null, yet the tile drawing
            // function is set all the same, so it has to cope with having no room.
            EXPECT_EQ(t->ptrs[CREATURE154_PTR_ROOM], c.room == 0 ? &bench.room->room : nullptr)
                << "a room outside the field gives no picture";
        }
        task_kill(t);
    }
}

}  // namespace
