// The last error, for the host.
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/state.h"
#include "platform/platform.h"

namespace {
constexpr uint32_t loc_get_error = 143;
}

// Also refuses a pointer it cannot write through (Err 404) instead of
// faulting on it.
extern "C" uint32_t VADIRU_CALL zkAVIPlay_GetError(uint32_t caller, uint32_t* error)
{
    GateHold gate(caller, "GetError");
    if (!gate.entered())
        return 0;
    const uint32_t initialised = bInitialized;
    if (initialised == 0)
        ReportError(loc_get_error, VADIRU_ERR_NOT_INITIALISED, nullptr);
    if (!plat::is_writable(error, sizeof *error)) {
        ReportError(loc_get_error, VADIRU_ERR_BAD_POINTER, nullptr);
        return 0;
    }
    *error = LastErrorCode();
    return initialised;
}

extern "C" uint32_t VADIRU_CALL zkAVICap_GetError(uint32_t caller, uint32_t* error)
{
    return zkAVIPlay_GetError(caller, error);
}

extern "C" uint32_t VADIRU_CALL zkAVIPlay_GetErrorEx(uint32_t caller, ErrorInfoEx* info)
{
    GateHold gate(caller, "GetErrorEx");
    if (!gate.entered())
        return 0;
    if (bInitialized == 0)
        ReportError(loc_get_error, VADIRU_ERR_NOT_INITIALISED, nullptr);
    if (!plat::is_writable(info, sizeof *info)) {
        ReportError(loc_get_error, VADIRU_ERR_BAD_POINTER, nullptr);
        return 1;
    }
    *info = ErrorSnapshot();
    info->dwReserved = 0;
    return 1;
}
