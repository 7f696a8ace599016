// Adding files to the play list through the exports: the state checks, the
// list's limit, the files' own failures and the audio selection.
#include "media_test.h"

#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/state.h"
#include "platform/hooks.h"
#include "playback/engine_state.h"

#include <string>

namespace {

using namespace fixtures;

// In a read-only section: the library must not write there.
const PlayPos read_only_pos = {0, POS_UNIT_MSEC, 100};
const PlayPos read_only_frames[] = {{0, POS_UNIT_FRAMES, 1}, {0, POS_UNIT_FRAMES, 2}};

class AddFile : public media_test::SessionTest {
protected:
    std::string avi(const avi_plan& plan = {}) { return file("clip.avi", build_avi(plan)); }
    std::string wav(const wav_plan& plan = {}) { return file("sound.wav", build_wav(plan)); }

    void expect_refused(uint32_t loc, uint32_t err)
    {
        EXPECT_EQ(errorInfo.dwLocation, loc);
        EXPECT_EQ(dwLastError, err);
        EXPECT_EQ(dwFileCount, 0u);
    }
};

TEST_F(AddFile, AppendsAnEntryAndCountsIt)
{
    const std::string path = avi();
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, path.c_str(), 0), 1u);
    EXPECT_EQ(dwFileCount, 1u);
    EXPECT_EQ(playStatus.dwEntries, 1u);
    EXPECT_EQ(dwNestedCalls, 0u);
    const PlayListEntry& e = playList[0];
    EXPECT_EQ(e.file.szName, path);
    EXPECT_EQ(e.file.bWAVFile, 0u);
    EXPECT_EQ(e.file.video.dwIdxItems, 4u);
    EXPECT_EQ(e.file.audio.bValid, 1u);
    EXPECT_EQ(media_test::debug_lines().back(), "File:   0: " + path);
}

TEST_F(AddFile, TakesItsAudioFromAWavFile)
{
    avi_plan plan;
    plan.audio = false;
    const std::string a = avi(plan), w = wav();
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, a.c_str(), 0), 1u);
    ASSERT_EQ(zkAVIPlay_AddFileEx(caller_, a.c_str(), w.c_str(), 0, nullptr, nullptr), 1u);
    const PlayListEntry& e = playList[1];
    EXPECT_EQ(e.file.bWAVFile, 1u);
    EXPECT_EQ(e.file.wav.szName, w);
    EXPECT_EQ(e.file.audio.bValid, 1u);
    EXPECT_EQ(e.pb.wav.dwDataA, 44u);
    const auto lines = media_test::debug_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Video   1: " + a);
    EXPECT_EQ(lines.back(), "Audio   1: " + w);
}

TEST_F(AddFile, ConvertsTheHostsPositionsInPlace)
{
    avi_plan plan;
    plan.frames = 60;
    const std::string path = avi(plan);
    PlayPos start{0, POS_UNIT_MSEC, 2000}, end{0, POS_UNIT_MSEC, 2200};
    ASSERT_EQ(zkAVIPlay_AddFileEx(caller_, path.c_str(), nullptr, 0, &start, &end), 1u);
    EXPECT_EQ(start.dwUnit, POS_UNIT_FRAMES);
    EXPECT_EQ(start.dwValue, 50u);
    EXPECT_EQ(end.dwValue, 55u);
    EXPECT_EQ(playList[0].pb.video.idx.dwReqA, 50u);
    EXPECT_EQ(playList[0].pb.video.idx.dwReqZ, 55u);
}

TEST_F(AddFile, RefusesPositionsItCannotWrite)
{
    const std::string path = avi();
    PlayPos* pos = const_cast<PlayPos*>(&read_only_pos);
    EXPECT_EQ(zkAVIPlay_AddFileEx(caller_, path.c_str(), nullptr, 0, pos, nullptr), 0u);
    expect_refused(296, 404);
    EXPECT_EQ(zkAVIPlay_AddFileEx(caller_, path.c_str(), nullptr, 0, nullptr, pos), 0u);
    expect_refused(296, 404);
    EXPECT_EQ(zkAVIPlay_AddFileEx(caller_, path.c_str(), nullptr, 0, reinterpret_cast<PlayPos*>(8), nullptr), 0u);
    expect_refused(296, 404);
    EXPECT_EQ(read_only_pos.dwValue, 100u);
}

TEST_F(AddFile, ReadsFrameNumbersFromReadOnlyPositions)
{
    const std::string path = avi();
    PlayPos* start = const_cast<PlayPos*>(&read_only_frames[0]);
    PlayPos* end = const_cast<PlayPos*>(&read_only_frames[1]);
    ASSERT_EQ(zkAVIPlay_AddFileEx(caller_, path.c_str(), nullptr, 0, start, end), 1u);
    EXPECT_EQ(playList[0].pb.video.idx.dwReqA, 1u);
    EXPECT_EQ(playList[0].pb.video.idx.dwReqZ, 2u);
}

TEST_F(AddFile, RefusesOutsideAnOpenUnpreparedSession)
{
    const std::string path = avi();
    bPrepared = 1;
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, path.c_str(), 0), 0u);
    expect_refused(119, 303);
    bPrepared = 0;
    ASSERT_EQ(zkAVIPlay_Close(caller_), 1u);
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, path.c_str(), 0), 0u);
    expect_refused(118, 302);
    ASSERT_EQ(zkAVIPlay_GoodBye(caller_), 1u);
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, path.c_str(), 0), 0u);
    expect_refused(117, 300);
}

