// Entry preparation: the index buffers and lookups, the WAV entry, the
// frame table, the release, and every failure leaving nothing held.
#include "prepare_test.h"

#include "frame/errors.h"
#include "frame/settings.h"
#include "platform/hooks.h"

#include <filesystem>
#include <set>

namespace {

using namespace fixtures;
using prepare_test::chunks;
using prepare_test::Clip;
using plat::hooks::op;

// 1000 frames, one short audio chunk after each: an index of 2000 entries,
// more than one read-ahead of the file layer.
Clip thousand_frames()
{
    Clip c;
    c.plan.frames = 1000;
    c.plan.audio_chunks = chunks(1000, 40);
    c.flags = ADDFILE_KEEP_LENGTHS;
    return c;
}

Clip with_wav()
{
    Clip c;
    c.plan.audio = false;
    c.plan.frames = 10;
    c.plan.frame_bytes = 3000;
    c.wav = wav_plan{};
    return c;
}

class Prepare : public prepare_test::PrepareTest {};

TEST_F(Prepare, LoadsTheWholeIndexOfEachStreamIntoMemory)
{
    const uint32_t i = add(thousand_frames());
    EntryBuffers taken;
    ASSERT_EQ(PrepareEntry(i, 1, &taken), 0u);
    PlayListEntry& e = entry(i);
    EXPECT_EQ(e.pb.video.idx.mem.dwSize, 8000u);
    EXPECT_EQ(e.pb.audio.idx.mem.dwSize, 8000u);
    EXPECT_EQ(e.pb.video.idx.dwBufItems, 1000u);
    EXPECT_TRUE(taken.videoIndex);
    EXPECT_TRUE(taken.audioIndex);
    EXPECT_EQ(e.pb.video.idx.dwA, 0u);
    EXPECT_EQ(e.pb.video.idx.dwZ, 999u);
    EXPECT_EQ(e.pb.audio.idx.dwZ, 999u);

    // From memory: with the file closed the lookups still answer.
    FileClose(e.aviFile);
    const IndexItem* last = GetVideoIdx(e, 999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->dwOffset, video_data(i, 999));
    EXPECT_EQ(last->dwSize, 64u + 4 * (999 % 8));
    EXPECT_EQ(GetVideoIdx(e, 1000), nullptr);
    const IndexItem* sound = GetAudioIdx(e, 999);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->dwOffset, audio_data(i, 999));
    EXPECT_EQ(sound->dwSize, 40u);
    EXPECT_EQ(GetAudioIdx(e, 1000), nullptr);
}

TEST_F(Prepare, ItemsPointAtTheChunkDataWhereverTheIndexCountsFrom)
{
    for (auto [absolute, index_first] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "absolute " << absolute << ", index first " << index_first);
        Clip c;
        c.plan.frames = 6;
        c.plan.absolute_index = absolute;
        c.plan.index_first = index_first;
        const uint32_t i = add(c);
        ASSERT_EQ(PrepareEntry(i, 1), 0u);
        for (uint32_t k = 0; k < 6; ++k) {
            ASSERT_NE(GetVideoIdx(entry(i), k), nullptr);
            EXPECT_EQ(GetVideoIdx(entry(i), k)->dwOffset, video_data(i, k));
            ASSERT_NE(GetAudioIdx(entry(i), k), nullptr);
            EXPECT_EQ(GetAudioIdx(entry(i), k)->dwOffset, audio_data(i, k));
            EXPECT_EQ(GetAudioIdx(entry(i), k)->dwSize, 7680u);
        }
    }
}

TEST_F(Prepare, WithoutSoundOnlyTheVideoIndexIsLoaded)
{
    const uint32_t i = add(thousand_frames());
    EntryBuffers taken;
    ASSERT_EQ(PrepareEntry(i, 0, &taken), 0u);
    PlayListEntry& e = entry(i);
    EXPECT_EQ(e.pb.audio.idx.pBuf, nullptr);
    EXPECT_TRUE(taken.videoIndex);
    EXPECT_FALSE(taken.audioIndex);
    EXPECT_EQ(GetAudioIdx(e, 0), nullptr);
    EXPECT_NE(GetVideoIdx(e, 0), nullptr);
}

