// The hazard that drains the player's life, its one rescue and the deaths it
// starts; the end sequences with their lengths, leading to a new game state and
// the game-over screen; freezing the player and its release; letting go of a
// hold; the sparkle.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "platform/gpu.h"
#include "player/equip.h"
#include "player/player.h"
#include "player/player_damage.h"
#include "player/player_end.h"
#include "player/player_hazard.h"
#include "player/player_pose.h"
#include "render/gx.h"
#include "render/texture.h"
#include "screens/gameover.h"
#include "support/frame_stepper.h"
#include "support/player_room.h"
#include "world/flags.h"
#include "player/progress.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// Sixty-four cells, the same width that flood() draws, so one string covers a whole room row.
const std::string full_row(64, '#');

// The tests build a small chain by hand and step it frame by frame. still_player() gives the
// hazard something to drain, hazard() and sequence() create the tasks with their arguments, and
// gameover() finds the screen at the end of the chain. A hazard that empties the life creates a
// sequence, and a sequence that runs out creates the game-over screen. Results are read from the
// task records and from globals such as flag_words and player_state, so table cases either rebuild
// the room with restart() or undo by hand what the last case set.
struct PlayerEndTest : PlayerRoomTest {
    Task* player = nullptr;

    // The base room must exist before the slot arrays are allocated. restart() calls this too, and
    // a failed ASSERT there leaves only this function, so the case that called it carries on.
    void SetUp() override
    {
        PlayerRoomTest::SetUp();
        ASSERT_TRUE(slot_alloc_arrays());
    }

    // A clean room for the next case of a table.
    void restart()
    {
        // The base TearDown is enough because this fixture has none of its own. The member player
        // still points at the old room's task afterwards, so a case must call still_player() again
        // before it reads player.
        PlayerRoomTest::TearDown();
        SetUp();
    }

    // A still stand-in for the player, its body centre at the screen point.
    Task* still_player(float cx, float cy)
    {
        // The create function is empty and sets no behaviour, so position and life change only
        // through the code under test.
        player = task_create(PLAYER_LIST, [](Task*) {});
        // The record holds a corner, not the centre. For the usual point (300, 200) this gives x =
        // 281 and y = 172.
        player->x = cx - 19.0f;
        player->y = cy - 28.0f;
        // The expected lives in the tables all count down from this 32.
        player->life = 32;
        // Both globals and the valid mark are set together, so code that reaches the player
        // through either one finds this same task.
        player_task = player_ref = player;
        player_ref_valid = 1;
        return player;
    }

    // Water of the code over the whole screen.
    void flood(uint8_t code)
    {
        for (int r = 0; r < 48; r++)
            room.draw(std::string(64, 'w').c_str(), {{'w', code}}, 0, r);
    }

    // Arguments are pushed before task_create, in the order period, kind, drain. Water hazards are
    // created here with drain 0 and still take 1 life at a time; the timed kind takes the drain
    // given.
    static Task* hazard(int32_t period, int32_t kind, int32_t drain = 0)
    {
        task_push_int(period);
        task_push_int(kind);
        task_push_int(drain);
        return task_create(16, player_hazard_create);
    }

    static Task* sequence(int32_t kind)
    {
        task_push_int(kind);
        return task_create(4, player_sequence_create);
    }

    // Null until the game-over screen has been created, which is how the tests tell the frame a
    // sequence ends.
    static Task* gameover() { return task_made_by(menu_gameover_create); }
};

