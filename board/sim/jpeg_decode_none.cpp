// Builds without libjpeg-turbo: the full decode is not available; the
// structural check of jpeg_check.cpp still runs.
#include "board/sim/jpeg_check.h"

namespace kdxsim {

decode_result decode_frame(const uint8_t*, size_t) { return {decode_status::unavailable, "decode not available"}; }

} // namespace kdxsim
