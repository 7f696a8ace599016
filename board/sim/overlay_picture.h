// A frame the decoder showed, as the picture the overlay draws: its JPEG
// image, or the two field images of an interlaced frame woven back into one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdxsim {

struct rgb_picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top down
};

// False when the frame holds no picture this build can decode.
bool decode_picture(const uint8_t* frame, size_t size, rgb_picture* out);

} // namespace kdxsim
