// A file-size limit for the lifetime of the object: writes past it fail as on a
// full disk. The signal the kernel sends for such a write goes to on_signal
// (ignored when null), so the test process lives on.
#pragma once

#include <csignal>

#include <sys/resource.h>

struct FileSizeLimit {
    rlimit old{};
    struct sigaction old_action{};

    explicit FileSizeLimit(rlim_t bytes, void (*on_signal)(int) = nullptr);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
