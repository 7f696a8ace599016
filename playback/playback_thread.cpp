#include "playback/playback_thread.h"

#include "board/kdx.h"
#include "board/ovl.h"
#include "frame/errors.h"
#include "frame/timeouts.h"
#include "frame/state.h"
#include "media/index_window.h"
#include "playback/audio_feed.h"
#include "playback/board_calls.h"
#include "playback/cache_reader.h"
#include "playback/cache_sizes.h"
#include "playback/engine_state.h"
#include "playback/events.h"
#include "playback/read_queue.h"
#include "playback/release.h"
#include "playback/ring.h"
#include "playback/thread_park.h"
#include "playback/thread_wake.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t queue_limit = frame_slot_count - 2;
constexpr uint32_t switch_refills = 5;
constexpr uint32_t pace_window_ms = 500;
constexpr uint32_t longest_backoff_shift = 5;
constexpr uint32_t supply_slack = 4;         // frames or sound buffers short of full: still well supplied
constexpr uint32_t top_up_limit = 1u << 20;  // a read while the board is well supplied, at most

constexpr uint32_t loc_add_frame = 173;
constexpr uint32_t loc_decoder_init = 97;

void relaxed_add(std::atomic<uint32_t>& counter, uint32_t n)
{
    counter.fetch_add(n, std::memory_order_relaxed);
}

// ---- retiring ---------------------------------------------------------------------

bool entry_sound_pending(const PlayListEntry& e)
{
    return e.pb.run.play.bAddAudBuffer != 0 && EntryPlaysAudio(e);
}

void start_entry(PlayListEntry& e)
{
    SetEntryBusy(e, 1);
    dwClipDroppedBase = dwDroppedSeen;
    playStatus.dwClipFrames.store(0, std::memory_order_relaxed);
    playStatus.dwClipDropped.store(0, std::memory_order_relaxed);
}

// The cache bytes up to the frame still hold interleaved sound of its entry
// that the audio feed has not taken.
bool sound_holds(uint32_t entry, const VideoBufferHeader& slot)
{
    const PlayListEntry& e = playList[entry];
    if (e.file.bWAVFile == 1 || !EntryPlaysAudio(e) || dwAudioEntry > entry)
        return false;
    if (dwAudioEntry < entry)
        return true;
    return dwAudioHoldPos != INDEX_NONE && slot.dwUser >= dwAudioHoldPos;
}

// The entry the video feed queues from; null when none can be fed now. It
// moves on once all frames of its entry are queued, to an entry the reader
// has reached (its place in the cache is known).
PlayListEntry* video_entry()
{
    for (;;) {
        PlayListEntry& e = playList[dwVideoEntry];
        if (e.pb.run.play.bAddBuffer != 0)
            return &e;
        const uint32_t next = dwVideoEntry + 1;
        if (next >= dwFileCount || dwReadEntry < next)
            return nullptr;
        dwVideoEntry = next;
        dwNextFrame = playList[next].pb.video.idx.dwReqA;
    }
}

// The queues of the next entry are filled at once, so that the board does
// not run dry at the clip boundary.
void refill_after_switch()
{
    for (uint32_t i = 0; i < switch_refills && bRunning; ++i) {
        const uint32_t video = QueueVideo();
        if (QueueAudioBH_AVI() == 0 && video == 0)
            break;
    }
}

uint32_t queued_audio_bytes()
{
    uint32_t bytes = 0;
    for (uint32_t i = 0, k = dwAudioHead; i < dwAudioQueued; ++i, k = (k + 1) % audio_buffer_count)
        bytes += pAudioHdrs[k].dwBytesFilled;
    return bytes;
}

uint32_t audio_ms(uint32_t bytes)
{
    const uint32_t rate = std::max<uint32_t>(playList[0].file.wfx.nAvgBytesPerSec, 1);
    return static_cast<uint32_t>(uint64_t{bytes} * 1000 / rate);
}

