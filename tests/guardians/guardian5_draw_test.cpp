// Guardian 5's drawing on the recording device: the silhouettes far off, the
// opening's flames, the hit flash, the launch flashes and jets, the finale's
// darkened vehicles, and the figure the ride and the victory carry standing on
// its glider.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawq.h"
#include "guardians/guardian5_fixture.h"
#include "guardians/guardian_steps.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "support/demo/guardian5.h"
#include "support/demo/rosters.h"
#include "support/scripted_input.h"

namespace {

struct Guardian5DrawTest : Guardian5Test {
    Guardian5DrawTest() { device = true; }

    // The ride's figure and its mount, the drones, debris and obstacles draw on the guardian
    // picture too: they are kept out of the frame.
    static void quiet_the_ride()
    {
        for (TaskFn creator : {player_action_create, player_action_mount_create, player_action_pusher_create,
                               guardian5_drone_create, guardian5_debris_create, guardian5_obstacle_create})
            for (Task* t : ObjectBench::made_by(creator))
                t->draw_fn = nullptr;
    }
    // The last frame's draws on the guardian picture.
    std::vector<BenchDraw> body_draws() const
    {
        std::vector<BenchDraw> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "b00.png")
                out.push_back(d);
        return out;
    }
};

uint8_t red_of(uint32_t argb)
{
    return uint8_t(argb >> 16);
}

uint8_t alpha_of(uint32_t argb)
{
    return uint8_t(argb >> 24);
}

TEST_F(Guardian5DrawTest, FarOffBothVehiclesAreSilhouettesAndTheRiderIsNotDrawn)
{
    arena();
    bench.step();
    quiet_the_ride();
    bench.step();
    const std::vector<BenchDraw> d = body_draws();
    ASSERT_EQ(d.size(), 2u);
    for (const BenchDraw& x : d) {
        EXPECT_EQ(x.stage, 4) << "the grey corner colour is taken away";
        EXPECT_EQ(x.blend, 2);
        EXPECT_EQ(red_of(x.vertices[0].colour), 76);
    }
    EXPECT_EQ(d[0].quad_count(), 35u);
    EXPECT_EQ(d[1].quad_count(), 6u);
}

TEST_F(Guardian5DrawTest, TheOpeningsFlamesFlickerAndFadeBehindTheFirstVehicle)
{
    Task* a = fight();
    Task* b = body(a);
    hold(b);
    quiet_the_ride();
    b->state = GUARDIAN5_TAKE_PLACE;
    b->work[GUARDIAN5_WORK_FLAME_ALPHA] = 153;
    const struct {
        int32_t flicker;
        float texel_x;  // the cell's left edge on the picture
    } cases[] = {{0, 64.0f}, {1, 192.0f}};
    for (const auto& c : cases) {
        b->work[GUARDIAN5_WORK_STEP] = c.flicker;
        bench.step();
        const std::vector<BenchDraw> d = body_draws();
        ASSERT_EQ(d.size(), 4u) << "first vehicle, two flames, second vehicle";
        EXPECT_EQ(d[0].quad_count(), 35u);
        const GuardianPartPose upper =
            guardian_part_pose(static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_FIRST]), GUARDIAN5_PART_FLAME_UPPER);
        const BenchDraw& flame = d[1];
        EXPECT_EQ(flame.blend, 4);
        const GpuVertex* q = flame.quad(0);
        EXPECT_FLOAT_EQ(q[0].x, std::round(b->x + upper.x - 280.0f));
        EXPECT_FLOAT_EQ(q[0].y, std::round(b->y + upper.y - 13.0f));
        EXPECT_NEAR(q[1].x - q[0].x, 232.0f, 0.01f);
        EXPECT_NEAR(q[3].y - q[0].y, 36.0f, 0.01f);
        EXPECT_EQ(alpha_of(q[0].colour), 153);
        EXPECT_NEAR(q[0].u * 1024.0f, c.texel_x + 0.4f, 0.01f);
        EXPECT_EQ(d[3].quad_count(), 6u);
    }
}

