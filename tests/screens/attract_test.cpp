// The attract sequence on the object bench, with timeline and path texts of the
// tests' own and the music's state set by hand: layers on their keyframe paths,
// the timeline's one event per frame, the falling light, the release and the
// clearing, captions, the closing picture and the music's end, and the skip
// with exactly one title however it meets the sequence's own end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_env.h"
#include "platform/keys.h"
#include "render/fade.h"
#include "screens/attract.h"
#include "screens/title.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "support/text_writer.h"
#include "world/bg.h"
#include "world/tile_fixture.h"
#include "world/world.h"

namespace {

// The text table must reach the timeline's index; the path texts are written into the same vector
// at lower places.
constexpr int TEXT_COUNT = ATTRACT_TEXT_TIMELINE + 1;

TextCodes numbers(std::initializer_list<uint16_t> v)
{
    return text_number_list(std::vector<uint16_t>(v));
}

// A timeline event line: command, start ms, x, y.
TextCodes event(uint16_t command, int32_t ms, uint16_t x = 0, uint16_t y = 0)
{
    // A code has 16 bits, so 75000 ms would not fit in one; the time goes in as seconds and
    // remaining milliseconds. event(4, 100, 10, 20) gives 4, 0, 100, 10, 20.
    return numbers({command, uint16_t(ms / 1000), uint16_t(ms % 1000), x, y});
}

// A path keyframe: at ms, to (x, y).
TextCodes key(int32_t ms, int16_t x, int16_t y)
{
    // A negative place is stored as its 16-bit pattern, -30 as 65506, and has to be read back as
    // signed.
    return numbers({uint16_t(ms / 1000), uint16_t(ms % 1000), uint16_t(x), uint16_t(y)});
}

// A path's first line has the keyframe's four numbers with time 0, and gives the place where the
// layer begins.
TextCodes start(int16_t x, int16_t y)
{
    return numbers({0, 0, uint16_t(x), uint16_t(y)});
}

// The scene map, the rooms and the text image are members because globals point at them while a
// test runs. Tests change the texts first and then install them; controller() does the installing
// itself.
struct AttractTest : ObjectBenchTest {
    std::vector<TileRoom> rooms = std::vector<TileRoom>(10);
    std::vector<RoomMap> room_maps;
    FieldMap scenes[SCENE_MAP_COUNT] = {};
    std::vector<uint16_t> text_image;
    std::vector<TextCodes> texts = std::vector<TextCodes>(TEXT_COUNT);
    // Kept as a float so that the fractions of a frame add up; demo_scene_time gets the whole
    // milliseconds. Tests with a controller do not use it, since the controller keeps a clock of
    // its own.
    float clock = 0.0f;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        input_script_start();
        for (TileRoom& r : rooms) {
            r.add_layer(32, 24);
            for (int x = 0; x < 32; x++)
                r.set(0, 0, x, 12, tile_word(3, 1));
            r.finish();
            room_maps.push_back(r.room);
        }
        // The pointer is taken after the last push_back, because a growing vector moves its
        // elements.
        scenes[0].rooms = room_maps.data();
        scenes[0].room_count = int32_t(room_maps.size());
        scene_maps = scenes;
        // No tracks and none playing, so nothing waits for music to end. Tests about the music's
        // end set a count of 3 and track 0 themselves, and write -1 to end it.
        bgm_tracks.count = 0;
        bgm_current_track = -1;
    }
    void TearDown() override
    {
        // The music, text and sequence globals outlast the fixture, so they are put back before
        // the base class takes the bench down.
        bgm_tracks.count = 0;
        bgm_current_track = -1;
        text_env_reset();
        demo_attract_reset();
        ObjectBenchTest::TearDown();
    }
    void install() { TextTest::install(text_base_table, text_image, texts); }
    // Only the vector changes here; the sequence sees the new timeline after the next install().
    void timeline(const std::vector<TextCodes>& lines) { texts[ATTRACT_TEXT_TIMELINE] = text_join_lines(lines); }
    void path(int layer, const std::vector<TextCodes>& lines)
    {
        texts[ATTRACT_TEXT_PATH_FIRST + layer] = text_join_lines(lines);
    }
    // Installs before it creates, so the timeline and paths must be set before this call.
    Task* controller()
    {
        install();
        return bench.create(ATTRACT_LIST, demo_attract_create);
    }
    // One frame with the sequence's clock moved as its controller moves it, for
    // event tasks made without one.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            clock += 16.66666666f;
            // The time is written before the step, so that the tasks run with this frame's time.
            // Truncation matters to the expected numbers: 30 ticks add up to just under 500 and
            // give 499.
            demo_scene_time = int32_t(clock);
            bench.step();
        }
    }
    // A frame without keys, then one with a key down.
    void press()
    {
        // The empty frame makes the key that follows a new press even if it was held before. The
        // last call only sets the keys; the release is seen on the caller's next step.
        input_script_keys_down({});
        bench.step();
        input_script_keys_down({VK_RETURN});
        bench.step();
        input_script_keys_down({});
    }
    static BgCopy& copy(Task* layer)
    {
        // The lowest bit of newest picks one of the two copies. The result refers into the live
        // layer set, so a caller may hold it and watch the layer move, but only while the layer
        // task exists.
        BgLayer& l = static_cast<BgLayerSet*>(layer->ptrs[LAYER_PTR_SET])->layers[0];
        return l.copies[l.newest & 1];
    }
    static size_t count(TaskFn creator) { return ObjectBench::made_by(creator).size(); }
    static int attract_tasks()
    {
        // The title is left out of the sum, so 0 means that the sequence is gone whether or not a
        // title has followed.
        int n = 0;
        for (TaskFn f : {demo_attract_create, demo_attract_layer_create, demo_attract_light_create,
                         demo_attract_caption_create, demo_attract_picture_create, demo_attract_skip_create})
            n += int(ObjectBench::made_by(f).size());
        return n;
    }
};

