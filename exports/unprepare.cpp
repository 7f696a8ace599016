#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/state.h"
#include "media/play_list.h"

extern "C" uint32_t VADIRU_CALL zkAVIPlay_Unprepare(uint32_t caller)
{
    GateHold gate(caller, "Unprepare");
    if (!gate.entered())
        return 0;
    if (bInitialized == 0) {
        ReportError(128, VADIRU_ERR_NOT_INITIALISED, nullptr);
        return 0;
    }
    if (bPrepared == 0) {
        ReportError(129, VADIRU_ERR_NOT_PREPARED, nullptr);
        return 0;
    }
    // Stopping playback and releasing the prepared engine come with
    // preparation; until then a prepared list holds nothing but its entries.
    PlayListEmpty();
    bPrepared = 0;
    return 1;
}
