// Music packs: the pack list, "pack.dat" lines and the tracks that open.
#include <algorithm>
#include <cstring>

#include "audio_fixture.h"
#include "support/music_pack_writer.h"
#include "support/ogg_writer.h"

namespace {

// Follows a music pack from its text to its opened tracks. bgm_pack_parse turns the text into a
// title, numbered track paths and loop points; bgm_parse_pack_list reads such a file and also
// opens each track; bgm_scan_packs finds the packs and bgm_load_pack loads one by its index. The
// results land in the global track lists, which the fixture frees before the base fixture goes
// down. A list keeps two numbers that differ when files are missing: records, the tracks the text
// names, and count, the tracks that opened.
struct BgmPackTest : AudioTest {
    void SetUp() override
    {
        AudioTest::SetUp();
        sound_heap = heap_create(HEAP_SOUND_SIZE);
    }
    void TearDown() override
    {
        bgm_free_track_list(&bgm_tracks);
        bgm_free_track_list(&bgm_extra_tracks);
        AudioTest::TearDown();
    }
};

struct ParseCase {
    const char* what;
    std::string text;
    // Line feeds decide this: the first two end the title and the path prefix, and each later one
    // makes a track. Text after the last line feed makes none, and fewer than three give 0.
    int32_t records;
    std::string title;
    std::vector<std::pair<int32_t, int32_t>> loops;  // of the first tracks
};

TEST_F(BgmPackTest, PackLinesGiveTitleTrackPathsAndLoopPoints)
{
    // In the first row, "1000,500" keeps its start but loses an end that lies before it, a
    // semicolon ends the numbers, "5" without a comma gives no loop at all, a third number is
    // ignored and blanks around numbers are skipped. In the overflow row, an end too large for 32
    // bits becomes 2147483647.
    const ParseCase cases[] = {
        {"loop rules", "Title\nmusic/x/bgm\n1000,500\n0,100;fade\n;1,2\n5\n10,20,5\n 7 , 9 \n", 6, "Title",
         {{1000, 0}, {0, 100}, {0, 0}, {0, 0}, {10, 20}, {7, 9}}},
        {"one line feed short of a third track", "T\nP\n1,2\n3,4", 1, "T", {{1, 2}}},
        {"carriage returns stay", "Title\r\nP\r\n100,200\r\n", 1, "Title\r", {{100, 200}}},
        {"a number stops at the carriage return", "T\nP\n100\r,200\r\n", 1, "T", {{100, 200}}},
        {"no track lines", "Only a title", 0, "Only a title", {}},
        {"two line feeds", "T\nP\n", 0, "T", {}},
        {"sign and overflow", "T\nP\n-5,99999999999\n+3,-2\n", 2, "T", {{-5, 2147483647}, {3, 0}}},
        {"the text ends at a zero byte", std::string("T\nP\n1,2\n\0\n\n\n", 12), 1, "T", {{1, 2}}},
    };
    for (const ParseCase& c : cases) {
        // The same list is parsed into again and again without being freed between cases, so each
        // call has to replace what the last one left.
        EXPECT_EQ(bgm_pack_parse(c.text.c_str(), &bgm_tracks), c.records) << c.what;
        ASSERT_NE(bgm_tracks.title, nullptr) << c.what;
        EXPECT_EQ(std::string(bgm_tracks.title), c.title) << c.what;
        // Stops the test on a mismatch, because the loop below indexes the tracks and must not run
        // past those that exist.
        ASSERT_EQ(bgm_tracks.records, c.records) << c.what;
        for (size_t k = 0; k < c.loops.size(); k++) {
            EXPECT_EQ(bgm_tracks.tracks[k].loop_start, c.loops[k].first) << c.what << " track " << k;
            EXPECT_EQ(bgm_tracks.tracks[k].loop_end, c.loops[k].second) << c.what << " track " << k;
        }
    }

    // The carriage return stays in the prefix too, so the paths carry it.
    bgm_pack_parse("Title\r\ndata/x/bgm\r\n\r\n", &bgm_tracks);
    // A path is the prefix, the track number with at least two digits, and ".ogg". Only the line
    // feed ends the prefix line, so the carriage return lands in the middle of the path.
    EXPECT_EQ(std::string(bgm_tracks.tracks[0].path), "data/x/bgm\r00.ogg");
}

TEST_F(BgmPackTest, TwelveTracksNeedFourteenLineFeedsAndNumberFromZero)
{
    std::string text = "Twelve\ndata/music/t/bgm\n";
    for (int k = 0; k < 12; k++)
        text += "\n";
    ASSERT_EQ(bgm_pack_parse(text.c_str(), &bgm_tracks), 12);
    EXPECT_EQ(std::string(bgm_tracks.tracks[0].path), "data/music/t/bgm00.ogg");
    EXPECT_EQ(std::string(bgm_tracks.tracks[7].path), "data/music/t/bgm07.ogg");
    EXPECT_EQ(std::string(bgm_tracks.tracks[11].path), "data/music/t/bgm11.ogg");
    // Dropping one line feed leaves 13, and 13 - 2 gives 11 tracks.
    text.pop_back();
    EXPECT_EQ(bgm_pack_parse(text.c_str(), &bgm_tracks), 11);
}

TEST_F(BgmPackTest, TheTrackCountIsBounded)
{
    // 1007 line feeds ask for 1005 tracks; the parser keeps 1000, says so on stderr and still
    // succeeds.
    std::string text = "Many\nP\n" + std::string(1005, '\n');
    testing::internal::CaptureStderr();
    EXPECT_EQ(bgm_pack_parse(text.c_str(), &bgm_tracks), BGM_TRACK_MAX);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("only the first 1000"), std::string::npos);
    // The two digits of a track number are a minimum, so the last track gets three.
    EXPECT_EQ(std::string(bgm_tracks.tracks[999].path), "P999.ogg");
}

