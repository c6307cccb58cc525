// The crash report, read from child processes that fault on purpose
// (tests/crash_child): the report on stderr and in crash.txt must name the
// signal, the thread and the function that faulted with its file and line, list
// every thread's calls with the faulting thread's first, end whole or by its
// deadline, and the child must still die of the signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/sanitizers.h"
#include "support/temp_dirs.h"

namespace {

std::string crash_read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line holding text at, and the next one (where the reader puts the file and line).
std::string crash_two_lines(const std::string& report, size_t at)
{
    size_t end = report.find('\n', at);
    end = end == std::string::npos ? report.size() : report.find('\n', end + 1);
    return report.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

TEST(CrashReportTest, ChildrenThatFaultReportTheirThreadsAndCallsAndDieOfTheSignal)
{
    enum Program { SANITIZED, PLAIN };
    struct Case {
        Program program;
        const char* args;  // the fault, the thread, the report's options
        int signal;
        const char* signal_name;
        const char* thread;    // as the report's heading names it
        const char* function;  // listed with crash_child/main.cpp:LINE on its line or the next
        const char* also;      // on the child's stderr too, when set
        bool whole;            // ends with the report's last line (else the deadline's)
        const char* env = nullptr;
    };
    const char* caller = "(the caller: the return address at the stack pointer)";
    const Case cases[] = {
        {SANITIZED, "segv render", SIGSEGV, "SIGSEGV", "Thread: render,", "crash_child_null_write", nullptr, true},
        {SANITIZED, "abort game", SIGABRT, "SIGABRT", "Thread: game,", "crash_child_abort", nullptr, true},
        {SANITIZED, "segv window", SIGSEGV, "SIGSEGV", "Thread: window (the main thread", "crash_child_null_write",
         nullptr, true},
        // The main thread's own stack is used up: the report runs on the alternate stack.
        {SANITIZED, "overflow window", SIGSEGV, "SIGSEGV", "Thread: window (the main thread", "crash_child_recurse",
         nullptr, true},
        // A thread of the game's own, with the alternate stack it maps as it starts.
        {SANITIZED, "overflow render", SIGSEGV, "SIGSEGV", "Thread: render,", "crash_child_recurse", nullptr, true},
        // A call through a pointer to an unmapped page: the pc holds no code,
        // and the caller is named from the return address at the stack pointer.
        {SANITIZED, "wild game", SIGSEGV, "SIGSEGV", "Thread: game,", "crash_child_call_wild", caller, true},
        {PLAIN, "wild render", SIGSEGV, "SIGSEGV", "Thread: render,", "crash_child_call_wild", caller, true},
        // The C library's heap abort, its arena locked and no thread cache to
        // serve a request, just after an unwind table was registered the way a
        // JIT registers one: an unwinder in the process would allocate there.
        {PLAIN, "heap render deadline=20", SIGABRT, "SIGABRT", "Thread: render,", "crash_child_heap_abort",
         "free(): corrupted unsorted chunks", true, "GLIBC_TUNABLES=glibc.malloc.tcache_count=0"},
        {PLAIN, "abort window", SIGABRT, "SIGABRT", "Thread: window (the main thread", "crash_child_abort", nullptr,
         true},
        // A report that stalls is ended by its deadline, by the signal.
        {PLAIN, "segv render deadline=2 stall", SIGSEGV, "SIGSEGV", "Thread: render,", nullptr,
         "==== the report took over 2 s and stops here: the process ends by its signal ====", false},
        // A fault inside the report: it goes on with its next part.
        {PLAIN, "segv game fault", SIGSEGV, "SIGSEGV", "Thread: game,", "crash_child_null_write",
         "(a fault inside the report, in the faulting address: on to its next part)", true},
        // Without the reader: the faulting thread's code addresses, read off its stack.
        {PLAIN, "segv render reader=/nonexistent/eu-stack", SIGSEGV, "SIGSEGV", "Thread: render,",
         "crash_child_null_write", "No reader of the threads' calls: /nonexistent/eu-stack is not installed", true},
        {PLAIN, "wild render reader=/nonexistent/eu-stack", SIGSEGV, "SIGSEGV", "Thread: render,",
         "crash_child_call_wild", caller, true},
        // The thread's alternate stack right above its stack, in one mapping:
        // the look along the stack ends where the handler's frames begin.
        {PLAIN, "wild render adjacent", SIGSEGV, "SIGSEGV", "Thread: render,", "crash_child_call_wild", caller, true},
        {SANITIZED, "segv game adjacent reader=/nonexistent/eu-stack", SIGSEGV, "SIGSEGV", "Thread: game,",
         "crash_child_null_write", "No reader of the threads' calls: /nonexistent/eu-stack is not installed", true},
    };
    if (access("/usr/bin/eu-stack", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/eu-stack (scripts/setup.sh installs elfutils)";

    // The children run side by side.
    constexpr size_t count = sizeof cases / sizeof cases[0];
    std::vector<std::unique_ptr<TempDir>> folders;
    pid_t children[count] = {};
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < count; i++) {
        const Case& c = cases[i];
        folders.push_back(std::make_unique<TempDir>("vt-crash"));
        std::vector<std::string> env;
        for (char** e = environ; *e; e++)
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0)
                env.emplace_back(*e);
        env.push_back("XDG_DATA_HOME=" + folders[i]->path);
        if (c.env)
            env.push_back(c.env);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = c.program == PLAIN ? VT_CRASH_CHILD_PLAIN : VT_CRASH_CHILD;
        std::vector<std::string> args {program};
        std::istringstream words(c.args);
        for (std::string word; words >> word;)
            args.push_back(word);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string err_path = folders[i]->at("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        EXPECT_EQ(posix_spawn(&children[i], program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0)
            << c.args;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A report that hangs fails here rather than holding the test for ever.
    int statuses[count] = {};
    double seconds[count] = {};
    bool hung[count] = {};
    for (size_t left = count; left > 0;) {
        for (size_t i = 0; i < count; i++) {
            if (children[i] <= 0)
                continue;
            if (waitpid(children[i], &statuses[i], WNOHANG) == children[i]) {
                seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                children[i] = 0;
                left--;
            }
        }
        if (left > 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(90)) {
            for (size_t i = 0; i < count; i++)
                if (children[i] > 0) {
                    hung[i] = true;
                    kill(children[i], SIGKILL);
                    waitpid(children[i], &statuses[i], 0);
                    children[i] = 0;
                }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    for (size_t i = 0; i < count; i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.program == PLAIN ? "plain: " : "sanitized: ") + c.args);
        int status = statuses[i];
        std::string err = crash_read(folders[i]->at("stderr.txt"));
        std::string file = crash_read(folders[i]->at("PASUTE/Ve-Torisa/crash.txt"));
        SCOPED_TRACE("the child's stderr:\n" + err);
        EXPECT_FALSE(hung[i]) << "still running after 90 s";
        EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_LT(seconds[i], c.whole ? 25.0 : 10.0);

        size_t ours = err.find("==== crash child crashed, ");
        if (ours == std::string::npos) {
            ADD_FAILURE() << "no report";
            continue;
        }
        std::string report = err.substr(ours);
        EXPECT_NE(report.find(std::string("Signal: ") + c.signal_name), std::string::npos);
        EXPECT_NE(report.find(c.thread), std::string::npos);
        if (c.also)
            EXPECT_NE(err.find(c.also), std::string::npos) << c.also;
        if (c.function) {
            // Named with its file and line (the build has -g).
            size_t function = report.find(c.function, report.find("\n#"));
            if (function == std::string::npos)
                ADD_FAILURE() << "no call of " << c.function;
            else
                EXPECT_NE(crash_two_lines(report, function).find("crash_child/main.cpp:"), std::string::npos);
        }
        if (c.also == caller) {
            // Past the wild jump's caller, the calls that led to it, read off the stack.
            size_t scan = report.find("guessed from its stack", report.find(caller));
            size_t outer = report.find("crash_child_fault", scan);
            if (scan == std::string::npos || outer == std::string::npos)
                ADD_FAILURE() << "no calls past the wild jump's caller";
            else
                EXPECT_NE(crash_two_lines(report, outer).find("crash_child/main.cpp:"), std::string::npos);
        }
        const char* last = "==== end of the report ====";
        EXPECT_EQ(report.find(last) != std::string::npos, c.whole);
        bool with_reader = std::strstr(c.args, "reader=") == nullptr && c.whole;
        if (with_reader) {
            // Every thread, the faulting one first; the main thread too where another faulted.
            size_t faulting = report.find(", where the signal struck:");
            EXPECT_NE(faulting, std::string::npos);
            if (std::strstr(c.thread, "window") == nullptr) {
                size_t main_thread = report.find(" window (the main thread", faulting);
                EXPECT_NE(main_thread, std::string::npos) << "the main thread's calls";
            }
        }
        // The handler's own frames are left out, by the reader and by the look
        // along the stack (where a call that returned, such as the thread's
        // install, may have left its address).
        for (const char* own : {"crash_handler(", "crash_report(", "crash_part<", "crash_put_"})
            EXPECT_EQ(report.find(own), std::string::npos) << own;
        // The file holds the same report, from its heading on.
        EXPECT_NE(file.find(report.substr(0, report.find("This report is also in"))), std::string::npos);
        if (c.whole)
            EXPECT_NE(file.find(last), std::string::npos);
        // The sanitizer's own report of a bad access stays, ahead of ours.
        if (c.program == SANITIZED && address_sanitized() && c.signal == SIGSEGV)
            EXPECT_NE(err.substr(0, ours).find("ERROR: AddressSanitizer"), std::string::npos);
    }
}
