// Files and folders: the data tree, the user folder, whole-file reads and
// atomic writes.
//
// The data tree comes from Windows: names in it and in the data files use "\"
// and any letter case, so data names are normalised to "/" and looked up
// case-insensitively. Names read from data files are untrusted and are kept
// inside the data root. User files are written atomically so a crash or a full
// disk never leaves a torn file.
//
// Host paths below are plain POSIX paths (const char*). Every function reports
// failure by its return value; a null or empty path is a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// ---- the data root ----

// Folder that data names are relative to: "./data" under the working folder
// unless a test points it elsewhere.
extern std::string files_data_root_path;

void files_set_data_root(std::string_view path);
const std::string& files_data_root();

// Puts the data root back to "./data".
void files_reset();

// ---- names ----

// "\" becomes "/".
void files_normalise(std::string& path);

// Turns a data name into a clean relative path: normalised, "." and empty
// components dropped. Refuses (false) names that could leave the folder they
// are relative to: absolute paths, drive prefixes ("C:"), ".." components and
// names holding a NUL byte. An empty name stands for the folder itself.
bool files_confine(std::string_view name, std::string& rel);

// Appends the relative path rel (already confined) to base, one component at
// a time: the exact name when it exists, else the first entry of the folder
// that equals it ignoring ASCII case, else the name as given (the rest of the
// path is then missing and is appended as given). base itself is taken as is.
void files_resolve(std::string_view base, std::string_view rel, std::string& out);

// files_confine + files_resolve under the data root. False for refused names;
// true for names that stay inside, whether or not the file exists.
bool files_data_path(std::string_view name, std::string& out);

// ---- folder listings ----

struct FileEntry {
    std::string name;
    bool is_folder;
};

// Windows wildcards: '*' any run of characters, '?' one character, letters
// match either case, and "*.*" matches every name.
bool files_wildcard_match(std::string_view pattern, std::string_view name);

// Order of folder listings: names compared byte by byte after ASCII
// upper-casing (so "_" sorts after letters, as on Windows), ties by raw bytes.
int files_name_compare(std::string_view a, std::string_view b);

// Lists the files and folders of folder whose names match pattern, sorted by
// files_name_compare, without "." and "..". False when the folder cannot be
// read (out is then empty).
bool files_list(const char* folder, std::string_view pattern, std::vector<FileEntry>& out);

// ---- reading ----

// Largest file files_read will take whole.
constexpr size_t FILES_READ_MAX = size_t{256} << 20;

bool files_exists(const char* path);     // a regular file
// A regular file that can be opened for reading. A folder or a pipe is not one,
// and a pipe is refused without waiting for a writer.
bool files_readable(const char* path);
bool files_is_folder(const char* path);
bool files_size(const char* path, uint64_t& size);

// Reads a whole regular file into out. False when it cannot be opened, is not
// a regular file, is larger than max_size or a read fails (out is then empty).
bool files_read(const char* path, std::vector<uint8_t>& out, size_t max_size = FILES_READ_MAX);

// Reads at most cap bytes from the start of a regular file into buf; got is
// the count read (less than cap for a shorter file). False when it cannot be
// opened or a read fails.
bool files_read_into(const char* path, void* buf, size_t cap, size_t& got);

// Opens a regular file for binary reading; null when it cannot be opened or is
// not a regular file. The caller closes it (fclose).
std::FILE* files_open_read(const char* path);

// How a read or a write ended, for callers that report a file that cannot be
// opened apart from one that failed afterwards.
enum FilesStatus : int { FILES_DONE = 0, FILES_NOT_OPENED, FILES_FAILED };

// files_read_into with that distinction.
FilesStatus files_read_into_status(const char* path, void* buf, size_t cap, size_t& got);

// ---- writing ----

// Replaces path with size bytes of data: a temporary file in the same folder
// is written, flushed to disk and renamed over path, with the replaced file's
// permissions. On failure path keeps its old content and no temporary file is left.
bool files_write_atomic(const char* path, const void* data, size_t size);
// files_write_atomic telling a temporary file that cannot be created
// (FILES_NOT_OPENED) from a failed write, flush or rename (FILES_FAILED).
FilesStatus files_write_atomic_status(const char* path, const void* data, size_t size);

// A regular file that must not be replaced: its owner write bit is clear (the
// read-only attribute) or this process may not write it.
bool files_read_only(const char* path);
// Removes what files_write_atomic of a process that no longer runs left in folder.
void files_remove_stale_temps(const char* folder);

bool files_delete(const char* path);        // a file, not a folder
bool files_make_folder(const char* path);   // an existing folder is no error

// ---- file times ----

// Last-write time, from the filesystem.
struct FileTime {
    int64_t sec;   // since 1970-01-01 UTC
    int32_t nsec;
};

// Broken down in the local time zone.
struct FileLocalTime {
    int year;
    int month;  // 1..12
    int day;    // 1..31
    int hour;
    int minute;
    int second;
};

bool files_time(const char* path, FileTime& out);
int files_time_compare(const FileTime& a, const FileTime& b);  // -1, 0, 1
bool files_time_local(const FileTime& t, FileLocalTime& out);

// ---- the user folder ----

// $XDG_DATA_HOME/PASUTE/Ve-Torisa; ~/.local/share stands in for
// XDG_DATA_HOME when that is unset or not absolute. False when no home
// folder can be found.
bool files_user_folder(std::string& out);

// The user folder + "/" + rel (normalised).
bool files_user_path(std::string_view rel, std::string& out);

// Creates the user folder (with any missing parents) and its "save" and
// "record" subfolders.
bool files_make_user_dirs();
