// The final guardian's controller: creation, the arena's walls and backdrop,
// the decision by the key items, the steps of the later states and the two
// closings, and the waits that a lost child must not hold for ever.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "events/popup.h"

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "gimmicks/sound_objects.h"
#include "guardians/bossroom.h"
#include "guardians/guardian8_fixture.h"
#include "input/bindings.h"
#include "player/player_action.h"
#include "render/fade.h"
#include "world/coll.h"
#include "world/solid.h"

namespace {

// Steps the controller task and reads what it leaves behind: its state, the sub-state in anim_seq,
// its work counters, the flag words and the tasks it has made on each list. Many tests put it
// straight into a late state with controller_in, then write the signal or frame counter that state
// waits for, so that no whole fight has to be played. The controller knows a child by pointer and
// serial together, so the tests that plant a carrier write both.
struct Guardian8ControllerTest : Guardian8Test {
    // The boxes the controller's post-update lays, in order.
    static std::vector<SolidBox> walls(Task* c)
    {
        coll_solidbox_begin_frame();
        // Boxes already laid are skipped by starting from the count before the call, so the result
        // holds just what the post-update adds.
        const int before = solidbox_counts[solidbox_index];
        c->post_update_fn(c);
        std::vector<SolidBox> out;
        for (int i = before; i < solidbox_counts[solidbox_index]; i++)
            out.push_back(solidbox_current[i]);
        return out;
    }
    static Task* child(Task* c) { return static_cast<Task*>(c->ptrs[GUARDIAN8_PTR_CHILD]); }
    static Task* action(Task* c) { return static_cast<Task*>(c->ptrs[GUARDIAN8_PTR_ACTION]); }
};

TEST_F(Guardian8ControllerTest, CreationHoldsTheArenaAndMakesTheScenery)
{
    // The flags start opposite to what is expected. Comparing the whole of word 2 with 0x4000 then
    // proves both that 0x80000 was cleared and that 0x4000 was set.
    flag_words[2] = 0x80000;
    flag_words[1] = 0x100;
    input_lock_mask = 0;
    Task* c = controller();
    EXPECT_EQ(c->depth, DEPTH_BASE - 10);
    EXPECT_FLOAT_EQ(c->z, float(DEPTH_BASE - 10));
    EXPECT_EQ(c->life, 1);
    EXPECT_EQ(c->work[GUARDIAN8_WORK_VOICE], -1);
    EXPECT_EQ(c->after_hit_fn, nullptr) << "never struck";
    EXPECT_EQ(flag_words[2], 0x4000u) << "dynamic-only terrain on, the overlay shown";
    EXPECT_EQ(flag_words[1] & 0x100u, 0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(made_on(guardian8_scenery_back_create, 4), 1);
    EXPECT_EQ(made_on(guardian8_scenery_mid_create, 5), 1);
    EXPECT_EQ(made_on(guardian8_scenery_front_create, 6), 1);

    // The door halves and the first form come with the first update, not with creation.
    bench.step();
    EXPECT_GE(c->state, GUARDIAN8_FIRST_FORM);
    EXPECT_EQ(made_on(guardian8_door_half_create, 16), 2);
    EXPECT_EQ(made_on(guardian8_first_form_create, 15), 1);
    EXPECT_EQ(c->ptrs[GUARDIAN8_PTR_LEFT], ObjectBench::made_by(guardian8_door_half_create)[0]);
}

TEST_F(Guardian8ControllerTest, TheGuardianMapsCellsAreNotFeltInTheArena)
{
    bench.show_room(R"(
################################
################################
)", {}, 0, 46);
    // The same point is probed before and after the controller is made, so the change can only
    // come from its creation.
    EXPECT_NE(coll_cell_at(300.0f, 465.0f), 0) << "the room's floor";
    controller();
    EXPECT_EQ(coll_cell_at(300.0f, 465.0f), 0) << "only the controller's boxes hold the player";
}

TEST_F(Guardian8ControllerTest, SideWallsStopTheSidewaysProbeOnlyBeforeStateFive)
{
    Task* c = controller();
    struct Case {
        int32_t state, side_kind;
    };
    // States 4 and 5 lie on either side of the change. Only the two side walls, laid first, go
    // from kind 11 to 0; the ceiling and floor are kind 0 throughout.
    for (const Case& k : {Case{0, 11}, Case{4, 11}, Case{5, 0}, Case{12, 0}}) {
        SCOPED_TRACE(k.state);
        c->state = k.state;
        const std::vector<SolidBox> b = walls(c);
        ASSERT_EQ(b.size(), 4u);
        // Each row is x, y, width, height. Together the boxes leave open the space from 29 to 610
        // across and from 40 to 440 down.
        const float want[4][4] = {{0, 40, 29, 400}, {610, 40, 30, 400}, {0, 0, 639, 40}, {0, 440, 639, 40}};
        for (int i = 0; i < 4; i++) {
            EXPECT_FLOAT_EQ(b[i].x, want[i][0]);
            EXPECT_FLOAT_EQ(b[i].y, want[i][1]);
            EXPECT_FLOAT_EQ(b[i].width, want[i][2]);
            EXPECT_FLOAT_EQ(b[i].height, want[i][3]);
            EXPECT_EQ(b[i].owner, c);
            EXPECT_EQ(b[i].kind, i < 2 ? k.side_kind : 0);
        }
    }
}

struct Guardian8DrawTest : Guardian8Test {
    // Set in the constructor, which gtest runs before SetUp, so the flag is already there when the
    // bench is prepared.
    Guardian8DrawTest() { device = true; }
};

TEST_F(Guardian8DrawTest, TheBackdropIsOneOpaqueBlackQuadOverTheScreen)
{
    controller_in(GUARDIAN8_DECISION);
    bench.step();
    const BenchDraw* black = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.stage == 3 && d.quad_count() == 1)
            black = &d;
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->blend, 2);
    const GpuVertex* q = black->quad(0);
    // Vertices 0 and 2 are opposite corners, so checking these two is enough to give the quad's
    // extent.
    EXPECT_FLOAT_EQ(q[0].x, 0.0f);
    EXPECT_FLOAT_EQ(q[2].x, 640.0f);
    EXPECT_FLOAT_EQ(q[2].y, 480.0f);
    EXPECT_EQ(q[0].colour, 0xFF000000u);
}

