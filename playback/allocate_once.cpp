// The one-time caches of AllocateOnce: made at attach, registered under
// decoder handle 1 before any decoder is opened, kept across play lists.
#include "board/kdx.h"
#include "frame/settings.h"
#include "playback/caches.h"
#include "playback/engine_state.h"
#include "playback/registrations.h"
#include "playback/ring.h"

namespace {

constexpr uint16_t once_handle = 1;

uint8_t* align_up(uint8_t* p)
{
    return reinterpret_cast<uint8_t*>(RingAlignUp(reinterpret_cast<uintptr_t>(p)));
}

bool register_scrub_buffer()
{
    if (settings.NoScrubbingBuffer)
        return true;
    if (!TakeBlock(scrubMem, pScrubBuffer, scrub_buffer_size))
        return false;
    dwScrubBufferSize = scrub_buffer_size;
    ScrubHeader = WholeRegion(pScrubBuffer, scrub_buffer_size);
    if (kdx_PrepareBuffer(once_handle, &ScrubHeader) == 0)
        return false;
    onceRegs.bScrub = true;
    ResourceSet(res_scrub_registered);
    return true;
}

bool register_cache()
{
    const uint32_t bytes = settings.DefaultWAVCacheSize + 2 * cache_align + settings.DefaultAVICacheSize;
    if (!TakeBlock(onceBlockMem, pOnceBlock, bytes))
        return false;
    pAviCache = OnceAviCache();
    dwAviCacheSize = settings.DefaultAVICacheSize;
    pWavCache = OnceWavCache();
    dwWavCacheSize = settings.DefaultWAVCacheSize;
    CacheHeader = WholeRegion(pAviCache, dwAviCacheSize);
    if (kdx_Decoder_PrepareCache(once_handle, &CacheHeader) == 0)
        return false;
    onceRegs.bCache = true;
    ResourceSet(res_cache_registered);
    return true;
}

bool register_frame_slots()
{
    if (!TakeBlock(frameSlotsMem, pFrameSlots, frame_slot_count * sizeof(VideoBufferHeader)))
        return false;
    for (uint32_t i = 0; i < frame_slot_count; ++i) {
        pFrameSlots[i] = CacheHeader;
        if (kdx_Decoder_PrepareCache(once_handle, &pFrameSlots[i]) == 0)
            return false;
        ++onceRegs.dwSlots;
        ++dwSlotsPrepared;
    }
    return true;
}

} // namespace

uint8_t* OnceAviCache()
{
    return pOnceBlock ? align_up(pOnceBlock) : nullptr;
}

uint8_t* OnceWavCache()
{
    return pOnceBlock ? align_up(OnceAviCache() + settings.DefaultAVICacheSize) : nullptr;
}

// A failure gives back, through the detach, whatever was registered and
// allocated so far: the tolerant release leaves one-time registrations alone.
uint32_t AllocateOnceAttach()
{
    onceRegs = {};
    if (!settings.AllocateOnce)
        return 1;
    if (kdx_Initialize(0) == 0)
        return 0;
    hDecoder = once_handle;
    onceRegs.hDecoder = once_handle;
    if (register_scrub_buffer() && register_cache() && register_frame_slots())
        return 1;
    AllocateOnceDetach();
    return 0;
}

uint32_t AllocateOnceDetach()
{
    UnregisterFrameSlots(onceRegs.hDecoder, onceRegs.dwSlots, 0);
    if (onceRegs.bCache) {
        UnregisterCacheHeader(onceRegs.hDecoder, 0);
        ResourceClear(res_cache_registered);
    }
    if (onceRegs.bScrub) {
        kdx_UnprepareBuffer(onceRegs.hDecoder, &ScrubHeader);
        ResourceClear(res_scrub_registered);
    }
    onceRegs = {};
    if (settings.AllocateOnce) {
        GiveBlock(frameSlotsMem, pFrameSlots);
        GiveBlock(onceBlockMem, pOnceBlock);
        GiveBlock(scrubMem, pScrubBuffer);
        pAviCache = pWavCache = nullptr;
    }
    return 1;
}
