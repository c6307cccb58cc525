#include "platform/crash.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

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
// held, the heap's and the unwinder's among them: it calls only system calls
// (write, open, read, pread, poll, pipe, memfd_create, _Fork, execve, waitpid,
// kill, prctl, sigaction, timer_create, process_vm_readv) on buffers made at
// install. It never unwinds a stack nor reads debug information itself: both
// allocate, take locks and read memory that may be gone. Memory it must read
// (the word at the stack pointer, the stack when there is no reader) is read
// with process_vm_readv, which fails where a plain read would fault.
//
// The calls come from children: the reader (eu-stack) attaches to the process
// from outside and lists every thread's calls; addr2line names the few
// addresses the handler found itself. Both run in fresh programs, started with
// _Fork (fork's handlers take the heap's locks) and execve.
//
// Each part of the report runs guarded: a fault inside one (the handler keeps
// the fault signals unblocked) jumps back and the report goes on with the next
// part. A timer on the faulting thread ends the process by its signal at the
// deadline, whatever the report is doing.

namespace {

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int CRASH_SIGNAL_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];
constexpr size_t CRASH_PATH = 4096;
constexpr const char* CRASH_SYMBOLIZER = "/usr/bin/addr2line";
// eu-stack read the game's 25 threads in well under a second here; its own
// alarm ends it long before the deadline, so the report still ends whole.
constexpr int CRASH_READER_SECONDS = 15;
constexpr int CRASH_READER_FRAMES = 100;  // a thread's calls listed at most
// All of addr2line's runs together.
constexpr int CRASH_SYMBOLIZE_MS = 10000;

char crash_path[CRASH_PATH];
char crash_program[128];
char crash_reader[CRASH_PATH];
bool crash_can_read;
bool crash_can_symbolize;
int crash_deadline_seconds;
CrashTrial crash_trial;
struct sigaction crash_previous[CRASH_SIGNAL_COUNT];
// The thread writing the report; 0 while none is.
std::atomic<long> crash_owner{0};
// The signal being reported.
int crash_signal;
int64_t crash_started_ms;
siginfo_t crash_info;
void* crash_context;
int crash_file = -1;
// Where a fault inside a part of the report goes back to.
sigjmp_buf crash_guard;
volatile sig_atomic_t crash_guarded;
// The top of the calling thread's frames (its first frame's end), noted as the
// report is installed on it; 0 on a thread it was not installed on.
thread_local uintptr_t crash_thread_frames_top;
// The main thread's alternate stack: the report is written even when its own
// stack overflowed. The game's other threads map theirs when they start
// (crash_thread_install); a library's threads have none unless a sanitizer gave
// them one, so an overflow there ends without a report, with a core.
alignas(16) char crash_alt_stack[64 * 1024];
constexpr size_t CRASH_THREAD_STACK = sizeof crash_alt_stack;

// The process's mappings, read at the crash.
struct CrashMapping {
    uintptr_t start, end, offset;
    int path;  // into crash_paths, -1 for anonymous memory
    bool exec;
};
constexpr int CRASH_MAPPINGS = 8192;
CrashMapping crash_mappings[CRASH_MAPPINGS];
int crash_mapping_count;
char crash_paths[256 * 1024];
size_t crash_paths_size;
char crash_maps[16 * 1024];
char crash_map_line[CRASH_PATH + 256];

// The addresses the handler names itself, and what addr2line said of them.
constexpr int CRASH_FRAMES = 64;
constexpr int CRASH_MODULES = 16;
uintptr_t crash_frames[CRASH_FRAMES];
bool crash_frame_exact[CRASH_FRAMES];  // the faulting pc, not a return address
const char* crash_frame_note[CRASH_FRAMES];
int crash_frame_module[CRASH_FRAMES];
uintptr_t crash_frame_address[CRASH_FRAMES];  // as addr2line wants it
const char* crash_block[CRASH_FRAMES];        // addr2line's lines for the frame
size_t crash_block_size[CRASH_FRAMES];
int crash_module_path[CRASH_MODULES];
int crash_module_count;
char crash_arguments[CRASH_FRAMES][24];
char crash_symbols[64 * 1024];
size_t crash_symbols_size;
uintptr_t crash_stack_words[512];
// The faulting pc holds no code; its caller was named from the stack.
bool crash_wild_pc;
bool crash_wild_caller;