TEST_F(BgmPackTest, TracksThatDoNotOpenAreSkippedButKeepTheirPlaces)
{
    std::vector<MusicPackTrack> tracks(4);
    tracks[0].loop_line = "100,200";
    // The pack file still lists this track, but no music file is written for it.
    tracks[1].write_file = false;
    tracks[1].loop_line = "300,400";
    tracks[2].channels = 2;
    tracks[2].rate = 44100;
    tracks[2].loop_line = "500";
    tracks[3].loop_line = "1,2";
    ASSERT_TRUE(music_pack_write(data.data, "p", "Pack", tracks));
    // Replaces a track that was written properly, so the file exists and fails only when it is
    // decoded.
    data.write("music/p/bgm03.ogg", "not an ogg file");

    testing::internal::CaptureStderr();
    EXPECT_EQ(bgm_parse_pack_list(&bgm_tracks, "music/p/pack.dat"), 2);
    // Each track that does not open is named once, the missing one and the undecodable one.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("bgm01.ogg: "), std::string::npos) << said;
    EXPECT_NE(said.find("bgm03.ogg: "), std::string::npos) << said;
    EXPECT_EQ(bgm_tracks.count, 2);
    EXPECT_EQ(bgm_tracks.records, 4);
    struct Want {
        uint16_t tag, channels;
        uint32_t rate;
        int32_t loop_start, loop_end;
    };
    // A track that did not open has its whole entry cleared, loop points included: track 1 asked
    // for 300,400 and ends with 0,0. Track 2 opened, but its "500" is a single number and gives no
    // loop.
    const Want want[] = {{1, 1, 22050, 100, 200}, {0, 0, 0, 0, 0}, {1, 2, 44100, 0, 0}, {0, 0, 0, 0, 0}};
    for (int k = 0; k < 4; k++) {
        const MusicTrack& t = bgm_tracks.tracks[k];
        uint16_t tag = t.format.wFormatTag, channels = t.format.nChannels, bits = t.format.wBitsPerSample;
        uint32_t rate = t.format.nSamplesPerSec;
        EXPECT_EQ(tag, want[k].tag) << k;
        EXPECT_EQ(channels, want[k].channels) << k;
        EXPECT_EQ(rate, want[k].rate) << k;
        EXPECT_EQ(t.loop_start, want[k].loop_start) << k;
        EXPECT_EQ(t.loop_end, want[k].loop_end) << k;
        if (tag) {
            uint16_t block = t.format.nBlockAlign, extra = t.format.cbSize;
            uint32_t bytes = t.format.nAvgBytesPerSec;
            EXPECT_EQ(bits, 16);
            EXPECT_EQ(block, channels * 2);
            // Rate times frame size: 22050 * 2 = 44100 for the mono track, 44100 * 4 = 176400 for
            // the stereo one.
            EXPECT_EQ(bytes, rate * channels * 2);
            EXPECT_EQ(extra, 18);
        }
    }
    // The track numbers stop at the count that opened, not at the records.
    EXPECT_NE(bgm_track_record(1), nullptr);
    EXPECT_EQ(bgm_track_record(2), nullptr);
}

