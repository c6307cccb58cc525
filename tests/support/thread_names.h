// The names of the process's threads as debuggers see them (/proc/self/task/*/comm).
#pragma once
#include <string>
#include <vector>

std::vector<std::string> thread_names();
// Whether a thread of that name runs.
bool thread_named(const std::string& name);
// How often the thread of that name has given up the processor of its own accord
// (voluntary_ctxt_switches: each rest it took); -1 when no such thread runs.
long thread_rests(const std::string& name);