TEST_F(Guardian5DrawTest, ABlowFlashesMachineAndRiderRedAndTheLaunchersAndJetsGlow)
{
    Task* a = fight();
    Task* b = body(a);
    hold(b);
    quiet_the_ride();
    b->state = GUARDIAN5_BEAM;
    b->ints[GUARDIAN5_INT_ANIM_STEP] = 3;
    bench.step();
    std::vector<BenchDraw> d = body_draws();
    ASSERT_EQ(d.size(), 3u) << "no flash and no jet: the draw ends after the second vehicle";
    // The second vehicle's part 3 runs its window 10 texels a step along its cell.
    ASSERT_EQ(d[2].quad_count(), 6u);
    EXPECT_NEAR(d[2].quad(3)[0].u * 1024.0f, 448.0f + 30.0f + 0.4f, 0.01f);
    EXPECT_NEAR(d[2].quad(1)[0].u * 1024.0f, 448.0f + 0.4f, 0.01f);
    for (const BenchDraw& x : d)
        EXPECT_EQ(red_of(x.vertices[0].colour), 0);

    for (auto& corner : b->sprite.corner_colours)
        corner[0] = 255;
    b->work[guardian5_flash_slot[2]] = 200;
    b->work[GUARDIAN5_WORK_JET2] = 120;
    b->work[GUARDIAN5_WORK_JET2_FRAME] = 2;
    bench.step();
    d = body_draws();
    ASSERT_EQ(d.size(), 5u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(red_of(d[size_t(i)].vertices[0].colour), 255) << i;
        EXPECT_EQ(d[size_t(i)].stage, 2);
    }
    const GuardianPartPose launcher = guardian_part_pose(static_cast<AnimInstance*>(b->ptrs[GUARDIAN5_PTR_FIRST]),
                                                         GUARDIAN5_PART_LAUNCHER_FIRST + 2);
    EXPECT_EQ(d[3].blend, 4);
    EXPECT_EQ(alpha_of(d[3].vertices[0].colour), 200);
    EXPECT_FLOAT_EQ(d[3].vertices[0].x, std::round(b->x + launcher.x - 12.0f));
    EXPECT_EQ(alpha_of(d[4].vertices[0].colour), 120);
    EXPECT_NEAR(d[4].vertices[0].u * 1024.0f, 320.4f, 0.01f) << "jet frame 2: cell 79";
    EXPECT_EQ(b->sprite.corner_colours[0][0], 240) << "given back, then faded by the blow's after-hit";
    EXPECT_EQ(b->sprite.corner_colours[0][3], 255);
}

TEST_F(Guardian5DrawTest, InTheFinaleTheVehiclesDarkenByTheirGlow)
{
    Task* a = fight();
    Task* b = body(a);
    hold(b);
    quiet_the_ride();
    b->state = GUARDIAN5_FALLING;
    for (auto& corner : b->sprite.corner_colours)
        corner[0] = corner[1] = corner[2] = 90;
    bench.step();
    const std::vector<BenchDraw> d = body_draws();
    ASSERT_EQ(d.size(), 2u) << "the thrown rider draws the rider";
    for (const BenchDraw& x : d)
        EXPECT_EQ(x.stage, 4);
}

TEST_F(Guardian5DrawTest, TheThrownRiderDrawsTheRiderAndTwoTurnedJetFlames)
{
    Task* a = fight();
    Task* b = body(a);
    quiet_the_ride();
    b->life = 1;
    b->work[GUARDIAN5_WORK_PHASE] = 2;
    static_cast<Task*>(b->ptrs[4])->damage = 3;
    guardian5_hit(b);
    ASSERT_TRUE(run_until([&] { return !bench.made_by(guardian5_rider_create).empty(); }, 1500));
    bench.step();
    const std::vector<BenchDraw> d = body_draws();
    // The body (first vehicle, second vehicle), then the rider's parts and its flames.
    auto rider = std::find_if(d.begin(), d.end(), [](const BenchDraw& x) { return x.quad_count() == 13; });
    ASSERT_NE(rider, d.end());
    EXPECT_EQ(rider->blend, 2);
    ASSERT_GE(d.end() - rider, 3);
    for (int i = 1; i <= 2; i++) {
        const BenchDraw& flame = *(rider + i);
        EXPECT_EQ(flame.blend, 4);
        EXPECT_EQ(flame.quad_count(), 1u);
        EXPECT_EQ(flame.vertices[0].colour & 0xFFFFFFu, 0u) << "no colour added to the flames";
        EXPECT_NE(flame.vertices[0].y, flame.vertices[1].y) << "turned by 30 degrees";
    }
}

