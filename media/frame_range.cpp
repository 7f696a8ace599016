#include "media/index_window.h"

#include <algorithm>

namespace {

struct Place {
    uint32_t item;
    uint32_t offset; // bytes into the item's data
};

// The item that holds byte `bytes`, counting from the start of item k (which
// is held). A count that ends exactly at an item's end stays in that item. The
// walk never leaves the index: past the last item it stops at its end.
Place walk(PlayListEntry& e, uint32_t k, uint32_t bytes)
{
    const IndexItem* item = GetAudioIdx(e, k);
    while (bytes > item->dwSize) {
        const IndexItem* next = GetAudioIdx(e, k + 1);
        if (next == nullptr)
            return {k, item->dwSize};
        bytes -= item->dwSize;
        item = next;
        ++k;
    }
    return {k, bytes};
}

// Trims the audio item holding the first sound byte of frames first..last
// to that byte, saving it in AudioTrim, and gives the file span of the
// sound. PrepareEntry has trimmed the range's first chunk to the range's
// first byte already, so bytes are counted from there.
void trim_to_frames(uint32_t index, PlayListEntry& e, uint32_t first, uint32_t last, uint32_t* s, uint32_t* t)
{
    if (GetAudioIdx(e, e.pb.audio.idx.dwReqA) == nullptr)
        return;
    const uint32_t range_start = AudioRangeBytes(e, e.pb.video.idx.dwReqA, e.pb.video.idx.dwReqA).first;
    const AudioBytes bytes = AudioRangeBytes(e, first, last);
    const Place p = walk(e, e.pb.audio.idx.dwReqA, bytes.first > range_start ? bytes.first - range_start : 0);
    IndexItem* item = GetAudioIdx(e, p.item);
    AudioTrim = {index, p.item, item->dwOffset, item->dwSize};
    *s = item->dwOffset;
    item->dwOffset += p.offset;
    item->dwSize -= p.offset;

    const uint32_t r = bytes.end > bytes.first ? bytes.end - bytes.first : 0;
    if (r <= item->dwSize || GetAudioIdx(e, p.item + 1) == nullptr) {
        *t = item->dwOffset + std::min(r, item->dwSize);
        return;
    }
    const Place q = walk(e, p.item + 1, r - item->dwSize);
    *t = GetAudioIdx(e, q.item)->dwOffset + q.offset;
}

// The audio window holds items only for interleaved audio of a list that
// plays sound; the byte range needs PCM.
bool has_interleaved_pcm(const PlayListEntry& e)
{
    return e.pb.audio.idx.dwA != INDEX_NONE && e.pb.audio.idx.pBuf != nullptr && e.file.wfx.wFormatTag == 1;
}

} // namespace

uint32_t GetFrameRangeFilePos(uint32_t index, uint32_t first, uint32_t last, uint32_t* start, uint32_t* end)
{
    PlayListEntry& e = playList[index];
    uint32_t s = INDEX_NONE, t = 0;
    if (has_interleaved_pcm(e))
        trim_to_frames(index, e, first, last, &s, &t);
    if (const IndexItem* v = GetVideoIdx(e, first))
        s = std::min(s, v->dwOffset);
    if (const IndexItem* w = GetVideoIdx(e, last))
        t = std::max(t, w->dwOffset + w->dwSize);
    *start = s;
    *end = t;
    return 0;
}