// The list's last frames are shown; the sound still queued plays out, as
// long as it lasts, before the audio output stops. Each wait lasts until
// what is queued is due (a Stop ends it at once).
void drain_at_end()
{
    const uint32_t start = plat::tick_count();
    while (bRunning && kdx_Decoder_StillPlaying(hDecoder) != 0 && plat::tick_count() - start < timeout_ms(timeout::play_drain))
        WaitForWake(std::max<uint32_t>(dwFrameTime / 1000, 1));
    if (!bAudio)
        return;
    const uint32_t limit = audio_ms(queued_audio_bytes()) + timeout_ms(timeout::play_drain);
    const uint32_t audio_start = plat::tick_count();
    while (bRunning && dwAudioQueued > 0 && plat::tick_count() - audio_start < limit) {
        RetireAudio();
        if (dwAudioQueued > 0)
            WaitForWake(std::max<uint32_t>(audio_ms(queued_audio_bytes()), 1));
    }
}

void finish_entry()
{
    --dwEntriesInCache;
    const uint32_t index = dwPlayEntry.load();
    PlayListEntry& e = playList[index];
    if (index + 1 < dwFileCount) {
        // Only the play entry is busy: after the list's end StillPlaying is 0.
        SetEntryBusy(e, 0);
        bReadAhead = 0;
        dwPlayEntry.store(index + 1);
        playStatus.dwClip.store(index + 1, std::memory_order_relaxed);
        start_entry(playList[index + 1]);
        refill_after_switch();
    } else {
        e.pb.run.play.bAddAudBuffer = 0;
        e.pb.run.read.bRun = 0;
        SetEntryBusy(e, 0);
        drain_at_end();
    }
    SendEvent(PLAYEV_CLIPDONE);
}

// Gives the frame's cache bytes back to the reader.
void release_frame(const VideoBufferHeader& slot)
{
    auto& ring = PlayEntry().pb.ring;
    ring.dwPlayOffs = RingAdvance(ring.dwPlayOffs, slot.dwUser - ring.dwPosA, dwAviCacheSize);
    ring.dwPosA = slot.dwUser;
}

// No frame of the play entry is queued any more, none is left to queue,
// and its sound is all queued.
bool play_entry_over()
{
    const PlayListEntry& e = PlayEntry();
    const bool frames_left = dwFramesQueued > 0 && slotEntries[dwSlotHead] == dwPlayEntry.load();
    return !frames_left && e.pb.run.play.bAddBuffer == 0 && !entry_sound_pending(e) && EntryBusy(e);
}

void retire_frames()
{
    if (dwFramesQueued > 0) {
        kdx_UpdateBuffer(hDecoder, &pFrameSlots[dwSlotHead]);
        while (dwFramesQueued > 0 && (pFrameSlots[dwSlotHead].dwFlags & kdx_buffer_done) != 0) {
            const VideoBufferHeader& slot = pFrameSlots[dwSlotHead];
            // A frame of the next entry: the play entry is over first.
            if (slotEntries[dwSlotHead] != dwPlayEntry.load()) {
                if (!play_entry_over())
                    break;
                finish_entry();
            }
            if (sound_holds(slotEntries[dwSlotHead], slot))
                break;
            dwListPos.fetch_add(1);
            relaxed_add(playStatus.dwClipFrames, 1);
            relaxed_add(playStatus.dwPlayedFrames, 1);
            dwLastFrameTick = plat::tick_count();
            ++dwFramesRetired;
            --dwFramesQueued;
            dwSlotHead = (dwSlotHead + 1) % frame_slot_count;
            release_frame(slot);
            if (dwFramesQueued > 0)
                kdx_UpdateBuffer(hDecoder, &pFrameSlots[dwSlotHead]);
        }
    }
    // The entry is over once its last frame is retired and its sound queued.
    if (play_entry_over())
        finish_entry();
}

