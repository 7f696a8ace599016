#include "frame/gate.h"

#include "frame/errors.h"
#include "frame/timeouts.h"

plat::mutex* hGate = nullptr;
uint32_t dwNestedCalls = 0;

bool GateCreate()
{
    hGate = plat::mutex_create();
    return hGate != nullptr;
}

void GateClose()
{
    if (hGate)
        plat::mutex_close(hGate);
    hGate = nullptr;
}

bool GateSeal()
{
    return hGate != nullptr && plat::mutex_lock(hGate, timeout_ms(timeout::gate_wait)) == plat::wait_result::acquired;
}

bool GateEnter(uint32_t caller, const char* function)
{
    if ((caller & 0xFFFFu) >= nested_call) {
        ++dwNestedCalls;
        return true;
    }
    if (!hGate) {
        ReportError(loc_gate_missing, VADIRU_ERR_NOT_ATTACHED, function);
        return false;
    }
    switch (plat::mutex_lock(hGate, timeout_ms(timeout::gate_wait))) {
    case plat::wait_result::acquired:
        return true;
    case plat::wait_result::timed_out:
        ReportError(loc_gate_busy, VADIRU_ERR_BUSY, function);
        return false;
    case plat::wait_result::failed:
        break;
    }
    ReportErrorF(loc_gate_failed, VADIRU_ERR_SYSTEM, "%lu", static_cast<unsigned long>(plat::last_error()));
    return false;
}

void GateLeave()
{
    if (dwNestedCalls != 0) {
        --dwNestedCalls;
        return;
    }
    plat::mutex_unlock(hGate);
}
