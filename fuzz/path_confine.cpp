// Data-file names are untrusted: feed arbitrary bytes through confinement and
// the case-insensitive lookup against a small tree, and check that the path
// that comes out never leads outside the data root.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <ftw.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

static std::string fuzz_base;       // holds data/ and a sibling that must stay out of reach
static std::string fuzz_root;       // base/data
static std::string fuzz_root_real;  // realpath of it

static void fuzz_fail(const char* what, std::string_view name, const std::string& out) {
    std::fprintf(stderr, "path escaped the data root (%s): name of %zu bytes gave \"%s\"\n", what, name.size(),
                 out.c_str());
    std::abort();
}

static void fuzz_touch(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "wb"))
        std::fclose(f);
}

static int fuzz_remove_one(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

static void fuzz_cleanup() {
    if (!fuzz_base.empty())
        nftw(fuzz_base.c_str(), fuzz_remove_one, 16, FTW_DEPTH | FTW_PHYS);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char templ[] = "/tmp/vt-fuzz-path-XXXXXX";
    if (!mkdtemp(templ))
        std::abort();
    fuzz_base = templ;
    fuzz_root = fuzz_base + "/data";
    for (const char* d : {"/data", "/data/Data", "/data/Data/Sub", "/data/ex", "/data/ex/Pack1", "/secret"})
        mkdir((fuzz_base + d).c_str(), 0755);
    for (const char* f : {"/data/Data/Map00.MSD", "/data/Data/Sub/Deep.bin", "/data/ex/Pack1/list.dat",
                          "/data/readme.txt", "/secret/key"})
        fuzz_touch(fuzz_base + f);
    char real[PATH_MAX];
    if (!realpath(fuzz_root.c_str(), real))
        std::abort();
    fuzz_root_real = real;
    files_set_data_root(fuzz_root);
    std::atexit(fuzz_cleanup);
    return 0;
}

// The longest prefix of path that exists, resolved by the system.
static std::string fuzz_real_prefix(const std::string& path) {
    std::string p = path;
    char real[PATH_MAX];
    while (!p.empty()) {
        if (realpath(p.c_str(), real))
            return real;
        size_t slash = p.rfind('/');
        if (slash == std::string::npos)
            break;
        p.resize(slash);
    }
    return std::string();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);

    std::string rel;
    bool confined = files_confine(name, rel);
    std::string out;
    bool ok = files_data_path(name, out);
    if (ok != confined)
        fuzz_fail("confine and data path disagree", name, out);
    if (!ok) {
        if (!out.empty())
            fuzz_fail("refused name left a path", name, out);
        return 0;
    }

    // Textually under the root, with no component that climbs.
    if (out.compare(0, fuzz_root.size(), fuzz_root) != 0 ||
        (out.size() > fuzz_root.size() && out[fuzz_root.size()] != '/'))
        fuzz_fail("prefix", name, out);
    if (out.find('\0') != std::string::npos)
        fuzz_fail("NUL", name, out);
    std::string_view tail(out);
    tail.remove_prefix(fuzz_root.size());
    for (size_t i = 0; i < tail.size();) {
        size_t j = tail.find('/', i);
        if (j == std::string_view::npos)
            j = tail.size();
        if (tail.substr(i, j - i) == "..")
            fuzz_fail("dot-dot", name, out);
        i = j + 1;
    }

    // And what the system makes of it stays there too.
    std::string real = fuzz_real_prefix(out);
    if (real.compare(0, fuzz_root_real.size(), fuzz_root_real) != 0 ||
        (real.size() > fuzz_root_real.size() && real[fuzz_root_real.size()] != '/'))
        fuzz_fail("realpath", name, out);

    // The same bytes as a listing pattern must match without trouble.
    files_wildcard_match(name, "Map00.MSD");
    files_wildcard_match(name, rel);
    return 0;
}
