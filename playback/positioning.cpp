#include "playback/positioning.h"

#include "frame/errors.h"
#include "frame/state.h"
#include "media/index_window.h"
#include "media/log_format.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "playback/show_frame.h"
#include "playback/transport.h"

namespace {

// No location of its own in the tables: a free one beside positioning's.
constexpr uint32_t loc_released = 159;

bool simply_stopped()
{
    return bStopped && !bRunning && !bPaused;
}

} // namespace

ListPlace FindListPlace(uint32_t f)
{
    uint32_t i = 0;
    uint32_t r = f;
    while (i + 1 < dwFileCount && pFileFrames[i].dwFrames <= r) {
        r -= pFileFrames[i].dwFrames;
        ++i;
    }
    return {i, r};
}

uint32_t SetPositionInternal(uint32_t f)
{
    if (!simply_stopped()) {
        bRepositioning = 1;
        // A thread that did not end still uses the board and the buffers.
        if (const uint32_t err = StopPlayback())
            return err;
    }
    // A playback that ended with its error event (or that Stop gave up on)
    // released the caches and buffers the still would go through.
    if (!PlaybackResourcesHeld()) {
        const uint32_t cause = LastErrorCode();
        bRepositioning = 0;
        return ReportErrorF(loc_released, VADIRU_ERR_NOT_PREPARED, "%lu", lu(cause));
    }
    const ListPlace place = FindListPlace(f);
    const PlayListEntry& e = playList[place.dwEntry];
    dwPlayEntry = place.dwEntry;
    dwListPos = f;
    dwEntryFrame = e.pb.video.idx.dwReqA + place.dwFrame;
    RestoreAudioTrim();
    // A failure is in the last error; the position stays in force.
    ShowFrame(place.dwEntry, dwEntryFrame);
    playStatus.dwClipFrames.store(place.dwFrame, std::memory_order_relaxed);
    playStatus.dwClip.store(place.dwEntry, std::memory_order_relaxed);
    playStatus.dwPlayedFrames.store(f, std::memory_order_relaxed);
    return 0;
}
