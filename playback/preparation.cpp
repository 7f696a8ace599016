#include "playback/preparation.h"

#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/settings.h"
#include "frame/state.h"
#include "infowin/info_window.h"
#include "media/index_window.h"
#include "media/play_list.h"
#include "playback/board_calls.h"
#include "playback/cache_sizes.h"
#include "playback/caches.h"
#include "playback/cache_reader.h"
#include "playback/cue.h"
#include "playback/engine_state.h"
#include "playback/registrations.h"

#include <cstdlib>

namespace {

constexpr uint32_t loc_empty_list = 71;
constexpr uint32_t loc_allocate = 73;
constexpr uint32_t loc_decoder_open = 74;
constexpr uint32_t loc_cache_register = 75;
constexpr uint32_t loc_audio_open = 77;
constexpr uint32_t loc_audio_begin = 78;
constexpr uint32_t loc_audio_prepare = 79;
constexpr uint32_t loc_slot_register = 80;
constexpr uint32_t loc_scrub_register = 272;
constexpr uint32_t loc_scrub_register_released = 160;

const FileDesc& first_file()
{
    return playList[0].file;
}

void compute_sizes()
{
    bAnyWav = 0;
    for (uint32_t i = 0; i < dwFileCount; ++i)
        bAnyWav |= playList[i].file.bWAVFile == 1 ? 1 : 0;
    bAudio = first_file().audio.bValid;
    const CacheSizes sizes = ComputeCacheSizes({playProperties.dwCacheSize, playProperties.dwBlockSize,
                                                settings.AllocateOnce, settings.UnbufferedRead, bAudio, bAnyWav,
                                                settings.DefaultAVICacheSize, settings.DefaultWAVCacheSize,
                                                settings.DefaultAVIBlockSize, settings.DefaultWAVBlockSize});
    dwAviCacheSize = sizes.dwAviCacheSize;
    dwWavCacheSize = sizes.dwWavCacheSize;
    dwAviBlockSize = sizes.dwAviBlockSize;
    dwWavBlockSize = sizes.dwWavBlockSize;
}

uint32_t allocate_caches()
{
    compute_sizes();
    if (AllocateCaches() != 0)
        return ReleaseThenReport(loc_allocate, VADIRU_ERR_NO_MEMORY);
    AlignAviCache();
    return 0;
}

uint32_t open_decoder()
{
    hDecoder = kdx_Decoder_Open(0);
    if (hDecoder == 0)
        return ReleaseThenReport(loc_decoder_open, VADIRU_ERR_DRIVER);
    ResourceSet(res_decoder_open);
    return 0;
}

// With AllocateOnce the buffer registered at attach is the one in use.
uint32_t register_scrub_buffer()
{
    if (settings.NoScrubbingBuffer)
        return 0;
    if (!settings.AllocateOnce) {
        ScrubHeader = WholeRegion(pScrubBuffer, scrub_buffer_size);
        if (kdx_PrepareBuffer(hDecoder, &ScrubHeader) == 0) {
            ReportErrorF(loc_scrub_register, VADIRU_ERR_DRIVER, "%lu", static_cast<unsigned long>(scrub_buffer_size));
            return ReleaseThenReport(loc_scrub_register_released, VADIRU_ERR_DRIVER);
        }
    }
    ResourceSet(res_scrub_registered);
    return 0;
}

uint32_t register_cache()
{
    if (settings.AllocateOnce)
        return 0;
    CacheHeader = WholeRegion(pAviCache, dwAviCacheSize);
    if (kdx_Decoder_PrepareCache(hDecoder, &CacheHeader) == 0)
        return ReleaseThenReport(loc_cache_register, VADIRU_ERR_DRIVER);
    ResourceSet(res_cache_registered);
    return 0;
}

uint32_t choose_frame_time_and_standard()
{
    const uint32_t usec = first_file().avih.dwMicroSecPerFrame;
    const uint32_t height = static_cast<uint32_t>(std::abs(first_file().bih.biHeight));
    dwFrameTime = FrameTimeFor(usec);
    ApplyVideoStandard(usec, height);
    return 0;
}

wave_format first_wave_format()
{
    const AudioFormat& f = first_file().wfx;
    return {f.wFormatTag, f.nChannels, f.nSamplesPerSec, f.nAvgBytesPerSec, f.nBlockAlign, f.wBitsPerSample, f.cbSize};
}

uint32_t prepare_audio_headers()
{
    ResourceSet(res_audio_headers);
    dwAudioHdrsPrepared = 0;
    for (uint32_t i = 0; i < audio_buffer_count; ++i) {
        AudioBufferHeader& header = pAudioHdrs[i];
        header = {};
        header.pData = AudioBuffer(i);
        header.dwBufferLength = audio_buffer_size;
        if (kdx_AudioPlay_Prepare(hAudioOut, &header) == 0) {
            ReportErrorF(loc_audio_prepare, VADIRU_ERR_DRIVER, "0x%08lX, 0x%08lX, %lu, %lu",
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&header)),
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(header.pData)),
                         static_cast<unsigned long>(audio_buffer_size), static_cast<unsigned long>(i));
            return ReleaseAndFail();
        }
        ++dwAudioHdrsPrepared;
    }
    return 0;
}

