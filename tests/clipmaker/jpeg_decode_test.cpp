// The encoder's output read back by an independent decoder (libjpeg-turbo):
// valid baseline 4:2:2 without a decoder warning, and the picture it decodes to
// is the rendered one, frame number included.

#include "board/sim/jpeg_trap.h"
#include "clipmaker/frame_picture.h"
#include "clipmaker/jpeg_encoder.h"
#include "clipmaker/mjpeg_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct decoded {
    bool ok = false;
    std::string error;
    int warnings = 0;
    int components = 0;
    int sampling[3][2] = {};
    clipmaker::ycbcr422 picture; // chroma taken from every second column
};

void copy_header(const jpeg_decompress_struct& cinfo, decoded& out)
{
    out.components = cinfo.num_components;
    for (int c = 0; c < 3 && c < cinfo.num_components; ++c) {
        out.sampling[c][0] = cinfo.comp_info[c].h_samp_factor;
        out.sampling[c][1] = cinfo.comp_info[c].v_samp_factor;
    }
    out.picture = clipmaker::make_picture(cinfo.output_width, cinfo.output_height);
}

void store_row(const std::vector<JSAMPLE>& row, uint32_t y, clipmaker::ycbcr422& p)
{
    for (uint32_t x = 0; x < p.width; ++x)
        p.y[size_t{y} * p.width + x] = row[3 * x];
    for (uint32_t x = 0; x < p.chroma_width(); ++x) {
        p.cb[size_t{y} * p.chroma_width() + x] = row[6 * x + 1];
        p.cr[size_t{y} * p.chroma_width() + x] = row[6 * x + 2];
    }
}

// Plain C data only between setjmp and longjmp; the C++ objects live in `out`.
void decode_into(const std::vector<uint8_t>& jpeg, decoded& out, jpeg_decompress_struct& cinfo,
                 kdxsim::jpeg_trap& trap, std::vector<JSAMPLE>& row)
{
    kdxsim::jpeg_trap_install(cinfo, trap);
    jpeg_create_decompress(&cinfo);
    if (setjmp(trap.back)) {
        out.error = trap.message;
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_YCbCr;  // the samples as coded, no colour conversion
    cinfo.do_fancy_upsampling = FALSE;  // chroma repeated, so columns 2x and 2x+1 match the plane
    jpeg_start_decompress(&cinfo);
    copy_header(cinfo, out);
    row.resize(size_t{cinfo.output_width} * 3 + 6);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        uint32_t y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows, 1);
        store_row(row, y, out.picture);
    }
    jpeg_finish_decompress(&cinfo);
    out.warnings = int(trap.manager.num_warnings);
    out.ok = true;
    jpeg_destroy_decompress(&cinfo);
}

decoded decode(const std::vector<uint8_t>& jpeg)
{
    decoded out;
    jpeg_decompress_struct cinfo{};
    kdxsim::jpeg_trap trap{};
    std::vector<JSAMPLE> row;
    decode_into(jpeg, out, cinfo, trap, row);
    return out;
}

double mean_abs_diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

void expect_valid_422(const decoded& d, uint32_t width, uint32_t height)
{
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.warnings, 0);
    EXPECT_EQ(d.components, 3);
    EXPECT_EQ(d.sampling[0][0], 2);
    EXPECT_EQ(d.sampling[0][1], 1);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(d.sampling[c][0], 1);
        EXPECT_EQ(d.sampling[c][1], 1);
    }
    EXPECT_EQ(d.picture.width, width);
    EXPECT_EQ(d.picture.height, height);
}

// Where two pictures differ clearly, the decoded one must be closer to `right`.
void expect_closer(const std::vector<uint8_t>& got, const std::vector<uint8_t>& right,
                   const std::vector<uint8_t>& wrong, const char* what)
{
    size_t telling = 0, matching = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::abs(int(right[i]) - int(wrong[i])) <= 100)
            continue;
        ++telling;
        matching += std::abs(int(got[i]) - int(right[i])) < std::abs(int(got[i]) - int(wrong[i]));
    }
    EXPECT_GT(telling, got.size() / 200) << what << ": the pictures must differ visibly";
    EXPECT_GE(matching, telling * 98 / 100) << what << ": " << matching << " of " << telling;
}

// Reads seven-segment digits back from the picture: a segment is lit when
// the luma at its centre is bright.
std::string read_number(const clipmaker::ycbcr422& p, const clipmaker::number_layout& l, size_t digits)
{
    static const std::pair<const char*, char> patterns[] = {
        {"abcdef", '0'}, {"bc", '1'},     {"abdeg", '2'}, {"abcdg", '3'},   {"bcfg", '4'},
        {"acdfg", '5'},  {"acdefg", '6'}, {"abc", '7'},   {"abcdefg", '8'}, {"abcdfg", '9'},
    };
    const uint32_t h = l.digit_height, w = h / 2, t = std::max<uint32_t>(1, h / 8);
    const uint32_t centres[7][2] = {{w / 2, t / 2},     {w - 1 - t / 2, h / 4}, {w - 1 - t / 2, 3 * h / 4},
                                    {w / 2, h - 1 - t / 2}, {t / 2, 3 * h / 4},  {t / 2, h / 4}, {w / 2, h / 2}};
    std::string text;
    for (size_t d = 0; d < digits; ++d) {
        uint32_t x0 = l.box.x + l.margin + uint32_t(d) * (w + l.margin), y0 = l.box.y + l.margin;
        std::string lit;
        for (int s = 0; s < 7; ++s)
            if (p.y[size_t{y0 + centres[s][1]} * p.width + x0 + centres[s][0]] > 128)
                lit += char('a' + s);
        char digit = '?';
        for (const auto& [segments, value] : patterns)
            if (lit == segments)
                digit = value;
        text += digit;
    }
    return text;
}