TEST_F(Prepare, AWavEntryHasAnEmptyOneItemAudioWindow)
{
    const uint32_t i = add(with_wav());
    EntryBuffers taken;
    ASSERT_EQ(PrepareEntry(i, 1, &taken), 0u);
    PlayListEntry& e = entry(i);
    EXPECT_EQ(e.pb.audio.idx.dwBufItems, 1u);
    EXPECT_EQ(e.pb.audio.idx.mem.dwSize, 8u);
    EXPECT_EQ(e.pb.audio.idx.dwA, INDEX_NONE);
    EXPECT_EQ(e.pb.audio.idx.dwZ, INDEX_NONE);
    EXPECT_TRUE(taken.audioIndex);
    EXPECT_NE(e.wavFile.hFile, nullptr);
    // 4000 bytes of sound cover less than a frame: one frame plays, and the
    // AVI is read only as far as that frame and a little more.
    EXPECT_EQ(e.pb.video.idx.dwAdjZ, 0u);
    const IndexItem* frame = GetVideoIdx(e, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(e.pb.ring.dwMaxFilePos, frame->dwOffset + frame->dwSize + 1024);
}

TEST_F(Prepare, TheFramesThatPlayAreTheReconciledRange)
{
    Clip whole;
    whole.plan.frames = 8;
    Clip short_sound; // 3.5 frames of sound in all: of frames 2..7, three play
    short_sound.plan.frames = 8;
    short_sound.plan.audio_chunks = {7680, 7680, 7680, 3840};
    short_sound.first = 2;
    const uint32_t a = add(whole), b = add(short_sound);
    ASSERT_EQ(PrepareEntry(a, 1), 0u);
    ASSERT_EQ(PrepareEntry(b, 1), 0u);
    const FileFrames frames[2] = {EntryFrames(entry(a)), EntryFrames(entry(b))};
    EXPECT_EQ(frames[0].dwFrames, 8u);
    EXPECT_EQ(frames[0].dwFirst, 0u);
    EXPECT_EQ(frames[0].dwLast, 7u);
    EXPECT_EQ(frames[1].dwReserved, 0u);
    EXPECT_EQ(frames[1].dwFrames, 3u);
    EXPECT_EQ(frames[1].dwFirst, 2u);
    EXPECT_EQ(frames[1].dwLast, 4u);
}

TEST_F(Prepare, CloseFilesLeavesTheFilesClosed)
{
    settings.CloseFiles = 1;
    const uint32_t i = add(with_wav());
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    EXPECT_EQ(entry(i).aviFile.hFile, nullptr);
    EXPECT_EQ(entry(i).wavFile.hFile, nullptr);
    EXPECT_NE(GetVideoIdx(entry(i), 9), nullptr);
}

TEST_F(Prepare, ReleaseGivesBackBuffersAndFiles)
{
    const uint32_t i = add(with_wav());
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    EXPECT_EQ(ReleaseEntry(i), 0u);
    expect_released(entry(i));
    EXPECT_EQ(GetVideoIdx(entry(i), 0), nullptr);
    EXPECT_EQ(ReleaseEntry(i), 0u); // twice is harmless
    // The slot prepares again, with buffers of its own.
    EntryBuffers again;
    ASSERT_EQ(PrepareEntry(i, 1, &again), 0u);
    EXPECT_TRUE(again.videoIndex);
    EXPECT_TRUE(again.audioIndex);
    EXPECT_NE(GetVideoIdx(entry(i), 9), nullptr);
}

TEST_F(Prepare, AnIndexCutShortAfterTheAddIsAReadFailure)
{
    const uint32_t i = add(thousand_frames());
    const uint32_t cut = entry(i).file.dwPosIDX1 + 16 * 700 + 5; // 5 bytes into entry 700
    std::filesystem::resize_file(path(i), cut);
    EXPECT_EQ(PrepareEntry(i, 1), 102u);
    EXPECT_EQ(errorInfo.dwLocation, 9u);
    EXPECT_EQ(errorInfo.dwInfo2, 16u);
    EXPECT_EQ(errorInfo.dwInfo3, 5u);
    EXPECT_EQ(media_test::last_report().text, "0, 16, 5");
    ReleaseEntry(i);
    expect_released(entry(i));
}

// Fails the n-th call of each operation in turn, n = 1, 2, ... until the
// preparation gets through, and releases after each failure.
struct FailureCase {
    const char* name;
    Clip (*clip)();
    std::set<uint32_t> locations; // reached at least once
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class PrepareFailure : public prepare_test::PrepareTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PrepareFailure, EveryFailureIsReportedAndReleasesEverything)
{
    const uint32_t i = add(GetParam().clip());
    std::set<uint32_t> seen;
    for (op o : {op::vm_alloc, op::file_open, op::file_seek, op::file_read}) {
        for (uint32_t n = 1;; ++n) {
            ASSERT_LT(n, 200u) << "no end to the failures of operation " << static_cast<int>(o);
            plat::hooks::inject_failure(o, n, false, 5);
            const uint32_t err = PrepareEntry(i, 1);
            plat::hooks::clear_failures();
            if (err != 0) {
                EXPECT_EQ(err, dwLastError);
                seen.insert(errorInfo.dwLocation);
            }
            ReleaseEntry(i);
            expect_released(entry(i));
            if (err == 0)
                break;
        }
    }
    for (uint32_t loc : GetParam().locations)
        EXPECT_TRUE(seen.count(loc)) << "location " << loc << " never reached";
}

INSTANTIATE_TEST_SUITE_P(Locations, PrepareFailure,
                         ::testing::Values(FailureCase{"Interleaved", thousand_frames, {1, 2, 3, 5, 6, 8, 9}},
                                           FailureCase{"Wav", with_wav, {1, 2, 3, 4}}),
                         media_test::CaseName());

} // namespace
