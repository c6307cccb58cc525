/*
 * Turns file names from data files into real paths and does the file work on them: listing,
 * reading, atomic writing, time stamps and the user folder. A data name is first checked and
 * cleaned to a relative path, then matched against the disk ignoring case below the data root, the
 * one setting kept between calls. Reads share one opener that accepts regular files and nothing
 * else. Writes go to a temporary file that is renamed over the target, and temporaries left by
 * dead processes can be swept up later. Failures come back as return values.
 */
#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// A plain global without a lock, so set it before other threads start to resolve names.
std::string files_data_root_path = "./data";

static const char FILES_DEFAULT_DATA_ROOT[] = "./data";

void files_set_data_root(std::string_view path) { files_data_root_path.assign(path); }

// The reference is to the global itself, so a later files_set_data_root or files_reset changes
// what the caller sees through it.
const std::string& files_data_root() { return files_data_root_path; }

void files_reset() { files_data_root_path = FILES_DEFAULT_DATA_ROOT; }

// ---- names ----

static char files_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Folds ASCII letters only; bytes of multi-byte characters must be identical to match.
static bool files_name_equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (files_upper(a[i]) != files_upper(b[i]))
            return false;
    return true;
}

void files_normalise(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

// Splits name at either separator, drops empty and "." parts and joins the rest with "/", so
// "bgm\.\\a.wav" gives "bgm/a.wav". An empty name succeeds with an empty rel, which means the root
// itself. rel is cleared before name is read, so the two must not share storage.
bool files_confine(std::string_view name, std::string& rel) {
    rel.clear();
    if (name.find('\0') != std::string_view::npos)
        return false;
    // "\" is the separator in data files; "/" is one too.
    auto is_sep = [](char c) { return c == '/' || c == '\\'; };
    if (!name.empty() && is_sep(name[0]))
        return false;  // absolute, or a "\\server" share
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;  // a drive: absolute on the system the data was made on
    size_t i = 0;
    while (i < name.size()) {
        size_t j = i;
        while (j < name.size() && !is_sep(name[j]))
            j++;
        std::string_view part = name.substr(i, j - i);
        // Refused even where the path would come back inside, as in "a/../b". Parts already
        // collected are dropped, so a failure leaves rel empty.
        if (part == "..") {
            rel.clear();
            return false;
        }
        if (!part.empty() && part != ".") {
            if (!rel.empty())
                rel += '/';
            rel += part;
        }
        // Steps over the separator; after the last part i becomes size + 1, which also ends the
        // loop.
        i = j + 1;
    }
    return true;
}

// Walks rel one part at a time and corrects the case of each part before going into it. With
// "bgm/A.wav" on disk, base "./data" and rel "BGM/a.wav" give "./data/bgm/A.wav". It never fails:
// what is not found stays as written, so the result can also name a file yet to be made. rel must
// not point into out, which is overwritten first.
void files_resolve(std::string_view base, std::string_view rel, std::string& out) {
    out.assign(base);
    // Once a part is not found, nothing below it can exist, so the remaining parts are appended
    // without touching the disk.
    bool missing = false;
    size_t i = 0;
    while (i < rel.size()) {
        size_t j = rel.find('/', i);
        if (j == std::string_view::npos)
            j = rel.size();
        std::string_view part = rel.substr(i, j - i);
        i = j + 1;
        if (part.empty())
            continue;
        // Length of the folder before a separator is added, used below to open the folder that
        // should hold this part.
        size_t folder_len = out.size();
        if (!out.empty() && out.back() != '/')
            out += '/';
        size_t part_at = out.size();
        out += part;
        if (missing)
            continue;
        // lstat rather than stat, so a link whose target is gone still counts as present under its
        // exact name.
        struct stat st;
        if (lstat(out.c_str(), &st) == 0)
            continue;
        // Not there as written: take the folder's first entry that matches
        // ignoring case, in listing order so the pick does not depend on the
        // order readdir happens to return.
        std::string folder = out.substr(0, folder_len);
        DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
        std::string best;
        bool found = false;
        if (dir) {
            while (dirent* e = readdir(dir)) {
                std::string_view n = e->d_name;
                if (n == "." || n == ".." || !files_name_equal_nocase(n, part))
                    continue;
                if (!found || files_name_compare(n, best) < 0) {
                    best.assign(n);
                    found = true;
                }
            }
            closedir(dir);
        }
        // Cuts the part back off, keeping the separator, and puts the spelling found on disk in
        // its place.
        if (found) {
            out.resize(part_at);
            out += best;
        } else {
            missing = true;
        }
    }
}

// The check comes before the resolving, since files_resolve itself does not reject "..". On
// refusal out is left empty.
bool files_data_path(std::string_view name, std::string& out) {
    std::string rel;
    if (!files_confine(name, rel)) {
        out.clear();
        return false;
    }
    files_resolve(files_data_root_path, rel, out);
    return true;
}

// ---- folder listings ----

bool files_wildcard_match(std::string_view pattern, std::string_view name) {
    // Only this exact pattern is special: "*.*" matches "readme", while "a*.*" still needs a dot.
    if (pattern == "*.*")
        pattern = "*";  // the DOS spelling of "everything", dot or not
    size_t p = 0, n = 0;
    // Where the last "*" stood and where in name its match currently ends. On a mismatch only that
    // star takes one more character. "*ab" against "aab" first matches "a", fails on the second
    // "a", then restarts with the star holding one character and succeeds.
    size_t star = std::string_view::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_n = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || files_upper(pattern[p]) == files_upper(name[n]))) {
            p++;
            n++;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    // The name is used up; stars left in the pattern match nothing, anything else left over is a
    // mismatch.
    while (p < pattern.size() && pattern[p] == '*')
        p++;
    return p == pattern.size();
}

