// A small baseline JPEG encoder: YCbCr 4:2:2 (luma sampled 2x1, as Motion-JPEG
// capture boards store it), the standard quantisation tables scaled by quality,
// the standard Huffman tables. Written here rather than taken from a library
// because the Windows build has no JPEG library to link.
#pragma once

#include "clipmaker/picture.h"

#include <cstdint>
#include <vector>

namespace clipmaker {

// A marker segment written right after SOI: the marker's second byte (0xE0 for
// APP0, 0xFE for COM) and the payload that follows the length field.
struct jpeg_segment {
    uint8_t marker = 0;
    std::vector<uint8_t> payload;
};

// A complete image: SOI, the leading segments, DQT, SOF0, DHT, SOS, the
// entropy-coded data, EOI. quality is 1..100 (clamped). The picture must be at
// least 1x1 and at most 65535 in each direction.
std::vector<uint8_t> encode_jpeg(const ycbcr422& image, int quality,
                                 const std::vector<jpeg_segment>& leading);

} // namespace clipmaker
