#include "media/index_window.h"

#include "frame/errors.h"
#include "frame/settings.h"
#include "media/file_report.h"
#include "media/reconcile.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr uint32_t UNBUFFERED_ALIGN = 512;

template <typename Window>
uint32_t allocate(Window& w, uint32_t loc, bool& taken)
{
    if (w.pBuf != nullptr)
        return 0;
    if (MemAlloc(&w.mem, ALLOC_AUTO, &w.pBuf, w.dwBufItems * static_cast<uint32_t>(sizeof(IndexItem))) != MEM_OK) {
        return ReportError(loc, VADIRU_ERR_NO_MEMORY, nullptr);
    }
    taken = true;
    return 0;
}

template <typename Window>
void free_buffer(Window& w)
{
    if (w.pBuf == nullptr)
        return;
    MemFree(&w.mem);
    w.pBuf = nullptr;
    w.dwA = w.dwZ = INDEX_NONE;
}

uint32_t allocate_buffers(PlayListEntry& e, uint32_t playsAudio, EntryBuffers& taken)
{
    e.pb.video.idx.dwBufItems = e.file.video.dwIdxItems;
    e.pb.audio.idx.dwBufItems = e.file.bWAVFile ? 1 : e.file.audio.dwIdxItems;
    if (const uint32_t err = allocate(e.pb.video.idx, 1, taken.videoIndex))
        return err;
    return playsAudio ? allocate(e.pb.audio.idx, 2, taken.audioIndex) : 0;
}

void clear_run_state(PlayListEntry& e)
{
    e.pb.ring.dwPosZ = e.pb.ring.dwPosA = 0;
    e.pb.run.play.bRun = e.pb.run.read.bRun = 0;
    e.pb.video.pos.dwZ = e.pb.video.pos.dwA = 0;
    e.pb.audio.pos.dwZ = e.pb.audio.pos.dwA = 0;
    e.pb.run.bBusy = 0;
    e.pb.video.dwReadAlign = settings.UnbufferedRead ? UNBUFFERED_ALIGN : 1;
}

uint32_t open_files(PlayListEntry& e)
{
    if (FileOpen(e.aviFile, FILE_MODE_BUFFERED, e.file.szName) != 0)
        return ReportOpenFailure(3, e.aviFile);
    if (e.file.bWAVFile && FileOpen(e.wavFile, FILE_MODE_BUFFERED, e.file.wav.szName) != 0)
        return ReportOpenFailure(4, e.wavFile);
    return 0;
}

void close_files(PlayListEntry& e)
{
    if (e.aviFile.hFile != nullptr)
        FileClose(e.aviFile);
    if (e.wavFile.hFile != nullptr)
        FileClose(e.wavFile);
}

// The range's sound starts and ends inside its first and last chunk.
void trim_range_audio(PlayListEntry& e)
{
    const auto& idx = e.pb.audio.idx;
    IndexItem* first = GetAudioIdx(e, idx.dwReqA);
    IndexItem* last = GetAudioIdx(e, idx.dwReqZ);
    if (first == nullptr || last == nullptr)
        return;
    first->dwOffset += idx.dwReqAOffs;
    first->dwSize -= idx.dwReqAOffs;
    last->dwSize = idx.dwReqA == idx.dwReqZ ? idx.dwReqZLen - idx.dwReqAOffs : idx.dwReqZLen;
}

// The whole index of each stream, in one fill from item 0.
uint32_t load_indexes(PlayListEntry& e, uint32_t playsAudio)
{
    e.pb.video.idx.dwA = e.pb.video.idx.dwZ = INDEX_NONE;
    if (GetVideoIdx(e, 0) == nullptr) {
        return ReportError(5, VADIRU_ERR_SYSTEM, nullptr);
    }
    e.pb.audio.idx.dwA = e.pb.audio.idx.dwZ = INDEX_NONE;
    if (!playsAudio || e.file.bWAVFile)
        return 0;
    if (GetAudioIdx(e, 0) == nullptr) {
        return ReportError(6, VADIRU_ERR_SYSTEM, nullptr);
    }
    if (e.file.wfx.wFormatTag == 1)
        trim_range_audio(e);
    return 0;
}

void clear_ring_offsets(PlayListEntry& e)
{
    auto& ring = e.pb.ring;
    ring.dwPosA = ring.dwPosZ = ring.dwPlayOffs = ring.dwReadOffs = ring.dwInitialOffs = 0;
    e.pb.video.idx.dwAdjZ = e.pb.video.idx.dwReqZ;
}

// The WAV file has the sound, so the AVI is read only as far as the
// reconciled video goes.
void end_wav_reading(PlayListEntry& e)
{
    auto& ring = e.pb.ring;
    if (settings.UnbufferedRead) {
        const uint32_t r = e.pb.video.dwReadAlign;
        ring.dwMaxFilePos = (ring.dwMaxFilePos + r - 1) / r * r;
        return;
    }
    const IndexItem* last = GetVideoIdx(e, e.pb.video.idx.dwAdjZ);
    if (last != nullptr)
        ring.dwMaxFilePos = std::min(last->dwOffset + last->dwSize + 1024, e.file.dwFileSize - 16);
}

} // namespace

uint32_t PrepareEntry(uint32_t index, uint32_t playsAudio, EntryBuffers* taken)
{
    PlayListEntry& e = playList[index];
    EntryBuffers unrecorded;
    if (const uint32_t err = allocate_buffers(e, playsAudio, taken != nullptr ? *taken : unrecorded))
        return err;
    clear_run_state(e);
    if (const uint32_t err = open_files(e))
        return err;
    if (const uint32_t err = ScanEntryRanges(e, playsAudio))
        return err;
    if (const uint32_t err = load_indexes(e, playsAudio))
        return err;
    clear_ring_offsets(e);
    if (const uint32_t err = PrepareEntryAudio(index, playsAudio))
        return err;
    if (e.file.bWAVFile)
        end_wav_reading(e);
    if (settings.CloseFiles)
        close_files(e);
    return 0;
}

FileFrames EntryFrames(const PlayListEntry& e)
{
    const auto& idx = e.pb.video.idx;
    return FileFrames{0, idx.dwAdjZ - idx.dwReqA + 1, idx.dwReqA, idx.dwAdjZ};
}

uint32_t ReleaseEntry(uint32_t index)
{
    PlayListEntry& e = playList[index];
    close_files(e);
    free_buffer(e.pb.audio.idx);
    free_buffer(e.pb.video.idx);
    return 0;
}
