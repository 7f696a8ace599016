// What the card demands of a frame before it shows it, and the optional full
// decode (KDXSIM_DECODE=1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kdxsim {

// The largest frame the card takes: its encoder's largest frame.
inline constexpr uint32_t card_frame_limit = 261120;

// Why the frame is not a JPEG picture the card can show, or empty. SOI must
// come first and EOI last; zero bytes after the EOI are allowed, as AVI
// writers pad chunks with them.
std::string check_frame(const uint8_t* frame, size_t size);

// The frame without its trailing zero padding.
size_t unpadded_size(const uint8_t* frame, size_t size);

enum class decode_status { ok, failed, unavailable };

struct decode_result {
    decode_status status;
    std::string why;
};

// Decodes every image of the frame (two, one per field, in interlaced frames).
decode_result decode_frame(const uint8_t* frame, size_t size);

} // namespace kdxsim
