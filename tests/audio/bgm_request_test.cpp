// The music requests and the sound step's state machine, with the music thread's
// answers played by the test (no engine, no thread).
#include "audio_fixture.h"
#include "support/frame_stepper.h"

namespace {

// Drives the music state machine by hand. bgm_request records a track and sets up a fade plus the
// state to follow it, and each snd_frame_update advances that by one frame. The step and the music
// thread talk through bgm_thread_state: the step stores orders such as stop and pause, and the
// tests store the answers a thread would give. The order matters, since a stop or a change of
// track waits in the fade-out state until the thread reports idle.
struct BgmRequestTest : AudioTest {
    MusicTrack records[3] = {};
    MusicTrack extra[2] = {};

    void SetUp() override
    {
        AudioTest::SetUp();
        // A start above zero is what marks a track as looping here; the other records have none,
        // and that decides whether a started track stays requested.
        records[1].loop_start = 100;  // a looping track
        bgm_tracks = MusicTrackList{records, 3, 3, nullptr};
        bgm_extra_tracks = MusicTrackList{extra, 2, 2, nullptr};
        bgm_thread_state.store(BGM_THREAD_IDLE);
    }
    void TearDown() override
    {
        // The lists point at arrays inside this fixture, not at allocated ones, so they are
        // emptied before the base teardown and nothing later can read or free them.
        bgm_tracks = MusicTrackList{};
        bgm_extra_tracks = MusicTrackList{};
        AudioTest::TearDown();
    }

