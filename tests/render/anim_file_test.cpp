// Animation files: the reader against writer-made and hand-made bytes, the polar
// attachment points, the largest part count, the base name list and the extra
// pack's ids, the alternate-look offset, and malformed files that load empty.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "data/datafile.h"
#include "render/anim_file.h"
#include "support/mdd_writer.h"
#include "support/temp_dirs.h"

namespace {

constexpr float PI = 3.14159265358979f;

// SetUp and TearDown bracket each test. The sets go first, then the data file state is reset,
// since some tests turn on the file layer through file_layer_ready.
struct AnimFileTest : ::testing::Test {
    AnimTestSets fixture;
    void SetUp() override { fixture.start(); }
    void TearDown() override
    {
        fixture.stop();
        datafile_reset();
    }
};

// Checks pointers as well as counts, so a load that fails halfway cannot pass while still holding
// a cell table or a stale part count.
bool set_is_empty(const AnimSet& s)
{
    return s.sequence_count == 0 && s.sequences == nullptr && s.cell_count == 0 && s.cells == nullptr &&
           s.largest_part_count == 0;
}

// A figure that uses every record of the format: three cells (two with points),
// a short sequence and a long one with a joint, negative numbers and wide angles.
MddFileDesc full_figure()
{
    MddFileDesc f;
    f.cells = {
        {16, 8, 40, 20, {{30, 10}, {20, 0}}},
        {-4, 300, 20, 20, {{0, 10}}},
        {100, 200, 8, 8, {}},
    };
    // The flag picks the form of the sequence: false writes the short one, true the long one with
    // tween lengths and joints.
    MddSequenceSpec walk{false, {}};
    // The 9 in the first key is a tween length handed to a short sequence; the reader test expects
    // 0 back for it. 16383 is 0x3FFF, the largest angle that 14 bits hold. The last key lists its
    // part ids as 3, 0, 1, so ids need not be in order.
    walk.keys = {
        {5, 9, {{0, 0, -5, 7, 16383}, {2, 1, 300, -300, 0, true}}},
        {0, 0, {{1, 0, 0, 0, 45}}},
        {255, 0, {{2, 3, 1, 1, 1}, {0, 0, 2, 2, 2}, {1, 1, 3, 3, 3}}},
    };
    MddSequenceSpec swing{true, {}};
    // Mirrored and jointed: cell 1, part id 1, its own point 0 hung on point 1 of part 0. Both
    // exist, because cell 1 has one point and cell 0 has two, so the joint survives loading.
    MddPartSpec child{1, 1, 12, -2, 90, true, true, 0, 0, 1};
    swing.keys = {
        {3, 6, {{0, 0, 0, 0, 0}, child}},
        {1, 255, {{0, 0, 4, 4, 10}, child}},
        {2, 0, {{0, 0, 8, 8, 20}}},
    };
    f.sequences = {walk, swing};
    return f;
}

TEST_F(AnimFileTest, ReadsEveryRecordOfTheFormat)
{
    const AnimSet* s = fixture.load(1, full_figure());
    ASSERT_EQ(s->cell_count, 3);
    EXPECT_EQ(s->cells[1].x, -4.0f);
    EXPECT_EQ(s->cells[1].y, 300.0f);
    EXPECT_EQ(s->cells[0].width, 40.0f);
    EXPECT_EQ(s->cells[0].height, 20.0f);
    EXPECT_EQ(s->cells[0].point_count, 2);
    EXPECT_EQ(s->cells[2].point_count, 0);
    EXPECT_EQ(s->cells[2].points, nullptr);

    ASSERT_EQ(s->sequence_count, 2);
    const AnimSequence& walk = s->sequences[0];
    // The low seven bits of the head byte count the keys and the top bit marks the long form, so
    // 0x03 and 0x83 both mean three keys.
    ASSERT_EQ(walk.key_count, 3) << "head byte 0x03: three keys";
    EXPECT_EQ(walk.keys[0].duration, 5);
    EXPECT_EQ(walk.keys[0].tween_length, 0) << "the short form has no tween length";
    EXPECT_EQ(walk.keys[2].duration, 255);
    ASSERT_EQ(walk.keys[0].part_count, 2);
    const AnimPose& a = walk.keys[0].poses[0];
    // A pose points into the set's own cell table, so it is valid only as long as the set is
    // loaded.
    EXPECT_EQ(a.cell, &s->cells[0]);
    EXPECT_EQ(a.x, -5.0f);
    EXPECT_EQ(a.y, 7.0f);
    EXPECT_EQ(a.angle, 16383.0f) << "all 14 bits of the angle";
    EXPECT_EQ(a.flags, 0);
    const AnimPose& b = walk.keys[0].poses[1];
    EXPECT_EQ(b.cell, &s->cells[2]);
    EXPECT_EQ(b.part_id, 1);
    EXPECT_EQ(b.x, 300.0f);
    EXPECT_EQ(b.y, -300.0f);
    EXPECT_EQ(b.flags, ANIM_POSE_MIRRORED);

    const AnimSequence& swing = s->sequences[1];
    ASSERT_EQ(swing.key_count, 3) << "head byte 0x83: three keys in the long form";
    EXPECT_EQ(swing.keys[0].tween_length, 6);
    EXPECT_EQ(swing.keys[1].tween_length, 255);
    const AnimPose& c = swing.keys[0].poses[1];
    EXPECT_EQ(c.flags, ANIM_POSE_MIRRORED | ANIM_POSE_JOINTED);
    EXPECT_EQ(c.angle, 90.0f);
    EXPECT_EQ(c.own_point, 0);
    EXPECT_EQ(c.parent_id, 0);
    EXPECT_EQ(c.parent_point, 1);
    EXPECT_EQ(swing.keys[2].poses[0].x, 8.0f);
    EXPECT_EQ(s->largest_part_count, 3);
}

TEST_F(AnimFileTest, AngleWordSplitsAlikeInBothFormsButOnlyTheLongOneJoins)
{
    // One cell of 20 x 20 with a point at (0, 10), then one sequence of one key of
    // two parts; the first part's angle word is 0xC05A.
    const std::vector<uint8_t> cells = {0x01, 0, 0, 0, 0, 0, 20, 0, 20, 1, 0, 0, 0, 10, 0x01};
    // Nine bytes, high byte first: cell 0, part id 1, x 1, y 2, angle word 0. With no joint bit
    // set it has the same length in both forms, which is why both cases can share it.
    const std::vector<uint8_t> second_part = {0, 0, 1, 0, 1, 0, 2, 0, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> key;  // head byte, key header, first part
        uint8_t flags;
        uint8_t parent_id;
        uint16_t tween;
    };
    // 0xC05A has both top bits set over an angle of 0x005A, or 90. The short form reports only the
    // mirroring. The long form also reads three joint bytes, here own point 0, parent id 1, parent
    // point 0. That parent comes later in the key, so joints have to be checked against the whole
    // key and not just the parts read so far.
    const Case cases[] = {
        {"short: 9 bytes", {0x01, 2, 3, 0, 0, 0, 0, 5, 0xFF, 0xFB, 0xC0, 0x5A}, ANIM_POSE_MIRRORED, 0, 0},
        {"long: 12 bytes",
         {0x81, 2, 3, 7, 0, 0, 0, 0, 5, 0xFF, 0xFB, 0xC0, 0x5A, 0, 1, 0},
         ANIM_POSE_MIRRORED | ANIM_POSE_JOINTED,
         1,
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = cells;
        bytes.insert(bytes.end(), c.key.begin(), c.key.end());
        bytes.insert(bytes.end(), second_part.begin(), second_part.end());
        AnimSet s{};
        // Captured for each case, so a warning about a joint wrongly refused shows up under the
        // case that caused it.
        testing::internal::CaptureStderr();
        mdd_parse_bytes(&s, bytes.data(), uint32_t(bytes.size()), "angle.mdd");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(s.sequence_count, 1);
        const AnimKey& key = s.sequences[0].keys[0];
        EXPECT_EQ(key.tween_length, c.tween);
        ASSERT_EQ(key.part_count, 2);
        EXPECT_EQ(key.poses[0].angle, 90.0f);
        EXPECT_EQ(key.poses[0].flags, c.flags);
        EXPECT_EQ(key.poses[0].parent_id, c.parent_id);
        // Coordinates are signed 16-bit words: 0x0005 is 5 and 0xFFFB is -5.
        EXPECT_EQ(key.poses[0].x, 5.0f);
        EXPECT_EQ(key.poses[0].y, -5.0f);
        // The second part is read from where the first one ended.
        EXPECT_EQ(key.poses[1].part_id, 1);
        EXPECT_EQ(key.poses[1].x, 1.0f);
        EXPECT_EQ(key.poses[1].y, 2.0f);
        EXPECT_EQ(key.poses[1].flags, 0);
        // This set lives on the stack outside the fixture's table, so the test has to free it
        // itself.
        mdd_free_set(&s);
    }
}

TEST_F(AnimFileTest, AttachmentPointsAreKeptInPolarFormAboutTheCellCentre)
{
    // Angles are in radians with y growing downwards, and the mirrored angle is that of the same
    // offset with x negated. Point (0, 20) lies (-20, 10) from the centre, so its distance is
    // sqrt(400 + 100), its angle atan2(10, -20) and its mirrored angle atan2(10, 20).
    struct Case {
        int16_t px, py;
        float angle, distance, mirrored;
    };
    // A cell 40 texels wide and 20 high: its centre is (20, 10).
    const Case cases[] = {
        {30, 10, 0.0f, 10.0f, PI},
        {20, 0, -PI / 2, 10.0f, -PI / 2},
        {0, 20, std::atan2(10.0f, -20.0f), std::sqrt(500.0f), std::atan2(10.0f, 20.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        MddFileDesc f;
        f.cells = {{0, 0, 40, 20, {{c.px, c.py}}}};
        const AnimSet* s = fixture.load(0, f);
        ASSERT_EQ(s->cells[0].point_count, 1);
        const AnimPoint& p = s->cells[0].points[0];
        EXPECT_FLOAT_EQ(p.angle, c.angle);
        EXPECT_FLOAT_EQ(p.distance, c.distance);
        EXPECT_FLOAT_EQ(p.mirrored_angle, c.mirrored);
        // Slot 0 is loaded again on the next pass, so its tables are released first.
        mdd_free_set(&fixture.sets[0]);
    }
}

TEST_F(AnimFileTest, LargestPartCountCoversEveryKeyOfEverySequence)
{
    // Builds a key of the given number of parts, all on cell 0, with ids counting up from 0. Even
    // at 255 parts the ids end at 254 and stay distinct in a byte.
    auto key = [](int parts) {
        MddKeySpec k{1, 0, {}};
        for (int i = 0; i < parts; ++i) k.parts.push_back({0, uint8_t(i), 0, 0, 0});
        return k;
    };
    MddFileDesc f;
    f.cells = {{0, 0, 8, 8, {}}};
    // The largest key is neither in the first sequence nor the last key read, so taking the first
    // sequence's count (3) or the final key's (5) would fail.
    f.sequences = {{false, {key(3)}}, {true, {key(7), key(5)}}};
    EXPECT_EQ(fixture.load(0, f)->largest_part_count, 7);

    f.sequences = {{false, {key(255)}}};
    EXPECT_EQ(fixture.load(1, f)->largest_part_count, 255) << "the most a key can hold";

    // The cell stays in the description, so a file of cells alone is still a valid one.
    f.sequences.clear();
    EXPECT_EQ(fixture.load(2, f)->largest_part_count, 0) << "no sequences";
}

TEST_F(AnimFileTest, EveryCutOfAFileLoadsEmptyWithOneLine)
{
    const std::vector<uint8_t> whole = mdd_write(full_figure());
    // Starts at 0, the empty file, and stops one byte short of the whole, so every length tried is
    // a true cut. Cuts inside the sequences come after the cells were read, and those cells must
    // be gone as well.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        // An exact-size copy, so a read past the cut is caught by the sanitizer.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        AnimSet s{};
        testing::internal::CaptureStderr();
        mdd_parse_bytes(&s, cut.data(), uint32_t(n), "cut.mdd");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(set_is_empty(s));
        // rfind with position 0 matches only at the start, so the line has to open with the file
        // name.
        EXPECT_EQ(err.rfind("cut.mdd: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Two degrees of refusal: a bad cell index empties the whole set, while a bad joint only loses the
// joint and the rest of the figure loads. Either way one line is reported.
TEST_F(AnimFileTest, IndexesOutsideTheirTablesAreRefused)
{
    struct Case {
        const char* name;
        MddPartSpec part;  // the second part of a key whose first part is id 0 on cell 0
        bool loads;        // else the set loads empty
    };
    // Cell 0 has one point, cell 1 none.
    const Case cases[] = {
        {"cell past the last", {2, 1, 0, 0, 0}, false},
        {"cell far past the last", {0xFFFF, 1, 0, 0, 0}, false},
        {"own point past the cell's", {0, 1, 0, 0, 0, false, true, 1, 0, 0}, true},
        {"own point on a cell without points", {1, 1, 0, 0, 0, false, true, 0, 0, 0}, true},
        {"parent absent from the key", {0, 1, 0, 0, 0, false, true, 0, 9, 0}, true},
        {"parent point past the parent's", {0, 1, 0, 0, 0, false, true, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MddFileDesc f;
        f.cells = {{0, 0, 10, 10, {{5, 5}}}, {0, 0, 10, 10, {}}};
        // The long form is needed here, because the short one cannot carry the joint that most
        // cases test.
        f.sequences = {{true, {{1, 1, {{0, 0, 0, 0, 0}, c.part}}}}};
        testing::internal::CaptureStderr();
        const AnimSet* s = fixture.load(0, f);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("fixture.mdd"), std::string::npos) << err;
        if (!c.loads) {
            EXPECT_TRUE(set_is_empty(*s));
            // Skips the free below, as a refused set holds nothing to release.
            continue;
        }
        ASSERT_EQ(s->sequence_count, 1);
        const AnimPose& p = s->sequences[0].keys[0].poses[1];
        EXPECT_EQ(p.flags & ANIM_POSE_JOINTED, 0) << "left unjointed";
        // The joint's numbers are cleared along with its flag, so no index outside its table stays
        // behind in the pose.
        EXPECT_EQ(p.own_point + p.parent_id + p.parent_point, 0);
        mdd_free_set(&fixture.sets[0]);
    }
}

TEST_F(AnimFileTest, AParentIsJudgedByTheLastPartOfItsId)
{
    // Two parts carry id 0; the later one, on a cell without points, is the one
    // an instance hangs the child on.
    MddFileDesc f;
    // The child asks for point 0 of parent id 0. With the parts in this order the later holder of
    // that id uses cell 1, which has no points, so the joint is dropped even though the earlier
    // holder could have satisfied it.
    f.cells = {{0, 0, 10, 10, {{5, 5}}}, {0, 0, 10, 10, {}}};
    MddPartSpec child{0, 1, 0, 0, 0, false, true, 0, 0, 0};
    f.sequences = {{true, {{1, 1, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, child}}}}};
    testing::internal::CaptureStderr();
    const AnimSet* s = fixture.load(0, f);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s->sequences[0].keys[0].poses[2].flags & ANIM_POSE_JOINTED, 0);

    // Now the part on cell 0 comes last and has the point, so the same child keeps its joint
    // without a message.
    std::swap(f.sequences[0].keys[0].parts[0], f.sequences[0].keys[0].parts[1]);
    testing::internal::CaptureStderr();
    s = fixture.load(1, f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(s->sequences[0].keys[0].poses[2].flags & ANIM_POSE_JOINTED, 0);
}

TEST_F(AnimFileTest, BaseNameListHoldsTheSetsByTheirIds)
{
    const struct {
        uint16_t id;
        const char* name;
    } cases[] = {
        {0, "anime/player_body.mdd"}, {1, "anime/player_handB.mdd"}, {2, "anime/player_handF.mdd"},
        {137, "anime/skanda_efx.mdd"}, {138, "anime/01.mdd"},        {153, "anime/16.mdd"},
        {154, "anime/girtablilu.mdd"}, {165, "anime/ushumgallu_head.mdd"}, {166, "anime/17.mdd"},
        {199, "anime/50.mdd"},         {200, "anime/ushum_body.mdd"}, {222, "anime/01effect2.mdd"},
        {223, "anime/51.mdd"},         {240, "anime/68.mdd"},         {241, "anime/startdemo.mdd"},
        {274, "anime/b00_dance.mdd"},  {278, "anime/hell.mdd"},       {280, "anime/theboss.mdd"},
    };
    // A set's id is its index in this list, so a name inserted or dropped in the middle shifts
    // every later id. The samples sit mostly at the ends of runs of names, where such a shift
    // shows.
    for (const auto& c : cases) EXPECT_STREQ(anim_file_names[c.id], c.name) << c.id;
    std::set<std::string> unique;
    for (const char* name : anim_file_names) {
        const std::string n = name;
        EXPECT_EQ(n.rfind("anime/", 0), 0u) << n;
        // A name shorter than four characters would make the subtraction wrap and substr throw,
        // ending the test.
        EXPECT_EQ(n.substr(n.size() - 4), ".mdd") << n;
        unique.insert(n);
    }
    // Repeated names collapse in the set, so equal sizes mean that no two ids share a file.
    EXPECT_EQ(unique.size(), size_t(ANIM_BASE_SET_COUNT));
}

TEST_F(AnimFileTest, BaseSetsLoadFromTheDataTreeAndMissingFilesStayEmpty)
{
    TempDataDir data;
    file_layer_ready = 1;
    MddFileDesc body;
    body.cells = {{1, 2, 3, 4, {}}};
    MddFileDesc sheet;
    sheet.cells = {{5, 6, 7, 8, {}}, {9, 10, 11, 12, {}}};
    // Only ids 0 and 278 get a file, with one and two cells to tell them apart.
    ASSERT_TRUE(mdd_write_file(data.data + "/anime/player_body.mdd", body));
    ASSERT_TRUE(mdd_write_file(data.data + "/anime/hell.mdd", sheet));

    testing::internal::CaptureStderr();
    mdd_parse_files(&anim_sets, ANIM_BASE_SET_COUNT, anim_file_names);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a missing file is not malformed";
    ASSERT_EQ(anim_sets.count, ANIM_BASE_SET_COUNT);
    EXPECT_EQ(anim_set_by_id(0)->cell_count, 1);
    EXPECT_EQ(anim_set_by_id(278)->cell_count, 2);
    EXPECT_EQ(anim_set_by_id(278)->cells[1].x, 9.0f);
    // A missing file still has its entry in the table: the lookup gives an empty set, not null.
    // Null is for ids outside both tables, such as 281 and 999 below.
    EXPECT_TRUE(set_is_empty(*anim_set_by_id(1)));
    EXPECT_EQ(anim_set_by_id(281), nullptr);
    EXPECT_EQ(anim_set_by_id(999), nullptr);
}

TEST_F(AnimFileTest, ExtraSetIdsCountFromAThousand)
{
    TempDataDir data;
    file_layer_ready = 1;
    std::vector<std::string> names;
    for (int j = 0; j < 6; ++j) {
        MddFileDesc f;
        // File j gets j + 1 cells at x = 10 * j, so the contents show which file landed in which
        // slot. For 1005 that is six cells at x 50.
        for (int c = 0; c <= j; ++c) f.cells.push_back({int16_t(10 * j), 0, 4, 4, {}});
        names.push_back("ex/pack/anime/" + std::to_string(1000 + j) + ".mdd");
        ASSERT_TRUE(mdd_write_file(data.data + "/" + names.back(), f));
    }
    // The pointers are taken only after names has stopped growing; a later push_back could move
    // the strings and leave them dangling.
    std::vector<const char*> list;
    for (const std::string& n : names) list.push_back(n.c_str());

    EXPECT_EQ(anim_set_by_id(1000), nullptr) << "no pack entered";
    mdd_parse_files(&anim_sets_extra, uint16_t(list.size()), list.data());
    const AnimSet* s = anim_set_by_id(1005);
    ASSERT_NE(s, nullptr);
    // The index in the extra table is the id less 1000.
    EXPECT_EQ(s, &anim_sets_extra.sets[5]);
    EXPECT_EQ(s->cell_count, 6) << "from the file numbered 1005";
    EXPECT_EQ(s->cells[0].x, 50.0f);
    EXPECT_EQ(anim_set_by_id(1006), nullptr);
    EXPECT_EQ(anim_set_by_id(5), &fixture.sets[5]) << "ids below 1000 stay base sets";

    mdd_free_extra_pack();
    EXPECT_EQ(anim_sets_extra.count, 0);
    EXPECT_EQ(anim_set_by_id(1005), nullptr);
    mdd_free_extra_pack();  // leaving twice is harmless
}

TEST_F(AnimFileTest, ParsingStopsBeforeTheNextFileOnceTheProgramStops)
{
    TempDataDir data;
    file_layer_ready = 1;
    MddFileDesc f;
    f.cells = {{0, 0, 4, 4, {}}};
    // The file really exists, so the empty set below comes from the stop flag and not from a
    // missing file.
    ASSERT_TRUE(mdd_write_file(data.data + "/anime/player_body.mdd", f));
    system_flag_set(SYSF_STOPPING);
    mdd_parse_files(&anim_sets, ANIM_BASE_SET_COUNT, anim_file_names);
    // The count is already the full one although nothing was parsed, so lookups by id still find
    // empty sets.
    EXPECT_EQ(anim_sets.count, ANIM_BASE_SET_COUNT) << "the table is left as far as it got";
    EXPECT_TRUE(set_is_empty(*anim_set_by_id(0)));
}

TEST_F(AnimFileTest, FrameOffsetIsTheAlternateSheetCellMinusTheOwnFirstCell)
{
    MddFileDesc own;
    own.cells = {{100, 40, 8, 8, {}}};
    fixture.load(3, own);
    MddFileDesc sheet;
    // Thirteen cells make 12 the last valid index. Only that one sits at x 300, so the offset from
    // the own cell at (100, 40) is 300 - 100 = 200 across and 40 - 40 = 0 down.
    for (int i = 0; i < 13; ++i) sheet.cells.push_back({int16_t(i == 12 ? 300 : 0), 40, 8, 8, {}});
    fixture.load(ANIM_ALTERNATE_LOOK_SET, sheet);

    const struct {
        uint16_t set, cell;
        float x, y;
    } cases[] = {
        {3, 12, 200.0f, 0.0f},
        {3, 13, 0.0f, 0.0f},    // no such cell on the sheet
        {4, 12, 0.0f, 0.0f},    // a set without cells
        {2000, 12, 0.0f, 0.0f}, // no such set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << "/" << c.cell);
        // Starting from -1 shows that both outputs are written as 0 when a set or cell is absent,
        // and not merely left alone.
        float x = -1.0f, y = -1.0f;
        anim_get_frame_offset(&x, &y, c.set, c.cell);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

}  // namespace
