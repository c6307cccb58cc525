// The music thread on the engine (dummy driver): looping, the ends of a track,
// pause and resume through the requests, switching packs, volumes and quitting.
#include <FAudio.h>

#include <chrono>

#include "audio/snd_memory.h"
#include "audio_fixture.h"
#include "support/alloc_count.h"
#include "support/music_pack_writer.h"
#include "support/ogg_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t RATE = 22050;

struct BgmStreamTest : AudioTest {
    void SetUp() override
    {
        AudioTest::SetUp();
        std::vector<MusicPackTrack> tracks(5);
        tracks[0] = {RATE / 2, 1, RATE, 440.0, "2205,8820"};  // loops between 0.1 s and 0.4 s
        tracks[1] = {RATE * 3 / 2, 1, RATE, 440.0, "0,22050"};  // ends at 1 s
        tracks[2] = {RATE / 2, 1, RATE, 440.0, ""};             // plays once
        tracks[3] = {RATE * 3 / 10, 2, RATE, 440.0, "2205,999999"};  // loop end past the end
        tracks[4] = {RATE / 2, 1, RATE, 440.0, "0,999999"};
        ASSERT_TRUE(music_pack_write(data.data, "one", "One", tracks));
        ASSERT_TRUE(snd_init());
        bgm_scan_packs();
        ASSERT_EQ(bgm_load_pack(0), 5);
    }

    static uint8_t thread() { return bgm_thread_state.load(); }

    // The thread starts track k at once (what the sound step's start does).
    static void start_track(int32_t k)
    {
        bgm_stream.current.store(bgm_track_record(k));
        bgm_open_track(1.0f);
    }
    static bool wait_state(uint8_t state, int ms)
    {
        return frames_until([state] { return thread() == state; }, ms);
    }
    static uint64_t played()
    {
        FAudioSourceVoice* voice = bgm_stream.voice.load();
        if (!voice)
            return 0;
        FAudioVoiceState st{};
        FAudioSourceVoice_GetState(voice, &st, 0);
        return st.SamplesPlayed;
    }
    static float voice_volume()
    {
        float v = -1.0f;
        if (FAudioSourceVoice* voice = bgm_stream.voice.load())
            FAudioVoice_GetVolume(voice, &v);
        return v;
    }
};

TEST_F(BgmStreamTest, ALoopingTrackStreamsUntilStopped)
{
    start_track(0);
    ASSERT_TRUE(wait_state(BGM_THREAD_STREAMING, 2000));
    // Three times the track's length, still going and still playing.
    for (int i = 0; i < 6; i++) {
        frames(16);
        ASSERT_EQ(thread(), BGM_THREAD_STREAMING) << i;
    }
    EXPECT_GT(played(), uint64_t(RATE)) << "more than the track holds";
    EXPECT_EQ(bgm_request_stop(), 1);
    ASSERT_TRUE(wait_state(BGM_THREAD_IDLE, 2000));
    EXPECT_EQ(bgm_stream.voice.load(), nullptr);
    EXPECT_FALSE(bgm_stream.decoder_open);
    EXPECT_EQ(bgm_request_stop(), 0) << "nothing streams";
}

TEST_F(BgmStreamTest, HowATrackEnds)
{
    struct Case {
        const char* what;
        int32_t track;
        double idle_after, idle_before;  // seconds from the start request
    };
    const Case cases[] = {
        // Loop start 0: ends at its loop end (1 s), heard to that point.
        {"at its loop end", 1, 0.9, 3.0},
        // Without a loop end: plays out to its end.
        {"at its end", 2, 0.4, 3.0},
        // A loop end past the end of the file and loop start 0: the file's end.
        {"at its end, loop end past it", 4, 0.4, 3.0},
    };
    for (const Case& c : cases) {
        auto t0 = Clock::now();
        start_track(c.track);
        ASSERT_EQ(thread(), BGM_THREAD_START) << c.what;
        ASSERT_TRUE(wait_state(BGM_THREAD_IDLE, int(c.idle_before * 1000))) << c.what;
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        EXPECT_GE(seconds, c.idle_after) << c.what;
        EXPECT_EQ(bgm_stream.voice.load(), nullptr) << c.what;
    }
}

TEST_F(BgmStreamTest, ALoopEndPastTheFileLoopsFromTheFileEnd)
{
    start_track(3);
    ASSERT_TRUE(wait_state(BGM_THREAD_STREAMING, 2000));
    frames(75);  // 1.2 s, four times the track
    EXPECT_EQ(thread(), BGM_THREAD_STREAMING);
    // Playing all along, not stalled at the end of the data.
    EXPECT_GT(played(), uint64_t(RATE * 8 / 10));
}

