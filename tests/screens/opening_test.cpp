// The opening demo on the demo world, with the demo's animations and texts put in
// place in memory and the line of numbers chosen per test: the zoom, the figure's
// fade and walk with its fixed cells, the message window's arguments, the wait
// and the fade, the start of play, numbers that are missing, no record for the
// window or the fade, and what its end frees.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "events/fieldctl.h"
#include "events/msgwin.h"
#include "player/game_start.h"
#include "player/player.h"
#include "quads.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/texture.h"
#include "screens/opening.h"
#include "support/demo_game.h"
#include "support/demo/opening.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "support/object_bench.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/world.h"

namespace {

// Runs the opening demo as a task on a recording graphics device and compares its state, floats
// and work fields with worked-out values. SetUp installs animations, textures and a default line
// of numbers; a test that wants other numbers calls numbers() before start_demo(), because
// creation already reads them. run_to() then carries the demo through zoom, figure fade, walk,
// wait and closing fade, while frame() followed by drawn() shows what a single frame drew.
// Companion tasks (message window, fade, field controller) are found by their creator through
// made_by().
constexpr float SHEET = 1024.0f;  // "00prof.png"

struct MusicRequest {
    int32_t track, mode, fade;
};
// Global because the tap is a plain function with no access to the fixture. SetUp empties it, so a
// test sees its own requests alone.
std::vector<MusicRequest> music;

void music_tap(int32_t track, int32_t mode, int32_t fade)
{
    music.push_back({track, mode, fade});
}

// Gives the first task found for the creator, or null when there is none, so one call tells
// whether a companion exists.
Task* made_by(TaskFn creator)
{
    const auto all = ObjectBench::made_by(creator);
    return all.empty() ? nullptr : all[0];
}

struct OpeningTest : DemoGameTest {
    std::vector<uint16_t> text_image;
    // Owned by the fixture: allocated in SetUp, where anim_sets is pointed at it, and deleted in
    // TearDown.
    AnimSet* sets = nullptr;
    // Not cleared when the demo ends. The record may then belong to another task, which is why
    // some loops compare create_fn as well as active.
    Task* demo = nullptr;

