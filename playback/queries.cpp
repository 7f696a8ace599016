#include "playback/queries.h"

#include "playback/engine_state.h"

uint32_t FramesToMilliseconds(uint32_t frames, uint32_t frame_time)
{
    return static_cast<uint32_t>(uint64_t(frames) * frame_time / 1000);
}

bool ListPositionIn(uint32_t unit, uint32_t* value)
{
    const uint32_t frames = dwListPos.load(std::memory_order_relaxed);
    switch (unit) {
    case POS_UNIT_FRAMES:
        *value = frames;
        return true;
    case POS_UNIT_MSEC:
        *value = FramesToMilliseconds(frames, dwFrameTime);
        return true;
    default:
        return false;
    }
}

PlayStatus StatusSnapshot(uint32_t last_error)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    return {0,
            playStatus.dwEntries.load(relaxed),
            playStatus.dwClip.load(relaxed),
            playStatus.dwClipFrames.load(relaxed),
            playStatus.dwPlayedFrames.load(relaxed),
            playStatus.dwClipDropped.load(relaxed),
            playStatus.dwDropped.load(relaxed),
            last_error};
}
