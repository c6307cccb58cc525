// Sound files come from outside: any bytes load as one sound or as nothing, and a
// sound that loads holds exactly the bytes of its "data" chunk, inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/bank.h"
#include "core/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeapArena* arena = sound_heap = heap_create(HEAP_SOUND_SIZE);
    (void)arena;
    if (size > UINT32_MAX)
        return 0;
    SoundBankEntry entry;
    if (!se_load_wave(data, uint32_t(size), &entry, "sound/se0a.wav", 0x0A))
        return 0;
    if (!entry.data || entry.data_offset > size || entry.data_size > size - entry.data_offset)
        std::abort();
    if (std::memcmp(entry.data, data + entry.data_offset, entry.data_size) != 0)
        std::abort();
    if (entry.format.nBlockAlign == 0 || entry.data_size % entry.format.nBlockAlign != 0)
        std::abort();
    heap_free_into(sound_heap, entry.data);
    return 0;
}
