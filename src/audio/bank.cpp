#include "audio/bank.h"

#include <cstdio>
#include <cstring>

#include "audio/se.h"
#include "core/heap.h"
#include "data/datafile.h"

SoundBankEntry* se_bank = nullptr;
SoundBankEntry* se_pack_bank = nullptr;
int32_t se_pack_bank_count = 0;

void se_bank_reset()
{
    se_bank = nullptr;
    se_pack_bank = nullptr;
    se_pack_bank_count = 0;
}

// The five base sounds that repeat between fixed sample positions until stopped.
struct SeLoopPoints {
    int id;
    int32_t begin, end;
};
static constexpr SeLoopPoints se_loop_points[] = {
    {0x0A, 22592, 36479}, {0x37, 6512, 38662}, {0x38, 10740, 31402}, {0x5C, 1036, 15744}, {0x9B, 0, 26487},
};

static uint32_t snd_le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int snd_read_at(uint32_t offset, const SndFile* file, void* buffer, uint32_t size)
{
    if (offset > file->size || size > file->size - offset)
        return SND_RIFF_PAST_END;
    std::memcpy(buffer, file->bytes + offset, size);
    return SND_RIFF_FOUND;
}

// Walks the chunk headers for id; FOUND with the size the header declares, which
// may run past the end of the file.
static int snd_riff_find_header(const SndFile* file, const char id[4], uint32_t* size, uint32_t* offset)
{
    if (file->size < 8 || std::memcmp(file->bytes, "RIFF", 4) != 0)
        return SND_RIFF_NOT_RIFF;
    uint64_t at = 0;
    while (at + 8 <= file->size) {
        const uint8_t* header = file->bytes + at;
        uint32_t chunk_size = snd_le32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            *size = chunk_size;
            *offset = uint32_t(at + 8);
            return SND_RIFF_FOUND;
        }
        at += std::memcmp(header, "RIFF", 4) == 0 ? 12 : 8 + uint64_t(chunk_size);
    }
    return SND_RIFF_PAST_END;
}

int snd_riff_find_chunk(const SndFile* file, const char id[4], uint32_t* size, uint32_t* offset)
{
    uint32_t chunk_size = 0, chunk_offset = 0;
    int r = snd_riff_find_header(file, id, &chunk_size, &chunk_offset);
    if (r != SND_RIFF_FOUND)
        return r;
    // A chunk that claims more than the file holds is not read at all.
    if (chunk_size > file->size - chunk_offset)
        return SND_RIFF_PAST_END;
    *size = chunk_size;
    *offset = chunk_offset;
    return SND_RIFF_FOUND;
}

// The extensible record's sub-format GUID after its first word: the standard
// media-subtype tail that PCM (1) and float (3) share.
static constexpr uint8_t SND_SUBTYPE_TAIL[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
enum : uint32_t {
    SND_EXTENSIBLE_SIZE = 40,       // the 18-byte record and its 22 extra bytes
    SND_EXTENSIBLE_SUBFORMAT = 24,  // where the sub-format GUID starts
};

// The plain 18-byte record of a "fmt " chunk: the record itself for PCM and float,
// the sub-format's plain tag for an extensible one whose sub-format is PCM or
// float. The extra size is 0: the voices take the record as it stands.
static FAudioWaveFormatEx se_plain_format(const uint8_t* chunk, uint32_t size)
{
    FAudioWaveFormatEx format{};
    std::memcpy(&format, chunk, size < sizeof format ? size : sizeof format);
    format.cbSize = 0;
    if (format.wFormatTag != FAUDIO_FORMAT_EXTENSIBLE)
        return format;
    const uint8_t* sub = chunk + SND_EXTENSIBLE_SUBFORMAT;
    const uint32_t kind = size >= SND_EXTENSIBLE_SIZE ? snd_le32(sub) : 0;
    const bool known = (kind == FAUDIO_FORMAT_PCM || kind == FAUDIO_FORMAT_IEEE_FLOAT) &&
                       std::memcmp(sub + 4, SND_SUBTYPE_TAIL, sizeof SND_SUBTYPE_TAIL) == 0;
    format.wFormatTag = known ? uint16_t(kind) : uint16_t(FAUDIO_FORMAT_EXTENSIBLE);
    return format;
}

// What the voices can play: PCM of 8, 16, 24 or 32 bits or 32-bit float, mono or
// stereo, at a rate the mixer takes.
static const char* se_format_fault(const FAudioWaveFormatEx& f)
{
    if (f.wFormatTag != FAUDIO_FORMAT_PCM && f.wFormatTag != FAUDIO_FORMAT_IEEE_FLOAT)
        return "not PCM or float samples";
    if (f.nChannels != 1 && f.nChannels != 2)
        return "not mono or stereo";
    if (f.wFormatTag == FAUDIO_FORMAT_IEEE_FLOAT && f.wBitsPerSample != 32)
        return "float samples not of 32 bits";
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16 && f.wBitsPerSample != 24 && f.wBitsPerSample != 32)
        return "not 8, 16, 24 or 32 bits";
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
        return "block size does not match the format";
    if (f.nSamplesPerSec < FAUDIO_MIN_SAMPLE_RATE || f.nSamplesPerSec > FAUDIO_MAX_SAMPLE_RATE)
        return "sample rate out of range";
    return nullptr;
}

