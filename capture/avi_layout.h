// The byte layout of capture files: little-endian fields, FourCCs, and the
// padding that makes every written piece a whole number of sectors.
#pragma once

#include <cstdint>

inline constexpr uint32_t FourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

inline void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

inline uint32_t GetU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// A chunk of n data bytes: its pad byte when n is odd (RIFF word alignment),
// then a "JUNK" chunk of `padding` bytes (head included; 0 = none) so that
// the whole occupies a multiple of the sector size s. The padding chunk
// always has at least 4 bytes of data.
struct ChunkSpan {
    uint32_t padded_data; // n plus its pad byte
    uint32_t padding;
    uint32_t total;       // 8 + padded_data + padding
};

inline ChunkSpan ChunkPadding(uint32_t n, uint32_t s)
{
    const uint32_t data = n + (n & 1);
    const uint32_t t = data + 8;
    uint32_t p = 0;
    if (t % s != 0) {
        p = s - t % s;
        if (p < 12)
            p += s;
    }
    return {data, p, t + p};
}

// The index piece: "idx1", its length, the entries and a "QUIB" chunk that
// fills it up to a multiple of s. Returns the piece's length.
inline uint32_t IndexPieceLength(uint32_t index_bytes, uint32_t s)
{
    const uint32_t t = 8 + index_bytes;
    return t % s == 0 ? t : t + 2 * s - t % s;
}
