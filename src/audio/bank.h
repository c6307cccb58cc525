// Sound banks: every "se%02x.wav" of a folder held in memory, 167 entries by sound id.
// Game thread only.
#pragma once
#include <FAudio.h>

#include <cstdint>

enum : int {
    SE_BANK_SIZE = 167,       // ids 0x00 to 0xA6
    SE_PACK_ID_BASE = 1000,   // ids from here address the extra pack's bank
};

// One loaded sound. The format is the plain 18-byte record of the file's format
// (an extensible one under its PCM or float tag), its extra size 0.
struct SoundBankEntry {
    uint8_t* data;  // the "data" chunk's bytes (sound arena), null when not loaded
    FAudioWaveFormatEx format;
    uint32_t data_offset;  // where the samples start in the file
    uint32_t data_size;    // bytes, whole sample frames
    int32_t loop_begin;    // sample positions; 0, 0 for no loop
    int32_t loop_end;
};

// A file held in memory, walked as RIFF chunks.
struct SndFile {
    const uint8_t* bytes;
    uint32_t size;
};

enum : int {
    SND_RIFF_FOUND = 0,
    SND_RIFF_NOT_RIFF = 1,  // the file does not start with a "RIFF" chunk
    SND_RIFF_PAST_END = 2,  // the walk left the file, or the chunk does not fit in it
};

// The base bank ("sound/") and the active extra pack's bank with its file count.
extern SoundBankEntry* se_bank;
extern SoundBankEntry* se_pack_bank;
extern int32_t se_pack_bank_count;

// Allocates the 167 entries from the sound arena into *bank and loads every
// "<folder>/se%02x.wav" there is, with the base bank's loop points when loop_points
// is set. Returns the number of files loaded.
int se_load_bank(const char* folder, SoundBankEntry** bank, bool loop_points);
// Gives the extra pack's bank back to the sound arena.
void se_free_extra_bank();

// Reads one WAVE file from memory into entry (its samples copied into the sound
// arena): PCM of 8, 16, 24 or 32 bits or 32-bit float, plain or extensible, mono
// or stereo; a "data" chunk running past the end of the file is cut to the whole
// frames the file holds. name is for the one stderr line a file that cannot play
// gets; loop_id is the sound id whose loop points apply, or -1 for none. False
// leaves the entry empty.
bool se_load_wave(const uint8_t* bytes, uint32_t size, SoundBankEntry* entry, const char* name, int loop_id);

// Walks the chunks from the start of the file (a "RIFF" header counts as its 8
// bytes and its 4-byte form type, and the walk goes on inside it). On SND_RIFF_FOUND
// gives the chunk's data size and the offset of its data.
int snd_riff_find_chunk(const SndFile* file, const char id[4], uint32_t* size, uint32_t* offset);
// Copies size bytes at offset; SND_RIFF_PAST_END when they are not all in the file.
int snd_read_at(uint32_t offset, const SndFile* file, void* buffer, uint32_t size);

// The entry a sound id plays (base bank below 1000, the extra pack's from 1000), or
// null for an id outside the banks.
SoundBankEntry* se_entry_for_id(int id);

// Start-up state (the banks are forgotten, not freed), for tests.
void se_bank_reset();
