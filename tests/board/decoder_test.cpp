// The decoder: order, done bits, pace, the wrap at the cache's end,
// underruns, the stall, and the video queries.
#include "board_test.h"

#include <algorithm>
#include <chrono>

namespace board_test {
namespace {

using clock = std::chrono::steady_clock;

class DecoderTest : public BoardTest {};

std::vector<std::vector<uint8_t>> numbered_frames(uint32_t count)
{
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t i = 0; i < count; ++i)
        frames.push_back(jpeg_frame(i));
    return frames;
}

TEST_F(DecoderTest, ShowsFramesInQueueOrderAndSetsTheirDoneBits)
{
    decoder_session decoder;
    auto frames = numbered_frames(5);
    decoder.queue_frames(frames);
    EXPECT_FALSE(decoder.done(0)) << "nothing is shown before the stream starts";
    EXPECT_EQ(kdx_Decoder_StillPlaying(decoder.h), 1u);

    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));

    std::vector<std::string> expected;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(decoder.done(uint32_t(i))) << "slot " << i;
        expected.push_back(md5(frames[i]) + " " + std::to_string(frames[i].size()));
    }
    EXPECT_EQ(shown_frames(), expected);
    EXPECT_EQ(frame_lines().front(), "START");
    EXPECT_EQ(counters().decode_errors, 0u);
}

TEST_F(DecoderTest, AFrameWrappingAroundTheCacheEndArrivesWhole)
{
    set("KDXSIM_DECODE", "1");
    decoder_session decoder(64 * 1024);
    std::vector<uint8_t> frame = jpeg_frame(7);
    ASSERT_GT(frame.size(), 200u);
    uint32_t offset = uint32_t(decoder.cache.size() - 100);
    decoder.place(offset, frame);
    ASSERT_EQ(decoder.queue(0, offset, uint32_t(frame.size())), 1u);
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));

    EXPECT_EQ(shown_frames(), std::vector<std::string>{md5(frame) + " " + std::to_string(frame.size())});
    EXPECT_EQ(counters().decode_errors, 0u);
}

// Without a trace the decoder checks frames where they lie, or joined when
// they wrap; the last call's line is kept.
TEST_F(DecoderTest, WithoutATraceFramesAreCheckedInPlaceOrJoined)
{
    set("KDXSIM_TRACE_DIR", nullptr);
    decoder_session decoder(64 * 1024);
    std::vector<uint8_t> frame = jpeg_frame(7);
    uint32_t offset = uint32_t(decoder.cache.size() - 100);
    decoder.place(offset, frame);
    decoder.place(0x4000, frame);
    decoder.place(0x8000, {0x00, 0x11, 0x22, 0x33, 0x44});
    ASSERT_EQ(decoder.queue(0, offset, uint32_t(frame.size())), 1u);
    EXPECT_EQ(last_call(), "kdx_Decoder_AddBuffer 1 offset=" + std::to_string(offset) + " length=" +
                               std::to_string(frame.size()) + " -> 1");
    ASSERT_EQ(decoder.queue(1, 0x4000, uint32_t(frame.size())), 1u);
    ASSERT_EQ(decoder.queue(2, 0x8000, 5), 1u);
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));
    EXPECT_EQ(counters().frames_shown, 3u);
    EXPECT_EQ(counters().decode_errors, 1u);

    decoder.slots[3].dwOffset = 1 << 20;
    EXPECT_EQ(kdx_Decoder_AddBuffer(decoder.h, &decoder.slots[3]), 0u);
    EXPECT_NE(last_call().find("kdx_Decoder_AddBuffer 1 offset=1048576 length="), std::string::npos) << last_call();
}

struct pace_case {
    const char* name;
    uint16_t standard;
    const char* speed;
    uint32_t frames;
    int minimum_ms;
    friend void PrintTo(const pace_case& c, std::ostream* out) { *out << c.name; }
};

class DecoderPaceTest : public DecoderTest, public ::testing::WithParamInterface<pace_case> {};