// ---- layers ----

struct PathCase {
    // 0 moves the layer on both axes, 1 only across and 2 only down; a still axis keeps the path's
    // start value.
    int option;
    bool x_moves, y_moves;
};

TEST_F(AttractTest, LayersGlideOnTheirPathsAndTheOptionPicksTheAxes)
{
    // The second keyframe changes only y, back to the start's 20, so the two segments have
    // different speeds on both axes.
    texts[ATTRACT_TEXT_PATH_FIRST] = text_join_lines({start(10, 20), key(1000, 110, 220), key(2000, 110, 20)});
    install();
    for (const PathCase& c : {PathCase{0, true, true}, PathCase{1, true, false}, PathCase{2, false, true}}) {
        // Keyframe times are compared with the global scene time, so each option's layer needs it
        // back at 0.
        clock = 0.0f;
        demo_scene_time = 0;
        Task* l = bench.create(1, demo_attract_layer_create,
                               {.ints = {0, ATTRACT_TEXT_PATH_FIRST, c.option}, .floats = {-90.0f, 0.0f, 0.0f}});
        const BgCopy& at = copy(l);
        // The first segment's speed is set on the first frame (16 ms) but the
        // movement counts from creation.
        tick(30);
        EXPECT_EQ(demo_scene_time, 499);
        // The speed is 100 pixels over the 984 ms left on the first frame (1000 - 16), but all 499
        // ms count as movement: 10 + 100 * 499 / 984 is about 60.7. For y it is 20 + 200 * 499 /
        // 984, about 121.4.
        EXPECT_NEAR(at.x, c.x_moves ? 10.0f + 100.0f * 499 / 984 : 10.0f, 0.001f) << c.option;
        EXPECT_NEAR(at.y, c.y_moves ? 20.0f + 200.0f * 499 / 984 : 20.0f, 0.001f) << c.option;
        // The second segment starts from the keyframe's exact place.
        while (l->work[LAYER_WORK_KEY_TIME] != 2000)
            tick();
        // The path's own y is calculated under all three options, even where the drawn copy stays
        // still. It must be the keyframe's 220 plus one frame's movement, with nothing carried
        // over from the first segment's overshoot.
        EXPECT_FLOAT_EQ(l->floats[LAYER_FLOAT_MOVE_Y],
                        220.0f + l->floats[LAYER_FLOAT_VY] * float(l->work[LAYER_WORK_DELTA]))
            << c.option;
        // 62 frames are about 1033 ms, enough to pass the last keyframe at 2000 ms.
        tick(62);
        EXPECT_EQ(l->state, LAYER_PATH_DONE);
        EXPECT_FLOAT_EQ(at.x, c.x_moves ? 110.0f : 10.0f);
        // 20 is both the start and the last keyframe's y, so it holds with and without movement
        // down.
        EXPECT_FLOAT_EQ(at.y, 20.0f);
        task_kill_with_destroy(l);
    }
}

