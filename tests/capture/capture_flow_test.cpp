// Captures from the simulated encoder, start to end, as a host runs them:
// file limits at audio chunk boundaries, the ways a capture ends, results,
// and failures while it runs.
#include "capture_test.h"

#include "support/riff_view.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace capture_test {
namespace {

constexpr uint32_t chunk_15_ntsc_44100 = 88284;

class CaptureFlow : public CaptureTest {
protected:
    void SetUp() override
    {
        CaptureTest::SetUp();
        ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    }
    CapStatus status()
    {
        CapStatus st{};
        st.cbSize = sizeof st;
        EXPECT_EQ(zkAVICap_GetStatus(caller, &st), 1u);
        return st;
    }
    // Polls the status until pred holds (at most 30 s).
    template <typename P>
    bool wait_status(P pred)
    {
        for (int i = 0; i < 3000; ++i) {
            if (pred(status()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(CaptureFlow, VideoOnlyFilesOfExactly100Frames)
{
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 100;
    p.dwMaxFramesTotal = 250;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].dwFrames, 100u);
    EXPECT_EQ(files[1].dwFrames, 100u);
    EXPECT_EQ(files[2].dwFrames, 50u);
    EXPECT_EQ(callbacks.count(CAP_EVENT_FILE_STARTED), 3u);
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_LIMIT);
}

// The limit is reached at frame 100 and moved to the end of its chunk.
TEST_F(CaptureFlow, FileLimitMovesToTheEndOfTheAudioChunk)
{
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    p.dwAudioBlock = 15;
    p.dwMaxFramesPerFile = 100;
    p.dwMaxFramesTotal = 210;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 2u);
    for (const CapFileResult& f : files) {
        EXPECT_EQ(f.dwFrames, 105u);
        EXPECT_EQ(f.dwAudioBytes, 7u * chunk_15_ntsc_44100);
        EXPECT_EQ(f.dwAudioSamples, 7u * chunk_15_ntsc_44100 / 4);
    }
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_LIMIT);
}

// A file limit met together with the total ends the capture: no file is
// opened past the totals.
TEST_F(CaptureFlow, FileLimitMetWithTheTotalEndsTheCapture)
{
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    p.dwAudioBlock = 15;
    p.dwMaxFramesPerFile = 100;
    p.dwMaxFramesTotal = 105;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].dwFrames, 105u);
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_LIMIT);
}

TEST_F(CaptureFlow, EndCaptureRunsOnToTheEndOfTheAudioChunk)
{
    CapProperties p = basic_properties(CAP_AUDIO_44100);
    p.dwAudioBlock = 15;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_status([](const CapStatus& st) { return st.dwTotalFrames >= 7; }));
    ASSERT_EQ(zkAVICap_EndCapture(caller), 1u);
    EXPECT_FALSE(g_pCapture->bThreadRunning.load());
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].dwFrames % 15, 0u);
    EXPECT_EQ(files[0].dwAudioBytes, files[0].dwFrames / 15 * chunk_15_ntsc_44100);
    EXPECT_GT(files[0].dwFileSize, 0u);
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_ENDED);
}

TEST_F(CaptureFlow, SingleFileEndsAfterTheFirstFile)
{
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 20;
    p.bSingleFile = 1;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_for_end());
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].dwFrames, 20u);
    EXPECT_EQ(callbacks.count(CAP_EVENT_FILE_STARTED), 1u);
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_LIMIT);
}

// Frames stop arriving (the encoder's updates fail from then on): the
// capture ends with code 16 once the test's clock has moved past 2 s, and
// the file being written is finished with the frames it holds.
TEST_F(CaptureFlow, NoFrameFor2SecondsEndsTheCapture)
{
    plat::hooks::install_clock(1000);
    ASSERT_TRUE(start(basic_properties()));
    // The loop's sleeps and its no-frame measure run on the test's clock.
    // After a few frames the encoder's buffers are never seen delivered again.
    bool stopped = false;
    for (int i = 0; i < 100000 && g_pCapture->bThreadRunning.load(); ++i) {
        if (!stopped && g_pCapture->dwFramesTotal.load() >= 5) {
            ASSERT_EQ(kdxsim_set("KDXSIM_FAIL", "kdx_UpdateBuffer:1+"), 1u) << kdxsim_last_problem();
            stopped = true;
        }
        // Until then the clock runs at half speed, so that a slow machine's
        // first frames come within the 2 s.
        plat::hooks::advance_clock(stopped ? 10 : 1);
        std::this_thread::sleep_for(std::chrono::microseconds(stopped ? 200 : 2000));
    }
    plat::hooks::remove_clock();
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_NO_FRAMES);
    const std::vector<CapFileResult> files = results();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_GE(files[0].dwFrames, 5u);
    EXPECT_EQ(files[0].dwFrames, status().dwTotalFrames);
    clip_test::riff_view v(files[0].szName);
    ASSERT_TRUE(v.loaded());
    EXPECT_EQ(v.size(), files[0].dwFileSize);
    EXPECT_EQ(v.size(), status().dwFileBytes);
    EXPECT_EQ(v.u32(48), files[0].dwFrames);
    EXPECT_EQ(v.fourcc(4092 + v.u32(4088)), "idx1");
}

