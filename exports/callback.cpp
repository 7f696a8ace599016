// Registering the playback event callback.
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "playback/events.h"

extern "C" uint32_t VADIRU_CALL zkAVIPlay_SetCallback(uint32_t caller, PlayCallback callback, uint32_t user)
{
    GateHold gate(caller, "SetCallback");
    if (!gate.entered() || !StateAllows({{need::initialised, 141}}))
        return 0;
    if (callback == nullptr) {
        ReportError(142, VADIRU_ERR_NO_CALLBACK, nullptr);
        return 0;
    }
    SetPlayCallback(callback, user);
    return 1;
}
