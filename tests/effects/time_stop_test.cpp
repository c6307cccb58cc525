// The time stop and its ring on the object bench: the world's bits and the music
// however it ends, its ticks and the menu's hold, a second time stop, and the
// ring's growth, colour and fan.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "core/system.h"
#include "core/task.h"
#include "effects/time_stop.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "support/object_bench.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/world.h"

namespace {

constexpr int16_t TS_LIST = 1;
constexpr int16_t RING_LIST = 12;
// The sound id that ticks() counts. The start plays it once too, before the first update, so a
// test that lists ticks by frame has to empty the recorded sounds first.
constexpr int TICK = 45;

// One recorded music call. The defaulted comparison lets whole vectors be compared, so a missing,
// extra or reordered call fails a test.
struct Music {
    int track, mode, fade;
    bool operator==(const Music&) const = default;
};

// Lets a failed comparison print the three values in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Music& m)
{
    return os << "(" << m.track << ", " << m.mode << ", " << m.fade << ")";
}

// The player gets life 10 because a time stop whose player has life 0 ends early and leaves the
// music off, which would upset the tests about length and music.
struct TimeStopTest : ObjectBenchTest {
    Task* player = nullptr;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        player = bench.player(100, 300);
        ASSERT_NE(player, nullptr);
        player->life = 10;
    }

    // The length in updates is the one creation argument. The default 600 gives ten ticks, one for
    // every 60 updates counted.
    Task* start(int32_t frames = 600) { return bench.create(TS_LIST, fx_time_stop_create, {.ints = {frames}}); }

    // Picks the music calls out of everything the bench recorded, in their order. Sound effects
    // such as the tick share that record and are dropped here.
    std::vector<Music> music() const
    {
        std::vector<Music> out;
        for (const BenchSound& s : bench.sounds)
            if (s.kind == BenchSound::music)
                out.push_back({s.id, s.mode, s.fade});
        return out;
    }

    int ticks() const
    {
        const std::vector<int> ids = bench.sound_ids();
        return int(std::count(ids.begin(), ids.end(), TICK));
    }

    // True if even one of the four bits a time stop can leave behind is still set: the task pause,
    // the stop in word 0, and the music hold and kill mark in word 4. The end bit of word 3 is not
    // covered, so it needs its own check.
    static bool anything_held()
    {
        return (task_pause_bits & TASK_PAUSE_TIME_STOP) || (flag_words[0] & TIME_STOP_FW0_STOPPED) ||
               (flag_words[4] & (TIME_STOP_FW4_MUSIC_HELD | TIME_STOP_FW4_KILLED));
    }
};

TEST_F(TimeStopTest, ItsStartHoldsTheWorldPausesTheMusicOnceAndTracksItself)
{
    const struct {
        const char* name;
        int32_t pending;
        bool already_held;  // another time stop holds the music
        std::vector<Music> music;
    } cases[] = {
        {"a pending request is kept", 7, false, {{-1, BGM_MODE_PAUSE, 30}}},
        {"none pending", -1, false, {{-1, BGM_MODE_PAUSE, 30}}},
        {"the music already held", 7, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.sounds.clear();
        // Assigned whole, not OR-ed, so no bit of word 4 carries over from the case before.
        flag_words[4] = c.already_held ? TIME_STOP_FW4_MUSIC_HELD : 0;
        // Track 3 differs from both pending values, 7 and -1, so the check of work[3] shows that
        // the request is kept and not the current track.
        bgm_current_track = 3;
        bgm_requested_track = c.pending;
        Task* t = start();
        EXPECT_EQ(task_pause_bits, uint32_t(TASK_PAUSE_TIME_STOP));
        EXPECT_EQ(flag_words[0], uint32_t(TIME_STOP_FW0_STOPPED));
        EXPECT_EQ(flag_words[4], uint32_t(TIME_STOP_FW4_MUSIC_HELD));
        // The request moves into the task, -1 included, and the global one is emptied. That leaves
        // the global free to show a track asked for during the stop.
        EXPECT_EQ(t->work[3], c.pending);
        EXPECT_EQ(bgm_requested_track, -1);
        EXPECT_EQ(tracked_task, t);
        // With the music already held the expected list is empty: the second stop sends no pause
        // of its own, though it still takes over the pending request.
        EXPECT_EQ(music(), c.music);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{TICK});
        ASSERT_EQ(bench.sounds.back().priority, 15);
        EXPECT_FLOAT_EQ(bench.sounds.back().volume, 100.0f / 127.0f);
        // The next case expects the very same bits, so they are cleared by hand after the kill. A
        // leftover bit would let that case pass without its start having set it.
        task_kill(t);
        task_pause_bits = 0;
        flag_words[0] = 0;
    }
}