TEST_F(CaptureFlow, OneCapturePerPreparation)
{
    ASSERT_TRUE(start(basic_properties()));
    EXPECT_EQ(zkAVICap_StartCapture(caller), 0u);
    EXPECT_EQ(last_error_location(), 342u);
    EXPECT_EQ(last_error(), VADIRU_ERR_CAP_RUNNING);
    // Right after the start: the end request is taken, not refused.
    EXPECT_EQ(zkAVICap_EndCapture(caller), 1u);
    EXPECT_EQ(zkAVICap_StartCapture(caller), 0u);
    EXPECT_EQ(last_error_location(), 343u);
    EXPECT_EQ(last_error(), VADIRU_ERR_CAP_ENDED);
    EXPECT_EQ(zkAVICap_EndCapture(caller), 0u);
    EXPECT_EQ(last_error_location(), 286u);
}

// A new preparation captures again, into files of its own.
TEST_F(CaptureFlow, ASecondPreparationCapturesAgain)
{
    clock_driver clock;
    CapProperties p = basic_properties();
    p.dwMaxFramesTotal = 20;
    for (int capture = 0; capture < 2; ++capture) {
        SCOPED_TRACE(capture);
        callbacks.clear();
        ASSERT_TRUE(start(p));
        ASSERT_TRUE(wait_for_end());
        EXPECT_EQ(callbacks.end_code(), CAP_EVENT_LIMIT);
        const std::vector<CapFileResult> files = results();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].dwFrames, 20u);
        ASSERT_EQ(zkAVICap_Unprepare(caller), 1u);
        ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
        plat::hooks::advance_clock(1); // the next preparation's tick, in its file names
    }
    EXPECT_EQ(capture_files(dir()).size(), 2u);
}

// Queried while files are added, the array holds every file it counts;
// queried again it has grown; after unpreparation nothing freed is handed out.
TEST_F(CaptureFlow, ResultsGrowWithTheFilesAndGoWithUnpreparation)
{
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 30;
    p.dwMaxFramesTotal = 300;
    ASSERT_TRUE(start(p));
    ASSERT_TRUE(wait_status([](const CapStatus& st) { return st.dwFiles >= 3; }));
    CapResult* early = nullptr;
    ASSERT_EQ(zkAVICap_GetCaptureResult(caller, &early), 1u);
    const uint32_t counted = early->dwFiles;
    EXPECT_GE(counted, 3u);
    for (uint32_t i = 0; i + 1 < counted; ++i)
        EXPECT_EQ(early->pFiles[i].dwFrames, 30u) << i;
    ASSERT_TRUE(wait_for_end());
    CapResult* later = nullptr;
    ASSERT_EQ(zkAVICap_GetCaptureResult(caller, &later), 1u);
    ASSERT_EQ(later->dwFiles, 10u);
    for (uint32_t i = 0; i < later->dwFiles; ++i)
        EXPECT_EQ(later->pFiles[i].dwFrames, 30u) << i;
    EXPECT_EQ(later->dwTotalFrames, 300u);
    ASSERT_EQ(zkAVICap_Unprepare(caller), 1u);
    EXPECT_EQ(later->pFiles, nullptr);
    EXPECT_EQ(later->dwFiles, 0u);
    // Asked outside a preparation, the summary holds no array to leak.
    for (int i = 0; i < 3; ++i) {
        CapResult* outside = nullptr;
        ASSERT_EQ(zkAVICap_GetCaptureResult(caller, &outside), 1u);
        EXPECT_EQ(outside->dwFiles, 0u);
        EXPECT_EQ(outside->pFiles, nullptr);
        EXPECT_EQ(outside->dwTotalFrames, 300u);
        EXPECT_EQ(g_pCapture->pFileResults, nullptr);
    }
    ASSERT_TRUE(prepare(basic_properties()));
    CapResult* fresh = nullptr;
    ASSERT_EQ(zkAVICap_GetCaptureResult(caller, &fresh), 1u);
    EXPECT_EQ(fresh->dwFiles, 0u);
}

