// The crash report: when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE
// or SIGABRT (the C library's heap checks and failed assertions end so), it
// writes the signal, the name of the thread that got it and the calls that led
// there (function, and file:line where the build has them) to stderr and to
// crash.txt in the user folder, then dies of the same signal as it would have
// (a core is still dumped where the limits allow one).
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

// Installs the handlers for the whole process and gives the calling thread an
// alternate signal stack (unless it has one), so that an overflow of its stack
// is reported too. program heads each report ("ve-torisa 1.6.6.1"). Call it
// once, early, on the main thread. The user folder is made if it is missing.
// False when the handlers could not be installed.
bool crash_install(const char* program);

// Gives the calling thread an alternate signal stack (unless it has one), so
// that an overflow of its own stack is reported too; it is given back when the
// thread ends. Each of the game's threads calls it first.
void crash_thread_install();
