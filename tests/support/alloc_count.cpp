/*
 * Counts heap allocations with two process-wide atomics, a switch and a total. The sanitizer hook
 * and the replacement malloc family both go through alloc_note, which adds to the total while the
 * switch is on. There is a single total, so two measurements cannot overlap.
 */
#include "support/alloc_count.h"

#include <atomic>
#include <cstddef>

static std::atomic<bool> alloc_counting{false};
static std::atomic<uint64_t> alloc_counted{0};

// Runs inside the allocator, so it must not allocate. A realloc counts as one, a free as none.
static void alloc_note()
{
    if (alloc_counting.load(std::memory_order_relaxed))
        alloc_counted.fetch_add(1, std::memory_order_relaxed);
}

// g++ names a sanitizer build by macro, clang by feature test.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOC_COUNT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ALLOC_COUNT_SANITIZED 1
#endif
#endif

#ifdef ALLOC_COUNT_SANITIZED
// The sanitizer runtime's allocator hooks (g++ ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

static void alloc_hook(const volatile void*, size_t)
{
    alloc_note();
}

static void free_hook(const volatile void*) {}

static void alloc_count_install()
{
    // The static's initializer runs once, so later starts do not hook again and count double.
    static bool installed = __sanitizer_install_malloc_and_free_hooks(alloc_hook, free_hook) != 0;
    (void)installed;
}
#else
extern "C" {
// The C library's own entry points; calling malloc from the replacement would recurse.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t n)
{
    alloc_note();
    return __libc_malloc(n);
}

void* calloc(size_t n, size_t size)
{
    alloc_note();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t n)
{
    alloc_note();
    return __libc_realloc(p, n);
}
}

static void alloc_count_install() {}
#endif

void alloc_count_start()
{
    alloc_count_install();
    // Zeroed before the switch goes on, or another thread's first counts could be wiped.
    alloc_counted.store(0);
    alloc_counting.store(true);
}

uint64_t alloc_count_stop()
{
    alloc_counting.store(false);
    return alloc_counted.load();
}