// The decision after the first form's defeat, by the items held.
struct ItemsCase {
    std::vector<int> items;
    int figures;      // spirit figures shown
    bool goes_on;     // the second form comes
};

TEST_F(Guardian8ControllerTest, TheKeyItemsDecideWhetherTheFightGoesOn)
{
    // Item 77 alone shows one figure and still ends the fight. Item 83 adds the second figure and
    // the second form beside 77, but adds nothing beside 79.
    const ItemsCase cases[] = {
        {{}, 0, false},
        {{78}, 1, false},
        {{79, 83}, 1, false},
        {{77}, 1, false},
        {{77, 83}, 2, true},
    };
    for (const ItemsCase& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.items));
        // The counts carry over from the case before, including the item 29 it was given, so each
        // case starts from an empty inventory.
        for (int i = 0; i < INV_ITEM_COUNT; i++)
            bench.counts[i] = 0;
        for (int item : k.items)
            bench.own(item);
        Task* c = controller_in(GUARDIAN8_DECISION);
        std::set<int32_t> figures;
        bool second_form = false;
        int frames = 0;
        // The frame limit keeps a controller stuck in the decision from hanging the test; the
        // state checks below then fail instead.
        while (c->active && c->state == GUARDIAN8_DECISION && frames < 1500) {
            bench.step();
            frames++;
            const int32_t stands_for = c->work[GUARDIAN8_WORK_CHILD_SUB];
            // A figure stays for many frames, so its serial goes into a set and is counted once
            // however often it is seen.
            if (stands_for == GUARDIAN8_SUB_FIGURE_SHOWN || stands_for == GUARDIAN8_SUB_FIGURES_DONE)
                figures.insert(c->work[GUARDIAN8_WORK_CHILD_SERIAL]);
            second_form = second_form || stands_for == GUARDIAN8_SUB_SECOND_FORM;
            if (frames == 60)
                EXPECT_EQ(ObjectBench::count_made_by(guardian8_spirit_create), 0) << "the items are read on frame 61";
        }
        EXPECT_EQ(int(figures.size()), k.figures);
        EXPECT_EQ(second_form, k.goes_on);
        EXPECT_EQ(bench.counts[29], k.figures > 0 ? 1 : 0) << "item 29 once on either branch";
        if (k.goes_on) {
            EXPECT_EQ(c->state, GUARDIAN8_TRANSFORM);
            Task* carrier = static_cast<Task*>(c->ptrs[GUARDIAN8_PTR_CARRIER]);
            ASSERT_NE(carrier, nullptr);
            EXPECT_EQ(carrier->create_fn, guardian8_player_carrier_create);
            EXPECT_FLOAT_EQ(carrier->y, 310.0f);
        } else {
            // No first form made: the one the controller waits for counts as
            // having given its signal, and the fight ends unbeaten.
            EXPECT_EQ(c->state, GUARDIAN8_UNBEATEN);
            bench.step();
            EXPECT_FALSE(c->active);
            EXPECT_EQ(c->life, 1);
        }
        bench.step(2);
    }
}

