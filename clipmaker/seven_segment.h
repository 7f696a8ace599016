// Frame numbers drawn as seven-segment digits, big enough to read on a monitor.
#pragma once

#include "clipmaker/picture.h"

#include <cstdint>

namespace clipmaker {

constexpr uint8_t digit_ink = 235;  // luma of a lit segment
constexpr uint8_t digit_paper = 16; // luma of the box behind the digits

struct rect {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct number_layout {
    rect box;                  // the dark box holding the digits
    uint32_t digit_height = 0; // a digit cell is this tall and half as wide
    uint32_t margin = 0;       // between digits and around them
};

// Where the number goes in a picture of this size: centred horizontally and
// in the area above the bottom_reserved rows.
number_layout layout_number(uint32_t width, uint32_t height, uint32_t bottom_reserved, uint32_t number);

// Draws the decimal number, lit segments on the dark box, into the luma plane.
void draw_number(ycbcr422& picture, const number_layout& layout, uint32_t number);

} // namespace clipmaker
