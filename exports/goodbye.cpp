#include "board/kdx.h"
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/shared_state.h"
#include "frame/state.h"
#include "playback/caches.h"

// Leaves a capture session alone: the host closes it with zkAVICap_Close.
extern "C" uint32_t VADIRU_CALL zkAVIPlay_GoodBye(uint32_t caller)
{
    GateHold gate(caller, "GoodBye");
    if (!gate.entered() || !StateAllows({{need::initialised, 112}}))
        return 0;
    // A session that could not be closed keeps the library initialised, so
    // that the host can still end it.
    if (bOpen == 1 && (zkAVIPlay_Close(caller + nested_call) == 0 || bOpen == 1))
        return 0;
    // Only the last process with the library loaded shuts the driver down.
    SharedLock();
    if (pShared->dwAttachCount == 1) {
        // The driver's shutdown drops the one-time registrations: given
        // back first, they are made again by the next Init.
        AllocateOnceDetach();
        kdx_GoodBye(0);
        pShared->bDriverInit = 0;
    }
    SharedUnlock();
    bInitialized = 0;
    return 1;
}

extern "C" uint32_t VADIRU_CALL zkAVICap_GoodBye(uint32_t caller)
{
    return zkAVIPlay_GoodBye(caller);
}
