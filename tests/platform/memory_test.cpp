// Virtual memory and the probes that never fault.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Lives in the program's read-only data.
const char read_only_text[] = "constant";

TEST(VirtualMemory, GivesPageAlignedZeroedMemory)
{
    constexpr size_t size = 3 * 4096 + 100;
    auto* p = static_cast<unsigned char*>(plat::vm_alloc(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    bool zero = true;
    for (size_t i = 0; i < size; ++i)
        zero = zero && p[i] == 0;
    EXPECT_TRUE(zero);
    std::memset(p, 0xAB, size);
    EXPECT_TRUE(plat::vm_free(p));
}

TEST(VirtualMemory, RefusesWhatItCannotGiveOrTakeBack)
{
    EXPECT_EQ(plat::vm_alloc(0), nullptr);
    int local = 0;
    EXPECT_FALSE(plat::vm_free(&local));
    EXPECT_FALSE(plat::vm_free(nullptr));
    void* p = plat::vm_alloc(4096);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(plat::vm_free(p));
    EXPECT_FALSE(plat::vm_free(p)) << "freed twice";
}

TEST(Probes, TellReadableFromWritable)
{
    uint32_t record[10] = {};
    EXPECT_TRUE(plat::is_readable(record, sizeof record));
    EXPECT_TRUE(plat::is_writable(record, sizeof record));

    EXPECT_TRUE(plat::is_readable(read_only_text, sizeof read_only_text));
    EXPECT_FALSE(plat::is_writable(const_cast<char*>(read_only_text), sizeof read_only_text));
    EXPECT_STREQ(read_only_text, "constant");
}

TEST(Probes, NullAndFreedMemoryAreNeither)
{
    EXPECT_FALSE(plat::is_readable(nullptr, 40));
    EXPECT_FALSE(plat::is_writable(nullptr, 40));
    void* p = plat::vm_alloc(8192);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(plat::vm_free(p));
    EXPECT_FALSE(plat::is_readable(p, 40));
    EXPECT_FALSE(plat::is_writable(p, 40));
}

TEST(Probes, WritableProbeLeavesTheBytesAsTheyWere)
{
    unsigned char bytes[5000];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<unsigned char>(i * 13);
    EXPECT_TRUE(plat::is_writable(bytes, sizeof bytes));
    bool unchanged = true;
    for (size_t i = 0; i < sizeof bytes; ++i)
        unchanged = unchanged && bytes[i] == static_cast<unsigned char>(i * 13);
    EXPECT_TRUE(unchanged);
}

} // namespace