TEST_F(CaptureFlow, CloseEndsARunningCaptureAndFinishesItsFile)
{
    ASSERT_TRUE(start(basic_properties()));
    ASSERT_TRUE(wait_status([](const CapStatus& st) { return st.dwTotalFrames >= 10; }));
    const std::string name = g_pCapture->pFileHead->szName;
    ASSERT_EQ(zkAVICap_Close(caller), 1u); // waits for the callbacks
    EXPECT_EQ(g_pCapture, nullptr);
    clip_test::riff_view v(name);
    ASSERT_TRUE(v.loaded());
    EXPECT_GT(v.u32(4), 0u);
    EXPECT_EQ(v.u32(48), v.u32(140)); // final frame counts
    EXPECT_GT(v.u32(48), 0u);
    EXPECT_TRUE(callbacks.has(CAP_EVENT_ENDED));
}

// Callbacks run on their own copies: one still running when the host
// closes is waited for, and nothing it holds is freed under it.
std::atomic<int> slow_callbacks_done{0};

void VADIRU_CALL slow_callback(uint32_t, uint32_t)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    slow_callbacks_done.fetch_add(1);
}

TEST_F(CaptureFlow, CloseWaitsForCallbacksStillRunning)
{
    slow_callbacks_done = 0;
    CapProperties p = basic_properties();
    p.dwMaxFramesTotal = 5;
    ASSERT_EQ(zkAVICap_SetCapProperties(caller, &p), 1u);
    ASSERT_EQ(zkAVICap_Prepare(caller), 1u);
    ASSERT_EQ(zkAVICap_SetCallback(caller, slow_callback, 0), 1u);
    ASSERT_EQ(zkAVICap_StartCapture(caller), 1u);
    ASSERT_TRUE(wait_for_end());
    ASSERT_EQ(zkAVICap_Close(caller), 1u);
    EXPECT_EQ(slow_callbacks_done.load(), 2); // file started, limit reached
    EXPECT_EQ(zkAVICap_SetCallback(caller, nullptr, 0), 0u);
}

// A callback that asks for the status while the host closes: the close,
// which holds the gate while it waits for the callback, refuses that call
// at once instead of waiting out both bounds. The callback asks until it is
// refused.
std::atomic<uint32_t> refusals_seen{0};

void VADIRU_CALL status_callback(uint32_t caller, uint32_t code)
{
    if (code == CAP_EVENT_FILE_STARTED)
        return;
    CapStatus st{};
    st.cbSize = sizeof st;
    while (zkAVICap_GetStatus(caller, &st) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    refusals_seen.fetch_add(1);
}

TEST_F(CaptureFlow, ACallbackAskingForTheStatusDoesNotHoldUpTheClose)
{
    const scoped_timeout gate(timeout::gate_wait, 60000);
    const scoped_timeout callbacks_end(timeout::capture_callbacks, 60000);
    refusals_seen = 0;
    CapProperties p = basic_properties();
    p.dwMaxFramesTotal = 5;
    ASSERT_EQ(zkAVICap_SetCapProperties(caller, &p), 1u);
    ASSERT_EQ(zkAVICap_Prepare(caller), 1u);
    ASSERT_EQ(zkAVICap_SetCallback(caller, status_callback, caller), 1u);
    ASSERT_EQ(zkAVICap_StartCapture(caller), 1u);
    ASSERT_TRUE(wait_status([](const CapStatus& st) { return st.dwTotalFrames >= 5; }));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(zkAVICap_Close(caller), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(refusals_seen.load(), 1u);
}

class CaptureFlowThreaded : public CaptureFlow {
protected:
    std::string configuration() const override { return "CapWriteMode=3\n"; }
};

// The writer thread's failed write reaches the capture loop: the capture
// ends with the write error reported, not silently.
TEST_F(CaptureFlowThreaded, FailedWriteEndsTheCaptureWithItsError)
{
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 100000;
    p.dwMaxFramesTotal = 100000;
    ASSERT_TRUE(prepare(p));
    plat::hooks::inject_failure(plat::hooks::op::file_write, 3, true, ENOSPC);
    ASSERT_EQ(zkAVICap_StartCapture(caller), 1u);
    ASSERT_TRUE(wait_for_end());
    plat::hooks::clear_failures();
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_ERROR);
    EXPECT_EQ(g_pCapture->dwLastErr, VADIRU_ERR_CAP_FILE_WRITE);
    EXPECT_LT(status().dwTotalFrames, 100000u);
}

// A file that cannot be finished ends the capture with that error; no next
// file is started over it.
TEST_F(CaptureFlow, FailedFinishStartsNoNextFile)
{
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 20;
    p.dwMaxFramesTotal = 100;
    ASSERT_TRUE(prepare(p));
    plat::hooks::inject_failure(plat::hooks::op::file_seek, 1, false, EIO);
    ASSERT_EQ(zkAVICap_StartCapture(caller), 1u);
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(results().size(), 1u);
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_ERROR);
    EXPECT_EQ(last_error_location(), 338u);
    EXPECT_EQ(last_error(), VADIRU_ERR_CAP_FILE_WRITE);
}

