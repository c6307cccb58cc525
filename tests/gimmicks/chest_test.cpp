// The chest on the object bench with the real player standing before it and the
// down key pressed: the examine pose, the sinking with its item picture, sound
// and dust, the flag and the actions run once, the rising, and its pictures.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "effects/fx.h"
#include "gimmicks/chest.h"
#include "gimmicks/zones_env.h"
#include "input/bindings.h"
#include "world/flags.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

constexpr float PLAYER_X = 300.0f, PLAYER_Y = 352.0f;  // standing on the floor at row 40
// The chest stands 10 to the right of the player, inside its reach of just under 16, and 28 below
// the player's y, the difference at which the two count as being on one floor.
constexpr float CHEST_X = PLAYER_X + 10.0f, CHEST_Y = 380.0f;
// The chest sets the first flag itself, while its action adds 1 to the second, so the second
// counts how many times the actions ran.
constexpr int32_t CHEST_FLAG = 340, ACTION_FLAG = 341;

// Tests start from a closed chest made by chest(), send it down with open() or by setting its
// flag, then step the bench and watch its state, its offset and the two flags. stand() is separate
// from SetUp so that loops can rebuild the floor and the player after restart().
struct ChestTest : ZonesTest {
    Task* player = nullptr;

    void SetUp() override
    {
        ZonesTest::SetUp();
        stand();
    }
    // The floor, and the real player standing on it, owning the item that opens chests.
    void stand()
    {
        const std::string solid(64, '#');
        bench.show_room(solid.c_str(), {}, 0, 40);
        player = real_player(PLAYER_X, PLAYER_Y);
        bench.own(GIM_CHEST_KEY_ITEM);
        // Two frames let the player settle into the ground state, which the checks below confirm
        // before a test relies on it.
        bench.step(2);
        ASSERT_EQ(player->state, PLAYER_GROUND);
        ASSERT_EQ(player->y, PLAYER_Y);
    }
    // A chest placed with the flag, width and rising time, once it has risen into
    // view and closed. Sinking time 40, picture (240, 220) of the effect sheet.
    Task* chest(int32_t flag = CHEST_FLAG, int32_t wide = 0, float x = CHEST_X, float y = CHEST_Y)
    {
        // In order, the parameters used here are the dust colour, the sinking time, the flag, the
        // picture source, an unvaried 0, the picture's x and y, the wide switch, another 0 and the
        // rising time.
        Task* t = bench.place({.type = 8,
                               .params = {0, 40, flag, 4, 0, 240, 220, wide, 0, 20},
                               .actions = {{ACTION_FLAG, FLAG_OP_ADD, 1}},
                               .x = x,
                               .y = y});
        // The limit stops a chest that fails to close from hanging the test. A rise from offset 25
        // at two pixels a frame ends long before it.
        for (int n = 0; n < 60 && t->state != GIM_CHEST_CLOSED; n++)
            bench.step();
        EXPECT_EQ(t->state, GIM_CHEST_CLOSED);
        // Drops the rumble of the first rise, so tests see just the sounds they cause themselves.
        bench.sounds.clear();
        return t;
    }
    // The key is down for a single frame; releasing it afterwards keeps later steps from acting on
    // it again.
    void press_down()
    {
        press({ACTION_MENU_DOWN});
        bench.step();
        press({});
    }
    // Pixels below the resting place: 0 when closed, 25 when just out of sight, and 41 at the
    // start of a rise after sinking.
    float offset(const Task* t) const { return t->floats[GIM_CHEST_FLOAT_OFFSET]; }
    // Opens the chest with the player: the pose for five frames.
    void open(Task* t)
    {
        press_down();
        ASSERT_EQ(t->state, GIM_CHEST_EXAMINED);
        ASSERT_EQ(player->state, PLAYER_LOCK_ITEM);
        bench.step(5);
        ASSERT_EQ(t->state, GIM_CHEST_SINKING);
    }
};

