#include "playback/caches.h"

#include "frame/settings.h"
#include "media/play_list.h"
#include "playback/cache_sizes.h"
#include "playback/engine_state.h"
#include "playback/ring.h"

namespace {

constexpr uint32_t frame_slots_bytes = frame_slot_count * sizeof(VideoBufferHeader);
constexpr uint32_t audio_memory_bytes = audio_buffer_count * audio_buffer_size + cache_align;
constexpr uint32_t audio_headers_bytes = audio_buffer_count * sizeof(AudioBufferHeader);

bool take_video_buffers()
{
    if (settings.AllocateOnce) {
        // Init forgets pAviCache; the block made at attach stays.
        pAviCache = OnceAviCache();
        dwAviCacheSize = settings.DefaultAVICacheSize;
        return pAviCache != nullptr;
    }
    if (!TakeBlock(aviCacheMem, pAviCacheBase, dwAviCacheSize) ||
        !TakeBlock(frameSlotsMem, pFrameSlots, frame_slots_bytes))
        return false;
    if (settings.NoScrubbingBuffer)
        return true;
    dwScrubBufferSize = scrub_buffer_size;
    return TakeBlock(scrubMem, pScrubBuffer, scrub_buffer_size);
}

bool take_audio_buffers()
{
    if (bAudio && pAudioHdrs == nullptr &&
        (!TakeBlock(audioMem, pAudioMem, audio_memory_bytes) ||
         !TakeBlock(audioHdrsMem, pAudioHdrs, audio_headers_bytes)))
        return false;
    if (!bAnyWav)
        return true;
    dwWavBlockSize = ClampWavBlockSize(dwWavBlockSize, bAudio, bAnyWav);
    if (!settings.AllocateOnce)
        return TakeBlock(wavCacheMem, pWavCache, dwWavCacheSize);
    pWavCache = OnceWavCache();
    dwWavCacheSize = settings.DefaultWAVCacheSize;
    return pWavCache != nullptr;
}

} // namespace

uint32_t AllocateCaches()
{
    ResourceSet(res_caches);
    if (!take_video_buffers() || !take_audio_buffers())
        return 1;
    return TakeBlock(fileFramesMem, pFileFrames, dwFileCount * sizeof(FileFrames)) ? 0 : 1;
}

void AlignAviCache()
{
    if (settings.AllocateOnce)
        return;
    const AlignedRegion region = RingAlignRegion(reinterpret_cast<uintptr_t>(pAviCacheBase), dwAviCacheSize);
    pAviCache = reinterpret_cast<uint8_t*>(region.pStart);
    dwAviCacheSize = region.dwSize;
}

uint8_t* AudioBuffer(uint32_t i)
{
    const AlignedRegion region = RingAlignRegion(reinterpret_cast<uintptr_t>(pAudioMem), audio_memory_bytes);
    return reinterpret_cast<uint8_t*>(region.pStart) + i * audio_buffer_size;
}

uint32_t FreeCaches()
{
    GiveBlock(fileFramesMem, pFileFrames);
    GiveBlock(audioHdrsMem, pAudioHdrs);
    GiveBlock(audioMem, pAudioMem);
    if (!settings.AllocateOnce) {
        GiveBlock(wavCacheMem, pWavCache);
        GiveBlock(scrubMem, pScrubBuffer);
        GiveBlock(frameSlotsMem, pFrameSlots);
        GiveBlock(aviCacheMem, pAviCacheBase);
        pAviCache = nullptr;
    }
    ResourceClear(res_caches);
    return 0;
}
