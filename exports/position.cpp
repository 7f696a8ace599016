// SetPosition: the play position moved, the frame there shown as a still.
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "media/avi_reader.h"
#include "playback/engine_state.h"
#include "playback/positioning.h"
#include "playback/transport.h"

extern "C" uint32_t VADIRU_CALL zkAVIPlay_SetPosition(uint32_t caller, const PlayPos* pos, uint32_t)
{
    GateHold gate(caller, "SetPosition");
    if (!gate.entered() || !StateAllows({{need::initialised, 151}, {need::open, 177}, {need::prepared, 178}}) ||
        !ReadableRecord(pos, sizeof *pos, 304))
        return 0;
    PlayPos copy = *pos;
    if (ConvertPosition(&copy, dwFrameTime) == 0 || copy.dwValue >= dwTotalFrames) {
        ReportError(152, VADIRU_ERR_POSITION_RANGE, nullptr);
        return 0;
    }
    if (!WaitPlaybackEnded())
        return 0;
    return SetPositionInternal(copy.dwValue) == 0 ? 1 : 0;
}
