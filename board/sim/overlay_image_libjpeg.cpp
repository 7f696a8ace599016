// The overlay's images through libjpeg-turbo.
#include "board/sim/jpeg_trap.h"
#include "board/sim/overlay_image.h"

namespace kdxsim {

// Holds no C++ object between setjmp and the end, as libjpeg's errors leave
// by longjmp; out is the caller's.
bool decode_image(const uint8_t* data, size_t size, rgb_picture* out)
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
    out->width = info.output_width;
    out->height = info.output_height;
    out->rgb.resize(size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgb.data() + size_t(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace kdxsim