    void SetUp() override
    {
        DemoGameTest::SetUp();
        ASSERT_TRUE(gl_device_make_ready(640, 480, false));
        sets = new AnimSet[ANIM_BASE_SET_COUNT]();
        anim_file_reset();
        anim_sets = AnimSetTable{ANIM_BASE_SET_COUNT, sets};
        demo_opening_parse_sets(sets);
        system_textures[0] = TextureRecord{gpu_create_texture(1024, 1024, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED),
                                           1024, 1024};
        title_textures[2] = TextureRecord{gpu_create_texture(640, 480, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 640,
                                          480};
        music.clear();
        bgm_request_tap = music_tap;
        // The first number is the wait in frames, the second the length of the closing fade: 255 /
        // 4 = 63.75 alpha per frame. The rest go to the message window's arguments.
        numbers({5, 4, 60, 18, 2, 21, 18});
    }
    void TearDown() override
    {
        // Removed so that requests made after this test no longer land in the vector.
        bgm_request_tap = nullptr;
        anim_file_reset();
        delete[] sets;
        text_env_reset();
        DemoGameTest::TearDown();
    }
    // Text 4 line 268 of the demo's texts made of these numbers.
    void numbers(const std::vector<uint16_t>& values)
    {
        std::vector<TextCodes> texts = text_demo_entries(false);
        // All 285 lines are empty but two: 268 holds the numbers and 269 the text the window
        // shows. With no values 268 stays empty too, which is how a test makes every number
        // missing.
        std::vector<TextCodes> four(285);
        four[268] = values.empty() ? TextCodes{} : text_number_list(values);
        four[269] = text_ascii_codes("The opening.");
        texts[4] = text_join_lines(four);
        TextTest::install(text_base_table, text_image, texts);
    }
    void start_demo()
    {
        // Creation does work before the first frame: it requests the music, sets the fade step and
        // restores a kept random state. Numbers, flags and saved values must therefore be in place
        // before this call.
        demo = task_create(OPENING_LIST, demo_opening_create);
        ASSERT_NE(demo, nullptr);
    }
    // Frames until the demo reaches the state (at most 600).
    int run_to(int state)
    {
        // The count includes the frame on which the state is reached and is 0 if the demo is
        // already there. Giving up after 600 frames leaves another state, which the expectation
        // reports.
        int frames = 0;
        while (demo->active && demo->state != state && frames < 600) {
            frame_step();
            frames++;
        }
        EXPECT_EQ(demo->state, state);
        return frames;
    }
    AnimInstance* figure() const { return static_cast<AnimInstance*>(demo->ptrs[OPENING_PTR_FIGURE]); }
    // The quads of the last frame's draws, with their texel rectangles on a sheet
    // of the size given.
    static std::vector<std::vector<Quad>> drawn(float sheet_w, float sheet_h)
    {
        std::vector<std::vector<Quad>> out;
        // One entry per draw call in recorded order, so [0][0] is the first quad of the first
        // draw. The recording grows until it is cleared; step with frame() first to get one
        // frame's draws.
        for (const GpuRecordedCommand& c : gpu_recorded_commands())
            if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive)
                out.push_back(quads_of(c, sheet_w, sheet_h));
        return out;
    }
    void frame()
    {
        gpu_recording_clear();
        frame_step();
    }
};

TEST_F(OpeningTest, ThePictureZoomsInOverSixtyFramesAndTheWindowOpensOnTheSixtieth)
{
    start_demo();
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].track, 2);
    EXPECT_EQ(music[0].mode, 1);
    EXPECT_EQ(music[0].fade, 6);
    // Twenty-nine frames pass and the thirtieth is recorded, halfway through the zoom: the scale
    // is 0.3 + 30 * 0.011666667, about 0.65, and the alpha 30 * 255 / 60 = 127.5.
    for (int f = 0; f < 29; f++)
        frame_step();
    frame();
    float scale = 0.3f;
    // Summed step by step because the comparison is exact, and a single multiplication could round
    // to a different float.
    for (int f = 0; f < 30; f++)
        scale += 0.011666667f;
    EXPECT_EQ(demo->floats[OPENING_FLOAT_SCALE], scale);
    EXPECT_EQ(demo->floats[OPENING_FLOAT_PICTURE_ALPHA], 127.5f);
    auto draws = drawn(640.0f, 480.0f);
    ASSERT_FALSE(draws.empty());
    const Quad picture = draws[0][0];
    EXPECT_EQ(picture.alpha, 127);
    // At scale 0.65 the left edge is 320 - 280 * 0.65 = 138 and the width about 363.7. The margin
    // of 0.05 absorbs the rounding to tenths in quads_of().
    EXPECT_NEAR(picture.x, 320.0f - 280.0f * scale, 0.05f) << "zoomed about the screen's centre";
    EXPECT_NEAR(picture.w, 559.6f * scale, 0.05f);
    EXPECT_EQ(picture.tw, 560.0f);
    EXPECT_EQ(picture.th, 360.0f);
    EXPECT_EQ(made_by(msgwin_create), nullptr);

    // Frames 31 to 59, which leaves one frame of the zoom to go.
    for (int f = 31; f < 60; f++)
        frame_step();
    EXPECT_EQ(demo->state, OPENING_ZOOM);
    frame();
    EXPECT_EQ(demo->state, OPENING_FIGURE_IN);
    EXPECT_EQ(demo->floats[OPENING_FLOAT_SCALE], 1.0f);
    Task* window = made_by(msgwin_create);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->list, OPENING_LIST);
    const int32_t ints[8] = {640, 480, 4, 269, 18, 0, 0, 2};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(window->ints[i], ints[i]) << "int " << i;
    const float floats[4] = {60.0f, 18.0f, -48.0f, 21.0f};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(window->floats[i], floats[i]) << "float " << i;
    // The window points into the demo's own record, so it must not outlive the demo: that record
    // can be reused by another task.
    EXPECT_EQ(window->ptrs[MSGWIN_PTR_SIGNAL], &demo->work[OPENING_WORK_DONE]);
    draws = drawn(640.0f, 480.0f);
    EXPECT_EQ(draws[0][0].x, 40.0f);
    EXPECT_EQ(draws[0][0].y, 75.0f);
    EXPECT_EQ(draws[0][0].alpha, 255);
}

