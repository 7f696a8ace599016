// A running capture: start, end, status, results and the callback.
#include "capture/capture_session.h"
#include "exports/cap_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"

extern "C" uint32_t VADIRU_CALL zkAVICap_StartCapture(uint32_t caller)
{
    GateHold gate(caller, "Cap_StartCapture");
    if (!gate.entered() || !CapSessionReady(197, 198))
        return 0;
    return g_pCapture->StartCapture();
}

extern "C" uint32_t VADIRU_CALL zkAVICap_EndCapture(uint32_t caller)
{
    GateHold gate(caller, "Cap_EndCapture");
    if (!gate.entered() || !CapSessionReady(199, 200))
        return 0;
    return g_pCapture->EndCapture();
}

extern "C" uint32_t VADIRU_CALL zkAVICap_GetStatus(uint32_t caller, CapStatus* status)
{
    GateHold gate(caller, "Cap_GetStatus");
    if (!gate.entered() || !CapSessionReady(201, 202))
        return 0;
    if (!plat::is_writable(status, sizeof(CapStatus))) {
        ReportError(310, VADIRU_ERR_CAP_BAD_POINTER, nullptr);
        return 0;
    }
    if (status->cbSize != sizeof(CapStatus)) {
        ReportError(311, VADIRU_ERR_CAP_RECORD_SIZE, nullptr);
        return 0;
    }
    g_pCapture->FillStatus(status);
    return 1;
}

extern "C" uint32_t VADIRU_CALL zkAVICap_GetCaptureResult(uint32_t caller, CapResult** result)
{
    GateHold gate(caller, "Cap_GetCaptureResult");
    if (!gate.entered() || !CapSessionReady(239, 240))
        return 0;
    if (!plat::is_writable(result, sizeof *result)) {
        ReportError(344, VADIRU_ERR_CAP_BAD_POINTER, nullptr);
        return 0;
    }
    *result = g_pCapture->BuildResult();
    return 1;
}

extern "C" uint32_t VADIRU_CALL zkAVICap_SetCallback(uint32_t caller, VadiruCapCallback callback, uint32_t user)
{
    GateHold gate(caller, "Cap_SetCallback");
    if (!gate.entered() || !CapSessionReady(241, 242))
        return 0;
    return g_pCapture->SetCallback(callback, user);
}
