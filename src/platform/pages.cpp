/*
 * Wraps anonymous mmap and munmap, turning MAP_FAILED into null.
 */
#include "platform/pages.h"

#include <sys/mman.h>

void* pages_map(size_t bytes)
{
    // MAP_NORESERVE sets no swap aside, so running out can show at a write instead.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void pages_unmap(void* pages, size_t bytes)
{
    if (pages) munmap(pages, bytes);
}
