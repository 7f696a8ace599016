// The ranges of a prepared entry: the audio chunks and bytes of its frame
// range, their trimmed items, and the window of the file the reader reads.
#include "prepare_test.h"

#include "frame/settings.h"

namespace {

using namespace fixtures;
using prepare_test::chunks;
using prepare_test::Clip;

struct TrimCase {
    const char* name;
    uint32_t usec, rate;
    std::vector<uint32_t> audio; // chunk lengths
    uint32_t frames, first, last;
    uint32_t reqA, offs, reqZ, zlen; // the range's first and last chunk
    uint32_t first_size, last_size;  // their items after the trim
    friend void PrintTo(const TrimCase& c, std::ostream* out) { *out << c.name; }
};

class Trim : public prepare_test::PrepareTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(Trim, TheRangesSoundIsCutToItsFirstAndLastByte)
{
    const TrimCase& c = GetParam();
    Clip clip;
    clip.plan.usec = c.usec;
    clip.plan.format.rate = c.rate;
    clip.plan.audio_chunks = c.audio;
    clip.plan.frames = c.frames;
    clip.first = c.first;
    clip.last = c.last;
    const uint32_t i = add(clip);
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    PlayListEntry& e = entry(i);
    const auto& idx = e.pb.audio.idx;
    EXPECT_EQ(idx.dwReqA, c.reqA);
    EXPECT_EQ(idx.dwReqAOffs, c.offs);
    EXPECT_EQ(idx.dwReqZ, c.reqZ);
    EXPECT_EQ(idx.dwReqZLen, c.zlen);
    EXPECT_EQ(e.pb.audio.pos.dwReqA, audio_data(i, c.reqA) - 8 + c.offs);
    EXPECT_EQ(e.pb.audio.pos.dwReqZ, audio_data(i, c.reqZ) - 8 + c.zlen);
    const IndexItem* first = GetAudioIdx(e, c.reqA);
    const IndexItem* last = GetAudioIdx(e, c.reqZ);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->dwOffset, audio_data(i, c.reqA) + c.offs);
    EXPECT_EQ(first->dwSize, c.first_size);
    EXPECT_EQ(last->dwSize, c.last_size);
    EXPECT_EQ(idx.dwZ, c.audio.size() - 1);
}

// 25 fps at 48 kHz: 7680 bytes a frame. 29.97 fps: 5885.9 bytes a frame at
// 44.1 kHz, 6406.5 at 48 kHz, which must not split a sample frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, Trim,
    ::testing::Values(
        TrimCase{"300 bytes into a chunk of 7680", 40000, 48000, [] {
                     auto a = chunks(10, 7680);
                     a[0] = 7380;
                     return a;
                 }(), 10, 1, 9, 1, 300, 9, 7680, 7380, 7680},
        TrimCase{"one frame inside one chunk", 40000, 48000, chunks(2, 23040), 6, 1, 1, 0, 7680, 0, 15360, 7680, 7680},
        TrimCase{"range ending on a chunk start", 40000, 48000, chunks(4, 7680), 4, 0, 0, 0, 0, 1, 0, 7680, 0},
        TrimCase{"29.97 fps at 44.1 kHz", 33367, 44100, chunks(5, 8000), 6, 1, 5, 0, 5884, 4, 3312, 2116, 3312},
        TrimCase{"29.97 fps at 48 kHz", 33367, 48000, chunks(5, 8000), 6, 1, 4, 0, 6404, 4, 32, 1596, 32},
        TrimCase{"sound starting beyond the audio", 40000, 48000, chunks(3, 7680), 10, 5, 9, 2, 7680, 2, 7680, 0, 0}),
    media_test::CaseName());

// 30 frames of about 3 KB, each followed by 7680 bytes of sound.
Clip large_frames(uint32_t first, uint32_t last)
{
    Clip c;
    c.plan.frames = 30;
    c.plan.frame_bytes = 3000;
    c.first = first;
    c.last = last;
    return c;
}

class ReadWindow : public prepare_test::PrepareTest {
protected:
    // The first and the last file byte the entry needs: the first frame's
    // chunk header, the end of the last frame's data or of the range's sound.
    uint32_t needed_first(uint32_t i, uint32_t frame) { return video_data(i, frame) - 8; }
    uint32_t needed_end(uint32_t i, uint32_t frame)
    {
        const auto& a = entry(i).pb.audio.pos;
        return std::max(video_data(i, frame) + GetVideoIdx(entry(i), frame)->dwSize, a.dwReqZ);
    }
};

TEST_F(ReadWindow, BufferedReadsFromTheRangesStartToALittlePastItsEnd)
{
    const uint32_t i = add(large_frames(20, 25));
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    const auto& ring = entry(i).pb.ring;
    EXPECT_EQ(entry(i).pb.video.dwReadAlign, 1u);
    EXPECT_EQ(ring.dwMinFilePos, needed_first(i, 20) / 4096 * 4096);
    // The sound of frame 25 ends where chunk 26 begins, past frame 26.
    EXPECT_EQ(entry(i).pb.audio.idx.dwReqZ, 26u);
    const uint32_t video_end = video_data(i, 25) + GetVideoIdx(entry(i), 25)->dwSize;
    EXPECT_EQ(ring.dwMaxFilePos, std::max(video_end + 4096, audio_data(i, 26) - 8 + 1024));
    EXPECT_EQ(ring.dwMaxFilePosReal, ring.dwMaxFilePos);
}

TEST_F(ReadWindow, BufferedNeverReadsTheFilesLast16Bytes)
{
    const uint32_t i = add(large_frames(25, 29));
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    EXPECT_EQ(entry(i).pb.ring.dwMaxFilePos, file_size(i) - 16);
    EXPECT_EQ(entry(i).pb.ring.dwMaxFilePosReal, file_size(i) - 16);
}

TEST_F(ReadWindow, UnbufferedReadsWholeSectorsWithALead)
{
    settings.UnbufferedRead = 1;
    for (auto [first, last] : {std::pair{20u, 25u}, std::pair{3u, 29u}, std::pair{0u, 0u}}) {
        SCOPED_TRACE(first);
        const uint32_t i = add(large_frames(first, last));
        ASSERT_EQ(PrepareEntry(i, 1), 0u);
        const auto& ring = entry(i).pb.ring;
        EXPECT_EQ(entry(i).pb.video.dwReadAlign, 512u);
        EXPECT_EQ(ring.dwMinFilePos % 4096, 0u);
        EXPECT_TRUE(ring.dwMinFilePos == 0 || ring.dwMinFilePos + 4096 <= needed_first(i, first)) << ring.dwMinFilePos;
        EXPECT_EQ(ring.dwMaxFilePos % 512, 0u);
        EXPECT_GE(ring.dwMaxFilePosReal, std::min(needed_end(i, last), file_size(i)));
        EXPECT_EQ(ring.dwMaxFilePosReal, std::min(ring.dwMaxFilePos, file_size(i)));
        EXPECT_LE(ring.dwMaxFilePos, file_size(i) + 512);
    }
}

TEST_F(ReadWindow, UnbufferedToTheEndPadsPastTheFile)
{
    settings.UnbufferedRead = 1;
    const uint32_t i = add(large_frames(25, 29));
    ASSERT_EQ(PrepareEntry(i, 1), 0u);
    EXPECT_EQ(entry(i).pb.ring.dwMaxFilePos, (file_size(i) + 512) / 512 * 512);
    EXPECT_EQ(entry(i).pb.ring.dwMaxFilePosReal, file_size(i));
}

} // namespace
