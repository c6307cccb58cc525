// The names of the process's threads as debuggers see them (/proc/self/task/*/comm).
#pragma once
#include <string>
#include <vector>

std::vector<std::string> thread_names();
// Whether a thread of that name runs.
bool thread_named(const std::string& name);
