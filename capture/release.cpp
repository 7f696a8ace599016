// Unpreparing: the capture thread ended, then everything the preparation
// made given back, in the order the encoder needs.
#include "capture/capture_session.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/timeouts.h"

// Waits for the thread itself, not for a flag it clears before its last
// writes; a thread that was never let run is told to end at once.
bool CaptureSession::EndCaptureThread()
{
    if (hCaptureThread == nullptr)
        return true;
    if (bThreadRunning.load()) {
        if (!AwaitCaptureEnd())
            return false;
    } else {
        bAbort = 1;
        bCapturing = 0;
        plat::thread_resume(hCaptureThread);
    }
    if (CaptureThreadCut())
        return false;
    if (plat::thread_wait(hCaptureThread, timeout_ms(timeout::capture_thread_end)) != plat::wait_result::acquired) {
        ReportSessionError(226, VADIRU_ERR_SYSTEM, "the capture thread did not end");
        return false;
    }
    plat::thread_close(hCaptureThread);
    hCaptureThread = nullptr;
    return true;
}

// A stream whose stop the board refused may still fill the buffers it
// holds: they are freed only once it has stopped after all or given every
// one of them back.
bool CaptureSession::AwaitStreamEnd()
{
    const uint32_t start = plat::tick_count();
    while (!pEncoder->RetryStop() && EncoderHoldsBuffers()) {
        if (plat::tick_count() - start > timeout_ms(timeout::capture_stream_end))
            return false;
        plat::sleep_ms(5);
    }
    return true;
}

bool CaptureSession::EncoderHoldsBuffers()
{
    const uint16_t h = pEncoder->Handle();
    for (uint32_t i = 0; i < dwVideoQueued; ++i) {
        capture_video_desc* d = &VideoDesc[(dwVideoCollectIdx + i) % dwVideoBufCount];
        kdx_UpdateBuffer(h, d);
        if ((d->dwFlags & kdx_buffer_done) == 0)
            return true;
    }
    if (Props.dwAudioMode == CAP_AUDIO_NONE)
        return false;
    for (uint32_t i = 0; i < dwAudioQueued; ++i) {
        capture_audio_desc* d = &AudioDesc[(dwAudioCollectIdx + i) % dwAudioBufCount];
        kdx_UpdateAudioBuffer(h, d);
        if ((d->dwFlags & kdx_buffer_done) == 0)
            return true;
    }
    return false;
}

// The encoder's buffers of a stream that did not end are kept, with the
// encoder's set-up, for a later unpreparation to try again.
bool CaptureSession::Release()
{
    // What a thread that did not end may still touch stays. The priorities
    // are put back once it has ended, since it puts them back itself when
    // its capture ends.
    if (!EndCaptureThread())
        return false;
    if (dwSavedPriorityClass != 0 || nSavedThreadPriority != 0) {
        plat::process_set_priority_class(dwSavedPriorityClass);
        plat::current_thread_set_priority(nSavedThreadPriority);
        dwSavedPriorityClass = 0;
        nSavedThreadPriority = 0;
    }
    WaitForCallbacks();
    const bool stream_ended = AwaitStreamEnd();
    if (stream_ended)
        pEncoder->Fini();
    FreePathList();
    FreeFileList();
    const bool writer_ended = EndWriter();
    DeletePageBuffer(pIndexBuf);
    pIndexStart = pIndexWrite = nullptr;
    DeletePageBuffer(pAudioAsm);
    if (stream_ended) {
        pEncoder->UnregisterAllAudio();
        pEncoder->UnregisterAllVideo();
        for (PageBuffer*& buffer : AudioBuf)
            DeletePageBuffer(buffer);
        for (PageBuffer*& buffer : VideoBuf)
            DeletePageBuffer(buffer);
        dwVideoQueued = dwAudioQueued = 0; // no buffer is the encoder's any more
    } else {
        ReportSessionError(346, VADIRU_ERR_DRIVER, "the encoder's stream did not stop: its buffers are kept");
    }
    plat::mutex_lock(hFileLock, plat::wait_forever);
    pfnCallback = nullptr;
    plat::mutex_unlock(hFileLock);
    delete[] pFileResults;
    pFileResults = nullptr;
    dwFileResultCount = 0;
    Result.pFiles = nullptr;
    Result.dwFiles = 0;
    DeletePageBuffer(pBlockBuf);
    DeletePageBuffer(pCacheBuf);
    return stream_ended && writer_ended;
}

// A writer thread that has not ended is handed the writer, its file and the
// write buffers, and frees them when it returns; until then no unpreparation
// succeeds.
bool CaptureSession::EndWriter()
{
    if (!CaptureFileWriter::End(pWriter, pCacheBuf, pBlockBuf)) {
        ReportSessionErrorF(226, VADIRU_ERR_SYSTEM, "the writer thread did not end within %lu ms: it frees its file and cache itself",
                            static_cast<unsigned long>(timeout_ms(timeout::capture_thread_end)));
        return false;
    }
    if (CaptureFileWriter::Lingering() != 0) {
        ReportSessionError(226, VADIRU_ERR_SYSTEM, "the writer thread has not ended yet");
        return false;
    }
    return true;
}

bool CaptureSession::ThreadsLinger() const
{
    return (hCaptureThread != nullptr && !CaptureThreadCut()) || CaptureFileWriter::Lingering() != 0;
}

// What could not be released keeps the session prepared; a later call
// tries again.
uint32_t CaptureSession::Unprepare()
{
    if (!bPrepared) {
        ReportSessionError(209, VADIRU_ERR_CAP_NOT_PREPARED, nullptr);
        return 0;
    }
    if (!Release())
        return 0;
    bPrepared = 0;
    return 1;
}
