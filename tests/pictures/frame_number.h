// Reads back, from a screenshot, the frame number the clip maker draws into
// every frame: the seven-segment digits are found where the clip maker puts
// them, scaled from the frame onto the screenshot, and matched segment by
// segment.
#pragma once

#include "pictures/rgb_image.h"

#include <cstdint>
#include <optional>

namespace pictures_test {

// The number in a frame of frame_width x frame_height drawn, at any scale, on
// the black of the shot (nullopt when no digits are there).
std::optional<uint32_t> read_frame_number(const rgb_image& shot, uint32_t frame_width, uint32_t frame_height);

} // namespace pictures_test