TEST_F(AddFile, RefusesAMissingFileNamingIt)
{
    const std::string path = vadiru_test::scratch_dir() + "/missing.avi";
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, path.c_str(), 0), 0u);
    expect_refused(121, 100);
    EXPECT_EQ(std::string(szErrorFile), path);
    EXPECT_EQ(errorInfo.dwDetail, plat::error_file_not_found());
    EXPECT_EQ(errorInfo.dwInfo1, reinterpret_cast<uintptr_t>(szErrorFile));
    EXPECT_EQ(media_test::last_report().text, std::to_string(plat::error_file_not_found()));

    EXPECT_EQ(zkAVIPlay_AddFileEx(caller_, avi().c_str(), path.c_str(), 0, nullptr, nullptr), 0u);
    expect_refused(123, 100);
}

TEST_F(AddFile, RefusesPathsTheRecordsCannotHold)
{
    const std::string long_path(252, 'a');
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, long_path.c_str(), 0), 0u);
    expect_refused(121, 100);
    EXPECT_EQ(media_test::last_report().text, "file name of 252 characters, at most 251 allowed");
    EXPECT_EQ(zkAVIPlay_AddFileEx(caller_, avi().c_str(), long_path.c_str(), 0, nullptr, nullptr), 0u);
    expect_refused(123, 100);
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, nullptr, 0), 0u);
    expect_refused(121, 100);
    // 251 characters fit: the system then says why it cannot open the file.
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, long_path.substr(1).c_str(), 0), 0u);
    EXPECT_NE(errorInfo.dwDetail, 0u);
    EXPECT_EQ(media_test::last_report().text, std::to_string(errorInfo.dwDetail));
}

TEST_F(AddFile, AFailedCloseFailsTheAdd)
{
    const std::string a = avi(), w = wav();
    plat::hooks::inject_failure(plat::hooks::op::file_close, 1, false, 6);
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, a.c_str(), 0), 0u);
    expect_refused(122, 103);
    plat::hooks::inject_failure(plat::hooks::op::file_close, 2, false, 6);
    EXPECT_EQ(zkAVIPlay_AddFileEx(caller_, a.c_str(), w.c_str(), 0, nullptr, nullptr), 0u);
    expect_refused(124, 103);
}

TEST_F(AddFile, AParseFailureIsReportedOnceByTheParser)
{
    bytes b = build_avi(avi_plan{});
    put_fourcc(b, 0, "RIFX");
    const size_t before = media_test::reports().size();
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, file("bad.avi", b).c_str(), 0), 0u);
    expect_refused(12, 110);
    EXPECT_EQ(media_test::reports().size(), before + 1);
}

TEST_F(AddFile, UnplayableAudioNeedsNoAudio)
{
    avi_plan plan;
    plan.format = {1, 1, 22050, 8};
    const std::string path = avi(plan);
    EXPECT_EQ(zkAVIPlay_AddFile(caller_, path.c_str(), 0), 0u);
    expect_refused(172, 119);
    ASSERT_EQ(zkAVIPlay_AddFile(caller_, path.c_str(), ADDFILE_NO_AUDIO), 1u);
    EXPECT_EQ(playList[0].file.audio.bIncluded, 0u);
    EXPECT_EQ(playList[0].file.audio.bValid, 0u);
    EXPECT_EQ(playList[0].dwAddFlags, uint32_t{ADDFILE_NO_AUDIO});
}

TEST_F(AddFile, AWavFileWithNoAudioIsParsedButDropped)
{
    wav_plan mono;
    mono.format.channels = 1;
    EXPECT_EQ(zkAVIPlay_AddFileEx(caller_, avi().c_str(), wav(mono).c_str(), ADDFILE_NO_AUDIO, nullptr, nullptr), 0u);
    expect_refused(68, 122);
    ASSERT_EQ(zkAVIPlay_AddFileEx(caller_, avi().c_str(), wav().c_str(), ADDFILE_NO_AUDIO, nullptr, nullptr), 1u);
    EXPECT_EQ(playList[0].file.bWAVFile, 1u);
    EXPECT_EQ(playList[0].file.audio.bIncluded, 0u);
    EXPECT_EQ(playList[0].file.audio.bValid, 0u);
}

class FullList : public vadiru_test::AttachedTest {}; // no logs: a thousand adds

TEST_F(FullList, HoldsNineHundredNinetyNineEntries)
{
    const uint16_t caller = zkAVIPlay_Init(0, 0);
    ASSERT_EQ(zkAVIPlay_Open(caller), 1u);
    const std::string path = vadiru_test::scratch_dir() + "/clip.avi";
    write_file(path, build_avi(avi_plan{}));
    for (uint32_t i = 0; i < 999; ++i)
        ASSERT_EQ(zkAVIPlay_AddFile(caller, path.c_str(), 0), 1u) << i;
    EXPECT_EQ(playStatus.dwEntries, 999u);
    EXPECT_EQ(zkAVIPlay_AddFile(caller, path.c_str(), 0), 0u);
    EXPECT_EQ(errorInfo.dwLocation, 120u);
    EXPECT_EQ(dwLastError, 201u);
    EXPECT_EQ(dwFileCount, 999u);
    zkAVIPlay_GoodBye(caller);
}

} // namespace