TEST_F(ChestTest, ThePlayersDownOpensItAfterFiveFramesOfThePoseAndItSinksIn41Frames)
{
    Task* t = chest();
    // The chest has already made dust while rising into view, so the opening's dust is measured
    // against these counts.
    const size_t clouds = ObjectBench::made_by(fx_dust_cloud_create).size();
    const size_t particles = ObjectBench::made_by(fx_burst_particle_create).size();
    press_down();
    EXPECT_EQ(t->state, GIM_CHEST_EXAMINED);
    EXPECT_EQ(player->state, PLAYER_LOCK_ITEM);
    // The pose is still running after four frames and the flag is still clear; the fifth sets the
    // flag, makes the item and starts the descent.
    bench.step(4);
    EXPECT_EQ(t->state, GIM_CHEST_EXAMINED);
    EXPECT_EQ(game_flags[CHEST_FLAG], 0);
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_SINKING);
    EXPECT_EQ(game_flags[CHEST_FLAG], 1);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{68});
    Task* item = bench.only(gim_chest_item_create);
    // The item is 12 wide and 16 high, so 4 across centres it on the 20-wide chest and 16 up rests
    // it on the top edge.
    EXPECT_FLOAT_EQ(item->x, CHEST_X + 4.0f);
    EXPECT_FLOAT_EQ(item->y, CHEST_Y - 16.0f);
    EXPECT_EQ(ObjectBench::made_by(fx_dust_cloud_create).size(), clouds + 1);
    EXPECT_EQ(ObjectBench::made_by(fx_burst_particle_create).size(), particles + 2);

    // The rumble as it starts to go down, a pixel a frame.
    bench.step();
    // Index 0 is still the opening sound, as the list wasn't cleared in between.
    ASSERT_EQ(bench.sounds.size(), 2u);
    EXPECT_EQ(bench.sounds[1].id, 41);
    EXPECT_FLOAT_EQ(bench.sounds[1].pitch, 25.0f);
    EXPECT_FLOAT_EQ(bench.sounds[1].volume, 123.0f / 127.0f);
    EXPECT_FLOAT_EQ(offset(t), 1.0f);
    EXPECT_FLOAT_EQ(item->floats[GIM_CHEST_ITEM_FLOAT_OFFSET], 1.0f);
    // The item is gone once the chest has sunk, so its end is checked through a reference that can
    // report it rather than through the raw pointer.
    const TaskRef item_held(item);
    bench.step(39);
    EXPECT_EQ(t->state, GIM_CHEST_SINKING);
    EXPECT_EQ(game_flags[ACTION_FLAG], 0);
    // The item's lower edge meets the hiding line at offset 25, so at offset 40 it has 40 - 25 =
    // 15 of its 16 pixels hidden.
    EXPECT_FLOAT_EQ(item->floats[GIM_CHEST_ITEM_FLOAT_HIDDEN], 15.0f);
    // The 41st frame ends the descent; the actions run here, not when the chest is opened.
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_SUNK);
    EXPECT_EQ(game_flags[ACTION_FLAG], 1);
    EXPECT_FALSE(item_held.alive());
    EXPECT_EQ(bench.placement(0)->spawnable, 1) << "the chest's life is 1: its placement stays";

    // Its flag holds it down; cleared, it rises with the rumble a little higher.
    bench.step(30);
    EXPECT_EQ(t->state, GIM_CHEST_SUNK);
    game_flags[CHEST_FLAG] = 0;
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_RISING);
    bench.step();
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 50.0f);
    // The count starts at 1 for the step that played the rumble. The step before that changed the
    // state without moving the chest, so 41 pixels at two a frame take 21 frames.
    int frames = 1;
    while (t->state == GIM_CHEST_RISING && frames < 100) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 21) << "two pixels a frame from 41";
    EXPECT_EQ(offset(t), 0.0f);
    EXPECT_EQ(game_flags[ACTION_FLAG], 1);
}

