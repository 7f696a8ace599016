#include "board/sim/jpeg_check.h"

namespace kdxsim {

size_t unpadded_size(const uint8_t* frame, size_t size)
{
    while (size > 0 && frame[size - 1] == 0)
        --size;
    return size;
}

std::string check_frame(const uint8_t* frame, size_t size)
{
    if (size > card_frame_limit)
        return "frame of " + std::to_string(size) + " bytes is above the card's limit of " +
               std::to_string(card_frame_limit);
    if (size < 4 || frame[0] != 0xFF || frame[1] != 0xD8)
        return "frame does not start with SOI";
    size_t end = unpadded_size(frame, size);
    if (end < 4 || frame[end - 2] != 0xFF || frame[end - 1] != 0xD9)
        return "frame does not end with EOI";
    return {};
}

} // namespace kdxsim
