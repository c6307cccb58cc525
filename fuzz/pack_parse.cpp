// "pack.dat" comes from outside: any text gives a bounded track list whose paths
// carry the prefix and whose loops end after they start, and frees cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/bgm.h"
#include "core/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeapArena* arena = sound_heap = heap_create(HEAP_SOUND_SIZE);
    (void)arena;
    // The file reader hands the parser the whole file with a zero after it.
    std::string text(reinterpret_cast<const char*>(data), size);
    MusicTrackList list{};
    int32_t records = bgm_pack_parse(text.c_str(), &list);
    if (records < 0 || records > BGM_TRACK_MAX || records != list.records)
        std::abort();
    if (records > 0 && !list.tracks)
        std::abort();
    for (int32_t k = 0; k < records; k++) {
        const MusicTrack& t = list.tracks[k];
        if (!t.path || std::strlen(t.path) < 6 || std::strcmp(t.path + std::strlen(t.path) - 4, ".ogg") != 0)
            std::abort();
        if (t.loop_end != 0 && t.loop_end <= t.loop_start)
            std::abort();
    }
    bgm_free_track_list(&list);
    return 0;
}