// Only a lower bound: the board never shows frames faster than its standard.
TEST_P(DecoderPaceTest, ShowsOneFramePerFrameTime)
{
    const pace_case& c = GetParam();
    set("KDXSIM_SPEED", c.speed);
    decoder_session decoder;
    ASSERT_EQ(kdx_SetVideoStandard(decoder.h, c.standard), 1u);
    decoder.queue_frames(numbered_frames(c.frames));
    auto start = clock::now();
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
    EXPECT_GE(elapsed.count(), c.minimum_ms);
    EXPECT_EQ(shown_frames().size(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DecoderPaceTest,
                         ::testing::Values(pace_case{"PalRealtime", kdx_standard_pal, "realtime", 4, 4 * 40},
                                           pace_case{"NtscRealtime", kdx_standard_ntsc, "realtime", 4, 4 * 33},
                                           pace_case{"PalFourTimes", kdx_standard_pal, "4", 8, 8 * 10}),
                         named_case());

TEST_F(DecoderTest, UnderrunsCountOnlyWhileTheStreamRunsOn)
{
    set("KDXSIM_SPEED", "4");  // 10 ms frames
    decoder_session decoder;
    auto frames = numbered_frames(3);
    decoder.place(0, frames[0]);
    ASSERT_EQ(decoder.queue(0, 0, uint32_t(frames[0].size())), 1u);
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.done(0); }));

    // The queue runs dry for several frame times, then a frame comes late.
    sleep_ms(60);
    decoder.place(100000, frames[1]);
    ASSERT_EQ(decoder.queue(1, 100000, uint32_t(frames[1].size())), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.done(1); }));
    uint32_t dropped = kdx_Decoder_GetDroppedFrames(decoder.h);
    EXPECT_GE(dropped, 3u);
    EXPECT_EQ(counters().video_underruns, dropped);
    std::vector<std::string> lines = frame_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "UNDERRUN"), dropped);
    EXPECT_EQ(lines.back().rfind("F ", 0), 0u) << "the underruns come before the late frame";

    // Holding the last frame until the stop, and waiting while stopped, drop nothing.
    sleep_ms(60);
    ASSERT_EQ(kdx_Decoder_StreamStop(decoder.h), 1u);
    sleep_ms(60);
    decoder.place(200000, frames[2]);
    ASSERT_EQ(decoder.queue(2, 200000, uint32_t(frames[2].size())), 1u);
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.done(2); }));
    EXPECT_EQ(kdx_Decoder_GetDroppedFrames(decoder.h), dropped);
}

// In real time the stream moves on inside the host's calls: a host that
// polls sees every frame shown in its time, and the stream's thread does not
// wake for each (once at its start; once more only if the polls stopped for
// a second on a loaded machine).
TEST_F(DecoderTest, AHostThatCallsMovesTheStreamOnWithoutItsThread)
{
    set("KDXSIM_SPEED", "4");  // 10 ms frames
    decoder_session decoder;
    decoder.queue_frames(numbered_frames(8));
    kdxsim_thread_use before{};
    kdxsim_get_thread_use(&before);
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));
    ASSERT_EQ(kdx_Decoder_StreamStop(decoder.h), 1u);
    kdxsim_thread_use after{};
    kdxsim_get_thread_use(&after);
    EXPECT_EQ(shown_frames().size(), 8u);
    EXPECT_EQ(counters().video_underruns, 0u);
    EXPECT_LE(after.steps - before.steps, 2u) << "the stream's thread woke for frames the calls showed";
}

TEST_F(DecoderTest, MaxSpeedCountsNoUnderruns)
{
    decoder_session decoder;
    auto frames = numbered_frames(2);
    decoder.place(0, frames[0]);
    decoder.queue(0, 0, uint32_t(frames[0].size()));
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.done(0); }));
    sleep_ms(50);
    decoder.place(100000, frames[1]);
    decoder.queue(1, 100000, uint32_t(frames[1].size()));
    ASSERT_TRUE(wait_for([&] { return decoder.done(1); }));
    EXPECT_EQ(kdx_Decoder_GetDroppedFrames(decoder.h), 0u);
}

TEST_F(DecoderTest, StallAfterStopsCompletingFrames)
{
    set("KDXSIM_STALL_AFTER", "2");
    decoder_session decoder;
    decoder.queue_frames(numbered_frames(4));
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.done(1); }));
    sleep_ms(100);
    EXPECT_FALSE(decoder.done(2));
    EXPECT_EQ(kdx_Decoder_StillPlaying(decoder.h), 1u);
    EXPECT_EQ(counters().frames_shown, 2u);
}

TEST_F(DecoderTest, ResetReturnsQueuedFramesUnshown)
{
    decoder_session decoder;
    decoder.queue_frames(numbered_frames(3));
    ASSERT_EQ(kdx_Decoder_StreamReset(decoder.h), 1u);
    EXPECT_EQ(kdx_Decoder_StillPlaying(decoder.h), 0u);
    EXPECT_TRUE(decoder.done(2));
    EXPECT_TRUE(shown_frames().empty());
    EXPECT_EQ(frame_lines(), std::vector<std::string>{"RESET"});
}

