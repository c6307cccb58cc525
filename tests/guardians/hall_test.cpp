// The demo world's guardian hall: each gate leads into its own guardian room and
// hands the fight its values and its way back.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "data/mapfile.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/bossroom.h"
#include "support/demo/courtyard_ways.h"
#include "support/demo/crossroads.h"
#include "support/demo/gate_glow.h"
#include "support/demo/rosters.h"
#include "support/demo_game.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/inventory.h"
#include "render/fade.h"
#include "support/frame_stepper.h"
#include "support/guardian_fight.h"
#include "support/on_foot.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "support/text_writer.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

// The guardian-room controller while it waits to make the guardian, which it
// hands its ints 1..31 as the guardian's 0..30.
const Task* controller()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && (task_pool[i].create_fn == bossroom_controller_create ||
                                    task_pool[i].create_fn == bossroom_controller_create_silent))
            return &task_pool[i];
    return nullptr;
}

struct HallTest : DemoGameTest {};
struct HallEntryTest : GuardianFightTest {};

// Entered as a struck gate enters (its white fade, then the room), each gate
// hands the controller its own slot, its ints 1..31 reach the guardian as its
// 0..30, both halves of its exit table lead back beside it (the final
// guardian's first, for its victory, before the farewell door), and its seen and
// entered marks are set.
TEST_F(HallTest, EachHallGateLeadsIntoItsOwnGuardianRoom)
{
    for (int place = 0; place < 13; place++) {
        const int slot = demo_hall_slots[place];
        SCOPED_TRACE(slot);
        if (place > 0) {
            // A game of its own for each gate.
            TearDown();
            SetUp();
        }
        start(DEMO_HALL_FIELD, uint8_t(slot), 0, 320.0f, 380.0f);
        Task* gate = hall_gate();
        ASSERT_NE(gate, nullptr);
        const Placement& placed = msd_base_world.fields[DEMO_HALL_FIELD].rooms[slot].screens[0].placements[0];
        gate->state = GIM_GUARD_GATE_ENTERING;
        gate->work[0] = 0;
        for (int f = 0; f < 120 && bossroom_slot < 0; f++)
            frame_step();
        ASSERT_EQ(bossroom_slot, slot);
        EXPECT_EQ(game_flags[DEMO_HALL_SEEN_FLAG + place], 1);
        EXPECT_EQ(game_flags[DEMO_HALL_ENTERED_FLAG], 1);
        // Guardians 3's and 4's gates stand on a dais, and lead back onto it.
        const int32_t beside = demo_hall_return_tile(slot);
        const int32_t back[4] = {DEMO_HALL_FIELD, slot * 100, beside, 0};
        // The final guardian beaten leads out before the farewell door.
        const int32_t farewell[4] = {0, 0, DEMO_FAREWELL_TILE, 0};
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(bossroom_exit_table[i], slot == 8 && i < 4 ? farewell[i] : back[i % 4]) << i;
        // A stand-in leaves the room in the frame it is made, so what the guardian
        // is given is read from the controller; guardian 0 stays to show it arrive.
        const Task* c = controller();
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < 31; i++)
            EXPECT_EQ(c->ints[i + 1], placed.params[i + 1]) << i;
        if (slot == 0) {
            for (int f = 0; f < 200 && !bossroom_guardian; f++)
                frame_step();
            ASSERT_NE(bossroom_guardian, nullptr);
            for (int i = 0; i < 31; i++)
                EXPECT_EQ(bossroom_guardian->ints[i], placed.params[i + 1]) << i;
        }
    }
}

// Struck by a player with the probe, each gate of the hall and the courtyard's
// leads into a guardian room where nothing of its own screen or room still
// lives once the curtain has opened (the gate and its particles are gone by
// then).
TEST_F(HallEntryTest, EachGatesRoomOpensWithNothingOfItsScreenLeftBehind)
{
    struct Way {
        uint8_t field, room;
        int32_t slot;
        std::vector<uint16_t> flags;
    };
    std::vector<Way> ways;
    for (int place = 0; place < 13; place++)
        ways.push_back({DEMO_HALL_FIELD, uint8_t(demo_hall_slots[place]), demo_hall_slots[place], {}});
    ways.push_back({1, DEMO_GATE0_ROOM, 0, {DEMO_COURTYARD_ARMED_FLAG}});
    for (size_t i = 0; i < ways.size(); i++) {
        const Way& w = ways[i];
        SCOPED_TRACE(testing::Message() << "field " << int(w.field) << " room " << int(w.room));
        if (i > 0) {
            TearDown();
            SetUp();
        }
        ASSERT_TRUE(enter_by_gate(w.field, w.room, w.slot, WORLD_START_LIFE, w.flags));
        EXPECT_FALSE(before_strike.held.empty());
        for (int f = 0; f < 400 && bossroom_curtain_active; f++)
            frame_step();
        ASSERT_EQ(bossroom_curtain_active, 0);
        expect_nothing_left_behind(before_strike);
    }
}

// Guardians 0 to 7 show their name on the banner of their defeat, read from the
// banner's text at line 208 on: each has one.
TEST_F(HallTest, EveryGuardianWithABannerHasItsName)
{
    constexpr int32_t BANNER_TEXT = 4, FIRST_NAME = 208;
    for (bool japanese : {false, true}) {
        std::vector<uint16_t> image;
        TextTest::install(text_base_table, image, text_demo_entries(japanese));
        for (int32_t slot = 0; slot <= 7; slot++) {
            const TextLine* name = text_get_line(BANNER_TEXT, FIRST_NAME + slot);
            ASSERT_NE(name, nullptr) << slot;
            EXPECT_GT(name->glyph_count, 0) << "slot " << slot << (japanese ? ", Japanese" : "");
        }
        text_env_reset();
    }
}