TEST_F(ChestTest, OnlyAPlayerOnItsFloorWithinReachAndOwningTheKeyOpensIt)
{
    struct Case {
        float dx, dy;
        bool key, opens;
    };
    // Reach is under 16 pixels to either side, so 15.5 opens and 16 doesn't. The height may differ
    // by less than 1: 0.5 opens, while 1 up or down doesn't. The last case stands in a good place
    // but lacks the key.
    const Case cases[] = {
        {10, 0, true, true},   {15.5f, 0, true, true}, {16, 0, true, false}, {-16, 0, true, false},
        {-15, 0, true, true},  {0, 1, true, false},    {0, -1, true, false}, {0, 0.5f, true, true},
        {10, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.key);
        // Each case needs a new world, as the chest and the flags of the last one would carry
        // over. stand() gives the key back, so it has to be taken away after that call.
        restart();
        stand();
        if (!c.key)
            bench.own(GIM_CHEST_KEY_ITEM, 0);
        Task* t = chest(CHEST_FLAG, 0, PLAYER_X + c.dx, CHEST_Y + c.dy);
        press_down();
        EXPECT_EQ(t->state, c.opens ? GIM_CHEST_EXAMINED : GIM_CHEST_CLOSED);
    }
}

TEST_F(ChestTest, LeavingThePoseEarlyClosesItAgain)
{
    Task* t = chest();
    press_down();
    // Puts the player out of the examine state by hand, as an interruption of the pose would; the
    // chest returns to closed on its next frame.
    player->state = PLAYER_GROUND;
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_CLOSED);
}

TEST_F(ChestTest, AFlagSetElsewhereSinksItWithoutItsActionsOrItem)
{
    Task* t = chest();
    const size_t clouds = ObjectBench::made_by(fx_dust_cloud_create).size();
    game_flags[CHEST_FLAG] = 1;
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_SINKING);
    EXPECT_TRUE(ObjectBench::made_by(gim_chest_item_create).empty());
    // The dust still appears, since it goes with the descent and not with the player's opening.
    EXPECT_EQ(ObjectBench::made_by(fx_dust_cloud_create).size(), clouds + 1);
    bench.step(41);
    EXPECT_EQ(t->state, GIM_CHEST_SUNK);
    EXPECT_EQ(game_flags[ACTION_FLAG], 0);
    // The rumble is the one sound here; sound 68 belongs to the opening.
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{41});
}

TEST_F(ChestTest, AFlagSetWhileItRisesSendsItDownAgainWithTheRumbleThatWasDue)
{
    Task* t = chest();
    open(t);
    bench.step(41);
    ASSERT_EQ(t->state, GIM_CHEST_SUNK);
    game_flags[CHEST_FLAG] = 0;
    // This frame just switches to rising; the rumble is due on the next one. Setting the flag in
    // between tests that the rumble still plays, at the rising pitch of 50, as the chest turns
    // back.
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_RISING);
    bench.sounds.clear();
    game_flags[CHEST_FLAG] = 1;
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_SINKING);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{41});
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 50.0f);
    // One frame is enough to be sunk again, against 41 from rest, and the actions don't run a
    // second time.
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_SUNK);
    EXPECT_EQ(game_flags[ACTION_FLAG], 1);
}

// Flag 0 takes the place of no real flag: the chest leaves game_flags[0] alone and, with nothing
// holding it down, starts to rise on the frame after it has sunk.
TEST_F(ChestTest, WithFlagZeroItSetsNoFlagAndRisesAgainOnceSunk)
{
    Task* t = chest(0);
    open(t);
    EXPECT_EQ(game_flags[0], 0);
    bench.step(41);
    EXPECT_EQ(t->state, GIM_CHEST_SUNK);
    EXPECT_EQ(game_flags[ACTION_FLAG], 1);
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_RISING);
}

TEST_F(ChestTest, WithoutAFlagItSinksOnceAndStaysSunk)
{
    Task* t = chest(-1);
    open(t);
    // 41 frames to sink and 100 more to show that it stays down. Unlike flag 0, a negative flag
    // gives it no reason to rise.
    bench.step(141);
    EXPECT_EQ(t->state, GIM_CHEST_SUNK);
    EXPECT_EQ(game_flags[ACTION_FLAG], 1);
}