// The library's stop drain and its playback thread's teardown address the
// decoder at once: Fini may find the stream started again.
TEST_F(DecoderTest, FiniEndsARunningStream)
{
    decoder_session decoder;
    decoder.queue_frames(numbered_frames(2));
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_EQ(kdx_Decoder_Fini(decoder.h), 1u);
    EXPECT_EQ(kdx_Decoder_StillPlaying(decoder.h), 0u);
    EXPECT_TRUE(decoder.done(1));
    EXPECT_EQ(kdx_Decoder_Close(decoder.h), 1u) << "the stream no longer runs";
}

TEST_F(DecoderTest, EmptyFrameRepeatsThePictureWithoutError)
{
    decoder_session decoder;
    ASSERT_EQ(decoder.queue(0, 0, 0), 1u);
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    ASSERT_TRUE(wait_for([&] { return decoder.drained(); }));
    EXPECT_EQ(shown_frames(), std::vector<std::string>{"d41d8cd98f00b204e9800998ecf8427e 0"});
    EXPECT_EQ(counters().decode_errors, 0u);
}

// The library registers its one-time caches under handle 1 before it opens
// the decoder, and keeps them across Close and Open.
TEST_F(DecoderTest, RegistrationsUnderHandleOneOutliveOpenAndClose)
{
    std::vector<uint8_t> cache(65536);
    VideoBufferHeader slot{cache.data(), uint32_t(cache.size()), uint32_t(cache.size())};
    ASSERT_EQ(kdx_Decoder_PrepareCache(1, &slot), 1u) << last_call();
    decoder_init_params init{};
    for (int session = 0; session < 2; ++session) {
        ASSERT_EQ(kdx_Decoder_Open(0), 1);
        ASSERT_EQ(kdx_Decoder_Init(1, &init), 1u);
        std::vector<uint8_t> frame = jpeg_frame(uint32_t(session));
        std::copy(frame.begin(), frame.end(), cache.begin());
        slot.dwOffset = 0;
        slot.dwLength = uint32_t(frame.size());
        ASSERT_EQ(kdx_Decoder_AddBuffer(1, &slot), 1u) << last_call();
        ASSERT_EQ(kdx_Decoder_StreamStart(1), 1u);
        ASSERT_TRUE(wait_for([] { return kdx_Decoder_StillPlaying(1) == 0; }));
        ASSERT_EQ(kdx_Decoder_StreamStop(1), 1u);
        ASSERT_EQ(kdx_Decoder_Fini(1), 1u);
        ASSERT_EQ(kdx_Decoder_Close(1), 1u);
    }
    EXPECT_EQ(kdx_Decoder_UnprepareCache(1, &slot), 1u);
}

TEST_F(DecoderTest, VideoQueriesFollowTheStandard)
{
    decoder_session decoder;
    video_dimension dim{};
    video_rect rect{};
    EXPECT_EQ(kdx_GetVideoStandard(decoder.h), kdx_standard_pal);
    ASSERT_EQ(kdx_GetVideoDimension(decoder.h, &dim), 1u);
    EXPECT_EQ(dim.dwWidth, 720u);
    EXPECT_EQ(dim.dwHeight, 576u);
    EXPECT_EQ(kdx_GetMicroSecPerFrame(decoder.h), 40000u);
    ASSERT_EQ(kdx_GetVideoOutputRect(decoder.h, &rect), 1u);
    EXPECT_EQ(rect.right, 720);
    EXPECT_EQ(rect.bottom, 576);

    ASSERT_EQ(kdx_SetVideoStandard(decoder.h, kdx_standard_ntsc), 1u);
    ASSERT_EQ(kdx_GetVideoDimension(decoder.h, &dim), 1u);
    EXPECT_EQ(dim.dwHeight, 486u);
    EXPECT_EQ(kdx_GetMicroSecPerFrame(decoder.h), 33367u);

    video_rect centred{8, 0, 712, 486};
    ASSERT_EQ(kdx_SetVideoOutputRect(decoder.h, &centred), 1u);
    ASSERT_EQ(kdx_GetVideoOutputRect(decoder.h, &rect), 1u);
    EXPECT_EQ(rect.left, 8);
    EXPECT_EQ(rect.right, 712);

    set("KDXSIM_DISPLAY", "704x480");
    ASSERT_EQ(kdx_GetVideoDimension(decoder.h, &dim), 1u);
    EXPECT_EQ(dim.dwWidth, 704u);
    EXPECT_EQ(dim.dwHeight, 480u);
}

} // namespace
} // namespace board_test
