// The guardian-room gates on the object bench: the seen mark written at first
// sight, the wait for item 19, the strike by the probe, the fade into the room,
// the fade-out when the conditions fail, the entry gates and the shared music.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/bossroom.h"
#include "player/player.h"
#include "player/player_action.h"
#include "support/object_bench.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/world.h"

namespace {

// A field gate writes the seen flag with its first action and the entered flag with its second; an
// entry gate has the entered flag as its sole action. Both stay while the open flag is 0, so
// setting it to 1 makes their conditions fail.
constexpr uint16_t FLAG_SEEN = 600, FLAG_ENTERED = 601, FLAG_OPEN = 602;
constexpr float GATE_X = 300.0f, GATE_Y = 340.0f;

struct GuardianGateTest : ObjectBenchTest {
    Task* player = nullptr;
    // Goes up with each swing, so two swings in one test count as separate attacks.
    int32_t next_attack = 100;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        // A global that outlives a test; -1 is none of the rooms used here, so a later value
        // proves that a gate wrote it.
        bossroom_slot = -1;
        // Standing just left of the gate, its weapon box reaching over the gate.
        player = bench.player(GATE_X - 30.0f, GATE_Y - 8.0f);
        // The gate answers the probe just when the player stands, so a test that wants it opened
        // relies on this state.
        player->state = PLAYER_GROUND;
    }

    // The room number is the value expected in bossroom_slot once the gate has done its work.
    Task* field_gate(uint16_t type, int32_t room = 4)
    {
        return bench.place({.type = type,
                            .params = {room},
                            .conds = {{FLAG_OPEN, FLAG_OP_EQ, 0}},
                            .actions = {{FLAG_SEEN, FLAG_OP_SET, 1}, {FLAG_ENTERED, FLAG_OP_SET, 1}},
                            .x = GATE_X,
                            .y = GATE_Y});
    }
    Task* entry_gate(uint16_t type)
    {
        return bench.place({.type = type,
                            .params = {0, 0},
                            .conds = {{FLAG_OPEN, FLAG_OP_EQ, 0}},
                            .actions = {{FLAG_ENTERED, FLAG_OP_SET, 1}},
                            .x = GATE_X,
                            .y = GATE_Y});
    }
    // One frame of a weapon swing over the gate carrying the attribute.
    void swing(int32_t attribute)
    {
        // The box exists for a single frame. Callers step once more before they expect the gate to
        // have changed state.
        bench.player_boxes = {{HITBOX_PLAYER_ATTACK, 20.0f, 0.0f, 60.0f, 48.0f, 1, next_attack++, attribute}};
        bench.step();
        bench.player_boxes.clear();
    }
    // Frames until the gate has handed the player to the guardian room.
    int frames_to_room(Task* gate) { return bench.frames_until_end(gate, 400); }
    // Looks through everything recorded since the sounds were last cleared. The kind is compared
    // too, because a sound effect may carry the same number as a track.
    bool requested(int track, int mode) const
    {
        for (const BenchSound& s : bench.sounds)
            if (s.kind == BenchSound::music && s.id == track && s.mode == mode)
                return true;
        return false;
    }
};

TEST_F(GuardianGateTest, FirstSightWritesTheSeenMarkAndRingsInComingBackShowsNoRing)
{
    Task* gate = field_gate(201);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->state, GIM_GUARD_GATE_FIRST_SIGHT);
    EXPECT_EQ(game_flags[FLAG_SEEN], 1) << "written at creation";
    bench.step();
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{115});
    EXPECT_EQ(ObjectBench::count_made_by(fx_effect_sprite_create), 1);
    EXPECT_EQ(ObjectBench::count_made_by(fx_quad_effect_create), 1);
    int frames = 0;
    // The limit of 200 keeps a gate that never settles from hanging the test; the state check
    // after the loop then reports it.
    while (gate->state != GIM_GUARD_GATE_WAITING && frames < 200) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(gate->state, GIM_GUARD_GATE_WAITING);
    EXPECT_EQ(gate->floats[0], 40.0f) << "the ring's core has shrunk to the gate";
    EXPECT_EQ(game_flags[FLAG_ENTERED], 0);

    // The room again: the gate waits at once, and with item 19 is ready at once.
    bench.stop();
    ASSERT_TRUE(bench.start());
    // Set before the gate is placed, since creation decides from this flag between first sight and
    // waiting.
    game_flags[FLAG_SEEN] = 1;
    player = bench.player(GATE_X - 30.0f, GATE_Y - 8.0f);
    EXPECT_EQ(field_gate(201)->state, GIM_GUARD_GATE_WAITING);
    // The item is likewise read at creation: the gate placed before this line starts waiting, the
    // one placed after it starts ready.
    bench.own(GIM_GATE_ITEM);
    EXPECT_EQ(field_gate(201)->state, GIM_GUARD_GATE_READY);
    bench.step();
    EXPECT_TRUE(bench.sound_ids().empty()) << "no ring";
}

