// Item drops and pickups: the rolls that decide what falls (in their order on
// the game's generator), coins split by value, the improved drops, pickups that
// bounce at the screen edge, slow down in water, blink out and are collected,
// and the item-gain pop-ups they raise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "platform/gpu.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/popup.h"
#include "render/gx.h"
#include "render/texture.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "guardians/bossroom.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

// 64 solid cells of 10 pixels span the 640-pixel screen. Drawn from column 0 at row 40, the row is
// a floor with its top at y 400, so a coin 10 high rests at y 390.
const std::string full_row(64, '#');

// A generator state whose next draws give the wanted values: each pair is the
// bound of an rng_below and the value it must give, -1 for any value.
uint32_t seed_for(std::initializer_list<std::pair<int, int>> draws)
{
    // Searches by brute force: each candidate state replays the whole list from its start, because
    // every rng_below moves rng_state on. An empty list matches at state 0.
    for (uint32_t seed = 0; seed < 0x8000; seed++) {
        rng_state = seed;
        bool ok = true;
        for (auto [n, want] : draws) {
            const int got = rng_below(n);
            if (want >= 0 && got != want) {
                ok = false;
                break;
            }
        }
        if (ok) {
            // The trial draws have moved the state, so it is put back; the code called next then
            // meets the same draws from the first one.
            rng_state = seed;
            return seed;
        }
    }
    // This marks the test failed but does not stop it, so the caller carries on with the state the
    // last trial left.
    ADD_FAILURE() << "no generator state gives these draws";
    return 0;
}

// Base for the tests here: drops come from a bare task, dropper, whose list also receives the
// pickups made directly. Tests set flag_words and rng_state, call drop_spawn or pickup(), then
// read the result from the task pool through pickups(). Those globals carry over between the cases
// of a loop, so each case clears the pickups and sets its own flags or seed first.
struct DropsTest : PlayerRoomTest {
    Task* dropper = nullptr;

    // The room's own setup runs first, then the slot arrays are allocated, since the pickups are
    // spawned through slot_spawn.
    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        ASSERT_TRUE(slot_alloc_arrays());
        dropper = task_create(10, [](Task*) {});
        ASSERT_NE(dropper, nullptr);
    }

    // The live pickups in the order they were made.
    static std::vector<Task*> pickups()
    {
        // The position in the pool does not tell the age, as records are reused. The serial does,
        // so the matches are sorted by it and p[0] is the first pickup made.
        std::vector<Task*> out;
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == drop_pickup_create)
                out.push_back(&task_pool[i]);
        std::sort(out.begin(), out.end(), [](Task* a, Task* b) { return a->serial < b->serial; });
        return out;
    }

    static std::vector<int32_t> coin_values()
    {
        std::vector<int32_t> v;
        for (Task* t : pickups())
            if (t->ints[DROP_INT_ID] == ITEM_COINS)
                v.push_back(t->ints[DROP_INT_AMOUNT]);
        return v;
    }

    static void clear_pickups()
    {
        // pickups() returns a separate vector, so killing tasks inside the loop does not disturb
        // the iteration.
        for (Task* t : pickups())
            task_kill_with_destroy(t);
        slot_sweep();
    }

    // A pickup made directly: id, amount, speed code, rise, at a room point.
    Task* pickup(int32_t id, int32_t amount, int32_t speed, int32_t rise, float x, float y)
    {
        // The arguments travel on the task argument stack and the position in a global, so both
        // must be set before slot_spawn runs the create function. The order of the pushes is part
        // of the contract: id, amount, speed, rise.
        task_push_int(id);
        task_push_int(amount);
        task_push_int(speed);
        task_push_int(rise);
        task_spawn_pos.x = x;
        task_spawn_pos.y = y;
        Task* t = slot_spawn(dropper->list, drop_pickup_create);
        EXPECT_EQ(t->create_fn, drop_pickup_create);
        return t;
    }
};

