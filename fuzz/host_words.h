// A big-endian table file as its reader gets it: a block of exactly the file's
// size, so that a read past its end shows, with its 16-bit words swapped to host
// order. Freed with std::free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

inline uint8_t* fuzz_host_words(const uint8_t* data, size_t size)
{
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    std::memcpy(image, data, size);
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint8_t b = image[i];
        image[i] = image[i + 1];
        image[i + 1] = b;
    }
    return image;
}