TEST_F(Guardian8ControllerTest, TheFigureKindFollowsTheFirstItemHeld)
{
    struct Case {
        std::vector<int> items;
        int32_t kind;
    };
    // The lowest item wins: 77 gives kind 0 even with 78 and 79 held, and 78 gives kind 1 over 79.
    for (const Case& k : {Case{{77, 78, 79}, 0}, Case{{78, 79}, 1}, Case{{79}, 2}}) {
        for (int i = 0; i < INV_ITEM_COUNT; i++)
            bench.counts[i] = 0;
        for (int item : k.items)
            bench.own(item);
        Task* c = controller_in(GUARDIAN8_DECISION);
        // With 60 frames already counted, the next step is frame 61, the one that reads the items.
        c->work[GUARDIAN8_WORK_FRAMES] = 60;
        bench.step();
        ASSERT_NE(child(c), nullptr);
        EXPECT_EQ(child(c)->ints[0], k.kind);
        EXPECT_EQ(child(c)->ints[1], 0);
        task_kill_with_destroy(c);
        bench.step(2);
    }
}

TEST_F(Guardian8ControllerTest, StateFiveStepsAreTwentyFramesApart)
{
    Task* c = controller_in(GUARDIAN8_SECOND_FORM);
    // Stands for the second form's own signal, as no such form is made here.
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    Task* old_carrier = bench.spawn(15, guardian8_player_carrier_create, {.ptrs = {c}, .y = 310.0f});
    c->ptrs[GUARDIAN8_PTR_CARRIER] = old_carrier;
    c->work[GUARDIAN8_WORK_CARRIER_SERIAL] = int32_t(old_carrier->serial);

    bench.step();
    EXPECT_EQ(made_on(guardian8_thunder_create, 16), 1);
    EXPECT_NE(flag_words[3] & 0x800u, 0u);
    EXPECT_EQ(heard(148), 1);
    Task* carrier = static_cast<Task*>(c->ptrs[GUARDIAN8_PTR_CARRIER]);
    ASSERT_NE(carrier, old_carrier);
    EXPECT_FLOAT_EQ(carrier->y, 280.0f);
    EXPECT_NE(old_carrier->state, 0) << "a carrier still held is let go first";

    // The step above was step 0, so 19 more reach step 19 and the single one after them is step
    // 20. The next 19 and 1 reach step 40 in the same way.
    bench.step(19);
    EXPECT_EQ(made_on(guardian8_light_swarm_create, 16), 0);
    bench.step();
    EXPECT_EQ(made_on(guardian8_light_swarm_create, 16), 1) << "step 20";
    bench.step(19);
    EXPECT_EQ(ObjectBench::count_made_by(guardian8_third_form_create), 0);
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 1) << "the signal stays set until step 40";
    bench.step();
    EXPECT_EQ(c->state, GUARDIAN8_THIRD_FORM);
    EXPECT_EQ(made_on(guardian8_third_form_create, 3), 1) << "40 frames after the signal";
}