TEST_F(PlayerEndTest, DrownHazardsDrainByTheirWaterAndItems)
{
    // The first drain comes on frame 1 and the next one a full period later. With period 32,
    // frames 1 and 33 drain, so 33 frames leave 30. With period 90, frame 1 alone drains within 90
    // frames and leaves 31.
    const struct {
        const char* what;
        uint8_t cell;
        int16_t item;  // owned
        int frames;
        int32_t life;  // from 32
        int32_t kind, period;  // afterwards
    } cases[] = {
        {"deep water drains every frame", 16, 0, 10, 22, HAZARD_DEEP_WATER, 1},
        {"item 64 slows it to one in 90", 16, 64, 90, 31, HAZARD_DEEP_GUARDED, 90},
        {"...the next comes at frame 91", 16, 64, 91, 30, HAZARD_DEEP_GUARDED, 90},
        {"shallower water drains every 32", 5, 0, 33, 30, HAZARD_WATER, 32},
        {"item 64 does nothing in shallow water", 13, 64, 32, 31, HAZARD_WATER, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases)
            restart();
        flood(c.cell);
        if (c.item)
            own(c.item);
        still_player(300, 200);
        // Each case starts as plain deep water with period 1, so the kind and period read
        // afterwards show what the hazard chose from the cell and the owned item.
        Task* h = hazard(1, HAZARD_DEEP_WATER);
        EXPECT_TRUE(flag_words[0] & FW0_HAZARD_RUNS);
        frame_step(c.frames);
        EXPECT_EQ(player->life, c.life);
        EXPECT_EQ(h->ints[HAZARD_INT_KIND], c.kind);
        EXPECT_EQ(h->ints[HAZARD_INT_PERIOD], c.period);
        EXPECT_EQ(h->ints[HAZARD_INT_CELL], c.cell);
    }
}

TEST_F(PlayerEndTest, AGuardedHazardLosingItsItemDrainsEveryFrameAgain)
{
    flood(20);
    own(64);
    still_player(300, 200);
    Task* h = hazard(1, HAZARD_DEEP_WATER);
    frame_step(2);
    ASSERT_EQ(h->ints[HAZARD_INT_KIND], HAZARD_DEEP_GUARDED);
    // Two frames have cost 1 life, on frame 1, and the period is now 90. With the item gone the
    // hazard must drop that long wait at once: the next five frames each drain, which leaves 26.
    counts[64] = 0;
    frame_step(5);
    EXPECT_EQ(h->ints[HAZARD_INT_KIND], HAZARD_DEEP_WATER);
    EXPECT_EQ(player->life, 32 - 1 - 5);
}

TEST_F(PlayerEndTest, AWaterHazardEndsWhenThePlayerLeavesTheWaterOrOwnsItsWard)
{
    const struct {
        uint8_t cell;
        int16_t item;
        bool ends;
    } cases[] = {{4, 0, true}, {32, 0, true}, {0, 0, true}, {5, 48, true}, {5, 0, false}, {31, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cell " << int(c.cell) << " item " << c.item);
        if (&c != cases)
            restart();
        flood(c.cell);
        if (c.item)
            own(c.item);
        still_player(300, 200);
        Task* h = hazard(32, HAZARD_WATER);
        // Task records are pooled and can be read after their task has ended, so the pointer alone
        // proves nothing. A changed serial shows that this task is gone.
        const uint32_t serial = h->serial;
        frame_step(1);
        EXPECT_EQ(h->serial != serial, c.ends);
        EXPECT_EQ((flag_words[0] & FW0_HAZARD_RUNS) == 0, c.ends) << "its bit goes with it";
    }
}

TEST_F(PlayerEndTest, TheRescueOfItems97And99SavesOnceAGame)
{
    flood(16);
    still_player(300, 200);
    ASSERT_TRUE(inv_equip(97));
    ASSERT_TRUE(inv_equip(99));
    // One life left makes the very first drain fatal, so the rescue has to act on frame 1.
    player->life = 1;
    Task* h = hazard(1, HAZARD_DEEP_WATER);
    const uint32_t serial = h->serial;
    frame_step(1);
    EXPECT_EQ(player->life, 32);
    EXPECT_TRUE(flag_words[3] & FW3_RESCUE_SPENT);
    EXPECT_EQ(h->serial, serial) << "the drain goes on";

    // The refill to 32 came on the first frame, and the hazard still takes 1 each frame.
    // Thirty-one more frames leave 1 life, and the frame after that kills with the rescue already
    // spent.
    frame_step(31);
    EXPECT_EQ(player->life, 1);
    EXPECT_EQ(tasks_made_by(player_sequence_create), 0);
    frame_step(1);
    EXPECT_EQ(player->life, 0) << "the second death is final";
    EXPECT_EQ(player->state, 1001);
    EXPECT_TRUE(flag_words[0] & FW0_DYING);
    EXPECT_NE(h->serial, serial);
    Task* s = task_made_by(player_sequence_create);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->list, 4);
    // The sequence follows the kind of the hazard that killed, here deep water.
    EXPECT_EQ(s->ints[SEQUENCE_INT_KIND], SEQUENCE_DROWN_DEEP);
}