// A number beyond the flag table behaves like flag 0: opening works, nothing is stored, and the
// chest rises on the next frame.
TEST_F(ChestTest, AFlagPastTheTableIsNeverSetAndReadsClear)
{
    Task* t = chest(5000);
    open(t);
    bench.step(41);
    EXPECT_EQ(t->state, GIM_CHEST_SUNK);
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_RISING);
}

TEST_F(ChestTest, LeavingTheScreenWhileItSinksStillRunsItsActionsOnce)
{
    Task* t = chest();
    open(t);
    bench.step(10);
    // The kill below ends the chest, so its end is read from this reference and not from t.
    const TaskRef held(t);
    slot_kill_screen_list(screen_list_index);
    EXPECT_FALSE(held.alive());
    EXPECT_TRUE(ObjectBench::made_by(gim_chest_item_create).empty());
    EXPECT_EQ(game_flags[ACTION_FLAG], 1);
    // Ten frames had passed, so 60 more go beyond the 41 at which the descent would have ended and
    // would show a second run of the actions.
    bench.step(60);
    EXPECT_EQ(game_flags[ACTION_FLAG], 1);
}

TEST_F(ChestTest, CreatedInViewItRisesOutOfTheFloorElseItStandsClosed)
{
    // With the view at 640 the chest at 310 is off screen, so it starts closed and makes no dust.
    bench.scroll_to(640.0f, 0.0f);
    Task* away = bench.place({.type = 8, .params = {2, 40, -1, 4, 0, 240, 220, 1, 0, 40}, .x = CHEST_X, .y = CHEST_Y});
    EXPECT_EQ(away->state, GIM_CHEST_CLOSED);
    EXPECT_EQ(offset(away), 0.0f);
    EXPECT_TRUE(ObjectBench::made_by(fx_dust_cloud_create).empty());

    bench.scroll_to(0.0f, 0.0f);
    Task* t = bench.place({.type = 8, .params = {2, 40, -1, 4, 0, 240, 220, 1, 0, 40}, .x = CHEST_X, .y = CHEST_Y});
    EXPECT_EQ(t->state, GIM_CHEST_RISING);
    // A rise starts at offset 25, where the whole 20-pixel picture is hidden: its lower edge can
    // go 5 pixels down before it is cut.
    EXPECT_EQ(offset(t), 25.0f);
    EXPECT_EQ(t->floats[GIM_CHEST_FLOAT_HIDDEN], 20.0f);
    EXPECT_EQ(ObjectBench::made_by(fx_dust_cloud_create).size(), 1u);
    EXPECT_EQ(ObjectBench::made_by(fx_burst_particle_create).size(), 4u) << "a wide chest";
    bench.sounds.clear();
    bench.step();
    ASSERT_EQ(bench.sound_ids(), std::vector<int>{41});
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 50.0f);
    // With a rising time of 40 the chest moves one pixel a frame. After 1 + 24 = 25 frames it is
    // still rising, and the 26th closes it.
    bench.step(24);
    EXPECT_EQ(t->state, GIM_CHEST_RISING);
    bench.step();
    EXPECT_EQ(t->state, GIM_CHEST_CLOSED);
}

// ---------------------------------------------------------------- dust

// The generator: a draw below n steps the state and takes the next value mod 32767, mod n.
int model_draw(uint32_t& state, int n)
{
    state = (state * 109 + 1021) & 0x7FFF;
    // The value comes from a second step that isn't stored, so each draw advances the state once.
    // From state 0 the state becomes 1021 and the next value is 112310; mod 32767 that is 14009,
    // and mod 101 it is 71. Since n doesn't affect the state, draws can be skipped with any n.
    return int((state * 109 + 1021) % 32767 % uint32_t(n));
}

