/*
 * Looks once, on the first call, for a graphics folder under the built-in path; later calls return
 * that same stored answer, even an empty one.
 */
#include "support/demo_tree.h"

#include <sys/stat.h>

#include <cstdio>

const std::string& demo_tree_data()
{
    static const std::string data = [] {
        const std::string path = VT_DEMO_TREE;
        struct stat st{};
        if (stat((path + "/graphics").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return path;
        std::fprintf(stderr, "demo tree: %s is not written: build the target demo-tree\n", path.c_str());
        return std::string();
    }();
    return data;
}
