// The "AVI1" frame form: where the APP0 segment, the polarity byte, the field
// sizes and the COM segment lie, for progressive and interlaced frames.

#include "clipmaker/mjpeg_frame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Checks one field image starting at `at`; returns its size from the AVI1 segment.
uint32_t expect_field(const std::vector<uint8_t>& f, size_t at, int polarity, uint32_t number)
{
    EXPECT_EQ(f[at + 0], 0xFF);
    EXPECT_EQ(f[at + 1], 0xD8) << "SOI";
    EXPECT_EQ(f[at + 2], 0xFF);
    EXPECT_EQ(f[at + 3], 0xE0) << "APP0 right after SOI";
    EXPECT_EQ(f[at + 4] << 8 | f[at + 5], 16) << "APP0 length";
    EXPECT_EQ(std::string(f.begin() + ptrdiff_t(at) + 6, f.begin() + ptrdiff_t(at) + 10), "AVI1");
    EXPECT_EQ(int8_t(f[at + 10]), polarity) << "polarity at byte 10";
    EXPECT_EQ(f[at + 11], 0);
    uint32_t size = be32(f, at + 12);
    EXPECT_EQ(be32(f, at + 16), size) << "no padding";

    const std::string text = "vaDiru frame " + std::to_string(number);
    EXPECT_EQ(f[at + 20], 0xFF);
    EXPECT_EQ(f[at + 21], 0xFE) << "COM after APP0";
    EXPECT_EQ(size_t(f[at + 22] << 8 | f[at + 23]), text.size() + 2);
    EXPECT_EQ(std::string(f.begin() + ptrdiff_t(at) + 24, f.begin() + ptrdiff_t(at + 24 + text.size())), text);

    EXPECT_LE(at + size, f.size());
    EXPECT_EQ(f[at + size - 2], 0xFF);
    EXPECT_EQ(f[at + size - 1], 0xD9) << "EOI ends the field";
    return size;
}

TEST(MjpegFrame, ProgressiveFrameIsOneImageInTheAvi1Form)
{
    for (uint32_t number : {0u, 7u, 123456u}) {
        std::vector<uint8_t> f = clipmaker::make_mjpeg_frame({352, 288, number, 0, 75});
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(expect_field(f, 0, 0, number), f.size()) << "number " << number;
    }
}

struct interlaced_case {
    int polarity;
    int second_polarity;
};

void PrintTo(const interlaced_case& c, std::ostream* os) { *os << "polarity " << c.polarity; }

class MjpegInterlaced : public ::testing::TestWithParam<interlaced_case> {};

TEST_P(MjpegInterlaced, FrameIsTwoFieldImagesWithTheirPolarities)
{
    const interlaced_case c = GetParam();
    std::vector<uint8_t> f = clipmaker::make_mjpeg_frame({720, 576, 42, c.polarity, 60});
    ASSERT_FALSE(f.empty());
    uint32_t first = expect_field(f, 0, c.polarity, 42);
    ASSERT_LT(first, f.size());
    uint32_t second = expect_field(f, first, c.second_polarity, 42);
    EXPECT_EQ(first + second, f.size());
}

INSTANTIATE_TEST_SUITE_P(Polarities, MjpegInterlaced,
                         ::testing::Values(interlaced_case{1, 2}, interlaced_case{2, 1},
                                           // Out-of-range values pass through, for files a reader must refuse.
                                           interlaced_case{3, 3}, interlaced_case{-1, -1}));

TEST(MjpegFrame, SizesVaryFromFrameToFrameLikeACapture)
{
    std::set<size_t> sizes;
    for (uint32_t n = 0; n < 10; ++n)
        sizes.insert(clipmaker::make_mjpeg_frame({320, 240, n, 0, 75}).size());
    EXPECT_GE(sizes.size(), 8u);
    EXPECT_GT(*sizes.rbegin(), *sizes.begin() * 11 / 10) << "spread of at least 10 %";
}

TEST(MjpegFrame, SizesOutsideTheJpegLimitsGiveNoFrame)
{
    const clipmaker::frame_spec bad[] = {
        {0, 288, 1, 0, 75}, {352, 0, 1, 0, 75}, {65536, 16, 1, 0, 75}, {16, 65536, 1, 0, 75},
        {352, 1, 1, 1, 75}, // a field needs at least one row
    };
    for (const clipmaker::frame_spec& s : bad)
        EXPECT_TRUE(clipmaker::make_mjpeg_frame(s).empty()) << s.width << "x" << s.height;
}

} // namespace