// What the reader wrote: its output, then from crash_reader_said on what it
// said on its error stream (kept apart, so that it never splits a thread's calls).
char crash_reader_text[1024 * 1024];
size_t crash_reader_size;
size_t crash_reader_said;
int crash_reader_status;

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

// v in hexadecimal, "0x" first, into out (at least 19 bytes), ending in a 0.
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

// v in decimal, at least width digits (up to 20), into out (at least 21 bytes),
// ending in a 0; the digits' count.
int crash_format_number(char* out, uint64_t v, int width = 1)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width && n < 20)
        digits[n++] = '0';
    for (int i = 0; i < n; i++)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
    return n;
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
        return add(digits, size_t(crash_format_number(digits, v, width)));
    }
    CrashLine& hex(uint64_t v)
    {
        char digits[24];
        crash_format_hex(digits, v);
        return add(digits);
    }
    void put()
    {
        crash_put(text, size);
        size = 0;
    }
};

int64_t crash_now_ms()
{
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Copies memory that may not be there: false instead of a fault.
bool crash_read_memory(uintptr_t address, void* out, size_t size)
{
    struct iovec local {out, size};
    struct iovec remote {reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == ssize_t(size);
}

// Runs one part of the report; a fault inside it ends only that part.
template <typename Part>
void crash_part(const char* name, Part&& part)
{
    if (sigsetjmp(crash_guard, 1) == 0) {
        crash_guarded = 1;
        part();
    } else {
        CrashLine line;
        line.add("\n(a fault inside the report, in ").add(name).add(": on to its next part)\n").put();
    }
    crash_guarded = 0;
}

const char* crash_signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (segmentation fault: a bad memory access)";
    case SIGBUS: return "SIGBUS (bus error: a bad memory access)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGABRT: return "SIGABRT (abort: a failed check, such as the C library's heap checks, the game's own checks or an assertion)";
    default: return "unknown signal";
    }
}

// The kernel's name of a thread: what thread_name gave ours, a library's own for its threads.
void crash_thread_name(long tid, char (&name)[17])
{
    std::memset(name, 0, sizeof name);
    char path[64] = "/proc/self/task/";
    crash_format_number(path + std::strlen(path), uint64_t(tid));
    std::strcat(path, "/comm");
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::strcpy(name, "?");
        return;
    }
    ssize_t n = read(fd, name, sizeof name - 1);
    close(fd);
    while (n > 0 && (name[n - 1] == '\n' || name[n - 1] == '\0'))
        name[--n] = '\0';
}

// "window (the main thread, "ve-torisa")" or the thread's own name.
void crash_add_thread(CrashLine& line, long tid)
{
    char name[17];
    crash_thread_name(tid, name);
    if (tid == getpid())
        line.add("window (the main thread, \"").add(name).add("\")");
    else
        line.add(name);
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

    long tid = syscall(SYS_gettid);
    line.add("Thread: ");
    crash_add_thread(line, tid);
    line.add(", thread id ").number(uint64_t(tid)).add(", process id ").number(uint64_t(getpid())).add("\n").put();
    if (crash_file >= 0)
        line.add("This report is also in ").add(crash_path).add("\n").put();
}

void crash_context_registers(const void* context, uintptr_t& pc, uintptr_t& sp)
{
    pc = sp = 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc)
        return;
