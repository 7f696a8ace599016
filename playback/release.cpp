#include "playback/release.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/settings.h"
#include "frame/state.h"
#include "infowin/info_window.h"
#include "media/index_window.h"
#include "media/play_list.h"
#include "playback/board_calls.h"
#include "playback/caches.h"
#include "playback/engine_state.h"
#include "playback/registrations.h"

#include <algorithm>

namespace {

constexpr uint32_t loc_close_cache = 81;
constexpr uint32_t loc_close_scrub = 161;
constexpr uint32_t loc_close_decoder = 82;
constexpr uint32_t loc_close_audio_end = 83;
constexpr uint32_t loc_close_audio_close = 84;
constexpr uint32_t loc_release_stream = 273;
constexpr uint32_t loc_release_slot = 274;
constexpr uint32_t loc_release_cache = 276;
constexpr uint32_t loc_release_scrub = 277;
constexpr uint32_t loc_release_fini = 278;
constexpr uint32_t loc_release_decoder = 279;
constexpr uint32_t loc_release_audio_stop = 280;
constexpr uint32_t loc_release_audio_end = 281;
constexpr uint32_t loc_release_audio_header = 282;
constexpr uint32_t loc_release_audio_close = 283;

// ---- shared steps ---------------------------------------------------------------

void unregister_slots(uint32_t loc)
{
    // Frames the cue queued and nobody played are dropped: a queued slot
    // cannot be unregistered.
    if (dwSlotsPrepared.load() > 0 && ResourceHeld(res_decoder_open))
        kdx_Decoder_StreamReset(hDecoder);
    UnregisterFrameSlots(hDecoder, dwSlotsPrepared.load(), loc);
    dwSlotsPrepared = 0;
}

// An initialised decoder is ended before it is closed, so that the next
// preparation initialises it again.
void end_decoder(uint32_t loc)
{
    const bool initialised = ResourceTake(res_decoder_init) || bDecoderReady.load() != 0;
    bDecoderReady = 0;
    if (!initialised)
        return;
    const uint32_t result = kdx_Decoder_Fini(hDecoder);
    if (loc != 0)
        DriverCall(result, loc);
}

// Unprepares the audio headers, up to the first failure when loc is not 0.
void unprepare_audio_headers(uint32_t loc)
{
    ResourceClear(res_audio_headers);
    const uint32_t count = std::min(dwAudioHdrsPrepared.load(), audio_buffer_count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t result = kdx_AudioPlay_Unprepare(hAudioOut, &pAudioHdrs[i]);
        if (loc != 0 && !DriverCall(result, loc))
            break;
    }
    dwAudioHdrsPrepared = 0;
}

// ---- the orderly release ----------------------------------------------------------

uint32_t close_video()
{
    if (!settings.AllocateOnce) {
        unregister_slots(0);
        if (!UnregisterCacheHeader(hDecoder, loc_close_cache))
            return LastErrorCode();
        ResourceClear(res_cache_registered);
    }
    if (!settings.NoScrubbingBuffer && !settings.AllocateOnce) {
        if (!DriverCall(kdx_UnprepareBuffer(hDecoder, &ScrubHeader), loc_close_scrub))
            return LastErrorCode();
        ResourceClear(res_scrub_registered);
    }
    end_decoder(0);
    if (!DriverCall(kdx_Decoder_Close(hDecoder), loc_close_decoder))
        return LastErrorCode();
    ResourceClear(res_decoder_open);
    return 0;
}

uint32_t close_audio()
{
    if (!bAudio)
        return 0;
    if (!DriverCall(kdx_AudioPlay_End(hAudioOut), loc_close_audio_end))
        return LastErrorCode();
    ResourceClear(res_audio_begun);
    unprepare_audio_headers(0);
    if (!DriverCall(kdx_AudioPlay_Close(hAudioOut), loc_close_audio_close))
        return LastErrorCode();
    ResourceClear(res_audio_open);
    return 0;
}

// ---- the tolerant release ---------------------------------------------------------

void release_video()
{
    if (ResourceTake(res_stream))
        DriverCall(kdx_Decoder_StreamStop(hDecoder), loc_release_stream);
    if (!settings.AllocateOnce) {
        if (ResourceTake(res_cache_registered)) {
            unregister_slots(loc_release_slot);
            UnregisterCacheHeader(hDecoder, loc_release_cache);
        }
        if (ResourceTake(res_scrub_registered))
            DriverCall(kdx_UnprepareBuffer(hDecoder, &ScrubHeader), loc_release_scrub);
    }
    end_decoder(loc_release_fini);
    if (ResourceTake(res_decoder_open))
        DriverCall(kdx_Decoder_Close(hDecoder), loc_release_decoder);
}

void release_audio()
{
    if (ResourceTake(res_audio_started))
        DriverCall(kdx_AudioPlay_Stop(hAudioOut), loc_release_audio_stop);
    if (ResourceTake(res_audio_begun))
        DriverCall(kdx_AudioPlay_End(hAudioOut), loc_release_audio_end);
    // The bit is set before the first header is prepared.
    if (ResourceHeld(res_audio_headers) || dwAudioHdrsPrepared > 0)
        unprepare_audio_headers(loc_release_audio_header);
    if (ResourceTake(res_audio_open))
        DriverCall(kdx_AudioPlay_Close(hAudioOut), loc_release_audio_close);
}

void free_index(IndexItem*& buffer, MemBlock& block)
{
    if (buffer == nullptr)
        return;
    MemFree(&block);
    buffer = nullptr;
}

// Files a failed preparation left open are closed too.
void release_entries()
{
    const uint32_t entries = std::min(dwFileCount, PLAY_LIST_MAX);
    for (uint32_t i = 0; i < entries; ++i) {
        PlayListEntry& e = playList[i];
        if (e.aviFile.hFile != nullptr)
            FileClose(e.aviFile);
        if (e.wavFile.hFile != nullptr)
            FileClose(e.wavFile);
    }
    const uint32_t video = std::min(dwVideoIdxBufs.load(), PLAY_LIST_MAX);
    for (uint32_t i = 0; i < video; ++i)
        free_index(playList[i].pb.video.idx.pBuf, playList[i].pb.video.idx.mem);
    const uint32_t audio = std::min(dwAudioIdxBufs.load(), PLAY_LIST_MAX);
    for (uint32_t i = 0; i < audio; ++i)
        free_index(playList[i].pb.audio.idx.pBuf, playList[i].pb.audio.idx.mem);
    dwVideoIdxBufs = 0;
    dwAudioIdxBufs = 0;
    ResourceClear(res_video_index | res_audio_index);
}

void restore_priorities()
{
    if (dwHostPriorityClass == 0 && dwHostThreadPriority == 0)
        return;
    plat::process_set_priority_class(dwHostPriorityClass);
    plat::current_thread_set_priority(static_cast<int>(dwHostThreadPriority));
    dwHostPriorityClass = 0;
    dwHostThreadPriority = 0;
}

} // namespace

uint32_t ClosePlayback()
{
    if (bPrepared == 0)
        return 0;
    for (uint32_t i = 0; i < dwFileCount; ++i) {
        if (ReleaseEntry(i) != 0)
            return 1;
    }
    // The buffers went with their entries; counts left behind would make a
    // later release walk past the list.
    ResourceClear(res_video_index | res_audio_index);
    dwVideoIdxBufs = 0;
    dwAudioIdxBufs = 0;
    if (const uint32_t failed = close_video(); failed != 0)
        return failed;
    if (const uint32_t failed = close_audio(); failed != 0)
        return failed;
    FreeCaches();
    PlayListEmpty();
    bPrepared = 0;
    return 0;
}

uint32_t ReleasePlayback()
{
    EndOverlay();
    release_video();
    release_audio();
    release_entries();
    if (ResourceTake(res_caches))
        FreeCaches();
    return 0;
}

void UnpreparePlayList()
{
    InfoWindowClose();
    EndOverlay();
    // The tolerant release still sees the entries whose files it may close.
    if (ClosePlayback() != 0)
        ReleasePlayback();
    PlayListEmpty();
    restore_priorities();
    bPrepared = 0;
}
