// The engine's arithmetic on its own: where the picture goes on the display
// and the read speed the information window shows.
#include "playback/cache_reader.h"
#include "playback/playback_thread.h"

#include <gtest/gtest.h>

namespace {

struct centre_case {
    const char* name;
    int32_t width, height, display_width, display_height;
    PicturePlace expected;
};

void PrintTo(const centre_case& c, std::ostream* out)
{
    *out << c.name;
}

const centre_case centre_cases[] = {
    {"InterlacedNarrowerThanThePalDisplay", 704, 576, 720, 576, {8, 0, 712, 288}},
    {"OneFieldHighOnNtsc", 352, 240, 720, 480, {184, 0, 536, 240}},
    {"SmallPictureInTheMiddle", 64, 48, 720, 576, {328, 120, 392, 168}},
    // Wider than the display: the picture starts left of the display, not
    // 4 GiB to its right.
    {"WiderThanTheDisplay", 768, 576, 720, 576, {-24, 0, 744, 288}},
};

class Centre : public ::testing::TestWithParam<centre_case> {};

TEST_P(Centre, PlacesThePictureInFieldLines)
{
    const centre_case& c = GetParam();
    const PicturePlace p = CentrePicture(c.width, c.height, c.display_width, c.display_height);
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.top, c.expected.top);
    EXPECT_EQ(p.right, c.expected.right);
    EXPECT_EQ(p.bottom, c.expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, Centre, ::testing::ValuesIn(centre_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ReadRate, ACacheSizedReadDoesNotOverflow)
{
    ReadRate rate{};
    CountRead(rate, 32u << 20, 500);
    EXPECT_EQ(dwLastReadRate.load(), 65536u);
    EXPECT_EQ(dwAvgReadRate.load(), 65536u);
}

TEST(ReadRate, ReadsTooQuickOrTooSlowToTimeAreNotCounted)
{
    ReadRate rate{};
    CountRead(rate, 1 << 20, 1);
    CountRead(rate, 1 << 20, 1000);
    EXPECT_EQ(rate.qwBytes, 0u);
    EXPECT_EQ(rate.qwMs, 0u);
}

// Past 5 s of reading the older half is dropped: the average follows the disk.
TEST(ReadRate, TheAverageCoversTheLastFiveToTenSeconds)
{
    ReadRate rate{};
    for (int i = 0; i < 11; ++i)
        CountRead(rate, 1024 * 500, 500); // 1000 KB/s
    EXPECT_EQ(dwAvgReadRate.load(), 1000u);
    for (int i = 0; i < 22; ++i)
        CountRead(rate, 4096 * 500, 500); // 4000 KB/s
    EXPECT_EQ(dwAvgReadRate.load(), 4000u);
    EXPECT_LE(rate.qwMs, 11000u);
}

} // namespace
