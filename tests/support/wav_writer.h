// RIFF WAVE files for fixtures: PCM samples with any extra chunks around the
// format and data chunks, and tones to fill them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavChunk {
    std::string id;  // four characters
    std::vector<uint8_t> bytes;
};

struct WavSpec {
    uint16_t format_tag = 1;  // PCM; 3 float; 0xFFFE extensible, of the sub-format below
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t fmt_size = 16;       // 18 adds the extra-size word, more pads with zeros
    // Extensible records only (always 40 bytes at least): the sub-format's plain
    // tag (1 PCM, 3 float, anything else an unknown kind) and the valid bits (0: bits).
    uint16_t sub_format = 1;
    uint16_t valid_bits = 0;
    std::vector<uint8_t> pcm;     // the "data" chunk
    std::vector<WavChunk> before_fmt;
    std::vector<WavChunk> before_data;
    std::vector<WavChunk> after_data;
};

// The whole file. Chunk sizes are the true ones; tests that need a lying size
// patch the bytes afterwards (wav_patch_u32).
std::vector<uint8_t> wav_bytes(const WavSpec& shape);
// A RIFF file of the form type with the chunks in order.
std::vector<uint8_t> riff_bytes(const char form[4], const std::vector<WavChunk>& chunks);
// Offset of a chunk's 8-byte header in a file written above, or -1.
long wav_chunk_header(const std::vector<uint8_t>& file, const char id[4]);
void wav_patch_u32(std::vector<uint8_t>& file, size_t offset, uint32_t value);

// frames of a sine of freq Hz at rate, amplitude 0..1, the same on every channel.
std::vector<uint8_t> wav_sine_pcm16(uint32_t frames, uint16_t channels, double freq, uint32_t rate,
                                    double amplitude);
std::vector<uint8_t> wav_sine_pcm8(uint32_t frames, double freq, uint32_t rate, double amplitude);
// The same sine as samples of 24 or 32 bits, or as 32-bit float when as_float is set.
std::vector<uint8_t> wav_sine_samples(uint32_t frames, uint16_t channels, uint16_t bits, bool as_float, double freq,
                                      uint32_t rate, double amplitude);
// frames of one 16-bit value on every channel (a constant level is easy to measure).
std::vector<uint8_t> wav_level_pcm16(uint32_t frames, uint16_t channels, int16_t value);

bool wav_write_file(const std::string& path, const WavSpec& shape);
