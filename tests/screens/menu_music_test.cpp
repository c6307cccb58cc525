// Page 4 of the in-game menu, the music page: the silent cursor and its thumb,
// the play modes driven by the music layer's current track and the clock, the
// beat, the stop that brings back the music the page found, the disc with item
// 95, and the page drawn.
#include <algorithm>
#include <set>

#include "audio/bgm.h"
#include "core/maths.h"
#include "platform/clock.h"
#include "screens/menu_music.h"
#include "screens/menu_page_bench.h"

namespace {

// Plays the music layer's part for the page: a test reads the requests the page made from the
// bench, then sets bgm_current_track by hand to say that a track has started or stopped. Time runs
// on two scales, the fake clock for a track's length and stepped frames for beats, silence and the
// disc's speed. The usual order is open the page, confirm, set the current track, step, and only
// then move the clock. TearDown restores the real clock and resets the music layer, since both are
// shared with other tests.
constexpr uint8_t ITEM_MUSIC = 94;
constexpr uint8_t ITEM_DISC = 95;
constexpr int LENGTH_S = 100;  // every track's length
constexpr int TEMPO = 60;      // a beat every 60 frames

struct MenuMusicTest : MenuPageTest {
    void SetUp() override
    {
        MenuPageTest::SetUp();
        // Text 9: track t's name (a letter) and its number list (length, tempo).
        std::vector<TextCodes> nine;
        // Track t takes two lines, its name at 2t and its numbers at 2t + 1, so the order of the
        // two pushes matters. Names repeat after 26 tracks: track 24 is "y" and track 26 is "a"
        // again.
        for (int t = 0; t < 56; t++) {
            nine.push_back(text_ascii_codes(std::string(1, char('a' + t % 26))));
            nine.push_back(text_number_list({uint16_t(LENGTH_S), uint16_t(TEMPO)}));
        }
        set_text(9, text_join_lines(nine));
        equip({ITEM_MUSIC});
        clock_use_fake(true);
        clock_fake_set(5000);
        bgm_current_track = 7;  // the field's music
        bgm_requested_track = 7;
    }
    void TearDown() override
    {
        clock_use_fake(false);
        bgm_reset();
        MenuPageTest::TearDown();
    }
    // Here `from` counts music requests alone, so it has to come from music_now() and not from
    // sounds_now(), which counts by another list.
    std::vector<BenchSound> music_since(size_t from) const
    {
        std::vector<BenchSound> out;
        size_t i = 0;
        // The kind is tested first, so i goes up only for music and other sounds do not shift the
        // position.
        for (const BenchSound& s : bench.sounds)
            if (s.kind == BenchSound::music && i++ >= from)
                out.push_back(s);
        return out;
    }
    size_t music_now() const { return music_since(0).size(); }
    // Exactly one request must have been made, so a page that repeats its request on each frame
    // fails as well. The size is asserted first because got[0] would be out of range on an empty
    // list.
    static void expect_request(const std::vector<BenchSound>& got, int track, int mode, int fade)
    {
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].id, track);
        EXPECT_EQ(got[0].mode, mode);
        EXPECT_EQ(got[0].fade, fade);
    }
};

struct CursorCase {
    bool disc;
    int downs, ups;
    int first, row;
    float thumb;
};

TEST_F(MenuMusicTest, TheCursorMovesSilentlyOverTwentyFiveOrFiftySixTracks)
{
    // Fifteen rows show at once, so the first row ends at 25 - 15 = 10, or at 56 - 15 = 41 with
    // the disc. In the case of 30 downs and 16 ups, the list stands at first 10, row 14; 14 ups
    // reach row 0 and 2 more scroll back to first 8. The thumb is expected at 272 from first 9 on.
    const CursorCase cases[] = {
        {false, 14, 0, 0, 14, 0.0f},          {false, 22, 0, 8, 14, 272.0f * 8 / 10},
        {false, 23, 0, 9, 14, 272.0f},        {false, 30, 0, 10, 14, 272.0f},
        {false, 30, 16, 8, 0, 272.0f * 8 / 10},        {true, 30, 0, 16, 14, 272.0f * 16 / 41},
        {true, 60, 0, 41, 14, 272.0f},        {false, 0, 1, 0, 0, 0.0f},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.disc << " " << c.downs << " " << c.ups);
        // The 0 overwrites the disc item that an earlier case may have left in the second slot.
        equip({ITEM_MUSIC, c.disc ? ITEM_DISC : uint8_t(0)});
        Task* m = open_page(MENU_PAGE_MUSIC);
        ASSERT_NE(m, nullptr);
        const size_t before = sounds_now();
        for (int i = 0; i < c.downs; i++)
            press(ACTION_DOWN);
        for (int i = 0; i < c.ups; i++)
            press(ACTION_UP);
        EXPECT_EQ(m->work[MENU_MUSIC_WORK_COUNT], c.disc ? 56 : 25);
        EXPECT_EQ(m->work[MENU_MUSIC_WORK_FIRST], c.first);
        EXPECT_EQ(m->work[MENU_MUSIC_WORK_ROW], c.row);
        EXPECT_FLOAT_EQ(m->floats[MENU_MUSIC_FLOAT_THUMB], c.thumb);
        // Changing the play mode is silent too; the count taken before the cursor moves covers
        // these presses as well.
        for (int key : {ACTION_RIGHT, ACTION_LEFT})
            press(key);
        EXPECT_TRUE(sounds_since(before).empty());
        press(ACTION_CANCEL);
        step(8);
        ASSERT_EQ(menu(), nullptr);
    }
}