TEST_F(PlayerEndTest, DeathsStartTheSequenceOfTheirHazard)
{
    const struct {
        uint8_t cell;
        int32_t kind, drain;
        int32_t sequence;
    } cases[] = {
        {5, HAZARD_WATER, 0, SEQUENCE_DROWN},
        {16, HAZARD_DEEP_WATER, 0, SEQUENCE_DROWN_DEEP},
        {0, HAZARD_TIMED, 40, SEQUENCE_DEATH},  // no water needed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        if (&c != cases)
            restart();
        flood(c.cell);
        still_player(300, 200);
        player->life = 1;
        Task* h = hazard(1, c.kind, c.drain);
        if (c.kind == HAZARD_TIMED) {
            // A timed hazard marks itself in word 1 and leaves the water bit in word 0 alone. The
            // comparison is with the whole mask, so every bit in it must be set.
            EXPECT_EQ(flag_words[1] & FW1_TIMED_DRAIN, FW1_TIMED_DRAIN);
            EXPECT_EQ(flag_words[0] & FW0_HAZARD_RUNS, 0u);
        }
        const uint32_t serial = h->serial;
        frame_step(1);
        EXPECT_NE(h->serial, serial);
        // Both marks are checked for every kind, since neither may outlive the hazard that set it.
        EXPECT_EQ(flag_words[0] & FW0_HAZARD_RUNS, 0u);
        EXPECT_EQ(flag_words[1] & FW1_TIMED_DRAIN, 0u);
        Task* s = task_made_by(player_sequence_create);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ints[SEQUENCE_INT_KIND], c.sequence);
    }
}

TEST_F(PlayerEndTest, ATimedDrainTakesItsAmountEachPeriod)
{
    still_player(300, 200);
    hazard(10, HAZARD_TIMED, 3);
    frame_step(21);
    EXPECT_EQ(player->life, 32 - 9) << "frames 1, 11 and 21";
}

TEST_F(PlayerEndTest, TheDeathSequenceLasts154FramesThenOpensTheGameOverScreen)
{
    still_player(300, 200);
    // These values are planted so that the new game has something to clear: an ordinary bit beside
    // the kept one, a bit in word 2, a game flag and an open input mask.
    flag_words[4] = FW4_RESTART_KEPT | 0x2;
    flag_words[2] = 0x10;
    game_flags[900] = 1;
    input_lock_mask = 0;
    Task* s = sequence(SEQUENCE_DEATH);
    EXPECT_EQ(player->anim_seq, POSE_DYING);
    // One frame short of the end the sequence stands in its last step with no screen yet. The
    // 154th frame finishes that step, removes the sequence and creates the screen, all within the
    // same frame.
    frame_step(153);
    ASSERT_EQ(gameover(), nullptr);
    EXPECT_EQ(s->state, 13);
    EXPECT_FALSE(flag_words[0] & FW0_SEQUENCE_ENDING) << "set as step 13 ends";
    frame_step(1);
    Task* g = gameover();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->list, 1);
    EXPECT_EQ(g->ints[0], 0);
    EXPECT_EQ(tasks_made_by(player_sequence_create), 0);
    EXPECT_EQ(flag_words[4], uint32_t(FW4_RESTART_KEPT)) << "only the kept bit survives the new game";
    EXPECT_EQ(flag_words[2], 0u);
    EXPECT_EQ(game_flags[900], 0);
    EXPECT_EQ(input_lock_mask, -1);
    ASSERT_NE(game_root_task, nullptr);
    EXPECT_TRUE(game_root_task->active);
}

