// The size rules of a preparation at their bounds, the frame time and the
// choice of the video standard.
#include "board/records.h"
#include "playback/cache_sizes.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t MB = 1024 * 1024;
constexpr uint32_t KB = 1024;

CacheSizeInputs inputs(uint32_t cache, uint32_t block)
{
    return {cache, block, 0, 0, 1, 0, 8 * MB, 1500 * KB, 64 * KB, 256 * KB};
}

struct size_case {
    const char* name;
    CacheSizeInputs in;
    CacheSizes expected;
};

CacheSizeInputs with(CacheSizeInputs in, void (*change)(CacheSizeInputs&))
{
    change(in);
    return in;
}

class Sizes : public ::testing::TestWithParam<size_case> {};

TEST_P(Sizes, FollowTheirRules)
{
    const size_case& c = GetParam();
    const CacheSizes got = ComputeCacheSizes(c.in);
    EXPECT_EQ(got.dwAviCacheSize, c.expected.dwAviCacheSize);
    EXPECT_EQ(got.dwWavCacheSize, c.expected.dwWavCacheSize);
    EXPECT_EQ(got.dwAviBlockSize, c.expected.dwAviBlockSize);
    EXPECT_EQ(got.dwWavBlockSize, c.expected.dwWavBlockSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sizes,
    ::testing::Values(
        size_case{"SmallestCacheIsUsed", inputs(4194304, 65536), {4194304, 1500 * KB, 65536, 256 * KB}},
        size_case{"LargestCacheIsUsed", inputs(33554432, 65536), {33554432, 1500 * KB, 65536, 256 * KB}},
        size_case{"CacheBelowFallsBack", inputs(4194303, 65536), {8 * MB, 1500 * KB, 65536, 256 * KB}},
        size_case{"CacheAboveFallsBack", inputs(33554433, 65536), {8 * MB, 1500 * KB, 65536, 256 * KB}},
        size_case{"AllocateOnceIgnoresTheWish",
                  with(inputs(4194304, 65536), [](CacheSizeInputs& i) { i.bAllocateOnce = 1; }),
                  {8 * MB, 0, 65536, 256 * KB}},
        size_case{"AllocateOnceWithWavKeepsTheWavCache",
                  with(inputs(4194304, 65536),
                       [](CacheSizeInputs& i) {
                           i.bAllocateOnce = 1;
                           i.bAnyWav = 1;
                       }),
                  {8 * MB, 1500 * KB, 65536, 256 * KB}},
        size_case{"SmallestBlockIsUsed", inputs(0, 16384), {8 * MB, 1500 * KB, 16384, 256 * KB}},
        size_case{"LargestBlockIsUsed", inputs(0, 1048576), {8 * MB, 1500 * KB, 1048576, 256 * KB}},
        size_case{"BlockBelowFallsBack", inputs(0, 16383), {8 * MB, 1500 * KB, 64 * KB, 256 * KB}},
        size_case{"BlockAboveFallsBack", inputs(0, 1048577), {8 * MB, 1500 * KB, 64 * KB, 256 * KB}},
        size_case{"UnbufferedRoundsTheBlockDown",
                  with(inputs(0, 20000), [](CacheSizeInputs& i) { i.bUnbufferedRead = 1; }),
                  {8 * MB, 1500 * KB, 16384, 256 * KB}},
        size_case{"WavBlockIsClampedWithWavAudio",
                  with(inputs(0, 0),
                       [](CacheSizeInputs& i) {
                           i.bAnyWav = 1;
                           i.dwDefaultWavBlock = 1048576;
                       }),
                  {8 * MB, 1500 * KB, 64 * KB, 507904}},
        size_case{"WavBlockStaysWithoutAudio",
                  with(inputs(0, 0),
                       [](CacheSizeInputs& i) {
                           i.bAnyWav = 1;
                           i.bAudio = 0;
                           i.dwDefaultWavBlock = 1048576;
                       }),
                  {8 * MB, 1500 * KB, 64 * KB, 1048576}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FrameTime, FortyMillisecondsWithinTenMicroseconds)
{
    EXPECT_EQ(FrameTimeFor(39990), 40000u);
    EXPECT_EQ(FrameTimeFor(40010), 40000u);
    EXPECT_EQ(FrameTimeFor(40011), 33367u);
    EXPECT_EQ(FrameTimeFor(39989), 33367u);
    EXPECT_EQ(FrameTimeFor(33366), 33367u);
    EXPECT_EQ(FrameTimeFor(0), 33367u);
}

struct standard_case {
    const char* name;
    uint32_t usec, height;
    uint16_t current;
    StandardChange expected;
};

class Standard : public ::testing::TestWithParam<standard_case> {};

TEST_P(Standard, FollowsTheFirstClip)
{
    const standard_case& c = GetParam();
    EXPECT_EQ(ChooseVideoStandard(c.usec, c.height, c.current), c.expected);
    if (c.expected != StandardChange::keep) {
        EXPECT_TRUE(StandardMatters(c.usec, c.height));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Standard,
    ::testing::Values(standard_case{"ThirtyAt480BecomesNtsc", 33333, 480, kdx_standard_pal, StandardChange::to_ntsc},
                      standard_case{"ThirtyOnNtscStays", 33333, 480, kdx_standard_ntsc, StandardChange::keep},
                      standard_case{"TwentyFiveAt576LeavesNtsc", 40000, 576, kdx_standard_ntsc, StandardChange::to_pal},
                      standard_case{"TwentyFiveOnPalStays", 40000, 576, kdx_standard_pal, StandardChange::keep},
                      standard_case{"ExactlyTwentySevenStays", 37000, 576, kdx_standard_ntsc, StandardChange::keep},
                      standard_case{"ThirtyAbove480Stays", 33333, 576, kdx_standard_pal, StandardChange::keep},
                      standard_case{"TwentyFiveAt480Stays", 40000, 480, kdx_standard_ntsc, StandardChange::keep},
                      standard_case{"NoFrameTimeStays", 0, 576, kdx_standard_ntsc, StandardChange::keep}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
