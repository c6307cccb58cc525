// Cases that name a released texture on purpose: while an ExpectedRefusals
// lives, a refused gpu call is said and counted, and does not end a checked
// build. Anywhere else a refusal there ends the test program.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gpu.h"

struct ExpectedRefusals {
    ExpectedRefusals() { gpu_expect_refusals(true); }
    ~ExpectedRefusals() { gpu_expect_refusals(false); }
    ExpectedRefusals(const ExpectedRefusals&) = delete;
    ExpectedRefusals& operator=(const ExpectedRefusals&) = delete;
};

// Runs calls that refuse on purpose; gives what they said on stderr.
inline std::string said_refusing(const std::function<void()>& calls) {
    const ExpectedRefusals expected;
    testing::internal::CaptureStderr();
    calls();
    return testing::internal::GetCapturedStderr();
}
