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
    bFileWriteFailed = bFileCut = 0;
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

// A file whose index did not reach it whole stays unfinished, with its
// write failed (CutToDisk can then finish it); one whose header failed is
// left as it is.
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
    const uint32_t size = dwIdx1Pos + t;
    if (!pWriter->Write(index, t, 0) || (bFileCut && !pWriter->SetEnd()) || !pWriter->Rewind()) {
        bFileUnfinished = bFileWriteFailed = 1;
        return 0;
    }
    dwBytesFile.fetch_add(t, std::memory_order_relaxed);
    qwBytesTotal.fetch_add(t, std::memory_order_relaxed);
    qwBytesFinished += size;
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

// The end of the first n chunks of the current file.
uint32_t CaptureSession::ChunksEnd(uint32_t n) const
{
    if (n == 0)
        return cap_header_size;
    const uint8_t* entry = pIndexStart + 16 * (n - 1);
    return GetU32(entry + 8) + ChunkPadding(GetU32(entry + 12), pPathCur->dwSectorSize).total;
}

// After a write into the current file failed (a full disk): the file keeps
// the chunks that reached it whole, less the last few whose room its index
// needs, so that finishing it needs no room the disk does not have. The
// counts follow the chunks kept. false when not even an empty index fits.
bool CaptureSession::CutToDisk()
{
    const uint32_t s = pPathCur->dwSectorSize;
    const uint32_t on_disk = pWriter->FileEnd();
    uint32_t n = dwIndexEntries;
    while (n > 0 && ChunksEnd(n) + IndexPieceLength(16 * n, s) > on_disk)
        --n;
    if (ChunksEnd(n) + IndexPieceLength(16 * n, s) > on_disk || !pWriter->Resume(ChunksEnd(n)))
        return false;
    uint32_t frames = 0, dropped = 0, video = 0, audio = 0;
    for (const uint8_t* e = pIndexStart; e < pIndexStart + 16 * n; e += 16) {
        const uint32_t bytes = GetU32(e + 12);
        if (GetU32(e) == FourCC("00db")) {
            ++frames;
            dropped += bytes == 0 ? 1 : 0;
            video += bytes;
        } else {
            audio += bytes;
        }
    }
    dwFramesTotal -= dwFramesFile.load() - frames;
    dwDroppedTotal -= dwDroppedFile.load() - dropped;
    dwFramesFile = frames;
    dwDroppedFile = dropped;
    dwVideoBytesFile = video;
    dwAudioBytesFile = audio;
    dwAudioSamplesFile = with_audio(*this) ? audio / pAudioFormat->nBlockAlign : 0;
    dwIndexEntries = n;
    dwIndexBytesFile = 16 * n;
    pIndexWrite = pIndexStart + 16 * n;
    qwBytesTotal -= dwBytesFile.load() - ChunksEnd(n);
    dwBytesFile = ChunksEnd(n);
    bFileCut = 1;
    return true;
}

void CaptureSession::WakeWriterNow()
{
    if (bWriterWakeDeferred) {
        bWriterWakeDeferred = 0;
        pWriter->Wake();
    }
}
