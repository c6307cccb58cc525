// Temporary data and user folders for tests.
//
// Each helper makes a fresh folder under /tmp, points the engine at it for
// its lifetime and removes it (and puts the engine back) when it goes away,
// so tests never see each other's files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fresh empty folder under /tmp, removed with everything in it.
struct TempDir {
    std::string path;

    explicit TempDir(const char* tag = "vt");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // path + "/" + rel
    std::string at(std::string_view rel) const;
};

// A temporary working folder holding data/, set as the data root.
struct TempDataDir {
    TempDir dir;
    std::string data;  // dir.path + "/data"

    TempDataDir();
    ~TempDataDir();

    // data + "/" + rel; writes the file, making its folders.
    std::string write(std::string_view rel, const void* bytes, size_t size) const;
    std::string write(std::string_view rel, std::string_view text) const;
    // Makes the folder data + "/" + rel and its parents.
    std::string make_folder(std::string_view rel) const;
};

// A temporary XDG_DATA_HOME; the previous value comes back afterwards. The
// user folder itself is not made (files_make_user_dirs does that).
struct TempUserDir {
    TempDir dir;
    bool had_xdg = false;
    std::string old_xdg;

    TempUserDir();
    ~TempUserDir();
};

// Small file helpers for fixtures. temp_write_file makes missing folders.
bool temp_write_file(const std::string& path, const void* bytes, size_t size);
bool temp_read_file(const std::string& path, std::vector<uint8_t>& out);
// The text of a file of the user folder, or "<missing>".
std::string temp_user_file_text(const char* rel);
bool temp_make_folders(const std::string& path);
// Names in folder (not recursive), sorted bytewise, without "." and "..".
std::vector<std::string> temp_list(const std::string& folder);