TEST_F(AttractTest, AStartOnlyPathOrADueKeyframeSnapsTheLayer)
{
    texts[ATTRACT_TEXT_PATH_FIRST] = text_join_lines({start(-30, 44), {}});
    // Keyframes at 0 ms and at a time already past: no division by a remaining time of 0 or less.
    texts[ATTRACT_TEXT_PATH_FIRST + 1] = text_join_lines({start(0, 0), key(0, 50, 60), key(10, 70, 80)});
    install();
    // The time is set before the layers are made, so that the keyframes at 0 and 10 ms are already
    // in the past on their first frame.
    demo_scene_time = 100;
    clock = 100.0f;
    Task* only = bench.create(1, demo_attract_layer_create,
                              {.ints = {0, ATTRACT_TEXT_PATH_FIRST, 0}, .floats = {-90.0f, 0.0f, 0.0f}});
    Task* due = bench.create(1, demo_attract_layer_create,
                             {.ints = {1, ATTRACT_TEXT_PATH_FIRST + 1, 0}, .floats = {-85.0f, 0.0f, 0.0f}});
    // One frame must use up both due keyframes and leave the layer at the last one, (70, 80), not
    // at (50, 60).
    tick();
    EXPECT_EQ(only->state, LAYER_PATH_DONE);
    EXPECT_EQ(copy(only).x, -30.0f);
    EXPECT_EQ(copy(only).y, 44.0f);
    EXPECT_EQ(due->state, LAYER_PATH_DONE);
    EXPECT_EQ(copy(due).x, 70.0f);
    EXPECT_EQ(copy(due).y, 80.0f);
    // Dividing by a remaining time of 0 would leave an infinity or a NaN in the speed, even if the
    // place came out right.
    EXPECT_TRUE(std::isfinite(due->floats[LAYER_FLOAT_VX]));
}

// ---- the timeline ----

TEST_F(AttractTest, EventsOfOneTimeStartOnConsecutiveFramesInLineOrder)
{
    EXPECT_EQ(demo_attract_usable_lines(ATTRACT_TEXT_TIMELINE), 0);
    // Event lines stand at even indices with their text on the line after. Two events share 100
    // ms, to show that they are spread over frames and not started together.
    timeline({event(4, 100, 10, 20), text_ascii_codes("A"), event(4, 100, 30, 40), text_ascii_codes("B"),
              event(9, 150), text_ascii_codes("trailing")});
    Task* c = controller();
    EXPECT_EQ(c->work[ATTRACT_WORK_USABLE], 5) << "the trailing text line is not counted";
    EXPECT_EQ(bench.music_tracks(), std::vector<int>{0});
    int first = 0;
    // Ten frames cover about 166 ms, enough for the event at 150 ms.
    for (int f = 1; f <= 10 && count(demo_attract_caption_create) < 3; f++) {
        bench.step();
        const auto made = ObjectBench::made_by(demo_attract_caption_create);
        if (made.size() == 1 && !first) {
            first = f;
            EXPECT_GE(demo_scene_time, 100);
            // One frame earlier, 17 ms at most, the time was still below 100, so the event started
            // on the first frame it was due.
            EXPECT_LT(demo_scene_time - 17, 100);
        }
    }
    const auto made = ObjectBench::made_by(demo_attract_caption_create);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->ints[CAPTION_INT_LINE], 0);
    EXPECT_EQ(made[1]->ints[CAPTION_INT_LINE], 2);
    // Command 9 makes a caption record as well; the record keeps the index of its event line,
    // hence 0, 2 and 4.
    EXPECT_EQ(made[2]->ints[CAPTION_INT_LINE], 4);
    EXPECT_EQ(made[1]->x, 30.0f);
    EXPECT_EQ(c->state, 1) << "no events remain";
    // The line index moves by two for each event, so after three it is 6, one past the 5 usable
    // lines.
    EXPECT_EQ(c->work[ATTRACT_WORK_LINE], 6);
}

