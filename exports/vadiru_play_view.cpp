// vadiru_GetPlayView: what the information window shows of a playback, for
// hosts that draw it themselves. Under the gate, so that what the host side
// wrote at Prepare is read whole; what the playback thread counts is read
// as the window reads it, a recent value of each.
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/cache_reader.h"
#include "playback/engine_state.h"

namespace {

// Codes of their own: this function has no place in the location tables.
constexpr uint32_t loc_view_state = 1103;
constexpr uint32_t loc_view_pointer = 1104;
constexpr uint32_t loc_view_size = 1105;

constexpr auto relaxed = std::memory_order_relaxed;

// What Prepare fixed; zero while no list is prepared.
void prepared_values(VadiruPlayView* v)
{
    if (bPrepared.load() == 0)
        return;
    v->dwFrameTime = dwFrameTime;
    v->dwSoundBytesPerSec = bAudio ? playList[0].file.wfx.nAvgBytesPerSec : 0;
    v->dwAviCacheSize = dwAviCacheSize;
    v->dwWavCacheSize = bAnyWav == 1 ? dwWavCacheSize : 0;
}

} // namespace

extern "C" uint32_t VADIRU_CALL vadiru_GetPlayView(uint32_t caller, VadiruPlayView* view)
{
    GateHold gate(caller, "vadiru_GetPlayView");
    if (!gate.entered() || !StateAllows({{need::initialised, loc_view_state}}) ||
        !WritableRecord(view, sizeof *view, loc_view_pointer))
        return 0;
    if (view->dwSize != sizeof(VadiruPlayView)) {
        ReportError(loc_view_size, VADIRU_ERR_RECORD_SIZE, nullptr);
        return 0;
    }
    VadiruPlayView v{};
    v.dwSize = sizeof v;
    v.bRunning = bRunning.load() != 0;
    v.bPaused = bPaused.load() != 0;
    prepared_values(&v);
    v.dwAviCacheFill = dwAviCacheFill.load(relaxed);
    v.dwWavCacheFill = v.dwWavCacheSize ? dwWavCacheFill.load(relaxed) : 0;
    v.dwReadingClip = dwFilesRead.load(relaxed);
    v.dwLastReadRate = dwLastReadRate.load(relaxed);
    v.dwAvgReadRate = dwAvgReadRate.load(relaxed);
    *view = v;
    return 1;
}
