// Whole-file reads from the data tree, and the data lists: graphics sets,
// an extra pack's map and animation files, and its "list.dat" of pictures.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data_env.h"
#include "support/list_writer.h"
#include "support/temp_dirs.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

Rows list_rows()
{
    Rows rows;
    for (uint16_t i = 0; i < data_list_count; i++)
        rows.emplace_back(data_list_first[i], data_list_second[i]);
    return rows;
}

std::vector<std::string> names_of(char** names, uint16_t count)
{
    return std::vector<std::string>(names, names + count);
}

struct DataFileTest : DataTest {
    TempDataDir data;

    void banner_set(const std::string& folder) { data.write("graphics/" + folder + "/_banner.png", "png"); }
};

TEST_F(DataFileTest, WholeFileReadsIntoOneBlock)
{
    data.write("Data/Bytes.BIN", std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
    void* block = nullptr;
    ASSERT_EQ(file_read_data(&block, "data\\bytes.bin"), 7u) << "Windows names, any case";
    EXPECT_EQ(std::memcmp(block, "\x01\x02\x03\x04\x05\x06\x07", 7), 0);
    heap_free(block);

    // Big-endian words: three swapped, the odd last byte as it was.
    ASSERT_EQ(file_read_data_be16("Data/Bytes.BIN", &block), 7u);
    EXPECT_EQ(std::memcmp(block, "\x02\x01\x04\x03\x06\x05\x07", 7), 0);
    heap_free(block);

    ASSERT_EQ(file_read_data_text(&block, "Data/Bytes.BIN"), 9u);
    EXPECT_EQ(std::memcmp(block, "\x01\x02\x03\x04\x05\x06\x07\0\0", 9), 0);
    heap_free(block);
}

TEST_F(DataFileTest, FailedReadsGiveNothing)
{
    data.write("empty.dat", "");
    data.write("full.dat", "x");
    temp_write_file(data.dir.at("outside.dat"), "secret", 6);
    struct Case {
        const char* label;
        const char* name;
        bool ready;
    };
    const Case cases[] = {
        {"missing", "none.dat", true},
        {"empty", "empty.dat", true},
        {"layer not ready", "full.dat", false},
        {"outside the data tree", "../outside.dat", true},
        {"absolute", "/etc/hostname", true},
        {"a folder", "", true},
    };
    for (const Case& c : cases) {
        file_layer_ready = c.ready;
        void* block = reinterpret_cast<void*>(1);
        EXPECT_EQ(file_read_data(&block, c.name), 0u) << c.label;
        EXPECT_EQ(block, nullptr) << c.label;
        EXPECT_EQ(file_read_data_text(&block, c.name), 0u) << c.label;
        EXPECT_EQ(block, nullptr) << c.label;
    }
}

TEST_F(DataFileTest, GraphicsSetsAreBannerFoldersInFolderOrder)
{
    banner_set("b");
    banner_set("_x");
    banner_set("A");
    data.make_folder("graphics/c");           // no banner
    data.write("graphics/d/banner.png", "");  // not the banner
    data.write("graphics/e.png", "");         // not a folder
    data.write("graphics/f/_BANNER.PNG", "png");
    data_scan_graphics_sets();
    EXPECT_EQ(names_of(data_graphics_set_names, data_graphics_set_count),
              (std::vector<std::string>{"graphics/A", "graphics/b", "graphics/f", "graphics/_x"}));
}

TEST_F(DataFileTest, AtMostSixteenGraphicsSets)
{
    for (char c = 'a'; c < 'a' + 20; c++)
        banner_set(std::string(1, c));
    data_scan_graphics_sets();
    ASSERT_EQ(data_graphics_set_count, GRAPHICS_SET_MAX);
    EXPECT_STREQ(data_graphics_set_names[15], "graphics/p");
}

TEST_F(DataFileTest, SelectingAGraphicsSetOutOfRangeSelectsTheFirst)
{
    for (const char* s : {"a", "b", "c"})
        banner_set(s);
    data_scan_graphics_sets();
    const std::pair<int32_t, uint16_t> cases[] = {{2, 2}, {20, 0}, {1, 1}, {3, 0}, {-1, 0}};
    for (auto [n, index] : cases) {
        data_select_graphics_set(n);
        EXPECT_EQ(data_graphics_set_index, index) << n;
    }
}

struct ListCase {
    const char* label;
    std::string text;
    Rows rows;
};

TEST_F(DataFileTest, ListRowsAndTheirFolders)
{
    banner_set("std");
    data_scan_graphics_sets();
    const std::string set = "graphics/std/", pack = "ex/p/graphics/";
    const ListCase cases[] = {
        {"spaces dropped, comment after the row", " a , b ;comment\n", {{set + "a", set + "b"}}},
        {"$ the pack, # the set", "$tiles,#back\n", {{pack + "tiles", set + "back"}}},
        {"a line without a comma is no row", "title\na,b\n", {{set + "a", set + "b"}}},
        {"a comma after the comment is part of it", "a;b,c\nd,e\n", {{set + "d", set + "e"}}},
        {"two commas make no row", "a,b,c\nd,e\n", {{set + "d", set + "e"}}},
        {"windows line ends, last line unended", "a,b\r\nc,d", {{set + "a", set + "b"}, {set + "c", set + "d"}}},
        {"a carriage return alone ends a line", "a,b\rc,d\r", {{set + "a", set + "b"}, {set + "c", set + "d"}}},
        {"empty names", ",\n", {{set, set}}},
        {"rows stop at a zero byte", std::string("a,b\n\0c,d\n", 9), {{set + "a", set + "b"}}},
    };
    for (const ListCase& c : cases) {
        data.write("ex/p/data/list.dat", c.text);
        ASSERT_TRUE(data_load_list("ex/p")) << c.label;
        EXPECT_EQ(list_rows(), c.rows) << c.label;
        EXPECT_STREQ(data_list_folder, "ex/p");
    }
    data_free_list();
    EXPECT_EQ(data_list_count, 0);
    EXPECT_EQ(data_list_folder, nullptr);
}

TEST_F(DataFileTest, ListWithoutRowsOrFileFailsAndHoldsNothing)
{
    data.write("ex/p/data/list.dat", list_dat_text({{"a", "b"}}));
    ASSERT_TRUE(data_load_list("ex/p"));
    for (const char* text : {"", "; only a comment\n", "no comma\n"}) {
        data.write("ex/p/data/list.dat", text);
        EXPECT_FALSE(data_load_list("ex/p")) << text;
        EXPECT_EQ(data_list_count, 0);
        EXPECT_EQ(data_list_folder, nullptr);
    }
    EXPECT_FALSE(data_load_list("ex/none"));
}

TEST_F(DataFileTest, ListPathsFollowTheSelectedSet)
{
    data.write("ex/p/data/list.dat", list_dat_text({{"a.png", "$b.png"}}));
    ASSERT_TRUE(data_load_list("ex/p"));
    EXPECT_EQ(list_rows(), (Rows{{"a.png", "ex/p/graphics/b.png"}})) << "no set: the data folder itself";

    banner_set("one");
    banner_set("two");
    data_scan_graphics_sets();
    data_select_graphics_set(1);
    EXPECT_EQ(list_rows(), (Rows{{"graphics/two/a.png", "ex/p/graphics/b.png"}}));
    data_select_graphics_set(0);
    EXPECT_EQ(list_rows(), (Rows{{"graphics/one/a.png", "ex/p/graphics/b.png"}}));
}

TEST_F(DataFileTest, ListPathsLeavingTheDataTreeAreLeftEmpty)
{
    banner_set("std");
    data_scan_graphics_sets();
    temp_write_file(data.dir.at("secret.png"), "secret", 6);
    data.write("ex/p/data/list.dat", "$../../../../secret.png,#..\\..\\..\\secret.png\nok,$/etc/passwd\n");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(data_load_list("ex/p"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(list_rows(), (Rows{{"", ""}, {"graphics/std/ok", "ex/p/graphics//etc/passwd"}}));
    EXPECT_NE(err.find("ex/p/data/list.dat"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(DataFileTest, PackMapNamesCountTheMapFiles)
{
    for (const char* f : {"map00.msd", "MAP07.MSD", "map1.msd", "other.msd", "map00.msd.bak"})
        data.write(std::string("ex/p/mapdata/") + f, "");
    ASSERT_TRUE(data_list_maps("ex/p"));
    EXPECT_EQ(names_of(data_map_names, data_map_count),
              (std::vector<std::string>{"ex/p/mapdata/map00.msd", "ex/p/mapdata/map01.msd", "ex/p/mapdata/map02.msd"}));

    // Without any map file the search itself still counts one.
    ASSERT_TRUE(data_list_maps("ex/q"));
    EXPECT_EQ(names_of(data_map_names, data_map_count), (std::vector<std::string>{"ex/q/mapdata/map00.msd"}));
}

TEST_F(DataFileTest, PackAnimationNamesNumberFromOneThousand)
{
    data.write("ex/p/anime/walk.mdd", "");
    data.write("ex/p/anime/Boss.MDD", "");
    data.write("ex/p/anime/notes.txt", "");
    uint16_t count = 9;
    char** names = data_list_anime_files("ex/p", &count);
    EXPECT_EQ(names_of(names, count), (std::vector<std::string>{"ex/p/anime/1000.mdd", "ex/p/anime/1001.mdd"}));
    data_free_anime_names(names, count);

    names = data_list_anime_files("ex/none", &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);
}

}  // namespace
