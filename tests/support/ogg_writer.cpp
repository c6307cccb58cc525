/*
 * Encodes interleaved 16-bit samples as an Ogg Vorbis stream in memory: the three header packets
 * first, then the audio in steps of 1024 frames, the encoder drained into pages after each step.
 * The file variant encodes into a buffer and writes it only when encoding succeeded. The sine
 * generator returns samples in the same interleaved layout.
 */
#include "support/ogg_writer.h"

#include <cmath>

#include <vorbis/vorbisenc.h>

#include "support/temp_dirs.h"

// The page only points into the stream's own buffers, which later calls on the stream may
// overwrite, so its bytes are copied at once.
static void ogg_append_page(const ogg_page& page, std::vector<uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Moves every finished packet of the encoder into the stream and the stream into
// pages in out: a page for every step of samples, so that even a short track has
// several pages (a damaged one then costs only its own stretch).
static void ogg_drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream,
                      std::vector<uint8_t>& out)
{
    ogg_packet packet;
    ogg_page page;
    // The encoder holds samples back until it has a whole block, so a drain may yield no packet.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                ogg_append_page(page, out);
        }
    }
    while (ogg_stream_flush(&stream, &page))
        ogg_append_page(page, out);
}

// Returns false with out empty for zero channels, a sample count that is no multiple of channels,
// or a format the encoder refuses.
bool ogg_write_memory(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples,
                      std::vector<uint8_t>& out)
{
    out.clear();
    if (channels == 0 || samples.size() % channels != 0)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, long(rate), 0.1f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    // Vorbis wants the audio to begin on a fresh page, so the headers are flushed out first.
    while (ogg_stream_flush(&stream, &page))
        ogg_append_page(page, out);

    const size_t frames = samples.size() / channels;
    const size_t step = 1024;
    for (size_t at = 0; at < frames; at += step) {
        // The last step takes what is left: 2500 frames go in as 1024, 1024 and 452.
        size_t n = frames - at < step ? frames - at : step;
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        // The encoder wants one float array per channel, so the samples are split up and scaled:
        // -32768 becomes -1.0 and 16384 becomes 0.5.
        for (size_t i = 0; i < n; i++)
            for (uint16_t c = 0; c < channels; c++)
                buffer[c][i] = float(samples[(at + i) * channels + c]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, int(n));
        ogg_drain(dsp, block, stream, out);
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    // Without this last drain the samples still held back would be lost.
    ogg_drain(dsp, block, stream, out);

    // Cleared in reverse order of setup, since the block refers to dsp and dsp to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool ogg_write_file(const std::string& path, uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    return ogg_write_memory(channels, rate, samples, bytes) && temp_write_file(path, bytes.data(), bytes.size());
}

std::vector<int16_t> ogg_sine(uint32_t frames, uint16_t channels, double freq, uint32_t rate, double amplitude)
{
    std::vector<int16_t> out;
    out.reserve(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; i++) {
        // At 1000 Hz and a rate of 8000, i = 2 is the crest: amplitude 1 gives 32767. A larger
        // amplitude would leave the 16-bit range.
        int16_t v = int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * freq * i / rate)));
        for (uint16_t c = 0; c < channels; c++)
            out.push_back(v);
    }
    return out;
}
