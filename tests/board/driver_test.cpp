// The driver as a whole: the call log's form, kdx_GoodBye shutting down what
// the host left running, and calls from several threads at once.
#include "board_test.h"

#include <atomic>
#include <thread>

namespace board_test {
namespace {

class DriverTest : public BoardTest {};

TEST_F(DriverTest, TheCallLogNamesArgumentsAndResults)
{
    decoder_session decoder(65536);
    decoder.queue(0, 4096, 30928);
    ASSERT_EQ(kdx_GoodBye(0), 1u);
    std::vector<std::string> lines = call_lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "kdx_Initialize 0 -> 1");
    EXPECT_EQ(lines[1], "kdx_Decoder_Open 0 -> 1");
    EXPECT_EQ(lines[2], "kdx_Decoder_Init 1 rect=0,0,720,288 -> 1");
    EXPECT_EQ(lines[3], "kdx_Decoder_PrepareCache 1 size=65536 -> 1");
    EXPECT_EQ(lines.end()[-2], "kdx_Decoder_AddBuffer 1 offset=4096 length=30928 -> 1");
    EXPECT_EQ(lines.back(), "kdx_GoodBye 0 -> 1");
}

TEST_F(DriverTest, GoodByeStopsAndClosesWhatTheHostLeft)
{
    set("KDXSIM_SPEED", "realtime");
    decoder_session decoder;
    decoder.queue_frames({jpeg_frame(1), jpeg_frame(2), jpeg_frame(3)});
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);
    encoder_session encoder(kdx_standard_pal, 64, 24, false);
    ASSERT_EQ(kdx_Encoder_StreamStart(encoder.h), 1u);

    ASSERT_EQ(kdx_GoodBye(0), 1u);
    uint32_t shown = counters().frames_shown;
    sleep_ms(100);
    EXPECT_EQ(counters().frames_shown, shown) << "nothing plays after GoodBye";

    ASSERT_EQ(kdx_Initialize(0), 1u);
    EXPECT_EQ(kdx_Decoder_Open(0), 1);
    EXPECT_EQ(kdx_Encoder_Open(0), 3);
    decoder_init_params init{};
    ASSERT_EQ(kdx_Decoder_Init(1, &init), 1u);
    EXPECT_EQ(kdx_Decoder_AddBuffer(1, &decoder.slots[0]), 0u);
    EXPECT_NE(last_call().find("the header is not registered"), std::string::npos);
}

// The library's playback thread queues and retires frames while the host's
// thread asks for status, and its stop drain and the thread's teardown stop
// the decoder at the same time.
TEST_F(DriverTest, CallsFromSeveralThreadsAtOnce)
{
    decoder_session decoder;
    std::vector<std::vector<uint8_t>> frames = {jpeg_frame(1), jpeg_frame(2), jpeg_frame(3)};
    uint32_t offset = 0;
    std::vector<uint32_t> offsets;
    for (const auto& frame : frames) {
        decoder.place(offset, frame);
        offsets.push_back(offset);
        offset += uint32_t(frame.size());
    }
    ASSERT_EQ(kdx_Decoder_StreamStart(decoder.h), 1u);

    const uint32_t total = 300;
    std::atomic<bool> feeding{true};
    std::thread status([&] {
        while (feeding) {
            kdx_Decoder_StillPlaying(decoder.h);
            kdx_Decoder_GetDroppedFrames(decoder.h);
            kdx_GetVideoStandard(decoder.h);
        }
    });
    uint32_t queued = 0, retired = 0;
    while (retired < total) {
        while (queued < total && queued - retired < 33) {
            uint32_t n = queued % 3;
            ASSERT_EQ(decoder.queue(queued % 35, offsets[n], uint32_t(frames[n].size())), 1u) << last_call();
            ++queued;
        }
        if (decoder.done(retired % 35))
            ++retired;
    }
    feeding = false;
    status.join();

    std::thread drain([&] {
        kdx_Decoder_StreamReset(decoder.h);
        kdx_Decoder_StreamStop(decoder.h);
    });
    std::thread teardown([&] {
        kdx_Decoder_StreamStop(decoder.h);
        kdx_Decoder_StreamReset(decoder.h);
    });
    drain.join();
    teardown.join();

    EXPECT_EQ(counters().frames_shown, total);
    std::vector<std::string> shown = shown_frames();
    ASSERT_EQ(shown.size(), total);
    for (uint32_t i = 0; i < total; ++i)
        ASSERT_EQ(shown[i], md5(frames[i % 3]) + " " + std::to_string(frames[i % 3].size())) << "frame " << i;
    EXPECT_EQ(kdx_Decoder_Close(decoder.h), 1u);
}

} // namespace
} // namespace board_test
