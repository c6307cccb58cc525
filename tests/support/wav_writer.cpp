/*
 * Builds RIFF WAVE files in memory, byte by byte in little-endian order, so the result doesn't
 * depend on the host's own layout. wav_bytes turns a spec into a list of chunks, riff_bytes frames
 * the list, and wav_write_file hands the bytes to temp_write_file. The sine and level makers
 * return sample bytes ready for the spec's pcm, whose channels, bits and rate the caller must set
 * to match.
 */
#include "support/wav_writer.h"

#include <cmath>
#include <cstring>

#include "support/temp_dirs.h"

static void wav_put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}

static void wav_put_u16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

std::vector<uint8_t> riff_bytes(const char form[4], const std::vector<WavChunk>& chunks)
{
    std::vector<uint8_t> body(form, form + 4);
    for (const WavChunk& c : chunks) {
        // Exactly four characters are copied, so an id must hold at least that many.
        body.insert(body.end(), c.id.begin(), c.id.begin() + 4);
        wav_put_u32(body, uint32_t(c.bytes.size()));
        body.insert(body.end(), c.bytes.begin(), c.bytes.end());
    }
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // The size counts the form type and all chunks but not the eight bytes before it: a plain
    // 16-byte format chunk and 4 bytes of data give 4 + 24 + 12 = 40 in a 48-byte file.
    wav_put_u32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> wav_bytes(const WavSpec& shape)
{
    std::vector<uint8_t> fmt;
    // Bytes of one frame over all channels: 2 channels of 16 bits give 4, and at 22050 frames a
    // second 88200 bytes a second.
    uint16_t block = uint16_t(shape.channels * shape.bits / 8);
    wav_put_u16(fmt, shape.format_tag);
    wav_put_u16(fmt, shape.channels);
    wav_put_u32(fmt, shape.rate);
    wav_put_u32(fmt, shape.rate * block);
    wav_put_u16(fmt, block);
    wav_put_u16(fmt, shape.bits);
    if (shape.format_tag == 0xFFFE) {
        // The extension's length: 2 bytes of valid bits, 4 of speaker mask and 16 of GUID, which
        // bring the record to 40 bytes.
        wav_put_u16(fmt, 22);
        wav_put_u16(fmt, shape.valid_bits ? shape.valid_bits : shape.bits);
        wav_put_u32(fmt, shape.channels == 2 ? 0x3 : 0x4);  // front left and right, or centre
        // The media-subtype GUID: the plain tag, then the tail all of them share.
        wav_put_u32(fmt, shape.sub_format);
        for (uint8_t b : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            fmt.push_back(b);
        // Only ever lengthens: the default fmt_size of 16 leaves the 40 bytes whole.
        if (shape.fmt_size > fmt.size())
            fmt.resize(shape.fmt_size, 0);
    } else {
        fmt.resize(shape.fmt_size, 0);  // shorter cuts the record, longer pads it
        // The extra-size word counts what follows it, so a record of 20 bytes says 2.
        if (shape.fmt_size >= 18)
            fmt[16] = uint8_t(shape.fmt_size - 18);
    }
    std::vector<WavChunk> chunks = shape.before_fmt;
    chunks.push_back({"fmt ", fmt});
    chunks.insert(chunks.end(), shape.before_data.begin(), shape.before_data.end());
    chunks.push_back({"data", shape.pcm});
    chunks.insert(chunks.end(), shape.after_data.begin(), shape.after_data.end());
    return riff_bytes("WAVE", chunks);
}

long wav_chunk_header(const std::vector<uint8_t>& file, const char id[4])
{
    // The first chunk follows the 12 bytes of RIFF, size and form type.
    size_t at = 12;
    while (at + 8 <= file.size()) {
        if (std::memcmp(&file[at], id, 4) == 0)
            return long(at);
        uint32_t size = uint32_t(file[at + 4]) | uint32_t(file[at + 5]) << 8 | uint32_t(file[at + 6]) << 16 |
                        uint32_t(file[at + 7]) << 24;
        // Steps by the size the file states, so a size patched earlier changes where later chunks
        // are looked for.
        at += 8 + size;
    }
    return -1;
}

void wav_patch_u32(std::vector<uint8_t>& file, size_t offset, uint32_t value)
{
    // A byte past the end makes at() throw instead of growing the file.
    for (int i = 0; i < 4; i++)
        file.at(offset + size_t(i)) = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> wav_sine_pcm16(uint32_t frames, uint16_t channels, double freq, uint32_t rate,
                                    double amplitude)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(frames) * channels * 2);
    for (uint32_t i = 0; i < frames; i++) {
        // Full amplitude peaks at 32767 either way; above 1 the value would no longer fit 16 bits.
        int16_t v = int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * freq * i / rate)));
        for (uint16_t c = 0; c < channels; c++)
            wav_put_u16(out, uint16_t(v));
    }
    return out;
}

std::vector<uint8_t> wav_sine_pcm8(uint32_t frames, double freq, uint32_t rate, double amplitude)
{
    std::vector<uint8_t> out(frames);
    // 8-bit WAVE samples are unsigned with silence at 128, so full amplitude spans 1 to 255.
    for (uint32_t i = 0; i < frames; i++)
        out[i] = uint8_t(128 + std::lround(127.0 * amplitude * std::sin(2.0 * M_PI * freq * i / rate)));
    return out;
}

std::vector<uint8_t> wav_sine_samples(uint32_t frames, uint16_t channels, uint16_t bits, bool as_float, double freq,
                                      uint32_t rate, double amplitude)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(frames) * channels * bits / 8);
    for (uint32_t i = 0; i < frames; i++) {
        const double v = amplitude * std::sin(2.0 * M_PI * freq * i / rate);
        for (uint16_t c = 0; c < channels; c++) {
            if (as_float) {
                const float f = float(v);
                uint32_t u;
                std::memcpy(&u, &f, sizeof u);
                wav_put_u32(out, u);
                continue;
            }
            // The peak is the largest positive value of the width, 8388607 for 24 bits; -8388607
            // goes out as the bytes 01 00 80.
            const int64_t n = std::llround(v * double((int64_t(1) << (bits - 1)) - 1));
            for (int b = 0; b < bits / 8; b++)
                out.push_back(uint8_t(uint64_t(n) >> (8 * b)));
        }
    }
    return out;
}

std::vector<uint8_t> wav_level_pcm16(uint32_t frames, uint16_t channels, int16_t value)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(frames) * channels * 2);
    for (uint32_t i = 0; i < size_t(frames) * channels; i++)
        wav_put_u16(out, uint16_t(value));
    return out;
}

bool wav_write_file(const std::string& path, const WavSpec& shape)
{
    std::vector<uint8_t> bytes = wav_bytes(shape);
    return temp_write_file(path, bytes.data(), bytes.size());
}