TEST_F(GuardianGateTest, AWaitingGateTurnsReadyWithItem19AndOnlyTheSecondKindSwitchesTheMusic)
{
    game_flags[FLAG_SEEN] = 1;
    // Both types run on one bench, so each round has to leave it as it found it: sounds cleared,
    // item taken back, gate killed.
    for (uint16_t type : {201, 46}) {
        SCOPED_TRACE(type);
        bench.sounds.clear();
        Task* gate = field_gate(type);
        bench.step(3);
        EXPECT_EQ(gate->state, GIM_GUARD_GATE_WAITING);
        bench.own(GIM_GATE_ITEM);
        bench.step();
        EXPECT_EQ(gate->state, GIM_GUARD_GATE_READY);
        EXPECT_EQ(requested(GIM_GATE_MUSIC, BGM_MODE_PLAY), type == 46);
        EXPECT_EQ(gate->work[GIM_GATE_WORK_MUSIC_ON], type == 46 ? 1 : 0);
        // With the item still owned, the next gate would be ready from creation and its wait could
        // not be observed.
        bench.own(GIM_GATE_ITEM, 0);
        task_kill(gate);
    }
}

TEST_F(GuardianGateTest, OnlyTheProbeOfAStandingPlayerOpensAReadyGate)
{
    game_flags[FLAG_SEEN] = 1;
    const struct {
        int32_t attribute;
        int32_t player_state;
        bool opens;
        std::vector<int> sounds;
    } cases[] = {
        {int32_t(GIM_GATE_PROBE_BIT), PLAYER_GROUND, true, {14}},
        {int32_t(GIM_GATE_PROBE_BIT), PLAYER_AIR, false, {}},
        {BENCH_ATTR_MAIN_WEAPON, PLAYER_GROUND, false, {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        bench.stop();
        ASSERT_TRUE(bench.start());
        game_flags[FLAG_SEEN] = 1;
        player = bench.player(GATE_X - 30.0f, GATE_Y - 8.0f);
        player->state = c.player_state;
        // Two items, so that the count after opening shows exactly one was spent: 2 becomes 1, and
        // a refused strike leaves 2.
        bench.own(GIM_GATE_ITEM, 2);
        Task* gate = field_gate(201);
        ASSERT_EQ(gate->state, GIM_GUARD_GATE_READY);
        bench.step();
        // Drops whatever was recorded while the gate settled; the comparison below is with the
        // complete list of sounds.
        bench.sounds.clear();
        swing(c.attribute);
        bench.step();
        EXPECT_EQ(gate->state, c.opens ? GIM_GUARD_GATE_OPENING : GIM_GUARD_GATE_READY);
        EXPECT_EQ(bench.sound_ids(), c.sounds);
        EXPECT_EQ(bench.counts[GIM_GATE_ITEM], c.opens ? 1 : 2);
        EXPECT_EQ(ObjectBench::count_made_by(player_action_create), c.opens ? 1 : 0);
    }
}

TEST_F(GuardianGateTest, AReadyGateDrawsItsPillarCoreAndGlowFromTheEffectSheet)
{
    game_flags[FLAG_SEEN] = 1;
    bench.own(GIM_GATE_ITEM);
    field_gate(201);
    bench.step();
    const std::vector<BenchDraw>& draws = bench.draws();
    ASSERT_EQ(draws.size(), 3u);
    // The draws come in the order pillar, core, glow, and the core alone uses blend 2.
    const int blends[3] = {4, 2, 4};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(draws[i].texture, "01effect.png");
        EXPECT_EQ(draws[i].blend, blends[i]) << i;
    }
    // The pillar of cell 1 stands 40 above the gate, 4 to its left.
    EXPECT_FLOAT_EQ(draws[0].quad(0)[0].x, GATE_X - 4.0f);
    EXPECT_FLOAT_EQ(draws[0].quad(0)[0].y, GATE_Y - 40.0f);
    // The glow's bottom rests on the gate's bottom.
    EXPECT_NEAR(draws[2].quad(0)[2].y, GATE_Y + 40.0f - 0.4f, 0.01f);
}

TEST_F(GuardianGateTest, AWaitingGateOffersNoTarget)
{
    game_flags[FLAG_SEEN] = 1;
    Task* gate = field_gate(201);
    bench.step();
    swing(GIM_GATE_PROBE_BIT);
    // The main weapon makes a ready gate sound, so silence here shows that a waiting gate is not
    // hit at all, rather than hit and refusing.
    swing(BENCH_ATTR_MAIN_WEAPON);
    EXPECT_EQ(gate->state, GIM_GUARD_GATE_WAITING);
    EXPECT_TRUE(bench.sound_ids().empty());
}

TEST_F(GuardianGateTest, TheStruckGateFadesToWhiteAndEntersItsRoomWithItsSecondAction)
{
    game_flags[FLAG_SEEN] = 1;
    bench.own(GIM_GATE_ITEM);
    // Type 46 is used because it has switched the gate music on by the time it is struck, which
    // gives the strike something to stop.
    Task* gate = field_gate(46, 3);
    bench.step();
    swing(GIM_GATE_PROBE_BIT);
    bench.step();
    EXPECT_TRUE(requested(0, BGM_MODE_STOP)) << "the music goes off at the strike";
    EXPECT_EQ(gate->work[GIM_GATE_WORK_MUSIC_ON], 0);
    // Counted before the run to the room, while the particles made by the strike are still alive.
    EXPECT_EQ(ObjectBench::count_made_by(gim_gate_particle_create), 8) << "the strike's sparks";
    const int frames = frames_to_room(gate);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(bossroom_slot, 3);
    EXPECT_EQ(game_flags[FLAG_ENTERED], 1);
    EXPECT_EQ(bossroom_exit_table[0], 0);
}

TEST_F(GuardianGateTest, FailingConditionsFadeTheGateOutAndEnterTheSameWay)
{
    game_flags[FLAG_SEEN] = 1;
    // Both resting states must react to failing conditions: without the item the gate is waiting,
    // with it the gate is ready.
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        bench.stop();
        ASSERT_TRUE(bench.start());
        player = bench.player(GATE_X - 30.0f, GATE_Y - 8.0f);
        game_flags[FLAG_SEEN] = 1;
        game_flags[FLAG_OPEN] = 0;
        game_flags[FLAG_ENTERED] = 0;
        bossroom_slot = -1;
        bench.own(GIM_GATE_ITEM, ready ? 1 : 0);
        Task* gate = field_gate(201, 5);
        // Gives the gate time to settle while its conditions still hold, so that the fade begins
        // with the flag change below.
        bench.step(20);
        // 255 in steps of 5, then the fade-away's last look.
        game_flags[FLAG_OPEN] = 1;
        // 255 / 5 = 51 frames of fading and one more to notice the end make 52. The state is
        // checked right there, so a different fade step breaks this test.
        bench.step(52);
        EXPECT_EQ(gate->state, GIM_GUARD_GATE_ENTERING);
        EXPECT_GT(frames_to_room(gate), 0);
        EXPECT_EQ(bossroom_slot, 5);
        EXPECT_EQ(game_flags[FLAG_ENTERED], 1);
    }
}

