#include "playback/transport.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/timeouts.h"
#include "frame/settings.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/audio_feed.h"
#include "playback/board_calls.h"
#include "playback/cache_reader.h"
#include "playback/cue.h"
#include "playback/engine_state.h"
#include "playback/events.h"
#include "playback/playback_thread.h"
#include "playback/release.h"
#include "playback/thread_park.h"
#include "playback/thread_wake.h"

namespace {

constexpr uint32_t loc_thread_create = 346; // not in the location tables: codes of their own
constexpr uint32_t loc_thread_lingers = 381;
constexpr uint32_t loc_stop_wait = 382;
constexpr uint32_t loc_pause_wait = 383;
constexpr uint32_t loc_pause_at_end = 138;

// Only for a thread that has ended: a running one keeps its handle, so that
// no second playback thread can start beside it.
void close_thread_handle()
{
    plat::thread_close(hPlayThread);
    hPlayThread = nullptr;
}

bool thread_ended(uint32_t timeout_ms)
{
    return plat::thread_wait(hPlayThread, timeout_ms) == plat::wait_result::acquired;
}

// Audio output first, then the decoder stream: the order they were stopped
// in reverse. The thread is parked meanwhile, in no board call.
void restart_streams()
{
    if (bAudio) {
        if (kdx_AudioPlay_Start(hAudioOut) != 0)
            ResourceSet(res_audio_started);
        else
            bPlayError = 1;
    }
    if (kdx_Decoder_StreamStart(hDecoder) != 0)
        ResourceSet(res_stream);
    else
        bPlayError = 1;
}

void stop_streams()
{
    if (bAudio) {
        if (kdx_AudioPlay_Stop(hAudioOut) != 0)
            ResourceClear(res_audio_started);
        else
            bPlayError = 1;
    }
    if (kdx_Decoder_StreamStop(hDecoder) != 0)
        ResourceClear(res_stream);
    else
        bPlayError = 1;
}

uint32_t resume()
{
    restart_streams();
    dwLastFrameTick = plat::tick_count();
    bPaused = 0;
    SendEvent(PLAYEV_RESUMED);
    UnparkPlayback();
    return 0;
}

void clear_entry_runs()
{
    for (uint32_t i = 0; i < dwFileCount; ++i) {
        PlayListEntry& e = playList[i];
        auto& ring = e.pb.ring;
        ring.dwPosA = ring.dwPosZ = ring.dwPlayOffs = ring.dwReadOffs = ring.dwInitialOffs = 0;
        SetEntryBusy(e, 0);
        e.pb.run.read.bRun = 0;
        e.pb.video.pos.dwA = e.pb.video.pos.dwZ = 0;
        e.pb.audio.pos.dwA = e.pb.audio.pos.dwZ = 0;
    }
}

// The caches refilled and the list cued at the current position. A failure
// releases everything and leaves the list unprepared, as a failed Prepare.
uint32_t restart()
{
    dwFilesRead = dwPlayEntry.load();
    bReadAhead = 0;
    clear_entry_runs();
    if (bAudio)
        ResetAudioQueue();
    uint32_t err = FillCaches();
    if (err == 0) {
        bAudioReset = 1;
        err = CueFirstFrame();
    }
    if (err != 0) {
        ReleaseAndFail();
        bPrepared = 0;
        return err;
    }
    bPrepared = 1;
    bStopped = 0;
    bAtEnd = 0;
    return 0;
}

uint32_t start_thread()
{
    if (!ParkReady() || !WakeReady())
        return ReportErrorF(loc_thread_create, VADIRU_ERR_SYSTEM, "%lu", static_cast<unsigned long>(plat::last_error()));
    bRunning = 1;
    bThreadAlive = 1;
    const uint32_t resumes = bRepositioning.exchange(0);
    hPlayThread = plat::thread_create(PlaybackThread, resumes != 0 ? &bRepositioning : nullptr, false);
    if (hPlayThread == nullptr) {
        bRepositioning = resumes;
        bRunning = 0;
        bThreadAlive = 0;
        ReportErrorF(loc_thread_create, VADIRU_ERR_SYSTEM, "%lu", static_cast<unsigned long>(plat::last_error()));
        return VADIRU_ERR_SYSTEM;
    }
    plat::process_set_priority_class(settings.PlayPrioCl);
    plat::thread_set_priority(hPlayThread, settings.PlayPrio);
    return 0;
}

// Waits for the thread after Stop cleared bRunning. One that does not end in
// time is left to end by itself: it releases what it held when it returns.
uint32_t end_thread_after_stop()
{
    if (hPlayThread == nullptr)
        return 0;
    const uint32_t bound = timeout_ms(timeout::play_thread_end);
    if (thread_ended(bound)) {
        close_thread_handle();
        return 0;
    }
    if (!AbandonPlayback())
        return 0; // past its last use of the engine: it only has to return
    return ReportErrorF(loc_stop_wait, VADIRU_ERR_SYSTEM, "the playback thread did not end within %lu ms",
                        static_cast<unsigned long>(bound));
}

// A thread Stop gave up on is not waited for again while it still uses the
// engine: the refusal comes at once. Past its last use it only has to return.
uint32_t ending_bound()
{
    if (PlaybackAbandoned() && bThreadAlive.load(std::memory_order_acquire) != 0)
        return 0;
    return timeout_ms(timeout::play_thread_ending);
}

uint32_t refuse_lingering()
{
    return ReportError(loc_thread_lingers, VADIRU_ERR_PLAYING, "the playback thread has not ended yet");
}

} // namespace

