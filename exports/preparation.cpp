// Preparing and unpreparing the play list.
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "playback/preparation.h"
#include "playback/release.h"

extern "C" uint32_t VADIRU_CALL zkAVIPlay_Prepare(uint32_t caller)
{
    GateHold gate(caller, "Prepare");
    if (!gate.entered() || !StateAllows({{need::initialised, 126}, {need::unprepared, 127}}))
        return 0;
    return PreparePlayList();
}

// No playback thread can run yet: playback itself comes with the engine.
extern "C" uint32_t VADIRU_CALL zkAVIPlay_Unprepare(uint32_t caller)
{
    GateHold gate(caller, "Unprepare");
    if (!gate.entered() || !StateAllows({{need::initialised, 128}, {need::prepared, 129}}))
        return 0;
    UnpreparePlayList();
    return 1;
}
