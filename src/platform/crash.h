// The crash report: when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE
// or SIGABRT (the C library's heap checks and failed assertions end so), it
// writes the signal, the name of the thread that got it and the calls of every
// thread, that one first (function, and file:line where the build has them), to
// stderr and to crash.txt in the user folder, then dies of the same signal as it
// would have (a core is still dumped where the limits allow one).
//
// The calls are read from outside the process: the dying process may have a
// broken heap and any lock held, so it neither unwinds nor symbolises itself.
// A child started for the purpose (eu-stack, from elfutils) attaches to it and
// reads every thread's registers and stack. A pc outside all code (a call
// through a bad pointer) is named with the return address at the stack pointer
// as its caller. Without the reader, the faulting thread's code addresses found
// on its stack are listed instead. A deadline ends the process by its signal
// however far the report got, so a report never keeps a crashed game alive.
//
// Threads are reported by their system names ("game", "render", "music",
// "service", "x events", or a library's own, such as SDL's audio thread); the
// main thread is the window thread and is reported as "window", without
// renaming the process (ps, top and pidof keep showing the program's name).
//
// In a build with AddressSanitizer, whose own handler reports a bad access
// (SIGSEGV, SIGBUS, SIGFPE), that report comes first and ours follows it; then
// the process still dies of the signal. Where the sanitizer is told to keep
// the signal to itself (ASAN_OPTIONS handle_segv=2 and the like) only its
// report is written.
#pragma once

// What the tests of the report make it do.
enum class CrashTrial {
    none,
    stall,  // the report waits before reading the threads, until the deadline ends it
    fault,  // the report faults on its own in one part, and goes on with the next
};

struct CrashOptions {
    // The program that reads every thread's calls from outside the process.
    const char* reader = "/usr/bin/eu-stack";
    // The whole report's time, from the signal on: past it the process ends by
    // its signal wherever the report is.
    int deadline_seconds = 30;
    CrashTrial trial = CrashTrial::none;
};

// Installs the handlers for the whole process and gives the calling thread an
// alternate signal stack (unless it has one), so that an overflow of its stack
// is reported too. program heads each report ("ve-torisa 1.6.6.1"). Call it
// once, early, on the main thread. The user folder is made if it is missing.
// False when the handlers could not be installed.
bool crash_install(const char* program, const CrashOptions& options = {});

// Gives the calling thread an alternate signal stack (unless it has one), so
// that an overflow of its own stack is reported too; it is given back when the
// thread ends. Each of the game's threads calls it first.
void crash_thread_install();
