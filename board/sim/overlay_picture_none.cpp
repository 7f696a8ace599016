// Builds without libjpeg-turbo: the overlay has no picture to draw.
#include "board/sim/overlay_picture.h"

namespace kdxsim {

bool decode_picture(const uint8_t*, size_t, rgb_picture*) { return false; }

} // namespace kdxsim