// With the demo's picture, where the glider's ink begins.
struct Guardian5GliderTest : Guardian5DrawTest {
    std::vector<uint8_t> picture =
        std::vector<uint8_t>(size_t(DEMO_GUARDIAN_PICTURE_SIZE) * DEMO_GUARDIAN_PICTURE_SIZE * 4);
    void SetUp() override
    {
        Guardian5DrawTest::SetUp();
        demo_guardian5_paint(picture);
        bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, picture);
        // The figure stays where its ride puts it.
        bench.player_stand_in()->update_fn = [](Task*) { return true; };
    }
    // Where the ink of the picture's cell at (x, y), w x h, begins down its
    // middle, as this frame drew it: a screen y, or -1 when it drew none.
    float ink_top(int x, int y, int w, int h) const
    {
        return bench.ink_top("b00.png", picture, DEMO_GUARDIAN_PICTURE_SIZE, x, y, h, x + w / 2);
    }
    // The same for the cell the ride `t` shows.
    float glider_top(const Task* t) const
    {
        const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
        if (!set || t->anim_seq >= set->cell_count)
            return -1.0f;
        const AnimCell& c = set->cells[t->anim_seq];
        return ink_top(c.x, c.y, c.width, c.height);
    }
    // The mean colour of the cell's ink (its texels with alpha above 0).
    std::array<float, 3> ink_colour(int x, int y, int w, int h) const
    {
        std::array<float, 3> sum{};
        int n = 0;
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                const uint8_t* t = &picture[(size_t(y + j) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x + i)) * 4];
                if (t[3] == 0)
                    continue;
                for (int c = 0; c < 3; c++)
                    sum[size_t(c)] += float(t[c]);
                n++;
            }
        for (float& c : sum)
            c = n ? c / float(n) : 0.0f;
        return sum;
    }
    // How many texel columns of the cell hold ink.
    int ink_width(int x, int y, int w, int h) const
    {
        int n = 0;
        for (int i = 0; i < w; i++) {
            bool inked = false;
            for (int j = 0; j < h && !inked; j++)
                inked = picture[(size_t(y + j) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x + i)) * 4 + 3] > 0;
            n += inked;
        }
        return n;
    }
    // The frames in which the glider showed, and how far its top lay from the
    // figure's feet at the most.
    struct Stand {
        int frames = 0;
        float worst = 0.0f;
    };
    void look(const Task* glider, Stand& s) const
    {
        const float top = glider_top(glider);
        if (top < 0.0f)
            return;
        s.frames++;
        const float gap = top - (bench.player_stand_in()->y + float(PLAYER_HEIGHT));
        if (std::fabs(gap) > std::fabs(s.worst))
            s.worst = gap;
    }
};

// Its top within this of the figure's feet.
constexpr float GLIDER_SLACK = 2.0f;
// The same board's colours, channel by channel (its cells differ by a few
// texels of its tapered ends).
constexpr float BOARD_COLOUR_SLACK = 12.0f;

// The opening's ride, once the glider has risen under the figure: its top at
// the figure's feet, not across its legs.
TEST_F(Guardian5GliderTest, TheRidesFigureStandsOnItsGlider)
{
    Task* a = arena();
    bench.step();
    game_flags[a->ints[GUARDIAN5_INT_START_FLAG]] = 2;
    ASSERT_TRUE(run_until([&] { return !bench.made_by(player_action_mount_create).empty(); }));
    const Task* mount = bench.made_by(player_action_mount_create).front();
    ASSERT_TRUE(run_until([&] { return mount->state >= 2; }, 400));
    Stand ride;
    for (int f = 0; f < 60 && mount->active; f++) {
        bench.step();
        look(mount, ride);
    }
    EXPECT_GT(ride.frames, 50);
    EXPECT_LE(std::fabs(ride.worst), GLIDER_SLACK)
        << "the glider's top " << ride.worst << " px below the feet (above, when less than 0)";
}