uint32_t open_audio()
{
    if (!bAudio)
        return 0;
    hAudioOut = kdx_AudioPlay_Open(0);
    if (hAudioOut == 0)
        return ReleaseThenReport(loc_audio_open, VADIRU_ERR_DRIVER);
    ResourceSet(res_audio_open);
    const wave_format format = first_wave_format();
    if (kdx_AudioPlay_Begin(hAudioOut, &format, 0, 0) == 0)
        return ReportThenRelease(loc_audio_begin, nullptr);
    ResourceSet(res_audio_begun);
    return prepare_audio_headers();
}

// Every slot covers the whole cache; a queued frame is told by offset and length.
uint32_t register_frame_slots()
{
    if (settings.AllocateOnce)
        return 0;
    dwSlotsPrepared = 0;
    for (uint32_t i = 0; i < frame_slot_count; ++i) {
        pFrameSlots[i] = CacheHeader;
        if (kdx_Decoder_PrepareCache(hDecoder, &pFrameSlots[i]) == 0)
            return ReleaseThenReport(loc_slot_register, VADIRU_ERR_DRIVER);
        ++dwSlotsPrepared;
    }
    return 0;
}

void start_cache_info()
{
    dwFilesRead = 0;
    bReadAhead = 0;
    cacheInfo = {0, CACHE_INFO_KIND, dwFileCount, 0, pFileFrames, pScrubBuffer};
}

void start_positions()
{
    dwPlayEntry = 0;
    dwEntryFrame = playList[0].pb.video.idx.dwReqA;
    dwListPos = 0;
    ResetAudioTrim();
}

// Progress is reported also for an entry that failed, before the release.
uint32_t prepare_entries()
{
    start_cache_info();
    dwTotalFrames = 0;
    for (uint32_t i = 0; i < dwFileCount; ++i) {
        EntryBuffers taken;
        const uint32_t failed = PrepareEntry(i, bAudio, &taken);
        if (taken.videoIndex) {
            ResourceSet(res_video_index);
            ++dwVideoIdxBufs;
        }
        if (taken.audioIndex) {
            ResourceSet(res_audio_index);
            ++dwAudioIdxBufs;
        }
        if (failed == 0)
            pFileFrames[i] = EntryFrames(playList[i]);
        if (playProperties.pfnProgress != nullptr)
            playProperties.pfnProgress(playProperties.dwProgressUser, 100 * (i + 1) / dwFileCount);
        if (failed != 0)
            return ReleaseAndFail();
        dwTotalFrames += pFileFrames[i].dwFrames;
    }
    cacheInfo.dwTotalFrames = dwTotalFrames;
    start_positions();
    return 0;
}

uint32_t fill_and_cue()
{
    if (FillCaches() != 0 || CueFirstFrame() != 0)
        return ReleaseAndFail();
    return 0;
}

// In order; each gives back everything taken so far when it fails.
using prepare_step = uint32_t (*)();
constexpr prepare_step prepare_steps[] = {
    allocate_caches,
    open_decoder,
    register_scrub_buffer,
    register_cache,
    choose_frame_time_and_standard,
    open_audio,
    register_frame_slots,
    prepare_entries,
    fill_and_cue,
};

} // namespace

// The preparation's values all start afresh; of the caches held, only what
// the release has already given back is forgotten.
void ResetEngineState()
{
    bPrepared = 0;
    EnginePreparationReset();
    if (!settings.AllocateOnce) {
        pAviCache = pAviCacheBase = nullptr;
        dwAviCacheSize = 0;
        pFrameSlots = nullptr;
        pScrubBuffer = nullptr;
        dwScrubBufferSize = 0;
        ScrubHeader.pData = nullptr;
    }
    pAudioMem = nullptr;
    pAudioHdrs = nullptr;
    pWavCache = nullptr;
    dwWavCacheSize = 0;
}

uint32_t CachePrepare()
{
    if (dwFileCount == 0) {
        ReportError(loc_empty_list, VADIRU_ERR_PLAY_LIST_EMPTY, nullptr);
        return VADIRU_ERR_PLAY_LIST_EMPTY;
    }
    ResetEngineState();
    DebugLog("CachePrepare ********************************************************");
    for (const prepare_step step : prepare_steps) {
        if (const uint32_t failed = step(); failed != 0)
            return failed;
    }
    bPrepared = 1;
    return 0;
}

uint32_t PreparePlayList()
{
    dwHostPriorityClass = plat::process_priority_class();
    dwHostThreadPriority = static_cast<uint32_t>(plat::current_thread_priority());
    if (CachePrepare() != 0) {
        bPrepared = 0;
        return 0;
    }
    bPrepared = 1;
    InfoWindowStart();
    return 1;
}
