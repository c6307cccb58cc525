#include "platform/crash.h"

#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"

#if defined(__SANITIZE_ADDRESS__)
#define CRASH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRASH_ASAN 1
#endif
#endif
#ifdef CRASH_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

// The handler runs after the heap may be broken and while any lock may be
// held: it calls only what is safe in a signal handler (write, open, read,
// poll, pipe, _Fork, execve, waitpid, prctl, sigaction), glibc's backtrace()
// (its unwinder is loaded at install) and backtrace_symbols_fd(). Everything
// else (the file's path, the buffers, the alternate stack) is made at install.
// File and line come from addr2line, run in a child so that reading the debug
// information, which allocates, happens outside this process.

namespace {

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int CRASH_SIGNAL_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];
constexpr int CRASH_FRAMES = 64;
constexpr int CRASH_MODULES = 16;
constexpr size_t CRASH_PATH = 4096;
constexpr const char* CRASH_SYMBOLIZER = "/usr/bin/addr2line";
// All of addr2line's runs together: the game's whole report took 0.6 s here.
constexpr int CRASH_SYMBOLIZE_MS = 15000;

char crash_path[CRASH_PATH];
char crash_program[128];
bool crash_can_symbolize;
struct sigaction crash_previous[CRASH_SIGNAL_COUNT];
// The thread writing the report; 0 while none is.
std::atomic<long> crash_owner{0};
#ifdef CRASH_ASAN
// The signal being reported, for the sanitizer's death callback.
int crash_signal;
siginfo_t crash_info;
void* crash_context;
#endif
int crash_file = -1;
// The main thread's alternate stack: the report is written even when its own
// stack overflowed. The game's other threads map theirs when they start
// (crash_thread_install); a library's threads have none unless a sanitizer gave
// them one, so an overflow there ends without a report, with a core.
alignas(16) char crash_alt_stack[64 * 1024];
constexpr size_t CRASH_THREAD_STACK = sizeof crash_alt_stack;

void* crash_frames[CRASH_FRAMES];
int crash_frame_module[CRASH_FRAMES];
uintptr_t crash_frame_address[CRASH_FRAMES];  // as addr2line wants it
const char* crash_block[CRASH_FRAMES];        // addr2line's lines for the frame
size_t crash_block_size[CRASH_FRAMES];
char crash_module_path[CRASH_MODULES][CRASH_PATH];
int crash_module_count;
char crash_maps[16 * 1024];
char crash_map_line[CRASH_PATH + 256];
char crash_map_path[CRASH_PATH];
char crash_arguments[CRASH_FRAMES][24];
char crash_symbols[64 * 1024];
size_t crash_symbols_size;

void crash_write(int fd, const char* s, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        s += w;
        n -= size_t(w);
    }
}

// To stderr and to the crash file.
void crash_put(const char* s, size_t n)
{
    crash_write(STDERR_FILENO, s, n);
    if (crash_file >= 0)
        crash_write(crash_file, s, n);
}

// A line put together without the heap.
struct CrashLine {
    char text[CRASH_PATH + 256];
    size_t size = 0;

    CrashLine& add(const char* s)
    {
        while (*s && size < sizeof text)
            text[size++] = *s++;
        return *this;
    }
    CrashLine& add(const char* s, size_t n)
    {
        for (size_t i = 0; i < n && size < sizeof text; i++)
            text[size++] = s[i];
        return *this;
    }
    CrashLine& number(uint64_t v, int width = 1)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        while (n < width)
            digits[n++] = '0';
        while (n > 0 && size < sizeof text)
            text[size++] = digits[--n];
        return *this;
    }
    CrashLine& hex(uint64_t v)
    {
        add("0x");
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v);
        while (n > 0 && size < sizeof text)
            text[size++] = digits[--n];
        return *this;
    }
    void put()
    {
        crash_put(text, size);
        size = 0;
    }
};

void crash_format_hex(char* out, uintptr_t v)
{
    int n = 0;
    for (uintptr_t rest = v; rest; rest >>= 4)
        n++;
    n = n ? n : 1;
    out[0] = '0';
    out[1] = 'x';
    for (int i = n - 1; i >= 0; i--, v >>= 4)
        out[2 + i] = "0123456789abcdef"[v & 15];
    out[2 + n] = '\0';
}

const char* crash_signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (segmentation fault: a bad memory access)";
    case SIGBUS: return "SIGBUS (bus error: a bad memory access)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGABRT: return "SIGABRT (abort: a failed check of the C library, such as its heap checks, or an assertion)";
    default: return "unknown signal";
    }
}

