// Numbers in byte images: the save slot and the options block store theirs
// big-endian, positions as whole numbers cut to 16 bits.
#pragma once
#include <cstdint>

inline uint16_t be16_get(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

inline uint32_t be32_get(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void be16_put(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

inline void be32_put(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// A float as a whole number (truncated) cut to 16 bits; values past the 32-bit
// range saturate first instead of being undefined.
inline uint16_t whole16(float v)
{
    if (!(v > -2147483648.0f))
        return 0;  // INT32_MIN, and NaN
    if (v >= 2147483648.0f)
        return 0xFFFF;  // INT32_MAX
    return uint16_t(int32_t(v));
}
