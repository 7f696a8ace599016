// How a capture ends when the board or the disk lets it down: sound that
// stops arriving, refused buffers, a stream that does not stop. Stalls and
// time-outs run on the test's clock.
#include "capture_test.h"

#include "platform/hooks.h"

#include <chrono>
#include <thread>

namespace capture_test {
namespace {

class CaptureEnds : public CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    }
    // Real time: frames come from the simulator's own threads.
    ::testing::AssertionResult wait_frames(uint32_t n)
    {
        for (int i = 0; i < 6000; ++i) {
            if (g_pCapture->dwFramesTotal.load() >= n)
                return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ::testing::AssertionFailure() << "fewer than " << n << " frames came";
    }
};

class StalledAudio : public CaptureEnds, public ::testing::WithParamInterface<bool> {};

// The audio input stops delivering: video waits for its sound, no frame is
// taken any more, and the capture ends by the no-frame time-out with its
// code, also when the host asks it to end meanwhile (EndCapture then returns
// once it has ended). The loop waits meanwhile: the clock only moves while
// something waits on it.
TEST_P(StalledAudio, EndsTheCaptureByTheNoFrameTimeout)
{
    clock_driver clock;
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_frames(20));
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_UpdateAudioBuffer:1+"), 1u) << kdxsim_last_problem();
    clock.fast();
    if (GetParam()) {
        EXPECT_EQ(zkAVICap_EndCapture(caller), 1u) << "location " << last_error_location();
    }
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_NO_FRAMES);
    EXPECT_GE(clock.moved(), 2000u);
    EXPECT_EQ(zkAVICap_EndCapture(caller), 0u);
    EXPECT_EQ(last_error_location(), 286u);
    EXPECT_EQ(zkAVICap_Unprepare(caller), 1u);
    EXPECT_EQ(zkAVICap_Close(caller), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledAudio, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "EndRequested" : "Alone"; });

uint32_t frames_captured()
{
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    return c.frames_captured;
}

// The board refuses every stop of the encoder's stream, which goes on
// filling the buffers it holds, a frame each 0.2 s of real time. The capture
// ends; unpreparation waits for the stream within its bound and, when that
// runs out, keeps the buffers (and reports it) instead of freeing them under
// the encoder, which then writes its next frame into them. Close keeps the
// session for the same reason.
TEST_F(CaptureEnds, BuffersOfAStreamThatDidNotStopAreKept)
{
    ASSERT_EQ(kdxsim_set("KDXSIM_SPEED", "0.15"), 1u) << kdxsim_last_problem();
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_Encoder_StreamStop:1+"), 1u) << kdxsim_last_problem();
    clock_driver clock;
    ASSERT_TRUE(start(basic_properties()));
    clock.fast();
    EXPECT_EQ(zkAVICap_EndCapture(caller), 1u) << "location " << last_error_location();
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(zkAVICap_Unprepare(caller), 0u);
    EXPECT_EQ(last_error_location(), 346u);
    EXPECT_NE(g_pCapture->VideoBuf[0], nullptr);
    const uint32_t before = frames_captured();
    for (int i = 0; i < 1000 && frames_captured() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(frames_captured(), before) << "the stream wrote no frame after the release";
    EXPECT_EQ(zkAVICap_Close(caller), 1u);
    EXPECT_EQ(last_error_location(), 346u);
}

// A stop refused once: the stream is asked again, stopped and reset, and
// everything is released.
TEST_F(CaptureEnds, StreamStopRefusedOnceIsAskedAgain)
{
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_Encoder_StreamStop:1"), 1u) << kdxsim_last_problem();
    CapProperties p = basic_properties();
    p.dwMaxFramesTotal = 30;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_LIMIT);
    EXPECT_EQ(zkAVICap_Unprepare(caller), 1u) << "location " << last_error_location();
    EXPECT_EQ(g_pCapture->VideoBuf[0], nullptr);
    EXPECT_EQ(zkAVICap_Close(caller), 1u);
}

} // namespace
} // namespace capture_test
