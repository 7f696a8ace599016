// A screenshot: 3 bytes a pixel, rows top down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures_test {

struct rgb_image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* at(uint32_t x, uint32_t y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
    // (r + g + b) / 3 of one pixel.
    uint32_t level(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = at(x, y);
        return (uint32_t(p[0]) + p[1] + p[2]) / 3;
    }
};

} // namespace pictures_test
