// Names a running thread for debuggers and profilers (top -H, gdb, perf show it).
#pragma once
#include <thread>

// At most 15 characters are kept.
void thread_name(std::thread& thread, const char* name);