TEST_F(MenuMusicTest, InOrderEachTrackPlaysItsLengthThenSixtySilentFramesLeadToTheNext)
{
    Task* m = open_page(MENU_PAGE_MUSIC);
    ASSERT_NE(m, nullptr);
    int32_t* w = m->work;
    press(ACTION_DOWN);
    size_t before = music_now();
    press(ACTION_CONFIRM);
    expect_request(music_since(before), 1, 1, 6);
    EXPECT_EQ(w[MENU_MUSIC_WORK_SAVED], 7) << "the field's music, to bring back";
    EXPECT_EQ(w[MENU_MUSIC_WORK_STATE], 1);
    EXPECT_EQ(w[MENU_MUSIC_WORK_POSITION], 1);
    step(3);
    EXPECT_EQ(w[MENU_MUSIC_WORK_STATE], 1) << "until the music layer plays it";

    // Stands in for the music layer reporting the requested track, which is what takes the page
    // from state 1 to state 2.
    bgm_current_track = 1;
    step();
    EXPECT_EQ(w[MENU_MUSIC_WORK_STATE], 2);
    // The first beat is hashed from the track number and each later one from the beat before it,
    // so the whole sequence can be worked out from the track.
    const int32_t first_beat = rng_hash_mod(1379 * 1, 12345);
    EXPECT_EQ(w[MENU_MUSIC_WORK_BEAT], first_beat);
    // At tempo 60 a beat lasts 3600 / 60 = 60 frames: 59 leave the value alone and the next one
    // renews it.
    step(TEMPO - 1);
    EXPECT_EQ(w[MENU_MUSIC_WORK_BEAT], first_beat);
    step();
    EXPECT_EQ(w[MENU_MUSIC_WORK_BEAT], rng_hash_mod(first_beat, 12345)) << "renewed every 3600 / tempo frames";

    // The clock passes the track's end: fade out over 300 frames.
    clock_fake_advance(1000 * LENGTH_S);
    step();
    EXPECT_EQ(w[MENU_MUSIC_WORK_STATE], 2) << "not yet past";
    before = music_now();
    clock_fake_advance(1);
    step();
    EXPECT_EQ(w[MENU_MUSIC_WORK_STATE], 3);
    EXPECT_EQ(w[MENU_MUSIC_WORK_POSITION], 2);
    EXPECT_EQ(w[MENU_MUSIC_WORK_BEAT], 0);
    expect_request(music_since(before), -1, 0, 300);
    // Silent frames count only once the music has stopped.
    step(10);
    EXPECT_EQ(w[MENU_MUSIC_WORK_SILENT], 0);
    bgm_current_track = -1;
    before = music_now();
    // With the 59 frames silent, the single step below is the 60th and must bring the request for
    // track 2.
    step(59);
    EXPECT_TRUE(music_since(before).empty());
    const float angle = m->floats[MENU_MUSIC_FLOAT_ANGLE];
    step();
    expect_request(music_since(before), 2, 4, 6);
    step(5);
    EXPECT_EQ(w[MENU_MUSIC_WORK_STATE], 3);
    EXPECT_FLOAT_EQ(m->floats[MENU_MUSIC_FLOAT_ANGLE], angle) << "no disc without item 95";
    bgm_current_track = 2;
    step();
    EXPECT_EQ(w[MENU_MUSIC_WORK_STATE], 2);
    EXPECT_EQ(w[MENU_MUSIC_WORK_FIRST] + w[MENU_MUSIC_WORK_ROW], 2) << "the cursor follows the track";
    EXPECT_EQ(w[MENU_MUSIC_WORK_BEAT], rng_hash_mod(1379 * 2, 12345));

    // Left or right stops: the field's music back over 300 frames; without the disc at once.
    before = music_now();
    press(ACTION_LEFT);
    expect_request(music_since(before), 7, 4, 300);
    EXPECT_EQ(w[MENU_MUSIC_WORK_STATE], 0);
    EXPECT_EQ(w[MENU_MUSIC_WORK_BEAT], 0);
}