TEST_F(ChestTest, TheDustIsACloudOfTheChestsColourAndParticlesThrownRightAndLeft)
{
    struct Case {
        int32_t colour, wide;
        int32_t base, creature, cls;
        int32_t r, g, b;
    };
    // The expected class is (creature - base - 10) / 2 + 1. For the first case that is 15 / 2 + 1
    // = 8 and for the last -10 / 2 + 1 = -4.
    const Case cases[] = {
        {0, 0, 50, 75, 8, 184, 127, 127},
        {1, 1, 50, 47, -5, 184, 127, 184},  // (47 - 50 - 10) / 2 truncated toward zero, plus 1
        {7, 0, -100, -100, -4, 127, 127, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        restart();
        // Keeps the chest off screen when it is made, so the only dust is what the direct call
        // below spawns.
        bench.scroll_to(640.0f, 0.0f);
        object_depth_base = c.base;
        foreground_depth = c.creature;
        Task* t = bench.spawn(16, gim_chest_create,
                              {.ints = {c.colour, 40, -1, 4, 0, 0, 0, c.wide, 0, 20}, .x = CHEST_X, .y = CHEST_Y});
        // A view other than 0 shows whether the cloud and the particles take theirs from the
        // chest.
        t->view = 1;
        // Must be copied right before the call, so the model starts from the same state as the
        // code under test.
        uint32_t model = rng_state;
        gim_chest_spawn_dust(t);

        Task* cloud = bench.only(fx_dust_cloud_create);
        EXPECT_EQ(cloud->view, 1);
        EXPECT_FLOAT_EQ(cloud->x, CHEST_X);
        EXPECT_FLOAT_EQ(cloud->y, CHEST_Y + 20.0f);
        const std::vector<int32_t> ints(cloud->ints, cloud->ints + 8);
        EXPECT_EQ(ints, (std::vector<int32_t>{0, c.cls, c.wide ? 40 : 20, 20, 10, c.r, c.g, c.b}));
        // The cloud's ten puffs take three draws each, then each particle its three.
        for (int i = 0; i < 30; i++)
            model_draw(model, 2);
        const std::vector<Task*> particles = ObjectBench::made_by(fx_burst_particle_create);
        ASSERT_EQ(particles.size(), c.wide ? 4u : 2u);
        const int32_t spread = c.wide ? 70 : 50;
        for (size_t i = 0; i < particles.size(); i++) {
            SCOPED_TRACE(i);
            const Task* p = particles[i];
            // The three draws happen in the order written, which has to match the spawning code.
            // With h 33 and a spread of -50 the sideways part is -1650 / 100 = -16; the upward
            // part runs from 0 to -20 as v goes from 0 to 99, and the life from 20 to 49.
            const int32_t h = model_draw(model, 101), v = model_draw(model, 100), life = model_draw(model, 30);
            const std::vector<int32_t> got(p->ints, p->ints + 16);
            const int32_t d = i % 2 == 0 ? spread : -spread;
            // Int 1, the blend mode, comes back as the particle's blend preset.
            EXPECT_EQ(got, (std::vector<int32_t>{0, 2, 0, h * d / 100, int32_t(float(v + 1) * -0.2f), 0, 0, 20 + life,
                                                 80, 200, 30, 80, 0, 0, 0, 10}));
            // Half the chest's width, so the particles start from its middle.
            EXPECT_FLOAT_EQ(p->x, CHEST_X + (c.wide ? 20.0f : 10.0f));
            EXPECT_EQ(p->view, 1);
        }
        // Equal states mean the dust made exactly the modelled number of draws: 30 + 2 * 3 = 36
        // for a narrow chest, 30 + 4 * 3 = 42 for a wide one.
        EXPECT_EQ(rng_state, model);
    }
}

// ---------------------------------------------------------------- pictures

struct ChestDrawTest : ChestTest {
    void SetUp() override
    {
        // Set before the base SetUp so that the option is in place when that runs.
        options.device = true;
        ChestTest::SetUp();
    }
    // The pointers refer to entries of the bench's draw list, so the tests fetch them again after
    // stepping.
    std::vector<const BenchDraw*> draws_on(const char* texture) const
    {
        std::vector<const BenchDraw*> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == texture)
                out.push_back(&d);
        return out;
    }
    // The item picture, 12 texels wide, among the item sheet's other draws (the
    // opening's glows).
    std::vector<const GpuVertex*> item_quads() const
    {
        std::vector<const GpuVertex*> out;
        for (const BenchDraw* d : draws_on("00item.png"))
            if (d->quad_count() == 1 && std::fabs(d->quad(0)[2].x - d->quad(0)[0].x - 11.6f) < 1e-3f)
                out.push_back(d->quad(0));
        return out;
    }
};