// Neither the writer's thread nor the capture thread can be made: the
// preparation fails with the one that failed and holds nothing.
TEST_F(CaptureFlow, PreparationNeedsItsThreads)
{
    const CapProperties p = basic_properties();
    ASSERT_EQ(zkAVICap_SetCapProperties(caller, &p), 1u);
    const uint32_t locations[] = {293, 221};
    for (uint32_t nth = 1; nth <= 2; ++nth) {
        plat::hooks::inject_failure(plat::hooks::op::thread_create, nth, false, 11);
        EXPECT_EQ(zkAVICap_Prepare(caller), 0u) << nth;
        EXPECT_EQ(last_error_location(), locations[nth - 1]) << nth;
        EXPECT_EQ(g_pCapture->bPrepared, 0u);
        EXPECT_EQ(g_pCapture->pWriter, nullptr);
        EXPECT_EQ(g_pCapture->hCaptureThread, nullptr);
        plat::hooks::clear_failures();
        ASSERT_EQ(zkAVICap_AddCapturePath(caller, dir().c_str(), 0), 1u);
    }
    EXPECT_EQ(zkAVICap_Prepare(caller), 1u);
}

// A notification thread that cannot be made loses its notification; the
// capture goes on.
TEST_F(CaptureFlow, LostNotificationDoesNotStopTheCapture)
{
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 20;
    p.dwMaxFramesTotal = 60;
    ASSERT_TRUE(prepare(p));
    plat::hooks::inject_failure(plat::hooks::op::thread_create, 1, false, 11);
    ASSERT_EQ(zkAVICap_StartCapture(caller), 1u);
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(results().size(), 3u);
    EXPECT_EQ(callbacks.count(CAP_EVENT_FILE_STARTED), 2u);
}

// The disk fills in the middle of a file: the capture ends with the write
// error, every file finished before stays whole, and the last is finished
// with what reached the disk.
TEST_F(CaptureFlow, FullDiskEndsTheCaptureKeepingFinishedFiles)
{
    CapProperties p = basic_properties();
    p.dwMaxFramesPerFile = 30;
    p.dwMaxFramesTotal = 100000;
    ASSERT_TRUE(prepare(p));
    plat::hooks::inject_disk_full(3 * 1024 * 1024);
    ASSERT_EQ(zkAVICap_StartCapture(caller), 1u);
    ASSERT_TRUE(wait_for_end());
    plat::hooks::clear_failures();
    EXPECT_EQ(callbacks.end_code(), CAP_EVENT_ERROR);
    EXPECT_EQ(g_pCapture->dwLastErr, VADIRU_ERR_CAP_FILE_WRITE);
    const std::vector<CapFileResult> files = results();
    ASSERT_GE(files.size(), 2u);
    uint32_t frames = 0;
    for (const CapFileResult& f : files) {
        EXPECT_TRUE(finished_file(f));
        frames += f.dwFrames;
    }
    EXPECT_EQ(files.front().dwFrames, 30u);
    EXPECT_GT(files.back().dwFrames, 0u);
    EXPECT_EQ(frames, g_pCapture->dwFramesTotal.load());
}

TEST_F(CaptureFlow, StatusNeedsItsSizeAndWritableMemory)
{
    CapStatus st{};
    st.cbSize = 44;
    EXPECT_EQ(zkAVICap_GetStatus(caller, &st), 0u);
    EXPECT_EQ(last_error_location(), 311u);
    EXPECT_EQ(zkAVICap_GetStatus(caller, nullptr), 0u);
    EXPECT_EQ(last_error_location(), 310u);
}

// A process that ends with its capture still running: detach ends it,
// finishes its file and deletes the session.
VADIRU_TEST_CHILD(exit_while_capturing)
{
    vadiru_process_attach(nullptr);
    kdxsim_set("KDXSIM_SPEED", "max");
    const uint16_t c = zkAVICap_Init(0, 0);
    CapProperties p = basic_properties();
    if (c == 0 || !zkAVICap_Open(c) || !zkAVICap_AddCapturePath(c, args.at(0).c_str(), 0) ||
        !zkAVICap_SetCapProperties(c, &p) || !zkAVICap_Prepare(c) || !zkAVICap_StartCapture(c))
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    vadiru_process_detach();
    return g_pCapture == nullptr ? 0 : 3;
}

TEST_F(CaptureFlow, DetachDeletesARunningSession)
{
    const std::string folder = dir("child");
    ASSERT_EQ(vadiru_test::run_child("exit_while_capturing", {folder}), 0);
    const std::vector<std::string> files = capture_files(folder);
    ASSERT_EQ(files.size(), 1u);
    clip_test::riff_view v(files[0]);
    EXPECT_GT(v.u32(48), 0u); // finished: its final frame count
}

} // namespace
} // namespace capture_test
