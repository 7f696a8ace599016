// One Motion-JPEG frame as capture boards store it in an AVI chunk: SOI, an
// APP0 "AVI1" segment whose byte 10 (counted from the frame's first byte) is
// the field polarity, a COM segment "vaDiru frame N", the image, EOI. The
// picture shows the frame number in big digits.
//
// An interlaced frame is two such images back to back, each a field of half
// the height: the first field carries the given polarity, the second the other
// one (1 <-> 2). Polarity 1 puts the frame's rows 0, 2, 4 ... in the first
// field, polarity 2 rows 1, 3, 5 .... Bytes 12..15 and 16..19 of each field
// hold that field's size (big-endian; there is no padding, so both are equal).
#pragma once

#include <cstdint>
#include <vector>

namespace clipmaker {

struct frame_spec {
    uint32_t width;   // pixels, 1..65535
    uint32_t height;  // of the whole frame, 1..65535 (2.. when interlaced)
    uint32_t number;  // drawn in the picture and named in the COM segment
    int polarity;     // 0 progressive; 1 or 2 interlaced (first field's polarity).
                      // Other values make an interlaced frame whose first field
                      // carries the value unchanged (for files a reader must refuse).
    int quality;      // JPEG quality 1..100
};

// Empty when the size is outside the ranges above.
std::vector<uint8_t> make_mjpeg_frame(const frame_spec& params);

} // namespace clipmaker
