/*
 * Every answer comes from a fresh walk of /proc/self/task, which has one directory per thread of
 * this process, with the name read from its comm file. A directory that cannot be opened leaves
 * its error in ec and the loop empty, so callers see no threads instead of an exception.
 */
#include "support/thread_names.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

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

long thread_rests(const std::string& name)
{
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string seen;
        if (!std::getline(comm, seen) || seen != name)
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            std::istringstream fields(line);
            std::string key;
            long value = -1;
            // Lines whose second field is no number fail the extraction and are passed over; the
            // key keeps its colon because >> splits only at white space.
            if (fields >> key >> value && key == "voluntary_ctxt_switches:")
                return value;
        }
    }
    return -1;
}
