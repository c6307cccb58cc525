/*
 * Checks the file layer on real files in temporary folders, from turning Windows-style names into
 * confined paths to listing, reading, replacing, deleting, file times and the per-user folder. A
 * name from the game goes through files_data_path, which refuses escapes and then finds each part
 * in any case; most other functions take the finished path. Several tests fill an output with a
 * stale value first, to show that a failure clears it. Where a test changes the working folder,
 * the time zone or the file-size limit, it restores it before checking results, because a failed
 * ASSERT leaves the test at once.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dirs.h"

namespace {

std::vector<uint8_t> bytes_of(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A failed read gives a marker rather than an empty string, so a lost file cannot pass for an
// empty one.
std::string read_text(const std::string& path) {
    std::vector<uint8_t> b;
    if (!temp_read_file(path, b))
        return "<missing>";
    return std::string(b.begin(), b.end());
}

// ---- names: normalisation and confinement ----

struct ConfineCase {
    // A std::string rather than a C string, because two of the cases carry a zero byte inside the
    // name.
    std::string name;
    bool ok;
    const char* rel;
};

TEST(FilesConfine, KeepsNamesInsideAndRefusesEscapes) {
    // A part of exactly two dots is refused wherever it stands, even in "a/..", which would end up
    // inside again. One letter and a colon is taken as a drive, while "dir:" passes as a name. The
    // two strings built with length 10 hold a zero byte; it is refused even as the last character,
    // where a C string would hide it.
    const ConfineCase cases[] = {
        {"map00.msd", true, "map00.msd"},
        {"mapdata\\map00.msd", true, "mapdata/map00.msd"},
        {".\\ex\\pack1\\data\\stage.dat", true, "ex/pack1/data/stage.dat"},
        {"language\\en\\", true, "language/en"},
        {"a//b/./c", true, "a/b/c"},
        {"", true, ""},
        {".", true, ""},
        {"...", true, "..."},  // a plain name here, not a way up
        {"..a/b..", true, "..a/b.."},
        {"dir:x/y", true, "dir:x/y"},
        {"..", false, ""},
        {"..\\secret", false, ""},
        {"a/../../b", false, ""},
        {"a/..", false, ""},
        {"a\\..\\b", false, ""},
        {"/etc/passwd", false, ""},
        {"\\\\server\\share\\x", false, ""},
        {"\\x", false, ""},
        {"C:\\windows", false, ""},
        {"c:x", false, ""},
        {std::string("a\0/../../b", 10), false, ""},
        {std::string("map00.msd\0", 10), false, ""},
    };
    for (const ConfineCase& c : cases) {
        // Both outcomes must overwrite this: an accepted name with its clean form, a refused one
        // with an empty string.
        std::string rel = "stale";
        EXPECT_EQ(files_confine(c.name, rel), c.ok) << c.name;
        EXPECT_EQ(rel, c.rel) << c.name;
    }
}

// This step works in place and changes the separators alone: the leading "./" that files_confine
// would drop stays, and so does the wildcard.
TEST(FilesConfine, NormaliseTurnsEveryBackslash) {
    std::string p = ".\\data\\ex\\*";
    files_normalise(p);
    EXPECT_EQ(p, "./data/ex/*");
}

// ---- case-insensitive resolve ----

class FilesResolve : public ::testing::Test {
protected:
    TempDataDir tree;
    void SetUp() override {
        // Names in mixed case, and under twins two that differ in case alone, so the tree needs a
        // case-sensitive file system.
        tree.write("Data/Map00.MSD", "map");
        tree.write("Data/Sub/Deep.bin", "deep");
        tree.write("twins/A.TXT", "upper");
        tree.write("twins/a.txt", "lower");
        tree.write("twins/b.txt", "only");
    }
};

TEST_F(FilesResolve, FindsNamesInAnyCase) {
    struct Case {
        const char* name;
        const char* found;  // under the data root
        bool exists;
    };
    // "twins/A.txt" equals neither twin exactly, so listing order decides: upper-cased the two are
    // the same, and by raw bytes "A.TXT" (0x41) comes before "a.txt" (0x61). In "data/map00.msd/x"
    // a file stands where a folder is needed; it is found, and the rest is added as written.
    const Case cases[] = {
        {"data\\map00.msd", "Data/Map00.MSD", true},
        {"DATA/MAP00.msd", "Data/Map00.MSD", true},
        {"Data/Map00.MSD", "Data/Map00.MSD", true},
        {"data/sub/deep.BIN", "Data/Sub/Deep.bin", true},
        // An exact name wins over a case twin; otherwise the first in listing order.
        {"twins/a.txt", "twins/a.txt", true},
        {"twins/A.TXT", "twins/A.TXT", true},
        {"twins/A.txt", "twins/A.TXT", true},
        {"TWINS/B.TXT", "twins/b.txt", true},
        // Missing parts are kept as written, and nothing below them is looked up.
        {"data/nothing/Map00.MSD", "Data/nothing/Map00.MSD", false},
        {"data/map00.msd/x", "Data/Map00.MSD/x", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        std::string out;
        // A missing file still gets a path, so success here says that the name was allowed, not
        // that anything is there.
        ASSERT_TRUE(files_data_path(c.name, out)) << c.name;
        // The empty name gives the root itself, with no slash at its end.
        std::string want = c.found[0] ? tree.data + "/" + c.found : tree.data;
        EXPECT_EQ(out, want) << c.name;
        EXPECT_EQ(files_exists(out.c_str()), c.exists) << c.name;
    }
}

TEST_F(FilesResolve, RefusedNamesGiveNoPath) {
    // The first name would lead out of the root and back to a file that exists in it; it is
    // refused all the same, since the parts are judged and not the place they reach.
    for (const char* name : {"../data/Data/Map00.MSD", "/etc/passwd", "Data\\..\\..\\x"}) {
        std::string out = "stale";
        EXPECT_FALSE(files_data_path(name, out)) << name;
        EXPECT_EQ(out, "") << name;
    }
}

TEST(FilesDataRoot, DefaultIsDataUnderTheWorkingFolder) {
    TempDataDir tree;
    tree.write("MapData/Map00.msd", "map");
    // Drops the root the temporary tree had put in place, so the default applies.
    files_reset();
    EXPECT_EQ(files_data_root(), "./data");

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tree.dir.path.c_str()), 0);
    std::string out;
    bool ok = files_data_path("mapdata\\map00.msd", out);
    // Asked while still inside the tree, because the path is relative and would mean another place
    // after the change back.
    bool exists = files_exists(out.c_str());
    ASSERT_EQ(chdir(cwd), 0);

    ASSERT_TRUE(ok);
    EXPECT_EQ(out, "./data/MapData/Map00.msd");
    EXPECT_TRUE(exists);
}

// ---- folder listings ----

TEST(FilesWildcard, MatchesAsWindowsDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A star may stand for nothing, so "map*.msd" takes "map.msd", but "*.mdd" still needs the dot
    // and refuses "mdd". "*.*" is special and matches a name without a dot. "*ab" against "aab"
    // needs a second try: with the star empty the b meets the second a, so the star has to take
    // one letter more.
    const Case cases[] = {
        {"map*.msd", "map00.msd", true},
        {"map*.msd", "MAP12.MSD", true},
        {"map*.msd", "map.msd", true},
        {"map*.msd", "map00.msd.bak", false},
        {"map*.msd", "amap00.msd", false},
        {"*.mdd", "1000.MDD", true},
        {"*.mdd", "mdd", false},
        {"map??.msd", "map01.msd", true},
        {"map??.msd", "map1.msd", false},
        {"*", "anything.at.all", true},
        {"*", "", true},
        {"*.*", "noext", true},
        {"?", "", false},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYcZ", false},
        {"*ab", "aab", true},
        {"**x", "yx", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(FilesList, SortsByUpperCasedOrdinalAndFilters) {
    TempDataDir tree;
    for (const char* f : {"map01.msd", "MAP00.MSD", "map10.msd", "mapx.txt", "_banner.png", "b.mdd", "a.MDD", "readme",
                          "Map00.msd"})
        tree.write(std::string("d/") + f, "x");
    tree.make_folder("d/Zeta");
    tree.make_folder("d/alpha");
    std::string folder = tree.data + "/d";

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Files and folders are sorted together, and the entries "." and ".." do not appear. MAP00.MSD
    // and Map00.msd are equal when upper-cased, so the second byte decides: "A" (0x41) before "a"
    // (0x61).
    const Case cases[] = {
        // "_" is above the upper-case letters; case twins fall back to raw bytes.
        {"*",
         {"a.MDD", "alpha", "b.mdd", "MAP00.MSD", "Map00.msd", "map01.msd", "map10.msd", "mapx.txt", "readme", "Zeta",
          "_banner.png"}},
        {"map*.msd", {"MAP00.MSD", "Map00.msd", "map01.msd", "map10.msd"}},
        {"*.mdd", {"a.MDD", "b.mdd"}},
        {"?eta", {"Zeta"}},
        {"nothing*", {}},
    };
    for (const Case& c : cases) {
        std::vector<FileEntry> got;
        ASSERT_TRUE(files_list(folder.c_str(), c.pattern, got)) << c.pattern;
        std::vector<std::string> names;
        for (const FileEntry& e : got)
            names.push_back(e.name);
        EXPECT_EQ(names, c.names) << c.pattern;
    }
}

TEST(FilesList, SaysWhichEntriesAreFolders) {
    TempDataDir tree;
    tree.write("g/file.png", "x");
    tree.make_folder("g/set");
    // A link whose target does not exist is left out of the listing, which is why two entries are
    // expected below and not three.
    ASSERT_EQ(symlink("nowhere", (tree.data + "/g/dangling").c_str()), 0);
    std::vector<FileEntry> got;
    ASSERT_TRUE(files_list((tree.data + "/g").c_str(), "*", got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "file.png");
    EXPECT_FALSE(got[0].is_folder);
    EXPECT_EQ(got[1].name, "set");
    EXPECT_TRUE(got[1].is_folder);
}

TEST(FilesList, MissingFolderFails) {
    TempDataDir tree;
    std::vector<FileEntry> got{{"stale", false}};
    EXPECT_FALSE(files_list((tree.data + "/none").c_str(), "*", got));
    EXPECT_TRUE(got.empty());
    // A null or empty folder name fails; it does not stand for the working folder.
    EXPECT_FALSE(files_list(nullptr, "*", got));
    EXPECT_FALSE(files_list("", "*", got));
}

// ---- reading ----

TEST(FilesRead, WholeFileAndPrefix) {
    TempDataDir tree;
    std::string p = tree.write("f.bin", "0123456789");
    std::string empty = tree.write("empty.bin", "");

    uint64_t size = 0;
    ASSERT_TRUE(files_size(p.c_str(), size));
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(files_readable(p.c_str()));
    EXPECT_TRUE(files_readable(empty.c_str()));

    std::vector<uint8_t> all;
    ASSERT_TRUE(files_read(p.c_str(), all));
    EXPECT_EQ(all, bytes_of("0123456789"));
    ASSERT_TRUE(files_read(empty.c_str(), all));
    EXPECT_TRUE(all.empty());

    // A file over the caller's limit is refused rather than read.
    all = bytes_of("stale");
    EXPECT_FALSE(files_read(p.c_str(), all, 9));
    EXPECT_TRUE(all.empty());
    // The limit is inclusive: the file's ten bytes pass a limit of 10 and fail one of 9.
    EXPECT_TRUE(files_read(p.c_str(), all, 10));

    // Prefix reads: the count tells a short file from a long one.
    uint8_t buf[16] = {};
    size_t got = 99;
    ASSERT_TRUE(files_read_into(p.c_str(), buf, 4, got));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buf, buf + 4), "0123");
    // The buffer has room for 16 bytes and 10 come back; a count below the size asked for means
    // that the file ended.
    ASSERT_TRUE(files_read_into(p.c_str(), buf, sizeof buf, got));
    EXPECT_EQ(got, 10u);
}

TEST(FilesRead, OddTargetsFailWithoutHanging) {
    TempDataDir tree;
    std::string folder = tree.make_folder("folder");
    std::string fifo = tree.data + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading would block
    std::string missing = tree.data + "/missing";

    for (const char* path : {folder.c_str(), fifo.c_str(), missing.c_str(), "", static_cast<const char*>(nullptr)}) {
        std::vector<uint8_t> all = bytes_of("stale");
        EXPECT_FALSE(files_read(path, all)) << (path ? path : "null");
        EXPECT_TRUE(all.empty());
        uint8_t buf[4];
        size_t got = 99;
        EXPECT_FALSE(files_read_into(path, buf, sizeof buf, got));
        EXPECT_EQ(got, 0u);
        uint64_t size = 0;
        EXPECT_FALSE(files_size(path, size));
        // This asks for a file proper: the folder and the pipe are both there, and the answer for
        // them is still false.
        EXPECT_FALSE(files_exists(path));
        EXPECT_FALSE(files_readable(path));
    }
    EXPECT_TRUE(files_is_folder(folder.c_str()));
    EXPECT_FALSE(files_is_folder(fifo.c_str()));
}

// ---- atomic write ----

TEST(FilesWrite, CreatesAndReplacesLeavingNoTemporaries) {
    TempDataDir tree;
    std::string folder = tree.make_folder("save");
    std::string p = folder + "/vq_00.sav";
    ASSERT_TRUE(files_write_atomic(p.c_str(), "first", 5));
    EXPECT_EQ(read_text(p), "first");
    ASSERT_TRUE(files_write_atomic(p.c_str(), "2nd", 3));
    EXPECT_EQ(read_text(p), "2nd");
    // Null data is accepted together with a size of 0 and leaves an empty file; with a size above
    // 0 it is refused, as the next test shows.
    ASSERT_TRUE(files_write_atomic(p.c_str(), nullptr, 0));
    EXPECT_EQ(read_text(p), "");
    // temp_list shows dot files too, so a leftover ".vt-tmp-" file would fail this check.
    EXPECT_EQ(temp_list(folder), std::vector<std::string>{"vq_00.sav"});
}

TEST(FilesWrite, FailureKeepsTheOldFile) {
    TempDataDir tree;
    std::string folder = tree.make_folder("save");
    std::string old_file = tree.write("save/tovi.dat", "old options");
    tree.write("save/taken/inside", "kept");  // a folder in the way of the new file
    struct Case {
        std::string path;
        const char* watch;        // file whose content must survive
        const char* watch_text;
    };
    // Four ways to fail: the parent folder is missing, a folder holds the target name, the name
    // after the last slash is empty, and the whole path is empty.
    const Case cases[] = {
        {tree.data + "/save/nofolder/tovi.dat", "save/tovi.dat", "old options"},
        {tree.data + "/save/taken", "save/taken/inside", "kept"},
        {tree.data + "/save/", "save/tovi.dat", "old options"},
        {"", "save/tovi.dat", "old options"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(files_write_atomic(c.path.c_str(), "new", 3)) << c.path;
        EXPECT_EQ(read_text(tree.data + "/" + c.watch), c.watch_text) << c.path;
        // After each failure the folder holds just what it held before, with no temporary file
        // beside it.
        EXPECT_EQ(temp_list(folder), (std::vector<std::string>{"taken", "tovi.dat"})) << c.path;
    }
    EXPECT_FALSE(files_write_atomic(nullptr, "new", 3));
    EXPECT_FALSE(files_write_atomic(old_file.c_str(), nullptr, 3));
    EXPECT_EQ(read_text(old_file), "old options");
}

// A full disk, played by a file-size limit: the write of the temporary file
// fails half way, and the old file must come through whole.
TEST(FilesWrite, DiskFullMidWriteKeepsTheOldFile) {
    TempDataDir tree;
    std::string folder = tree.make_folder("save");
    std::string p = tree.write("save/vq_03.sav", "old slot");
    std::vector<uint8_t> big(16384, 0xAB);

    rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default this signal kills a process that writes past its file-size limit; ignored, it
    // lets the write return an error that the function under test can handle.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // The soft limit alone is lowered, so the process may raise it again afterwards. At 4096 bytes
    // the 16384-byte write gets partly through before it fails.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = files_write_atomic(p.c_str(), big.data(), big.size());
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(read_text(p), "old slot");
    EXPECT_EQ(temp_list(folder), std::vector<std::string>{"vq_03.sav"});
}

// A crash between the temporary file and its rename leaves the temporary behind;
// start-up removes those whose writer is gone, never another running copy's.
TEST(FilesWrite, StaleTemporariesOfEndedWritersAreRemoved) {
    TempDataDir tree;
    std::string folder = tree.make_folder("save");
    // A child that ends at once supplies a process id that belonged to a real writer. It leaves by
    // _exit, so that the parent's exit handlers and buffered output do not run a second time in
    // the child.
    pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    // Until it is waited for, an ended child still holds its process id and would look like a
    // running writer.
    waitpid(ended, nullptr, 0);
    std::string stale = ".vt-tmp-" + std::to_string(ended) + "-3";
    // This process's own id stands for a copy that is still running, so its temporary must stay.
    // In ".vt-tmp-x-1" below the x is no process id, and that file must stay as well.
    std::string live = ".vt-tmp-" + std::to_string(getpid()) + "-1";
    tree.write("save/" + stale, "torn");
    tree.write("save/" + live, "being written");
    tree.write("save/.vt-tmp-x-1", "not ours");
    tree.write("save/vq_00.sav", "slot");
    files_remove_stale_temps(folder.c_str());
    EXPECT_EQ(temp_list(folder), (std::vector<std::string>{".vt-tmp-" + std::to_string(getpid()) + "-1",
                                                           ".vt-tmp-x-1", "vq_00.sav"}));
}

// ---- delete and make folder ----

TEST(FilesFolders, DeleteAndMakeFolder) {
    TempDataDir tree;
    std::string f = tree.write("x/file", "1");
    std::string d = tree.make_folder("x/folder");

    // files_delete removes files, not folders, even when the folder is empty.
    EXPECT_FALSE(files_delete(d.c_str()));
    EXPECT_TRUE(files_is_folder(d.c_str()));
    EXPECT_TRUE(files_delete(f.c_str()));
    EXPECT_FALSE(files_exists(f.c_str()));
    EXPECT_FALSE(files_delete(f.c_str()));
    EXPECT_FALSE(files_delete(nullptr));

    EXPECT_TRUE(files_make_folder((tree.data + "/x/new").c_str()));
    EXPECT_TRUE(files_make_folder((tree.data + "/x/new").c_str()));  // already there
    std::string blocker = tree.write("x/blocker", "1");
    EXPECT_FALSE(files_make_folder(blocker.c_str()));
    // One level is made at a time: a missing parent makes the call fail, unlike
    // files_make_user_dirs, which builds the whole chain.
    EXPECT_FALSE(files_make_folder((tree.data + "/x/none/new").c_str()));
    EXPECT_FALSE(files_make_folder(""));
}

// ---- file times ----

void set_mtime(const std::string& path, int64_t sec, long nsec) {
    // utimensat takes the access time first and the modification time second; both are set alike.
    timespec ts[2] = {{static_cast<time_t>(sec), nsec}, {static_cast<time_t>(sec), nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ts, 0), 0);
}

TEST(FilesTime, OrdersByLastWrite) {
    TempDataDir tree;
    std::string a = tree.write("a", "1");
    std::string b = tree.write("b", "1");
    std::string c = tree.write("c", "1");
    set_mtime(a, 1488359100, 0);
    set_mtime(b, 1488359100, 500);  // same second, later within it
    set_mtime(c, 1488359101, 0);

    FileTime ta, tb, tc, ta2;
    ASSERT_TRUE(files_time(a.c_str(), ta));
    ASSERT_TRUE(files_time(b.c_str(), tb));
    ASSERT_TRUE(files_time(c.c_str(), tc));
    ASSERT_TRUE(files_time(a.c_str(), ta2));
    // The 500 ns between a and b must survive in FileTime; a time cut to milliseconds would
    // compare as equal here.
    EXPECT_EQ(files_time_compare(ta, tb), -1);
    EXPECT_EQ(files_time_compare(tb, tc), -1);
    EXPECT_EQ(files_time_compare(tc, ta), 1);
    EXPECT_EQ(files_time_compare(ta, ta2), 0);

    // Rewriting a file moves it to the front.
    ASSERT_TRUE(files_write_atomic(a.c_str(), "2", 1));
    // A FileTime is a snapshot, so it is read again after the rewrite. The new file carries the
    // present time, well past the 2017 second set on c.
    ASSERT_TRUE(files_time(a.c_str(), ta));
    EXPECT_EQ(files_time_compare(ta, tc), 1);

    FileTime none{};
    EXPECT_FALSE(files_time((tree.data + "/missing").c_str(), none));
}

TEST(FilesTime, LocalTimeUsesTheZone) {
    TempDataDir tree;
    std::string a = tree.write("slot", "1");
    set_mtime(a, 1488326700, 0);  // 2017-03-01 00:05:00 UTC

    const char* old_tz = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old_tz ? old_tz : "";
    // In this notation the offset is what must be added to local time to reach UTC, so -9 means
    // nine hours ahead: 00:05 UTC becomes 09:05 on the same day. The rule is complete in itself
    // and needs no zone database.
    setenv("TZ", "JST-9", 1);
    tzset();
    FileTime t;
    FileLocalTime lt{};
    bool ok = files_time(a.c_str(), t) && files_time_local(t, lt);
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library keeps its own copy of the zone, so it has to be told again once the variable
    // is back.
    tzset();

    ASSERT_TRUE(ok);
    EXPECT_EQ(lt.year, 2017);
    EXPECT_EQ(lt.month, 3);
    EXPECT_EQ(lt.day, 1);
    EXPECT_EQ(lt.hour, 9);
    EXPECT_EQ(lt.minute, 5);
    EXPECT_EQ(lt.second, 0);
}

// ---- the user folder ----

struct EnvSave {
    // Saves one variable and restores it in the destructor, which also runs when a failed ASSERT
    // leaves the test early. The name is kept as a pointer, so it must outlive the object; the
    // callers pass literals.
    const char* name;
    // Tells an unset variable from an empty one, since value is empty for both.
    bool had;
    std::string value;
    explicit EnvSave(const char* n) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (v)
            value = v;
    }
    ~EnvSave() {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
};

// Null removes the variable, which lets a table of cases tell unset from empty.
void set_or_unset(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(FilesUser, FolderFollowsXdgDataHome) {
    EnvSave keep_xdg("XDG_DATA_HOME"), keep_home("HOME");
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    // A slash at the end of either variable is not doubled. An XDG_DATA_HOME that is unset, empty
    // or relative is passed over, and the folder then comes from HOME.
    const Case cases[] = {
        {"/x/share", "/home/u", "/x/share/PASUTE/Ve-Torisa"},
        {"/x/share/", "/home/u", "/x/share/PASUTE/Ve-Torisa"},
        {nullptr, "/home/u", "/home/u/.local/share/PASUTE/Ve-Torisa"},
        {"", "/home/u", "/home/u/.local/share/PASUTE/Ve-Torisa"},
        {"relative/share", "/home/u/", "/home/u/.local/share/PASUTE/Ve-Torisa"},
    };
    for (const Case& c : cases) {
        set_or_unset("XDG_DATA_HOME", c.xdg);
        set_or_unset("HOME", c.home);
        std::string folder;
        ASSERT_TRUE(files_user_folder(folder));
        EXPECT_EQ(folder, c.folder) << (c.xdg ? c.xdg : "unset");
    }
    setenv("XDG_DATA_HOME", "/x/share", 1);
    std::string p;
    // The name's backslashes are turned as for game data, and success does not need the folders to
    // exist.
    ASSERT_TRUE(files_user_path("record\\pack1\\record.sav", p));
    EXPECT_EQ(p, "/x/share/PASUTE/Ve-Torisa/record/pack1/record.sav");
}

TEST(FilesUser, MakeUserDirsCreatesTheWholeChain) {
    TempUserDir user;
    // Neither of these two levels exists yet, so the call has to make them as well as its own
    // folders below.
    std::string nested = user.dir.path + "/not/yet";
    setenv("XDG_DATA_HOME", nested.c_str(), 1);
    ASSERT_TRUE(files_make_user_dirs());
    ASSERT_TRUE(files_make_user_dirs());  // a second start finds them there
    std::string base = nested + "/PASUTE/Ve-Torisa";
    EXPECT_TRUE(files_is_folder((base + "/save").c_str()));
    EXPECT_TRUE(files_is_folder((base + "/record").c_str()));

    // A file where the folder should be cannot be made into one.
    setenv("XDG_DATA_HOME", user.dir.path.c_str(), 1);
    // A plain file now holds the name of the first folder in the chain, so nothing below it can be
    // made and the call must report failure.
    ASSERT_TRUE(temp_write_file(user.dir.path + "/PASUTE", "x", 1));
    EXPECT_FALSE(files_make_user_dirs());
}

}  // namespace
