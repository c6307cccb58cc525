// The system flag word shared by the game, window and service threads.
#pragma once
#include <atomic>
#include <cstdint>

// Bits of system_flags.
enum : uint32_t {
    SYSF_STOPPING = 1u << 0,        // quit or restart under way
    SYSF_SAVE_WRITING = 1u << 1,    // a save-folder write is running
    SYSF_SAVE_ENABLED = 1u << 2,    // the options file was read
    SYSF_HALTED = 1u << 3,          // the options file cannot be used
    SYSF_DATA_LOADED = 1u << 4,     // resident data loaded
    SYSF_TASK_CLEARING = 1u << 7,   // task_clear_all is running
    SYSF_TASKS_CLEARED = 1u << 18,  // task lists were cleared in this frame
};

extern std::atomic<uint32_t> system_flags;

inline bool system_flag(uint32_t bit) { return (system_flags.load(std::memory_order_relaxed) & bit) != 0; }
inline void system_flag_set(uint32_t bit) { system_flags.fetch_or(bit, std::memory_order_relaxed); }
inline void system_flag_clear(uint32_t bit) { system_flags.fetch_and(~bit, std::memory_order_relaxed); }

// 1 once the data tree was found unable to start a game. Its first missing or
// damaged file is named once; the loaders then keep quiet about the files the
// tree lacks, which would only bury that line. Written by the game thread before
// the data are marked loaded, read by the loading screen's hand-over on the
// service thread.
extern std::atomic<uint8_t> data_fault_found;
