#include "playback/audio_feed.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "media/file_info.h"
#include "media/index_window.h"
#include "playback/cache_reader.h"
#include "playback/engine_state.h"
#include "playback/playback_thread.h"
#include "playback/ring.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t queue_limit = audio_buffer_count - 2;
constexpr uint32_t sample_cut = 8; // every entry's sound ends on a multiple of this

constexpr uint32_t loc_last_buffer = 174;
constexpr uint32_t loc_full_buffer = 175;
constexpr uint32_t loc_wav_buffer = 176;

// The interleaved chunk being taken.
struct ChunkState {
    IndexItem item;
    uint32_t dwLeft;  // bytes still to take
    uint32_t dwTaken; // bytes taken already
    bool bPartial;    // a buffer filled up in the middle of it
    bool bLast;       // it ends the entry's sound
};
ChunkState chunk = {};

void fail_playback()
{
    bPlayError = 1;
    bRunning = 0;
}

AudioBufferHeader& tail_header()
{
    return pAudioHdrs[dwAudioTail];
}

// Queues the tail buffer; false after reporting a refusal at loc.
bool queue_tail(uint32_t loc)
{
    AudioBufferHeader& header = tail_header();
    header.dwFlags &= ~kdx_buffer_done;
    if (kdx_AudioPlay_AddBuffer(hAudioOut, &header) == 0) {
        ReportError(loc, VADIRU_ERR_DRIVER, nullptr);
        fail_playback();
        return false;
    }
    ++dwAudioQueued;
    dwAudioTail = (dwAudioTail + 1) % audio_buffer_count;
    return true;
}

// 1: the feed moves on to the next entry's sound at the next call, so that
// the queue reaches across clip boundaries (a start with one short clip
// queued would otherwise run dry before the thread's first turn).
uint32_t entry_sound_queued(PlayListEntry& e)
{
    e.pb.run.play.bAddAudBuffer = 0;
    dwAudioHoldPos = INDEX_NONE;
    return 1;
}

// ---- interleaved -----------------------------------------------------------------

bool in_cache(const PlayListEntry& e, const IndexItem& item)
{
    return e.pb.ring.dwPosA <= item.dwOffset && item.dwOffset + item.dwSize <= e.pb.ring.dwPosZ;
}

// Looks the next chunk up; false when it cannot be taken now (or is missing).
bool take_chunk(PlayListEntry& e)
{
    if (chunk.bPartial)
        return true;
    const IndexItem* item = GetAudioIdx(e, dwNextChunk);
    if (item == nullptr) {
        DebugOut("QueueAudioBH_AVI: GetAudioIdx(0x%08lx, %lu) == NULL (%lu)\n",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&e)), static_cast<unsigned long>(dwNextChunk),
                 static_cast<unsigned long>(INDEX_NONE));
        DumpAddedFileInfo(&e);
        fail_playback();
        return false;
    }
    chunk.item = *item;
    chunk.dwLeft = item->dwSize;
    chunk.dwTaken = 0;
    dwAudioHoldPos = item->dwOffset;
    return in_cache(e, *item);
}

void copy_chunk(const PlayListEntry& e, AudioBufferHeader& header, uint32_t n)
{
    const RingPlace place{e.pb.ring.dwPosA, e.pb.ring.dwPlayOffs};
    const uint32_t from = RingOffsetOf(place, chunk.item.dwOffset + chunk.dwTaken, dwAviCacheSize);
    CopyFromRing(header.pData + header.dwBytesFilled, pAviCache, dwAviCacheSize, from, n);
    header.dwBytesFilled += n;
    dwEntryAudioBytes += n;
    chunk.dwTaken += n;
}

// The rest of the chunk fits, with room to spare.
uint32_t append_chunk(PlayListEntry& e, AudioBufferHeader& header, uint32_t n)
{
    chunk.bPartial = false;
    copy_chunk(e, header, n);
    if (++dwNextChunk > e.pb.audio.idx.dwReqZ)
        chunk.bLast = true;
    if (!chunk.bLast)
        return 1;
    chunk.bLast = false;
    header.dwBytesFilled -= header.dwBytesFilled % sample_cut;
    header.dwBufferLength = header.dwBytesFilled;
    if (!queue_tail(loc_last_buffer))
        return 0;
    return entry_sound_queued(e);
}

// The chunk fills the buffer.
uint32_t fill_buffer(PlayListEntry& e, AudioBufferHeader& header, uint32_t space)
{
    copy_chunk(e, header, space);
    header.dwBufferLength = header.dwBytesFilled;
    if (!queue_tail(loc_full_buffer))
        return 0;
    chunk.dwLeft -= space;
    if (chunk.dwLeft > 0) {
        chunk.bPartial = true;
        return 1;
    }
    chunk.bPartial = false;
    if (++dwNextChunk > e.pb.audio.idx.dwReqZ || chunk.bLast) {
        chunk.bLast = false;
        return entry_sound_queued(e);
    }
    return 1;
}

uint32_t queue_interleaved(PlayListEntry& e)
{
    if (bAudioReset) {
        chunk = {};
        bAudioReset = 0;
    }
    if (!take_chunk(e))
        return 0;
    const uint32_t total = e.pb.audio.pos.dwAdjZ;
    if (dwEntryAudioBytes + chunk.dwLeft >= total && !chunk.bLast) {
        chunk.dwLeft = total > dwEntryAudioBytes ? total - dwEntryAudioBytes : 0;
        chunk.bLast = true;
    }
    AudioBufferHeader& header = tail_header();
    const uint32_t space = header.dwBufferLength - header.dwBytesFilled;
    if (space > chunk.dwLeft)
        return append_chunk(e, header, chunk.dwLeft);
    return fill_buffer(e, header, space);
}

