#include "media/index_window.h"

#include "media/riff.h"

namespace {

using ChunkClass = bool (*)(uint32_t id);

// Reads the stream's items from the window's index position on, those from
// number n into pBuf, until the buffer is full or the stream ends. Reports
// nothing: the callers decide what a missing item means. The file position
// is put back afterwards.
template <typename Window>
IndexItem* fill(PlayListEntry& e, Window& w, uint32_t count, ChunkClass in_stream, uint32_t n)
{
    MediaFile& f = e.aviFile;
    const uint32_t back = FileTell(f);
    uint32_t number = w.dwA == INDEX_NONE && w.dwZ == INDEX_NONE ? 0 : w.dwA + w.dwBufItems;
    if (back == plat::invalid_position || FileSeek(f, static_cast<int32_t>(w.dwPosLast), 0) != 0)
        return nullptr;
    uint32_t stored = 0;
    while (stored < w.dwBufItems && number < count) {
        IndexEntry entry;
        uint32_t obtained = 0;
        if (FileRead(f, &entry, sizeof entry, &obtained) != 0 || obtained != sizeof entry)
            return nullptr;
        if (!in_stream(entry.dwChunkId))
            continue;
        if (number >= n)
            w.pBuf[stored++] = {e.file.dwIdxAdjust + entry.dwOffset + 8, entry.dwLength};
        ++number;
    }
    w.dwPosLast = f.dwPos;
    FileSeek(f, static_cast<int32_t>(back), 0);
    if (stored == 0)
        return nullptr;
    w.dwA = n;
    w.dwZ = n + stored - 1;
    return w.pBuf;
}

template <typename Window>
IndexItem* lookup(PlayListEntry& e, Window& w, uint32_t count, ChunkClass in_stream, uint32_t n)
{
    // A released entry has no buffer to answer from or fill.
    if (n >= count || w.pBuf == nullptr)
        return nullptr;
    if (w.dwA <= n && n <= w.dwZ)
        return &w.pBuf[n - w.dwA];
    return fill(e, w, count, in_stream, n);
}

bool is_video(uint32_t id)
{
    return IsVideoChunk(id);
}

bool is_audio(uint32_t id)
{
    return IsAudioChunk(id);
}

} // namespace

IndexItem* GetVideoIdx(PlayListEntry& e, uint32_t frame)
{
    return lookup(e, e.pb.video.idx, e.file.video.dwIdxItems, is_video, frame);
}

IndexItem* GetAudioIdx(PlayListEntry& e, uint32_t chunk)
{
    return lookup(e, e.pb.audio.idx, e.file.audio.dwIdxItems, is_audio, chunk);
}