    // The state a running thread would be in with track t streaming.
    void playing(int32_t track)
    {
        bgm_state = BGM_PLAYING;
        bgm_current_track = track;
        bgm_fade_volume = 1.0f;
        // Points at the fixture's own record, so tests can compare the stream's current track by
        // address.
        bgm_stream.current.store(&records[track]);
        bgm_thread_state.store(BGM_THREAD_STREAMING);
    }
    static void step(int n = 1)
    {
        for (int i = 0; i < n; i++)
            snd_frame_update();
    }
    static uint8_t thread() { return bgm_thread_state.load(); }
};

TEST_F(BgmRequestTest, RequestedTrackNumbers)
{
    // The current track decides one of the cases: asking for 2 again leaves -1, nothing requested.
    bgm_current_track = 2;
    struct Case {
        int32_t track, requested;
    };
    // Any negative number becomes -1. The main list holds 0 to 2 and the extra one 1000 and 1001,
    // so 3, 999, 1002 and 50000 belong to neither and fall back to track 0.
    for (Case c : {Case{1, 1}, Case{2, -1}, Case{-7, -1}, Case{3, 0}, Case{999, 0}, Case{1001, 1001},
                   Case{1002, 0}, Case{50000, 0}}) {
        bgm_request(c.track, BGM_MODE_STOP, 1);
        EXPECT_EQ(bgm_requested_track, c.requested) << c.track;
    }
}

TEST_F(BgmRequestTest, PlayFromIdleWaitsForTheFadeThenStarts)
{
    bgm_request(2, BGM_MODE_PLAY, 5);
    EXPECT_EQ(bgm_state, BGM_FADE_IN);
    EXPECT_EQ(bgm_follow_state, BGM_START);
    EXPECT_FLOAT_EQ(bgm_fade_volume, 0.0f);
    step();  // no current track: the fade ends at once
    EXPECT_EQ(bgm_state, BGM_START);
    step();
    EXPECT_EQ(bgm_state, BGM_PLAYING);
    EXPECT_EQ(bgm_current_track, 2);
    EXPECT_EQ(bgm_requested_track, -1) << "a track without a loop start is not kept as requested";
    EXPECT_FLOAT_EQ(bgm_fade_volume, 1.0f);
    EXPECT_EQ(bgm_stream.current.load(), &records[2]);
    // No engine: the open fails and the thread stays idle, so the step follows it.
    EXPECT_EQ(thread(), BGM_THREAD_IDLE);
    step();
    EXPECT_EQ(bgm_state, BGM_IDLE);

    // A looping track stays requested.
    bgm_request(1, BGM_MODE_PLAY, 5);
    // Five frames of fade, since there is now a current track to fade for, and a sixth step that
    // starts the new one.
    step(6);
    EXPECT_EQ(bgm_current_track, 1);
    EXPECT_EQ(bgm_requested_track, 1);
}

TEST_F(BgmRequestTest, FadeOutAndStopEndsTheTrackAtTheFadeEnd)
{
    playing(2);
    bgm_request(-1, BGM_MODE_STOP, 60);
    EXPECT_EQ(bgm_state, BGM_FADE_OUT);
    for (int f = 1; f < 60; f++) {
        step();
        ASSERT_EQ(bgm_state, BGM_FADE_OUT) << f;
        // Each frame takes 1/60 off the volume, so frame 30 is at 0.5. The tolerance covers the
        // rounding that adds up over repeated float subtractions.
        ASSERT_NEAR(bgm_fade_volume, 1.0f - f / 60.0f, 1e-4) << f;
        ASSERT_EQ(thread(), BGM_THREAD_STREAMING) << f;
    }
    step();  // the 60th frame ends the fade
    EXPECT_FLOAT_EQ(bgm_fade_volume, 0.0f);
    // At the end of the fade the step only orders the stop. It stays in the fade-out state until
    // the thread answers with idle.
    EXPECT_EQ(thread(), BGM_THREAD_STOP);
    EXPECT_EQ(bgm_current_track, -1);
    EXPECT_EQ(bgm_state, BGM_FADE_OUT);
    step();
    EXPECT_EQ(bgm_state, BGM_FADE_OUT) << "waits for the thread";
    bgm_thread_state.store(BGM_THREAD_IDLE);  // the thread has closed the stream
    step();
    EXPECT_EQ(bgm_state, BGM_IDLE);
    EXPECT_EQ(bgm_current_track, -1);
}

TEST_F(BgmRequestTest, TheCurrentTrackKeepsPlayingWithoutAFade)
{
    playing(2);
    // The second mode runs on the state the first one left, which works because neither request
    // changes anything.
    for (int32_t mode : {BGM_MODE_PLAY, BGM_MODE_PLAY_KEEP}) {
        bgm_request(2, mode, 40);
        EXPECT_EQ(bgm_state, BGM_PLAYING);
        EXPECT_EQ(bgm_follow_state, BGM_PLAYING);
        step();
        EXPECT_EQ(bgm_state, BGM_PLAYING);
        EXPECT_FLOAT_EQ(bgm_fade_volume, 1.0f);
        EXPECT_EQ(thread(), BGM_THREAD_STREAMING);
    }
}

TEST_F(BgmRequestTest, ZeroFadeFramesEndTheFadeInOneFrame)
{
    // Zero or negative lengths must give a step of the full volume, not a division by zero or a
    // volume that rises.
    for (int32_t frames : {0, -3}) {
        playing(0);
        bgm_request(-1, BGM_MODE_STOP, frames);
        EXPECT_FLOAT_EQ(bgm_fade_step, 1.0f);
        step();
        EXPECT_EQ(thread(), BGM_THREAD_STOP) << frames;
        EXPECT_FLOAT_EQ(bgm_fade_volume, 0.0f);
    }
}

TEST_F(BgmRequestTest, ANewTrackFadesTheOldOneOutFirst)
{
    playing(0);
    bgm_request(1, BGM_MODE_PLAY, 10);
    EXPECT_EQ(bgm_state, BGM_FADE_OUT);
    EXPECT_EQ(bgm_follow_state, BGM_START);
    step(10);
    EXPECT_EQ(thread(), BGM_THREAD_STOP);
    // The old track stays current until the start step, two steps later. A plain stop differs: it
    // sets the current track to -1 as the fade ends.
    EXPECT_EQ(bgm_current_track, 0);
    bgm_thread_state.store(BGM_THREAD_IDLE);
    step();
    EXPECT_EQ(bgm_state, BGM_START);
    step();
    EXPECT_EQ(bgm_current_track, 1);
    EXPECT_EQ(bgm_stream.current.load(), &records[1]);
}

TEST_F(BgmRequestTest, APauseLosesThePositionAndAResumeStartsTheTrackAgain)
{
    playing(1);
    // A looping track stays requested while it plays, so this completes the state playing() sets
    // up.
    bgm_requested_track = 1;
    bgm_request(-1, BGM_MODE_PAUSE, 3);
    EXPECT_EQ(bgm_state, BGM_FADE_OUT);
    EXPECT_EQ(bgm_follow_state, BGM_PAUSED);
    step(3);
    EXPECT_EQ(thread(), BGM_THREAD_PAUSE);
    // Unlike a stop, a pause changes the state at the end of the fade without waiting for the
    // thread.
    EXPECT_EQ(bgm_state, BGM_PAUSED);
    EXPECT_EQ(bgm_current_track, 1);
    EXPECT_FALSE(bgm_is_active());
    // The thread ends the stream and reports idle; the state follows it.
    bgm_thread_state.store(BGM_THREAD_IDLE);
    bgm_stream.current.store(nullptr);
    step();
    EXPECT_EQ(bgm_state, BGM_IDLE);

    // No track number is given: the resume goes by the current track, which the pause left at 1.
    bgm_request(-1, BGM_MODE_RESUME, 4);
    EXPECT_EQ(bgm_state, BGM_FADE_IN);
    // With no stream open there is nothing to hear, yet the fade runs its full four frames because
    // a track is still current. With none current it would end in the first step.
    for (int f = 1; f < 4; f++) {
        step();
        ASSERT_EQ(bgm_state, BGM_FADE_IN) << "a silent fade, frame " << f;
        ASSERT_EQ(bgm_stream.current.load(), nullptr);
    }
    step();
    EXPECT_EQ(bgm_state, BGM_START);
    step();
    EXPECT_EQ(bgm_state, BGM_PLAYING);
    EXPECT_EQ(bgm_current_track, 1);
    EXPECT_EQ(bgm_stream.current.load(), &records[1]) << "opened again, from its beginning";
}

TEST_F(BgmRequestTest, AHeldRequestOnlyRecordsItsTrack)
{
    flag_words[4] |= BGM_FW4_HOLD;
    // An odd value that the held request must leave alone; had it set up its fade, this would read
    // 30.
    bgm_fade_frames = 7;
    bgm_request(1, BGM_MODE_PLAY, 30);
    EXPECT_EQ(bgm_requested_track, 1);
    EXPECT_EQ(bgm_state, BGM_IDLE);
    EXPECT_EQ(bgm_fade_frames, 7);
    playing(0);
    // Held while a track plays, the stop still overwrites the requested track with -1, but the
    // music goes on.
    bgm_request(-1, BGM_MODE_STOP, 30);
    EXPECT_EQ(bgm_state, BGM_PLAYING);
    EXPECT_EQ(bgm_requested_track, -1);
}

TEST_F(BgmRequestTest, ThreadStatesSeenByTheRequestsAndTheStep)
{
    struct Case {
        uint8_t thread;
        bool active;
        int32_t followed;  // bgm_state after a step from BGM_PLAYING
    };
    // Only four answers move a playing state: ended, idle and quit make it idle, and pause makes
    // it paused. Opening counts as not active, yet the state stays playing while the thread is at
    // it.
    const Case cases[] = {
        {BGM_THREAD_ENDED, false, BGM_IDLE},       {BGM_THREAD_IDLE, false, BGM_IDLE},
        {BGM_THREAD_STREAMING, true, BGM_PLAYING}, {BGM_THREAD_STOP, true, BGM_PLAYING},
        {BGM_THREAD_START, true, BGM_PLAYING},     {BGM_THREAD_PAUSE, false, BGM_PAUSED},
        {BGM_THREAD_RESUME, true, BGM_PLAYING},    {BGM_THREAD_OPENING, false, BGM_PLAYING},
        {BGM_THREAD_QUIT, false, BGM_IDLE},
    };
    for (const Case& c : cases) {
        bgm_thread_state.store(c.thread);
        EXPECT_EQ(bgm_is_active(), c.active) << int(c.thread);
        // Set again for each case, because the step before may have moved it to idle or paused.
        bgm_state = BGM_PLAYING;
        step();
        EXPECT_EQ(bgm_state, c.followed) << int(c.thread);
    }
}

TEST_F(BgmRequestTest, ATrackTheListsDoNotHoldStartsNothing)
{
    bgm_tracks.count = 0;  // the pack's tracks were all missing
    bgm_request(2, BGM_MODE_PLAY, 1);
    // The fallback to track 0 does not check that the list holds one. The start step then finds no
    // record, so the state settles at idle with no current track.
    EXPECT_EQ(bgm_requested_track, 0);
    step(3);
    EXPECT_EQ(bgm_state, BGM_IDLE);
    EXPECT_EQ(bgm_current_track, -1);
    EXPECT_EQ(bgm_stream.current.load(), nullptr);
    EXPECT_EQ(thread(), BGM_THREAD_IDLE);
}

TEST_F(BgmRequestTest, VolumePercentages)
{
    struct Case {
        int32_t set, got;
    };
    // Values are clamped to 0 to 100, and 7 must come back as 7 however the volume is kept in
    // between.
    for (auto [set, got] : {Case{50, 50}, Case{-3, 0}, Case{250, 100}, Case{7, 7}}) {
        bgm_set_volume_percent(set);
        EXPECT_EQ(bgm_get_volume_percent(), got) << set;
    }
    bgm_set_gain(0.6f);
    EXPECT_FLOAT_EQ(bgm_get_gain(), 0.6f);
}

// A case that ends inside a silent fade-in (the opening's music request, with no
// music thread) must not reach the next case: there the fade would end, find no
// thread, and settle on the track it found current over the one the case asked for.
TEST_F(BgmRequestTest, AFadeLeftRunningEndsWithTheCaseThatLeftIt)
{
    bgm_request(2, BGM_MODE_PLAY, 30);
    bgm_thread_state.store(BGM_THREAD_ENDED);
    ASSERT_EQ(bgm_state, BGM_FADE_IN);
    runtime_fresh();
    // What the next case would set up. A current track matters here: a fade left over would then
    // run its frames out instead of ending in the first step.
    bgm_current_track = 0;
    bgm_requested_track = 1;
    // One step more than the 30 frames of the abandoned fade, so it would have ended by now and
    // replaced the requested 1 with the current 0.
    frame_step(31);
    EXPECT_EQ(bgm_requested_track, 1);
    EXPECT_EQ(bgm_state, BGM_IDLE);
    runtime_teardown();
}

}  // namespace