TEST_F(GuardianGateTest, EntryGatesAreReadyAtOnceAndLeadIntoRoomEight)
{
    for (uint16_t type : {202, 192}) {
        SCOPED_TRACE(type);
        bench.stop();
        ASSERT_TRUE(bench.start());
        player = bench.player(GATE_X - 30.0f, GATE_Y - 8.0f);
        game_flags[FLAG_ENTERED] = 0;
        Task* gate = entry_gate(type);
        // No item was given on this fresh bench: unlike the field gates, these do not wait for
        // item 19.
        EXPECT_EQ(gate->state, GIM_GUARD_GATE_READY);
        EXPECT_EQ(requested(GIM_GATE_MUSIC, BGM_MODE_PLAY), type == 192);
        bench.step();
        swing(GIM_GATE_PROBE_BIT);
        EXPECT_EQ(gate->state, GIM_GUARD_GATE_READY) << "the probe does not open it";
        swing(GIM_GATE_ENTRY_BIT);
        bench.step();
        EXPECT_EQ(gate->state, GIM_GUARD_GATE_OPENING);
        EXPECT_TRUE(flag_words[2] & GIM_GATE_FW2_ENTERING);
        // Compared with the whole mask, so every bit of it has to be set; the check above is met
        // by any one bit.
        EXPECT_EQ(flag_words[1] & GIM_GATE_FW1_ENTERING, GIM_GATE_FW1_ENTERING);
        EXPECT_NE(input_lock_task, nullptr);
        // The gate ends inside the loop, after which its pointer must not be read. The reference
        // is what tells whether it still lives, and it is asked again after each step before the
        // state is looked at.
        const TaskRef held(gate);
        for (int n = 0; n < 400 && held.alive(); n++) {
            bench.step();
            if (!held.alive())
                break;
            if (gate->state == GIM_GUARD_GATE_ENTERING && gate->work[0] == 13)
                EXPECT_EQ(gate->x, GATE_X);
        }
        EXPECT_FALSE(held.alive());
        // The room is a constant here and does not come from the placement, whose parameters are
        // both 0.
        EXPECT_EQ(bossroom_slot, GIM_GATE_ENTRY_ROOM);
        EXPECT_FLOAT_EQ(bossroom_entry_x, GATE_X + 10.0f);
        EXPECT_EQ(game_flags[FLAG_ENTERED], 1);
    }
}

