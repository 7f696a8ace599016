// The encoder's frames decode with libjpeg-turbo: two fields of half the
// height for interlaced frames, one image for half-size frames.
#include "board_test.h"

#include "board/sim/jpeg_trap.h"

namespace board_test {
namespace {

struct image {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t bytes = 0;  // of the frame this image took
};

// Decodes the image at data; false when libjpeg finds anything wrong, a
// warning too.
bool decode(const uint8_t* data, size_t size, image* out)
{
    jpeg_decompress_struct info;
    kdxsim::jpeg_trap trap;
    kdxsim::jpeg_trap_install(info, trap);
    if (setjmp(trap.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, (unsigned long)size);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)((j_common_ptr)&info, JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    out->width = info.output_width;
    out->height = info.output_height;
    out->bytes = size - info.src->bytes_in_buffer;
    jpeg_destroy_decompress(&info);
    return !trap.warned;
}

std::vector<image> decode_frame(const std::vector<uint8_t>& frame)
{
    std::vector<image> images;
    size_t pos = 0;
    while (pos < frame.size()) {
        image next;
        if (!decode(frame.data() + pos, frame.size() - pos, &next) || next.bytes == 0)
            return {};
        images.push_back(next);
        pos += next.bytes;
    }
    return images;
}

class CaptureDecodeTest : public BoardTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CaptureDecodeTest, FramesDecodeWhole)
{
    bool half_size = GetParam();
    encoder_session encoder(kdx_standard_pal, 96, 32, half_size);
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);
    for (uint32_t n = 0; n < 5; ++n) {
        std::vector<image> images = decode_frame(encoder.next().bytes);
        ASSERT_EQ(images.size(), half_size ? 1u : 2u) << "frame " << n;
        for (const image& field : images) {
            EXPECT_EQ(field.width, 96u);
            EXPECT_EQ(field.height, 32u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InterlacedAndHalfSize, CaptureDecodeTest, ::testing::Bool());

} // namespace
} // namespace board_test