TEST_F(OpeningTest, TheFigureFadesInAndWalksTheKeysOfThePath)
{
    start_demo();
    run_to(OPENING_FIGURE_IN);
    // Steps of 51 are a fifth of 255. Four frames stay below full alpha; the fifth completes the
    // fade, starts the walk and shows the line at once.
    for (int alpha : {51, 102, 153, 204}) {
        frame_step();
        EXPECT_EQ(demo->floats[OPENING_FLOAT_FIGURE_ALPHA], float(alpha));
        EXPECT_EQ(demo->work[OPENING_WORK_LINE_SHOWN], 0);
    }
    frame_step();
    EXPECT_EQ(demo->state, OPENING_WALK);
    EXPECT_EQ(demo->work[OPENING_WORK_LINE_SHOWN], 1);
    // A path key is completed every 17 frames.
    for (int step = 1; step <= 3; step++) {
        // One frame short of a key leaves the step as it was and the next frame raises it, which
        // pins the key's length from both sides.
        for (int f = 0; f < DEMO_OPENING_KEY_FRAMES - 1; f++)
            frame_step();
        EXPECT_EQ(demo->work[OPENING_WORK_WALK_STEP], step - 1);
        frame_step();
        EXPECT_EQ(demo->work[OPENING_WORK_WALK_STEP], step);
    }
    // The loop above ended at step 3, so PATH_KEYS - 1 - 3 = PATH_KEYS - 4 keys are left to walk.
    const int walked = run_to(OPENING_WAIT);
    EXPECT_EQ(demo->work[OPENING_WORK_WALK_STEP], DEMO_OPENING_PATH_KEYS - 1);
    EXPECT_EQ(walked, (DEMO_OPENING_PATH_KEYS - 4) * DEMO_OPENING_KEY_FRAMES + 1) << "one frame on the last key";
    EXPECT_EQ(figure()->sequence, 3) << "the figure's end sequence";
}

TEST_F(OpeningTest, WalkStepsTenToThirteenShowTheFixedCellsAndStepTenHoldsTheFigure)
{
    start_demo();
    run_to(OPENING_WALK);
    // u and v are the cell's corner in texels of the 1024 sheet. Steps 9 and 14 are the neighbours
    // of the fixed range: their u, v and mirrored values are not compared, they just show that the
    // figure uses its own cell there.
    const struct {
        int step;
        float u, v;
        bool mirrored;
    } cells[] = {{9, 280, 240, false},  {10, 280, 192, false}, {11, 240, 192, false},
                 {12, 240, 0, true},    {13, 780, 352, true},  {14, 0, 0, false}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.step);
        // The table's steps must rise, since the walk moves forward and this loop can only wait
        // for a later step.
        while (demo->work[OPENING_WORK_WALK_STEP] < c.step)
            frame_step();
        std::vector<uint16_t> keys;
        // Five frames fit inside one key of 17, so the step stays the same during the check while
        // an animation that is not held has time to advance.
        for (int f = 0; f < 5; f++) {
            frame();
            keys.push_back(figure()->key);
        }
        const auto draws = drawn(SHEET, SHEET);
        ASSERT_GE(draws.size(), 3u) << "picture, line, figure";
        const Quad q = draws[2][0];
        if (c.step == 10) {
            EXPECT_EQ(figure()->sequence, 2);
            EXPECT_EQ(keys, std::vector<uint16_t>(5, 0)) << "held on the first key";
        }
        if (c.step >= 10 && c.step <= 13) {
            EXPECT_EQ(q.tx, c.u);
            EXPECT_EQ(q.ty, c.v);
            EXPECT_EQ(q.tw, 40.0f);
            EXPECT_EQ(q.th, 48.0f);
            EXPECT_EQ(q.mirrored, c.mirrored);
        } else {
            EXPECT_NE(q.ty, 192.0f) << "the figure's own cell";
            EXPECT_EQ(q.tw, 40.0f);
        }
        EXPECT_EQ(q.alpha, 255);
    }
}

