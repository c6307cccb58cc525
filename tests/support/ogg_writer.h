// Ogg Vorbis tracks for fixtures, encoded at test time with libvorbisenc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interleaved 16-bit samples (frames x channels) as an Ogg Vorbis file. The decoder
// gives back exactly that many frames (the values only approximately).
bool ogg_write_memory(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples,
                      std::vector<uint8_t>& out);
bool ogg_write_file(const std::string& path, uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);

// frames of a sine at freq Hz, amplitude 0..1, the same on every channel.
std::vector<int16_t> ogg_sine(uint32_t frames, uint16_t channels, double freq, uint32_t rate, double amplitude);
