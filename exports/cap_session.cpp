// Opening and closing the capture session, and its capture directories.
#include "capture/capture_session.h"
#include "exports/cap_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/shared_state.h"
#include "frame/state.h"

#include <new>

namespace {

void mark_session_open(uint32_t open)
{
    SharedLock();
    pShared->bSessionOpen = open;
    SharedUnlock();
}

} // namespace

bool CapSessionReady(uint32_t loc_not_initialised, uint32_t loc_no_session)
{
    if (bInitialized == 0) {
        ReportError(loc_not_initialised, VADIRU_ERR_CAP_NOT_INITIALISED, nullptr);
        return false;
    }
    if (g_pCapture == nullptr) {
        ReportError(loc_no_session, VADIRU_ERR_CAP_NO_SESSION, nullptr);
        return false;
    }
    return true;
}

// A failed open keeps the session: the host closes it before trying again.
extern "C" uint32_t VADIRU_CALL zkAVICap_Open(uint32_t caller)
{
    GateHold gate(caller, "Cap_Open");
    if (!gate.entered())
        return 0;
    if (bInitialized == 0) {
        ReportError(179, VADIRU_ERR_CAP_NOT_INITIALISED, nullptr);
        return 0;
    }
    if (g_pCapture != nullptr) {
        ReportError(180, VADIRU_ERR_CAP_SESSION_OPEN, nullptr);
        return 0;
    }
    mark_session_open(1);
    g_pCapture = new (std::nothrow) CaptureSession;
    if (g_pCapture == nullptr) {
        ReportError(211, VADIRU_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    return g_pCapture->MakeFixedResources() && g_pCapture->OpenEncoder() ? 1 : 0;
}

// A prepared or capturing session is unprepared first; one whose threads
// have not ended stays open.
extern "C" uint32_t VADIRU_CALL zkAVICap_Close(uint32_t caller)
{
    GateHold gate(caller, "Cap_Close");
    if (!gate.entered() || !CapSessionReady(184, 185) || !CaptureCloseSession())
        return 0;
    mark_session_open(0);
    return 1;
}

extern "C" uint32_t VADIRU_CALL zkAVICap_AddCapturePath(uint32_t caller, const char* path, uint32_t reserveMB)
{
    GateHold gate(caller, "Cap_AddCapturePath");
    if (!gate.entered() || !CapSessionReady(182, 183))
        return 0;
    if (path == nullptr || !plat::is_readable(path, 1)) {
        ReportError(190, VADIRU_ERR_CAP_PATH_MISSING, nullptr);
        return 0;
    }
    return g_pCapture->AddCapturePath(path, reserveMB);
}