struct HallOnFootTest : OnFootTest {
    // The probe on the sub-weapon button, pressed once; then a few frames.
    static void probe()
    {
        input_script_keys({ACTION_SUB_WEAPON});
        step();
        input_script_keys({});
        step(20);
    }
    // Play in hall room `room` with the player at (x, y) of the screen, one probe
    // on the sub-weapon button; the room's gate once it is ready, or null.
    Task* ready_gate(uint8_t room, float x, float y)
    {
        start(DEMO_HALL_FIELD, room, 0, x, y);
        task_run_first = task_pending_first = 0;
        task_run_end = task_pending_end = 26;
        if (!play_controls_create())
            return nullptr;
        inv_add(GIM_GATE_ITEM, 1, 0);
        equipment_table[EQUIP_SLOT_SUB_WEAPON] = GIM_GATE_ITEM;
        Task* gate = hall_gate();
        if (gate)
            run_until([&] { return gate->state == GIM_GUARD_GATE_READY; }, 400);
        return gate && gate->state == GIM_GUARD_GATE_READY ? gate : nullptr;
    }
};

// The probe strikes along the player's middle and the gate's target is a column
// in its middle, whichever way the player faces: at every gate of the hall a
// player where a guardian room's exit leaves it, a step beside the gate, strikes
// nothing; walked onto the gate, facing away from it or toward the room's far
// side, it strikes the gate.
TEST_F(HallOnFootTest, EveryGateOpensToTheProbeFromOnItFacingEitherWay)
{
    for (int place = 0; place < 13; place++) {
        const int slot = demo_hall_slots[place];
        SCOPED_TRACE(slot);
        if (place > 0) {
            TearDown();
            SetUp();
        }
        const int32_t beside = demo_hall_return_tile(slot);
        Task* gate = ready_gate(uint8_t(slot), float(beside / 100 * 20), float(beside % 100 * 20 - 8));
        ASSERT_NE(gate, nullptr);
        ASSERT_EQ(player_task->state, PLAYER_GROUND);

        // Beside it, facing it.
        hold({ACTION_RIGHT});
        hold({}, 10);
        probe();
        EXPECT_EQ(gate->state, GIM_GUARD_GATE_READY) << "struck from beside it";
        EXPECT_EQ(inv_counts[GIM_GATE_ITEM], 1);

        // On it, facing back the way it came (left) or on (right), by turns.
        walk_to(gate->x + 20.0f);
        const bool right = place % 2 == 1;
        hold({right ? ACTION_RIGHT : ACTION_LEFT});
        hold({}, 10);
        ASSERT_EQ(player_state.facing, right ? 1 : 0);
        ASSERT_EQ(player_task->state, PLAYER_GROUND);
        probe();
        EXPECT_NE(gate->state, GIM_GUARD_GATE_READY) << "not struck from on it, at x " << player_room_x();
        EXPECT_EQ(inv_counts[GIM_GATE_ITEM], 0);
    }
}

// A player stands where it sees the gate's glow lit: the probe opens the gate
// from every such place and from no other. The player's middle stands at each
// offset from the gate's middle, its glow at full size; the probe is pressed.
// Before, the glow was a round light as wide as the gate's whole glow, lit 9 to
// 20 pixels off the middle, where the probe reaches past the gate's target.
TEST_F(HallOnFootTest, AGateOpensFromWhereItsGlowIsLitAndNowhereElse)
{
    std::vector<uint8_t> sheet(size_t(DEMO_SYSTEM_SHEET_W) * size_t(DEMO_GATE_GLOW_Y + DEMO_GATE_GLOW_H) * 4, 0);
    demo_paint_gate_glow(sheet, DEMO_SYSTEM_SHEET_W);
    // The glow stands centred over the gate: its column under a middle `off`
    // pixels right of the gate's middle, and how brightly it shows there.
    auto lit = [&](float off) {
        const int c = int(std::floor(off + float(DEMO_GATE_GLOW_W) / 2.0f));
        int most = 0;
        for (int y = 0; c >= 0 && c < DEMO_GATE_GLOW_W && y < DEMO_GATE_GLOW_H; y++)
            most = std::max<int>(most, sheet[(size_t(DEMO_GATE_GLOW_Y + y) * DEMO_SYSTEM_SHEET_W +
                                              size_t(DEMO_GATE_GLOW_X + c)) * 4 + 3]);
        return most >= 64;
    };
    // A game for the first place and again after each place the gate opened from.
    const float offsets[] = {-18.0f, -15.0f, -9.5f, 8.5f, 15.0f, 18.0f, -8.5f, 0.0f, 7.5f};
    bool fresh = true;
    Task* gate = nullptr;
    for (float off : offsets) {
        SCOPED_TRACE(testing::Message() << "middle " << off << " px right of the gate's");
        if (fresh) {
            if (gate) {
                TearDown();
                SetUp();
            }
            constexpr uint8_t ROOM = 1;
            gate = ready_gate(ROOM, float(DEMO_HALL_GATE_X) + off, float(DEMO_HALL_GATE_Y) - 8.0f);
            ASSERT_NE(gate, nullptr);
        } else {
            // Stepped over to the next place on the gate's one-screen floor.
            player_task->x = player_task->base_x = gate->x + off;
            step(5);
        }
        ASSERT_EQ(player_task->state, PLAYER_GROUND);
        ASSERT_FLOAT_EQ(player_task->x + 20.0f - (gate->x + 20.0f), off) << "stands where it was put";
        probe();
        fresh = gate->state != GIM_GUARD_GATE_READY;
        EXPECT_EQ(fresh, lit(off)) << "lit there: " << lit(off);
    }
}

}  // namespace