void crash_put_heading(int sig, const siginfo_t* info)
{
    CrashLine line;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // The civil date of a day count (days since 1970-01-01), without the C library's time zone code.
    int64_t days = now.tv_sec / 86400, secs = now.tv_sec % 86400;
    int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2);
    line.add("\n==== ").add(crash_program).add(" crashed, ").number(uint64_t(year)).add("-").number(uint64_t(month), 2);
    line.add("-").number(uint64_t(day), 2).add(" ").number(uint64_t(secs / 3600), 2).add(":");
    line.number(uint64_t(secs / 60 % 60), 2).add(":").number(uint64_t(secs % 60), 2).add(" UTC ====\n").put();

    line.add("Signal: ").add(crash_signal_name(sig));
    if (info->si_code == SI_USER || (info->si_code == SI_TKILL && info->si_pid != getpid()))
        line.add(", sent by process ").number(uint64_t(info->si_pid));
    else if (info->si_code == SI_TKILL)
        line.add(", raised by the program");
    else if (sig == SIGSEGV || sig == SIGBUS) {
        line.add(", address ").hex(uintptr_t(info->si_addr));
        if (sig == SIGSEGV && info->si_code == SEGV_MAPERR)
            line.add(" (nothing is mapped there)");
        else if (sig == SIGSEGV && info->si_code == SEGV_ACCERR)
            line.add(" (not allowed there)");
    }
    line.add("\n").put();

    // The kernel's name of the thread: what thread_name gave ours, a library's own for its threads.
    char name[17] = {};
    prctl(PR_GET_NAME, name, 0, 0, 0);
    long tid = syscall(SYS_gettid);
    line.add("Thread: ");
    if (tid == getpid())
        line.add("window (the main thread, \"").add(name).add("\")");
    else
        line.add(name);
    line.add(", thread id ").number(uint64_t(tid)).add(", process id ").number(uint64_t(getpid())).add("\n").put();
    if (crash_file >= 0)
        line.add("This report is also in ").add(crash_path).add("\n").put();
}

uintptr_t crash_context_pc(const void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

const char* crash_parse_hex(const char* p, uintptr_t& v)
{
    v = 0;
    for (;; p++) {
        int d = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10 : -1;
        if (d < 0)
            return p;
        v = v * 16 + uintptr_t(d);
    }
}

// One line of /proc/self/maps: "start-end perms offset dev inode path".
// Finds the module (and its load bias) of the frames inside it.
void crash_map_one(const char* line, int frame_count, int exact_frame)
{
    uintptr_t start, end, offset = 0;
    const char* p = crash_parse_hex(line, start);
    if (*p != '-')
        return;
    p = crash_parse_hex(p + 1, end);
    if (*p++ != ' ')
        return;
    const char* perms = p;
    for (int field = 0; field < 4; field++) {  // perms, offset, dev, inode
        if (field == 1)
            crash_parse_hex(p, offset);
        while (*p && *p != ' ')
            p++;
        while (*p == ' ')
            p++;
    }
    if (*p != '/')
        return;  // anonymous memory, the stack, [vdso]: no file to read
    static uintptr_t base;
    static bool fixed_address;
    if (offset == 0) {
        // The file's first mapping holds its ELF header: the load bias is its
        // start, or 0 for an executable linked at a fixed address.
        size_t n = std::strlen(p);
        if (n >= sizeof crash_map_path)
            return;
        std::memcpy(crash_map_path, p, n + 1);
        base = start;
        const auto* header = reinterpret_cast<const Elf64_Ehdr*>(start);
        fixed_address = perms[0] == 'r' && std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 &&
                        header->e_type == ET_EXEC;
    } else if (std::strcmp(p, crash_map_path) != 0) {
        return;
    }
    for (int i = 0; i < frame_count; i++) {
        uintptr_t pc = uintptr_t(crash_frames[i]);
        if (crash_frame_module[i] >= 0 || pc < start || pc >= end)
            continue;
        int m = 0;
        while (m < crash_module_count && std::strcmp(crash_module_path[m], p) != 0)
            m++;
        if (m == crash_module_count) {
            if (m == CRASH_MODULES)
                continue;
            std::memcpy(crash_module_path[m], crash_map_path, std::strlen(crash_map_path) + 1);
            crash_module_count++;
        }
        crash_frame_module[i] = m;
        // A return address points after its call: one byte back is still inside the call's line.
        crash_frame_address[i] = pc - (fixed_address ? 0 : base) - (i == exact_frame ? 0 : 1);
    }
}

// Read with raw reads, so that modules loaded late (the GL driver) are found too.
void crash_find_modules(int frame_count, int exact_frame)
{
    for (int i = 0; i < frame_count; i++)
        crash_frame_module[i] = -1;
    crash_module_count = 0;
    crash_map_path[0] = '\0';
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    size_t line_size = 0;
    bool too_long = false;
    for (;;) {
        ssize_t n = read(fd, crash_maps, sizeof crash_maps);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; i++) {
            char c = crash_maps[i];
            if (c != '\n') {
                if (line_size + 1 < sizeof crash_map_line)
                    crash_map_line[line_size++] = c;
                else
                    too_long = true;
                continue;
            }
            crash_map_line[line_size] = '\0';
            if (!too_long)
                crash_map_one(crash_map_line, frame_count, exact_frame);
            line_size = 0;
            too_long = false;
        }
    }
    close(fd);
}

