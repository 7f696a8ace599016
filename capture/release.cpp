// Unpreparing: the capture thread ended, then everything the preparation
// made given back, in the order the encoder needs.
#include "capture/capture_session.h"

#include "frame/errors.h"
#include "frame/timeouts.h"

// Waits for the thread itself, not for a flag it clears before its last
// writes; a thread that was never let run is told to end at once.
bool CaptureSession::EndCaptureThread()
{
    if (hCaptureThread == nullptr)
        return true;
    if (bThreadRunning.load())
        EndCapture();
    else {
        bAbort = 1;
        bCapturing = 0;
        plat::thread_resume(hCaptureThread);
    }
    if (CaptureThreadCut()) {
        bThreadStuck = 1;
        return false;
    }
    if (plat::thread_wait(hCaptureThread, timeout_ms(timeout::capture_thread_end)) != plat::wait_result::acquired) {
        ReportSessionError(226, VADIRU_ERR_SYSTEM, "the capture thread did not end");
        bThreadStuck = 1;
        return false;
    }
    plat::thread_close(hCaptureThread);
    hCaptureThread = nullptr;
    return true;
}

void CaptureSession::Release()
{
    // What a thread that did not end may still touch stays. The priorities
    // are put back once it has ended, since it puts them back itself when
    // its capture ends.
    if (!EndCaptureThread())
        return;
    if (dwSavedPriorityClass != 0 || nSavedThreadPriority != 0) {
        plat::process_set_priority_class(dwSavedPriorityClass);
        plat::current_thread_set_priority(nSavedThreadPriority);
        dwSavedPriorityClass = 0;
        nSavedThreadPriority = 0;
    }
    WaitForCallbacks();
    pEncoder->Fini();
    FreePathList();
    FreeFileList();
    pEncoder->UnregisterAllAudio();
    pEncoder->UnregisterAllVideo();
    delete pWriter;
    pWriter = nullptr;
    DeletePageBuffer(pIndexBuf);
    pIndexStart = pIndexWrite = nullptr;
    DeletePageBuffer(pAudioAsm);
    for (PageBuffer*& buffer : AudioBuf)
        DeletePageBuffer(buffer);
    for (PageBuffer*& buffer : VideoBuf)
        DeletePageBuffer(buffer);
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
}

uint32_t CaptureSession::Unprepare()
{
    if (!bPrepared) {
        ReportSessionError(209, VADIRU_ERR_CAP_NOT_PREPARED, nullptr);
        return 0;
    }
    Release();
    bPrepared = 0;
    return 1;
}
