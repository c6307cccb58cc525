/* Preloaded into the game by scripts/idle_cpu.sh: counts the C runtime's heap
 * allocations (malloc, calloc, realloc, the aligned kinds, and operator new
 * through them) per thread, and the frames shown (SDL_GL_SwapWindow, or
 * glXSwapBuffers on an X window). SIGUSR1
 * starts counting afresh; SIGUSR2 stops and writes one "thread-id count" line per
 * thread that allocated, and a "frames count" line, to the file named by
 * THREAD_ALLOCS_OUT. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

/* glibc's own entry points: the wrappers can forward to them without a dlsym lookup, which may
   itself allocate. */
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

enum { SLOTS = 512 };
/* 0 marks a free slot. A claimed slot keeps its thread id for the rest of the process, as nothing
   sets it back. */
static _Atomic int slot_tid[SLOTS];
static _Atomic uint64_t slot_count[SLOTS];
static _Atomic int counting;
static _Atomic uint64_t frames;
/* The slot this thread claimed, or -1 before its first counted allocation, so the table is
   searched once and not on every call. */
static __thread int my_slot = -1;
static const char* out_path;

/* Runs inside every allocation call, so it must not allocate itself: it uses only atomics, a
   thread-local and a raw system call. */
static void note(void)
{
    if (!atomic_load_explicit(&counting, memory_order_relaxed))
        return;
    if (my_slot < 0) {
        const int tid = (int)syscall(SYS_gettid);
        for (int i = 0; i < SLOTS; i++) {
            /* Probing starts at the id's remainder and wraps round: id 1000 tries slot 488 first,
               then 489, and after 511 goes on at 0. */
            const int k = (tid + i) % SLOTS;
            int expected = 0;
            /* The exchange lets just one thread take a free slot; a loser moves on. A failed
               exchange overwrites expected, which is why it is set to 0 anew on each pass. */
            if (atomic_load(&slot_tid[k]) == tid ||
                atomic_compare_exchange_strong(&slot_tid[k], &expected, tid)) {
                my_slot = k;
                break;
            }
        }
        /* With all 512 slots taken by other ids the allocation goes uncounted, but it still
           succeeds. */
        if (my_slot < 0)
            return;
    }
    atomic_fetch_add_explicit(&slot_count[my_slot], 1, memory_order_relaxed);
}

void* malloc(size_t n) { note(); return __libc_malloc(n); }
void* calloc(size_t n, size_t size) { note(); return __libc_calloc(n, size); }
void* realloc(void* p, size_t n) { note(); return __libc_realloc(p, n); }
void* memalign(size_t a, size_t n) { note(); return __libc_memalign(a, n); }
void* aligned_alloc(size_t a, size_t n) { note(); return __libc_memalign(a, n); }
void* valloc(size_t n) { note(); return __libc_memalign((size_t)sysconf(_SC_PAGESIZE), n); }
int posix_memalign(void** out, size_t a, size_t n)
{
    note();
    void* p = __libc_memalign(a, n);
    /* posix_memalign reports failure through its return value, and *out is left as it was. */
    if (!p)
        return 12; /* ENOMEM */
    *out = p;
    return 0;
}

void SDL_GL_SwapWindow(void* window)
{
    static void (*next)(void*);
    if (!next)
        next = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (atomic_load_explicit(&counting, memory_order_relaxed))
        atomic_fetch_add_explicit(&frames, 1, memory_order_relaxed);
    if (next)
        next(window);
}

/* On an X window the engine swaps through GLX itself. */
void glXSwapBuffers(void* display, unsigned long drawable)
{
    static void (*next)(void*, unsigned long);
    if (!next)
        next = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (atomic_load_explicit(&counting, memory_order_relaxed))
        atomic_fetch_add_explicit(&frames, 1, memory_order_relaxed);
    if (next)
        next(display, drawable);
}

/* Only async-signal-safe calls from here on. */
static size_t put_number(char* out, uint64_t v)
{
    char digits[24];
    size_t n = 0;
    /* Digits come out lowest first, so 305 is held as 5, 0, 3 and then copied in reverse. The do
       loop gives 0 its one digit. No terminator is written; callers use the returned length. */
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    for (size_t i = 0; i < n; i++)
        out[i] = digits[n - 1 - i];
    return n;
}

static void on_start(int sig)
{
    (void)sig;
    atomic_store(&counting, 0);
    /* Only the counts are cleared. The ids must stay, because running threads go on using the
       index in my_slot, and a freed slot could be claimed by a second thread. */
    for (int i = 0; i < SLOTS; i++)
        atomic_store(&slot_count[i], 0);
    atomic_store(&frames, 0);
    atomic_store(&counting, 1);
}

static void on_stop(int sig)
{
    (void)sig;
    atomic_store(&counting, 0);
    if (!out_path)
        return;
    /* Truncating means each SIGUSR2 replaces the previous result. */
    const int fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    for (int i = 0; i < SLOTS; i++) {
        const uint64_t c = atomic_load(&slot_count[i]);
        const int tid = atomic_load(&slot_tid[i]);
        /* Skips free slots and threads that have not allocated since the last SIGUSR1. */
        if (tid == 0 || c == 0)
            continue;
        char line[64];
        size_t n = put_number(line, (uint64_t)tid);
        line[n++] = ' ';
        n += put_number(line + n, c);
        line[n++] = '\n';
        if (write(fd, line, n) < 0)
            break;
    }
    char line[64] = "frames ";
    /* The length of "frames ", so the number starts over the terminator. */
    size_t n = 7;
    n += put_number(line + n, atomic_load(&frames));
    line[n++] = '\n';
    if (write(fd, line, n) < 0) {
    }
    close(fd);
}

__attribute__((constructor)) static void thread_allocs_start(void)
{
    /* Read here because getenv is not async-signal-safe; on_stop only uses the saved pointer, and
       writes nothing when the variable is unset. */
    out_path = getenv("THREAD_ALLOCS_OUT");
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    /* Lets system calls that the signals interrupt resume, where the kernel supports it, instead
       of failing with EINTR in the game. */
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_start;
    sigaction(SIGUSR1, &sa, NULL);
    sa.sa_handler = on_stop;
    sigaction(SIGUSR2, &sa, NULL);
}