void follow_dropped()
{
    const uint32_t n = kdx_Decoder_GetDroppedFrames(hDecoder);
    if (n == dwDroppedSeen)
        return;
    playStatus.dwClipDropped.store(n - dwClipDroppedBase, std::memory_order_relaxed);
    playStatus.dwDropped.store(n, std::memory_order_relaxed);
    dwDroppedSeen = n;
}

// ---- start and end --------------------------------------------------------------

// bRunning was set by Play before the thread began: setting it here would
// undo a Stop that came first.
void start_streams(bool resumes)
{
    ResetReadRate();
    if (kdx_Decoder_StreamStart(hDecoder) != 0)
        ResourceSet(res_stream);
    else
        bPlayError = 1;
    if (bAudio) {
        if (kdx_AudioPlay_Start(hAudioOut) != 0)
            ResourceSet(res_audio_started);
        else
            bPlayError = 1;
    }
    SendEvent(resumes ? PLAYEV_RESUMED : PLAYEV_STARTED);
    if (plat::window_exists(hPlayWindow) && hOverlay == 0)
        plat::window_fill_black(hPlayWindow);
    dwLastFrameTick = plat::tick_count();
}

// Play's bookkeeping ends before the thread takes the decoder down.
void wait_for_play_call()
{
    if (!bInPlay)
        return;
    while (bInPlay)
        plat::sleep_ms(timeout_ms(timeout::play_call_poll));
    plat::sleep_ms(timeout_ms(timeout::play_call_grace));
}

void stop_board()
{
    if (kdx_Decoder_StreamStop(hDecoder) != 0)
        ResourceClear(res_stream);
    kdx_Decoder_StreamReset(hDecoder);
    if (kdx_Decoder_Fini(hDecoder) == 0)
        bPlayError = 1;
    else
        ResourceClear(res_decoder_init);
    bDecoderReady = 0;
    if (bAudio) {
        if (kdx_AudioPlay_Stop(hAudioOut) != 0)
            ResourceClear(res_audio_started);
        kdx_AudioPlay_Reset(hAudioOut);
    }
    if (hOverlay != 0 && !bRepositioning) {
        ovlStreaming(hOverlay, 0);
        ovlEnd(hOverlay);
        hOverlay = 0;
    }
}

// The error ending: everything released and the host's priority class back
// before the host hears of it, so that its answer finds nothing to release.
void end_with_error()
{
    ClosePlayback();
    ReleasePlayback();
    if (dwHostPriorityClass != 0)
        plat::process_set_priority_class(dwHostPriorityClass);
    SendEvent(PLAYEV_ERROR);
}

void end_thread()
{
    bRunning = 0;
    // Nothing is released or refilled while a read may still land in the cache.
    EndReads();
    DebugOut("%lu frames dropped\n", static_cast<unsigned long>(playStatus.dwDropped.load()));
    RestoreAudioTrim();
    wait_for_play_call();
    stop_board();
    playStatus.dwClip.store(0, std::memory_order_relaxed);
    if (bPlayError) {
        end_with_error();
    } else if (!bStopped) {
        bAtEnd = 1;
        dwPlayEntry = 0;
        dwEntryFrame = playList[0].pb.video.idx.dwReqA;
        dwListPos = 0;
        SendEvent(PLAYEV_LISTEND);
    } else {
        SendEvent(bRepositioning ? PLAYEV_REPOSITIONED : PLAYEV_STOPPED);
    }
    // Stop gave up waiting: nobody else may free what this thread used.
    if (PlaybackFinishing())
        ReleasePlayback();
    bThreadAlive.store(0, std::memory_order_release);
}

// ---- waiting for work ---------------------------------------------------------
// The board tells nobody when it is done. The thread keeps the board's
// schedule: its frames at the pace measured, in the phase the last frame
// seen on time gave. A pass that found nothing to do, or fed the board
// without reading, waits until the board's next frame is due; only once
// that is past, or while the pace is not known, does an idle pass look
// again after 1, 2, 4 ... ms, never longer than a frame's time. A pass that
// read goes on at once: the reader may have more. A host call that needs
// the thread wakes it at once, and so does a finished read while the board
// is short of it (thread_wake.h).