#if defined(__x86_64__)
    pc = uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
    sp = uintptr_t(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    pc = uintptr_t(uc->uc_mcontext.pc);
    sp = uintptr_t(uc->uc_mcontext.sp);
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
void crash_map_one(const char* line)
{
    if (crash_mapping_count == CRASH_MAPPINGS)
        return;
    CrashMapping m {};
    const char* p = crash_parse_hex(line, m.start);
    if (*p != '-')
        return;
    p = crash_parse_hex(p + 1, m.end);
    if (*p++ != ' ')
        return;
    m.exec = p[0] && p[1] && p[2] == 'x';
    for (int field = 0; field < 4; field++) {  // perms, offset, dev, inode
        if (field == 1)
            crash_parse_hex(p, m.offset);
        while (*p && *p != ' ')
            p++;
        while (*p == ' ')
            p++;
    }
    m.path = -1;
    if (*p == '/') {
        // A file's mappings come one after another: its path is kept once.
        size_t n = std::strlen(p) + 1;
        int last = crash_mapping_count > 0 ? crash_mappings[crash_mapping_count - 1].path : -1;
        if (last >= 0 && std::strcmp(crash_paths + last, p) == 0)
            m.path = last;
        else if (crash_paths_size + n <= sizeof crash_paths) {
            std::memcpy(crash_paths + crash_paths_size, p, n);
            m.path = int(crash_paths_size);
            crash_paths_size += n;
        }
    }
    crash_mappings[crash_mapping_count++] = m;
}

// Read with raw reads, so that modules loaded late (the GL driver) are found too.
void crash_read_maps()
{
    crash_mapping_count = 0;
    crash_paths_size = 0;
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
                crash_map_one(crash_map_line);
            line_size = 0;
            too_long = false;
        }
    }
    close(fd);
}

const CrashMapping* crash_mapping_of(uintptr_t address)
{
    for (int i = 0; i < crash_mapping_count; i++)
        if (address >= crash_mappings[i].start && address < crash_mappings[i].end)
            return &crash_mappings[i];
    return nullptr;
}

bool crash_is_code(uintptr_t address)
{
    const CrashMapping* m = crash_mapping_of(address);
    return m && m->exec;
}

// What addr2line wants for an address of a file's code: the address less the
// file's load bias (its first mapping, or 0 for an executable linked at a
// fixed address).
bool crash_file_address(const CrashMapping& m, uintptr_t pc, uintptr_t& out)
{
    for (int i = 0; i < crash_mapping_count; i++) {
        const CrashMapping& first = crash_mappings[i];
        if (first.path != m.path || first.offset != 0)
            continue;
        Elf64_Ehdr header {};
        bool fixed = crash_read_memory(first.start, &header, sizeof header) &&
                     std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_type == ET_EXEC;
        out = pc - (fixed ? 0 : first.start);
        return true;
    }
    return false;
}

// Finds the module of each frame, for addr2line.
void crash_find_modules(int frame_count)
{
    crash_module_count = 0;
    for (int i = 0; i < frame_count; i++) {
        crash_frame_module[i] = -1;
        const CrashMapping* m = crash_mapping_of(crash_frames[i]);
        uintptr_t address;
        if (!m || !m->exec || m->path < 0 || !crash_file_address(*m, crash_frames[i], address))
            continue;
        int module = 0;
        while (module < crash_module_count && crash_module_path[module] != m->path)
            module++;
        if (module == crash_module_count) {
            if (module == CRASH_MODULES)
                continue;
            crash_module_path[crash_module_count++] = m->path;
        }
        crash_frame_module[i] = module;
        // A return address points after its call: one byte back is still inside the call's line.
        crash_frame_address[i] = address - (crash_frame_exact[i] ? 0 : 1);
    }
}