TEST_F(OpeningTest, AfterTheWaitTheFadeRunsAndPlayStartsInTheCourtyard)
{
    // Set beforehand so that the check after the fade proves that starting play clears it.
    flag_words[0] |= OPENING_FW0_DYING;
    start_demo();
    run_to(OPENING_WAIT);
    for (int f = 0; f < 4; f++) {
        frame_step();
        EXPECT_EQ(demo->state, OPENING_WAIT) << f;
    }
    frame_step();
    EXPECT_EQ(demo->state, OPENING_FADE) << "after 5 frames";
    Task* fade = made_by(demo_opening_fade_create);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->list, OPENING_LIST);
    EXPECT_EQ(fade->floats[OPENING_FADE_FLOAT_STEP], 255.0f / 4.0f);
    EXPECT_EQ(fade->depth, -40);
    const float alpha_after_creation = fade->floats[OPENING_FADE_FLOAT_ALPHA];
    // The fade may or may not have updated in the frame that created it. A non-zero alpha means it
    // did, and that frame counts too: either way 4 * 63.75 = 255.
    int fade_frames = alpha_after_creation > 0.0f ? 1 : 0;
    while (fade->state != 1 && fade_frames < 10) {
        frame_step();
        fade_frames++;
    }
    EXPECT_EQ(fade_frames, 4);
    EXPECT_EQ(fade->floats[OPENING_FADE_FLOAT_ALPHA], 255.0f);
    Task* window = made_by(msgwin_create);
    ASSERT_NE(window, nullptr);

    // The demo sees the black, then starts play.
    for (int f = 0; f < 2 && demo->active && demo->create_fn == demo_opening_create; f++)
        frame_step();
    // The demo takes its fade and window with it when it hands over. These checks look tasks up by
    // creator, since demo may already point at a reused record.
    EXPECT_EQ(made_by(demo_opening_create), nullptr);
    EXPECT_EQ(made_by(demo_opening_fade_create), nullptr);
    EXPECT_EQ(made_by(msgwin_create), nullptr);
    Task* ctl = made_by(fieldctl_create);
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->list, FIELDCTL_TASK_LIST);
    EXPECT_LE(play_time_ms, 16) << "from 0";
    EXPECT_EQ(flag_words[0] & OPENING_FW0_DYING, 0u);
    ASSERT_NE(player_task, nullptr);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 1);
    EXPECT_EQ(player_task->life, WORLD_START_LIFE);
}

TEST_F(OpeningTest, MissingNumbersReadZero)
{
    for (const std::vector<uint16_t>& values : {std::vector<uint16_t>{}, std::vector<uint16_t>{7}}) {
        SCOPED_TRACE(values.size());
        numbers(values);
        start_demo();
        for (int n = 2; n <= 7; n++)
            EXPECT_EQ(demo_opening_param(demo, n), 0) << n;
        EXPECT_EQ(demo_opening_param(demo, 1), values.empty() ? 0 : 7);
        // A missing fade length of 0 gives the full step of 255, not a division by zero.
        EXPECT_EQ(demo->floats[OPENING_FLOAT_FADE_STEP], 255.0f) << "the fade in one frame";
        run_to(OPENING_FIGURE_IN);
        Task* window = made_by(msgwin_create);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->floats[0], 0.0f);
        EXPECT_EQ(window->floats[1], 0.0f);
        EXPECT_EQ(window->ints[MSGWIN_INT_SOUND], 0) << "sound 0 for every glyph";
        run_to(OPENING_WAIT);
        // With a wait of 7 the fade starts on the seventh frame and two more follow, 9 in all. A
        // wait of 0 still uses one frame, so 1 + 2 = 3.
        int frames = 0;
        while (demo->active && demo->create_fn == demo_opening_create && frames < 20) {
            frame_step();
            frames++;
        }
        // No wait: the fade starts with the wait's first frame; it is black on
        // its first, the demo sees it on the next and starts play on the one after.
        EXPECT_EQ(frames, values.empty() ? 3 : 9);
        EXPECT_NE(made_by(fieldctl_create), nullptr);
        // This pass has started play and changed the world, so the next one needs an empty task
        // pool and a new game.
        task_clear_all();
        world_reset();
        world_new_game();
    }
}

