// One JPEG image decoded to RGB by the decoder the build has (libjpeg-turbo,
// or the Windows imaging component).
#pragma once

#include "board/sim/overlay_picture.h"

namespace kdxsim {

// data holds one whole image (SOI to EOI) with its Huffman tables; false when
// the decoder refuses it.
bool decode_image(const uint8_t* data, size_t size, rgb_picture* out);

} // namespace kdxsim