TEST_F(MenuMusicTest, OneTrackRepeatedPlaysOnPastItsEndAndLeavingBringsTheMusicBack)
{
    // SetUp leaves the current track at 7, so a different requested track shows which of the two
    // the page saves.
    bgm_requested_track = 9;
    Task* m = open_page(MENU_PAGE_MUSIC);
    ASSERT_NE(m, nullptr);
    press(ACTION_RIGHT);
    ASSERT_EQ(m->work[MENU_MUSIC_WORK_MODE], 1);
    press(ACTION_CONFIRM);
    EXPECT_EQ(m->work[MENU_MUSIC_WORK_SAVED], 9) << "the requested track in modes 1 and 2";
    bgm_current_track = 0;
    step();
    clock_fake_advance(1000 * LENGTH_S + 10);
    step(3);
    EXPECT_EQ(m->work[MENU_MUSIC_WORK_STATE], 2);
    const size_t before = music_now();
    press(ACTION_CANCEL);
    expect_request(music_since(before), 9, 1, 6);
}

TEST_F(MenuMusicTest, ShuffledPlaysAPermutationStartingWhereTheCursorIsPut)
{
    Task* m = open_page(MENU_PAGE_MUSIC);
    ASSERT_NE(m, nullptr);
    // Three presses for two changes: the mode stops at 2 and does not wrap round to 0.
    press(ACTION_RIGHT);
    press(ACTION_RIGHT);
    press(ACTION_RIGHT);
    ASSERT_EQ(m->work[MENU_MUSIC_WORK_MODE], 2);
    const size_t before = music_now();
    press(ACTION_CONFIRM);
    const std::vector<BenchSound> got = music_since(before);
    ASSERT_EQ(got.size(), 1u);
    const int s = got[0].id;
    EXPECT_EQ(got[0].mode, 1);
    const uint8_t* order = menu_music_order();
    EXPECT_EQ(order[0], s);
    // Twenty-five different values, all below 25 by the next check, can only be the numbers 0 to
    // 24 once each.
    EXPECT_EQ(std::set<int>(order, order + 25).size(), 25u);
    EXPECT_LT(*std::max_element(order, order + 25), 25);
    EXPECT_EQ(m->work[MENU_MUSIC_WORK_FIRST] + m->work[MENU_MUSIC_WORK_ROW], s);
    EXPECT_EQ(m->work[MENU_MUSIC_WORK_POSITION], 0);
}

TEST_F(MenuMusicTest, TheListWindowKeepsFifteenRowsOnTheList)
{
    struct Case {
        int count, index, first, row;
    };
    // The window puts the index on row 7 where it can, with first = index - 7 held between 0 and
    // count - 15. For 25 tracks, index 17 gives first 10, row 7; index 18 would need first 11, so
    // first stays at 10 and the row becomes 8.
    for (const Case& c : {Case{25, 3, 0, 3}, Case{25, 7, 0, 7}, Case{25, 8, 1, 7}, Case{25, 17, 10, 7},
                          Case{25, 18, 10, 8}, Case{25, 24, 10, 14}, Case{56, 30, 23, 7}}) {
        // Starting from -1, which no case expects, shows up an output that was never written.
        int32_t first = -1, row = -1;
        menu_list_window(c.count, &first, &row, c.index);
        EXPECT_EQ(first, c.first) << c.index;
        EXPECT_EQ(row, c.row) << c.index;
    }
}