// All records taken but the ones the test leaves free.
struct PoolFiller {
    std::vector<Task*> fillers;
    void fill()
    {
        // Creates tasks until task_create returns null, and remembers them so that empty() frees
        // exactly these.
        while (Task* t = task_create(58, [](Task* t) { t->update_fn = [](Task*) { return true; }; }))
            fillers.push_back(t);
    }
    void empty()
    {
        for (Task* t : fillers)
            task_kill(t);
        fillers.clear();
    }
};

TEST_F(OpeningTest, WithoutARecordForItsWindowTheDemoGoesOnWithoutText)
{
    start_demo();
    // The window is due on the sixtieth frame, so the pool is full for that frame alone. Emptying
    // it straight afterwards leaves records for the closing fade and the tasks of play.
    for (int f = 0; f < 59; f++)
        frame_step();
    PoolFiller pool;
    pool.fill();
    frame_step();
    pool.empty();
    EXPECT_EQ(demo->state, OPENING_FIGURE_IN);
    EXPECT_EQ(demo->ptrs[OPENING_PTR_WINDOW], nullptr);
    EXPECT_EQ(made_by(msgwin_create), nullptr);
    // Arguments pushed for a creation that failed would reach the next task created, so the counts
    // must be back at 0.
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_float_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0);
    run_to(OPENING_WAIT);
    for (int f = 0; f < 20 && made_by(fieldctl_create) == nullptr; f++)
        frame_step();
    EXPECT_NE(made_by(fieldctl_create), nullptr);
}

TEST_F(OpeningTest, WithoutARecordForItsFadePlayStartsAtOnce)
{
    // A wait of 0 makes the fade due on the first frame after the wait begins, which is the one
    // frame stepped with a full pool.
    numbers({0, 4, 60, 18, 2, 21, 18});
    start_demo();
    run_to(OPENING_WAIT);
    PoolFiller pool;
    pool.fill();
    frame_step();
    pool.empty();
    EXPECT_EQ(made_by(demo_opening_create), nullptr);
    EXPECT_EQ(made_by(demo_opening_fade_create), nullptr);
    EXPECT_EQ(flag_words[0] & OPENING_FW0_DYING, 0u);
    EXPECT_EQ(cur_field, 1);
    // The controller could not be made either: the pool was full.
    EXPECT_EQ(task_int_args.count, 0);
}

TEST_F(OpeningTest, EndingTheDemoFreesItsAnimationsAndEndsItsCompanions)
{
    // Taken before the demo exists, so anything it allocates and fails to free shows as fewer free
    // bytes at the end.
    const uint32_t before = ObjectBench::heap_free_bytes(main_heap);
    start_demo();
    run_to(OPENING_WAIT);
    // The fade is made on the fifth frame and needs 4 to turn black, so after six both companions
    // are alive and play has not started.
    for (int f = 0; f < 6; f++)
        frame_step();
    ASSERT_NE(made_by(demo_opening_fade_create), nullptr);
    ASSERT_NE(made_by(msgwin_create), nullptr);
    task_kill_with_destroy(demo);
    EXPECT_EQ(made_by(demo_opening_fade_create), nullptr);
    EXPECT_EQ(made_by(msgwin_create), nullptr);
    EXPECT_EQ(ObjectBench::heap_free_bytes(main_heap), before);

    // A companion that has ended is not ended again in another task's record.
    start_demo();
    run_to(OPENING_FIGURE_IN);
    Task* window = made_by(msgwin_create);
    task_kill(window);
    // Takes over the record the window gave up, on the same list, so neither pointer nor list
    // tells the two apart. The demo has to check more than that before it ends a companion, or it
    // would end the stranger.
    Task* stranger = task_create(OPENING_LIST, [](Task*) {});
    ASSERT_EQ(stranger, window);
    task_kill_with_destroy(demo);
    EXPECT_TRUE(stranger->active);
}

TEST_F(OpeningTest, CreationPutsBackAKeptRandomStateAndLeavesKeptMusicAlone)
{
    // No frame is stepped here, so creation alone must restore the state and clear the mark. With
    // bit 0x100 set, the request for track 2 that the zoom test expects is not made.
    rng_saved_state = 1234;
    rng_saved = 1;
    flag_words[4] |= 0x100;
    start_demo();
    EXPECT_EQ(rng_state, 1234u);
    EXPECT_EQ(rng_saved, 0);
    EXPECT_TRUE(music.empty());
}

}  // namespace