void start_pace()
{
    dwIdlePasses = 0;
    dwPaceTick = dwLastFrameTick.load();
    dwPaceFrames = dwFramesRetired;
    bPaceBegun = 0;
    dwFrameMicros = 0;
    bOnSchedule = 0;
    dwScheduleFrames = dwFramesRetired;
}

// Measured between two retirements, so that the pace is that of the board's
// frames, not of the thread's looks.
void measure_pace()
{
    const uint32_t last = dwLastFrameTick.load();
    const uint32_t elapsed = last - dwPaceTick;
    const uint32_t frames = dwFramesRetired - dwPaceFrames;
    // The first window begins at the first frame retired: the board's start
    // is no part of its pace.
    if (bPaceBegun == 0) {
        if (frames != 0) {
            bPaceBegun = 1;
            dwPaceTick = last;
            dwPaceFrames = dwFramesRetired;
        }
        return;
    }
    if (elapsed < pace_window_ms)
        return;
    uint32_t micros = frames == 0 ? 0 : static_cast<uint32_t>(uint64_t{elapsed} * 1000 / frames);
    // A window that held a pause or a stall says nothing of the pace.
    if (micros > 2 * dwFrameTime)
        micros = 0;
    // Smoothed, so that a window with a frame more or less does not wake early.
    dwFrameMicros = dwFrameMicros == 0 || micros == 0 ? micros : (3 * dwFrameMicros + micros) / 4;
    dwPaceTick = last;
    dwPaceFrames = dwFramesRetired;
}

// After a pass at now (ms). A frame retired at its due time, at the first
// look, keeps the schedule's phase; any other (early, after looks, two at
// once, the first) starts it again from now, which is at most a look after
// the board's frame ended.
void follow_schedule(uint32_t now)
{
    const uint32_t retired = dwFramesRetired - dwScheduleFrames;
    dwScheduleFrames = dwFramesRetired;
    if (retired == 0)
        return;
    const uint32_t now_us = now * 1000u;
    const int32_t late = static_cast<int32_t>(now_us - dwDueMicros);
    const bool in_phase = bOnSchedule != 0 && retired == 1 && dwIdlePasses == 0 && late >= 0 &&
                          static_cast<uint32_t>(late) < dwFrameMicros;
    dwDueMicros = (in_phase ? dwDueMicros : now_us) + dwFrameMicros;
    bOnSchedule = dwFrameMicros >= 1000 ? 1 : 0;
}

// Until a millisecond after the board's next frame is due (the clock's
// milliseconds are cut, not rounded); 0 while the schedule is not known or
// the frame is due.
// One frame a wake, so that the position, the status and the events follow
// the board frame by frame.
uint32_t due_wait_ms(uint32_t now)
{
    if (dwFramesQueued == 0 || bOnSchedule == 0)
        return 0;
    const int32_t ahead = static_cast<int32_t>(dwDueMicros - now * 1000u);
    if (ahead <= 0)
        return 0;
    return std::min((static_cast<uint32_t>(ahead) + 999) / 1000, (dwFrameMicros + 999) / 1000) + 1;
}

// The n-th look (from 0) after the frame was due.
uint32_t backoff_ms(uint32_t n)
{
    const uint32_t frame_ms = std::max<uint32_t>(dwFrameTime / 1000, 1);
    return std::min(1u << std::min(n, longest_backoff_shift), frame_ms);
}

// The board is short of what a read brings: the video queue has room, or
// the sound queue has while the play entry's sound is still to come.
bool reads_awaited()
{
    return dwFramesQueued < queue_limit || (bAudio && dwAudioQueued < queue_limit && entry_sound_pending(PlayEntry()));
}

void wait_ms(uint32_t ms)
{
    dwIdleWaitMs.fetch_add(ms, std::memory_order_relaxed);
    const bool awaited = reads_awaited();
    AwaitReads(awaited);
    // A read that finished before the flag was up woke nobody.
    if (awaited && OldestDoneRead() != nullptr)
        return;
    dwWaits.fetch_add(1, std::memory_order_relaxed);
    WaitForWake(ms);
}