bool se_load_wave(const uint8_t* bytes, uint32_t size, SoundBankEntry* entry, const char* name, int loop_id)
{
    std::memset(entry, 0, sizeof *entry);
    SndFile file{bytes, size};
    uint32_t chunk_size = 0, chunk_offset = 0;
    char form[4];
    if (snd_riff_find_chunk(&file, "RIFF", &chunk_size, &chunk_offset) != SND_RIFF_FOUND ||
        snd_read_at(chunk_offset, &file, form, 4) != SND_RIFF_FOUND || std::memcmp(form, "WAVE", 4) != 0) {
        std::fprintf(stderr, "%s: not a RIFF WAVE file\n", name);
        return false;
    }
    if (snd_riff_find_chunk(&file, "fmt ", &chunk_size, &chunk_offset) != SND_RIFF_FOUND) {
        std::fprintf(stderr, "%s: no whole \"fmt \" chunk\n", name);
        return false;
    }
    const FAudioWaveFormatEx format = se_plain_format(file.bytes + chunk_offset, chunk_size);
    if (const char* fault = se_format_fault(format)) {
        std::fprintf(stderr, "%s: %s\n", name, fault);
        return false;
    }
    // A data chunk that runs past the end of the file (a file cut short, or a
    // writer that never went back to fill in the size) keeps what the file holds.
    uint32_t data_size = 0, data_offset = 0;
    if (snd_riff_find_header(&file, "data", &data_size, &data_offset) != SND_RIFF_FOUND) {
        std::fprintf(stderr, "%s: no \"data\" chunk\n", name);
        return false;
    }
    if (data_size > size - data_offset)
        data_size = size - data_offset;
    data_size -= data_size % format.nBlockAlign;  // a torn last frame cannot play
    if (data_size == 0) {
        std::fprintf(stderr, "%s: no samples\n", name);
        return false;
    }
    uint8_t* data = sound_heap ? static_cast<uint8_t*>(heap_alloc(sound_heap, data_size)) : nullptr;
    if (!data) {
        std::fprintf(stderr, "%s: no room in the sound arena for %u bytes\n", name, data_size);
        return false;
    }
    snd_read_at(data_offset, &file, data, data_size);
    entry->data = data;
    entry->format = format;
    entry->data_offset = data_offset;
    entry->data_size = data_size;
    for (const SeLoopPoints& loop : se_loop_points) {
        if (loop.id == loop_id) {
            entry->loop_begin = loop.begin;
            entry->loop_end = loop.end;
        }
    }
    return true;
}

int se_load_bank(const char* folder, SoundBankEntry** bank, bool loop_points)
{
    *bank = nullptr;
    if (!sound_heap)
        return 0;
    auto* entries = static_cast<SoundBankEntry*>(heap_alloc(sound_heap, SE_BANK_SIZE * sizeof(SoundBankEntry)));
    if (!entries)
        return 0;
    std::memset(entries, 0, SE_BANK_SIZE * sizeof(SoundBankEntry));
    *bank = entries;
    size_t length = std::strlen(folder);
    const char* slash = length && folder[length - 1] == '/' ? "" : "/";
    int loaded = 0;
    for (int id = 0; id < SE_BANK_SIZE; id++) {
        char name[512];
        std::snprintf(name, sizeof name, "%s%sse%02x.wav", folder, slash, id);
        void* file = nullptr;
        uint32_t size = file_read_data(&file, name);
        if (size == 0)
            continue;  // a missing sound plays nothing
        if (se_load_wave(static_cast<const uint8_t*>(file), size, &entries[id], name, loop_points ? id : -1))
            loaded++;
        heap_free(file);
    }
    return loaded;
}

void se_free_extra_bank()
{
    // A voice still playing one of the pack's sounds would have the mixer read
    // the samples after the arena has them back.
    se_destroy_voices_of_bank(se_pack_bank);
    if (se_pack_bank && sound_heap) {
        for (int id = 0; id < SE_BANK_SIZE; id++)
            heap_free_into(sound_heap, se_pack_bank[id].data);
        heap_free_into(sound_heap, se_pack_bank);
    }
    se_pack_bank = nullptr;
    se_pack_bank_count = 0;
}

SoundBankEntry* se_entry_for_id(int id)
{
    SoundBankEntry* bank = se_bank;
    if (id >= SE_PACK_ID_BASE) {
        bank = se_pack_bank;
        id -= SE_PACK_ID_BASE;
    }
    if (!bank || id < 0 || id >= SE_BANK_SIZE)
        return nullptr;
    return &bank[id];
}
