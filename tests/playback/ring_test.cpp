// The cache-ring arithmetic, case by case.
#include "playback/ring.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t C = 64 * 4096;

struct offset_case {
    const char* name;
    RingPlace place;
    uint32_t x;
    uint32_t offset;
};

class RingOffset : public ::testing::TestWithParam<offset_case> {};

TEST_P(RingOffset, PutsAFileByteWhereTheInvariantSays)
{
    const offset_case& c = GetParam();
    EXPECT_EQ(RingOffsetOf(c.place, c.x, C), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, RingOffset,
                         ::testing::Values(offset_case{"AtTheStart", {8192, 0}, 8192, 0},
                                           offset_case{"Inside", {8192, 4096}, 9000, 4904},
                                           offset_case{"WrapsPastTheEnd", {0, C - 100}, 300, 200},
                                           offset_case{"ExactlyAtTheEnd", {0, C - 100}, 100, 0},
                                           offset_case{"FarFilePositions", {0xFFF00000u, 4096}, 0xFFF00010u, 4112}),
                         [](const auto& test) { return std::string(test.param.name); });

struct free_case {
    const char* name;
    uint32_t play, write;
    bool full;
    RingFree expected;
};

class RingFreeSpace : public ::testing::TestWithParam<free_case> {};

TEST_P(RingFreeSpace, RunsFromTheWriterToTheReader)
{
    const free_case& c = GetParam();
    const RingFree got = RingFreeRun(c.play, c.write, C, c.full);
    EXPECT_EQ(got.dwBytes, c.expected.dwBytes);
    EXPECT_EQ(got.dwFill, c.expected.dwFill);
    EXPECT_EQ(got.bWraps, c.expected.bWraps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RingFreeSpace,
    ::testing::Values(free_case{"WriterAheadRunsToTheEndAndWraps", 4096, 65536, false, {C - 65536, 61440, true}},
                      free_case{"WriterBehindRunsToTheReader", 65536, 4096, false, {61440, C - 61440, false}},
                      free_case{"EmptyAtZeroIsTheWholeRing", 0, 0, false, {C, 0, false}},
                      free_case{"EmptyElsewhereRunsToTheEnd", 8192, 8192, false, {C - 8192, 0, true}},
                      free_case{"FullHasNoRoom", 8192, 8192, true, {0, C, false}},
                      free_case{"OneByteFree", 4096, 4095, false, {1, C - 1, false}}),
    [](const auto& test) { return std::string(test.param.name); });

struct start_case {
    const char* name;
    uint32_t x, start;
};

class RingStart : public ::testing::TestWithParam<start_case> {};

TEST_P(RingStart, FirstReadStartsOnABlockBelowTheNeededByte)
{
    EXPECT_EQ(RingReadStart(GetParam().x), GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(Cases, RingStart,
                         ::testing::Values(start_case{"Small", 3000, 0}, start_case{"Exactly4096", 4096, 0},
                                           start_case{"Above", 5000, 4096}, start_case{"OnABoundary", 8192, 4096},
                                           start_case{"Zero", 0, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(RingEntries, NextEntryStartsOnA4096BoundaryBehindThePrevious)
{
    EXPECT_EQ(RingNextEntryStart(10000, C), 12288u);  // 14096 down to 12288
    EXPECT_EQ(RingNextEntryStart(8191, C), 8192u);   // 12287 down to 8192
    EXPECT_EQ(RingNextEntryStart(8192, C), 12288u);
    EXPECT_EQ(RingNextEntryStart(C - 1, C), 0u);      // wraps to 4095, down to 0
    EXPECT_EQ(RingNextEntryStart(C - 4096, C), 0u);
    EXPECT_EQ(RingLastOffs(C - 4096, 1000, 9192, C), 4096u);
    EXPECT_EQ(RingAdvance(C - 10, 10, C), 0u);
    EXPECT_EQ(RingAdvance(0xFFFFFFF0u % C, 0xFFFFFFF0u, C), uint32_t((uint64_t(0xFFFFFFF0u % C) + 0xFFFFFFF0u) % C));
}

struct align_case {
    const char* name;
    uintptr_t start;
    uint32_t size;
    AlignedRegion expected;
};

class RingAlign : public ::testing::TestWithParam<align_case> {};

TEST_P(RingAlign, MovesUpAndShrinksToWholeBlocks)
{
    const align_case& c = GetParam();
    const AlignedRegion got = RingAlignRegion(c.start, c.size);
    EXPECT_EQ(got.pStart, c.expected.pStart);
    EXPECT_EQ(got.dwSize, c.expected.dwSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, RingAlign,
                         ::testing::Values(align_case{"Aligned", 0x10000, 8192, {0x10000, 8192}},
                                           align_case{"Unaligned", 0x10010, 8192 + 4096, {0x11000, 8192}},
                                           align_case{"OddSize", 0x10000, 8192 + 100, {0x10000, 8192}},
                                           align_case{"NothingWholeLeft", 0x10010, 4000, {0x11000, 0}}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