TEST_F(DropsTest, ImprovedCoinsComeInTheLargestValuesFirst)
{
    flag_words[1] |= DROP_FW1_IMPROVED;
    drop_spawn(dropper, DROP_COINS, 12, 0, 200, 300, 40);
    // The split takes a value only while more than that value remains. From 60 it leaves 40, then
    // 20; a third 20 is not taken, so 10, 5, 2, 2 and 1 follow, leaving 10, 5, 3, 1 and 0.
    EXPECT_EQ(coin_values(), (std::vector<int32_t>{20, 20, 10, 5, 2, 2, 1}));
    int32_t sum = 0;
    for (int32_t v : coin_values())
        sum += v;
    EXPECT_EQ(sum, 60) << "12 coins times 5";

    clear_pickups();
    flag_words[1] = 0;
    drop_spawn(dropper, DROP_COINS, 12, 0, 200, 300, 40);
    // The same rule without the multiplier: 12 gives a 10 and leaves 2, which is not more than 2,
    // so no coin of 2 is made.
    EXPECT_EQ(coin_values(), (std::vector<int32_t>{10, 1, 1})) << "two left over make two coins of 1";
}

// The third draw only chooses the direction: 1 is right and 0 is left, so roll 2 gives 0.6 or
// -0.6. Roll 1 gives no sideways speed at all.
TEST_F(DropsTest, CoinsTakeTheirSpeedFromTheRollsAndRiseFromTheirOwnSequence)
{
    const struct {
        int r, sign;
        float vx;
    } cases[] = {{2, 1, 0.6f}, {2, 0, -0.6f}, {1, 1, 0.0f}, {4, 0, -0.1f}, {8, 1, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        clear_pickups();
        // One step of the generator starts the coins' own sequence; the amount is given.
        seed_for({{2, -1}, {10, c.r}, {2, c.sign}});
        drop_spawn(dropper, DROP_COINS, 1, 0, 200, 300, 40);
        const std::vector<Task*> p = pickups();
        // A fatal check, because the lines below index p[0].
        ASSERT_EQ(p.size(), 1u);
        EXPECT_FLOAT_EQ(p[0]->floats[DROP_FLOAT_VX], c.vx);
        const float vy = p[0]->floats[DROP_FLOAT_VY];
        // The rise comes from the coins' own sequence, which the seed here does not pin down, so
        // any of the three possible values passes. They are whole numbers, so comparing floats
        // with == is exact.
        EXPECT_TRUE(vy == -3.0f || vy == -5.0f || vy == -7.0f) << vy;
        // The dropper is 40 wide from x 200, so its middle is 220; half the coin's width less
        // gives 215.
        EXPECT_FLOAT_EQ(p[0]->x, 200.0f + 20.0f - 5.0f) << "centred on the dropper, the coin 10 wide";
        EXPECT_FLOAT_EQ(p[0]->y, 290.0f) << "standing on the drop point";
    }
}

// Each row fixes the draws and names the first pickup they must lead to. A row with two pairs also
// proves the order: in plain random drops a first roll of 3 asks for a second, where 4 means life
// and 0 means coins. Rows differing only in param show that an orb needs a value: without one,
// roll 1 leaves nothing, while the improved roll 4 falls back to the coins.
TEST_F(DropsTest, TheRollsDecideTheKindInTheirOrder)
{
    enum { NONE = 0 };
    const struct {
        const char* what;
        int32_t kind, amount, param;
        bool improved;
        std::initializer_list<std::pair<int, int>> draws;
        int32_t id;  // of the first pickup, NONE for nothing
    } cases[] = {
        {"kept", DROP_COINS, 0, 0, false, {{10, 3}}, ITEM_COINS},
        {"turned into an orb", DROP_COINS, 0, 5, false, {{10, 1}}, DROP_ID_ORB},
        {"no orb without a value", DROP_COINS, 0, 0, false, {{10, 1}}, NONE},
        {"lost", DROP_COINS, 0, 5, false, {{10, 0}}, NONE},
        {"improved: an orb", DROP_COINS, 0, 5, true, {{10, 4}}, DROP_ID_ORB},
        {"improved: kept without a value", DROP_COINS, 0, 0, true, {{10, 4}}, ITEM_COINS},
        {"improved: kept", DROP_LIFE, 0, 5, true, {{10, 0}}, ITEM_LIFE},
        {"random: second roll gives life", DROP_RANDOM, 0, 0, false, {{10, 3}, {10, 4}}, ITEM_LIFE},
        {"random: second roll gives coins", DROP_RANDOM, 0, 0, false, {{10, 3}, {10, 0}}, ITEM_COINS},
        {"random: an orb", DROP_RANDOM, 0, 5, false, {{10, 8}}, DROP_ID_ORB},
        {"random: nothing", DROP_RANDOM, 0, 5, false, {{10, 2}}, NONE},
        {"random improved: life", DROP_RANDOM, 0, 0, true, {{10, 7}}, ITEM_LIFE},
        {"random improved: coins for no orb", DROP_RANDOM, 0, 0, true, {{10, 8}}, ITEM_COINS},
        {"random improved: an orb", DROP_RANDOM, 0, 5, true, {{10, 0}}, DROP_ID_ORB},
        {"orb with an amount: kept", DROP_ORB, 1, 5, false, {{10, 8}}, DROP_ID_ORB},
        {"orb with an amount: lost", DROP_ORB, 1, 5, false, {{10, 5}}, NONE},
        {"orb with an amount: improved keeps more", DROP_ORB, 1, 5, true, {{10, 5}}, DROP_ID_ORB},
        {"orb without an amount: no roll", DROP_ORB, 0, 5, false, {{9, -1}}, DROP_ID_ORB},
        {"unowned ammunition: re-rolled", 5, 3, 0, false, {{10, 3}, {10, 1}}, ITEM_LIFE},
        {"kind out of range", 13, 1, 5, false, {}, NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_pickups();
        flag_words[1] = c.improved ? DROP_FW1_IMPROVED : 0;
        // Seeding comes last before the spawn, so that the first draw drop_spawn makes is the
        // first one in the list.
        seed_for(c.draws);
        drop_spawn(dropper, c.kind, c.amount, c.param, 200, 300, 40);
        const std::vector<Task*> p = pickups();
        if (c.id == NONE) {
            EXPECT_TRUE(p.empty());
        } else {
            ASSERT_FALSE(p.empty());
            // Only the first pickup is compared, since a coin drop may split into several.
            EXPECT_EQ(p[0]->ints[DROP_INT_ID], c.id);
        }
    }
}

TEST_F(DropsTest, AmmunitionFallsOnlyForAnOwnedSubWeapon)
{
    for (uint32_t seed = 0; seed < 400; seed++) {
        // Steps of 81 spread the 400 states from 0 to 32319, nearly the whole range that seed_for
        // searches. Other pickups may fall from these rolls; only id 109 is ruled out.
        rng_state = seed * 81;
        drop_spawn(dropper, 5, 3, 10, 200, 300, 40);
        for (Task* t : pickups())
            ASSERT_NE(t->ints[DROP_INT_ID], 109) << "seed " << seed * 81;
        clear_pickups();
    }
    // Owning item 10 is what lets kind 5 fall as its ammunition, id 109, with the amount given.
    own(10);
    drop_spawn(dropper, 5, 3, 10, 200, 300, 40);
    const std::vector<Task*> p = pickups();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->ints[DROP_INT_ID], 109);
    EXPECT_EQ(p[0]->ints[DROP_INT_AMOUNT], 3);
}

// Owning item 8 makes kind 3 fall as id 107, whose amount is kept, while life ignores its amount
// and counts as 1 even for -7. Improved drops triple the worth and stop at 127: 4 becomes 12, but
// 100 would be 300 and is held at 127. Without the flag, 300 wraps to 300 - 256 = 44.
TEST_F(DropsTest, LifeIsWorthOneAndImprovedAmountsTripleWithoutTurningNegative)
{
    own(8);
    const struct {
        int32_t kind, amount;
        bool improved;
        int32_t id, worth;
    } cases[] = {
        {DROP_LIFE, 5, false, ITEM_LIFE, 1},  {DROP_LIFE, 1, true, ITEM_LIFE, 3},
        {DROP_LIFE, -7, false, ITEM_LIFE, 1}, {3, 4, false, 107, 4},
        {3, 4, true, 107, 12},                {3, 100, true, 107, 127},
        {3, 300, false, 107, 44},  // the amount is a signed byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " amount " << c.amount);
        clear_pickups();
        flag_words[1] = c.improved ? DROP_FW1_IMPROVED : 0;
        drop_spawn(dropper, c.kind, c.amount, 0, 200, 300, 40);
        const std::vector<Task*> p = pickups();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0]->ints[DROP_INT_ID], c.id);
        EXPECT_EQ(p[0]->ints[DROP_INT_AMOUNT], c.worth);
        EXPECT_FLOAT_EQ(p[0]->floats[DROP_FLOAT_VY], -7.0f);
    }
}

