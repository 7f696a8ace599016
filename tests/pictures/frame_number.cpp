#include "pictures/frame_number.h"

#include "clipmaker/frame_picture.h"

#include <algorithm>
#include <string>

namespace pictures_test {
namespace {

constexpr uint8_t digit_segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr uint32_t lit = 150;   // lit segments are drawn at luma 235
constexpr uint32_t dark = 45;   // the box behind them at 16, the background from 48 up

constexpr uint32_t picture_level = 24;  // the clip's background is never darker

// Frame coordinates onto the part of the shot the picture covers.
struct scaler {
    const rgb_image& shot;
    uint32_t left, top, width, height;  // of the picture in the shot
    uint32_t frame_width;
    uint32_t frame_height;

    uint32_t level(uint32_t x, uint32_t y) const
    {
        const uint32_t sx = std::min(width - 1, uint32_t(uint64_t(x) * width / frame_width));
        const uint32_t sy = std::min(height - 1, uint32_t(uint64_t(y) * height / frame_height));
        return shot.level(left + sx, top + sy);
    }
};

// The bounding box of what is not black: the picture on the black window.
bool find_picture(const rgb_image& shot, scaler* s)
{
    uint32_t x0 = shot.width, y0 = shot.height, x1 = 0, y1 = 0;
    for (uint32_t y = 0; y < shot.height; ++y)
        for (uint32_t x = 0; x < shot.width; ++x)
            if (shot.level(x, y) > picture_level) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0 || y1 <= y0)
        return false;
    s->left = x0;
    s->top = y0;
    s->width = x1 - x0;
    s->height = y1 - y0;
    return true;
}

// The digit whose cell starts at (x, y), h tall, or -1.
int read_digit(const scaler& s, uint32_t x, uint32_t y, uint32_t h)
{
    const uint32_t w = h / 2;
    const uint32_t t = std::max<uint32_t>(1, h / 8);
    const uint32_t mid = h / 2;
    const uint32_t centres[7][2] = {{w / 2, t / 2},           {w - t / 2 - 1, mid / 2}, {w - t / 2 - 1, mid + mid / 2},
                                    {w / 2, h - t / 2 - 1},   {t / 2, mid + mid / 2},   {t / 2, mid / 2},
                                    {w / 2, mid}};
    uint8_t bits = 0;
    for (int seg = 0; seg < 7; ++seg) {
        const uint32_t v = s.level(x + centres[seg][0], y + centres[seg][1]);
        if (v >= lit)
            bits |= uint8_t(1u << seg);
        else if (v > dark)
            return -1;
    }
    for (int d = 0; d < 10; ++d)
        if (digit_segments[d] == bits)
            return d;
    return -1;
}

std::optional<uint32_t> read_with_digits(const scaler& s, uint32_t digits)
{
    uint32_t smallest = 1;
    for (uint32_t i = 1; i < digits; ++i)
        smallest *= 10;
    const clipmaker::number_layout l = clipmaker::frame_number_layout(s.frame_width, s.frame_height, smallest);
    // The box is dark inside its margins and ends where the background begins:
    // the box of too few digits lies inside the real one, of too many around it.
    const uint32_t centre_y = l.box.y + l.box.height / 2;
    const uint32_t top_y = l.box.y + l.margin / 2;
    const uint32_t right = l.box.x + l.box.width;
    for (uint32_t y : {centre_y, top_y})
        if (s.level(l.box.x + l.margin / 2, y) > dark || s.level(right - l.margin / 2 - 1, y) > dark)
            return std::nullopt;
    if ((l.box.x >= 3 && s.level(l.box.x - 3, top_y) <= dark) ||
        (right + 3 < s.frame_width && s.level(right + 2, top_y) <= dark))
        return std::nullopt;
    std::string text;
    uint32_t x = l.box.x + l.margin;
    for (uint32_t i = 0; i < digits; ++i) {
        const int d = read_digit(s, x, l.box.y + l.margin, l.digit_height);
        if (d < 0 || (i == 0 && d == 0 && digits > 1))
            return std::nullopt;
        text.push_back(char('0' + d));
        x += l.digit_height / 2 + l.margin;
    }
    return uint32_t(std::stoul(text));
}

} // namespace

std::optional<uint32_t> read_frame_number(const rgb_image& shot, uint32_t frame_width, uint32_t frame_height)
{
    scaler s{shot, 0, 0, 0, 0, frame_width, frame_height};
    if (!find_picture(shot, &s))
        return std::nullopt;
    for (uint32_t digits = 1; digits <= 5; ++digits)
        if (auto number = read_with_digits(s, digits))
            return number;
    return std::nullopt;
}

} // namespace pictures_test