TEST_F(BgmPackTest, TrackPathsStayInTheDataFolder)
{
    std::vector<int16_t> tone = ogg_sine(2205, 1, 440.0, 22050, 0.5);
    ASSERT_TRUE(ogg_write_file(data.data + "/music/q/bgm00.ogg", 1, 22050, tone));
    // The working folder's own files are out of reach.
    ASSERT_TRUE(ogg_write_file(data.dir.at("outside00.ogg"), 1, 22050, tone));
    struct PathCase {
        const char* prefix;
        int32_t opened;
    };
    // A prefix has to lead through the data folder by name, with "./", backslashes and other
    // letter case accepted. "music/q/bgm" is refused for lacking "data/", and the last one climbs
    // three levels from data/music/q to reach the file outside.
    const PathCase cases[] = {
        {"data/music/q/bgm", 1}, {"./data/music/q/bgm", 1}, {"DATA\\Music\\Q\\BGM", 1},
        {"music/q/bgm", 0},      {"outside", 0},            {"data/../outside", 0},
        {"/etc/bgm", 0},         {"data/music/q/../../../outside", 0},
    };
    for (const PathCase& c : cases) {
        // Three line feeds, so one track: the prefix followed by 00.ogg. The file is rewritten for
        // each case.
        data.write("music/q/pack.dat", std::string("Q\n") + c.prefix + "\n\n");
        EXPECT_EQ(bgm_parse_pack_list(&bgm_tracks, "music/q/pack.dat"), c.opened) << c.prefix;
    }
}

TEST_F(BgmPackTest, PacksAreTheMusicFoldersWithAPackFile)
{
    // Nine of these ten folders get a pack file, one more than the list holds, so "j" drops off
    // the end. They are created out of order, and "C" has to sort between "b" and "e", which a
    // plain byte comparison would not do.
    for (const char* f : {"b", "a", "C", "no-pack", "e", "f", "g", "h", "i", "j"}) {
        data.make_folder(std::string("music/") + f);
        if (std::strcmp(f, "no-pack") != 0)
            data.write(std::string("music/") + f + "/pack.dat", "T\nP\n");
    }
    // A plain file beside the folders must not be taken for a pack.
    data.write("music/file.txt", "T\nP\n");
    bgm_scan_packs();
    ASSERT_EQ(bgm_pack_count, BGM_PACK_MAX);
    const char* want[] = {"music/a", "music/b", "music/C", "music/e", "music/f", "music/g", "music/h", "music/i"};
    for (int i = 0; i < BGM_PACK_MAX; i++)
        EXPECT_EQ(std::string(bgm_pack_names[i]), want[i]);

    // An index beyond the packs loads the first.
    data.write("music/a/pack.dat", "First\ndata/music/a/bgm\n\n");
    // The result is the number of tracks that opened, 0 here because the pack names a track with
    // no music file; the index of the pack chosen is in bgm_pack_index.
    EXPECT_EQ(bgm_load_pack(12), 0);
    EXPECT_EQ(bgm_pack_index, 0);
    EXPECT_EQ(std::string(bgm_tracks.title), "First");
    EXPECT_EQ(bgm_tracks.records, 1);
}

}  // namespace
