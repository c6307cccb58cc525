// The music stream's refill at steady state: buffer after buffer of a looping track,
// loop backs included, decodes without one allocation once the decoder has decoded
// its first blocks. (The music thread's only steady allocation is FAudio's own entry
// for each submitted buffer; see docs/architecture.md.)
#include "audio_fixture.h"
#include "support/alloc_count.h"
#include "support/music_pack_writer.h"

namespace {

constexpr uint32_t RATE = 22050;

struct BgmRefillTest : AudioTest {
    void SetUp() override
    {
        AudioTest::SetUp();
        sound_heap = heap_create(HEAP_SOUND_SIZE);
    }
    void TearDown() override
    {
        bgm_close_voice();
        bgm_free_track_list(&bgm_tracks);
        AudioTest::TearDown();
    }
};

TEST_F(BgmRefillTest, RefillsAllocateNothingOnceTheDecoderIsWarm)
{
    struct Case {
        const char* what;
        MusicPackTrack track;
    };
    // A buffer holds 1.49 s of mono at 22050 Hz, 0.37 s of stereo at 44100 Hz.
    const Case cases[] = {
        {"a loop back in about every buffer", {RATE * 3, 1, RATE, 440.0, "11025,44100"}},
        {"several loop backs in a buffer", {RATE / 2, 1, RATE, 440.0, "2205,8820"}},
        {"loop end at the file's end", {RATE * 2, 1, RATE, 330.0, "22050,44100"}},
        {"loop end past the file's end, stereo", {44100, 2, 44100, 440.0, "4410,999999"}},
    };
    std::vector<MusicPackTrack> tracks;
    for (const Case& c : cases)
        tracks.push_back(c.track);
    ASSERT_TRUE(music_pack_write(data.data, "one", "One", tracks));
    bgm_scan_packs();
    ASSERT_EQ(bgm_load_pack(0), int32_t(tracks.size()));

    std::vector<uint8_t> buf(BGM_BUFFER_SIZE);
    constexpr int WARM = 2, COUNTED = 8;
    for (size_t k = 0; k < tracks.size(); k++) {
        const Case& c = cases[k];
        const MusicTrack* track = &bgm_tracks.tracks[k];
        ASSERT_TRUE(bgm_open_decoder(track->path, &bgm_stream.decoder)) << c.what;
        bgm_stream.decoder_open = true;
        bgm_thread_state.store(BGM_THREAD_STREAMING);
        bgm_stream_rewind(track);

        bool natural_end = false;
        for (int i = 0; i < WARM; i++)
            bgm_stream_fill(buf.data(), natural_end);
        uint64_t decoded = 0;
        alloc_count_start();
        for (int i = 0; i < COUNTED; i++)
            decoded += bgm_stream_fill(buf.data(), natural_end);
        EXPECT_EQ(alloc_count_stop(), 0u) << c.what;
        // Still going, every buffer full, and more than the whole file: the counted
        // refills went back to the loop start.
        EXPECT_FALSE(natural_end) << c.what;
        EXPECT_EQ(bgm_thread_state.load(), BGM_THREAD_STREAMING) << c.what;
        const uint64_t frame = uint64_t(c.track.channels) * 2;
        EXPECT_EQ(decoded, COUNTED * (BGM_BUFFER_SIZE - BGM_BUFFER_SIZE % frame)) << c.what;
        EXPECT_GT(decoded, uint64_t(c.track.frames) * frame) << c.what;
        bgm_close_voice();
    }
}

}  // namespace