// After a pass that found nothing to do (idle), or gave the board what
// there was while the reader had no room. A wake before the frame is due
// (a read, a host call) does not count as a look.
void wait_for_work(bool idle)
{
    const uint32_t now = plat::tick_count();
    measure_pace();
    follow_schedule(now);
    if (const uint32_t ms = due_wait_ms(now)) {
        dwIdlePasses = 0;
        wait_ms(ms);
    } else if (!idle) {
        dwIdlePasses = 0; // more may be due at once
    } else {
        wait_ms(backoff_ms(dwIdlePasses++));
    }
}

bool watchdog_fired()
{
    return plat::tick_count() - dwLastFrameTick.load() > timeout_ms(timeout::play_watchdog);
}

// What a pass did: nothing; retired or queued, but read nothing; read.
enum class pass_result { idle, fed, read };

// The board holds nearly all the frames it can take, and the sound too
// while the play entry's interleaved sound is still to come.
bool well_supplied()
{
    const bool sound = bAudio && entry_sound_pending(PlayEntry());
    return dwFramesQueued + supply_slack >= queue_limit && (!sound || dwAudioQueued + supply_slack >= queue_limit);
}

// While the board is well supplied, the reader waits until a larger run of
// the ring is free and reads it at once: at the board's pace a few large
// reads cost the read workers fewer wakes than many blocks. A quarter of the
// ring at most, so that the ring stays well ahead of the board.
uint32_t read_step()
{
    const uint32_t block = dwAviBlockSize;
    const uint32_t top_up = std::min(top_up_limit, dwAviCacheSize / 4);
    if (ReadsRunAhead() && block != 0 && top_up > block && well_supplied())
        dwAviBlockSize = top_up - top_up % block;
    const uint32_t read = ReadAviStep();
    dwAviBlockSize = block;
    return read;
}

pass_result feed()
{
    const uint32_t read = read_step();
    if (bPlayError)
        return pass_result::read;
    uint32_t queued = 0;
    while (bRunning && QueueAudioBH_AVI() != 0)
        ++queued;
    while (bRunning && QueueVideo() != 0)
        ++queued;
    if (read != 0)
        return pass_result::read;
    return queued != 0 ? pass_result::fed : pass_result::idle;
}

// One pass; a reader that read may read again at once.
pass_result pass()
{
    const uint32_t before = dwFramesQueued + dwAudioQueued;
    RetireAudio();
    retire_frames();
    follow_dropped();
    const bool retired = dwFramesQueued + dwAudioQueued != before;
    if (watchdog_fired()) {
        bPlayError = 1;
        bRunning = 0;
        return pass_result::read;
    }
    if (!bRunning || !EntryBusy(PlayEntry()))
        return pass_result::read;
    const pass_result fed = feed();
    return fed == pass_result::idle && retired ? pass_result::fed : fed;
}

} // namespace

PlayListEntry& PlayEntry()
{
    return playList[dwPlayEntry.load(std::memory_order_relaxed)];
}

uint32_t EntryBusy(const PlayListEntry& e)
{
    return std::atomic_ref<const uint32_t>(e.pb.run.bBusy).load(std::memory_order_acquire);
}

void SetEntryBusy(PlayListEntry& e, uint32_t busy)
{
    std::atomic_ref<uint32_t>(e.pb.run.bBusy).store(busy, std::memory_order_release);
}

uint32_t PlaybackThread(void* arg)
{
    start_streams(arg != nullptr);
    start_pace();
    BeginReads();
    plat::fine_timer_begin();
    while (bRunning && EntryBusy(PlayEntry())) {
        // A parked thread leaves no read in flight; a failed one ends it.
        if (PlaybackParkAsked())
            SettleReads();
        if (!bRunning)
            break;
        PlaybackSafePoint();
        if (!bRunning)
            break;
        switch (pass()) {
        case pass_result::read:
            dwIdlePasses = 0;
            break;
        case pass_result::fed:
            wait_for_work(false);
            break;
        case pass_result::idle:
            wait_for_work(true);
            break;
        }
    }
    plat::fine_timer_end();
    end_thread();
    PlaybackGone();
    return 0;
}