TEST_F(AttractTest, WithoutTextsTheSequenceRunsUntilAPress)
{
    Task* c = controller();
    // 62 frames are about 1033 ms, just past the opening black.
    bench.step(62);
    // Ten minutes on the clock show that no time limit ends a sequence without events.
    c->floats[ATTRACT_FLOAT_CLOCK] = 600000.0f;
    bench.step();
    EXPECT_TRUE(c->active);
    EXPECT_EQ(count(demo_attract_layer_create), 8u);
    EXPECT_EQ(copy(static_cast<Task*>(c->ptrs[0])).x, 0.0f);
    // The controller and its 8 layers.
    EXPECT_EQ(attract_tasks(), 9);
    EXPECT_EQ(fade_state.overlay_red, 0) << "out of black after 1000 ms";
    press();
    // With no music tracks the skip has nothing to wait for, so the darkening, the clearing and
    // the title fit into 12 frames.
    bench.step(12);
    EXPECT_EQ(attract_tasks(), 0);
    EXPECT_EQ(count(title_create), 1u);
}

// ---- the falling light ----

TEST_F(AttractTest, TheLightGrowsFasterOnceAndAReleasedOneSnapsToFullSize)
{
    install();
    // A task that does nothing stands in for the controller; the light gets it as its first
    // pointer and writes its phase into it.
    Task* owner = bench.create(0, [](Task*) {});
    Task* light = bench.create(1, demo_attract_light_create, {.ptrs = {owner}, .x = 300.0f, .y = -40.0f});
    int changed = 0;
    for (int f = 1; f <= 14; f++) {
        tick();
        // Records the first frame on which the growth step has left its starting value of 0.01.
        if (light->floats[LIGHT_FLOAT_SCALE_STEP] != 0.01f && !changed)
            changed = f;
    }
    EXPECT_EQ(changed, 10);
    // Read after frame 14, four frames past the change, so a second increase would show here.
    EXPECT_FLOAT_EQ(light->floats[LIGHT_FLOAT_SCALE_STEP], 0.1f) << "once only";
    EXPECT_FLOAT_EQ(light->floats[LIGHT_FLOAT_ACCEL_Y], 0.2f);
    EXPECT_FLOAT_EQ(light->floats[LIGHT_FLOAT_ACCEL_X], -0.1f);
    EXPECT_LT(light->x, 300.0f);
    // The flag is set by hand, as the controller does when it releases the light.
    light->work[LIGHT_WORK_RELEASED] = 1;
    tick();
    EXPECT_EQ(light->floats[LIGHT_FLOAT_SCALE], 1.0f);
    EXPECT_EQ(bench.draws().size() >= 3, true);
}

TEST_F(AttractTest, ALightBelowItsRestReportsThePassageAndRestsAtOnceThenFades)
{
    install();
    Task* owner = bench.create(0, [](Task*) {});
    // Starting from 0 proves that the phase found below was written by the light.
    owner->work[ATTRACT_WORK_PHASE] = 0;
    // 260 is already below the resting place at 215, so the first frame has to pull the light back
    // up to it.
    Task* light = bench.create(1, demo_attract_light_create, {.ptrs = {owner}, .x = 100.0f, .y = 260.0f});
    tick();
    EXPECT_EQ(light->y, 215.0f);
    EXPECT_EQ(light->state, 1);
    EXPECT_EQ(light->work[LIGHT_WORK_PASSED], 1);
    EXPECT_EQ(owner->work[ATTRACT_WORK_PHASE], ATTRACT_RELEASING);
    light->work[LIGHT_WORK_RELEASED] = 1;
    tick();
    EXPECT_EQ(light->state, 2);
    tick(30);  // 500 ms
    EXPECT_EQ(light->floats[LIGHT_FLOAT_ALPHA], 0.0f);
    EXPECT_TRUE(light->active) << "the controller removes it";
}

// ---- release and clearing ----

