// The layout of the files capture writes: padding to whole sectors, the
// header areas, the movi chunks and the index, read back byte by byte.
#include "capture/avi_layout.h"
#include "capture_test.h"
#include "support/riff_view.h"

#include <cstring>
#include <filesystem>

namespace capture_test {
namespace {

struct padding_case {
    const char* name;
    uint32_t n, s;
    uint32_t padding, total;
    friend void PrintTo(const padding_case& c, std::ostream* out) { *out << c.name; }
};

class Padding : public ::testing::TestWithParam<padding_case> {};

TEST_P(Padding, ChunkOccupiesWholeSectors)
{
    const padding_case& c = GetParam();
    const ChunkSpan span = ChunkPadding(c.n, c.s);
    EXPECT_EQ(span.padding, c.padding);
    EXPECT_EQ(span.total, c.total);
    EXPECT_EQ(span.total % c.s, 0u);
    if (span.padding != 0) {
        EXPECT_GE(span.padding, 12u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Padding,
                         ::testing::Values(padding_case{"Frame20000", 20000, 512, 472, 20480},
                                           padding_case{"SmallPaddingGrows", 496, 512, 520, 1024},
                                           padding_case{"ExactMultiple", 504, 512, 0, 512},
                                           padding_case{"DroppedFrame", 0, 512, 504, 512},
                                           padding_case{"OddLengthKeepsItsPadByte", 1001, 512, 14, 1024},
                                           padding_case{"OddLengthExactWithPadByte", 503, 512, 0, 512}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(IndexPadding, QuibFillsTheIndexToWholeSectors)
{
    EXPECT_EQ(IndexPieceLength(100 * 16, 512), 2560u);
    EXPECT_EQ(2560u - 1600 - 16, 944u); // the QUIB chunk's length
    EXPECT_EQ(IndexPieceLength(504, 512), 512u);
}

struct avi_file {
    clip_test::riff_view view;
    uint32_t idx1 = 0;
    explicit avi_file(const std::string& path) : view(path)
    {
        const uint32_t movi_size = view.u32(4088);
        idx1 = 4092 + movi_size;
    }
};

class CaptureLayout : public CaptureTest {
protected:
    std::vector<std::string> capture(CapProperties p)
    {
        const std::string folder = dir();
        EXPECT_EQ(zkAVICap_AddCapturePath(caller, folder.c_str(), 0), 1u);
        EXPECT_TRUE(start(p));
        EXPECT_TRUE(wait_for_end());
        sector = g_pCapture->pPathHead ? g_pCapture->pPathHead->dwSectorSize : 0;
        return capture_files(folder);
    }
    // Walks the movi list and the index; checks what every file shares.
    void expect_movi_and_index(const avi_file& f, const CapFileResult& r)
    {
        const clip_test::riff_view& v = f.view;
        ASSERT_EQ(v.size(), r.dwFileSize);
        EXPECT_EQ(v.size() % sector, 0u);
        EXPECT_EQ(v.fourcc(0), "RIFF");
        EXPECT_EQ(v.u32(4), f.idx1 + v.u32(f.idx1 + 4));
        EXPECT_EQ(v.fourcc(4084), "LIST");
        EXPECT_EQ(v.fourcc(4092), "movi");
        ASSERT_EQ(v.fourcc(f.idx1), "idx1");
        const uint32_t entries = v.u32(f.idx1 + 4) / 16;
        ASSERT_GT(entries, 0u);
        EXPECT_EQ(v.u32(f.idx1 + 8 + 8), 4096u); // the first entry
        uint32_t frames = 0, odd = 0;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t e = f.idx1 + 8 + 16 * i;
            const std::string id = v.fourcc(e);
            const uint32_t at = v.u32(e + 8), length = v.u32(e + 12);
            EXPECT_EQ(at % 2, 0u) << "chunk " << i << " off word alignment";
            EXPECT_EQ(v.fourcc(at), id);
            EXPECT_EQ(v.u32(at + 4), length);
            EXPECT_EQ(v.u32(e + 4), id == "00db" ? 0x10u : 0u);
            frames += id == "00db";
            odd += length % 2;
            // The next chunk follows the pad byte: a padding chunk or the next entry.
            const uint32_t next = at + 8 + length + length % 2;
            const std::string follower = v.fourcc(next);
            EXPECT_TRUE(follower == "JUNK" || follower == "00db" || follower == "01wb" || follower == "idx1")
                << "after chunk " << i << ": " << follower;
        }
        EXPECT_EQ(frames, r.dwFrames);
        const uint32_t t = 8 + entries * 16;
        if (t % sector != 0) {
            EXPECT_EQ(v.fourcc(f.idx1 + t), "QUIB");
            EXPECT_EQ(f.idx1 + IndexPieceLength(entries * 16, sector), v.size());
        }
        EXPECT_GT(odd, 0u); // the simulated encoder's frames have both parities
    }
    uint32_t sector = 0;
};

TEST_F(CaptureLayout, VideoOnlyFile)
{
    CapProperties p = basic_properties();
    p.dwMaxFramesTotal = 40;
    const std::vector<std::string> files = capture(p);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<CapFileResult> r = results();
    ASSERT_EQ(r.size(), 1u);
    avi_file f(files[0]);
    expect_movi_and_index(f, r[0]);
    const clip_test::riff_view& v = f.view;
    EXPECT_EQ(v.u32(16), 200u);
    EXPECT_EQ(v.u32(44), 0x10010u);
    EXPECT_EQ(v.u32(48), 40u);
    EXPECT_EQ(v.u32(56), 1u);
    EXPECT_EQ(v.u32(60), v.u32(144)); // suggested buffer sizes
    EXPECT_EQ(v.u32(144) % 4096, 0u);
    EXPECT_EQ(v.u32(64), 320u);
    EXPECT_EQ(v.u32(68), 240u);
    EXPECT_EQ(v.u32(32), 33367u);
    EXPECT_EQ(v.u32(36), 10000u * 30); // half of 20 000 bytes a frame, one field
    EXPECT_EQ(v.fourcc(220), "JUNK");
    EXPECT_EQ(v.u32(224), 3856u);
    EXPECT_STREQ(reinterpret_cast<const char*>(v.bytes(228)), "Captured with vaDiru.dll Version 2.0030 (video only)");
}

TEST_F(CaptureLayout, AudioAndVideoFile)
{
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    p.dwAudioBlock = 15;
    p.dwMaxFramesTotal = 30;
    const std::vector<std::string> files = capture(p);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<CapFileResult> r = results();
    ASSERT_EQ(r.size(), 1u);
    avi_file f(files[0]);
    expect_movi_and_index(f, r[0]);
    const clip_test::riff_view& v = f.view;
    EXPECT_EQ(v.u32(16), 308u);
    EXPECT_EQ(v.u32(44), 0x10110u);
    EXPECT_EQ(v.u32(56), 2u);
    EXPECT_EQ(v.u32(60), 0u);
    EXPECT_EQ(v.fourcc(240), "auds");
    EXPECT_EQ(v.u32(264), 44100u);
    EXPECT_EQ(v.u32(272), r[0].dwAudioSamples);
    EXPECT_EQ(r[0].dwAudioSamples, 2u * 88284 / 4);
    EXPECT_EQ(v.u32(284), 4u);
    EXPECT_EQ(v.u16(312), 1u);
    EXPECT_EQ(v.u16(314), 2u);
    EXPECT_EQ(v.u32(320), 176400u);
    EXPECT_STREQ(reinterpret_cast<const char*>(v.bytes(336)), "Captured with vaDiru.dll Version 2.0030 (audio/video)");
    // One audio chunk after every 15 video chunks.
    std::string order;
    const uint32_t entries = v.u32(f.idx1 + 4) / 16;
    for (uint32_t i = 0; i < entries; ++i)
        order += v.fourcc(f.idx1 + 8 + 16 * i) == "01wb" ? 'a' : 'v';
    EXPECT_EQ(order, std::string(15, 'v') + "a" + std::string(15, 'v') + "a");
}

// The padding head behind a short audio piece lands on the audio gathered
// for the next chunk: those bytes are put back.
TEST_F(CaptureLayout, AudioGatheredBehindAChunkSurvivesItsPaddingHead)
{
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    ASSERT_TRUE(prepare(basic_properties(CAP_AUDIO_44100)));
    CaptureSession& s = *g_pCapture;
    ASSERT_EQ(s.StartCaptureFile(), 1u);
    uint8_t* data = s.pAudioAsm->Data() + 8;
    const uint32_t n = 1001;
    for (uint32_t i = 0; i < n + 64; ++i)
        data[i] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> behind(data + n, data + n + 64);
    ASSERT_EQ(s.WriteAudioChunk(data, n), 1u);
    EXPECT_EQ(std::vector<uint8_t>(data + n, data + n + 64), behind);
}

} // namespace
} // namespace capture_test
