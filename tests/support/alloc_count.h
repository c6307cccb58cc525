// Counts the C runtime's heap allocations (malloc, calloc, realloc, and operator
// new through them) made by any thread while counting is on. Under
// a sanitizer the sanitizer's allocator hooks count; otherwise this file's
// own malloc family, which forwards to the C library, is linked in with it.
#pragma once
#include <cstdint>

void alloc_count_start();
// Allocations since alloc_count_start.
uint64_t alloc_count_stop();