// A sequence made in a record whose last task left its done mark and frame count
// set still plays from its first step.
TEST_F(PlayerEndTest, ASequenceInAReusedRecordStartsFromItsFirstStep)
{
    still_player(300, 200);
    for (int32_t kind : {SEQUENCE_DEATH, SEQUENCE_SINK_DOWN}) {
        SCOPED_TRACE(kind);
        task_stale_next_record(1000);
        Task* s = sequence(kind);
        frame_step(1);
        EXPECT_EQ(gameover(), nullptr) << "not done after one frame";
        EXPECT_EQ(s->work[SEQUENCE_WORK_FRAMES], 1) << "counted from 0";
        // The loop does not rebuild the room, so the sequence, the bits it set in word 4 and its
        // pause are cleared by hand before the next kind starts.
        task_kill(s);
        flag_words[4] = 0;
        task_pause_bits = 0;
    }
}

TEST_F(PlayerEndTest, AClearKeptBitStaysClearThroughTheRestart)
{
    Task* s = sequence(SEQUENCE_DEATH);
    // Written after the sequence is created, so it replaces whatever creation put in the word. Bit
    // 0x1 stands for ordinary state that must go.
    flag_words[4] = 0x1;
    // Setting the done mark by hand takes the sequence to its restart on the next frame, without
    // playing its steps.
    s->work[SEQUENCE_WORK_DONE] = 1;
    frame_step(1);
    ASSERT_NE(gameover(), nullptr);
    EXPECT_EQ(flag_words[4], 0u);
}