TEST_F(DropsTest, OrbsTakeTheirValueFromTheParamOrExactlyFromThirtyOn)
{
    // Below 30 a second roll moves the value around the param: 10 becomes 9, 10 or 11 for rolls 0,
    // 4 and 6. From 30 on the param is the value, and a roll of -1 in the table marks that none is
    // set up.
    const struct {
        int32_t param;
        int roll;
        int32_t value;
    } cases[] = {{10, 0, 9}, {10, 4, 10}, {10, 6, 11}, {29, 5, 28}, {30, -1, 30}, {45, -1, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "param " << c.param << " roll " << c.roll);
        clear_pickups();
        // Keep roll, then the value roll below 30.
        if (c.param < 30)
            seed_for({{10, 3}, {9, c.roll}});
        else
            seed_for({{10, 8}});
        drop_spawn(dropper, DROP_ORB, 1, c.param, 200, 300, 40);
        const std::vector<Task*> p = pickups();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0]->ints[DROP_INT_AMOUNT], c.value);
        // The values tested lie well to either side of 20: 9 to 11 are small orbs, 28 to 45 large
        // ones. The width also moves the left edge, as the orb stays centred on 220: x is 204 for
        // a large orb and 214 for a small one.
        const bool large = c.value >= 20;
        EXPECT_EQ(p[0]->work[DROP_WORK_WIDTH], large ? 32 : 12);
        EXPECT_FLOAT_EQ(p[0]->x, 220.0f - (large ? 16.0f : 6.0f));
    }
}

