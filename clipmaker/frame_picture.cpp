#include "clipmaker/frame_picture.h"

#include <algorithm>

namespace clipmaker {

namespace {

uint32_t noise_band_rows(uint32_t height) { return height / 8; }

uint32_t mix(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

// A diagonal luma ramp (48..176) over a bluish tint.
void paint_background(ycbcr422& p)
{
    uint64_t span = uint64_t{p.width} + 2 * uint64_t{p.height};
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x)
            p.y[size_t{y} * p.width + x] = uint8_t(48 + (x + 2 * uint64_t{y}) * 128 / span);
        for (uint32_t x = 0; x < p.chroma_width(); ++x) {
            p.cb[size_t{y} * p.chroma_width() + x] = uint8_t(140 + x * 24 / p.chroma_width());
            p.cr[size_t{y} * p.chroma_width() + x] = uint8_t(120 - y * 16 / p.height);
        }
    }
}

// Luma noise (96..159) over a quarter to all of the width, chosen by the number.
void paint_noise_band(ycbcr422& p, uint32_t number)
{
    uint32_t rows = noise_band_rows(p.height);
    uint32_t band_width = std::min(p.width, uint32_t(uint64_t{p.width} * (4 + mix(number) % 13) / 16));
    for (uint32_t y = p.height - rows; y < p.height; ++y)
        for (uint32_t x = 0; x < band_width; ++x)
            p.y[size_t{y} * p.width + x] = uint8_t(96 + (mix(number * 0x9E3779B9u ^ (y << 16) ^ x) & 63));
}

// Rows alternate 235 / 16 over an eighth of the picture in each direction.
void paint_field_marker(ycbcr422& p)
{
    for (uint32_t y = p.height / 32; y < p.height / 32 + p.height / 8; ++y)
        for (uint32_t x = p.width / 32; x < p.width / 32 + p.width / 8; ++x)
            p.y[size_t{y} * p.width + x] = y % 2 == 0 ? 235 : 16;
}

} // namespace

number_layout frame_number_layout(uint32_t width, uint32_t height, uint32_t number)
{
    return layout_number(width, height, noise_band_rows(height), number);
}

ycbcr422 render_frame_picture(uint32_t width, uint32_t height, uint32_t number)
{
    ycbcr422 p = make_picture(width, height);
    paint_background(p);
    paint_noise_band(p, number);
    paint_field_marker(p);
    draw_number(p, frame_number_layout(width, height, number), number);
    return p;
}

} // namespace clipmaker
