// A frame as the picture the overlay draws: its images found by their
// markers, each decoded by the build's decoder, the fields woven together.
#include "board/sim/overlay_picture.h"
#include "board/sim/overlay_image.h"
#include "board/sim/overlay_markers.h"

#include <algorithm>

namespace kdxsim {
namespace {

constexpr size_t polarity_byte = 10;  // in the APP0 "AVI1" segment, counted from the image's first byte

// The image, with the standard Huffman tables when it carries none.
bool decode_whole_image(const uint8_t* data, size_t size, rgb_picture* out)
{
    if (has_huffman_tables(data, size))
        return decode_image(data, size, out);
    const std::vector<uint8_t> completed = with_standard_huffman_tables(data, size);
    return decode_image(completed.data(), completed.size(), out);
}

// Field 1 of polarity 1 holds the frame's rows 0, 2, 4 ...; of polarity 2
// rows 1, 3, 5 ....
void weave(const rgb_picture& first, const rgb_picture& second, bool first_is_odd, rgb_picture* out)
{
    const size_t row = size_t(first.width) * 3;
    out->width = first.width;
    out->height = first.height * 2;
    out->rgb.resize(row * out->height);
    for (uint32_t y = 0; y < first.height; ++y) {
        const size_t even = size_t(2 * y) * row;
        const size_t odd = even + row;
        std::copy_n(first.rgb.data() + y * row, row, out->rgb.data() + (first_is_odd ? odd : even));
        std::copy_n(second.rgb.data() + y * row, row, out->rgb.data() + (first_is_odd ? even : odd));
    }
}

} // namespace

bool decode_picture(const uint8_t* frame, size_t size, rgb_picture* out)
{
    const size_t first_length = image_length(frame, size);
    if (first_length == 0 || !decode_whole_image(frame, first_length, out))
        return false;
    const uint8_t* next = frame + first_length;
    const size_t second_length = image_length(next, size - first_length);
    if (second_length == 0)
        return true;
    rgb_picture second;
    if (!decode_whole_image(next, second_length, &second) || second.width != out->width ||
        second.height != out->height)
        return true;  // the first field alone
    rgb_picture first = std::move(*out);
    const bool first_is_odd = size > polarity_byte && frame[polarity_byte] == 2;
    weave(first, second, first_is_odd, out);
    return true;
}

} // namespace kdxsim
