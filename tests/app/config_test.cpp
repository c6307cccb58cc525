/*
 * Checks the settings list: how text is parsed into it, how reads and writes of a setting change
 * it, and what loading and saving do with config.ini. Parser cases run in memory and compare
 * list_text with an expected string, while the file tests work in a temporary user folder. The
 * list, its write list and cfg_dirty are globals shared by the whole test program, so both
 * fixtures reset the lists before and after a test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <algorithm>
#include <string>
#include <vector>

#include "app/config.h"
#include "platform/files.h"
#include "support/temp_dirs.h"

namespace {

// The list as "name=value" items in list order (newest first), ";"-separated.
std::string list_text()
{
    std::string s;
    for (ConfigEntry* e = cfg_list; e; e = e->next) {
        if (!s.empty())
            s += ';';
        s += e->name;
        s += '=';
        s += std::to_string(e->value);
    }
    return s;
}

// Passes the length along with the bytes, so the end of the text comes from the count and not from
// a terminating zero.
void parse(const std::string& text)
{
    cfg_parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// GoogleTest builds a new fixture object for each test, so user is constructed before SetUp and
// destroyed after TearDown, and files from one test do not reach the next.
struct ConfigTest : ::testing::Test {
    TempUserDir user;
    void SetUp() override { cfg_list_reset(); }
    void TearDown() override { cfg_list_reset(); }
};

struct ParseCase {
    // Printed when a case fails. It cannot serve as the test name, which may not contain blanks,
    // so the suite names its cases by position: "one setting" runs as case0.
    const char* label;
    std::string text;
    std::string list;  // expected list_text()
};

class ConfigParseTest : public ::testing::TestWithParam<ParseCase> {
  protected:
    void SetUp() override { cfg_list_reset(); }
    void TearDown() override { cfg_list_reset(); }
};

TEST_P(ConfigParseTest, FillsTheList)
{
    parse(GetParam().text);
    EXPECT_EQ(list_text(), GetParam().list) << GetParam().label;
}

// Seven characters over the 63 that are kept, so a missing cut would show in the result.
const std::string long_name(70, 'N');

// Expected lists read newest first, hence "Sound=2" followed by "Mask=1" gives "Mask=1;Sound=2". A
// setting enters the list when its line feed is reached, which is why an unfinished last line or a
// 0xFF before the line feed loses it. Take care with the text after \xff: the escape swallows
// following hex digits, so a name starting with A to F there would need a split string literal.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigParseTest,
    ::testing::Values(
        ParseCase{"one setting", "Sound=2\n", "Sound=2"},
        ParseCase{"windows line ends", "Sound=2\r\nMask=1\r\n", "Mask=1;Sound=2"},
        ParseCase{"last line without a line feed is dropped", "Mask=1\nSound=2", "Mask=1"},
        ParseCase{"second = ends the value", "Mask=3=4\n", "Mask=3"},
        ParseCase{"header, empty lines and comment lines", "#Ve-Torisa for Windows\n\n;Sound\n#x\nMask=1\n",
                  "Mask=1"},
        // "=" is still seen inside a comment: the line sets an empty name to 0.
        ParseCase{"commented setting", ";Sound=2\n", "=0"},
        ParseCase{"comment after the value", "Sound=7 # seven\nMask=2;x\n", "Mask=2;Sound=7"},
        ParseCase{"negative value kept", "Depth=-2\n", "Depth=-2"},
        ParseCase{"blanks and sign before the digits", "Depth=  +4x\n", "Depth=4"},
        ParseCase{"not a number", "Depth=x4\n", "Depth=0"},
        ParseCase{"blank before = belongs to the name", "Sound =2\n", "Sound =2"},
        ParseCase{"line without =", "Sound 2\nMask=1\n", "Mask=1"},
        ParseCase{"byte 0xFF ends the file", "Sound=1\n\xffMask=2\n", "Sound=1"},
        ParseCase{"0xFF inside a value drops it", "Sound=1\nMask=2\xff\n", "Sound=1"},
        ParseCase{"unknown names are kept", "Colour=5\nSound=1\n", "Sound=1;Colour=5"},
        ParseCase{"a repeated name keeps the last value", "Sound=1\nSound=3\n", "Sound=3"},
        ParseCase{"over-long name is cut to 63", long_name + "=5\n", std::string(63, 'N') + "=5"},
        // 62 zeros, then "12": only "0...01" fits the field.
        ParseCase{"over-long value is cut to 63", "Sound=" + std::string(62, '0') + "12\n", "Sound=1"},
        ParseCase{"huge value saturates", "Sound=99999999999\nMask=-99999999999\n",
                  "Mask=" + std::to_string(INT32_MIN) + ";Sound=" + std::to_string(INT32_MAX)}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(ConfigTest, GetCreatesAMissingSettingAndMarksTheListChanged)
{
    parse("Sound=2\n");
    // Cleared after parsing so that the checks below see the effect of cfg_get alone.
    cfg_dirty = 0;
    EXPECT_EQ(cfg_get("Sound"), 2);
    EXPECT_EQ(cfg_dirty, 0);
    // Reading has a side effect: the missing name is put at the head of the list with value 0, and
    // that counts as a change.
    EXPECT_EQ(cfg_get("Mask"), 0);
    EXPECT_EQ(cfg_dirty, 1);
    EXPECT_EQ(list_text(), "Mask=0;Sound=2");
}

TEST_F(ConfigTest, SetMarksTheListChangedOnlyForANewValue)
{
    parse("Sound=2\n");
    cfg_dirty = 0;
    cfg_set("Sound", 2);
    EXPECT_EQ(cfg_dirty, 0);
    cfg_set("Sound", 3);
    EXPECT_EQ(cfg_dirty, 1);
    cfg_dirty = 0;
    cfg_set("Depth", 0);  // created: always a change
    EXPECT_EQ(cfg_dirty, 1);
}

// cfg_path is filled in even though the load fails. The save tests use this by calling cfg_load
// with no file present before they save.
TEST_F(ConfigTest, MissingFileLoadsNothing)
{
    EXPECT_FALSE(cfg_load());
    EXPECT_EQ(cfg_list, nullptr);
    std::string expected;
    files_user_path("config.ini", expected);
    EXPECT_EQ(cfg_path, expected);
}

TEST_F(ConfigTest, LoadEmptiesBothListsFirst)
{
    ASSERT_TRUE(files_make_user_dirs());
    // Puts one entry in each list, so a list that was not emptied by the load would show up below.
    cfg_set("Old", 1);
    cfg_register_for_write("Old");
    std::string path;
    files_user_path("config.ini", path);
    // The last argument is the byte count of the text and has to change with it: "Sound=4\n" is 8
    // bytes.
    ASSERT_TRUE(temp_write_file(path, "Sound=4\n", 8));
    EXPECT_TRUE(cfg_load());
    EXPECT_EQ(list_text(), "Sound=4");
    EXPECT_EQ(cfg_write_list, nullptr);
}

TEST_F(ConfigTest, SaveWritesTheRegisteredSettingsNewestFirst)
{
    ASSERT_TRUE(files_make_user_dirs());
    ASSERT_FALSE(cfg_load());
    cfg_set("Depth", -2);
    cfg_set("Colour", 9);  // not registered: not written
    // Registered in the order Depth, Stereo, Sound, and therefore written as Sound, Stereo, Depth.
    cfg_register_for_write("Depth");
    cfg_register_for_write("Stereo");  // missing: created with 0
    cfg_register_for_write("Sound");
    cfg_save();
    EXPECT_EQ(temp_user_file_text("config.ini"), "#Ve-Torisa for Windows\r\n\r\nSound=0\r\nStereo=0\r\nDepth=-2\r\n");

    // What was written reads back.
    cfg_list_reset();
    ASSERT_TRUE(cfg_load());
    // The order is reversed against the file, because each line read goes to the head of the list
    // and the last one, Depth, ends up first.
    EXPECT_EQ(list_text(), "Depth=-2;Stereo=0;Sound=0");
}

// With an empty write list, both settings are saved in list order, so Colour, set last, comes
// first.
TEST_F(ConfigTest, SaveWithoutRegisteredSettingsWritesTheWholeList)
{
    ASSERT_TRUE(files_make_user_dirs());
    ASSERT_FALSE(cfg_load());
    cfg_set("Sound", 1);
    cfg_set("Colour", 5);
    cfg_save();
    EXPECT_EQ(temp_user_file_text("config.ini"), "#Ve-Torisa for Windows\r\n\r\nColour=5\r\nSound=1\r\n");
}

// Setting the value already loaded is no change, yet the save goes ahead. The header, the empty
// line and the \r\n endings prove it, as the file started out as a bare "Sound=1\n".
TEST_F(ConfigTest, AnUnchangedLoadedFileIsStillRewritten)
{
    ASSERT_TRUE(files_make_user_dirs());
    std::string path;
    files_user_path("config.ini", path);
    ASSERT_TRUE(temp_write_file(path, "Sound=1\n", 8));
    ASSERT_TRUE(cfg_load());
    cfg_register_for_write("Sound");
    cfg_set("Sound", 1);
    cfg_save();
    EXPECT_EQ(temp_user_file_text("config.ini"), "#Ve-Torisa for Windows\r\n\r\nSound=1\r\n");
}

// Differs from the save tests above in that the list is still empty when cfg_save runs; not even a
// file with just the header may appear.
TEST_F(ConfigTest, NothingIsWrittenWhenNothingWasSetOrLoaded)
{
    ASSERT_TRUE(files_make_user_dirs());
    ASSERT_FALSE(cfg_load());
    cfg_save();
    EXPECT_EQ(temp_user_file_text("config.ini"), "<missing>");
}

TEST_F(ConfigTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(files_make_user_dirs());
    std::string path;
    files_user_path("config.ini", path);
    // Far longer than the new contents, so old bytes left over after a write in place would be
    // seen. Neither line contains "=", so the load adds no setting of its own.
    std::string old = "#old\n" + std::string(4000, 'x') + "\n";
    ASSERT_TRUE(temp_write_file(path, old.data(), old.size()));
    ASSERT_TRUE(cfg_load());
    cfg_set("Mask", 2);
    cfg_save();
    EXPECT_EQ(temp_user_file_text("config.ini"), "#Ve-Torisa for Windows\r\n\r\nMask=2\r\n");
    std::string folder;
    files_user_folder(folder);
    // A temporary file left behind would appear as a fourth name.
    EXPECT_EQ(temp_list(folder), (std::vector<std::string>{"config.ini", "record", "save"}));
}

// Replacing goes through a new file renamed over the old one, which a read-only
// file would not stop: it has to be looked at first.
TEST_F(ConfigTest, ReadOnlyFileIsLeftAloneAndAWritableOneKeepsItsPermissions)
{
    ASSERT_TRUE(files_make_user_dirs());
    std::string path;
    files_user_path("config.ini", path);
    ASSERT_TRUE(temp_write_file(path, "Mask=1\n", 7));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(cfg_load());
    cfg_set("Mask", 2);
    ::testing::internal::CaptureStderr();
    cfg_save();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(temp_user_file_text("config.ini"), "Mask=1\n");
    EXPECT_EQ(said, path + ": read-only, the settings are not written\n");

    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // No cfg_set comes between the two saves, so this also shows that the refused save kept Mask=2
    // pending.
    cfg_save();
    EXPECT_EQ(temp_user_file_text("config.ini"), "#Ve-Torisa for Windows\r\n\r\nMask=2\r\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds. 0600 is narrower than the usual
    // mode of a new file, so it shows that the permissions were carried over to the replacement.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The failure has to be reported once, on a single line. The text is searched for a part and not
// compared whole, which leaves the path in front and any detail after it open.
TEST_F(ConfigTest, SaveIntoAMissingFolderFailsAndSaysSo)
{
    ASSERT_FALSE(cfg_load());  // the user folder was never made
    cfg_set("Mask", 2);
    ::testing::internal::CaptureStderr();
    cfg_save();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(temp_user_file_text("config.ini"), "<missing>");
    EXPECT_NE(said.find("config.ini: cannot be written"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
