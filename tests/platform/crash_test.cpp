// The crash report, read from a child process of this program that faults on
// purpose: the report on stderr and in crash.txt must name the signal, the
// thread and the function that faulted, and the child must still die of the
// signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/crash.h"
#include "platform/thread_name.h"
#include "support/temp_dirs.h"

namespace {

// The child's faults, each in a function of a name to find in the backtrace.
__attribute__((noinline)) void crash_child_null_write()
{
    // Not address 0 itself: the undefined-behaviour sanitizer would stop a
    // null store before it faults.
    volatile int* volatile target = reinterpret_cast<volatile int*>(uintptr_t{16});
    *target = 1;
}

__attribute__((noinline)) void crash_child_abort()
{
    std::abort();
}

volatile bool crash_child_forever = true;

__attribute__((noinline)) int crash_child_recurse(int depth)
{
    volatile char pad[4096];
    pad[0] = char(depth);
    if (crash_child_forever)
        return crash_child_recurse(depth + 1) + pad[0];
    return pad[0];
}

void crash_child_fault(const std::string& how)
{
    if (how == "segv")
        crash_child_null_write();
    else if (how == "abort")
        crash_child_abort();
    else if (how == "overflow")
        crash_child_recurse(0);
}

std::string crash_read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Not a test: the child the cases below run ("<fault> <thread name>" in
// VT_CRASH_CHILD). It installs the report and faults on a thread of that
// name, "window" being the main thread.
TEST(CrashReportTest, DISABLED_Child)
{
    const char* what = std::getenv("VT_CRASH_CHILD");
    ASSERT_NE(what, nullptr);
    std::string how(what), name;
    if (size_t space = how.find(' '); space != std::string::npos) {
        name = how.substr(space + 1);
        how.resize(space);
    }
    struct rlimit no_core {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    ASSERT_TRUE(crash_install("crash child"));
    if (name == "window") {
        crash_child_fault(how);
    } else {
        std::atomic<int> named{0};
        std::thread thread([&] {
            crash_thread_install();
            while (!named.load())
                std::this_thread::yield();
            crash_child_fault(how);
        });
        thread_name(thread, name.c_str());
        named.store(1);
        thread.join();
    }
    FAIL() << "the child did not fault";
}

TEST(CrashReportTest, ChildReportsSignalThreadAndCalls)
{
    struct Case {
        const char* child;  // VT_CRASH_CHILD
        int signal;
        const char* signal_name;
        const char* thread;  // as the report names it
        const char* function;
    };
    const Case cases[] = {
        {"segv render", SIGSEGV, "SIGSEGV", "Thread: render,", "crash_child_null_write"},
        {"abort game", SIGABRT, "SIGABRT", "Thread: game,", "crash_child_abort"},
        {"segv window", SIGSEGV, "SIGSEGV", "Thread: window (the main thread", "crash_child_null_write"},
        // The main thread's own stack is used up: the report runs on the alternate stack.
        {"overflow window", SIGSEGV, "SIGSEGV", "Thread: window (the main thread", "crash_child_recurse"},
        // A thread of the game's own, with the alternate stack it maps as it starts.
        {"overflow render", SIGSEGV, "SIGSEGV", "Thread: render,", "crash_child_recurse"},
    };
    char self[4096];
    ssize_t self_size = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(self_size, 0);
    self[self_size] = '\0';

    // The children run side by side: each reads its program's debug information once.
    constexpr size_t count = sizeof cases / sizeof cases[0];
    std::vector<std::unique_ptr<TempDir>> folders;
    pid_t children[count] = {};
    for (size_t i = 0; i < count; i++) {
        folders.push_back(std::make_unique<TempDir>("vt-crash"));
        std::vector<std::string> env;
        for (char** e = environ; *e; e++)
            if (std::strncmp(*e, "VT_CRASH_CHILD=", 15) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
                env.emplace_back(*e);
        env.push_back(std::string("VT_CRASH_CHILD=") + cases[i].child);
        env.push_back("XDG_DATA_HOME=" + folders[i]->path);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=CrashReportTest.DISABLED_Child";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {self, filter.data(), disabled.data(), nullptr};
        std::string err_path = folders[i]->at("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        EXPECT_EQ(posix_spawn(&children[i], self, &actions, nullptr, argv, envp.data()), 0) << cases[i].child;
        posix_spawn_file_actions_destroy(&actions);
    }
    int statuses[count] = {};
    for (size_t i = 0; i < count; i++) {
        if (children[i] > 0) {
            EXPECT_EQ(waitpid(children[i], &statuses[i], 0), children[i]);
        }
    }

    for (size_t i = 0; i < count; i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.child);
        int status = statuses[i];
        std::string err = crash_read(folders[i]->at("stderr.txt"));
        std::string file = crash_read(folders[i]->at("PASUTE/Ve-Torisa/crash.txt"));
        SCOPED_TRACE("the child's stderr:\n" + err);
        EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        size_t ours = err.find("==== crash child crashed, ");
        if (ours == std::string::npos) {
            ADD_FAILURE() << "no report";
            continue;
        }
        std::string report = err.substr(ours);
        EXPECT_NE(report.find(std::string("Signal: ") + c.signal_name), std::string::npos);
        EXPECT_NE(report.find(c.thread), std::string::npos);
        // The symbolized calls name the function with its file and line (the build has -g).
        size_t calls = report.find("Calls, with file:line");
        size_t function = report.find(c.function, calls == std::string::npos ? report.size() : calls);
        if (function == std::string::npos) {
            ADD_FAILURE() << "no symbolized call of " << c.function;
        } else {
            size_t line_end = report.find('\n', function);
            EXPECT_NE(report.substr(function, line_end - function).find("crash_test.cpp:"), std::string::npos);
        }
        EXPECT_NE(report.find("==== end of the report ===="), std::string::npos);
        // The file holds the same report, from its heading on.
        EXPECT_NE(file.find(report.substr(0, report.find("This report is also in"))), std::string::npos);
        EXPECT_NE(file.find("==== end of the report ===="), std::string::npos);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
        // The sanitizer's own report of a bad access stays, ahead of ours.
        if (c.signal == SIGSEGV)
            EXPECT_NE(err.substr(0, ours).find("ERROR: AddressSanitizer"), std::string::npos);
#endif
#endif
    }
}