TEST_F(PlayerEndTest, DrowningSequencesStepThroughTheirPoseFramesThenWait)
{
    const struct {
        int32_t kind;
        uint16_t pose;
        int pose_frames;  // frames of the nine steps
    } cases[] = {{SEQUENCE_DROWN, 15, 5 * 7 + 25 + 30}, {SEQUENCE_DROWN_DEEP, 16, 5 * 8 + 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        if (&c != cases)
            restart();
        still_player(300, 200);
        Task* s = sequence(c.kind);
        EXPECT_EQ(player->anim_seq, c.pose);
        uint16_t highest = 0;
        for (int i = 0; i < c.pose_frames; i++) {
            frame_step(1);
            // The sequence task keeps its pose frame in its own anim_seq, apart from the player's.
            // Taking the maximum over all frames catches a step that runs past 8 even if the value
            // drops back later.
            highest = std::max(highest, s->anim_seq);
        }
        EXPECT_EQ(highest, 8) << "pose frames 0..8";
        EXPECT_EQ(s->ints[SEQUENCE_INT_KIND], SEQUENCE_FINAL_WAIT);
        EXPECT_NEAR(player_state.push_y, 0.35f * float(c.pose_frames), 0.01f) << "the player sinks";
        // The wait must pass 200, not just reach it, so the screen comes on the 201st frame.
        frame_step(200);
        EXPECT_EQ(gameover(), nullptr);
        frame_step(1);
        EXPECT_NE(gameover(), nullptr) << "once its counter passes 200";
    }
}

TEST_F(PlayerEndTest, SinkingSequencesPauseAtSixtyAndEndPast240)
{
    const struct {
        int32_t kind;
        uint32_t bits;
        float sink_x, sink_y;
    } cases[] = {{SEQUENCE_SINK_DOWN, FW4_SINKING_DOWN | FW4_SINKING, 0.0f, 44.0f},
                 {SEQUENCE_SINK_ASIDE, FW4_SINKING, 38.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        if (&c != cases)
            restart();
        still_player(300, 200);
        // Set to the opposite of what is expected, so that the 0 below proves that creating the
        // sequence changed it.
        input_lock_mask = -1;
        // A sideways sink must leave this 5 alone, while the downward one replaces it with 44.
        player_state.sink_y = 5.0f;
        sequence(c.kind);
        EXPECT_EQ(flag_words[4] & (FW4_SINKING_DOWN | FW4_SINKING), c.bits);
        EXPECT_EQ(input_lock_mask, 0);
        EXPECT_EQ(player_state.sink_pos_x, player->x);
        EXPECT_EQ(player->anim_seq, 18);
        // The pause starts on frame 60 exactly. Another 180 frames bring the count to 240, still
        // without a screen, and frame 241 ends the sequence.
        frame_step(59);
        EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
        frame_step(1);
        EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, TASK_PAUSE_TRANSITION);
        frame_step(180);
        EXPECT_EQ(gameover(), nullptr);
        EXPECT_EQ(player_state.sink_x, c.sink_x);
        EXPECT_EQ(player_state.sink_y, c.kind == SEQUENCE_SINK_DOWN ? c.sink_y : 5.0f);
        frame_step(1);
        EXPECT_NE(gameover(), nullptr);
        // The pause bits are global, so they are cleared here to keep a transition pause out of
        // the next case, which expects none during its first 59 frames.
        task_pause_bits = 0;
    }
}

TEST_F(PlayerEndTest, AFrozenPlayerGetsItsCallbacksBackOnceTheFlagClears)
{
    room.draw(full_row.c_str(), {}, 0, 40);
    Task* p = spawn(100, 200);
    frame_step(1);
    // Set first to show the difference between the two calls: player_freeze() drops this bit while
    // it sets the frozen one, and player_freeze_keep_flags() at the end leaves it set.
    flag_words[1] |= FW1_FREEZE_CLEARS;
    player_freeze();
    EXPECT_EQ(flag_words[1] & (FW1_FROZEN | FW1_FREEZE_CLEARS), uint32_t(FW1_FROZEN));
    EXPECT_EQ(p->draw_fn, obj_nop_callback);
    const float y = p->y;
    frame_step(5);
    EXPECT_EQ(p->y, y) << "no falling while frozen";
    EXPECT_EQ(p->update_fn, player_frozen_update);

    auto other_draw = [](Task*) {};
    p->draw_fn = other_draw;  // replaced while frozen: stays
    // Release needs no call. The frozen update sees the cleared bit on the next frame and puts the
    // callbacks back, but it keeps a draw function that is no longer the empty one.
    flag_words[1] &= ~FW1_FROZEN;
    frame_step(1);
    EXPECT_EQ(p->update_fn, player_update);
    EXPECT_EQ(p->after_hit_fn, player_after_hit);
    EXPECT_EQ(p->queue_draw_fn, player_queue_draw);
    EXPECT_EQ(p->post_update_fn, player_post_update);
    EXPECT_EQ(p->draw_fn, static_cast<TaskFn>(other_draw));
    frame_step(3);
    EXPECT_GT(p->y, y) << "falls again";

    flag_words[1] |= FW1_FREEZE_CLEARS;
    player_freeze_keep_flags();
    EXPECT_EQ(flag_words[1] & (FW1_FROZEN | FW1_FREEZE_CLEARS), uint32_t(FW1_FROZEN | FW1_FREEZE_CLEARS));
}

TEST_F(PlayerEndTest, ReleasingAHoldLetsGoOnlyFromAClingState)
{
    // Letting go moves the player 2 away from the held side, to the right from a left cling and to
    // the left from a right one. The last two states must come through with every field unchanged.
    const struct {
        int32_t state;
        float dx;
        int32_t after;
    } cases[] = {{PLAYER_CLING_LEFT, 2.0f, PLAYER_AIR}, {PLAYER_CLING_RIGHT, -2.0f, PLAYER_AIR},
                 {PLAYER_GROUND, 0.0f, PLAYER_GROUND}, {PLAYER_LADDER, 0.0f, PLAYER_LADDER}};
    still_player(300, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        player->state = c.state;
        player->floats[1] = -4.0f;
        player->anim_seq = POSE_CLING;
        player_state.move_dir = PLAYER_LEFT;
        const float x = player->x;
        player_release_hold();
        EXPECT_EQ(player->x - x, c.dx);
        EXPECT_EQ(player->state, c.after);
        const bool released = c.after == PLAYER_AIR;
        EXPECT_EQ(player->floats[1], released ? 0.0f : -4.0f);
        EXPECT_EQ(player->anim_seq, released ? POSE_AIR : POSE_CLING);
        EXPECT_EQ(player_state.move_dir, released ? PLAYER_NO_DIR : PLAYER_LEFT);
    }
}

TEST_F(PlayerEndTest, ASparkleSpinsAndFadesNearItsPoint)
{
    for (uint32_t seed : {1u, 77u, 3000u}) {
        SCOPED_TRACE(seed);
        // A fixed seed makes each run repeatable, while three of them vary the offset and the
        // fading speed.
        rng_state = seed;
        player_sparkle_spawn(200, 100);
        Task* s = task_made_by(player_sparkle_create);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->list, 6);
        // The bounds allow an offset from -4 to +3 around the point (200, 100) on each axis.
        EXPECT_GE(s->x, 196.0f);
        EXPECT_LE(s->x, 203.0f);
        EXPECT_GE(s->y, 96.0f);
        EXPECT_LE(s->y, 103.0f);
        const uint32_t serial = s->serial;
        int frames = 0;
        // The limit of 30 keeps a sparkle that never ends from hanging the test. The two bounds
        // below come from the fade: 255 / 29 rounds up to 9 frames and 255 / 15 is 17.
        while (s->serial == serial && frames < 30) {
            frame_step(1);
            frames++;
        }
        EXPECT_GE(frames, 9) << "at most 29 per frame from 255";
        EXPECT_LE(frames, 17) << "at least 15 per frame";
    }
}

