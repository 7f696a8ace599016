// PageBuffer: aligned as asked, zero-filled, and writable through its slack,
// small or large, whatever its size.
#include "capture/page_buffer.h"

#include "support/vadiru_test.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr uint32_t page_slack = 4096;

struct buffer_case {
    const char* name;
    uint32_t size;
    bool large;
    uintptr_t alignment;
    friend void PrintTo(const buffer_case& c, std::ostream* out) { *out << c.name; }
};

class PageBufferSizes : public ::testing::TestWithParam<buffer_case> {};

TEST_P(PageBufferSizes, AlignedZeroFilledAndWritableThroughItsSlack)
{
    const buffer_case& c = GetParam();
    PageBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(c.size, c.large));
    EXPECT_FALSE(buffer.Allocate(c.size, c.large)) << "allocated twice";
    ASSERT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), c.size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % c.alignment, 0u);
    uint8_t* data = buffer.Data();
    uint32_t nonzero = 0;
    for (uint32_t i = 0; i < c.size + page_slack; ++i)
        nonzero += data[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    for (uint32_t i = 0; i < c.size + page_slack; i += 512)
        data[i] = 0xA5;
    data[c.size + page_slack - 1] = 0x5A;
    EXPECT_TRUE(buffer.Free());
    EXPECT_FALSE(buffer.Free());
}

INSTANTIATE_TEST_SUITE_P(Cases, PageBufferSizes,
                         ::testing::Values(buffer_case{"SmallPages", 64 * 1024, false, 4096},
                                           buffer_case{"SmallOddSize", 20000, false, 4096},
                                           buffer_case{"LargeBelowOnePage", 64 * 1024, true, 2048 * 1024},
                                           buffer_case{"LargeWholePages", 8192 * 1024, true, 2048 * 1024},
                                           buffer_case{"LargeOddSize", 1000 * 1024 + 512, true, 2048 * 1024}),
                         vadiru_test::named_case());

} // namespace
