/* Preloaded into a program by scripts/soak.sh --build heapcheck: catches a
 * write into freed C-heap memory by any code of the process, the libraries'
 * included (Mesa, SDL, FAudio), which the game heap's own checks never see.
 *
 * Every block the C heap hands out gets a header; its free fills the block
 * with a pattern, notes the free's call stack in the header, and holds the
 * block in a bounded FIFO (FREE_QUARANTINE_MB, 64 by default) instead of
 * giving it back. When the block leaves the FIFO, and for every block still
 * held when the process ends, the pattern is checked: a changed byte prints
 * the block, its size, the first changed offset and the stack of its free on
 * stderr, then aborts (a core where cores are kept). A second free of a held
 * block, or a free of a block whose header was overwritten, is reported the
 * same way. The allocator underneath is the next one in the preload order
 * (libc_malloc_debug's checked heap when it follows, or the C library's).
 *
 * Build: cc -shared -fPIC -O2 -g -o free_quarantine.so free_quarantine.c -ldl */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum {
    FRAMES = 10,
    LIVE = 0x4c495645,
    FREED = 0x46524545,
    PATTERN = 0xf7,
    RING = 1 << 20, /* blocks held at most */
    BOOT_SIZE = 1 << 18,
};
static const uint64_t MAGIC = 0x5175617261746e65ull;
static const uint64_t PATTERN64 = 0xf7f7f7f7f7f7f7f7ull;

/* Just before the block: 112 bytes, a multiple of 16, so blocks keep malloc's alignment. */
typedef struct Header {
    void* base; /* what the allocator underneath returned */
    size_t size; /* bytes asked for */
    void* freed_at[FRAMES];
    uint32_t frames;
    uint32_t state;
    uint64_t magic; /* MAGIC ^ the block's address */
} Header;
_Static_assert(sizeof(Header) % 16 == 0, "the header keeps 16-byte alignment");

static void* (*next_malloc)(size_t);
static void (*next_free)(void*);
static void* (*next_memalign)(size_t, size_t);
static int ready; /* 0 not looked up, 1 looking up, 2 ready */

/* dlsym allocates while the allocator underneath is being looked up: those
 * blocks come from here and are never given back. */
static _Alignas(16) unsigned char boot[BOOT_SIZE];
static size_t boot_used;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static Header* ring[RING];
static size_t ring_head, ring_count, held_bytes;
static size_t limit_bytes = (size_t)64 << 20;
static __thread int in_backtrace __attribute__((tls_model("initial-exec")));
/* The unwinder's own code: it frees under the lock its backtrace takes (a JIT's
 * frames deregistered), so a free called from there is held without a stack. */
static uintptr_t unwinder_lo, unwinder_hi;

static void say(const char* text)
{
    ssize_t ignored = write(2, text, strlen(text));
    (void)ignored;
}

static void look_up(void)
{
    if (ready == 2)
        return;
    ready = 1;
    next_malloc = (void* (*)(size_t))dlsym(RTLD_NEXT, "malloc");
    next_free = (void (*)(void*))dlsym(RTLD_NEXT, "free");
    next_memalign = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "memalign");
    if (!next_malloc || !next_free || !next_memalign) {
        say("free_quarantine: no allocator underneath\n");
        abort();
    }
    const char* mb = getenv("FREE_QUARANTINE_MB");
    if (mb && *mb)
        limit_bytes = (size_t)strtoul(mb, NULL, 10) << 20;
    ready = 2;
}

static int from_boot(const void* p)
{
    return (const unsigned char*)p >= boot && (const unsigned char*)p < boot + sizeof boot;
}

static void* boot_alloc(size_t size, size_t align)
{
    if (align < 16)
        align = 16;
    size_t at = (boot_used + sizeof(size_t) + align - 1) & ~(align - 1);
    if (at + size > sizeof boot) {
        say("free_quarantine: start-up arena full\n");
        abort();
    }
    memcpy(boot + at - sizeof(size_t), &size, sizeof size);
    boot_used = at + size;
    return boot + at;
}

static size_t boot_size(const void* p)
{
    size_t size;
    memcpy(&size, (const unsigned char*)p - sizeof size, sizeof size);
    return size;
}

static void* alloc(size_t size, size_t align)
{
    if (ready != 2) {
        if (ready == 1)
            return boot_alloc(size, align);
        look_up();
    }
    if (align < 16)
        align = 16;
    const size_t room = (sizeof(Header) + align - 1) & ~(align - 1);
    if (size > SIZE_MAX - room) {
        errno = ENOMEM;
        return NULL;
    }
    unsigned char* base = align == 16 ? next_malloc(room + size) : next_memalign(align, room + size);
    if (!base)
        return NULL;
    unsigned char* block = base + room;
    Header* h = (Header*)(block - sizeof(Header));
    h->base = base;
    h->size = size;
    h->frames = 0;
    h->state = LIVE;
    h->magic = MAGIC ^ (uint64_t)(uintptr_t)block;
    return block;
}

static void report(const char* what, const Header* h, const void* block, size_t offset, int byte)
{
    char line[256];
    snprintf(line, sizeof line, "free_quarantine: %s: block %p of %zu bytes", what, block, h->size);
    say(line);
    if (byte >= 0) {
        snprintf(line, sizeof line, ", byte %zu is 0x%02x, not 0x%02x", offset, byte, PATTERN);
        say(line);
    }
    say("\nfree_quarantine: the block was freed at:\n");
    backtrace_symbols_fd((void* const*)h->freed_at, (int)h->frames, 2);
    say("free_quarantine: found at:\n");
    void* here[FRAMES];
    in_backtrace = 1;
    const int n = backtrace(here, FRAMES);
    backtrace_symbols_fd(here, n, 2);
    abort();
}

