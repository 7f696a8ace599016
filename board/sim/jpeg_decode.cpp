// Full decode with libjpeg-turbo (builds that have it).
#include "board/sim/jpeg_check.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kdxsim {
namespace {

// libjpeg reports through these: an error jumps back, a warning (corrupt
// data that libjpeg would paper over) counts as a failure too.
struct error_trap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    bool warned;
    char message[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr info)
{
    auto* trap = reinterpret_cast<error_trap*>(info->err);
    info->err->format_message(info, trap->message);
    std::longjmp(trap->back, 1);
}

void on_message(j_common_ptr info, int level)
{
    auto* trap = reinterpret_cast<error_trap*>(info->err);
    if (level < 0 && !trap->warned) {
        trap->warned = true;
        info->err->format_message(info, trap->message);
    }
}

// Decodes one image from data; its bytes are consumed from *rest.
// Holds no C++ object, as libjpeg's errors leave by longjmp.
bool decode_image(const uint8_t* data, size_t size, size_t* rest, error_trap* trap)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&trap->manager);
    trap->manager.error_exit = on_error;
    trap->manager.emit_message = on_message;
    trap->warned = false;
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
    error_trap trap{};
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
