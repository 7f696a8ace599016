// The file access layer over real files: its results and positions, also
// through the read-ahead buffer, and its own reports of failed reads.
#include "media_test.h"

#include "frame/errors.h"
#include "media/media_file.h"
#include "platform/hooks.h"

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using fixtures::bytes;

class FileLayer : public media_test::LoggedTest {
protected:
    // A file of n pseudo-random bytes.
    std::string make(size_t n)
    {
        content_.resize(n);
        std::mt19937 random(7);
        for (uint8_t& b : content_)
            b = static_cast<uint8_t>(random());
        const std::string path = vadiru_test::scratch_dir() + "/data.bin";
        fixtures::write_file(path, content_);
        return path;
    }

    bytes content_;
};

TEST_F(FileLayer, OpeningAMissingFileKeepsItsNameAndTheSystemsCode)
{
    MediaFile f{};
    const std::string path = vadiru_test::scratch_dir() + "/missing.avi";
    EXPECT_EQ(FileOpen(f, FILE_MODE_BUFFERED, path.c_str()), 1u);
    EXPECT_EQ(FileOSError(f), plat::error_file_not_found());
    EXPECT_EQ(f.szName, path);
}

TEST_F(FileLayer, RefusesPathsLongerThanItsNameField)
{
    MediaFile f{};
    const std::string path(252, 'x');
    EXPECT_EQ(FileOpen(f, FILE_MODE_BUFFERED, path.c_str()), 1u);
    EXPECT_EQ(FileOSError(f), 0u);
    EXPECT_EQ(f.hFile, nullptr);
}

TEST_F(FileLayer, AnUnknownModeOpensNothingAndFailsEverything)
{
    const std::string path = make(100);
    MediaFile f{};
    f.dwOSError = 9;
    EXPECT_EQ(FileOpen(f, 2, path.c_str()), 1u);
    EXPECT_EQ(f.dwMode, 2u);
    EXPECT_EQ(f.dwOSError, 0u);
    uint8_t buf[4];
    uint32_t got = 1;
    EXPECT_EQ(FileRead(f, buf, 4, &got), 1u);
    EXPECT_EQ(FileSeek(f, 0, 0), 1u);
    EXPECT_EQ(FileTell(f), 0xFFFFFFFFu);
    EXPECT_EQ(FileClose(f), 1u);
}

TEST_F(FileLayer, ReadingAtTheEndObtainsNothing)
{
    const std::string path = make(100);
    MediaFile f{};
    ASSERT_EQ(FileOpen(f, FILE_MODE_BUFFERED, path.c_str()), 0u);
    uint8_t buf[200];
    uint32_t got = 0;
    ASSERT_EQ(FileRead(f, buf, 200, &got), 0u);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(f.dwPos, 100u);
    ASSERT_EQ(FileRead(f, buf, 16, &got), 0u);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(f.dwPos, 100u);
    EXPECT_EQ(FileTell(f), 100u);
    ASSERT_EQ(FileClose(f), 0u);
    EXPECT_EQ(f.szName[0], '\0');
    EXPECT_EQ(FileRead(f, buf, 16, &got), 1u);
}

// A walk of seeks and reads; the layer must give what the file holds and the
// positions the system would, whether the read-ahead window serves them or not.
struct Step {
    enum { read, seek } kind;
    int64_t value;   // bytes to read, or the distance
    uint32_t origin; // for a seek
};

TEST_F(FileLayer, ReadAheadKeepsPositionsAndContent)
{
    const size_t size = 300000;
    const std::string path = make(size);
    const Step steps[] = {
        {Step::read, 16, 0},      {Step::read, 16, 0},       {Step::seek, -8, 1},      {Step::read, 100, 0},
        {Step::seek, 65000, 0},   {Step::read, 1000, 0},     {Step::seek, 10, 0},      {Step::read, 70000, 0},
        {Step::read, 16, 0},      {Step::seek, -200000, 1},  {Step::seek, 0, 1},       {Step::read, 131072, 0},
        {Step::seek, -16, 2},     {Step::read, 64, 0},       {Step::seek, 1000, 2},    {Step::read, 16, 0},
        {Step::seek, 5, 0},       {Step::seek, 3, 1},        {Step::read, 7, 0},       {Step::seek, -1, 0},
        {Step::read, 16, 0},      {Step::seek, 299990, 0},   {Step::read, 16, 0},
        // across the end of the window, back into it, and reads refilling it
        {Step::seek, 16380, 0},   {Step::read, 16, 0},       {Step::seek, -12, 1},     {Step::read, 8000, 0},
        {Step::read, 10000, 0},   {Step::read, 16383, 0},    {Step::read, 16384, 0},   {Step::read, 3, 0},
    };
    MediaFile f{};
    ASSERT_EQ(FileOpen(f, FILE_MODE_BUFFERED, path.c_str()), 0u);
    int64_t pos = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        if (s.kind == Step::seek) {
            const int64_t base = s.origin == 0 ? 0 : s.origin == 1 ? pos : int64_t(size);
            const bool valid = base + s.value >= 0;
            ASSERT_EQ(FileSeek(f, static_cast<int32_t>(s.value), s.origin), valid ? 0u : 1u) << i;
            if (valid)
                pos = base + s.value;
        } else {
            bytes buf(static_cast<size_t>(s.value));
            uint32_t got = 0;
            ASSERT_EQ(FileRead(f, buf.data(), static_cast<uint32_t>(s.value), &got), 0u) << i;
            const int64_t expected = std::max<int64_t>(0, std::min<int64_t>(s.value, int64_t(size) - pos));
            ASSERT_EQ(got, expected) << i;
            EXPECT_EQ(std::memcmp(buf.data(), content_.data() + pos, got), 0) << i;
            pos += got;
        }
        EXPECT_EQ(FileTell(f), pos) << i;
        EXPECT_EQ(f.dwPos, pos) << i;
    }
    EXPECT_EQ(FileClose(f), 0u);
}

