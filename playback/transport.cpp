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

namespace {

constexpr uint32_t terminated_exit_code = 0xFFFFFFFF;
// A thread ending by itself is bounded by its own waits (the end-of-list
// drains, Play's return); this only keeps a broken board from hanging the host.
constexpr uint32_t ending_wait_ms = 30000;

constexpr uint32_t board_poll_ms = 10;
constexpr uint32_t loc_thread_create = 346; // not in the location tables: a code of its own

void close_thread_handle()
{
    plat::thread_close(hPlayThread);
    hPlayThread = nullptr;
}

// Audio output first, then the decoder stream: the order they were stopped in reverse.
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

uint32_t resume()
{
    restart_streams();
    dwLastFrameTick = plat::tick_count();
    bPaused = 0;
    SendEvent(PLAYEV_RESUMED);
    plat::thread_resume(hPlayThread);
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

// Waits for the thread after Stop cleared bRunning; one that does not end
// is terminated and everything it may have held is released.
void end_thread_after_stop()
{
    if (hPlayThread == nullptr)
        return;
    if (plat::thread_exit_code(hPlayThread) == plat::still_active &&
        plat::thread_wait(hPlayThread, timeout_ms(timeout::play_thread_end)) != plat::wait_result::acquired &&
        bThreadAlive.load(std::memory_order_acquire) != 0) {
        plat::thread_terminate(hPlayThread, terminated_exit_code);
        bThreadAlive = 0;
        ReleasePlayback();
    }
    close_thread_handle();
}

} // namespace

bool PlaybackResourcesHeld()
{
    return ResourceHeld(res_caches) && ResourceHeld(res_decoder_open);
}

void WaitPlaybackEnded()
{
    if (hPlayThread == nullptr || bRunning)
        return;
    plat::thread_wait(hPlayThread, ending_wait_ms);
    close_thread_handle();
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

void DrainDecoder()
{
    DecoderInit();
    kdx_Decoder_StreamStart(hDecoder);
    if (bAudio)
        kdx_AudioPlay_Start(hAudioOut);
    const uint32_t start = plat::tick_count();
    while (kdx_Decoder_StillPlaying(hDecoder) != 0 && plat::tick_count() - start < timeout_ms(timeout::play_stop_drain))
        plat::sleep_ms(board_poll_ms);
    kdx_Decoder_StreamReset(hDecoder);
    kdx_Decoder_StreamStop(hDecoder);
    if (bAudio) {
        kdx_AudioPlay_Reset(hAudioOut);
        kdx_AudioPlay_Stop(hAudioOut);
    }
}

// The thread's teardown and the drain both address the decoder: the thread
// ends first, then the drain runs, never both at once.
uint32_t StopPlayback()
{
    bStopped = 1;
    bRunning = 0;
    if (bPaused) {
        restart_streams();
        plat::thread_resume(hPlayThread);
        bPaused = 0;
    }
    end_thread_after_stop();
    if (ResourceHeld(res_decoder_open))
        DrainDecoder();
    return 0;
}

uint32_t PausePlayback()
{
    if (hPlayThread == nullptr)
        return 0;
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
    plat::thread_suspend(hPlayThread);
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

uint32_t StopAndRewind()
{
    const uint32_t r = StopPlayback();
    if (dwFileCount > 0)
        dwEntryFrame = playList[0].pb.video.idx.dwReqA;
    dwPlayEntry = 0;
    dwListPos = 0;
    EndOverlay();
    return r;
}