void expect_shows_number(const clipmaker::ycbcr422& got, uint32_t number)
{
    const std::string text = std::to_string(number);
    EXPECT_EQ(read_number(got, clipmaker::frame_number_layout(got.width, got.height, number), text.size()), text);
}

struct encode_case {
    uint32_t width;
    uint32_t height;
    int quality;
    double max_luma_error; // mean absolute, over the whole picture
    uint32_t number;
};

void PrintTo(const encode_case& c, std::ostream* os) { *os << c.width << "x" << c.height << " q" << c.quality; }

class JpegDecode : public ::testing::TestWithParam<encode_case> {};

TEST_P(JpegDecode, DecodesToTheRenderedPicture)
{
    const encode_case c = GetParam();
    clipmaker::ycbcr422 picture = clipmaker::render_frame_picture(c.width, c.height, c.number);
    decoded d = decode(clipmaker::encode_jpeg(picture, c.quality, {}));
    expect_valid_422(d, c.width, c.height);
    if (!d.ok)
        return;
    EXPECT_LT(mean_abs_diff(d.picture.y, picture.y), c.max_luma_error);
    // The chroma planes are smooth: they keep closer than the luma.
    const double max_chroma_error = std::max(2.0, c.max_luma_error / 3);
    EXPECT_LT(mean_abs_diff(d.picture.cb, picture.cb), max_chroma_error);
    EXPECT_LT(mean_abs_diff(d.picture.cr, picture.cr), max_chroma_error);
    expect_shows_number(d.picture, c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, JpegDecode,
    ::testing::Values(encode_case{720, 576, 75, 4.0, 1234567890},
                      encode_case{352, 288, 100, 1.0, 8},        // finest tables, largest coefficients
                      encode_case{100, 64, 50, 6.0, 47},         // partial MCUs at both edges
                      encode_case{64, 64, 95, 2.0, 9},
                      encode_case{360, 240, 10, 12.0, 3056}));   // coarse tables

TEST(JpegDecode, ProgressiveFrameDecodesWithItsSegments)
{
    decoded d = decode(clipmaker::make_mjpeg_frame({352, 288, 31, 0, 80}));
    expect_valid_422(d, 352, 288);
    if (d.ok)
        expect_shows_number(d.picture, 31);
}

uint32_t field_size(const std::vector<uint8_t>& frame)
{
    return uint32_t(frame[12]) << 24 | uint32_t(frame[13]) << 16 | uint32_t(frame[14]) << 8 | frame[15];
}

// Polarity 1 puts rows 0, 2, 4 ... in the first field, polarity 2 rows 1, 3, 5 ....
TEST(JpegDecode, InterlacedFieldsWeaveIntoTheRenderedFrame)
{
    for (int polarity : {1, 2}) {
        std::vector<uint8_t> frame = clipmaker::make_mjpeg_frame({352, 288, 59, polarity, 90});
        uint32_t split = field_size(frame);
        ASSERT_LT(split, frame.size());
        decoded first = decode({frame.begin(), frame.begin() + split});
        decoded second = decode({frame.begin() + split, frame.end()});
        expect_valid_422(first, 352, 144);
        expect_valid_422(second, 352, 144);
        if (!first.ok || !second.ok)
            return;
        const clipmaker::ycbcr422 frame_picture = clipmaker::render_frame_picture(352, 288, 59);
        const clipmaker::ycbcr422 even_rows = clipmaker::field_rows(frame_picture, 0);
        const clipmaker::ycbcr422 odd_rows = clipmaker::field_rows(frame_picture, 1);
        const bool even_first = polarity == 1;
        expect_closer(first.picture.y, (even_first ? even_rows : odd_rows).y, (even_first ? odd_rows : even_rows).y,
                      "first field");
        expect_closer(second.picture.y, (even_first ? odd_rows : even_rows).y, (even_first ? even_rows : odd_rows).y,
                      "second field");

        clipmaker::ycbcr422 woven = clipmaker::make_picture(352, 288);
        for (uint32_t y = 0; y < 288; ++y) {
            const decoded& field = (y % 2 == 0) == even_first ? first : second;
            std::copy_n(field.picture.y.begin() + ptrdiff_t(y / 2 * 352), 352, woven.y.begin() + ptrdiff_t(y * 352));
        }
        EXPECT_LT(mean_abs_diff(woven.y, frame_picture.y), 2.5) << "polarity " << polarity;
        expect_shows_number(woven, 59);
    }
}

} // namespace
