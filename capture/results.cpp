// What the host reads: the status of a running capture and the results.
#include "capture/capture_session.h"

#include <cstring>
#include <new>

void CaptureSession::FillStatus(CapStatus* status) const
{
    status->dwFiles = dwFileCount.load(std::memory_order_relaxed);
    status->dwFileFrames = dwFramesFile.load(std::memory_order_relaxed);
    status->dwFileDropped = dwDroppedFile.load(std::memory_order_relaxed);
    status->dwTotalFrames = dwFramesTotal.load(std::memory_order_relaxed);
    status->dwTotalDropped = dwDroppedTotal.load(std::memory_order_relaxed);
    status->dwFileBytes = dwBytesFile.load(std::memory_order_relaxed);
    status->qwTotalBytes = qwBytesTotal.load(std::memory_order_relaxed);
    status->pszPath = szCurPath;
}

// The array grows with the file count, so that dwFiles never exceeds its
// entries; records are copied whole under the file lock, the counts of a
// file being written still 0. Outside a preparation there are no files, and
// no array is made that nothing would free.
CapResult* CaptureSession::BuildResult()
{
    Result.cbSize = sizeof(CapResult);
    Result.dwTotalFrames = dwFramesTotal.load(std::memory_order_relaxed);
    Result.dwTotalDropped = dwDroppedTotal.load(std::memory_order_relaxed);
    if (!bPrepared) {
        Result.dwFiles = 0;
        Result.pFiles = nullptr;
        return &Result;
    }
    plat::mutex_lock(hFileLock, plat::wait_forever);
    const uint32_t count = dwFileCount.load(std::memory_order_relaxed);
    if (pFileResults == nullptr || dwFileResultCount < count) {
        auto* grown = new (std::nothrow) CapFileResult[count ? count : 1]();
        if (grown != nullptr) {
            delete[] pFileResults;
            pFileResults = grown;
            dwFileResultCount = count;
        }
    }
    uint32_t copied = 0;
    for (const CaptureFileRecord* r = pFileHead; r != nullptr && copied < dwFileResultCount && copied < count;
         r = r->pNext, ++copied) {
        CapFileResult& out = pFileResults[copied];
        std::memcpy(out.szName, r->szName, sizeof out.szName);
        out.dwFrames = r->dwFrames;
        out.dwDropped = r->dwDropped;
        out.dwVideoBytes = r->dwVideoBytes;
        out.dwAudioSamples = r->dwAudioSamples;
        out.dwAudioBytes = r->dwAudioBytes;
        out.dwFileSize = r->dwFileSize;
    }
    plat::mutex_unlock(hFileLock);
    Result.dwFiles = copied;
    Result.pFiles = pFileResults;
    return &Result;
}
