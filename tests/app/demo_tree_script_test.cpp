// scripts/demo-tree.sh, which ./run.sh runs before it starts the game in the
// demo tree: the tree is written only when it is missing or older than its
// maker, and a rewrite never changes the tree of a game still running in it.
// A stand-in maker writes one file and counts its runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dirs.h"

namespace {

class DemoTreeScriptTest : public ::testing::Test {
protected:
    TempDir dir{"vt-demo-tree"};
    std::string maker, folder;

    void SetUp() override
    {
        maker = dir.at("make-demo-data");
        folder = dir.at("build/demo");
        // Writes FOLDER/data/version from the maker's version file; fails after
        // writing half a tree when the fail file is there.
        write_text(maker, "#!/bin/sh\n"
                          "here=$(dirname \"$0\")\n"
                          "echo run >> \"$here/runs\"\n"
                          "mkdir -p \"$1/data\" && cp \"$here/version\" \"$1/data/version\" || exit 1\n"
                          "[ -e \"$here/fail\" ] && exit 1\n"
                          "exit 0\n");
        ASSERT_EQ(chmod(maker.c_str(), 0755), 0);
        set_version("1");
    }
    static void write_text(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(temp_write_file(path, text.data(), text.size())) << path;
    }
    void set_version(const std::string& v) { write_text(dir.at("version"), v); }
    // A maker built after the tree was written: its time a minute later.
    void rebuild_maker()
    {
        struct stat st {};
        ASSERT_EQ(stat(maker.c_str(), &st), 0);
        const timespec later[2] = {{std::time(nullptr) + 60, 0}, {std::time(nullptr) + 60, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, maker.c_str(), later, 0), 0);
    }
    int run_script()
    {
        const std::string cmd = std::string("'") + VT_SOURCE_DIR + "/scripts/demo-tree.sh' '" + maker + "' '" +
                                folder + "' >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int runs() const
    {
        std::vector<uint8_t> bytes;
        if (!temp_read_file(dir.at("runs"), bytes))
            return 0;
        int n = 0;
        for (uint8_t b : bytes)
            n += b == '\n';
        return n;
    }
    static std::string read_at(int at, const char* rel)
    {
        const int fd = openat(at, rel, O_RDONLY);
        if (fd < 0)
            return "<missing>";
        char buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        close(fd);
        return std::string(buf, size_t(n > 0 ? n : 0));
    }
    std::string version() const { return read_at(AT_FDCWD, (folder + "/data/version").c_str()); }
    // Names beside the tree other than the tree and the moved-aside old one.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> extra;
        for (const std::string& n : temp_list(dir.at("build")))
            if (n != "demo" && n != ".demo.old")
                extra.push_back(n);
        return extra;
    }
};

TEST_F(DemoTreeScriptTest, WritesAMissingTreeOnceAndAgainOnlyForANewerMaker)
{
    ASSERT_EQ(run_script(), 0);
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(version(), "1");

    // A second ./run.sh with the same maker leaves the tree alone.
    set_version("2");
    ASSERT_EQ(run_script(), 0);
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(version(), "1");

    // A game is running in the tree (its working folder) when the maker is
    // rebuilt: the new tree takes the folder's place, the game keeps its own.
    const int running = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(running, 0);
    rebuild_maker();
    ASSERT_EQ(run_script(), 0);
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(version(), "2");
    EXPECT_EQ(read_at(running, "data/version"), "1") << "the running game's tree was changed";
    close(running);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(DemoTreeScriptTest, AFailedWriteLeavesTheTreeAsItWas)
{
    ASSERT_EQ(run_script(), 0);
    rebuild_maker();
    set_version("2");
    write_text(dir.at("fail"), "");
    EXPECT_NE(run_script(), 0);
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(version(), "1");
    EXPECT_TRUE(leftovers().empty());

    // A tree without its stamp (a write cut short, an older run.sh) is written again.
    std::remove((folder + "/.written-by-make-demo-data").c_str());
    std::remove(dir.at("fail").c_str());
    ASSERT_EQ(run_script(), 0);
    EXPECT_EQ(version(), "2");
}

}  // namespace
