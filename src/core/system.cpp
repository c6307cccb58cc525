#include "core/system.h"

std::atomic<uint32_t> system_flags{0};
