#include "playback/cache_sizes.h"

#include "board/records.h"

namespace {

bool within(uint32_t value, uint32_t low, uint32_t high)
{
    return value >= low && value <= high;
}

constexpr uint32_t sector_block = 4096;

// Whole frames per second of a clip that names its frame time.
uint32_t frames_per_second(uint32_t usec_per_frame)
{
    return 1000000 / usec_per_frame;
}

} // namespace

uint32_t ClampWavBlockSize(uint32_t block, uint32_t bAudio, uint32_t bAnyWav)
{
    if (bAudio && bAnyWav && block >= max_wav_block_size)
        return max_wav_block_size;
    return block;
}

CacheSizes ComputeCacheSizes(const CacheSizeInputs& in)
{
    CacheSizes out{};
    if (in.bAllocateOnce || !within(in.dwWishedCacheSize, min_cache_size, max_cache_size))
        out.dwAviCacheSize = in.dwDefaultAviCache;
    else
        out.dwAviCacheSize = in.dwWishedCacheSize;
    if (in.bAllocateOnce)
        out.dwWavCacheSize = in.bAnyWav ? in.dwDefaultWavCache : 0;
    else
        out.dwWavCacheSize = in.dwDefaultWavCache;
    out.dwAviBlockSize =
        within(in.dwWishedBlockSize, min_block_size, max_block_size) ? in.dwWishedBlockSize : in.dwDefaultAviBlock;
    if (in.bUnbufferedRead)
        out.dwAviBlockSize -= out.dwAviBlockSize % sector_block;
    out.dwWavBlockSize = ClampWavBlockSize(in.dwDefaultWavBlock, in.bAudio, in.bAnyWav);
    return out;
}

uint32_t FrameTimeFor(uint32_t usec_per_frame)
{
    return within(usec_per_frame, 39990, 40010) ? 40000 : 33367;
}

bool StandardMatters(uint32_t usec_per_frame, uint32_t height)
{
    if (usec_per_frame == 0)
        return false;
    const uint32_t fps = frames_per_second(usec_per_frame);
    return (fps > 27 && height <= 480) || (fps < 27 && height > 480);
}

StandardChange ChooseVideoStandard(uint32_t usec_per_frame, uint32_t height, uint16_t current_standard)
{
    if (usec_per_frame == 0)
        return StandardChange::keep;
    const uint32_t fps = frames_per_second(usec_per_frame);
    if (fps > 27 && height <= 480 && current_standard != kdx_standard_ntsc)
        return StandardChange::to_ntsc;
    if (fps < 27 && height > 480 && current_standard == kdx_standard_ntsc)
        return StandardChange::to_pal;
    return StandardChange::keep;
}
