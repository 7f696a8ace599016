// How a capture ends when the board or the disk lets it down: sound that
// stops arriving, refused buffers, a stream that does not stop. Stalls and
// time-outs run on the test's clock.
#include "capture_test.h"

#include "support/riff_view.h"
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

struct end_case {
    const char* name;
    uint32_t audio_mode;
    const char* fault; // KDXSIM_FAIL once 20 frames are in
    uint32_t code;
    friend void PrintTo(const end_case& c, std::ostream* out) { *out << c.name; }
};

class EndedCapture : public CaptureEnds, public ::testing::WithParamInterface<end_case> {};

// However the capture ends, the file being written is finished with what
// it holds: its index and final headers, and its counts in the result.
TEST_P(EndedCapture, FinishesTheCurrentFile)
{
    const end_case& c = GetParam();
    clock_driver clock;
    ASSERT_TRUE(start(basic_properties(c.audio_mode)));
    ASSERT_TRUE(wait_frames(20));
    ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", c.fault), 1u) << kdxsim_last_problem();
    clock.fast();
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(callbacks.end_code(), c.code);
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 1u);
    uint32_t frames = 0;
    for (const CapFileResult& f : files) {
        SCOPED_TRACE(f.szName);
        frames += f.dwFrames;
        clip_test::riff_view v(f.szName);
        ASSERT_TRUE(v.loaded());
        EXPECT_EQ(v.size(), f.dwFileSize);
        EXPECT_EQ(v.u32(48), f.dwFrames);
        const uint32_t idx1 = 4092 + v.u32(4088);
        ASSERT_EQ(v.fourcc(idx1), "idx1");
        uint32_t video_entries = 0;
        for (uint32_t e = 0; e < v.u32(idx1 + 4) / 16; ++e)
            video_entries += v.fourcc(idx1 + 8 + 16 * e) == "00db";
        EXPECT_EQ(video_entries, f.dwFrames);
    }
    EXPECT_GE(files.back().dwFrames, 20u);
    EXPECT_EQ(frames, g_pCapture->dwFramesTotal.load());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndedCapture,
    ::testing::Values(end_case{"NoFrames", CAP_AUDIO_NONE, "kdx_UpdateBuffer:1+", CAP_EVENT_NO_FRAMES},
                      end_case{"SoundStalled", CAP_AUDIO_44100, "kdx_UpdateAudioBuffer:1+", CAP_EVENT_NO_FRAMES},
                      end_case{"VideoBufferRefused", CAP_AUDIO_NONE, "kdx_Encoder_AddBuffer:7", CAP_EVENT_ERROR},
                      end_case{"AudioBufferRefused", CAP_AUDIO_44100, "kdx_AudioCap_AddBuffer:3", CAP_EVENT_ERROR}),
    vadiru_test::named_case{});

// Others fill the volume while a file is written: the file ends once the
// volume is down to its reserve, finished within it, and the capture ends
// for want of room for the next file; no write finds the disk full.
TEST_F(CaptureEnds, VolumeFilledByOthersLeavesTheFileFinished)
{
    ASSERT_TRUE(use_filling_volume(dir("filling")));
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    p.dwMaxFramesPerFile = 100000;
    p.dwMaxFramesTotal = 100000;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_frames(20));
    fill_volume(18 * 1048576);
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_NO_ROOM);
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 1u);
    const CapFileResult& f = files[0];
    EXPECT_TRUE(finished_file(f));
    EXPECT_GT(f.dwFrames, 20u);
    EXPECT_EQ(f.dwFrames % 5, 0u); // on a whole audio chunk
}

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

struct stall_case {
    const char* name;
    const char* configuration;
    bool writer_thread; // the stalled write is the writer thread's
    friend void PrintTo(const stall_case& c, std::ostream* out) { *out << c.name; }
};

class StalledWrite : public CaptureEnds, public ::testing::WithParamInterface<stall_case> {
protected:
    std::string configuration() const override { return GetParam().configuration; }
};

// A write that does not return, on the writer thread (threaded mode) or on
// the capture thread (direct mode). No thread is ended from outside and
// nothing it uses is freed: the calls that would free fail within their
// bound with a report, the status still answers, and a new preparation is
// refused. The writer thread is handed its writer, file and cache and frees
// them itself once its write returns; then everything is released.
TEST_P(StalledWrite, LeavesTheThreadWhatItUses)
{
    const stall_case& c = GetParam();
    scoped_timeout lock_wait(timeout::capture_lock_wait, 500);
    scoped_timeout thread_end(timeout::capture_thread_end, 1000);
    clock_driver clock;
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 100000;
    p.dwMaxFramesTotal = 100000;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_frames(20));
    plat::hooks::stall_write(1);
    ASSERT_TRUE(eventually([] { return plat::hooks::stalled_writes() == 1; }, "no write stalled"));
    clock.fast();
    if (c.writer_thread) {
        ASSERT_TRUE(wait_for_end());
        EXPECT_EQ(callbacks.end_code(), CAP_EVENT_ERROR);
    } else {
        EXPECT_EQ(zkAVICap_EndCapture(caller), 0u);
        EXPECT_EQ(last_error_location(), 226u);
    }
    EXPECT_EQ(zkAVICap_Unprepare(caller), 0u);
    EXPECT_EQ(last_error_location(), 226u);
    if (c.writer_thread) {
        EXPECT_EQ(g_pCapture->pWriter, nullptr);
        EXPECT_EQ(g_pCapture->pCacheBuf, nullptr);
        EXPECT_EQ(CaptureFileWriter::Lingering(), 1u);
    } else {
        EXPECT_NE(g_pCapture->pWriter, nullptr);
        EXPECT_NE(g_pCapture->VideoBuf[0], nullptr);
    }
    EXPECT_EQ(zkAVICap_Close(caller), 0u);
    EXPECT_EQ(last_error_location(), 226u);
    ASSERT_NE(g_pCapture, nullptr);
    CapStatus status{};
    status.cbSize = sizeof status;
    EXPECT_EQ(zkAVICap_GetStatus(caller, &status), 1u);
    EXPECT_EQ(zkAVICap_Prepare(caller), 0u);

    plat::hooks::release_writes();
    ASSERT_TRUE(eventually([] { return CaptureFileWriter::Lingering() == 0 && !g_pCapture->bThreadRunning.load(); },
                           "the stalled thread did not return"));
    EXPECT_EQ(zkAVICap_Unprepare(caller), 1u) << "location " << last_error_location();
    EXPECT_EQ(zkAVICap_Close(caller), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledWrite,
                         ::testing::Values(stall_case{"WriterThread", "CapWriteMode=3\n", true},
                                           stall_case{"CaptureThread", "CapWriteMode=1\n", false}),
                         vadiru_test::named_case{});

} // namespace
} // namespace capture_test