int64_t crash_now_ms()
{
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Runs addr2line on the frames of module m and keeps each frame's lines.
void crash_symbolize_module(int m, int frame_count, int64_t deadline)
{
    const char* argv[CRASH_FRAMES + 9];
    int argc = 0;
    for (const char* a : {CRASH_SYMBOLIZER, "-C", "-f", "-i", "-p", "-e"})
        argv[argc++] = a;
    argv[argc++] = crash_module_path[m];
    int first_address = argc;
    for (int i = 0; i < frame_count; i++)
        if (crash_frame_module[i] == m) {
            crash_format_hex(crash_arguments[i], crash_frame_address[i]);
            argv[argc++] = crash_arguments[i];
        }
    argv[argc] = nullptr;
    if (argc == first_address)
        return;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    static char* const no_environment[] = {nullptr};
    // _Fork, not fork: fork's handlers take the heap's locks, which the fault
    // may hold. Not vfork either: on an alternate stack the address
    // sanitizer's vfork clears shadow memory it does not have.
    pid_t child = _Fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(CRASH_SYMBOLIZER, const_cast<char* const*>(argv), no_environment);
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return;
    }
    size_t begin = crash_symbols_size;
    bool timed_out = false;
    for (;;) {
        int64_t left = deadline - crash_now_ms();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        struct pollfd pfd {fds[0], POLLIN, 0};
        int ready = poll(&pfd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timed_out = ready == 0;
            break;
        }
        char discard[256];
        bool room = crash_symbols_size < sizeof crash_symbols;
        ssize_t n = room ? read(fds[0], crash_symbols + crash_symbols_size, sizeof crash_symbols - crash_symbols_size)
                         : read(fds[0], discard, sizeof discard);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (room)
            crash_symbols_size += size_t(n);
    }
    close(fds[0]);
    if (timed_out)
        kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    // One block a frame, in the order given: its first line, then " (inlined by)" lines.
    int frame = 0;
    for (size_t at = begin; at < crash_symbols_size;) {
        size_t eol = at;
        while (eol < crash_symbols_size && crash_symbols[eol] != '\n')
            eol++;
        size_t next = eol < crash_symbols_size ? eol + 1 : eol;
        if (crash_symbols[at] != ' ') {
            while (frame < frame_count && crash_frame_module[frame] != m)
                frame++;
            if (frame == frame_count)
                break;
            crash_block[frame] = crash_symbols + at;
            crash_block_size[frame] = 0;
            frame++;
        }
        if (frame > 0 && crash_block[frame - 1])
            crash_block_size[frame - 1] = next - size_t(crash_block[frame - 1] - crash_symbols);
        at = next;
    }
}

void crash_put_backtrace(const void* context)
{
    int count = backtrace(crash_frames, CRASH_FRAMES);
    // Start at the faulting instruction: the frames before it are this handler's.
    uintptr_t pc = crash_context_pc(context);
    int first = 0;
    for (int i = 0; i < count; i++)
        if (pc && uintptr_t(crash_frames[i]) == pc) {
            first = i;
            break;
        }
    void** frames = crash_frames + first;
    int frame_count = count - first;
    int exact_frame = pc && first > 0 ? 0 : -1;
    for (int i = 0; i < frame_count; i++)
        crash_frames[i] = frames[i];

    CrashLine line;
    line.add("Backtrace (innermost first):\n").put();
    backtrace_symbols_fd(crash_frames, frame_count, STDERR_FILENO);
    if (crash_file >= 0)
        backtrace_symbols_fd(crash_frames, frame_count, crash_file);
    if (!crash_can_symbolize)
        return;

    crash_find_modules(frame_count, exact_frame);
    crash_symbols_size = 0;
    for (int i = 0; i < frame_count; i++) {
        crash_block[i] = nullptr;
        crash_block_size[i] = 0;
    }
    int64_t deadline = crash_now_ms() + CRASH_SYMBOLIZE_MS;
    for (int m = 0; m < crash_module_count; m++)
        crash_symbolize_module(m, frame_count, deadline);
    // Where a library has no symbols of its own, addr2line names the exported function nearest before.
    line.add("Calls, with file:line where known (without one, a library's name may be a neighbour's):\n").put();
    for (int i = 0; i < frame_count; i++) {
        line.add("#").number(uint64_t(i)).add(" ");
        if (crash_block[i] && crash_block_size[i] > 0)
            line.add(crash_block[i], crash_block_size[i]);
        else
            line.add("?? (no file to read)\n");
        if (line.text[line.size - 1] != '\n')
            line.add("\n");
        line.put();
    }
}