TEST_F(Guardian8ControllerTest, StateEightMakesTheRingThenTheLastFormAndLetsGo)
{
    Task* c = controller_in(GUARDIAN8_RING);
    Task* carrier = bench.spawn(15, guardian8_player_carrier_create, {.ptrs = {c}, .y = 240.0f});
    c->ptrs[GUARDIAN8_PTR_CARRIER] = carrier;
    c->work[GUARDIAN8_WORK_CARRIER_SERIAL] = int32_t(carrier->serial);
    bench.step(80);
    EXPECT_EQ(ObjectBench::count_made_by(guardian8_ring_tunnel_create), 0);
    bench.step();
    EXPECT_EQ(made_on(guardian8_ring_tunnel_create, 3), 1);
    ASSERT_EQ(heard(10), 1);
    EXPECT_EQ(bench.sounds.back().priority, 20);
    EXPECT_FLOAT_EQ(bench.sounds.back().pitch, -200.0f);
    // The tunnel came on the 81st step. The last form follows 171 steps later, so 170 must still
    // show none.
    bench.step(170);
    EXPECT_EQ(ObjectBench::count_made_by(guardian8_last_form_create), 0);
    bench.step();
    EXPECT_EQ(made_on(guardian8_last_form_create, 10), 1);
    // The controller drops its pointer as it releases the carrier, which then slows down and ends
    // by itself over the next few frames.
    EXPECT_EQ(c->ptrs[GUARDIAN8_PTR_CARRIER], nullptr);
    EXPECT_NE(carrier->state, 0);
    EXPECT_EQ(made_on(guardian8_light_swarm_create, 16), 1);
    bench.step();
    EXPECT_EQ(c->state, GUARDIAN8_LAST_FORM);
}

TEST_F(Guardian8ControllerTest, TheClosingSceneWalksOffFadesAndWins)
{
    Task* c = controller_in(GUARDIAN8_LAST_FORM);
    c->work[GUARDIAN8_WORK_VOICE] = 3;
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    bench.step();
    // Creation sets life to 1 and the unbeaten endings leave it there; 0 marks a victory, and it
    // is set as soon as the signal is read.
    EXPECT_EQ(c->life, 0);
    EXPECT_EQ(c->state, GUARDIAN8_WALK_IN);
    ASSERT_NE(action(c), nullptr);
    EXPECT_EQ(action(c)->ints[0], 12);
    EXPECT_EQ(made_on(guardian8_reward_orb_create, 15), 1);

    // The test writes the action task's state itself, here and with 7 further down, to stand for
    // the progress the controller waits for.
    action(c)->state = 4;  // the player stands at its pose
    // The orb lands and gives its items; their pop-up, which holds play, is
    // taken away as soon as it shows.
    for (int n = 0; n < 1000 && c->state != GUARDIAN8_WALK_OFF; n++) {
        bench.step();
        for (Task* p : ObjectBench::made_by(popup_item_get_create))
            task_kill_with_destroy(p);
        task_pause_bits &= ~uint32_t(TASK_PAUSE_TRANSITION);
    }
    // The loop above also stops at its frame limit, so the state still has to be asserted.
    ASSERT_TRUE(run_to(c, GUARDIAN8_WALK_OFF, 1000)) << "the orb landed and signalled, the closing began";
    EXPECT_EQ(c->work[GUARDIAN8_WORK_VOICE], -1) << "the looping sound stopped in state 11";
    EXPECT_GE(action(c)->state, 5);
    EXPECT_EQ(ObjectBench::count_made_by(fade_shake_create), 1);
    const std::vector<Task*> sources = ObjectBench::made_by(gim_sound_source_create);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->list, 59);
    EXPECT_EQ(sources[0]->slot, nullptr) << "it plays on by itself";
    EXPECT_EQ(sources[0]->ints[1], 92);
    EXPECT_EQ(sources[0]->ints[3], 115);
    EXPECT_GE(heard(92), 1);

    action(c)->state = 7;
    bench.step();
    EXPECT_EQ(c->state, GUARDIAN8_CLOSING_FADE);
    // Taken before the controller ends, so that its pointers need not be read afterwards.
    Task* a = action(c);
    EXPECT_GT(bench.frames_until_end(c, 200), 0);
    EXPECT_EQ(c->life, 0) << "the victory exit";
    EXPECT_TRUE(!a->active || a->state == 9);
}

