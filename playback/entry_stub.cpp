// Until the index windows arrive: an entry's video (and audio) index buffer,
// its AVI file and its frame table record, so that preparation and release
// have each kind of thing to take and give back.
#include "frame/errors.h"
#include "frame/memory.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "playback/entry_prep.h"

namespace {

bool take_index(IndexItem*& buffer, MemBlock& block, uint32_t items, uint32_t bit, std::atomic<uint32_t>& count)
{
    if (buffer != nullptr)
        return true;
    if (MemAlloc(&block, ALLOC_AUTO, &buffer, (items == 0 ? 1 : items) * sizeof(IndexItem)) != MEM_OK)
        return false;
    ResourceSet(bit);
    ++count;
    return true;
}

} // namespace

uint32_t PrepareEntry(uint32_t index, uint32_t audio)
{
    PlayListEntry& e = playList[index];
    auto& video = e.pb.video.idx;
    if (!take_index(video.pBuf, video.mem, e.file.video.dwIdxItems, res_video_index, dwVideoIdxBufs)) {
        ReportError(1, VADIRU_ERR_NO_MEMORY, nullptr);
        return VADIRU_ERR_NO_MEMORY;
    }
    auto& sound = e.pb.audio.idx;
    const uint32_t sound_items = e.file.bWAVFile ? 1 : e.file.audio.dwIdxItems;
    if (audio && !take_index(sound.pBuf, sound.mem, sound_items, res_audio_index, dwAudioIdxBufs)) {
        ReportError(2, VADIRU_ERR_NO_MEMORY, nullptr);
        return VADIRU_ERR_NO_MEMORY;
    }
    if (FileOpen(e.aviFile, FILE_MODE_BUFFERED, e.file.szName) != 0) {
        ReportErrorF(3, VADIRU_ERR_FILE_OPEN, "%lu", static_cast<unsigned long>(FileOSError(e.aviFile)));
        return VADIRU_ERR_FILE_OPEN;
    }
    video.dwAdjZ = video.dwReqZ;
    pFileFrames[index] = {0, video.dwAdjZ - video.dwReqA + 1, video.dwReqA, video.dwAdjZ};
    return 0;
}

uint32_t ReleaseEntry(uint32_t index)
{
    PlayListEntry& e = playList[index];
    if (e.aviFile.hFile != nullptr)
        FileClose(e.aviFile);
    if (e.file.bWAVFile && e.wavFile.hFile != nullptr)
        FileClose(e.wavFile);
    if (e.pb.audio.idx.pBuf != nullptr) {
        MemFree(&e.pb.audio.idx.mem);
        e.pb.audio.idx.pBuf = nullptr;
        ResourceClear(res_audio_index);
    }
    if (e.pb.video.idx.pBuf != nullptr) {
        MemFree(&e.pb.video.idx.mem);
        e.pb.video.idx.pBuf = nullptr;
        ResourceClear(res_video_index);
    }
    return 0;
}
