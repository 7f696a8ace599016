// zkAVIPlay_FileInfo: the record's checks, what it holds after a parse, and
// that the play list is not touched.
#include "media_test.h"

#include "frame/errors.h"

#include <cstring>

namespace {

using namespace fixtures;

// In a read-only section: the library must not write there.
const ClipInfo read_only_info = {400};

class FileInfo : public media_test::SessionTest {
protected:
    ClipInfo blank()
    {
        ClipInfo info;
        std::memset(&info, 0xAB, sizeof info);
        info.dwSize = 400;
        return info;
    }
};

TEST_F(FileInfo, DescribesAFileWithAudio)
{
    const std::string path = file("clip.avi", build_avi(avi_plan{}));
    ClipInfo info = blank();
    ASSERT_EQ(zkAVIPlay_FileInfo(path.c_str(), &info), 1u);
    EXPECT_EQ(info.dwResult, 0u);
    EXPECT_EQ(info.szName, path);
    EXPECT_EQ(info.avih.dwMicroSecPerFrame, 40000u);
    EXPECT_EQ(info.avih.dwWidth, 64u);
    EXPECT_EQ(info.bih.biCompression, 0x47504A4Du); // "MJPG"
    EXPECT_EQ(info.wfx.nSamplesPerSec, 48000u);
    EXPECT_EQ(info.wfx.cbSize, 0u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
    EXPECT_EQ(bytes[326], 0xAB); // not written
    EXPECT_EQ(bytes[327], 0xAB);
    EXPECT_EQ(info.bHasAudio, 1u);
    EXPECT_EQ(info.bHasVideo, 1u);
    EXPECT_EQ(info.video.dwIdxItems, 4u);
    EXPECT_EQ(info.video.dwMaxSize, 76u);
    EXPECT_EQ(info.dwFields, 1u);
    EXPECT_EQ(info.audio.dwTotalSize, 4 * 7680u);
    EXPECT_EQ(info.audio.dwBytesPerFrame, 7680u);
}

TEST_F(FileInfo, ReportsWhatAudioThereIs)
{
    avi_plan none;
    none.audio = false;
    ClipInfo info = blank();
    ASSERT_EQ(zkAVIPlay_FileInfo(file("silent.avi", build_avi(none)).c_str(), &info), 1u);
    EXPECT_EQ(info.bHasAudio, 0u);
    EXPECT_EQ(info.audio.bIncluded, 0u);

    avi_plan mono;
    mono.format = {1, 1, 22050, 8};
    info = blank();
    ASSERT_EQ(zkAVIPlay_FileInfo(file("mono.avi", build_avi(mono)).c_str(), &info), 1u);
    EXPECT_EQ(info.audio.bIncluded, 1u);
    EXPECT_EQ(info.audio.bValid, 0u);
    EXPECT_EQ(info.bHasAudio, 0u);
}

TEST_F(FileInfo, ParseFailuresGoIntoTheResult)
{
    bytes riff = build_avi(avi_plan{});
    put_fourcc(riff, 0, "RIFX");
    ClipInfo info = blank();
    EXPECT_EQ(zkAVIPlay_FileInfo(file("riff.avi", riff).c_str(), &info), 0u);
    EXPECT_EQ(info.dwResult, 110u);
    EXPECT_EQ(errorInfo.dwLocation, 12u);
    EXPECT_EQ(dwLastError, 110u);
    EXPECT_EQ(info.bHasVideo, 0xABABABABu);

    avi_plan big;
    big.audio_chunks = {7680, 287265, 7680, 7680};
    EXPECT_EQ(zkAVIPlay_FileInfo(file("big.avi", build_avi(big)).c_str(), &info), 0u);
    EXPECT_EQ(info.dwResult, 117u);

    // A damaged copy whose end is lost: only its first frame would be read.
    avi_plan index_first;
    index_first.index_first = index_first.absolute_index = true;
    bytes cut = build_avi(index_first);
    cut.resize(cut.size() - 5000);
    EXPECT_EQ(zkAVIPlay_FileInfo(file("cut.avi", cut).c_str(), &info), 0u);
    EXPECT_EQ(info.dwResult, 111u);
    EXPECT_EQ(errorInfo.dwLocation, 56u);
}

TEST_F(FileInfo, RefusesFilesItCannotOpen)
{
    ClipInfo info = blank();
    const std::string missing = vadiru_test::scratch_dir() + "/missing.avi";
    EXPECT_EQ(zkAVIPlay_FileInfo(missing.c_str(), &info), 0u);
    EXPECT_EQ(info.dwResult, 100u);
    EXPECT_EQ(errorInfo.dwLocation, 146u);
    EXPECT_EQ(errorInfo.dwDetail, plat::error_file_not_found());
    EXPECT_EQ(std::string(szErrorFile), missing);

    const std::string long_path(200, 'a');
    EXPECT_EQ(zkAVIPlay_FileInfo(long_path.c_str(), &info), 0u);
    EXPECT_EQ(info.dwResult, 100u);
    EXPECT_EQ(errorInfo.dwLocation, 146u);
    EXPECT_EQ(media_test::last_report().text, "file name of 200 characters, at most 199 allowed");
}

TEST_F(FileInfo, ChecksTheRecordFirst)
{
    const std::string path = file("clip.avi", build_avi(avi_plan{}));
    ClipInfo info = blank();
    info.dwSize = 0;
    const ClipInfo before = info;
    EXPECT_EQ(zkAVIPlay_FileInfo(path.c_str(), &info), 0u);
    EXPECT_EQ(errorInfo.dwLocation, 309u);
    EXPECT_EQ(dwLastError, 405u);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);

    EXPECT_EQ(zkAVIPlay_FileInfo(path.c_str(), const_cast<ClipInfo*>(&read_only_info)), 0u);
    EXPECT_EQ(errorInfo.dwLocation, 308u);
    EXPECT_EQ(dwLastError, 404u);

    ASSERT_EQ(zkAVIPlay_GoodBye(caller_), 1u);
    info.dwSize = 400;
    EXPECT_EQ(zkAVIPlay_FileInfo(path.c_str(), &info), 0u);
    EXPECT_EQ(errorInfo.dwLocation, 145u);
    EXPECT_EQ(dwLastError, 300u);
}

TEST_F(FileInfo, LeavesThePlayListAlone)
{
    const std::string first = file("first.avi", build_avi(avi_plan{}));
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, first.c_str(), 0), 1u);
    avi_plan other;
    other.width = 128;
    playList[1].file.avih.dwWidth = 7;
    ClipInfo info = blank();
    ASSERT_EQ(zkAVIPlay_FileInfo(file("other.avi", build_avi(other)).c_str(), &info), 1u);
    EXPECT_EQ(dwFileCount, 1u);
    EXPECT_EQ(playList[0].file.szName, first);
    EXPECT_EQ(playList[0].file.avih.dwWidth, 64u);
    EXPECT_EQ(playList[1].file.avih.dwWidth, 7u);
}

} // namespace
