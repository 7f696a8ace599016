// Capture properties, preparation and unpreparation.
#include "capture/capture_session.h"
#include "exports/cap_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"

extern "C" uint32_t VADIRU_CALL zkAVICap_SetCapProperties(uint32_t caller, const CapProperties* props)
{
    GateHold gate(caller, "Cap_SetCapProperties");
    if (!gate.entered() || !CapSessionReady(195, 196))
        return 0;
    if (!plat::is_readable(props, sizeof(CapProperties))) {
        ReportError(203, VADIRU_ERR_CAP_BAD_POINTER, nullptr);
        return 0;
    }
    if (props->cbSize != sizeof(CapProperties)) {
        ReportError(204, VADIRU_ERR_CAP_RECORD_SIZE, nullptr);
        return 0;
    }
    return g_pCapture->SetCapProperties(props);
}

extern "C" uint32_t VADIRU_CALL zkAVICap_Prepare(uint32_t caller)
{
    GateHold gate(caller, "Cap_Prepare");
    if (!gate.entered() || !CapSessionReady(191, 192))
        return 0;
    return g_pCapture->Prepare();
}

extern "C" uint32_t VADIRU_CALL zkAVICap_Unprepare(uint32_t caller)
{
    GateHold gate(caller, "Cap_Unprepare");
    if (!gate.entered() || !CapSessionReady(193, 194))
        return 0;
    return g_pCapture->Unprepare();
}