// ---- WAV ---------------------------------------------------------------------------

uint32_t wav_entry_from(uint32_t from)
{
    for (uint32_t i = from; i < dwFileCount; ++i) {
        if (playList[i].file.bWAVFile == 1 && EntryPlaysAudio(playList[i]))
            return i;
    }
    return INDEX_NONE;
}

uint32_t play_length(const PlayListEntry& e)
{
    return e.pb.wav.dwPlayZ - e.pb.wav.dwPlayA + 1;
}

void take_from_wav_cache(uint32_t n)
{
    dwWavReadOffs = RingAdvance(dwWavReadOffs, n, dwWavCacheSize);
    dwWavCacheFill.fetch_sub(n, std::memory_order_relaxed);
    dwWavFeedLeft -= n;
}

// The entry's last bytes short of a whole multiple of 8 are not played.
void end_wav_entry(PlayListEntry& e)
{
    take_from_wav_cache(dwWavFeedLeft);
    entry_sound_queued(e);
    StartWavFeed(dwWavFeedEntry + 1, 0);
}

uint32_t queue_wav(PlayListEntry& e)
{
    if (dwWavFeedEntry != dwAudioEntry)
        return 0;
    const uint32_t held = std::min(dwWavCacheFill.load(std::memory_order_relaxed), dwWavFeedLeft);
    const bool last = held == dwWavFeedLeft;
    uint32_t a = held - held % sample_cut;
    while (a > 0 && dwAudioQueued < queue_limit) {
        AudioBufferHeader& header = tail_header();
        const uint32_t n = std::min(a, header.dwBufferLength - header.dwBytesFilled);
        CopyFromRing(header.pData + header.dwBytesFilled, pWavCache, dwWavCacheSize, dwWavReadOffs, n);
        header.dwBytesFilled += n;
        if (!queue_tail(loc_wav_buffer))
            return 0;
        a -= n;
        take_from_wav_cache(n);
    }
    if (last && a == 0)
        end_wav_entry(e);
    return 0;
}

// The entry to take sound from; null when none can be fed now. The feed
// moves on past the play entry, one entry after the other, to entries the
// reader has reached (their place in the cache is known).
PlayListEntry* feed_entry()
{
    for (;;) {
        PlayListEntry& e = playList[dwAudioEntry];
        if (e.pb.run.play.bAddAudBuffer != 0)
            return &e;
        const uint32_t next = dwAudioEntry + 1;
        const uint32_t play = dwPlayEntry.load();
        if (next >= dwFileCount || (next > play && dwReadEntry < next))
            return nullptr;
        StartAudioEntry(next);
    }
}

} // namespace

void StartWavFeed(uint32_t entry, uint32_t skip)
{
    dwWavFeedEntry = wav_entry_from(entry);
    dwWavFeedLeft = 0;
    if (dwWavFeedEntry != INDEX_NONE) {
        const uint32_t length = play_length(playList[dwWavFeedEntry]);
        dwWavFeedLeft = length - std::min(skip, length);
    }
}

void StartAudioEntry(uint32_t i)
{
    dwAudioEntry = i;
    dwNextChunk = playList[i].pb.audio.idx.dwReqA;
    dwEntryAudioBytes = 0;
    dwAudioHoldPos = INDEX_NONE;
    bAudioReset = 1;
}

uint32_t QueueAudioBH_AVI()
{
    if (dwAudioQueued >= queue_limit)
        return 0;
    PlayListEntry* e = feed_entry();
    if (e == nullptr)
        return 0;
    return e->file.bWAVFile == 1 ? queue_wav(*e) : queue_interleaved(*e);
}

void CopyFromRing(uint8_t* destination, const uint8_t* ring, uint32_t size, uint32_t offset, uint32_t n)
{
    const uint32_t first = std::min(n, size - offset);
    std::memcpy(destination, ring + offset, first);
    if (n > first)
        std::memcpy(destination + first, ring, n - first);
}

void RetireAudio()
{
    if (dwAudioQueued == 0)
        return;
    kdx_UpdateAudioBuffer(hAudioOut, &pAudioHdrs[dwAudioHead]);
    while (dwAudioQueued > 0 && (pAudioHdrs[dwAudioHead].dwFlags & kdx_buffer_done) != 0) {
        --dwAudioQueued;
        AudioBufferHeader& header = pAudioHdrs[dwAudioHead];
        header.dwBufferLength = audio_buffer_size;
        header.dwBytesFilled = 0;
        dwAudioHead = (dwAudioHead + 1) % audio_buffer_count;
        if (dwAudioQueued > 0)
            kdx_UpdateAudioBuffer(hAudioOut, &pAudioHdrs[dwAudioHead]);
    }
}

void ResetAudioQueue()
{
    for (uint32_t i = 0; i < audio_buffer_count && pAudioHdrs != nullptr; ++i) {
        pAudioHdrs[i].dwBufferLength = audio_buffer_size;
        pAudioHdrs[i].dwBytesFilled = 0;
        pAudioHdrs[i].dwFlags |= kdx_buffer_done;
    }
    dwAudioHead = dwAudioTail = dwAudioQueued = 0;
}