TEST_F(AttractTest, TheLayersAreReleasedTwentyMillisecondsApartAndWhitenIn100)
{
    timeline({event(3, 0, 300, 96), {}});
    Task* c = controller();
    // -1 marks a layer whose change has not been seen yet; the loop keeps only the first time of
    // each change.
    int released_at[8], white_at[8];
    for (int k = 0; k < 8; k++)
        released_at[k] = white_at[k] = -1;
    for (int f = 0; f < 30; f++) {
        bench.step();
        for (int k = 0; k < 8; k++) {
            const Task* l = static_cast<Task*>(c->ptrs[k]);
            // The comparison is "at least", so a layer already past brightening still counts as
            // released.
            if (l->state >= LAYER_BRIGHTENING && released_at[k] < 0)
                released_at[k] = demo_scene_time;
            if (l->state == LAYER_WHITE && white_at[k] < 0)
                white_at[k] = demo_scene_time;
        }
    }
    const Task* light = static_cast<Task*>(c->ptrs[ATTRACT_PTR_LIGHT]);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->work[LIGHT_WORK_RELEASED], 1);
    // Layers see the release one frame after the controller writes it.
    for (int k = 1; k <= 5; k++) {
        // The next layer goes on the first frame at least 20 ms later. Frames are 16 or 17 ms, so
        // that takes two of them, at most 34 ms.
        EXPECT_GE(released_at[k] - released_at[k - 1], 20) << k;
        EXPECT_LE(released_at[k] - released_at[k - 1], 34) << k;
    }
    // Only layers 0 to 5 are staggered; 6 and 7 go together with 5.
    EXPECT_EQ(released_at[6], released_at[5]);
    EXPECT_EQ(released_at[7], released_at[5]);
    for (int k = 0; k < 8; k++) {
        EXPECT_GE(white_at[k] - released_at[k], 100) << k;
        // White comes on the first frame at or after 100 ms, so less than one 17 ms frame late.
        EXPECT_LT(white_at[k] - released_at[k], 117) << k;
    }
    EXPECT_EQ(c->work[ATTRACT_WORK_PHASE], ATTRACT_WAITING);
}

struct ClearCase {
    bool white_early;  // layer 7 white before 75000 ms
};

TEST_F(AttractTest, TheClearingWaitsFor75SecondsAndAWhiteLastLayerThenTheWhiteFades)
{
    for (bool white_early : {true, false}) {
        // At y 260 the light is below its rest and starts the release on its first frame, so the
        // 30 frames below are enough to whiten the layers.
        timeline({event(3, 0, 300, 260), {}});
        Task* c = controller();
        bench.step(30);
        // Just before 75 s; layer 7 white or not yet released.
        c->floats[ATTRACT_FLOAT_CLOCK] = 74950.0f;
        Task* last = static_cast<Task*>(c->ptrs[7]);
        if (white_early) {
            ASSERT_EQ(last->state, LAYER_WHITE);
        } else {
            // Layer 7 is put back as if released at 74950 ms. Its 100 ms then end at 75050, after
            // the 75 second mark, and the clearing has to wait for it.
            c->work[ATTRACT_WORK_PHASE] = ATTRACT_WAITING;
            last->state = LAYER_BRIGHTENING;
            last->floats[LAYER_FLOAT_VX] = 0.0f;
            last->work[LAYER_WORK_TIME] = 74950;
        }
        int cleared = -1;
        // 12 frames are about 200 ms, which takes the clock from 74950 past both 75000 and 75050.
        for (int f = 0; f < 12 && cleared < 0; f++) {
            bench.step();
            if (c->work[ATTRACT_WORK_PHASE] == ATTRACT_WHITE_FADE)
                cleared = demo_scene_time;
        }
        EXPECT_GE(cleared, 75000);
        if (white_early)
            EXPECT_LT(cleared, 75017);
        else
            EXPECT_GE(cleared, 75050) << "on the frame layer 7 turned white";
        EXPECT_EQ(count(demo_attract_layer_create), 0u);
        EXPECT_EQ(count(demo_attract_light_create), 0u);
        // Mode 1 at 255 is the full white; the skip's black is the same strength under mode 0.
        EXPECT_EQ(fade_state.overlay_mode, 1);
        EXPECT_EQ(fade_state.overlay_red, 255);
        int faded = -1;
        for (int f = 0; f < 200 && faded < 0; f++) {
            // The clock is pushed on by 200 ms a frame up to 2700 ms after the clearing. The last
            // jump ends below 3000, so the fade's end is reached in ordinary frames and can be
            // checked to within 17 ms.
            if (demo_scene_time < cleared + 2700)
                c->floats[ATTRACT_FLOAT_CLOCK] += 200.0f;
            bench.step();
            if (c->work[ATTRACT_WORK_PHASE] == ATTRACT_DONE)
                faded = demo_scene_time;
        }
        EXPECT_GE(faded - cleared, 3000);
        EXPECT_LE(faded - cleared, 3017);
        EXPECT_EQ(fade_state.overlay_red, 0);
        // The controller is removed by hand because the next round makes its own and reads the
        // same globals.
        task_kill_with_destroy(c);
        bench.step();
    }
}

