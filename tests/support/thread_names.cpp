#include "support/thread_names.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

std::vector<std::string> thread_names()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names.push_back(name);
    }
    return names;
}

bool thread_named(const std::string& name)
{
    const std::vector<std::string> names = thread_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}