TEST_F(DropsTest, ACoinBouncesBackFromTheRightScreenEdge)
{
    room.draw(full_row.c_str(), {}, 0, 40);
    Task* c = pickup(ITEM_COINS, 1, 40, 3, 630, 400);
    EXPECT_FLOAT_EQ(c->x, 620.0f) << "born inside the screen";
    float widest = c->x;
    bool reversed = false;
    // The loop ends in the very frame the speed turns negative, so c->x afterwards is the turning
    // point itself. The limit of 20 frames keeps a coin that never turns from hanging the test.
    for (int i = 0; i < 20 && !reversed; i++) {
        frame_step(1);
        widest = std::max(widest, c->x);
        reversed = c->floats[DROP_FLOAT_VX] < 0.0f;
    }
    EXPECT_TRUE(reversed);
    EXPECT_LE(widest, 630.0f) << "never past the edge";
    // The right edge is 640 and the coin is 10 wide, so its left side may reach 630.
    EXPECT_FLOAT_EQ(c->x, 630.0f) << "turned at the edge";
}

TEST_F(DropsTest, ACoinSlowsWhenItFallsIntoTheSecondWaterKind)
{
    // Cell value 16 fills rows 20 to 39, which puts the surface at y 200 and the bottom on the
    // floor at y 400. The coin starts well above it and so enters at speed.
    for (int r = 20; r < 40; r++)
        room.draw(std::string(64, 'w').c_str(), {{'w', 16}}, 0, r);
    room.draw(full_row.c_str(), {}, 0, 40);
    Task* c = pickup(ITEM_COINS, 1, 20, 3, 300, 120);
    ASSERT_EQ(c->work[DROP_WORK_WATER], 0);
    float vx = 0, vy = 0;
    while (c->work[DROP_WORK_WATER] == 0) {
        // Bounds the loop: a coin below the surface that is still not marked as wet fails here
        // instead of falling on forever.
        ASSERT_LT(c->y, 200.0f) << "never entered the water";
        // The speeds must be read before the step, because the frame that enters the water already
        // cuts them. The fall is predicted as that frame computes it: 0.61 of gravity first, held
        // to 8, and only then the factor for water.
        vx = c->floats[DROP_FLOAT_VX];
        vy = std::min(c->floats[DROP_FLOAT_VY] + 0.61f, 8.0f);
        frame_step(1);
    }
    EXPECT_EQ(c->work[DROP_WORK_WATER], 2);
    EXPECT_FLOAT_EQ(c->floats[DROP_FLOAT_VX], vx * 0.3f);
    EXPECT_FLOAT_EQ(c->floats[DROP_FLOAT_VY], vy * 0.1f);
    float fastest = 0;
    // Stops above y 390, where the coin would come to rest, so that landing plays no part in the
    // fastest fall measured.
    for (int i = 0; i < 40 && c->y < 380.0f; i++) {
        frame_step(1);
        fastest = std::max(fastest, c->floats[DROP_FLOAT_VY]);
    }
    EXPECT_FLOAT_EQ(fastest, 3.0f) << "the deep water's cap";
}