// ---- captions ----

struct CaptionCase {
    uint16_t command;
    int full_by;      // ms from creation at which alpha is 255 (-1: stays transparent)
    int fade_from;    // ms from creation at which the fade out starts
    int ends_by;      // ms from creation by which it has ended
    float drift_sign;
};

TEST_F(AttractTest, CaptionsHoldAndFadeByTheirCommand)
{
    const CaptionCase cases[] = {
        {0, 4000, 9300, 13300, 1.0f},
        {2, 200, 4000, 6000, 0.0f},
        {4, 0, 9000, 11000, -1.0f},
    };
    for (const CaptionCase& c : cases) {
        // For command 2 the four numbers are a rectangle, and its third, 48, is checked at the
        // end.
        timeline({event(c.command, 0, 100, 200), numbers({16, 32, 48, 24})});
        install();
        // Creation at time 0 lets demo_scene_time be compared directly with the table's times.
        clock = 0.0f;
        demo_scene_time = 0;
        Task* cap = bench.create(1, demo_attract_caption_create, {.ints = {0}});
        int full = -1, fading = -1, ended = -1;
        for (int f = 0; f < 900 && ended < 0; f++) {
            // Jump through the long waits: the caption counts milliseconds, not frames.
            for (int mark : {c.full_by, c.fade_from, c.ends_by}) {
                if (f == 0 || demo_scene_time >= mark)
                    continue;
                // Stops 300 ms short of the next mark, so that the change itself falls in ordinary
                // frames. std::max keeps the clock from going back when it is already closer than
                // that.
                clock = std::max(clock, float(mark - 300));
                break;
            }
            tick();
            if (!cap->active) {
                ended = demo_scene_time;
                break;
            }
            if (full < 0 && cap->floats[CAPTION_FLOAT_ALPHA] == 255.0f)
                full = demo_scene_time;
            // Command 4 is at full alpha from the start and fades in state 1; the others fade in
            // state 2.
            if (fading < 0 && cap->state == (c.command == 4 ? 1 : 2))
                fading = demo_scene_time;
            if (demo_scene_time == 500 && c.drift_sign != 0.0f)
                EXPECT_EQ(cap->y > 200.0f, c.drift_sign > 0.0f) << c.command;
        }
        EXPECT_GE(full, c.full_by) << c.command;
        EXPECT_LE(full, c.full_by + 34) << c.command;
        EXPECT_GE(fading, c.fade_from) << c.command;
        EXPECT_LE(fading, c.fade_from + 17) << c.command;
        EXPECT_GE(ended, c.ends_by) << c.command;
        EXPECT_LE(ended, c.ends_by + 34) << c.command;
        if (c.command == 2)
            EXPECT_EQ(cap->floats[CAPTION_FLOAT_RECT + 2], 48.0f);
    }
}

