// What only the POSIX backend shows: unbuffered reading refused by tmpfs,
// and the debug output on standard error.
#include "media_test.h"

#include "media/file_info.h"
#include "media/media_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

class PosixMedia : public media_test::LoggedTest {};

// tmpfs refused O_DIRECT until Linux 6.6: the line appears exactly when the
// platform says that the file system refused.
TEST_F(PosixMedia, UnbufferedReadingRefusedByTheFileSystemIsLogged)
{
    const std::string dir = "/dev/shm/" + std::to_string(plat::process_id()) + "-media";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/clip.avi";
    fixtures::write_file(path, fixtures::bytes(8192, 1));
    plat::file* probe = plat::file_open(path.c_str(), plat::file_access::read_unbuffered);
    ASSERT_NE(probe, nullptr);
    const bool refused = plat::file_unbuffered_refused(probe);
    plat::file_close(probe);

    MediaFile f{};
    ASSERT_EQ(FileOpen(f, FILE_MODE_UNBUFFERED, path.c_str()), 0u);
    alignas(4096) static uint8_t buf[4096];
    uint32_t got = 0;
    EXPECT_EQ(FileRead(f, buf, 4096, &got), 0u);
    EXPECT_EQ(got, 4096u);
    FileClose(f);
    std::filesystem::remove_all(dir);
    std::vector<std::string> expected;
    if (refused)
        expected.push_back("FileOpen: unbuffered reading refused by the file system, reading buffered: " + path);
    EXPECT_EQ(media_test::debug_lines(), expected);
}

std::vector<std::string> dump(const PlayListEntry* entry)
{
    plat::env_set("VADIRU_DEBUG_OUT", "1");
    ::testing::internal::CaptureStderr();
    DumpAddedFileInfo(entry);
    const std::string out = ::testing::internal::GetCapturedStderr();
    plat::env_set("VADIRU_DEBUG_OUT", "0");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(PosixMedia, DumpsEveryFieldOfAnEntry)
{
    PlayListEntry& e = playList[3];
    e = PlayListEntry{};
    std::strcpy(e.file.szName, "clip.avi");
    std::strcpy(e.file.wav.szName, "sound.wav");
    e.file.dwFileSize = 123456;
    e.file.video.bIncluded = 1;
    e.file.audio.dwBytesPerFrame = 7680;
    e.pb.video.idx.dwAdjZ = 99;
    e.pb.audio.idx.dwReqZLen = 17;
    e.pb.audio.pos.dwDone = 5;
    e.pb.ring.dwMinFilePos = 4096;
    e.pb.run.play.bAddAudBuffer = 1;
    const auto lines = dump(&e);
    ASSERT_EQ(lines.size(), 65u);
    char head[64];
    std::snprintf(head, sizeof head, "vaDiru: DumpAddedFileInfo(0x%08lx)",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&e)));
    EXPECT_EQ(lines[0], head);
    const std::vector<std::string> some = {
        "vaDiru: file.szName: clip.avi",
        "vaDiru:     .dwFileSize : 123456",
        "vaDiru:     .video.bIncluded  : 1",
        "vaDiru:           .dwBytesPerFrame: 7680",
        "vaDiru:     .wav.szName: sound.wav",
        "vaDiru: pb.video.idx.pBuf      : 0x00000000",
        "vaDiru:             .dwAdjZ    : 99",
        "vaDiru:         .dwReadAlign: 0",
        "vaDiru:   .audio.idx.pBuf      : 0x00000000",
        "vaDiru:             .dwReqZLen : 17",
        "vaDiru:             .dwDone: 5",
        "vaDiru:        .dwMinFilePos    : 4096",
        "vaDiru:            .bAddAudBuffer: 1",
    };
    for (const std::string& line : some)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_EQ(lines.back(), "vaDiru:            .bAddAudBuffer: 1");
}

TEST_F(PosixMedia, DumpsNothingOfAnUnreadableEntry)
{
    const auto lines = dump(reinterpret_cast<const PlayListEntry*>(16));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "vaDiru: IsBadReadPtr !!!");
}

} // namespace