TEST_F(DropsTest, PickupsBlinkInTheirLastSixtyFramesAndVanishAfterThreeHundred)
{
    // A device, an open scene and a texture in slot 2 are set up so that the sprite's draw
    // commands can be recorded and counted.
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    gx_in_scene = 1;
    system_textures[2] = TextureRecord{gpu_create_texture(1024, 512, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 1024, 512};
    room.draw(full_row.c_str(), {}, 0, 40);
    Task* item = pickup(ITEM_LIFE, 1, 0, 0, 300, 400);
    const uint32_t serial = item->serial;
    int shown_early = 0, shown_late = 0;
    for (int frame = 1; frame <= 300; frame++) {
        // Cleared before each step, so the commands read below belong to this frame alone.
        gpu_recording_clear();
        frame_step(1);
        // A record can be reused once its task ends, so the serial, not the pointer, shows that
        // this is still the same pickup.
        ASSERT_EQ(item->serial, serial) << "frame " << frame;
        // The item is recognised among the recorded draws by the left texture coordinate of its
        // cell, 392.4 of 1024. However many commands match, a frame counts once.
        bool drawn = false;
        for (const GpuRecordedCommand& cmd : gpu_recorded_commands())
            drawn |= (cmd.op == GpuOp::draw_primitive || cmd.op == GpuOp::draw_indexed_primitive) &&
                     !cmd.vertices.empty() && std::fabs(cmd.vertices[0].u - 392.4f / 1024.0f) < 1e-5f;
        (frame <= 240 ? shown_early : shown_late) += drawn;
    }
    EXPECT_EQ(shown_early, 240);
    EXPECT_EQ(shown_late, 30) << "every other pair of frames";
    frame_step(1);
    EXPECT_NE(item->serial, serial) << "gone after 300 frames";
}

TEST_F(DropsTest, TouchingThePlayerCollectsWithAPopupAndTheOrbGivesExperience)
{
    room.draw(full_row.c_str(), {}, 0, 40);
    Task* p = spawn(300, 352);
    frame_step(2);
    pickup(ITEM_COINS, 10, 0, 0, 320, 400);
    frame_step(3);
    EXPECT_EQ(inv_count(ITEM_COINS), 10);
    EXPECT_TRUE(pickups().empty());

    player_exp = 0;
    // This orb is pushed with only its id and value; speed and rise, which pickup() also passes,
    // are left out.
    task_push_int(DROP_ID_ORB);
    task_push_int(7);
    // Placed relative to where the player is now, so the two overlap even if the earlier frames
    // moved the player.
    task_spawn_pos.x = p->base_x + 20;
    task_spawn_pos.y = p->base_y + 20;
    slot_spawn(dropper->list, drop_pickup_create);
    frame_step(2);
    EXPECT_EQ(player_exp, 7);
    EXPECT_TRUE(pickups().empty());
    // Counting only pop-ups for experience keeps the coins' own pop-up out of the result if it is
    // still on screen.
    int experience_popups = 0;
    for (int i = 0; i < task_capacity; i++)
        experience_popups += task_pool[i].active && task_pool[i].create_fn == inv_gain_popup_create &&
                             task_pool[i].ints[GAIN_POPUP_INT_ID] == ITEM_EXPERIENCE;
    EXPECT_EQ(experience_popups, 1);
}

// A pickup made in a record whose last task left other values behind shows its
// cell unturned, spins a coin from its first frame and pulses an orb from dark.
TEST_F(DropsTest, APickupInAReusedRecordStartsFromItsOwnValues)
{
    room.draw(full_row.c_str(), {}, 0, 40);
    struct Case {
        const char* what;
        int32_t id, amount;
    };
    for (const Case& c : {Case{"item", ITEM_LIFE, 1}, Case{"coin", ITEM_COINS, 5}, Case{"orb", DROP_ID_ORB, 3}}) {
        SCOPED_TRACE(c.what);
        // Affects only the next record handed out, so it must come directly before the pickup is
        // made.
        task_stale_next_record(7);
        Task* t = pickup(c.id, c.amount, 0, 0, 300, 300);
        EXPECT_EQ(t->orient, 0) << "drawn unturned";
        if (c.id == ITEM_COINS) {
            EXPECT_EQ(t->work[DROP_WORK_SPIN], 0) << "the first of its five frames";
        } else if (c.id == DROP_ID_ORB) {
            EXPECT_EQ(t->work[DROP_WORK_PULSE_DOWN], 0) << "brightening first";
        } else {
            EXPECT_EQ(t->floats[DROP_FLOAT_VX], 0.0f) << "an item has no sideways speed for its splash";
        }
        frame_step(1);
        task_kill_with_destroy(t);
    }
}

TEST_F(DropsTest, APickupBornInAWallWaitsUntilTheWallOpens)
{
    room.draw(full_row.c_str(), {}, 0, 40);
    // The block covers x 280 to 320 and y 170 to 200. An item 20 high standing on y 200 has its
    // top at 180 and so begins wholly inside it.
    room.draw("####\n####\n####", {}, 28, 17);
    Task* item = pickup(ITEM_LIFE, 1, 0, 0, 300, 200);
    ASSERT_EQ(item->work[DROP_WORK_STUCK], 1);
    frame_step(10);
    EXPECT_EQ(item->y, 180.0f) << "held in the wall";
    // Overwriting the same cells with empty ones opens the wall; nothing is done to the item
    // itself.
    room.draw("....\n....\n....", {}, 28, 17);
    frame_step(10);
    EXPECT_EQ(item->work[DROP_WORK_STUCK], 0);
    EXPECT_GT(item->y, 180.0f) << "falls once free";
}

TEST_F(DropsTest, AnItemRidesAMovingBoxAndTheArenaDrift)
{
    // A box 100 wide with its top at y 300, moving 3 pixels right every frame.
    static float box_x;
    // The lambdas below capture nothing and reach box_x only because it is static. A static is
    // initialised once, so the start value is assigned here for every run of the test.
    box_x = 250.0f;
    // The box is registered anew each frame, and box_x moves on only after that. The speed of 3
    // handed over equals the real step, so the item's motion can match the box's.
    task_create(1, [](Task* t) {
        t->update_fn = [](Task*) {
            coll_solidbox_begin_frame();
            coll_solidbox_add(box_x, 300.0f, 100.0f, 20.0f, 0.0f, 0.0f, 0.0f, nullptr, 3.0f, 0.0f, 0);
            box_x += 3.0f;
            return true;
        };
    });
    // Runs the box task once so that the box already exists when the item is placed on it.
    frame_step(1);
    Task* item = pickup(ITEM_LIFE, 1, 0, 0, 300, 300);
    frame_step(2);
    const float x = item->x;
    frame_step(10);
    // Ten frames at 3 pixels each. The height stays at the box top of 300 less the item's 20.
    EXPECT_FLOAT_EQ(item->x - x, 30.0f);
    EXPECT_FLOAT_EQ(item->y, 280.0f) << "still on the box";

    room.draw(full_row.c_str(), {}, 0, 40);
    Task* still = pickup(ITEM_LIFE, 1, 0, 0, 100, 400);
    frame_step(2);
    arena_drift = {1.5f, 0.0f};
    const float x2 = still->x;
    frame_step(4);
    EXPECT_FLOAT_EQ(still->x - x2, 6.0f);
    // The drift is a global, so it is cleared again to keep it from moving pickups in later tests.
    arena_drift = {};
}

// ---- item-gain pop-ups ----

struct GainPopupTest : DropsTest {
    Task* player = nullptr;

    // The pop-ups take their place from the player, so a bare task at a known point, 300 by 200,
    // is installed as player_task.
    void SetUp() override
    {
        DropsTest::SetUp();
        player = task_create(PLAYER_LIST, [](Task*) {});
        player->base_x = 300;
        player->base_y = 200;
        player_task = player;
    }

    static std::vector<Task*> popups()
    {
        std::vector<Task*> out;
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == inv_gain_popup_create)
                out.push_back(&task_pool[i]);
        std::sort(out.begin(), out.end(), [](Task* a, Task* b) { return a->serial < b->serial; });
        return out;
    }
};