bool PlaybackResourcesHeld()
{
    return ResourceHeld(res_caches) && ResourceHeld(res_decoder_open);
}

bool WaitPlaybackEnded()
{
    if (hPlayThread == nullptr || bRunning)
        return true;
    if (!thread_ended(ending_bound())) {
        refuse_lingering();
        return false;
    }
    close_thread_handle();
    return true;
}

bool PlaybackThreadGone()
{
    if (hPlayThread == nullptr)
        return true;
    if (!thread_ended(bThreadAlive.load(std::memory_order_acquire) != 0 ? 0 : ending_bound())) {
        refuse_lingering();
        return false;
    }
    close_thread_handle();
    return true;
}

bool PlaybackDetachable()
{
    if (hPlayThread == nullptr)
        return true;
    if (bThreadAlive.load(std::memory_order_acquire) != 0 || !thread_ended(timeout_ms(timeout::play_thread_end)))
        return false;
    close_thread_handle();
    return true;
}

bool PlaybackCachesReadable(uint32_t loc)
{
    if (PlaybackAbandoned() && bThreadAlive.load(std::memory_order_acquire) != 0) {
        refuse_lingering();
        return false;
    }
    if (ResourceHeld(res_caches))
        return true;
    ReportError(loc, VADIRU_ERR_NOT_PREPARED, nullptr);
    return false;
}

uint32_t PlayStart()
{
    if (bPaused)
        return resume();
    if (bStopped || bAtEnd) {
        if (const uint32_t err = restart())
            return err;
    }
    DecoderInit();
    return start_thread();
}

// Nothing plays: what the decoder and the audio output still hold is thrown
// away, never played out.
void EmptyDecoder()
{
    DecoderInit();
    kdx_Decoder_StreamReset(hDecoder);
    kdx_Decoder_StreamStop(hDecoder);
    if (bAudio) {
        kdx_AudioPlay_Reset(hAudioOut);
        kdx_AudioPlay_Stop(hAudioOut);
    }
}

// A paused thread is let go with its streams still stopped: it takes the
// decoder down itself, and nothing it queued goes on air.
uint32_t StopPlayback()
{
    bStopped = 1;
    bRunning = 0;
    bPaused = 0;
    UnparkPlayback();
    WakePlaybackThread();
    if (const uint32_t err = end_thread_after_stop())
        return err;
    if (ResourceHeld(res_decoder_open))
        EmptyDecoder();
    return 0;
}

// The thread parks first: the host's board calls never meet it inside one.
uint32_t PausePlayback()
{
    if (hPlayThread == nullptr)
        return ReportError(loc_pause_at_end, VADIRU_ERR_NOT_PLAYING, nullptr);
    // The last clip is over: the thread is on its way out.
    if (!EntryBusy(PlayEntry()))
        return ReportError(loc_pause_at_end, VADIRU_ERR_NOT_PLAYING, nullptr);
    const uint32_t bound = timeout_ms(timeout::play_park);
    switch (ParkPlayback(bound)) {
    case park_result::ended:
        return ReportError(loc_pause_at_end, VADIRU_ERR_NOT_PLAYING, nullptr);
    case park_result::timed_out:
        return ReportErrorF(loc_pause_wait, VADIRU_ERR_SYSTEM,
                            "the playback thread did not reach a safe point within %lu ms",
                            static_cast<unsigned long>(bound));
    case park_result::parked:
        break;
    }
    stop_streams();
    if (!bPlayError) {
        bPaused = 1;
        SendEvent(PLAYEV_PAUSED);
    }
    return 0;
}

uint32_t StillPlaying()
{
    const uint32_t index = dwPlayEntry.load();
    if (index >= PLAY_LIST_MAX)
        return 0;
    return EntryBusy(playList[index]);
}

// A thread that did not end keeps its place: it still moves it.
uint32_t StopAndRewind()
{
    const uint32_t r = StopPlayback();
    if (r != 0)
        return r;
    if (dwFileCount > 0)
        dwEntryFrame = playList[0].pb.video.idx.dwReqA;
    dwPlayEntry = 0;
    dwListPos = 0;
    EndOverlay();
    return r;
}
