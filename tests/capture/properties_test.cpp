// Capture properties as preparation completes them: geometry, audio
// chunking, buffers, index capacity and limits.
#include "capture_test.h"

#include "support/riff_view.h"

#include <cstring>
#include <thread>

namespace capture_test {
namespace {

class CaptureProperties : public CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    }
    CaptureSession& s() { return *g_pCapture; }
};

struct geometry_case {
    const char* name;
    uint16_t standard;
    uint32_t crop, half;
    uint32_t width, height;
    friend void PrintTo(const geometry_case& c, std::ostream* out) { *out << c.name; }
};

class Geometry : public CaptureProperties, public ::testing::WithParamInterface<geometry_case> {};

TEST_P(Geometry, FrameSize)
{
    const geometry_case& c = GetParam();
    CapProperties p = basic_properties();
    p.wVideoStandard = c.standard;
    p.bCrop = c.crop;
    p.bHalfSize = c.half;
    ASSERT_EQ(zkAVICap_SetCapProperties(caller, &p), 1u);
    EXPECT_EQ(s().Accepted.dwWidth, c.width);
    EXPECT_EQ(s().Accepted.dwHeight, c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, Geometry,
                         ::testing::Values(geometry_case{"Ntsc", 1, 0, 0, 640, 480},
                                           geometry_case{"NtscCropped", 1, 1, 0, 608, 464},
                                           geometry_case{"NtscHalf", 1, 0, 1, 320, 240},
                                           geometry_case{"NtscHalfCropped", 1, 1, 1, 304, 232},
                                           geometry_case{"Pal", 2, 0, 0, 768, 576},
                                           geometry_case{"PalCropped", 2, 1, 0, 736, 560},
                                           geometry_case{"PalHalf", 2, 0, 1, 384, 288},
                                           geometry_case{"PalHalfCropped", 2, 1, 1, 368, 280}),
                         [](const auto& param) { return std::string(param.param.name); });

struct audio_case {
    const char* name;
    uint16_t standard;
    uint32_t mode, block;
    uint32_t block_after, buf_size, buf_count, gather;
    friend void PrintTo(const audio_case& c, std::ostream* out) { *out << c.name; }
};

class AudioChunking : public CaptureProperties, public ::testing::WithParamInterface<audio_case> {};

TEST_P(AudioChunking, BuffersFollowTheChunk)
{
    const audio_case& c = GetParam();
    CapProperties p = basic_properties(c.mode);
    p.wVideoStandard = c.standard;
    p.dwAudioBlock = c.block;
    ASSERT_TRUE(prepare(p));
    EXPECT_EQ(s().Props.dwAudioBlock, c.block_after);
    if (c.buf_size != 0) {
        EXPECT_EQ(s().dwAudioBufSize, c.buf_size);
        EXPECT_EQ(s().dwAudioBufCount, c.buf_count);
    }
    if (c.gather != 0) {
        EXPECT_EQ(s().pAudioAsm->Size(), c.gather);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioChunking,
                         ::testing::Values(audio_case{"NtscBlock12Becomes10", 1, 1, 12, 10, 2 * 29428, 6, 0},
                                           audio_case{"NtscBlock0Becomes5", 1, 1, 0, 5, 29428, 12, 0},
                                           audio_case{"PalBlock0Becomes1", 2, 2, 0, 1, 7680, 50, 0},
                                           audio_case{"Above30Becomes30", 2, 7, 40, 30, 30 * 3528, 3, 0},
                                           audio_case{"Ntsc44100Block15", 1, 1, 15, 15, 88284, 4, 184768},
                                           audio_case{"Pal48000Block1", 2, 2, 1, 1, 7680, 50, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

struct capacity_case {
    const char* name;
    uint32_t frame_bytes, both_fields, capacity;
    friend void PrintTo(const capacity_case& c, std::ostream* out) { *out << c.name; }
};

class IndexCapacity : public CaptureProperties, public ::testing::WithParamInterface<capacity_case> {};

TEST_P(IndexCapacity, FromTheFrameByteTarget)
{
    CapProperties p = basic_properties();
    p.dwFrameBytes = GetParam().frame_bytes;
    p.bBothFields = GetParam().both_fields;
    ASSERT_TRUE(prepare(p));
    EXPECT_EQ(s().dwIndexCapacity, GetParam().capacity);
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexCapacity,
                         ::testing::Values(capacity_case{"RaisedTo50000", 100000, 1, 50000},
                                           capacity_case{"OneField", 100000, 0, 55833}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CaptureProperties, LimitsAreBroughtIntoRange)
{
    CapProperties p = basic_properties();
    p.dwFrameBytes = 4000;
    p.dwMaxBytesPerFile = 1048576;
    p.qwMaxBytesTotal = 0;
    p.dwMaxFramesPerFile = 0;
    p.dwMaxFramesTotal = 0;
    ASSERT_EQ(zkAVICap_SetCapProperties(caller, &p), 1u);
    EXPECT_EQ(s().Accepted.Props.dwFrameBytes, 8192u);
    EXPECT_EQ(s().Accepted.Props.dwMaxBytesPerFile, 15728640u);
    EXPECT_EQ(s().Accepted.Props.qwMaxBytesTotal, 15728640u);
    EXPECT_EQ(s().Accepted.Props.dwMaxFramesPerFile, 1u);
    EXPECT_EQ(s().Accepted.Props.dwMaxFramesTotal, 1u);
    // A file run on to the end of its chunk, with its index, stays below 2 GB.
    p.dwMaxBytesPerFile = 0xC0000000;
    ASSERT_EQ(zkAVICap_SetCapProperties(caller, &p), 1u);
    EXPECT_EQ(s().Accepted.Props.dwMaxBytesPerFile, 0x7F800000u);
}

TEST_F(CaptureProperties, RefusalsLeaveThePropertiesInvalid)
{
    struct row {
        const char* name;
        void (*change)(CapProperties&);
        uint32_t loc, err;
    };
    const row rows[] = {
        {"record size", [](CapProperties& p) { p.cbSize = 76; }, 204, VADIRU_ERR_CAP_RECORD_SIZE},
        {"standard", [](CapProperties& p) { p.wVideoStandard = 3; }, 206, VADIRU_ERR_CAP_VIDEO_STANDARD},
        {"audio mode", [](CapProperties& p) { p.dwAudioMode = 3; }, 251, VADIRU_ERR_CAP_AUDIO_MODE},
        {"frame bytes", [](CapProperties& p) { p.dwFrameBytes = 300000; }, 318, VADIRU_ERR_CAP_BYTES_PER_FRAME},
    };
    for (const row& r : rows) {
        CapProperties good = basic_properties();
        ASSERT_EQ(zkAVICap_SetCapProperties(caller, &good), 1u);
        CapProperties p = good;
        r.change(p);
        EXPECT_EQ(zkAVICap_SetCapProperties(caller, &p), 0u) << r.name;
        EXPECT_EQ(last_error_location(), r.loc) << r.name;
        EXPECT_EQ(last_error(), r.err) << r.name;
        // A wrong record size leaves the earlier properties valid; any other
        // refusal leaves none.
        EXPECT_EQ(g_pCapture->bPropsValid, r.loc == 204 ? 1u : 0u) << r.name;
        // Nothing of the refused record is kept.
        EXPECT_EQ(std::memcmp(&s().Accepted.Props, &good, 12), 0) << r.name;
        EXPECT_EQ(s().Accepted.Props.wVideoStandard, good.wVideoStandard) << r.name;
        EXPECT_EQ(s().Accepted.Props.dwAudioMode, good.dwAudioMode) << r.name;
        EXPECT_EQ(s().Accepted.Props.dwFrameBytes, good.dwFrameBytes) << r.name;
    }
    EXPECT_EQ(zkAVICap_Prepare(caller), 0u);
    EXPECT_EQ(last_error_location(), 205u);
    EXPECT_EQ(zkAVICap_SetCapProperties(caller, nullptr), 0u);
    EXPECT_EQ(last_error_location(), 203u);
}

TEST_F(CaptureProperties, PrepareTwiceAndUnprepareUnprepared)
{
    EXPECT_EQ(zkAVICap_Unprepare(caller), 0u);
    EXPECT_EQ(last_error_location(), 209u);
    EXPECT_EQ(last_error(), VADIRU_ERR_CAP_NOT_PREPARED);
    ASSERT_TRUE(prepare(basic_properties()));
    EXPECT_EQ(zkAVICap_Prepare(caller), 0u);
    EXPECT_EQ(last_error_location(), 290u);
    EXPECT_EQ(last_error(), VADIRU_ERR_CAP_PREPARED);
    ASSERT_EQ(zkAVICap_Unprepare(caller), 1u);
    // Unpreparation forgets the directories and frees every buffer.
    EXPECT_EQ(s().dwPathCount.load(), 0u);
    EXPECT_EQ(s().pIndexBuf, nullptr);
    EXPECT_EQ(s().VideoBuf[0], nullptr);
    EXPECT_EQ(s().pWriter, nullptr);
}

// Every buffer, the writer and the encoder set-up fail once in turn: the
// preparation fails cleanly and the next one succeeds.
TEST_F(CaptureProperties, FailedPreparationReleasesEverything)
{
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_Encoder_Init:1"), 1u) << kdxsim_last_problem();
    CapProperties p = basic_properties(CAP_AUDIO_48000);
    ASSERT_EQ(zkAVICap_SetCapProperties(caller, &p), 1u);
    EXPECT_EQ(zkAVICap_Prepare(caller), 0u);
    EXPECT_EQ(last_error_location(), 316u);
    EXPECT_EQ(s().bPrepared, 0u);
    EXPECT_EQ(s().VideoBuf[0], nullptr);
    EXPECT_EQ(s().dwPathCount.load(), 0u);
    for (int nth = 1; nth <= 3; ++nth) {
        plat::hooks::inject_failure(plat::hooks::op::vm_alloc, uint32_t(nth), false, 12);
        ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
        EXPECT_EQ(zkAVICap_Prepare(caller), 0u) << nth;
        EXPECT_EQ(last_error(), VADIRU_ERR_NO_MEMORY) << nth;
        EXPECT_EQ(s().bPrepared, 0u);
        plat::hooks::clear_failures();
    }
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    EXPECT_EQ(zkAVICap_Prepare(caller), 1u);
}

void VADIRU_CALL ignore_callback(uint32_t, uint32_t) {}

// Properties and the callback set while a capture runs: the capture goes on
// with the properties of its preparation (its headers say NTSC half size at
// 30 fps, with sound); the new ones are the next preparation's. The
// ThreadSanitizer build sees no race with the capture thread or with the
// callback's delivery.
TEST_F(CaptureProperties, PropertiesSetDuringACaptureAreTheNextPreparations)
{
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    p.dwMaxFramesPerFile = 30;
    p.dwMaxFramesTotal = 300;
    ASSERT_TRUE(start(p));
    CapProperties pal = basic_properties(CAP_AUDIO_NONE);
    pal.wVideoStandard = CAP_STANDARD_PAL;
    pal.bHalfSize = 0;
    pal.dwMaxFramesTotal = 10;
    for (uint32_t i = 0; g_pCapture->bThreadRunning.load(); ++i) {
        ASSERT_EQ(zkAVICap_SetCapProperties(caller, &pal), 1u);
        ASSERT_EQ(zkAVICap_SetCallback(caller, ignore_callback, i), 1u);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 10u);
    for (const CapFileResult& f : files) {
        SCOPED_TRACE(f.szName);
        EXPECT_EQ(f.dwFrames, 30u);
        EXPECT_GT(f.dwAudioBytes, 0u);
        clip_test::riff_view v(f.szName);
        EXPECT_EQ(v.u32(32), 33367u);
        EXPECT_EQ(v.u32(56), 2u); // streams
        EXPECT_EQ(v.u32(64), 320u);
        EXPECT_EQ(v.u32(68), 240u);
    }
    ASSERT_EQ(zkAVICap_Unprepare(caller), 1u);
    ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    ASSERT_EQ(zkAVICap_Prepare(caller), 1u);
    EXPECT_EQ(s().bPAL, 1u);
    EXPECT_EQ(s().dwWidth, 768u);
    EXPECT_EQ(s().dwHeight, 576u);
    EXPECT_EQ(s().Props.dwAudioMode, CAP_AUDIO_NONE);
}

// An open whose encoder failed keeps the session; preparing it is refused,
// not a crash.
TEST_F(CaptureProperties, PrepareNeedsTheEncoderOpen)
{
    ASSERT_EQ(zkAVICap_Close(caller), 1u);
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_Encoder_Open:1"), 1u) << kdxsim_last_problem();
    EXPECT_EQ(zkAVICap_Open(caller), 0u);
    EXPECT_EQ(last_error_location(), 244u);
    ASSERT_NE(g_pCapture, nullptr);
    const CapProperties p = basic_properties();
    ASSERT_EQ(zkAVICap_SetCapProperties(caller, &p), 1u);
    EXPECT_EQ(zkAVICap_Prepare(caller), 0u);
    EXPECT_EQ(last_error_location(), 345u);
    EXPECT_EQ(zkAVICap_Open(caller), 0u); // still open
    EXPECT_EQ(last_error_location(), 180u);
    EXPECT_EQ(zkAVICap_Close(caller), 1u);
    EXPECT_EQ(zkAVICap_Open(caller), 1u);
}

} // namespace
} // namespace capture_test
