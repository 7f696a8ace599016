#include "clipmaker/mjpeg_frame.h"

#include "clipmaker/frame_picture.h"
#include "clipmaker/jpeg_encoder.h"

#include <string>

namespace clipmaker {

namespace {

constexpr uint32_t max_side = 65535;   // a JPEG frame header holds 16-bit sizes
constexpr size_t field_size_at = 12;   // AVI1: polarity, a zero byte, then the sizes

std::vector<uint8_t> encode_field(const ycbcr422& picture, const frame_spec& params, int polarity)
{
    std::vector<uint8_t> avi1 = {'A', 'V', 'I', '1', uint8_t(polarity), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string text = "vaDiru frame " + std::to_string(params.number);
    std::vector<jpeg_segment> leading = {{0xE0, avi1}, {0xFE, {text.begin(), text.end()}}};
    std::vector<uint8_t> jpeg = encode_jpeg(picture, params.quality, leading);
    auto size = uint32_t(jpeg.size());
    for (size_t copy = 0; copy < 2; ++copy)
        for (size_t i = 0; i < 4; ++i)
            jpeg[field_size_at + 4 * copy + i] = uint8_t(size >> (24 - 8 * i));
    return jpeg;
}

int second_field_polarity(int first)
{
    if (first == 1 || first == 2)
        return 3 - first;
    return first;
}

} // namespace

std::vector<uint8_t> make_mjpeg_frame(const frame_spec& params)
{
    bool interlaced = params.polarity != 0;
    if (params.width < 1 || params.width > max_side || params.height < (interlaced ? 2u : 1u) ||
        params.height > max_side)
        return {};
    ycbcr422 picture = render_frame_picture(params.width, params.height, params.number);
    if (!interlaced)
        return encode_field(picture, params, 0);

    uint32_t first_rows = params.polarity == 2 ? 1 : 0;
    std::vector<uint8_t> frame = encode_field(field_rows(picture, first_rows), params, params.polarity);
    std::vector<uint8_t> second =
        encode_field(field_rows(picture, 1 - first_rows), params, second_field_polarity(params.polarity));
    frame.insert(frame.end(), second.begin(), second.end());
    return frame;
}

} // namespace clipmaker