void crash_report(int sig, const siginfo_t* info, const void* context)
{
    // Appended with plain open and write: the atomic route of the user files
    // (a temporary file, fsync, rename) is too much for a dying process, and
    // earlier reports are kept.
    crash_file = crash_path[0] ? open(crash_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    crash_put_heading(sig, info);
    crash_put_backtrace(context);
    CrashLine line;
    line.add("==== end of the report ====\n").put();
    if (crash_file >= 0)
        close(crash_file);
    crash_file = -1;
}

// Dies of sig as the default action would: a core where the limits allow it.
[[noreturn]] void crash_end(int sig)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    _exit(128 + sig);
}

#ifdef CRASH_ASAN
// The sanitizer reported the signal we handed it and is about to exit: our
// report follows its own, and the process still ends by the signal.
void crash_after_sanitizer()
{
    if (!crash_signal)
        return;  // a sanitizer report of its own (a bad access it caught), not a signal
    crash_report(crash_signal, &crash_info, crash_context);
    crash_end(crash_signal);
}
#endif

void crash_handler(int sig, siginfo_t* info, void* context)
{
    long tid = syscall(SYS_gettid);
    long owner = 0;
    if (!crash_owner.compare_exchange_strong(owner, tid)) {
        if (owner == tid)
            crash_end(sig);  // a fault while reporting one
        for (;;) {           // another thread is reporting, and will end the process
            struct timespec second {1, 0};
            nanosleep(&second, nullptr);
        }
    }
#ifdef CRASH_ASAN
    for (int i = 0; i < CRASH_SIGNAL_COUNT; i++) {
        const struct sigaction& previous = crash_previous[i];
        if (CRASH_SIGNALS[i] != sig || !(previous.sa_flags & SA_SIGINFO) || !previous.sa_sigaction)
            continue;
        crash_signal = sig;
        crash_info = *info;
        crash_context = context;
        previous.sa_sigaction(sig, info, context);  // reports, then ends in crash_after_sanitizer
    }
#endif
    crash_report(sig, info, context);
    if (info->si_code > 0 && sig != SIGABRT) {
        // A fault of an instruction: back at it with the default action, so that the core shows it as it was.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(sig, &dfl, nullptr);
        return;
    }
    crash_end(sig);
}

// Gives the calling thread an alternate signal stack unless it has one (a
// sanitizer gives every thread its own); true when this one is now in use.
bool crash_use_alt_stack(void* memory, size_t size)
{
    stack_t current {};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return false;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = size;
    return sigaltstack(&stack, nullptr) == 0;
}

// A thread's own alternate stack, given back when the thread ends.
struct CrashThreadStack {
    void* memory = nullptr;
    ~CrashThreadStack()
    {
        if (!memory)
            return;
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, CRASH_THREAD_STACK);
    }
};
thread_local CrashThreadStack crash_thread_stack;

}  // namespace

bool crash_install(const char* program)
{
    std::string path;
    if (files_user_folder(path)) {
        files_make_user_dirs();
        path += "/crash.txt";
        if (path.size() < sizeof crash_path)
            std::memcpy(crash_path, path.c_str(), path.size() + 1);
    }
    std::strncpy(crash_program, program ? program : "", sizeof crash_program - 1);
    crash_can_symbolize = access(CRASH_SYMBOLIZER, X_OK) == 0;
    // The first backtrace() loads the unwinder (libgcc_s), which allocates: not in the handler.
    void* warm_up[4];
    backtrace(warm_up, 4);

    crash_use_alt_stack(crash_alt_stack, sizeof crash_alt_stack);

    struct sigaction action {};
    action.sa_sigaction = crash_handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : CRASH_SIGNALS)
        sigaddset(&action.sa_mask, sig);
    bool ok = true;
    for (int i = 0; i < CRASH_SIGNAL_COUNT; i++)
        ok = sigaction(CRASH_SIGNALS[i], &action, &crash_previous[i]) == 0 && ok;
#ifdef CRASH_ASAN
    __sanitizer_set_death_callback(crash_after_sanitizer);
#endif
    return ok;
}

void crash_thread_install()
{
    if (crash_thread_stack.memory)
        return;
    void* memory = mmap(nullptr, CRASH_THREAD_STACK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    if (crash_use_alt_stack(memory, CRASH_THREAD_STACK))
        crash_thread_stack.memory = memory;
    else
        munmap(memory, CRASH_THREAD_STACK);
}
