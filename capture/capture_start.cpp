// Starting and ending a capture, and handing free buffers to the encoder.
#include "capture/capture_session.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/timeouts.h"

namespace {

constexpr uint32_t realtime_priority_class = 0x100;
constexpr int above_normal_priority = 1;

// The request is set at the highest priority, so that nothing of the host's
// comes between; the priorities are then put back.
void request_end_promptly(std::atomic<uint32_t>& flag)
{
    const uint32_t saved_class = plat::process_priority_class();
    const int saved_priority = plat::current_thread_priority();
    plat::process_set_priority_class(realtime_priority_class);
    plat::current_thread_set_priority(above_normal_priority);
    flag = 1;
    plat::process_set_priority_class(saved_class);
    plat::current_thread_set_priority(saved_priority);
}

} // namespace

// One capture per preparation: a running or ended capture is refused.
uint32_t CaptureSession::StartCapture()
{
    if (!bPrepared) {
        ReportSessionError(207, VADIRU_ERR_CAP_NOT_PREPARED, nullptr);
        return 0;
    }
    if (bStarted) {
        const bool running = bThreadRunning.load();
        ReportSessionError(running ? 342 : 343, running ? VADIRU_ERR_CAP_RUNNING : VADIRU_ERR_CAP_ENDED, nullptr);
        return 0;
    }
    if (!StartCaptureFile()) {
        if (dwLastErr == VADIRU_ERR_NO_DISK_SPACE)
            ReportError(337, VADIRU_ERR_NO_DISK_SPACE, nullptr);
        Unprepare();
        return 0;
    }
    if (!pEncoder->Start())
        return 0;
    bCapturing = 1;
    bAbort = 0;
    // Before the thread runs, so that an EndCapture right now is taken.
    bThreadRunning = 1;
    bStarted = 1;
    if (!plat::thread_resume(hCaptureThread))
        ReportSessionErrorF(225, VADIRU_ERR_SYSTEM, "%lu", static_cast<unsigned long>(plat::last_error()));
    return 1;
}

uint32_t CaptureSession::EndCapture()
{
    if (!bThreadRunning.load()) {
        ReportSessionError(286, VADIRU_ERR_CAP_NOT_RUNNING, nullptr);
        return 0;
    }
    return AwaitCaptureEnd() ? 1 : 0;
}

bool CaptureSession::AwaitCaptureEnd()
{
    request_end_promptly(bEndRequested);
    const uint32_t start = plat::tick_count();
    while (bThreadRunning.load()) {
        // Only the process's exit ends it so: no one reads a report then,
        // and the report's lock may be held by a thread that is gone.
        if (CaptureThreadCut())
            return false;
        if (plat::tick_count() - start > timeout_ms(timeout::capture_thread_end)) {
            ReportSessionError(226, VADIRU_ERR_SYSTEM, "the capture thread did not end");
            return false;
        }
        plat::sleep_ms(5);
    }
    return true;
}

// The thread clears bThreadRunning before it returns: one that has ended
// with the flag still set was ended from outside (the process's exit on
// Windows), and what it left half done is not to be touched.
bool CaptureSession::CaptureThreadCut() const
{
    if (hCaptureThread == nullptr || plat::thread_exit_code(hCaptureThread) == plat::still_active)
        return false;
    return bThreadRunning.load() != 0;
}

uint32_t CaptureSession::QueueFreeBuffers()
{
    const uint16_t h = pEncoder->Handle();
    while (dwVideoQueued < dwVideoBufCount) {
        if (kdx_Encoder_AddBuffer(h, pVideoAdd) == 0) {
            ReportSessionError(230, VADIRU_ERR_DRIVER, nullptr);
            bCapturing = 0;
            bAbort = 1;
            return 0;
        }
        dwVideoAddIdx = (dwVideoAddIdx + 1) % dwVideoBufCount;
        ++dwVideoQueued;
        pVideoAdd = &VideoDesc[dwVideoAddIdx];
    }
    if (bAbort)
        return 0;
    if (Props.dwAudioMode != CAP_AUDIO_NONE) {
        while (dwAudioQueued < dwAudioBufCount) {
            if (kdx_AudioCap_AddBuffer(h, pAudioAdd) == 0) {
                ReportSessionError(261, VADIRU_ERR_DRIVER, nullptr);
                bCapturing = 0;
                bAbort = 1;
                return 0;
            }
            dwAudioAddIdx = (dwAudioAddIdx + 1) % dwAudioBufCount;
            ++dwAudioQueued;
            pAudioAdd = &AudioDesc[dwAudioAddIdx];
        }
    }
    return bAbort ? 0 : 1;
}