TEST_F(FileLayer, AFailedBufferedReadIsReportedWithTheReservedFields)
{
    const std::string path = make(100);
    MediaFile f{};
    ASSERT_EQ(FileOpen(f, FILE_MODE_BUFFERED, path.c_str()), 0u);
    plat::hooks::inject_failure(plat::hooks::op::file_read, 1, false, 5);
    uint8_t buf[16];
    uint32_t got = 0;
    EXPECT_EQ(FileRead(f, buf, 16, &got), 1u);
    EXPECT_EQ(FileOSError(f), 5u);
    EXPECT_EQ(f.dwPos, 0u);
    const media_test::Report r = media_test::last_report();
    EXPECT_EQ(r.loc, 147u);
    EXPECT_EQ(r.err, 0u);
    EXPECT_EQ(r.text, "0, 0, 16, 0, 5");
    FileClose(f);
}

TEST_F(FileLayer, AFailedUnbufferedReadIsReportedWithThePosition)
{
    const std::string path = make(8192);
    MediaFile f{};
    ASSERT_EQ(FileOpen(f, FILE_MODE_UNBUFFERED, path.c_str()), 0u);
    plat::hooks::inject_failure(plat::hooks::op::file_read, 1, false, 5);
    alignas(4096) static uint8_t buf[4096];
    uint32_t got = 0;
    EXPECT_EQ(FileRead(f, buf, 4096, &got), 1u);
    const media_test::Report r = media_test::last_report();
    EXPECT_EQ(r.loc, 284u);
    EXPECT_EQ(r.text, "4096, 0, 0, 5");
    FileClose(f);
}

TEST_F(FileLayer, AFailedSeekKeepsThePosition)
{
    const std::string path = make(100);
    MediaFile f{};
    ASSERT_EQ(FileOpen(f, FILE_MODE_BUFFERED, path.c_str()), 0u);
    ASSERT_EQ(FileSeek(f, 40, 0), 0u);
    EXPECT_EQ(FileSeek(f, -50, 1), 1u);
    EXPECT_NE(FileOSError(f), 0u);
    EXPECT_EQ(f.dwPos, 40u);
    EXPECT_EQ(FileTell(f), 40u);
    FileClose(f);
}

// Reads at explicit positions, from several threads at once on one record,
// bring the bytes that lie there whatever the order they finish in; each is
// booked as a FileRead from that position would be.
TEST_F(FileLayer, ReadsAtPositionsFromSeveralThreadsBringTheirBytes)
{
    constexpr uint32_t block = 4096, blocks = 32;
    const std::string path = make(block * blocks - 1000); // the last block comes short
    for (const uint32_t mode : {FILE_MODE_BUFFERED, FILE_MODE_UNBUFFERED}) {
        MediaFile f{};
        ASSERT_EQ(FileOpen(f, mode, path.c_str()), 0u);
        auto* buffer = static_cast<uint8_t*>(plat::vm_alloc(block * blocks));
        std::vector<FileReadResult> results(blocks);
        std::vector<std::thread> readers;
        for (uint32_t t = 0; t < 4; ++t)
            readers.emplace_back([&, t] {
                for (uint32_t i = blocks - 1 - t; i < blocks; i -= 4)
                    results[i] = FileReadAt(f, i * block, buffer + i * block, block);
            });
        for (auto& r : readers)
            r.join();
        for (uint32_t i = 0; i < blocks; ++i) {
            ASSERT_TRUE(results[i].bOk) << i;
            ASSERT_EQ(FileReadDone(f, i * block, block, results[i]), 0u);
            EXPECT_EQ(f.dwPos, i * block + results[i].dwObtained) << i;
        }
        EXPECT_EQ(results[blocks - 1].dwObtained, block - 1000);
        EXPECT_EQ(0, std::memcmp(buffer, content_.data(), content_.size())) << "mode " << mode;
        plat::vm_free(buffer);
        FileClose(f);
    }
}

// A failed read in flight is booked on the owner's thread with the report
// FileRead gives, at the position the read was for.
TEST_F(FileLayer, AFailedReadAtAPositionIsReportedWhenItIsBooked)
{
    const std::string path = make(16384);
    MediaFile f{};
    ASSERT_EQ(FileOpen(f, FILE_MODE_UNBUFFERED, path.c_str()), 0u);
    alignas(4096) static uint8_t buf[4096];
    plat::hooks::inject_failure(plat::hooks::op::file_read, 1, false, 5);
    const FileReadResult result = FileReadAt(f, 8192, buf, 4096);
    EXPECT_FALSE(result.bOk);
    EXPECT_TRUE(media_test::reports().empty());
    EXPECT_EQ(FileReadDone(f, 8192, 4096, result), 1u);
    EXPECT_EQ(FileOSError(f), 5u);
    const media_test::Report r = media_test::last_report();
    EXPECT_EQ(r.loc, 284u);
    EXPECT_EQ(r.text, "4096, 0, 8192, 5");
    FileClose(f);
}

} // namespace