TEST_F(TimeStopTest, ItTicksEverySecondItCountsAndTheMenuHoldsTheCount)
{
    // Held frames are added to the length: 600 counted plus 300 held ends at 900. By frame 100 the
    // count stands at 100, so the tick due at 120 needs 20 more frames after the hold ends at 400
    // and falls on 420.
    const struct {
        const char* name;
        uint32_t hold_bit;  // set on frames 101..400, or 0
        int end_frame;
        std::vector<int> tick_frames;
    } cases[] = {
        {"counting on", 0, 600, {60, 120, 180, 240, 300, 360, 420, 480, 540, 600}},
        {"the menu open for 300 frames", TIME_STOP_FW0_MENU, 900,
         {60, 420, 480, 540, 600, 660, 720, 780, 840, 900}},
        {"word 0 bit 0x2000 for 300 frames", TIME_STOP_FW0_HELD, 900,
         {60, 420, 480, 540, 600, 660, 720, 780, 840, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = start(600);
        // The pointer outlives the task, since it points at a record that can be used again. A
        // changed serial is what tells that this time stop has ended.
        const uint32_t serial = t->serial;
        std::vector<int> tick_frames;
        int end_frame = -1;
        // The limit lies above the latest expected end, 900, so a stop that fails to end leaves
        // end_frame at -1 and fails the test without looping for good.
        for (int n = 1; n <= 1000 && end_frame < 0; n++) {
            // Changed before the step, so frame 101 is already held and, by the same order below,
            // frame 401 is the first one counted again.
            if (n == 101)
                flag_words[0] |= c.hold_bit;
            if (n == 401)
                flag_words[0] &= ~c.hold_bit;
            // Emptied before each step, so ticks() speaks for this frame alone. It also drops the
            // tick of the start, which is why the lists begin at 60.
            bench.sounds.clear();
            bench.step();
            // Read before the end is tested, because the last tick falls on the very frame that
            // ends the stop, 600 or 900.
            if (ticks() > 0)
                tick_frames.push_back(n);
            if (t->serial != serial)
                end_frame = n;
            else
                EXPECT_TRUE(flag_words[0] & TIME_STOP_FW0_STOPPED) << "frame " << n;
        }
        EXPECT_EQ(end_frame, c.end_frame);
        EXPECT_EQ(tick_frames, c.tick_frames);
        EXPECT_FALSE(anything_held());
    }
}

TEST_F(TimeStopTest, HoweverItEndsTheBitsAreClearedAndTheMusicComesBackOnlyWhenItShould)
{
    const struct {
        const char* name;
        // A std::function is needed because the case of the dead player captures the fixture,
        // which a plain function pointer cannot hold.
        std::function<void(Task*)> end;  // ends it within a few frames
        bool music_back;
    } cases[] = {
        {"its length ran out", [](Task*) {}, true},
        {"word 3 bit 0x200 on its first update", [](Task*) { flag_words[3] |= TIME_STOP_FW3_END; }, true},
        {"killed as the tracked task", [](Task*) { task_kill_tracked(); }, true},
        {"killed as the tracked task, flagged", [](Task*) { task_kill_tracked_flagged(); }, false},
        {"the player died", [this](Task*) { player->life = 0; }, false},
        {"the tasks were cleared", [](Task*) { task_clear_all(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave the player inactive, or active with life 0. Spawning it again and
        // resetting its life gives each case a living player.
        if (!player->active) {
            player = bench.player(100, 300);
            ASSERT_NE(player, nullptr);
        }
        player->life = 10;
        bgm_current_track = 3;
        bgm_requested_track = -1;
        // Five frames of length and six steps below: enough for the case that just runs out, while
        // the other cases end it sooner.
        Task* t = start(5);
        const uint32_t serial = t->serial;
        // Drops the pause and the tick of the start, so that what music() finds afterwards comes
        // from the end.
        bench.sounds.clear();
        c.end(t);
        bench.step(6);
        EXPECT_TRUE(t->serial != serial || !t->active) << "it ended";
        EXPECT_FALSE(anything_held());
        EXPECT_EQ(flag_words[3] & TIME_STOP_FW3_END, 0u);
        EXPECT_EQ(tracked_task, nullptr);
        const std::vector<Music> back = {{3, BGM_MODE_PLAY_KEEP, 30}};
        // Where the music stays off, no music call at all is allowed, not even one with another
        // mode. Track 3 comes back in the other cases because no request was pending.
        EXPECT_EQ(music(), c.music_back ? back : std::vector<Music>{});
    }
}

TEST_F(TimeStopTest, TheMusicBroughtBackIsTheKeptOneTheCurrentOneOrOneAskedForMeanwhile)
{
    // A track asked for during the stop wins over the request kept at the start, and that one wins
    // over the current track: 2 before 7 before 3. The new track comes with the plain play mode,
    // the other two with the keeping one.
    const struct {
        const char* name;
        int32_t pending_at_start;
        int32_t asked_meanwhile;  // -1: none
        Music back;
    } cases[] = {
        {"the request pending at the start", 7, -1, {7, BGM_MODE_PLAY_KEEP, 30}},
        {"the current track", -1, -1, {3, BGM_MODE_PLAY_KEEP, 30}},
        {"a track asked for meanwhile", 7, 2, {2, BGM_MODE_PLAY, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bgm_tracks.count = 10;
        bgm_current_track = 3;
        bgm_requested_track = c.pending_at_start;
        Task* t = start(3);
        if (c.asked_meanwhile >= 0) {
            bench.sounds.clear();
            // The request asks for a fade of 60, yet the music is expected back with 30: the fade
            // at the end is the time stop's own.
            bgm_request(c.asked_meanwhile, BGM_MODE_PLAY, 60);
            EXPECT_EQ(bgm_requested_track, c.asked_meanwhile) << "recorded while the music is held";
        }
        bench.sounds.clear();
        EXPECT_EQ(bench.frames_until_end(t, 10), 3);
        EXPECT_EQ(music(), std::vector<Music>{c.back});
        bgm_tracks.count = 0;
    }
}

TEST_F(TimeStopTest, TheFirstOfTwoTimeStopsLeavesTheSecondTracked)
{
    Task* first = start(10);
    bench.step(2);
    bench.sounds.clear();
    Task* second = start(600);
    EXPECT_TRUE(music().empty()) << "the music is not paused twice";
    // Two of its ten frames had passed before the second was made, so eight remain. The second
    // start must not lengthen the first.
    EXPECT_EQ(bench.frames_until_end(first, 20), 8);
    // The end of the first may clear the tracked task only if that is still itself. Otherwise the
    // kill below would miss the second.
    EXPECT_EQ(tracked_task, second);
    task_kill_tracked();
    EXPECT_FALSE(second->active);
    EXPECT_FALSE(anything_held());
}

// ---- the ring ----

struct RingTest : ObjectBenchTest {
    // The item's ring at the screen point.
    Task* ring(float x, float y, std::vector<float> floats = {-10, 1, 640, 0.005f, 1}, int32_t grows = 1)
    {
        // The creator takes its arguments from what is pushed before the create, so the order is
        // fixed: four start colour values, four end colour values, the growth switch among the
        // ints, then depth, start radius, end radius, the gain of the speed step, and the first
        // speed, which is also the first step.
        task_set_spawn_pos(int16_t(x), int16_t(y));
        for (int32_t v : {200, 200, 255, 255, 0, 0, 0, 0, grows, 0})
            task_push_int(v);
        for (float v : floats)
            task_push_float(v);
        return task_create(RING_LIST, fx_time_stop_ring_create);
    }
    static float radius(const Task* t) { return t->floats[8]; }
    static std::vector<int32_t> colour(const Task* t) { return {t->work[4], t->work[5], t->work[6], t->work[7]}; }
};

TEST_F(RingTest, ItGrowsFasterEachFrameAndEndsOnTheUpdateThatReaches640)
{
    Task* t = ring(320, 240);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, -10);
    EXPECT_EQ(radius(t), 1.0f);
    EXPECT_EQ(colour(t), (std::vector<int32_t>{200, 200, 255, 255}));
    std::vector<float> radii;
    const uint32_t serial = t->serial;
    // The radius is read while the serial still matches, since after the end the record no longer
    // speaks for this ring. The 200 stops a ring that fails to end.
    while (t->serial == serial && radii.size() < 200) {
        bench.step();
        if (t->serial == serial)
            radii.push_back(radius(t));
    }
    ASSERT_GE(radii.size(), 3u);
    // The speed starts at 1 and gains 1, then 1.005, then 1.01. That makes it 2, 3.005 and 4.015,
    // and the radius 1 becomes 3, 6.005 and 10.02.
    EXPECT_FLOAT_EQ(radii[0], 3.0f);
    EXPECT_FLOAT_EQ(radii[1], 6.005f);
    EXPECT_FLOAT_EQ(radii[2], 10.02f);
    // Speed n + 1 + 0.005 n (n - 1) / 2 after n updates: 624.9 after 33, past
    // 640 on update 34, which ends it.
    EXPECT_EQ(radii.size(), 33u);
    EXPECT_LT(radii.back(), 640.0f);
}

TEST_F(RingTest, ItsColourRunsFromStartToEndWithTheRadius)
{
    Task* t = ring(320, 240);
    bench.step(10);
    // 639 is the end radius less the start radius. After ten updates the radius is 66.825 and f
    // about 0.1046, so the channels are cut to 179 and 228.
    const float f = radius(t) / 639.0f;
    EXPECT_EQ(colour(t), (std::vector<int32_t>{int32_t(200.0f - 200.0f * f), int32_t(200.0f - 200.0f * f),
                                               int32_t(255.0f - 255.0f * f), int32_t(255.0f - 255.0f * f)}));
    // A shrinking ring: start 640, end 100; the fraction (540 - radius) / 540.
    Task* s = ring(320, 240, {-10, 640, 100, 0, 10});
    bench.step();
    EXPECT_EQ(s->floats[5], -1.0f);
    // The first speed 10 gains its step of 10 before it is used, so the first update takes off 20.
    EXPECT_FLOAT_EQ(radius(s), 620.0f);
    // The fraction is negative here, -80 / 540, so the channel lies above its start value: 200 +
    // 29.6, cut to 229.
    EXPECT_EQ(colour(s)[0], int32_t(200.0f + -200.0f * ((540.0f - 620.0f) / 540.0f)));
    EXPECT_EQ(s->state, 0);
}

TEST_F(RingTest, EqualRadiiEndOnTheFirstStepAndARingThatDoesNotGrowStays)
{
    // Equal radii count as shrinking, so the first step, 2 down from 300 to 298, is already past
    // the end. The count -1 means the ring was still there after 30 frames.
    const struct {
        const char* name;
        std::vector<float> floats;
        int32_t grows;
        int frames;  // until it ends, -1 stays
    } cases[] = {
        {"equal radii", {-10, 300, 300, 0.005f, 1}, 1, 1},
        {"both radii 0, taken as 1", {-10, 0, 0, 0, 1}, 1, 1},
        {"not growing", {-10, 1, 640, 0.005f, 1}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = ring(320, 240, c.floats, c.grows);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(bench.frames_until_end(t, 30), c.frames);
        if (c.frames < 0) {
            EXPECT_EQ(radius(t), 1.0f);
            task_kill(t);
        }
    }
}

TEST_F(RingTest, EqualRadiiMovingAwayFromTheirEndTakeTheEndColour)
{
    // Shrinking by its direction, growing by its speed: the fraction's span is 0.
    Task* t = ring(320, 240, {-10, 300, 300, 0, -2});
    // The speed becomes -4 and the direction is -1, so the radius moves up to 304, away from its
    // end. A span of 0 cannot be divided by, so the end colour is taken, and the task stays for
    // one more update in state 1.
    bench.step();
    ASSERT_TRUE(t->active);
    EXPECT_EQ(colour(t), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(bench.frames_until_end(t, 5), 1);
}

TEST_F(RingTest, ItIsPlacedInTheRoomOfTheViewCurrentAtItsCreation)
{
    bench.scroll_to(640, 480);
    Task* t = ring(100, 50);
    EXPECT_EQ(t->x, 740.0f);
    EXPECT_EQ(t->y, 530.0f);
    // The ring remembers its view, so the draw can take that view's scroll off again: 740 - 640
    // gives back 100, and 530 - 480 gives 50. Vertex 0 is the centre of the fan.
    EXPECT_EQ(t->work[1], view_index);
    bench.step();
    ASSERT_FALSE(bench.draws().empty());
    const BenchDraw& d = bench.draws().back();
    EXPECT_EQ(d.vertices[0].x, 100.0f);
    EXPECT_EQ(d.vertices[0].y, 50.0f);
}

TEST_F(RingTest, ItDrawsAnInvertingFanWhoseRimStaysNearTheScreen)
{
    Task* t = ring(320, 240, {-10, 640, 640, 0, 0}, 0);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.type, uint32_t(GPU_PT_TRIANGLEFAN));
    // Sixty triangles of 6 degrees need the centre and 61 rim points. The last rim point repeats
    // the first to close the circle.
    EXPECT_EQ(d.primitives, 60u);
    ASSERT_EQ(d.vertices.size(), 62u);
    EXPECT_EQ(d.stage, 3);
    EXPECT_EQ(d.blend, 12);
    EXPECT_EQ(d.texture, "");
    const struct {
        int vertex;  // 1 + angle / 6
        float x, y;
    } rim[] = {
        {1, 320.0f, -100.0f},                // straight up, pulled onto y -100
        {16, 740.0f, 240.0f},                // 90 degrees: onto x 740
        {31, 320.0f, 580.0f},                // down: onto y 580
        {46, -100.0f, 240.0f},               // left: onto x -100
        {61, 320.0f, -100.0f},               // 360: the first again
    };
    for (const auto& r : rim) {
        SCOPED_TRACE(r.vertex);
        EXPECT_NEAR(d.vertices[r.vertex].x, r.x, 0.01f);
        EXPECT_NEAR(d.vertices[r.vertex].y, r.y, 0.01f);
    }
    // 30 degrees: y -314.3 is pulled along the spoke to -100.
    const float k = 340.0f / (640.0f * std::cos(30.0f * 3.14159265f / 180.0f));
    EXPECT_NEAR(d.vertices[6].x, 320.0f + 320.0f * k, 0.05f);
    EXPECT_NEAR(d.vertices[6].y, -100.0f, 0.01f);
    for (const GpuVertex& v : d.vertices)
        EXPECT_EQ(v.colour, 0xFFC8C8FFu);
    task_kill(t);
}

TEST_F(RingTest, TheTextureBoundBeforeItsDrawIsBoundAgainAfterIt)
{
    Task* t = ring(320, 240);
    SpriteRecord sprite{};
    sprite_init_on_system_texture1(&sprite);
    sprite_bind_texture(&sprite);
    gx_set_texture_stage_preset(2);
    GpuTexture* before = gx_bound_texture;
    // A null texture here would make the last comparison pass even if the draw had bound nothing
    // back.
    ASSERT_NE(before, nullptr);
    // Called directly, so no other draw can change the stage or the texture before they are
    // checked.
    fx_time_stop_ring_draw(t);
    EXPECT_EQ(gx_stage_preset, 2);
    EXPECT_EQ(gx_bound_texture, before);
}

}  // namespace
