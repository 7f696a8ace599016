// A capture directory on a small volume that fills up: a small ext4 image,
// loop-mounted by the test when it runs as root (else skipped; the write
// failure hooks cover the same path in the other tests).
#include "capture_test.h"

#include "support/riff_view.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace capture_test {
namespace {

constexpr uint64_t MB = 1048576;

class SmallVolume : public CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        image = dir("img") + "/volume.img";
        mount_point = dir("small");
        const std::string make = "truncate -s 48M '" + image + "' && mkfs.ext4 -q -F '" + image +
                                 "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + mount_point +
                                 "' 2>/dev/null";
        if (std::system(make.c_str()) != 0)
            GTEST_SKIP() << "a loop-mounted volume needs root";
        mounted = true;
    }
    void TearDown() override
    {
        CaptureTest::TearDown(); // closes the files first
        if (mounted)
            [[maybe_unused]] int status = std::system(("umount '" + mount_point + "'").c_str());
    }
    uint64_t free_space() const
    {
        return std::filesystem::space(mount_point).available;
    }
    // Every finished file is complete: its index and final counts.
    void expect_finished(const CapFileResult& f)
    {
        clip_test::riff_view v(f.szName);
        ASSERT_TRUE(v.loaded()) << f.szName;
        EXPECT_EQ(v.size(), f.dwFileSize);
        EXPECT_EQ(v.u32(48), f.dwFrames);
        EXPECT_EQ(v.fourcc(4092 + v.u32(4088)), "idx1");
        ASSERT_EQ(zkAVIPlay_Open(caller), 1u);
        EXPECT_EQ(zkAVIPlay_AddFile(caller, f.szName, 0), 1u) << f.szName;
        EXPECT_EQ(zkAVIPlay_Close(caller), 1u);
    }

    std::string image, mount_point;
    bool mounted = false;
};

// The volume's own free space ends the first file at its budget; the next
// file goes to the second directory.
TEST_F(SmallVolume, CaptureMovesToTheNextDirectory)
{
    const uint64_t budget = free_space() - 15 * MB;
    ASSERT_GT(budget, 20 * MB);
    const std::string other = dir("other");
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, mount_point.c_str(), 0), 1u);
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, other.c_str(), 0), 1u);
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 100000;
    p.dwMaxFramesTotal = 100000;
    p.dwMaxBytesPerFile = uint32_t(budget + 2 * MB);
    p.qwMaxBytesTotal = budget + 2 * MB;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(std::filesystem::path(files[0].szName).parent_path().string(), mount_point);
    EXPECT_EQ(std::filesystem::path(files[1].szName).parent_path().string(), other);
    for (const CapFileResult& f : files)
        expect_finished(f);
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_LIMIT);
}

// Something else fills the volume while capture writes: the capture ends,
// with the write error or for want of room for the next file, and every
// file finished before stays whole.
TEST_F(SmallVolume, DiskFilledByOthersEndsTheCaptureKeepingFinishedFiles)
{
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, mount_point.c_str(), 0), 1u);
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 50;
    p.dwMaxFramesTotal = 100000;
    ASSERT_TRUE(start(p));
    for (int i = 0; i < 3000 && g_pCapture->dwFileCount.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::ofstream filler(mount_point + "/filler", std::ios::binary);
        const std::string block(MB, 'f');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    ASSERT_TRUE(wait_for_end());
    const uint32_t code = callbacks.end_code();
    EXPECT_TRUE(code == CAP_EVENT_ERROR || code == CAP_EVENT_NO_ROOM) << code;
    if (code == CAP_EVENT_ERROR) {
        EXPECT_EQ(g_pCapture->dwLastErr, VADIRU_ERR_CAP_FILE_WRITE);
    }
    const std::vector<CapFileResult> files = results();
    ASSERT_GE(files.size(), 2u);
    for (const CapFileResult& f : files) {
        if (f.dwFileSize != 0)
            expect_finished(f);
    }
    EXPECT_NE(files[0].dwFileSize, 0u);
}

} // namespace
} // namespace capture_test