TEST_F(MenuMusicTest, WithTheDiscItSpinsUpWhilePlayingAndRunsDownAfterAStop)
{
    equip({ITEM_MUSIC, ITEM_DISC});
    Task* m = open_page(MENU_PAGE_MUSIC);
    ASSERT_NE(m, nullptr);
    press(ACTION_CONFIRM);
    bgm_current_track = 0;
    step(20);
    EXPECT_FLOAT_EQ(m->floats[MENU_MUSIC_FLOAT_SPEED], 90.0f);
    EXPECT_GT(m->floats[MENU_MUSIC_FLOAT_ANGLE], 0.0f);
    EXPECT_LE(m->floats[MENU_MUSIC_FLOAT_ANGLE], 360.0f);
    // A single frame is stepped because press() would add a second one and take off another 0.3.
    // The run down lasts 300 frames, 90 / 300 = 0.3 each, so the first leaves 89.7.
    step_with({ACTION_RIGHT});
    EXPECT_EQ(m->work[MENU_MUSIC_WORK_STATE], 4);
    EXPECT_NEAR(m->floats[MENU_MUSIC_FLOAT_SPEED], 89.7f, 1e-4f);
    // This makes 299 frames since the stop, with a last 0.3 of speed to lose, so the state must
    // still be 4.
    step(298);
    EXPECT_EQ(m->work[MENU_MUSIC_WORK_STATE], 4);
    step(2);
    EXPECT_EQ(m->work[MENU_MUSIC_WORK_STATE], 0);
    // Compared exactly, unlike the speed above, so rounding left over from the repeated
    // subtraction would fail.
    EXPECT_EQ(m->floats[MENU_MUSIC_FLOAT_SPEED], 0.0f);
}

TEST_F(MenuMusicTest, ThePageDrawsItsPanelLightsByTheBeatGlowsTheDiscAndTheRows)
{
    for (bool disc : {false, true}) {
        SCOPED_TRACE(disc);
        equip({ITEM_MUSIC, disc ? ITEM_DISC : uint8_t(0)});
        Task* m = open_page(MENU_PAGE_MUSIC);
        ASSERT_NE(m, nullptr);
        for (int32_t beat : {0, 7180, 7343, 7506, 1, 4321}) {
            SCOPED_TRACE(beat);
            m->work[MENU_MUSIC_WORK_BEAT] = beat;
            m->work[MENU_MUSIC_WORK_MODE] = 1;
            step();
            m->work[MENU_MUSIC_WORK_BEAT] = beat;  // as the update left it for the draw
            const std::vector<Quad> lit = cells_at(424, 572), unlit = cells_at(380, 572), glow = cells_at(512, 572);
            // A light is drawn from either the lit or the unlit cell, so the two together always
            // make 12, whatever the beat.
            EXPECT_EQ(lit.size() + unlit.size(), 12u);
            if (beat == 0 || beat == 7180 || beat == 7343 || beat == 7506)
                EXPECT_TRUE(lit.empty());
            // The glow on each lit light and on the mode button.
            ASSERT_EQ(glow.size(), lit.size() + 1);
            for (size_t i = 0; i < lit.size(); i++) {
                EXPECT_FLOAT_EQ(glow[i].x, lit[i].x);
                EXPECT_FLOAT_EQ(glow[i].y, lit[i].y);
            }
            // The mode button's glow has to be drawn after those of the lights, because the loop
            // above pairs glow i with lit light i.
            EXPECT_FLOAT_EQ(glow.back().x, 484.0f);
            EXPECT_FLOAT_EQ(glow.back().y, 218.0f);
        }
        EXPECT_EQ(cells_at(0, 548).size(), disc ? 4u : 0u);
        EXPECT_EQ(cells_at(242, 554).size(), 1u) << "the deck";
        // Rows 01.. with the separator and the track's name.
        std::string rows = text_in(PLAIN);
        EXPECT_EQ(rows.substr(0, 6), "01:a02");
        // First 10 is the end of the 25 tracks, which brings track 24 into view as "25:y", since
        // the rows count from 1. The thumb is set to its matching end position along with it.
        m->work[MENU_MUSIC_WORK_FIRST] = 10;
        m->floats[MENU_MUSIC_FLOAT_THUMB] = 272.0f;
        step();
        m->work[MENU_MUSIC_WORK_FIRST] = 10;
        m->floats[MENU_MUSIC_FLOAT_THUMB] = 272.0f;
        step();
        rows = text_in(PLAIN);
        EXPECT_NE(rows.find("25:y"), std::string::npos) << rows;
        EXPECT_EQ(text_in(PAGE_TITLE_COLOUR), "M");
        press(ACTION_CANCEL);
        step(8);
        ASSERT_EQ(menu(), nullptr);
    }
}

}  // namespace
