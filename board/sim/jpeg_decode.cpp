// Full decode with libjpeg-turbo (builds that have it).
#include "board/sim/jpeg_check.h"
#include "board/sim/jpeg_trap.h"

namespace kdxsim {
namespace {

// Decodes one image from data; its bytes are consumed from *rest.
// Holds no C++ object, as libjpeg's errors leave by longjmp.
bool decode_image(const uint8_t* data, size_t size, size_t* rest, jpeg_trap* trap)
{
    jpeg_decompress_struct info;
    jpeg_trap_install(info, *trap);
    if (setjmp(trap->back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, (unsigned long)size);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)((j_common_ptr)&info, JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height && !trap->warned)
        jpeg_read_scanlines(&info, row, 1);
    if (!trap->warned)
        jpeg_finish_decompress(&info);
    *rest = info.src->bytes_in_buffer;
    jpeg_destroy_decompress(&info);
    return !trap->warned;
}

} // namespace

decode_result decode_frame(const uint8_t* frame, size_t size)
{
    size_t end = unpadded_size(frame, size);
    size_t pos = 0;
    jpeg_trap trap{};
    while (pos < end) {
        size_t rest = 0;
        if (!decode_image(frame + pos, end - pos, &rest, &trap))
            return {decode_status::failed, std::string("image at byte ") + std::to_string(pos) + ": " + trap.message};
        if (rest >= end - pos)
            return {decode_status::failed, "image at byte " + std::to_string(pos) + " consumed nothing"};
        pos = end - rest;
    }
    return {decode_status::ok, {}};
}

} // namespace kdxsim
