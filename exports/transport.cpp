// Transport: Play, Pause, Stop and the ungated StillPlaying.
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "playback/engine_state.h"
#include "playback/transport.h"

namespace {

bool refuse(uint32_t loc, uint32_t err)
{
    ReportError(loc, err, nullptr);
    return false;
}

// A playback thread that Stop gave up on released the list's resources
// with the list still prepared: that list cannot play again.
bool play_allowed()
{
    if (!StateAllows({{need::initialised, 130}, {need::open, 131}, {need::prepared, 132}}))
        return false;
    if (!PlaybackResourcesHeld())
        return refuse(132, VADIRU_ERR_NOT_PREPARED);
    if (!bPaused && !bStopped && bRunning)
        return refuse(133, VADIRU_ERR_PLAYING);
    return true;
}

} // namespace

extern "C" uint32_t VADIRU_CALL zkAVIPlay_Play(uint32_t caller)
{
    GateHold gate(caller, "Play");
    if (!gate.entered())
        return 0;
    if (!WaitPlaybackEnded() || !play_allowed())
        return 0;
    bInPlay = 1;
    const uint32_t failed = PlayStart();
    bInPlay = 0;
    return failed == 0 ? 1 : 0;
}

extern "C" uint32_t VADIRU_CALL zkAVIPlay_Pause(uint32_t caller)
{
    GateHold gate(caller, "Pause");
    if (!gate.entered() || !StateAllows({{need::initialised, 137}}))
        return 0;
    if (bPaused || bStopped || !bRunning)
        return refuse(138, VADIRU_ERR_NOT_PLAYING) ? 1 : 0;
    return PausePlayback() == 0 ? 1 : 0;
}

extern "C" uint32_t VADIRU_CALL zkAVIPlay_Stop(uint32_t caller)
{
    GateHold gate(caller, "Stop");
    if (!gate.entered() || !StateAllows({{need::initialised, 134}}))
        return 0;
    if (bStopped || !bRunning)
        return refuse(135, VADIRU_ERR_NOT_PLAYING) ? 1 : 0;
    return StopAndRewind() == 0 ? 1 : 0;
}

extern "C" uint32_t VADIRU_CALL zkAVIPlay_StillPlaying(void)
{
    return StillPlaying();
}