TEST_F(Guardian8ControllerTest, ATimedRunClosesWithTheCommonVictoryAt450Frames)
{
    // With this flag the same signal leads to the timed wait instead of the walk, and no reward
    // orb is made.
    flag_words[4] |= GUARDIAN8_FW4_TIMED;
    Task* c = controller_in(GUARDIAN8_LAST_FORM);
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    bench.step();
    EXPECT_EQ(c->state, GUARDIAN8_TIMED_WAIT);
    ASSERT_NE(action(c), nullptr);
    EXPECT_EQ(action(c)->ints[0], 4);
    EXPECT_EQ(bench.music_tracks(), std::vector<int>{9});
    for (const BenchSound& s : bench.sounds)
        if (s.kind == BenchSound::music)
            EXPECT_EQ(s.fade, 0) << "at once";
    EXPECT_EQ(ObjectBench::count_made_by(guardian8_reward_orb_create), 0);
    bench.step(450);
    // The wait still holds after 450 steps and gives way on the 451st.
    EXPECT_EQ(c->state, GUARDIAN8_TIMED_WAIT);
    bench.step();
    EXPECT_EQ(c->state, GUARDIAN8_TIMED_FADE);
    EXPECT_GT(bench.frames_until_end(c, 200), 0);
    EXPECT_EQ(c->life, 0);
}

TEST_F(Guardian8ControllerTest, AFirstFormThePoolCouldNotGiveEndsTheFightUnbeaten)
{
    Task* c = controller();
    // Filled after the controller has its own slot but before its first update, so it is the first
    // form that finds none.
    ObjectBench::fill_screen_slots();
    bossroom_guardian = c;
    EXPECT_EQ(bench.frames_until_end(c, 5), 2);
    EXPECT_EQ(c->life, 1);
    // The global outlives this test, so it must not go on pointing at the ended task.
    bossroom_guardian = nullptr;
}

TEST_F(Guardian8ControllerTest, LostChildrenCountAsHavingSignalled)
{
    // A second spirit figure the pool could not make stands for its sub-state 4:
    // the second form comes.
    bench.own(77);
    bench.own(83);
    Task* c = controller_in(GUARDIAN8_DECISION, GUARDIAN8_SUB_FIGURE_SHOWN);
    c->work[GUARDIAN8_WORK_FRAMES] = 60;
    ObjectBench::fill_screen_slots();
    bench.step();
    EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_WAIT);
    // Nothing signals between these two steps; the figure that was never made is itself taken as
    // done.
    bench.step();
    EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_FIGURES_DONE);

    // A third form gone without its signal moves state 6 on.
    c->state = GUARDIAN8_THIRD_FORM;
    // Pointer and serial are both cleared and the signal is left at 0, so only the missing child
    // can move the state on.
    c->ptrs[GUARDIAN8_PTR_CHILD] = nullptr;
    c->work[GUARDIAN8_WORK_CHILD_SERIAL] = 0;
    c->work[GUARDIAN8_WORK_SIGNAL] = 0;
    bench.step();
    EXPECT_EQ(c->state, GUARDIAN8_TENTACLES);
}

TEST_F(Guardian8ControllerTest, TheDestroyStopsTheLoopAndLeavesTheRoom)
{
    Task* c = controller_in(GUARDIAN8_RING, 1);
    bossroom_guardian = c;
    bossroom_slot = 8;
    // A voice, both flags and an open input mask are planted so that the destroy has something to
    // undo. Input ends at -1, every bit set, as after creation.
    c->work[GUARDIAN8_WORK_VOICE] = 2;
    flag_words[3] |= 0x800;
    flag_words[2] |= 0x80000;
    input_lock_mask = 0;
    task_kill_with_destroy(c);
    EXPECT_EQ(bossroom_slot, -1);
    EXPECT_EQ(flag_words[3] & 0x800u, 0u);
    EXPECT_EQ(flag_words[2] & 0x80000u, 0u);
    EXPECT_EQ(input_lock_mask, -1);
    bossroom_guardian = nullptr;
}

}  // namespace
