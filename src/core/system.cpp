/*
 * Defines the flags shared between threads, all clear at start.
 */
#include "core/system.h"

std::atomic<uint32_t> system_flags{0};
std::atomic<uint8_t> data_fault_found{0};
