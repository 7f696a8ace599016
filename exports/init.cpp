#include "board/kdx.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/shared_state.h"
#include "frame/settings.h"
#include "frame/state.h"
#include "playback/caches.h"
#include "playback/engine_state.h"

namespace {

constexpr uint16_t last_init_counter = 4999;

// kdx_Initialize unless the record says the driver is up (it never does:
// see SharedState::bDriverInit).
bool initialise_driver()
{
    SharedLock();
    const bool ready = pShared->bDriverInit != 0 || kdx_Initialize(0) != 0;
    SharedUnlock();
    return ready;
}

// Runs 1..4999 and wraps to 1, so that Init returns 0 only on failure.
uint16_t advance_init_counter()
{
    SharedLock();
    const uint16_t counter = pShared->wInitCounter >= last_init_counter ? 1 : pShared->wInitCounter + 1;
    pShared->wInitCounter = counter;
    SharedUnlock();
    return counter;
}

// With AllocateOnce, the registrations of attach, or again those that a
// GoodBye gave back with the driver.
bool allocate_once_registered()
{
    return !settings.AllocateOnce || onceRegs.bCache || AllocateOnceAttach() != 0;
}

} // namespace

extern "C" uint16_t VADIRU_CALL zkAVIPlay_Init(uint32_t, uint32_t)
{
    if (dwAttachStatus != attach_ok) {
        SetLastErrorCode(VADIRU_ERR_NOT_ATTACHED);
        return 0;
    }
    GateHold gate(0, "Init");
    if (!gate.entered())
        return 0;
    if (bInitialized == 1)
        return 1;
    bPrepared = 0;
    bOpen = 0;
    pAviCache = nullptr;
    hPlayThread = nullptr;
    // A driver failure is not reported: the host may simply try again.
    if (!initialise_driver() || !allocate_once_registered())
        return 0;
    SetLastErrorCode(0);
    EngineInitReset();
    hPlayWindow = nullptr;
    const uint16_t counter = advance_init_counter();
    bInitialized = 1;
    return counter;
}

extern "C" uint16_t VADIRU_CALL zkAVICap_Init(uint32_t reserved1, uint32_t reserved2)
{
    return zkAVIPlay_Init(reserved1, reserved2);
}