TEST_F(AttractTest, ATypedCaptionThatOutlastsItsHoldSweepsAtMostOneStep)
{
    timeline({event(1, 0, 10, 10), text_ascii_codes(std::string(200, 'A'))});
    install();
    Task* cap = bench.create(1, demo_attract_caption_create, {.ints = {0}});
    // 250 frames are about 4166 ms, so the hold time is over while the 200 letters are still being
    // typed.
    tick(250);  // past 4000 ms, still typing
    ASSERT_EQ(cap->state, 0);
    EXPECT_GT(cap->work[CAPTION_WORK_TYPED], 100);
    // The count is set to the full length by hand, in place of waiting for the rest to be typed.
    cap->work[CAPTION_WORK_TYPED] = 200;
    tick(20);
    ASSERT_GE(cap->state, 1) << "typing finished";
    tick(2);
    EXPECT_EQ(cap->state, 2);
    EXPECT_LE(cap->work[CAPTION_WORK_SKIPPED], 2);
    const int32_t skipped = cap->work[CAPTION_WORK_SKIPPED];
    // 30 more frames with the same count show that the sweep has stopped, while the alpha above 0
    // shows that the caption has not vanished with it.
    tick(30);
    EXPECT_EQ(cap->work[CAPTION_WORK_SKIPPED], skipped) << "the front stopped";
    EXPECT_GT(cap->floats[CAPTION_FLOAT_ALPHA], 0.0f);
}

// ---- the closing picture and the music's end ----

TEST_F(AttractTest, TheClosingPictureAsksForTheMusicFadeAndSilenceBringsOneTitle)
{
    bgm_tracks.count = 3;
    bgm_current_track = 0;
    timeline({event(5, 0, 0, 40), {}});
    Task* c = controller();
    bench.step();
    Task* pic = ObjectBench::only(demo_attract_picture_create);
    ASSERT_NE(pic, nullptr);
    const int32_t created = pic->work[PICTURE_WORK_CREATED];
    int lit = -1;
    for (int f = 0; f < 700 && c->work[ATTRACT_WORK_MUSIC] == 0; f++) {
        // Once the picture is lit, the clock jumps to 9800 ms after its creation, leaving about
        // 200 ms of ordinary frames before the request due at 10000.
        if (pic->state == 1 && demo_scene_time < created + 9800)
            c->floats[ATTRACT_FLOAT_CLOCK] = float(created + 9800);
        bench.step();
        if (lit < 0 && pic->state == 1)
            lit = demo_scene_time - created;
    }
    EXPECT_GE(lit, 2000);
    EXPECT_LE(lit, 2017);
    EXPECT_GE(demo_scene_time - created, 10000);
    EXPECT_LE(demo_scene_time - created, 10017);
    EXPECT_LT(pic->y, 40.0f) << "drifted up";
    const int32_t fading = demo_scene_time;
    // The controller acts on the picture's request one frame later; the fade is recorded as sound
    // id -1 with a fade of 300.
    bench.step();
    EXPECT_EQ(bench.sounds.back().id, -1);
    EXPECT_EQ(bench.sounds.back().fade, 300);
    // An ended task's record can be given to another task, so the creator is checked as well as
    // the active flag.
    while (pic->active && pic->create_fn == demo_attract_picture_create) {
        bench.step();
        if (pic->active && pic->floats[PICTURE_FLOAT_DARKNESS] < 200.0f)
            EXPECT_LT(demo_scene_time - fading, 2600 * 200 / 255 + 17);
        if (demo_scene_time - fading < 2000 && pic->active)
            c->floats[ATTRACT_FLOAT_CLOCK] += 100.0f;
    }
    EXPECT_GE(demo_scene_time - fading, 2600);
    EXPECT_LE(demo_scene_time - fading, 2617);
    bench.step(2);
    // The title may be given the controller's old record, so a reference to this very task is
    // asked and not the pointer.
    const TaskRef ref(c);
    EXPECT_TRUE(ref.alive()) << "the music still plays";
    bgm_current_track = -1;
    bench.step();
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(count(title_create), 1u);
    EXPECT_FALSE(flag_words[3] & ATTRACT_FW3_RUNNING);
}