TEST_F(GainPopupTest, AmountsShowOneToThreeDigits)
{
    // A digit d is drawn from column 508 + 10 * d, the highest place first: 42 gives 548 and 528,
    // and 150 gives 518, 558 and 508.
    const struct {
        int32_t amount;
        std::vector<int32_t> columns;
    } cases[] = {{7, {578}}, {42, {548, 528}}, {150, {518, 558, 508}}, {999, {598, 598, 598}},
                 {1500, {598, 598, 598}}};  // more than three places show the most they can
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        inv_gain_popup_spawn(0, ITEM_COINS, c.amount);
        // Pop-ups from earlier cases may still be live; the list is sorted by serial, so the last
        // one is the newest.
        Task* t = popups().back();
        // Each quad has four vertices and one quad is not a digit, so 12 vertices mean two digits.
        const int32_t places = t->work[GAIN_POPUP_WORK_VERTICES] / 4 - 1;
        EXPECT_EQ(std::vector<int32_t>(t->work, t->work + places), c.columns);
        EXPECT_FLOAT_EQ(t->floats[GAIN_POPUP_FLOAT_U], 480.0f);
    }
}

TEST_F(GainPopupTest, SuccessiveGainsStackTenPixelsHigherUnlessPopupsAreOff)
{
    own(8);
    inv_add(107, 5, 1);
    inv_add(107, 5, 1);
    std::vector<Task*> p = popups();
    ASSERT_EQ(p.size(), 2u);
    // The first pop-up stands at 188, 12 above the player's 200, and the second at 178.
    EXPECT_FLOAT_EQ(p[0]->y, 200.0f - 2.0f - 10.0f);
    EXPECT_FLOAT_EQ(p[1]->y - p[0]->y, -10.0f);
    EXPECT_FLOAT_EQ(p[0]->floats[GAIN_POPUP_FLOAT_U], 368.0f);

    flag_words[1] |= INV_FW1_NO_POPUP;
    inv_gain_popup_spawn(2, 107, 5);
    EXPECT_EQ(popups().size(), 2u);
}

