// The start-up display: the list cued at the play position, the first frame
// shown as a still, and both queues filled while the streams are stopped,
// so that Play only has to start them. Runs on the host's thread before the
// playback thread exists.
#include "playback/cue.h"

#include "board/kdx.h"
#include "board/ovl.h"
#include "frame/errors.h"
#include "frame/timeouts.h"
#include "media/index_window.h"
#include "playback/audio_feed.h"
#include "playback/cache_reader.h"
#include "playback/engine_state.h"
#include "playback/playback_thread.h"
#include "playback/ring.h"
#include "playback/still_frame.h"

namespace {

constexpr uint16_t overlay_mode = 2;

constexpr uint32_t loc_no_item = 101;
constexpr uint32_t loc_still_add = 103;
constexpr uint32_t loc_still_start = 104;
constexpr uint32_t loc_still_late = 106;
constexpr uint32_t loc_still_stop = 107;
constexpr uint32_t loc_nothing_queued = 111;

uint32_t fail(uint32_t loc, uint32_t err)
{
    ReportError(loc, err, nullptr);
    return err;
}

void open_overlay()
{
    hOverlay = plat::window_exists(playProperties.hWnd) ? ovlBegin(overlay_mode) : 0;
    if (hOverlay == 0)
        return;
    video_rect rect{};
    kdx_GetVideoOutputRect(hDecoder, &rect);
    ovlVideoRect(hOverlay, &rect);
    ovlVideoSystem(hOverlay, kdx_GetVideoStandard(hDecoder));
    ovlWindowUpdate(hOverlay, reinterpret_cast<uintptr_t>(playProperties.hWnd), 0);
    ovlStreaming(hOverlay, 1);
}

void reset_queues(PlayListEntry& e)
{
    StartVideoFeed(dwPlayEntry.load(), dwEntryFrame);
    dwAudioHead = dwAudioTail = 0;
    dwSlotHead = dwSlotTail = 0;
    StartAudioEntry(dwPlayEntry.load());
    if (AudioTrim.dwEntry != INDEX_NONE)
        dwNextChunk = AudioTrim.dwItem;
    dwAudioQueued = dwFramesQueued = 0;
    dwClipDroppedBase = dwDroppedSeen = 0;
    bPlayError = 0;
    SetEntryBusy(e, 1);
}

// The first frame through slot 0, the stream started and stopped around it.
uint32_t show_still(PlayListEntry& e)
{
    const IndexItem* item = GetVideoIdx(e, dwEntryFrame);
    if (item == nullptr)
        return fail(loc_no_item, VADIRU_ERR_SYSTEM);
    const auto& ring = e.pb.ring;
    // A frame the fill did not bring would show whatever the cache held.
    if (item->dwOffset < ring.dwPosA || item->dwOffset + item->dwSize > ring.dwPosZ)
        return fail(loc_nothing_queued, VADIRU_ERR_FRAME_TOO_LARGE);
    VideoBufferHeader& slot = pFrameSlots[0];
    slot.dwOffset = RingOffsetOf({ring.dwPosA, ring.dwPlayOffs}, item->dwOffset, dwAviCacheSize);
    slot.dwLength = item->dwSize;
    return ShowStillFrame(slot, {loc_still_add, loc_still_start, loc_still_late, loc_still_stop});
}

void set_status(const PlayListEntry& e)
{
    playStatus.dwPlayedFrames.store(dwListPos.load(), std::memory_order_relaxed);
    playStatus.dwClipFrames.store(dwEntryFrame - e.pb.video.idx.dwReqA, std::memory_order_relaxed);
    playStatus.dwClip.store(dwPlayEntry.load(), std::memory_order_relaxed);
    playStatus.dwDropped.store(0, std::memory_order_relaxed);
    playStatus.dwClipDropped.store(0, std::memory_order_relaxed);
    dwAudioHoldPos = INDEX_NONE;
}

uint32_t prefill(const PlayListEntry& e)
{
    while (QueueAudioBH_AVI() != 0) {
    }
    while (QueueVideo() != 0) {
    }
    if (bPlayError)
        return LastErrorCode();
    if (dwFramesQueued == 0 || (EntryPlaysAudio(e) && dwAudioQueued == 0))
        return fail(loc_nothing_queued, VADIRU_ERR_FRAME_TOO_LARGE);
    return 0;
}

} // namespace

uint32_t CueFirstFrame()
{
    if (const uint32_t err = DecoderInit())
        return err;
    open_overlay();
    PlayListEntry& e = PlayEntry();
    reset_queues(e);
    if (const uint32_t err = show_still(e))
        return err;
    set_status(e);
    if (const uint32_t err = prefill(e))
        return err;
    plat::sleep_ms(timeout_ms(timeout::cue_settle));
    if (plat::window_exists(playProperties.hWnd) && hOverlay == 0)
        plat::window_fill_black(playProperties.hWnd);
    return 0;
}
