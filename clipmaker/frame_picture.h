// The picture of one clip frame: a still background, the frame number in big
// seven-segment digits, a noise band along the bottom whose width changes
// from frame to frame, so that compressed sizes vary as in a real capture, and
// in the top left corner a patch of alternating rows (even rows bright, odd
// rows dark) that shows which field is which.
#pragma once

#include "clipmaker/picture.h"
#include "clipmaker/seven_segment.h"

#include <cstdint>

namespace clipmaker {

ycbcr422 render_frame_picture(uint32_t width, uint32_t height, uint32_t number);

// Where render_frame_picture draws the number.
number_layout frame_number_layout(uint32_t width, uint32_t height, uint32_t number);

} // namespace clipmaker
