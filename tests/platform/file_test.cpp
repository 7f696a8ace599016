// Files: opening, SetFilePointer-style seeks, whole reads and writes.
#include "support/vadiru_test.h"

#include <climits>
#include <fstream>
#include <string>

namespace {

class File : public ::testing::Test {
protected:
    void SetUp() override
    {
        vadiru_test::isolate();
        path_ = vadiru_test::scratch_dir() + "/ten.bin";
        std::ofstream(path_, std::ios::binary) << "0123456789";
        f_ = plat::file_open(path_.c_str(), plat::file_access::read_buffered);
        ASSERT_NE(f_, nullptr);
    }
    void TearDown() override
    {
        if (f_ != nullptr)
            plat::file_close(f_);
    }

    // Reads up to count bytes as text; "!" when the read fails.
    std::string read(uint32_t count)
    {
        std::string buffer(count, '\0');
        uint32_t obtained = 0xFFFFFFFFu;
        if (!plat::file_read(f_, buffer.data(), count, &obtained))
            return "!";
        buffer.resize(obtained);
        return buffer;
    }

    std::string path_;
    plat::file* f_ = nullptr;
};

TEST_F(File, MissingFileLeavesFileNotFound)
{
    const std::string missing = vadiru_test::scratch_dir() + "/missing.avi";
    EXPECT_EQ(plat::file_open(missing.c_str(), plat::file_access::read_buffered), nullptr);
    EXPECT_EQ(plat::last_error(), plat::error_file_not_found());
    EXPECT_EQ(plat::file_open(missing.c_str(), plat::file_access::read_unbuffered), nullptr);
    EXPECT_EQ(plat::last_error(), plat::error_file_not_found());
}

TEST_F(File, DirectoryIsNoFile)
{
    EXPECT_EQ(plat::file_open(vadiru_test::scratch_dir().c_str(), plat::file_access::read_buffered), nullptr);
}

TEST_F(File, ReadsAreWholeUpToTheEnd)
{
    EXPECT_EQ(read(4), "0123");
    EXPECT_EQ(read(100), "456789") << "a short read at the end is no failure";
    EXPECT_EQ(read(4), "") << "at the end: success with nothing obtained";
    EXPECT_EQ(plat::file_seek(f_, 0, plat::seek_origin::current), 10u);
}

struct seek_case {
    const char* name;
    int32_t distance;
    plat::seek_origin origin;
    uint32_t expected; // new position or invalid_position
};

void PrintTo(const seek_case& c, std::ostream* out)
{
    *out << c.name;
}

class FileSeek : public File, public ::testing::WithParamInterface<seek_case> {};

// Each case starts at position 4.
TEST_P(FileSeek, MovesLikeSetFilePointer)
{
    const seek_case& c = GetParam();
    ASSERT_EQ(plat::file_seek(f_, 4, plat::seek_origin::begin), 4u);
    EXPECT_EQ(plat::file_seek(f_, c.distance, c.origin), c.expected);
    const uint32_t now = c.expected == plat::invalid_position ? 4u : c.expected;
    EXPECT_EQ(plat::file_seek(f_, 0, plat::seek_origin::current), now) << "a failed seek does not move";
}

using origin = plat::seek_origin;
INSTANTIATE_TEST_SUITE_P(Cases, FileSeek,
                         ::testing::Values(seek_case{"FromBegin", 7, origin::begin, 7},
                                           seek_case{"BackFromCurrent", -3, origin::current, 1},
                                           seek_case{"ToTheEnd", 0, origin::end, 10},
                                           seek_case{"BackFromTheEnd", -1, origin::end, 9},
                                           seek_case{"BeyondTheEnd", 100, origin::end, 110},
                                           seek_case{"BeforeTheStart", -5, origin::current, plat::invalid_position},
                                           seek_case{"NegativeFromBegin", -1, origin::begin, plat::invalid_position},
                                           seek_case{"FarFromBegin", INT32_MAX, origin::begin, 0x7FFFFFFFu}),
                         vadiru_test::named_case{});

TEST_F(File, PositionsStopShortOf4GiB)
{
    ASSERT_EQ(plat::file_seek(f_, INT32_MAX, plat::seek_origin::begin), 0x7FFFFFFFu);
    ASSERT_EQ(plat::file_seek(f_, INT32_MAX, plat::seek_origin::current), 0xFFFFFFFEu);
    EXPECT_EQ(plat::file_seek(f_, 1, plat::seek_origin::current), plat::invalid_position) << "0xFFFFFFFF means failure";
    EXPECT_EQ(plat::file_seek(f_, 2, plat::seek_origin::current), plat::invalid_position) << "4 GiB does not fit";
    EXPECT_EQ(plat::file_seek(f_, 0, plat::seek_origin::current), 0xFFFFFFFEu);
}

TEST_F(File, ReadAfterSeekBeyondTheEndObtainsNothing)
{
    ASSERT_EQ(plat::file_seek(f_, 5, plat::seek_origin::end), 15u);
    EXPECT_EQ(read(4), "");
}

TEST_F(File, UnbufferedWriteCreatesAlwaysAndReadsBack)
{
    constexpr uint32_t size = 8192;
    auto* block = static_cast<unsigned char*>(plat::vm_alloc(size));
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < size; ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    uint32_t written = 0;
    plat::file_close(f_); // Windows refuses to replace a file that is open without write sharing
    f_ = nullptr;
    plat::file* out = plat::file_open(path_.c_str(), plat::file_access::write_unbuffered);
    ASSERT_NE(out, nullptr) << "an existing file is replaced";
    EXPECT_TRUE(plat::file_write(out, block, size, &written));
    EXPECT_EQ(written, size);
    EXPECT_TRUE(plat::file_close(out));

    auto* back = static_cast<unsigned char*>(plat::vm_alloc(size));
    ASSERT_NE(back, nullptr);
    plat::file* in = plat::file_open(path_.c_str(), plat::file_access::read_unbuffered);
    ASSERT_NE(in, nullptr);
    uint32_t obtained = 0;
    EXPECT_TRUE(plat::file_read(in, back, size, &obtained));
    EXPECT_EQ(obtained, size);
    EXPECT_EQ(plat::file_seek(in, 0, plat::seek_origin::end), size) << "nothing of the old content is left";
    EXPECT_TRUE(std::equal(block, block + size, back));
    plat::file_close(in);
    plat::vm_free(back);
    plat::vm_free(block);
}

} // namespace