TEST_F(ChestDrawTest, ItsPictureSlidesIntoTheFloorWithTheItemAboveIt)
{
    Task* t = chest();
    bench.step();
    std::vector<const BenchDraw*> own = draws_on("02comenemy.png");
    ASSERT_EQ(own.size(), 1u);
    const GpuVertex* q = own[0]->quad(0);
    EXPECT_FLOAT_EQ(q[0].x, CHEST_X);
    EXPECT_FLOAT_EQ(q[0].y, CHEST_Y);
    // Sprites are drawn 0.4 smaller than their size and start 0.4 texels into the sheet: 20 gives
    // 19.6 and 240 gives 240.4.
    EXPECT_NEAR(q[2].x - q[0].x, 19.6f, 1e-3);
    EXPECT_NEAR(q[2].y - q[0].y, 19.6f, 1e-3);
    EXPECT_NEAR(q[0].u * 256.0f, 240.4f, 1e-2);

    open(t);
    bench.step(10);
    own = draws_on("02comenemy.png");
    ASSERT_EQ(own.size(), 1u);
    q = own[0]->quad(0);
    EXPECT_FLOAT_EQ(q[0].y, CHEST_Y + 10.0f);
    // At offset 10 the lower 10 - 5 = 5 pixels are cut off, leaving 15 - 0.4 = 14.6.
    EXPECT_NEAR(q[2].y - q[0].y, 14.6f, 1e-3) << "its lower edge held 5 pixels under the floor";
    std::vector<const GpuVertex*> item = item_quads();
    ASSERT_EQ(item.size(), 1u);
    q = item[0];
    EXPECT_FLOAT_EQ(q[0].x, CHEST_X + 4.0f);
    EXPECT_FLOAT_EQ(q[0].y, CHEST_Y - 16.0f + 10.0f);
    EXPECT_NEAR(q[0].u * 256.0f, 320.4f, 1e-2);

    // Offset 25 hides the chest's last row, while the item above it is still whole: 16 - 0.4 =
    // 15.6.
    bench.step(15);
    EXPECT_TRUE(draws_on("02comenemy.png").empty()) << "hidden from offset 25";
    item = item_quads();
    ASSERT_EQ(item.size(), 1u);
    EXPECT_NEAR(item[0][2].y - item[0][0].y, 15.6f, 1e-3);
}

TEST_F(ChestDrawTest, ItsPictureSourceIsAnAreaPictureOrTheEnemySheet)
{
    const struct {
        int32_t source;
        const char* texture;
    } cases[] = {{0, "map00_1.png"}, {1, "map00_1.png"}, {2, "eveg00.png"},
                 {3, "eveg00.png"},  {4, "02comenemy.png"}, {-1, "02comenemy.png"}};
    // Sources 0 and 1 share one area picture and 2 and 3 another; 4 and -1 both end up on the
    // enemy sheet.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        restart();
        // Made out of view, it stands closed when the view comes to it.
        bench.place({.type = 8, .params = {0, 40, -1, c.source, 0, 20, 20, 0, 0, 20}, .x = 640 + CHEST_X, .y = CHEST_Y});
        bench.scroll_to(640.0f, 0.0f);
        bench.step();
        // Standing closed, the chest has made no dust, so its own picture is the single draw.
        ASSERT_EQ(bench.draws().size(), 1u);
        EXPECT_EQ(bench.draws()[0].texture, c.texture);
    }
}

}  // namespace