static Header* header_of(void* block, const char* what)
{
    Header* h = (Header*)((unsigned char*)block - sizeof(Header));
    if (h->magic != (MAGIC ^ (uint64_t)(uintptr_t)block)) {
        char line[160];
        snprintf(line, sizeof line, "free_quarantine: %s of %p, not a block of the heap, or its header was overwritten\n",
                 what, block);
        say(line);
        abort();
    }
    return h;
}

/* The pattern still whole: the block goes back to the allocator underneath. */
static void release(Header* h)
{
    const unsigned char* block = (const unsigned char*)h + sizeof(Header);
    size_t i = 0;
    for (; i + 8 <= h->size; i += 8) {
        uint64_t word;
        memcpy(&word, block + i, 8);
        if (word != PATTERN64)
            break;
    }
    for (; i < h->size; i++)
        if (block[i] != PATTERN)
            report("WRITE AFTER FREE", h, block, i, block[i]);
    h->magic = 0;
    next_free(h->base);
}

void* malloc(size_t size)
{
    return alloc(size, 16);
}

void free(void* block)
{
    if (!block || from_boot(block))
        return;
    Header* h = header_of(block, "free");
    if (h->state != LIVE)
        report(h->state == FREED ? "DOUBLE FREE" : "free of a damaged block", h, block, 0, -1);
    h->state = FREED;
    h->frames = 0;
    const uintptr_t from = (uintptr_t)__builtin_return_address(0);
    if (!in_backtrace && !(from >= unwinder_lo && from < unwinder_hi)) {
        in_backtrace = 1;
        h->frames = (uint32_t)backtrace(h->freed_at, FRAMES);
        in_backtrace = 0;
    }
    memset(block, PATTERN, h->size);
    Header* out[64];
    size_t n_out = 0;
    pthread_mutex_lock(&lock);
    ring[(ring_head + ring_count) % RING] = h;
    ring_count++;
    held_bytes += h->size;
    while ((held_bytes > limit_bytes || ring_count == RING) && n_out < 64) {
        Header* old = ring[ring_head];
        ring_head = (ring_head + 1) % RING;
        ring_count--;
        held_bytes -= old->size;
        out[n_out++] = old;
    }
    pthread_mutex_unlock(&lock);
    for (size_t i = 0; i < n_out; i++)
        release(out[i]);
}

void* calloc(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return NULL;
    }
    void* block = alloc(count * size, 16);
    if (block)
        memset(block, 0, count * size);
    return block;
}

void* realloc(void* block, size_t size)
{
    if (!block)
        return alloc(size, 16);
    if (size == 0) {
        free(block);
        return NULL;
    }
    const size_t old = from_boot(block) ? boot_size(block) : header_of(block, "realloc")->size;
    void* moved = alloc(size, 16);
    if (!moved)
        return NULL;
    memcpy(moved, block, old < size ? old : size);
    free(block);
    return moved;
}

void* reallocarray(void* block, size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return NULL;
    }
    return realloc(block, count * size);
}

static int power_of_two(size_t n)
{
    return n && (n & (n - 1)) == 0;
}

void* memalign(size_t align, size_t size)
{
    if (!power_of_two(align)) {
        errno = EINVAL;
        return NULL;
    }
    return alloc(size, align);
}

void* aligned_alloc(size_t align, size_t size)
{
    return memalign(align, size);
}

int posix_memalign(void** out, size_t align, size_t size)
{
    if (!power_of_two(align) || align % sizeof(void*) != 0)
        return EINVAL;
    void* block = alloc(size, align);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t size)
{
    return alloc(size, (size_t)sysconf(_SC_PAGESIZE));
}

void* pvalloc(size_t size)
{
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return alloc((size + page - 1) & ~(page - 1), page);
}

size_t malloc_usable_size(void* block)
{
    if (!block)
        return 0;
    return from_boot(block) ? boot_size(block) : header_of(block, "malloc_usable_size")->size;
}

static int find_unwinder(struct dl_phdr_info* info, size_t size, void* data)
{
    (void)size;
    const uintptr_t target = (uintptr_t)data;
    uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
        if (ph->p_type != PT_LOAD)
            continue;
        const uintptr_t start = info->dlpi_addr + ph->p_vaddr;
        if (start < lo)
            lo = start;
        if (start + ph->p_memsz > hi)
            hi = start + ph->p_memsz;
    }
    if (target < lo || target >= hi)
        return 0;
    unwinder_lo = lo;
    unwinder_hi = hi;
    return 1;
}

static void before_fork(void)
{
    pthread_mutex_lock(&lock);
}

static void after_fork(void)
{
    pthread_mutex_unlock(&lock);
}

__attribute__((constructor)) static void start(void)
{
    look_up();
    /* The unwinder loads on the first backtrace, and allocates then. */
    void* warm[2];
    in_backtrace = 1;
    backtrace(warm, 2);
    void* unwinder = dlsym(RTLD_DEFAULT, "_Unwind_Find_FDE");
    if (unwinder)
        dl_iterate_phdr(find_unwinder, unwinder);
    in_backtrace = 0;
    pthread_atfork(before_fork, after_fork, after_fork);
}

/* Every block still held is checked at the end too. */
__attribute__((destructor)) static void finish(void)
{
    for (;;) {
        pthread_mutex_lock(&lock);
        Header* old = NULL;
        if (ring_count > 0) {
            old = ring[ring_head];
            ring_head = (ring_head + 1) % RING;
            ring_count--;
            held_bytes -= old->size;
        }
        pthread_mutex_unlock(&lock);
        if (!old)
            return;
        release(old);
    }
}