void StartVideoFeed(uint32_t entry, uint32_t frame)
{
    dwVideoEntry = entry;
    dwNextFrame = frame;
    playList[entry].pb.run.play.bAddBuffer = 1;
}

uint32_t QueueVideo()
{
    if (dwFramesQueued >= queue_limit)
        return 0;
    PlayListEntry* feed = video_entry();
    if (feed == nullptr)
        return 0;
    PlayListEntry& e = *feed;
    const IndexItem* item = GetVideoIdx(e, dwNextFrame);
    if (item == nullptr)
        return 0;
    const auto& ring = e.pb.ring;
    const uint32_t s = item->dwOffset;
    const uint32_t n = item->dwSize;
    if (s < ring.dwPosA || s + n > ring.dwPosZ)
        return 0;
    VideoBufferHeader& slot = pFrameSlots[dwSlotTail];
    slot.dwOffset = RingOffsetOf({ring.dwPosA, ring.dwPlayOffs}, s, dwAviCacheSize);
    slot.dwLength = n;
    slot.dwUser = s + n;
    slot.dwFlags &= ~kdx_buffer_done;
    if (kdx_Decoder_AddBuffer(hDecoder, &slot) == 0) {
        ReportErrorF(loc_add_frame, VADIRU_ERR_DRIVER, "%lu, %lu", static_cast<unsigned long>(dwVideoEntry),
                     static_cast<unsigned long>(dwNextFrame));
        bPlayError = 1;
        bRunning = 0;
        return 0;
    }
    slotEntries[dwSlotTail] = dwVideoEntry;
    ++dwFramesQueued;
    if (++dwNextFrame > e.pb.video.idx.dwAdjZ)
        e.pb.run.play.bAddBuffer = 0;
    dwSlotTail = (dwSlotTail + 1) % frame_slot_count;
    return 1;
}

PicturePlace CentrePicture(int32_t width, int32_t height, int32_t display_width, int32_t display_height)
{
    PicturePlace p{};
    int32_t lines = height;
    if (height > display_height / 2) {
        lines = height / 2;
        p.top = (display_height - height) / 4;
    } else {
        p.top = (display_height / 2 - height) / 2;
    }
    p.bottom = p.top + lines;
    p.left = (display_width - width) / 2;
    p.right = p.left + width;
    return p;
}

uint32_t DecoderInit()
{
    if (bDecoderReady)
        return 0;
    const FileDesc& first = playList[0].file;
    const uint32_t usec = first.avih.dwMicroSecPerFrame;
    const int32_t height = std::abs(first.bih.biHeight);
    video_dimension dim{};
    kdx_GetVideoDimension(hDecoder, &dim);
    if (usec != 0)
        ApplyVideoStandard(usec, static_cast<uint32_t>(height));
    kdx_GetVideoDimension(hDecoder, &dim);
    const PicturePlace p = CentrePicture(first.bih.biWidth, height, static_cast<int32_t>(dim.dwWidth),
                                         static_cast<int32_t>(dim.dwHeight));
    const video_rect rect{p.left, 2 * p.top, p.right, 2 * p.bottom};
    kdx_SetVideoOutputRect(hDecoder, &rect);
    decoder_init_params init{static_cast<uint32_t>(p.left), static_cast<uint32_t>(p.top),
                             static_cast<uint32_t>(p.right), static_cast<uint32_t>(p.bottom),
                             {1, 1, 0, 0, 1, 0, 0, 0}};
    if (!DriverCall(kdx_Decoder_Init(hDecoder, &init), loc_decoder_init))
        return LastErrorCode();
    ResourceSet(res_decoder_init);
    bDecoderReady = 1;
    return 0;
}
