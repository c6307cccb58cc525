/*
 * Serves requests of up to one block from a fixed array, claiming blocks through atomic flags
 * instead of a lock, and passes the rest to malloc. Blocks carry no header: free and realloc tell
 * pool memory from heap memory by address alone.
 */
#include "audio/snd_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct alignas(16) SndBlock {
    unsigned char bytes[SND_MEMORY_BLOCK];
};

SndBlock snd_blocks[SND_MEMORY_BLOCKS];
std::atomic<bool> snd_block_used[SND_MEMORY_BLOCKS];
// Where the next search starts: usually at a free block.
std::atomic<size_t> snd_block_hint{0};

// The pool block p lies in, or -1.
ptrdiff_t snd_block_of(const void* p)
{
    const auto a = reinterpret_cast<uintptr_t>(p), first = reinterpret_cast<uintptr_t>(&snd_blocks[0]);
    if (a < first || a >= first + sizeof snd_blocks)
        return -1;
    // An address 300 bytes in gives block 2.
    return ptrdiff_t((a - first) / sizeof(SndBlock));
}

}  // namespace

void* snd_memory_alloc(size_t size)
{
    if (size <= SND_MEMORY_BLOCK) {
        const size_t start = snd_block_hint.load(std::memory_order_relaxed);
        for (size_t k = 0; k < SND_MEMORY_BLOCKS; k++) {
            const size_t i = (start + k) % SND_MEMORY_BLOCKS;
            // The load skips taken blocks cheaply; the exchange makes the claim, and a thread that
            // loses the race gets true and moves on.
            if (!snd_block_used[i].load(std::memory_order_relaxed) &&
                !snd_block_used[i].exchange(true, std::memory_order_acquire)) {
                snd_block_hint.store((i + 1) % SND_MEMORY_BLOCKS, std::memory_order_relaxed);
                return snd_blocks[i].bytes;
            }
        }
    }
    return std::malloc(size);
}

void snd_memory_free(void* p)
{
    const ptrdiff_t i = snd_block_of(p);
    if (i < 0) {
        std::free(p);
        return;
    }
    // Release pairs with the acquire in snd_memory_alloc, so the next owner sees this one's writes
    // finished.
    snd_block_used[i].store(false, std::memory_order_release);
}

void* snd_memory_realloc(void* p, size_t size)
{
    const ptrdiff_t i = snd_block_of(p);
    if (i < 0)
        return std::realloc(p, size);
    if (size <= SND_MEMORY_BLOCK)
        return p;
    void* grown = std::malloc(size);
    if (!grown)
        return nullptr;
    // The size first asked for is not kept, so the whole block is copied; the new one is larger.
    std::memcpy(grown, p, SND_MEMORY_BLOCK);
    snd_memory_free(p);
    return grown;
}

size_t snd_memory_pool_used()
{
    size_t used = 0;
    for (const std::atomic<bool>& u : snd_block_used)
        used += u.load() ? 1 : 0;
    return used;
}