TEST_F(PlayerEndTest, TheButtonPromptShowsTheHeldSystemActionWhileFlying)
{
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    gx_in_scene = 1;
    // The 512 x 512 size matters because the prompt's texture coordinates are divided by it.
    field_texture = TextureRecord{gpu_create_texture(512, 512, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 512, 512};
    still_player(300, 200);
    const int up = int(action_key_table[SYSTEM_UP]), down = int(action_key_table[SYSTEM_DOWN]);
    const struct {
        const char* what;
        int32_t state;
        bool up, down;
        uint32_t word0;
        float row;
    } cases[] = {
        {"up held", PLAYER_FLYING, true, false, 0, 212},   {"down held", PLAYER_FLYING, false, true, 0, 176},
        {"both held", PLAYER_FLYING, true, true, 0, 212},  {"nothing held", PLAYER_FLYING, false, false, 0, 140},
        {"not flying", PLAYER_GROUND, true, false, 0, 140}, {"actions off", PLAYER_FLYING, true, false, 0x4000, 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player->state = c.state;
        flag_words[0] = c.word0;
        // The key state is written straight into the table and no frame is run, so the prompt is
        // drawn from exactly these values.
        key_state_table.keys[0][up][KEY_HISTORY] = c.up ? 3 : 0;
        key_state_table.keys[0][down][KEY_HISTORY] = c.down ? 3 : 0;
        // Without this the draws of earlier cases would still be in the recording.
        gpu_recording_clear();
        player_draw_button_prompt(player);
        std::vector<GpuVertex> quad;
        for (const GpuRecordedCommand& cmd : gpu_recorded_commands())
            if (cmd.op == GpuOp::draw_primitive || cmd.op == GpuOp::draw_indexed_primitive)
                quad = cmd.vertices;
        ASSERT_EQ(quad.size(), 4u);
        // Sampling starts 0.4 texel inside the picture, so up held gives v = 212.4 / 512.
        EXPECT_FLOAT_EQ(quad[0].v, (c.row + 0.4f) / 512.0f);
        EXPECT_FLOAT_EQ(quad[0].u, (246.0f + 0.4f) / 512.0f);
        // Recorded vertices lie half a pixel up and to the left of the intended position, so 0.5
        // is added back before comparing.
        EXPECT_FLOAT_EQ(quad[0].x + 0.5f, player->x - 18.0f);
        EXPECT_FLOAT_EQ(quad[0].y + 0.5f, player->y + 26.0f);
        EXPECT_FLOAT_EQ(quad[2].x - quad[0].x, 72.0f);
        EXPECT_FLOAT_EQ(quad[2].y - quad[0].y, 36.0f);
    }
}

}  // namespace
