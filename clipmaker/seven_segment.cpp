#include "clipmaker/seven_segment.h"

#include <algorithm>
#include <string>

namespace clipmaker {

namespace {

// Segment bits a..g (bit 0 = a, the top bar; then clockwise; g the middle bar).
constexpr uint8_t digit_segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// n cells of h/2, n-1 gaps and 2 margins of h/6 fit in 9/10 of the width;
// the digits take at most 2/5 of the area's height.
uint32_t digit_height_for(uint32_t width, uint32_t area_height, uint32_t digits)
{
    auto by_width = uint32_t(uint64_t{width} * 27 / (5 * (4 * uint64_t{digits} + 1)));
    return std::max<uint32_t>(6, std::min(area_height * 2 / 5, by_width));
}

void fill(ycbcr422& p, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, uint8_t luma)
{
    uint32_t x1 = std::min(p.width, x0 + w);
    uint32_t y1 = std::min(p.height, y0 + h);
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            p.y[size_t{y} * p.width + x] = luma;
}

void draw_digit(ycbcr422& p, uint32_t x, uint32_t y, uint32_t h, int digit)
{
    uint32_t w = h / 2;
    uint32_t t = std::max<uint32_t>(1, h / 8);
    uint32_t mid = h / 2;
    struct bar {
        uint32_t x, y, w, h;
    };
    const bar bars[7] = {
        {0, 0, w, t},             // a
        {w - t, 0, t, mid},       // b
        {w - t, mid, t, h - mid}, // c
        {0, h - t, w, t},         // d
        {0, mid, t, h - mid},     // e
        {0, 0, t, mid},           // f
        {0, mid - t / 2, w, t},   // g
    };
    for (int s = 0; s < 7; ++s)
        if (digit_segments[digit] & (1u << s))
            fill(p, x + bars[s].x, y + bars[s].y, bars[s].w, bars[s].h, digit_ink);
}

} // namespace

number_layout layout_number(uint32_t width, uint32_t height, uint32_t bottom_reserved, uint32_t number)
{
    auto digits = uint32_t(std::to_string(number).size());
    uint32_t area = height - std::min(height, bottom_reserved);
    number_layout l;
    l.digit_height = digit_height_for(width, area, digits);
    l.margin = l.digit_height / 6;
    l.box.width = std::min(width, digits * (l.digit_height / 2) + (digits + 1) * l.margin);
    l.box.height = std::min(height, l.digit_height + 2 * l.margin);
    l.box.x = (width - l.box.width) / 2;
    l.box.y = (std::max(area, l.box.height) - l.box.height) / 2;
    return l;
}

void draw_number(ycbcr422& picture, const number_layout& layout, uint32_t number)
{
    const rect& box = layout.box;
    fill(picture, box.x, box.y, box.width, box.height, digit_paper);
    uint32_t x = box.x + layout.margin;
    for (char c : std::to_string(number)) {
        draw_digit(picture, x, box.y + layout.margin, layout.digit_height, c - '0');
        x += layout.digit_height / 2 + layout.margin;
    }
}

} // namespace clipmaker
