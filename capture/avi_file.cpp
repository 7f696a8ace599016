// Starting and finishing a capture file.
#include "capture/avi_layout.h"
#include "capture/capture_session.h"

#include "frame/errors.h"
#include "frame/settings.h"

#include <cstring>
#include <new>

namespace {

bool with_audio(const CaptureSession& s)
{
    return s.Props.dwAudioMode != CAP_AUDIO_NONE;
}

} // namespace

uint32_t CaptureSession::StartCaptureFile()
{
    char name[252];
    if (!SelectCaptureFile(name, sizeof name))
        return 0;
    dwVideoBytesFile = dwAudioBytesFile = dwAudioSamplesFile = 0;
    dwFramesFile.store(0, std::memory_order_relaxed);
    dwDroppedFile.store(0, std::memory_order_relaxed);
    dwIndexBytesFile = dwIndexEntries = 0;
    pIndexWrite = pIndexStart;
    bFileWriteFailed = 0;
    switch (settings.CapWriteMode) {
    case 1: pWriter->SetDirect(); break;
    case 3: pWriter->SetThreaded(pCacheBuf->Data(), settings.CapCacheSize, nCapThreadPriority); break;
    default: pWriter->SetBlocked(pBlockBuf->Data(), settings.CapBlockSize); break;
    }
    if (!pWriter->Open(name)) {
        ReportSessionError(234, VADIRU_ERR_CAP_FILE_CREATE, name);
        bAbort = 1;
        return 0;
    }
    DeferWriterWake();
    const bool audio = with_audio(*this);
    if (!pWriter->Write((audio ? pHdrAudioVideo : pHdrVideo)->Data(), cap_header_size, 0)) {
        ReportSessionError(audio ? 235 : 236, VADIRU_ERR_CAP_FILE_WRITE, nullptr);
        bFileWriteFailed = 1;
        bAbort = 1;
        return 0;
    }
    dwBytesFile.store(cap_header_size, std::memory_order_relaxed);
    qwBytesTotal.fetch_add(cap_header_size, std::memory_order_relaxed);
    auto* record = new (std::nothrow) CaptureFileRecord{};
    if (record == nullptr) {
        ReportSessionError(234, VADIRU_ERR_NO_MEMORY, name);
        bAbort = 1;
        return 0;
    }
    std::strcpy(record->szName, name);
    plat::mutex_lock(hFileLock, plat::wait_forever);
    record->pPrev = pFileTail;
    (pFileTail != nullptr ? pFileTail->pNext : pFileHead) = record;
    pFileTail = record;
    dwFileCount.fetch_add(1, std::memory_order_relaxed);
    plat::mutex_unlock(hFileLock);
    bFileUnfinished = 1;
    NotifyHost(CAP_EVENT_FILE_STARTED);
    return 1;
}

// Tried once: a file whose finishing failed is left as it is.
uint32_t CaptureSession::FinishCaptureFile()
{
    bFileUnfinished = 0;
    const uint32_t s = pPathCur->dwSectorSize;
    uint8_t* index = pIndexBuf->Data();
    PutU32(index, FourCC("idx1"));
    PutU32(index + 4, dwIndexBytesFile);
    const uint32_t t = IndexPieceLength(dwIndexBytesFile, s);
    // The padding lies behind the RIFF chunk; readers that look on past it
    // find zeros, not the entries an earlier, longer index left there.
    if (t != 8 + dwIndexBytesFile) {
        uint8_t* quib = index + 8 + dwIndexBytesFile;
        PutU32(quib, FourCC("QUIB"));
        PutU32(quib + 4, t - dwIndexBytesFile - 16);
        std::memset(quib + 8, 0, t - dwIndexBytesFile - 16);
    }
    dwIdx1Pos = pWriter->Position();
    if (!pWriter->Write(index, t, 0))
        return 0;
    dwBytesFile.fetch_add(t, std::memory_order_relaxed);
    qwBytesTotal.fetch_add(t, std::memory_order_relaxed);
    const uint32_t size = pWriter->Position();
    qwBytesFinished += size;
    if (!pWriter->Rewind())
        return 0;
    const bool audio = with_audio(*this);
    uint8_t* header = (audio ? pHdrAudioVideo : pHdrVideo)->Data();
    FillFinalHeader(*this, header, audio);
    const uint32_t header_written = pWriter->Write(header, cap_header_size, 0);
    const uint32_t closed = pWriter->Close();
    WakeWriterNow();
    plat::mutex_lock(hFileLock, plat::wait_forever);
    pFileTail->dwFileSize = size;
    pFileTail->dwFrames = dwFramesFile.load(std::memory_order_relaxed);
    pFileTail->dwDropped = dwDroppedFile.load(std::memory_order_relaxed);
    pFileTail->dwVideoBytes = dwVideoBytesFile;
    pFileTail->dwAudioSamples = dwAudioSamplesFile;
    pFileTail->dwAudioBytes = dwAudioBytesFile;
    plat::mutex_unlock(hFileLock);
    qwVideoBytesTotal += dwVideoBytesFile;
    qwAudioBytesTotal += dwAudioBytesFile;
    return header_written && closed ? 1 : 0;
}

void CaptureSession::WakeWriterNow()
{
    if (bWriterWakeDeferred) {
        bWriterWakeDeferred = 0;
        pWriter->Wake();
    }
}
