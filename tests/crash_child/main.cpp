// A program that installs the crash report and then faults on purpose, for
// the crash report's tests (tests/platform/crash_test.cpp), which read what it
// wrote and how it ended. It is built twice: as the tests are (with the
// sanitizers in the test build) and plain, as a player's game is.
//
//   crash_child FAULT THREAD [OPTION...]
//
// FAULT: segv (a write to an unmapped address), abort, overflow (the stack
// used up), wild (a call through a pointer to an unmapped page), heap (the C
// library's own heap abort, after an unwind table was registered the way a
// JIT registers its code's). THREAD: "window" for the main thread, else the
// name of a thread made for the fault. OPTION: deadline=SECONDS, reader=PATH,
// stall, fault (the report's trials), adjacent (the thread's alternate signal
// stack right above its stack, in the same mapping).
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/crash.h"
#include "platform/thread_name.h"

// The C library's own heap, whatever a sanitizer puts in front of malloc.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);
// The unwinder's registration of code made at run time.
extern "C" void __register_frame(void* begin);

// An alternate signal stack the child maps itself, as large as the report's own.
constexpr size_t CRASH_CHILD_ALT_STACK = 64 * 1024;

namespace {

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

// A page that was mapped and is no more: nothing is there to run.
void* crash_child_unmapped_page()
{
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    munmap(page, 4096);
    return page;
}

void (*volatile crash_child_target)();

// Not checked by the undefined-behaviour sanitizer, which reads the callee's
// first bytes before the call and would fault in the caller.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
__attribute__((noinline)) void crash_child_call_wild()
{
    crash_child_target = reinterpret_cast<void (*)()>(crash_child_unmapped_page());
    crash_child_target();
    std::puts("");  // not a tail call: the caller's frame stays
}

// One CIE and one FDE in the .eh_frame layout, covering a page of "generated
// code", then the terminator. Once registered, the unwinder's next lookup of
// any address sorts the table first, which allocates.
alignas(8) unsigned char crash_child_eh_frame[] = {
    // CIE: length 16, id 0, version 1, no augmentation, code alignment 1,
    // data alignment -8, return address in r16; cfa = rsp + 8, r16 at cfa - 8.
    16, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x78, 16, 0x0c, 7, 8, 0x90, 1, 0, 0,
    // FDE: length 28, CIE pointer 24 (back to the CIE), pc_begin, pc_range (filled in), padding.
    28, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // The terminator.
    0, 0, 0, 0};
static_assert(sizeof crash_child_eh_frame == 20 + 32 + 4);

void crash_child_register_generated_code()
{
    void* code = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    uint64_t begin = reinterpret_cast<uintptr_t>(code), range = 4096;
    std::memcpy(crash_child_eh_frame + 20 + 8, &begin, 8);
    std::memcpy(crash_child_eh_frame + 20 + 16, &range, 8);
    __register_frame(crash_child_eh_frame);
}

// With the thread caches off (GLIBC_TUNABLES=glibc.malloc.tcache_count=0),
// free() checks the unsorted bin with its arena locked: a freed block whose
// link was overwritten makes the next free abort there, the lock held.
__attribute__((noinline)) void crash_child_heap_abort()
{
    crash_child_register_generated_code();
    char* first = static_cast<char*>(__libc_malloc(1024));
    void* guard = __libc_malloc(32);
    char* second = static_cast<char*>(__libc_malloc(1024));
    void* guard2 = __libc_malloc(32);
    __libc_free(first);
    uintptr_t smashed = 0x4141414141414141;
    std::memcpy(first + sizeof(void*), &smashed, sizeof smashed);  // the freed block's back link
    __libc_free(second);
    std::printf("%p %p\n", guard, guard2);
}

__attribute__((noinline)) void crash_child_fault(const std::string& how)
{
    if (how == "segv")
        crash_child_null_write();
    else if (how == "abort")
        crash_child_abort();
    else if (how == "overflow")
        crash_child_recurse(0);
    else if (how == "wild")
        crash_child_call_wild();
    else if (how == "heap")
        crash_child_heap_abort();
    // Not a tail call either: this frame stays under the fault in every build.
    std::fprintf(stderr, "the fault \"%s\" did not fault\n", how.c_str());
}

// A thread whose alternate signal stack lies right above its own stack, in one
// mapping, as the system may place the two.
struct CrashChildAdjacent {
    std::string how, name;
};

void* crash_child_adjacent_thread(void* arg)
{
    const CrashChildAdjacent& thread = *static_cast<CrashChildAdjacent*>(arg);
    pthread_setname_np(pthread_self(), thread.name.c_str());
    pthread_attr_t attr;
    void* stack = nullptr;
    size_t size = 0;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstack(&attr, &stack, &size);
    pthread_attr_destroy(&attr);
    stack_t alt {};
    alt.ss_sp = static_cast<char*>(stack) + size;
    alt.ss_size = CRASH_CHILD_ALT_STACK;
    sigaltstack(&alt, nullptr);
    crash_thread_install();  // notes where its frames end; its alternate stack it has
    crash_child_fault(thread.how);
    return nullptr;
}

void crash_child_fault_adjacent(const std::string& how, const std::string& name)
{
    constexpr size_t stack_size = 1 << 20;
    char* region = static_cast<char*>(mmap(nullptr, stack_size + CRASH_CHILD_ALT_STACK, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, region, stack_size);
    CrashChildAdjacent thread {how, name};
    pthread_t id;
    pthread_create(&id, &attr, crash_child_adjacent_thread, &thread);
    pthread_attr_destroy(&attr);
    pthread_join(id, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash_child FAULT THREAD [deadline=SECONDS] [reader=PATH] [stall] [fault] [adjacent]\n");
        return 2;
    }
    std::string how = argv[1], name = argv[2];
    CrashOptions options;
    bool adjacent = false;
    for (int i = 3; i < argc; i++) {
        std::string option = argv[i];
        if (option.rfind("deadline=", 0) == 0)
            options.deadline_seconds = std::atoi(option.c_str() + 9);
        else if (option.rfind("reader=", 0) == 0)
            options.reader = argv[i] + 7;
        else if (option == "stall")
            options.trial = CrashTrial::stall;
        else if (option == "fault")
            options.trial = CrashTrial::fault;
        else if (option == "adjacent")
            adjacent = true;
    }
    struct rlimit no_core {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (!crash_install("crash child", options))
        return 3;
    if (name == "window") {
        crash_child_fault(how);
    } else if (adjacent) {
        crash_child_fault_adjacent(how, name);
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
    std::fprintf(stderr, "the child did not fault\n");
    return 4;
}