// The victory's glider, as it steers the figure to the screen's middle (dipping
// and climbing) and holds it there until the banner's hops begin.
TEST_F(Guardian5GliderTest, TheVictoryCarriesTheFigureStandingOnItsGlider)
{
    Task* a = fight();
    Task* b = body(a);
    // The opening's ride, held by the fight's start, draws no more glider.
    quiet_the_ride();
    b->update_fn = [](Task*) { return false; };
    bench.step();
    bench.player_stand_in()->update_fn = [](Task*) { return true; };
    a->state = GUARDIAN5_ARENA_VICTORY;
    bench.step();
    ASSERT_FALSE(bench.made_by(player_action_carrier_create).empty());
    const Task* carrier = bench.made_by(player_action_carrier_create).front();
    // The board it flies on, level, dipping and climbing: the victory's glider
    // is the same board, in the same colours.
    const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
    ASSERT_NE(set, nullptr);
    const int16_t flight_rows[3] = {DEMO_GUARDIAN5_FLIGHT_LEVEL_Y, DEMO_GUARDIAN5_FLIGHT_DIPS_Y,
                                    DEMO_GUARDIAN5_FLIGHT_CLIMBS_Y};
    Stand victory;
    int steered = 0, unlike = 0;
    for (int f = 0; f < 400 && carrier->active && action(a)->state < 2; f++) {
        bench.step();
        look(carrier, victory);
        steered += carrier->anim_seq != 55;
        ASSERT_TRUE(carrier->anim_seq >= 55 && carrier->anim_seq <= 57) << carrier->anim_seq;
        const AnimCell& c = set->cells[carrier->anim_seq];
        const std::array<float, 3> shown = ink_colour(c.x, c.y, c.width, c.height);
        const std::array<float, 3> board = ink_colour(DEMO_GUARDIAN5_FLIGHT_X, flight_rows[carrier->anim_seq - 55],
                                                      DEMO_GUARDIAN5_FLIGHT_W, DEMO_GUARDIAN5_FLIGHT_H);
        bool same = true;
        for (size_t k = 0; k < 3; k++)
            same = same && std::fabs(shown[k] - board[k]) <= BOARD_COLOUR_SLACK;
        if (!same && unlike++ == 0)
            ADD_FAILURE() << "cell " << carrier->anim_seq << " is (" << shown[0] << ", " << shown[1] << ", "
                          << shown[2] << "), the board in flight (" << board[0] << ", " << board[1] << ", "
                          << board[2] << ")";
    }
    EXPECT_GT(victory.frames, 300);
    EXPECT_GT(steered, 0) << "never dipped or climbed";
    EXPECT_LE(std::fabs(victory.worst), GLIDER_SLACK)
        << "the glider's top " << victory.worst << " px below the feet (above, when less than 0)";
    EXPECT_EQ(unlike, 0) << "frames the victory's glider was not the board the player flew on";
}

// In flight the player's own glider is the cell the figure draws under its feet,
// one for each way it steers. It must read as the ride's glider, not as the
// round drones that hurt: a flat oval as wide as the figure, the figure standing
// on it.
TEST_F(Guardian5GliderTest, InFlightTheFigureStandsOnItsGliderWhicheverWayItSteers)
{
    Task* a = fight();
    hold(body(a));
    quiet_the_ride();
    Task* p = bench.player_stand_in();
    hold(p);
    player_set_state15(true);
    p->queue_draw_fn = drawq_enqueue_self;
    p->draw_fn = player_draw_button_prompt;
    input_script_start();
    const int up = int(action_key_table[SYSTEM_UP]), down = int(action_key_table[SYSTEM_DOWN]);
    const struct {
        const char* what;
        bool up, down;
        int row;
    } cases[] = {{"level", false, false, DEMO_GUARDIAN5_FLIGHT_LEVEL_Y},
                 {"down held", false, true, DEMO_GUARDIAN5_FLIGHT_DIPS_Y},
                 {"up held", true, false, DEMO_GUARDIAN5_FLIGHT_CLIMBS_Y}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input_script_keys_down({c.up ? up : -1, c.down ? down : -1});
        bench.step();
        const float top = ink_top(DEMO_GUARDIAN5_FLIGHT_X, c.row, DEMO_GUARDIAN5_FLIGHT_W, DEMO_GUARDIAN5_FLIGHT_H);
        EXPECT_GE(top, 0.0f) << "no glider under the figure";
        if (top < 0.0f)
            continue;
        EXPECT_NEAR(top, p->y + float(PLAYER_HEIGHT), GLIDER_SLACK) << "its top away from the figure's feet";
        EXPECT_GE(ink_width(DEMO_GUARDIAN5_FLIGHT_X, c.row, DEMO_GUARDIAN5_FLIGHT_W, DEMO_GUARDIAN5_FLIGHT_H),
                  int(PLAYER_WIDTH))
            << "narrower than the figure: a drone's ball";
    }
    input_script_keys_down({});
}

}  // namespace