TEST_F(GainPopupTest, APopupInAReusedRecordIsDrawnUnturned)
{
    task_stale_next_record(7, 80.0f, 0x6000);
    inv_gain_popup_spawn(0, ITEM_LIFE, 1);
    EXPECT_EQ(popups().back()->orient, 0);
}

TEST_F(GainPopupTest, APopupRisesSlowerEachFrameThenFadesOverFiftyOneFrames)
{
    inv_gain_popup_spawn(0, ITEM_LIFE, 1);
    Task* t = popups().back();
    const uint32_t serial = t->serial;
    const float y0 = t->y;
    frame_step(1);
    EXPECT_FLOAT_EQ(t->y, y0 - 3.0f);
    frame_step(1);
    EXPECT_FLOAT_EQ(t->y, y0 - 3.0f - 2.7f);
    int rising = 2;
    // Runs until the pop-up leaves its rising state, with a limit of 20 frames in case it never
    // does.
    while (t->state == 0 && rising < 20) {
        frame_step(1);
        rising++;
    }
    EXPECT_GE(rising, 10);
    EXPECT_LE(rising, 12);
    const float top = t->y;
    // The rise starts at 3 and loses 0.3 each frame, so ten steps add up to 0.3 * (10 + 9 + ... +
    // 1) = 16.5. The tolerance absorbs the rounding of repeated subtraction.
    EXPECT_NEAR(top, y0 - 16.5f, 0.01f) << "3 + 2.7 + ... + 0.3";
    frame_step(51);
    // After 51 frames the pop-up is fully transparent but its task still lives; it ends only in
    // the following frame.
    EXPECT_EQ(t->serial, serial);
    EXPECT_EQ(t->sprite.corner_colours[0][3], 0);
    EXPECT_EQ(t->y, top);
    frame_step(1);
    EXPECT_NE(t->serial, serial) << "ends once transparent";
}

}  // namespace