// In a child: the crash signals back to their default actions (a fault there
// is not this report's), nothing blocked.
void crash_child_defaults()
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : CRASH_SIGNALS)
        sigaction(sig, &dfl, nullptr);
    sigaction(SIGALRM, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

char* const crash_no_environment[] = {nullptr};

// Runs addr2line on the frames of module m and keeps each frame's lines.
void crash_symbolize_module(int m, int frame_count, int64_t deadline)
{
    const char* argv[CRASH_FRAMES + 9];
    int argc = 0;
    for (const char* a : {CRASH_SYMBOLIZER, "-C", "-f", "-i", "-p", "-e"})
        argv[argc++] = a;
    argv[argc++] = crash_paths + crash_module_path[m];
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
    pid_t child = _Fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        crash_child_defaults();
        execve(CRASH_SYMBOLIZER, const_cast<char* const*>(argv), crash_no_environment);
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

// Lists crash_frames[0..frame_count) with function and file:line where
// addr2line finds them, else with the file and the offset in it.
void crash_put_frames(int frame_count)
{
    crash_find_modules(frame_count);
    crash_symbols_size = 0;
    for (int i = 0; i < frame_count; i++) {
        crash_block[i] = nullptr;
        crash_block_size[i] = 0;
    }
    if (crash_can_symbolize) {
        int64_t deadline = crash_now_ms() + CRASH_SYMBOLIZE_MS;
        for (int m = 0; m < crash_module_count; m++)
            crash_symbolize_module(m, frame_count, deadline);
    }
    CrashLine line;
    for (int i = 0; i < frame_count; i++) {
        line.add("#").number(uint64_t(i)).add(" ").hex(crash_frames[i]).add(" ");
        if (crash_block[i] && crash_block_size[i] > 0) {
            line.add(crash_block[i], crash_block_size[i]);
            while (line.size > 0 && line.text[line.size - 1] == '\n')
                line.size--;
        } else if (crash_frame_module[i] >= 0) {
            line.add("in ").add(crash_paths + crash_module_path[crash_frame_module[i]]);
            line.add(" at ").hex(crash_frame_address[i] + (crash_frame_exact[i] ? 0 : 1));
        } else if (!crash_frame_note[i]) {
            line.add("(no file holds this code)");
        }
        if (crash_frame_note[i])
            line.add(crash_block[i] || crash_frame_module[i] >= 0 ? " " : "").add(crash_frame_note[i]);
        line.add("\n").put();
    }
}

// A pc outside all code is a call or a jump through a bad pointer: the reader
// stops there, so the caller is named here, from the return address a call
// left at the stack pointer.
void crash_put_wild_pc(const void* context)
{
    uintptr_t pc, sp;
    crash_context_registers(context, pc, sp);
    if (crash_mapping_count == 0 || crash_is_code(pc))
        return;
    crash_wild_pc = true;
    CrashLine line;
    line.add("The faulting instruction's address ").hex(pc).add(" holds no code: a call or jump through a bad pointer.");
    line.add(" A call left its return address at the stack pointer ").hex(sp).add(":\n").put();
    int count = 0;
    crash_frames[count] = pc;
    crash_frame_exact[count] = true;
    crash_frame_note[count++] = "(no code here)";
    uintptr_t word = 0;
    if (crash_read_memory(sp, &word, sizeof word) && crash_is_code(word)) {
        crash_frames[count] = word;
        crash_frame_exact[count] = false;
        crash_frame_note[count++] = "(the caller: the return address at the stack pointer)";
        crash_wild_caller = true;
    } else {
        line.add("(the word there, ").hex(word).add(", is no code address: no caller to name)\n").put();
    }
    crash_put_frames(count);
}

// Appends a file's whole contents to crash_reader_text, as far as it holds.
void crash_read_file(int fd)
{
    for (off_t at = 0; crash_reader_size < sizeof crash_reader_text;) {
        ssize_t n = pread(fd, crash_reader_text + crash_reader_size, sizeof crash_reader_text - crash_reader_size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        crash_reader_size += size_t(n);
        at += n;
    }
}

// Runs the reader on this process, its output kept in crash_reader_text.
// False when it could not be started.
bool crash_run_reader()
{
    crash_reader_size = crash_reader_said = 0;
    crash_reader_status = -1;
    if (!crash_can_read)
        return false;
    int out = int(syscall(SYS_memfd_create, "crash-reader", MFD_CLOEXEC));
    int err = int(syscall(SYS_memfd_create, "crash-reader-errors", MFD_CLOEXEC));
    int go[2] = {-1, -1}, done[2] = {-1, -1};
    if (out < 0 || err < 0 || pipe2(go, O_CLOEXEC) != 0 || pipe2(done, O_CLOEXEC) != 0) {
        for (int fd : {out, err, go[0], go[1], done[0], done[1]})
            if (fd >= 0)
                close(fd);
        return false;
    }
    pid_t self = getpid();
    char pid[24], frames[24];
    crash_format_number(pid, uint64_t(self));
    crash_format_number(frames, CRASH_READER_FRAMES);
    const char* argv[] = {crash_reader, "-p", pid, "-i", "-s", "-m", "-n", frames, nullptr};

    // The reader runs in a grandchild: the child between waits for it and then
    // wakes this process, which a reader ended in the middle of its reading
    // can leave stopped.
    pid_t middle = _Fork();
    if (middle == 0) {
        crash_child_defaults();
        close(go[1]);
        close(done[0]);
        char c;
        while (read(go[0], &c, 1) < 0 && errno == EINTR) {
        }
        pid_t reader = _Fork();
        if (reader == 0) {
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            alarm(CRASH_READER_SECONDS);
            execve(crash_reader, const_cast<char* const*>(argv), crash_no_environment);
            _exit(127);
        }
        int status = 0;
        if (reader > 0)
            while (waitpid(reader, &status, 0) < 0 && errno == EINTR) {
            }
        for (int i = 0; i < 10; i++) {
            kill(self, SIGCONT);
            struct timespec pause {0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        _exit(reader < 0 ? 126 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    close(go[0]);
    close(done[1]);
    if (middle < 0) {
        for (int fd : {out, err, go[1], done[0]})
            close(fd);
        return false;
    }
    // Where the system lets only a process's ancestors attach to it (Yama's
    // ptrace_scope 1), this process names the child and so its descendants.
    prctl(PR_SET_PTRACER, middle, 0, 0, 0);
    crash_write(go[1], "g", 1);
    close(go[1]);

    // The middle child holds the write end until it ends. This thread stands
    // still while the reader reads it.
    int64_t deadline = crash_now_ms() + (CRASH_READER_SECONDS + 3) * 1000;
    for (;;) {
        int64_t left = deadline - crash_now_ms();
        if (left <= 0) {
            kill(middle, SIGKILL);
            break;
        }
        struct pollfd pfd {done[0], POLLIN, 0};
        int ready = poll(&pfd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 0)
            break;
    }
    close(done[0]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    crash_reader_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);

    crash_read_file(out);
    if (crash_reader_size > 0 && crash_reader_size < sizeof crash_reader_text &&
        crash_reader_text[crash_reader_size - 1] != '\n')
        crash_reader_text[crash_reader_size++] = '\n';
    crash_reader_said = crash_reader_size;
    crash_read_file(err);
    close(out);
    close(err);
    return true;
}

// A line of the reader's text: [begin, end) without its newline.
struct CrashText {
    size_t begin, end;
};

CrashText crash_reader_line(size_t at)
{
    size_t end = at;
    while (end < crash_reader_size && crash_reader_text[end] != '\n')
        end++;
    return {at, end};
}

size_t crash_next_line(CrashText line)
{
    return line.end < crash_reader_size ? line.end + 1 : line.end;
}

bool crash_line_starts(CrashText line, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return line.end - line.begin >= n && std::memcmp(crash_reader_text + line.begin, prefix, n) == 0;
}

bool crash_line_has(CrashText line, const char* word)
{
    size_t n = std::strlen(word);
    for (size_t at = line.begin; at + n <= line.end; at++)
        if (std::memcmp(crash_reader_text + at, word, n) == 0)
            return true;
    return false;
}

// One thread's calls, as the reader listed them after its "TID n:" line. The
// faulting thread's begin after the signal's frame (the handler's own come
// first), numbered again from 0.
void crash_put_thread(long tid, size_t begin, size_t end, bool faulting)
{
    CrashLine line;
    line.add("Thread ").number(uint64_t(tid)).add(" ");
    crash_add_thread(line, tid);
    if (faulting)
        line.add(", where the signal struck");
    line.add(":\n").put();
    size_t from = begin;
    if (faulting)
        for (size_t at = begin; at < end;) {
            CrashText l = crash_reader_line(at);
            at = crash_next_line(l);
            if (crash_line_starts(l, "#") && crash_line_has(l, "__restore_rt")) {
                // The frame's source lines, if any, go with it.
                while (at < end && crash_reader_text[at] == ' ')
                    at = crash_next_line(crash_reader_line(at));
                from = at;
                break;
            }
        }
    uint64_t frame = 0;
    for (size_t at = from; at < end;) {
        CrashText l = crash_reader_line(at);
        at = crash_next_line(l);
        size_t text = l.begin;
        if (crash_line_starts(l, "#")) {
            text++;
            while (text < l.end && crash_reader_text[text] >= '0' && crash_reader_text[text] <= '9')
                text++;
            while (text < l.end && crash_reader_text[text] == ' ')
                text++;
            line.add("#").number(frame++).add(" ");
        }
        line.add(crash_reader_text + text, l.end - text).add("\n").put();
        if (faulting && crash_wild_pc) {
            // What an unwinder finds past an address without code is guesswork.
            line.add("(no calls can be followed from an address without code");
            line.add(crash_wild_caller ? ": its caller is named above" : "");
            line.add("; the code addresses on its stack are listed after every thread)\n").put();
            break;
        }
    }
}

// Every thread's calls from the reader's text, the faulting thread's first.
// False when it lists none.
bool crash_put_threads()
{
    long faulting = syscall(SYS_gettid);
    CrashLine line;
    // Two rounds: the faulting thread, then the others in the reader's order.
    bool any = false;
    for (int round = 0; round < 2; round++)
        for (size_t at = 0; at < crash_reader_said;) {
            CrashText l = crash_reader_line(at);
            at = crash_next_line(l);
            if (!crash_line_starts(l, "TID "))
                continue;
            uintptr_t tid = 0;
            for (size_t i = l.begin + 4; i < l.end && crash_reader_text[i] >= '0' && crash_reader_text[i] <= '9'; i++)
                tid = tid * 10 + uintptr_t(crash_reader_text[i] - '0');
            size_t end = at;
            while (end < crash_reader_said) {
                CrashText next = crash_reader_line(end);
                if (!crash_line_starts(next, "#") && !crash_line_starts(next, " "))
                    break;
                end = crash_next_line(next);
            }
            if ((long(tid) == faulting) != (round == 0))
                continue;
            if (!any)
                line.add("Calls of every thread, read from outside the process by ").add(crash_reader)
                    .add(" (the faulting thread first, from the faulting instruction on):\n").put();
            any = true;
            crash_put_thread(long(tid), at, end, round == 0);
        }
    // What the reader said besides the calls (a thread it could not follow to its end, say).
    bool said = false;
    for (size_t at = crash_reader_said; at < crash_reader_size;) {
        CrashText l = crash_reader_line(at);
        at = crash_next_line(l);
        if (l.end == l.begin)
            continue;
        if (!said)
            line.add("The reader also said:\n").put();
        said = true;
        line.add("  ").add(crash_reader_text + l.begin, l.end - l.begin).add("\n").put();
    }
    return any;
}

// Without the reader, or past a wild jump that it cannot follow: the faulting
// thread's pc, then every word on its stack, from the stack pointer up to the
// thread's first frame, that points into code (the return addresses among them,
// and stale ones).
void crash_put_stack_scan(const void* context)
{
    uintptr_t pc, sp;
    crash_context_registers(context, pc, sp);
    CrashLine line;
    line.add("The faulting thread's calls, guessed from its stack: the faulting instruction, then each code ");
    line.add("address found on the stack from the stack pointer up (some of them left by calls that returned):\n").put();
    int count = 0;
    crash_frames[count] = pc;
    crash_frame_exact[count] = true;
    crash_frame_note[count++] = crash_is_code(pc) ? nullptr : "(no code here)";
    const CrashMapping* stack = crash_mapping_of(sp);
    uintptr_t end = stack ? stack->end : sp + 64 * 1024;
    // Past the thread's first frame lie its thread-local data (ThreadSanitizer's
    // record of the calls running now among them) and, where the system placed it
    // right above in what the maps list as one mapping, the alternate stack the
    // handler runs on: neither holds the calls that led to the fault.
    if (crash_thread_frames_top > sp && crash_thread_frames_top < end)
        end = crash_thread_frames_top;
    constexpr size_t chunk = sizeof crash_stack_words;
    for (uintptr_t at = sp & ~uintptr_t(7); at < end && at - sp < 256 * 1024 && count < CRASH_FRAMES; at += chunk) {
        size_t size = end - at < chunk ? size_t(end - at) : chunk;
        if (!crash_read_memory(at, crash_stack_words, size))
            break;
        for (size_t i = 0; i < size / sizeof(uintptr_t) && count < CRASH_FRAMES; i++)
            if (crash_is_code(crash_stack_words[i])) {
                crash_frames[count] = crash_stack_words[i];
                crash_frame_exact[count] = false;
                crash_frame_note[count++] = nullptr;
            }
    }
    crash_put_frames(count);
}

void crash_report(int sig, const siginfo_t* info, const void* context)
{
    // Appended with plain open and write: the atomic route of the user files
    // (a temporary file, fsync, rename) is too much for a dying process, and
    // earlier reports are kept.
    crash_file = crash_path[0] ? open(crash_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    crash_part("its heading", [&] { crash_put_heading(sig, info); });
    crash_part("the map of the memory", [] { crash_read_maps(); });
    crash_part("the faulting address", [&] {
        if (crash_trial == CrashTrial::fault) {
            volatile int* volatile nowhere = reinterpret_cast<volatile int*>(uintptr_t{16});
            *nowhere = 1;
        }
        crash_put_wild_pc(context);
    });
    if (crash_trial == CrashTrial::stall)
        for (;;)
            pause();
    bool listed = false;
    crash_part("the reader's calls", [&] {
        CrashLine line;
        if (!crash_can_read) {
            line.add("No reader of the threads' calls: ").add(crash_reader);
            line.add(" is not installed (Debian's elfutils has it), so only the faulting thread is listed.\n").put();
        } else if (crash_run_reader()) {
            listed = crash_put_threads();
            if (!listed)
                line.add("The reader listed no thread (it ended with status ").number(uint64_t(crash_reader_status))
                    .add("), so only the faulting thread is listed.\n").put();
        } else {
            line.add("The reader could not be started, so only the faulting thread is listed.\n").put();
        }
    });
    // Past a wild jump the reader follows no call: the stack tells the calls that led to it.
    if (!listed || crash_wild_pc)
        crash_part("the stack's code addresses", [&] { crash_put_stack_scan(context); });
    CrashLine line;
    line.add("The report took ").number(uint64_t(crash_now_ms() - crash_started_ms)).add(" ms.\n").put();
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

// The deadline: the report stops wherever it is.
void crash_deadline_passed(int)
{
    CrashLine line;
    line.add("\n==== the report took over ").number(uint64_t(crash_deadline_seconds));
    line.add(" s and stops here: the process ends by its signal ====\n").put();
    crash_end(crash_signal);
}

// A timer that fires on this thread, the one the report runs on, whatever
// other threads block.
void crash_arm_deadline(long tid)
{
    struct sigaction action {};
    action.sa_handler = crash_deadline_passed;
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t alarm_signal;
    sigemptyset(&alarm_signal);
    sigaddset(&alarm_signal, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm_signal, nullptr);
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = int(tid);
    int timer = 0;
    if (syscall(SYS_timer_create, CLOCK_MONOTONIC, &event, &timer) != 0) {
        alarm(unsigned(crash_deadline_seconds));  // to the process: any thread ends it
        return;
    }
    struct itimerspec when {};
    when.it_value.tv_sec = crash_deadline_seconds;
    syscall(SYS_timer_settime, timer, 0, &when, nullptr);
}

#ifdef CRASH_ASAN
// The sanitizer reported the signal we handed it and is about to exit: our
// report follows its own, and the process still ends by the signal.
void crash_after_sanitizer()
{
    if (!crash_signal || crash_owner.load() != syscall(SYS_gettid))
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
        if (owner == tid) {  // a fault while reporting one
            if (crash_guarded)
                siglongjmp(crash_guard, 1);
            crash_end(crash_signal ? crash_signal : sig);
        }
        for (;;) {  // another thread is reporting, and will end the process
            struct timespec second {1, 0};
            nanosleep(&second, nullptr);
        }
    }
    crash_signal = sig;
    crash_started_ms = crash_now_ms();
    crash_info = *info;
    crash_context = context;
    crash_arm_deadline(tid);
#ifdef CRASH_ASAN
    for (int i = 0; i < CRASH_SIGNAL_COUNT; i++) {
        const struct sigaction& previous = crash_previous[i];
        if (CRASH_SIGNALS[i] != sig || !(previous.sa_flags & SA_SIGINFO) || !previous.sa_sigaction)
            continue;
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

_Unwind_Reason_Code crash_note_frame(_Unwind_Context* context, void* top)
{
    uintptr_t& highest = *static_cast<uintptr_t*>(top);
    const uintptr_t cfa = _Unwind_GetCFA(context);
    if (cfa > highest)
        highest = cfa;
    return _URC_NO_REASON;
}

// Notes where the calling thread's frames end, for the look along its stack
// at a crash (which may not unwind). Unwinding here, outside any handler, is safe.
void crash_note_frames_top()
{
    uintptr_t top = 0;
    _Unwind_Backtrace(crash_note_frame, &top);
    crash_thread_frames_top = top;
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

void crash_copy(char* out, size_t size, const char* text)
{
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = '\0';
}

}  // namespace

bool crash_install(const char* program, const CrashOptions& options)
{
    std::string path;
    if (files_user_folder(path)) {
        files_make_user_dirs();
        path += "/crash.txt";
        if (path.size() < sizeof crash_path)
            std::memcpy(crash_path, path.c_str(), path.size() + 1);
    }
    crash_copy(crash_program, sizeof crash_program, program);
    crash_copy(crash_reader, sizeof crash_reader, options.reader);
    crash_can_read = access(crash_reader, X_OK) == 0;
    crash_can_symbolize = access(CRASH_SYMBOLIZER, X_OK) == 0;
    crash_deadline_seconds = options.deadline_seconds > 0 ? options.deadline_seconds : 1;
    crash_trial = options.trial;

    crash_use_alt_stack(crash_alt_stack, sizeof crash_alt_stack);
    crash_note_frames_top();

    // The fault signals stay unblocked in the handler, so that a fault inside
    // the report comes back to it (and moves on) instead of ending the process.
    struct sigaction action {};
    action.sa_sigaction = crash_handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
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
    crash_note_frames_top();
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
