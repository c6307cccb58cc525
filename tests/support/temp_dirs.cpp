/*
 * Makes temporary folders and ties them to object lifetimes, with plain file helpers beneath.
 * TempDataDir and TempUserDir each hold a TempDir and redirect the data root or XDG_DATA_HOME to
 * it. Their destructor bodies run before the TempDir member is destroyed, so the redirection ends
 * before the folder is deleted. The environment belongs to the whole process, so TempUserDir
 * objects that overlap must end in reverse order.
 */
#include "support/temp_dirs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/files.h"

namespace fs = std::filesystem;

TempDir::TempDir(const char* tag) {
    std::string templ = std::string("/tmp/") + (tag ? tag : "vt") + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a zero
    // byte.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed for " + templ);
    path = buf.data();
}

TempDir::~TempDir() {
    // File errors go into ec, because an exception leaving a destructor would end the program.
    std::error_code ec;
    // A test may have taken write or search rights away: give them back so
    // that everything below can be removed.
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Links are passed over: changing rights through one would alter its target, perhaps
        // outside this folder. Rights come back before the walk steps into the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // The walk yields only what lies below path, not path itself.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

std::string TempDir::at(std::string_view rel) const { return path + "/" + std::string(rel); }

// data is built from dir.path, so dir must stay declared before it.
TempDataDir::TempDataDir() : dir("vt-data"), data(dir.path + "/data") {
    temp_make_folders(data);
    files_set_data_root(data);
}

TempDataDir::~TempDataDir() { files_reset(); }

std::string TempDataDir::write(std::string_view rel, const void* bytes, size_t size) const {
    std::string p = data + "/" + std::string(rel);
    // A fixture that cannot be written throws, so the test does not go on without it.
    if (!temp_write_file(p, bytes, size))
        throw std::runtime_error("cannot write fixture " + p);
    return p;
}

std::string TempDataDir::write(std::string_view rel, std::string_view text) const {
    return write(rel, text.data(), text.size());
}

std::string TempDataDir::make_folder(std::string_view rel) const {
    std::string p = data + "/" + std::string(rel);
    if (!temp_make_folders(p))
        throw std::runtime_error("cannot make fixture folder " + p);
    return p;
}

TempUserDir::TempUserDir() : dir("vt-user") {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Tells an unset variable from one set to an empty string, so each is put back as it was.
    had_xdg = old != nullptr;
    // Copied, since setenv may invalidate the pointer from getenv.
    if (old)
        old_xdg = old;
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
}

TempUserDir::~TempUserDir() {
    if (had_xdg)
        setenv("XDG_DATA_HOME", old_xdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

bool temp_make_folders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that already exists, so success is judged by
    // the error and the folder itself.
    return !ec && fs::is_directory(path, ec);
}

bool temp_write_file(const std::string& path, const void* bytes, size_t size) {
    fs::path p(path);
    // A bare file name has no parent to make.
    if (p.has_parent_path() && !temp_make_folders(p.parent_path().string()))
        return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    // With size 0, bytes may be null; the file is still made, or emptied.
    if (size)
        f.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(f);
}

bool temp_read_file(const std::string& path, std::vector<uint8_t>& out) {
    // A failed open leaves out empty; an empty file does too, but returns true.
    out.clear();
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> temp_list(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string temp_user_file_text(const char* rel)
{
    std::string path;
    std::vector<uint8_t> bytes;
    if (!files_user_path(rel, path) || !temp_read_file(path, bytes))
        return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}
