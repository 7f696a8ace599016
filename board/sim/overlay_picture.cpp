// The overlay's picture through libjpeg-turbo.
#include "board/sim/overlay_picture.h"
#include "board/sim/jpeg_trap.h"

#include <algorithm>

namespace kdxsim {
namespace {

constexpr size_t polarity_byte = 10;  // in the APP0 "AVI1" segment, counted from the image's first byte

// Decodes one image at data into *image (RGB); *rest is what follows it.
// Holds no C++ object between setjmp and the end, as libjpeg's errors leave
// by longjmp; image is the caller's.
bool decode_image(const uint8_t* data, size_t size, rgb_picture* image, size_t* rest)
{
    jpeg_trap trap{};
    jpeg_decompress_struct info;
    jpeg_trap_install(info, trap);
    if (setjmp(trap.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, (unsigned long)size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = info.output_width;
    image->height = info.output_height;
    image->rgb.resize(size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->rgb.data() + size_t(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    *rest = info.src->bytes_in_buffer;
    jpeg_destroy_decompress(&info);
    return true;
}

bool starts_image(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 0xFF && data[1] == 0xD8; }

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
    if (!starts_image(frame, size))
        return false;
    size_t rest = 0;
    if (!decode_image(frame, size, out, &rest))
        return false;
    const uint8_t* next = frame + (size - rest);
    if (!starts_image(next, rest))
        return true;
    rgb_picture second;
    size_t after = 0;
    if (!decode_image(next, rest, &second, &after) || second.width != out->width || second.height != out->height)
        return true;  // the first field alone
    rgb_picture first = std::move(*out);
    const bool first_is_odd = size > polarity_byte && frame[polarity_byte] == 2;
    weave(first, second, first_is_odd, out);
    return true;
}

} // namespace kdxsim