// The sequence's own end takes everything it made with it: the clearing keeps
// only the last light, and a caption of an unknown command would live until a
// skip, which a normal end never signals.
TEST_F(AttractTest, TheSequencesOwnEndLeavesNoTaskBehind)
{
    bgm_tracks.count = 3;
    bgm_current_track = 0;
    // Both lights start at y -40, far above their rest, so they are still falling when the
    // sequence ends.
    timeline({event(3, 0, 300, -40), {}, event(3, 20, 200, -40), {}, event(7, 40, 10, 10), text_ascii_codes("X")});
    Task* c = controller();
    bench.step(5);
    ASSERT_EQ(count(demo_attract_light_create), 2u);
    ASSERT_EQ(count(demo_attract_caption_create), 1u);
    c->work[ATTRACT_WORK_MUSIC] = 1;  // as the closing picture asks
    // The controller needs a frame to take up the request while the track still plays, before the
    // silence can count as the end.
    bench.step();
    bgm_current_track = -1;
    const TaskRef ref(c);
    bench.step();
    ASSERT_FALSE(ref.alive());
    EXPECT_EQ(count(title_create), 1u);
    EXPECT_EQ(attract_tasks(), 0) << "no light over the title, no caption record";
}

// ---- the skip ----

TEST_F(AttractTest, APressDarkensWithinTenFramesEndsEveryTaskThenOneTitle)
{
    bgm_tracks.count = 3;
    bgm_current_track = 0;
    timeline({event(3, 0, 300, -40), {}, event(0, 0, 10, 10), text_ascii_codes("Caption"), event(5, 0), {}});
    ASSERT_NE(controller(), nullptr);
    bench.step(80);
    // The controller, 8 layers, the light, the caption and the picture make 12.
    ASSERT_GT(attract_tasks(), 10);
    input_script_keys_down({VK_RETURN});
    bench.step();
    ASSERT_EQ(count(demo_attract_skip_create), 1u);
    EXPECT_EQ(bench.sounds.back().fade, 10);
    // A frame with no keys lets the next key down count as a second press and not as the first one
    // held.
    input_script_keys_down({});
    bench.step();
    input_script_keys_down({VK_RETURN});  // a second press during the darkening
    int black = 0;
    for (int f = 1; f <= 10 && !(flag_words[2] & ATTRACT_FW2_STOP); f++) {
        bench.step();
        black = f;
    }
    EXPECT_EQ(count(demo_attract_skip_create), 1u) << "no second skip";
    // The frame without keys was already the first of the ten, so at most nine more may pass.
    EXPECT_LE(black, 9);
    EXPECT_EQ(fade_state.overlay_red, 255);
    EXPECT_EQ(fade_state.overlay_mode, 0);
    bench.step();
    EXPECT_EQ(count(demo_attract_create), 0u);
    EXPECT_EQ(attract_tasks(), 1) << "only the skip waits";
    bench.step(5);
    // The track is still marked as playing, so the black screen stays and the title is held back.
    EXPECT_EQ(count(title_create), 0u);
    bgm_current_track = -1;
    bench.step(3);
    EXPECT_EQ(count(title_create), 1u);
    EXPECT_EQ(attract_tasks(), 0);
}

TEST_F(AttractTest, ASkipNearTheSequencesOwnEndLeavesOneTitleAndNoBlackScreen)
{
    // Moves the music's end from ten frames after the press to none, so that the sequence's own
    // end falls before, during and after the darkening.
    for (int before = 0; before <= 10; before++) {
        bgm_tracks.count = 3;
        bgm_current_track = 0;
        timeline({});
        Task* c = controller();
        // The opening black is taken away, so that any black found at the end comes from the skip.
        c->floats[ATTRACT_FLOAT_COVER] = 0.0f;
        bench.step();
        c->work[ATTRACT_WORK_MUSIC] = 1;  // as the closing picture asks
        bench.step();
        input_script_keys_down({VK_RETURN});
        bench.step();
        input_script_keys_down({});
        bench.step(10 - before);
        bgm_current_track = -1;
        bench.step(14);
        EXPECT_EQ(count(title_create), 1u) << before;
        EXPECT_EQ(attract_tasks(), 0) << before;
        // Only mode 0 is black, so the strength counts under that mode alone.
        EXPECT_EQ(fade_state.overlay_mode == 0 ? fade_state.overlay_red : 0, 0) << before << " no black screen";
        // The titles are removed so that the next round's count starts from none.
        for (Task* t : ObjectBench::made_by(title_create))
            task_kill_with_destroy(t);
        bench.step();
    }
}

}  // namespace
