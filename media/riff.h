// RIFF vocabulary: FourCC codes as the little-endian 32-bit values they form
// in a file, the two chunk classes of an AVI index, and byte readers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "file records are read as little-endian memory");

constexpr uint32_t FourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Motion-JPEG video, in either spelling files use.
constexpr bool IsMotionJpeg(uint32_t compression)
{
    return compression == FourCC("MJPG") || compression == FourCC("mjpg");
}

// "0?d?": 00dc, 00db, 01dc, ...; the stream number is not checked.
constexpr bool IsVideoChunk(uint32_t id)
{
    return (id & 0x00FF00FFu) == 0x00640030u;
}

// "0?wb": 01wb, 00wb, ...
constexpr bool IsAudioChunk(uint32_t id)
{
    return (id & 0xFFFF00FFu) == 0x62770030u;
}

inline uint32_t U32At(const uint8_t* bytes, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

// An idx1 entry.
struct IndexEntry {
    uint32_t dwChunkId;
    uint32_t dwFlags;
    uint32_t dwOffset;
    uint32_t dwLength;
};
static_assert(sizeof(IndexEntry) == 16);
