// A picture in YCbCr 4:2:2, the sampling Motion-JPEG capture boards use:
// full-width luma, chroma planes of half the width (rounded up) and full height.
#pragma once

#include <cstdint>
#include <vector>

namespace clipmaker {

struct ycbcr422 {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> y;  // width * height
    std::vector<uint8_t> cb; // chroma_width() * height
    std::vector<uint8_t> cr; // chroma_width() * height

    uint32_t chroma_width() const { return (width + 1) / 2; }
};

// An all-black picture of the given size.
ycbcr422 make_picture(uint32_t width, uint32_t height);

// The rows of one field: parity 0 takes rows 0, 2, 4 ..., parity 1 rows 1, 3, 5 ...
ycbcr422 field_rows(const ycbcr422& frame, uint32_t parity);

} // namespace clipmaker