// Orders by upper-cased ASCII, then shorter first, then raw bytes. Folding to upper case matters
// for the order: "_" (95) sorts after "B" (66), so "ab" comes before "a_".
int files_name_compare(std::string_view a, std::string_view b) {
    size_t len = std::min(a.size(), b.size());
    for (size_t i = 0; i < len; i++) {
        unsigned char ca = static_cast<unsigned char>(files_upper(a[i]));
        unsigned char cb = static_cast<unsigned char>(files_upper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Names that differ only in case still get a fixed order, "A" before "a". Without this they
    // would compare equal, and both the sorted listing and the pick in files_resolve would depend
    // on readdir.
    int raw = a.compare(b);
    return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

// False means the folder could not be opened; a folder with no match returns true with an empty
// list. The pattern applies to folders as well as files.
bool files_list(const char* folder, std::string_view pattern, std::vector<FileEntry>& out) {
    out.clear();
    if (!folder || !folder[0])
        return false;
    DIR* dir = opendir(folder);
    if (!dir)
        return false;
    int fd = dirfd(dir);
    while (dirent* e = readdir(dir)) {
        std::string_view n = e->d_name;
        if (n == "." || n == ".." || !files_wildcard_match(pattern, n))
            continue;
        struct stat st;
        // Looks the name up relative to the open folder and follows links, so a link to a file or
        // folder is listed as what it points to.
        if (fstatat(fd, e->d_name, &st, 0) != 0)
            continue;  // a dangling link
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            continue;
        out.push_back(FileEntry{std::string(n), S_ISDIR(st.st_mode)});
    }
    closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const FileEntry& a, const FileEntry& b) { return files_name_compare(a.name, b.name) < 0; });
    return true;
}

// ---- reading ----

static bool files_path_ok(const char* path) { return path && path[0]; }

bool files_exists(const char* path) {
    struct stat st;
    return files_path_ok(path) && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool files_is_folder(const char* path) {
    struct stat st;
    return files_path_ok(path) && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// size is written only on success.
bool files_size(const char* path, uint64_t& size) {
    struct stat st;
    if (!files_path_ok(path) || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

// Opens a regular file for reading. O_NONBLOCK so that a FIFO planted in a
// data tree cannot hang the open; it is then refused as not regular.
static int files_open_regular(const char* path, struct stat& st) {
    if (!files_path_ok(path))
        return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The check is made on the open descriptor, so the file examined is the very one that will be
    // read, even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool files_readable(const char* path) {
    struct stat st;
    int fd = files_open_regular(path, st);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Reads until cap bytes or the end of the file; false on a read error.
static bool files_read_fd(int fd, uint8_t* buf, size_t cap, size_t& got) {
    got = 0;
    // read may return less than asked for, so it is repeated. A cap of 0 succeeds without reading.
    while (got < cap) {
        ssize_t r = read(fd, buf + got, cap - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Reads the whole file, or fails with out empty if it is larger than max_size. The buffer is sized
// from the stat, so bytes added to the file after that are not read.
bool files_read(const char* path, std::vector<uint8_t>& out, size_t max_size) {
    out.clear();
    struct stat st;
    int fd = files_open_regular(path, st);
    if (fd < 0)
        return false;
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > max_size) {
        close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    bool ok = files_read_fd(fd, out.data(), out.size(), got);
    close(fd);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(got);  // it shrank since the stat
    return true;
}

// Fills at most cap bytes; a longer file is cut off there and still counts as done.
// FILES_NOT_OPENED means nothing was read, while after FILES_FAILED got tells how many bytes
// arrived before the error.
FilesStatus files_read_into_status(const char* path, void* buf, size_t cap, size_t& got) {
    got = 0;
    if (!buf && cap)
        return FILES_NOT_OPENED;
    struct stat st;
    int fd = files_open_regular(path, st);
    if (fd < 0)
        return FILES_NOT_OPENED;
    bool ok = files_read_fd(fd, static_cast<uint8_t*>(buf), cap, got);
    close(fd);
    return ok ? FILES_DONE : FILES_FAILED;
}

bool files_read_into(const char* path, void* buf, size_t cap, size_t& got) {
    return files_read_into_status(path, buf, cap, got) == FILES_DONE;
}

// A stream for a reader that takes its file in pieces (the music decoder).
std::FILE* files_open_read(const char* path) {
    struct stat st;
    int fd = files_open_regular(path, st);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor and the caller's fclose closes both; on failure
    // the descriptor is still ours to close.
    std::FILE* f = fdopen(fd, "rb");
    if (!f)
        close(fd);
    return f;
}

// ---- writing ----

static std::atomic<uint32_t> files_temp_counter{0};

static bool files_write_fd(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t w = write(fd, data + done, size - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Counted as a failure, since trying again without progress could loop forever.
        if (w == 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Names of our temporary files: FILES_TEMP_PREFIX, the writer's process id, "-", a counter.
static const char FILES_TEMP_PREFIX[] = ".vt-tmp-";

// Writes a temporary file beside the target, syncs it, then renames it over the target, so a
// reader sees either the old content or the new. FILES_NOT_OPENED means no temporary file was
// created; FILES_FAILED means a later step went wrong and the old file is still in place.
FilesStatus files_write_atomic_status(const char* path, const void* data, size_t size) {
    if (!files_path_ok(path) || (!data && size))
        return FILES_NOT_OPENED;
    // The replacement keeps the permissions of the file it replaces.
    struct stat old_st;
    bool replaces = stat(path, &old_st) == 0 && S_ISREG(old_st.st_mode);
    std::string target = path;
    size_t slash = target.rfind('/');
    // The temporary file must be in the target's own folder, because rename does not work across
    // file systems. "a/b" gives "a", "/b" gives "/" and "b" gives ".".
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    if (slash == target.size() - 1)
        return FILES_NOT_OPENED;  // names a folder

    // A short name of our own, so that a long target name cannot push the
    // temporary name over the length limit.
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name already taken, perhaps left by an earlier process with the same id;
    // the counter then gives the next name. Any other error ends the attempt at once.
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        char name[64];
        std::snprintf(name, sizeof name, "/%s%ld-%u", FILES_TEMP_PREFIX, static_cast<long>(getpid()),
                      files_temp_counter.fetch_add(1, std::memory_order_relaxed));
        temp = (folder == "/" ? std::string() : folder) + name;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return FILES_NOT_OPENED;
    }
    if (fd < 0)
        return FILES_NOT_OPENED;

    // Permissions are set with fchmod because the mode given to open is reduced by the umask. The
    // sync must come before the rename, or a power cut could leave the target's name on incomplete
    // data.
    bool ok = (!replaces || fchmod(fd, old_st.st_mode & 07777) == 0) &&
              files_write_fd(fd, static_cast<const uint8_t*>(data), size) && fsync(fd) == 0;
    // close can report a write error that was held back, so it is checked before the rename.
    if (close(fd) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        unlink(temp.c_str());
        return FILES_FAILED;
    }
    // Make the rename itself durable. The new file is in place either way,
    // so a folder that cannot be synced does not fail the write.
    int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return FILES_DONE;
}

bool files_write_atomic(const char* path, const void* data, size_t size) {
    return files_write_atomic_status(path, data, size) == FILES_DONE;
}

// False for a missing path or a folder, so false does not mean that the file exists and can be
// written.
bool files_read_only(const char* path) {
    struct stat st;
    if (!files_path_ok(path) || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The owner's write bit plays the part of the read-only attribute, which holds
    // for every user, the administrator too.
    return !(st.st_mode & S_IWUSR) || access(path, W_OK) != 0;
}

void files_remove_stale_temps(const char* folder) {
    if (!files_path_ok(folder))
        return;
    DIR* dir = opendir(folder);
    if (!dir)
        return;
    // Without the terminating zero that sizeof counts.
    const size_t prefix = sizeof FILES_TEMP_PREFIX - 1;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, FILES_TEMP_PREFIX, prefix) != 0)
            continue;
        char* end = nullptr;
        long pid = std::strtol(e->d_name + prefix, &end, 10);
        // ".vt-tmp-1234-7" gives pid 1234. Names without a number and a "-" after it are left
        // alone, and so is a pid of 0 or below, which kill would take as a process group.
        if (end == e->d_name + prefix || *end != '-' || pid <= 0)
            continue;
        // A writer that still runs (another copy of the game) keeps its file.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::string stale = std::string(folder) + "/" + e->d_name;
        unlink(stale.c_str());
    }
    closedir(dir);
}

bool files_delete(const char* path) { return files_path_ok(path) && unlink(path) == 0; }

bool files_make_folder(const char* path) {
    if (!files_path_ok(path))
        return false;
    if (mkdir(path, 0777) == 0)
        return true;
    // A folder that is already there counts as success, also when another process made it just
    // before; a file of that name does not.
    return errno == EEXIST && files_is_folder(path);
}

// ---- file times ----

bool files_time(const char* path, FileTime& out) {
    struct stat st;
    if (!files_path_ok(path) || stat(path, &st) != 0)
        return false;
    out.sec = static_cast<int64_t>(st.st_mtim.tv_sec);
    out.nsec = static_cast<int32_t>(st.st_mtim.tv_nsec);
    return true;
}

int files_time_compare(const FileTime& a, const FileTime& b) {
    if (a.sec != b.sec)
        return a.sec < b.sec ? -1 : 1;
    if (a.nsec != b.nsec)
        return a.nsec < b.nsec ? -1 : 1;
    return 0;
}

bool files_time_local(const FileTime& t, FileLocalTime& out) {
    time_t secs = static_cast<time_t>(t.sec);
    // Refuses a time that does not fit where time_t is narrower than 64 bits.
    if (static_cast<int64_t>(secs) != t.sec)
        return false;
    struct tm tm;
    if (!localtime_r(&secs, &tm))
        return false;
    // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return true;
}

// ---- the user folder ----

static bool files_home_folder(std::string& out) {
    // A HOME that is unset or relative is passed over for the user database, as a relative one
    // would depend on the working folder.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        out = home;
        return true;
    }
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    // getpwuid_r also returns 0 when the user has no entry, hence the test of found. The strings
    // lie in buf, so the folder is copied out before returning.
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        out = found->pw_dir;
        return true;
    }
    return false;
}

// Only builds the path and creates nothing. A relative XDG_DATA_HOME is ignored as if unset.
bool files_user_folder(std::string& out) {
    out.clear();
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        if (!files_home_folder(base))
            return false;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        base += "/.local/share";
    }
    // Avoids a double slash in the result; a base of "/" becomes empty and still gives an absolute
    // path.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    out = base + "/PASUTE/Ve-Torisa";
    return true;
}

// Puts rel below the user folder with "\" turned into "/", adding a separator if rel has none in
// front. It does not filter "..", unlike files_data_path. rel must not point into out, which is
// cleared before rel is copied.
bool files_user_path(std::string_view rel, std::string& out) {
    if (!files_user_folder(out))
        return false;
    std::string r(rel);
    files_normalise(r);
    if (r.empty() || r[0] != '/')
        out += '/';
    out += r;
    return true;
}

// Makes path and every missing folder above it.
static bool files_make_folders(const std::string& path) {
    // Starts at 1 so that a leading "/" is not taken as an empty name. "/a/b" makes "/a" at i = 2
    // and "/a/b" at i = 4, where the end of the string acts as the last separator.
    for (size_t i = 1; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (!files_make_folder(part.c_str()))
            return false;
    }
    return true;
}

// Can be called again at any time, as folders already there are accepted. The user folder comes
// first because files_make_folder makes a single level.
bool files_make_user_dirs() {
    std::string user;
    if (!files_user_folder(user) || !files_make_folders(user))
        return false;
    return files_make_folder((user + "/save").c_str()) && files_make_folder((user + "/record").c_str());
}