TEST_F(GuardianGateTest, AGateGivesTheFieldMusicBackOnlyWhileInItsFieldAndTheEntryGatesAnywhere)
{
    game_flags[FLAG_SEEN] = 1;
    bench.own(GIM_GATE_ITEM);
    const struct {
        uint16_t type;
        bool left_field;
        bool gives_back;
    } cases[] = {{46, false, true}, {46, true, false}, {192, true, true}, {201, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Set before the gate is created, so that changing it to 1 later means the gate's field
        // has been left.
        cur_field = 0;
        Task* gate = c.type == 192 ? entry_gate(c.type) : field_gate(c.type);
        bench.step();
        // Copied out before the kill, because the task's work words are not to be read afterwards.
        const int32_t field_music = gate->work[GIM_GATE_WORK_FIELD_MUSIC];
        bench.sounds.clear();
        if (c.left_field)
            cur_field = 1;
        // No frame is stepped between this and the check, so the music has to be handed back
        // during the kill itself.
        task_kill_with_destroy(gate);
        EXPECT_EQ(bench.music_tracks(), c.gives_back ? std::vector<int>{field_music} : std::vector<int>{});
    }
    // The field number is a global, and the last rounds leave it changed for whatever runs next.
    cur_field = 0;
}

TEST_F(GuardianGateTest, TheLastGateOfAFamilyDecidesTheMusicForAll)
{
    game_flags[FLAG_SEEN] = 1;
    Task* first = field_gate(46);
    // Placed second on purpose: the variant is shared by the family and the later gate overwrites
    // it, so the 46 loses the music it would have played alone.
    field_gate(201);
    bench.sounds.clear();
    // Given after both gates exist, so that they turn ready during the step below, with the shared
    // variant already decided.
    bench.own(GIM_GATE_ITEM);
    bench.step();
    EXPECT_EQ(first->state, GIM_GUARD_GATE_READY);
    EXPECT_FALSE(requested(GIM_GATE_MUSIC, BGM_MODE_PLAY)) << "the 201 made the family silent";
    EXPECT_EQ(gate_music_variant, 0);
    gim_gate_new_game();
    EXPECT_EQ(entry_gate_music_variant, 0);
}

}  // namespace
