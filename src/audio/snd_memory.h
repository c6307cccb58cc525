// The audio engine's allocator. FAudio allocates a small queue entry for every
// buffer submitted to a voice (the music thread's stream, the game thread's
// sound effects) and its mixer frees it when the buffer ends; those entries come
// from a fixed pool here, so playing sound allocates nothing once the engine
// runs. Any other request, and an entry when the pool is used up, goes to the C
// heap. Any thread.
#pragma once
#include <cstddef>

enum : size_t {
    SND_MEMORY_BLOCK = 128,   // bytes of a pool block: a queue entry fits
    SND_MEMORY_BLOCKS = 512,  // entries queued at once, all voices together
};

void* snd_memory_alloc(size_t size);
void snd_memory_free(void* p);
void* snd_memory_realloc(void* p, size_t size);
// Pool blocks in use.
size_t snd_memory_pool_used();