// Once a track streams, the music thread's refills and the buffers it queues
// allocate nothing on any thread: the engine's queue entries come from its pool.
TEST_F(BgmStreamTest, StreamingAllocatesNothingOnceStarted)
{
    const size_t entries = snd_memory_pool_used();
    start_track(3);  // stereo: a buffer lasts 0.74 s
    ASSERT_TRUE(wait_state(BGM_THREAD_STREAMING, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uint64_t before = played();
    alloc_count_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(alloc_count_stop(), 0u);
    EXPECT_EQ(thread(), BGM_THREAD_STREAMING);
    EXPECT_GT(played() - before, uint64_t(RATE * 2)) << "three buffers and more went through";
    EXPECT_EQ(bgm_request_stop(), 1);
    ASSERT_TRUE(wait_state(BGM_THREAD_IDLE, 2000));
    // The engine's work buffers start as small blocks of the pool and, grown,
    // move to the heap: the pool may end with fewer blocks, never with more.
    EXPECT_LE(snd_memory_pool_used(), entries) << "every entry back once the voice is gone";
}

TEST_F(BgmStreamTest, ADamagedTrackEndsInsteadOfSpinning)
{
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(ogg_write_memory(1, RATE, ogg_sine(RATE, 1, 440.0, RATE, 0.5), ogg));
    // Spoil a stretch of the sound pages: they fail their checks and leave a hole.
    for (size_t i = ogg.size() * 3 / 4; i < ogg.size() * 3 / 4 + 64; i++)
        ogg[i] = uint8_t(i * 37);
    data.write("music/one/bgm02.ogg", ogg.data(), ogg.size());
    start_track(2);
    ASSERT_EQ(thread(), BGM_THREAD_START);
    EXPECT_TRUE(wait_state(BGM_THREAD_IDLE, 3000));
}

TEST_F(BgmStreamTest, PauseLosesThePositionAndResumeStartsAgain)
{
    bgm_request(0, BGM_MODE_PLAY, 2);
    ASSERT_TRUE(frames_until([] { return thread() == BGM_THREAD_STREAMING && played() > RATE * 3 / 10; }, 3000));
    uint64_t before = played();
    EXPECT_TRUE(bgm_is_active());

    bgm_request(-1, BGM_MODE_PAUSE, 2);
    ASSERT_TRUE(frames_until([] { return bgm_state == BGM_IDLE; }, 2000));
    EXPECT_EQ(thread(), BGM_THREAD_IDLE);
    EXPECT_EQ(bgm_stream.voice.load(), nullptr) << "the stream ended";
    EXPECT_EQ(bgm_current_track, 0);
    EXPECT_FALSE(bgm_is_active());

    bgm_request(-1, BGM_MODE_RESUME, 3);
    for (int f = 0; f < 3; f++) {
        snd_frame_update();
        EXPECT_EQ(thread(), BGM_THREAD_IDLE) << "silent while the fade runs, frame " << f;
    }
    ASSERT_TRUE(wait_state(BGM_THREAD_STREAMING, 2000));
    EXPECT_LT(played(), before) << "from the beginning";
    EXPECT_EQ(bgm_state, BGM_PLAYING);
}

TEST_F(BgmStreamTest, VolumesReachTheStreamingVoice)
{
    bgm_request(0, BGM_MODE_PLAY, 1);
    ASSERT_TRUE(frames_until([] { return thread() == BGM_THREAD_STREAMING && bgm_state == BGM_PLAYING; }, 2000));
    EXPECT_FLOAT_EQ(voice_volume(), 1.0f);
    bgm_set_volume_percent(50);
    EXPECT_FLOAT_EQ(voice_volume(), 0.5f);
    bgm_set_gain(0.5f);
    EXPECT_FLOAT_EQ(voice_volume(), 0.25f);
    // The quit fade sets the voice directly.
    bgm_set_voice_volume(0.3f);
    EXPECT_FLOAT_EQ(voice_volume(), 0.3f);
    // A fade-out lowers it frame by frame.
    bgm_request(-1, BGM_MODE_STOP, 4);
    snd_frame_update();
    EXPECT_NEAR(voice_volume(), 0.25f * 0.75f, 1e-6);
}

TEST_F(BgmStreamTest, SwitchingPacksRestartsTheSameTrackNumber)
{
    std::vector<MusicPackTrack> tracks(2);
    tracks[0] = {RATE / 2, 1, RATE, 660.0, "2205,8820"};
    tracks[1] = {RATE / 2, 1, RATE, 660.0, "2205,8820"};
    ASSERT_TRUE(music_pack_write(data.data, "two", "Two", tracks));
    bgm_scan_packs();
    ASSERT_EQ(bgm_pack_count, 2);
    ASSERT_EQ(bgm_load_pack(0), 5);

    bgm_request(0, BGM_MODE_PLAY, 1);
    ASSERT_TRUE(frames_until([] { return thread() == BGM_THREAD_STREAMING && bgm_state == BGM_PLAYING; }, 2000));
    bgm_switch_pack(1);
    EXPECT_EQ(bgm_pack_index, 1);
    EXPECT_EQ(std::string(bgm_tracks.title), "Two");
    EXPECT_EQ(bgm_state, BGM_FADE_IN);
    ASSERT_TRUE(frames_until([] { return thread() == BGM_THREAD_STREAMING; }, 2000));
    EXPECT_EQ(bgm_current_track, 0);
    EXPECT_EQ(bgm_stream.current.load(), &bgm_tracks.tracks[0]);

    bgm_switch_pack(1);  // the current pack: nothing happens
    EXPECT_EQ(thread(), BGM_THREAD_STREAMING);
}

TEST_F(BgmStreamTest, FreeingAnExtraPacksTracksStopsOnlyItsOwnMusic)
{
    std::vector<MusicPackTrack> tracks(1);
    tracks[0] = {RATE / 2, 1, RATE, 660.0, "2205,8820"};
    ASSERT_TRUE(music_pack_write_in(data.data, "ex/p/music", "P", tracks));
    ASSERT_EQ(bgm_parse_pack_list(&bgm_extra_tracks, "ex/p/music/pack.dat"), 1);

    bgm_request(BGM_TRACK_MAX, BGM_MODE_PLAY, 1);
    ASSERT_TRUE(frames_until([] { return thread() == BGM_THREAD_STREAMING && bgm_state == BGM_PLAYING; }, 2000));
    EXPECT_EQ(bgm_current_track, BGM_TRACK_MAX);
    bgm_free_extra_tracks();
    EXPECT_EQ(thread(), BGM_THREAD_IDLE);
    EXPECT_EQ(bgm_state, BGM_IDLE);
    EXPECT_EQ(bgm_current_track, -1);
    EXPECT_EQ(bgm_stream.current.load(), nullptr);
    frames(5);
    EXPECT_EQ(thread(), BGM_THREAD_IDLE) << "nothing starts again";

    // The base game's music plays on through it.
    ASSERT_EQ(bgm_parse_pack_list(&bgm_extra_tracks, "ex/p/music/pack.dat"), 1);
    bgm_request(0, BGM_MODE_PLAY, 1);
    ASSERT_TRUE(frames_until([] { return thread() == BGM_THREAD_STREAMING && bgm_state == BGM_PLAYING; }, 2000));
    bgm_free_extra_tracks();
    EXPECT_EQ(thread(), BGM_THREAD_STREAMING);
    EXPECT_EQ(bgm_current_track, 0);
    EXPECT_EQ(bgm_extra_tracks.count, 0);
}

TEST_F(BgmStreamTest, QuittingEndsAndJoinsTheThreadWhileItStreams)
{
    start_track(0);
    ASSERT_TRUE(wait_state(BGM_THREAD_STREAMING, 2000));
    auto t0 = Clock::now();
    snd_shutdown();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 2.0);
    EXPECT_EQ(thread(), BGM_THREAD_ENDED);
    EXPECT_EQ(bgm_stream.voice.load(), nullptr);
    EXPECT_EQ(xaudio2, nullptr);
    EXPECT_EQ(sound_heap, nullptr);
    EXPECT_EQ(bgm_tracks.tracks, nullptr);
}

TEST_F(AudioTest, WithoutADeviceStartUpSaysSoAndTheGameGoesOnSilent)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    bool started = snd_init();
    std::string err = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(started);
    EXPECT_NE(err.find("Failed creating mastering voice: 0X"), std::string::npos) << err;
    EXPECT_EQ(xaudio2, nullptr);
    EXPECT_EQ(bgm_thread_state.load(), BGM_THREAD_ENDED);

    // The data still load; nothing plays and nothing waits for a thread.
    write_wav("sound", 0, tone_wav(100));
    ASSERT_NE(sound_heap, nullptr);
    EXPECT_EQ(se_load_bank("sound/", &se_bank, true), 1);
    EXPECT_EQ(se_play(0, 15), -1);
    ASSERT_TRUE(music_pack_write(data.data, "one", "One", {MusicPackTrack{}}));
    bgm_scan_packs();
    EXPECT_EQ(bgm_load_pack(0), 1);
    bgm_request(0, BGM_MODE_PLAY, 1);
    frames(3);
    EXPECT_EQ(bgm_state, BGM_IDLE);
    EXPECT_FALSE(bgm_is_active());
    snd_shutdown();
    EXPECT_EQ(sound_heap, nullptr);
}

}  // namespace
