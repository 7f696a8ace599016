// The pointer probes give the same answers whether process_vm_readv and
// process_vm_writev work or are refused (as under a seccomp filter), so that
// the probes' other way is held to the same cases.
#include "platform/platform.h"
#include "platform/posix/probe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

namespace {

const char read_only_text[] = "constant";

class ProbeWays : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { plat::posix::vm_probe_refusal = GetParam(); }
    void TearDown() override { plat::posix::vm_probe_refusal = 0; }
};

TEST_P(ProbeWays, TellReadableFromWritableFromNeither)
{
    uint32_t record[10] = {};
    EXPECT_TRUE(plat::is_readable(record, sizeof record));
    EXPECT_TRUE(plat::is_writable(record, sizeof record));
    EXPECT_TRUE(plat::is_readable(read_only_text, sizeof read_only_text));
    EXPECT_FALSE(plat::is_writable(const_cast<char*>(read_only_text), sizeof read_only_text));
    EXPECT_STREQ(read_only_text, "constant");
    EXPECT_FALSE(plat::is_readable(nullptr, 4));
    EXPECT_FALSE(plat::is_writable(nullptr, 4));
}

// Three pages with the middle one unmapped: every page of a range counts, and
// the bytes probed for writing are left as they were.
TEST_P(ProbeWays, CoverEveryPageAndLeaveTheBytesAlone)
{
    constexpr size_t page = 4096;
    auto* pages = static_cast<unsigned char*>(plat::vm_alloc(3 * page));
    ASSERT_NE(pages, nullptr);
    for (size_t i = 0; i < 3 * page; ++i)
        pages[i] = static_cast<unsigned char>(i * 13);
    EXPECT_TRUE(plat::is_writable(pages, 3 * page));
    bool unchanged = true;
    for (size_t i = 0; i < 3 * page; ++i)
        unchanged = unchanged && pages[i] == static_cast<unsigned char>(i * 13);
    EXPECT_TRUE(unchanged);
    ASSERT_TRUE(plat::vm_free(pages));
    EXPECT_FALSE(plat::is_readable(pages + page - 2, 4)) << "freed";
    EXPECT_FALSE(plat::is_writable(pages, 40)) << "freed";
}

INSTANTIATE_TEST_SUITE_P(Kernel, ProbeWays, ::testing::Values(0, EPERM, ENOSYS),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 0 ? std::string("Answers") : p.param == EPERM ? "RefusesEPERM" : "RefusesENOSYS";
                         });

} // namespace
