// Opening and closing the playback session.
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/shared_state.h"
#include "frame/state.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "playback/release.h"
#include "playback/transport.h"

namespace {

void mark_session_open(uint32_t open)
{
    SharedLock();
    pShared->bSessionOpen = open;
    SharedUnlock();
}

} // namespace

extern "C" uint32_t VADIRU_CALL zkAVIPlay_Open(uint32_t caller)
{
    GateHold gate(caller, "Open");
    if (!gate.entered() || !StateAllows({{need::initialised, 113}, {need::closed, 114}}))
        return 0;
    mark_session_open(1);
    PlayListEmpty();
    dwHostPriorityClass = 0;
    dwHostThreadPriority = 0;
    bOpen = 1;
    return 1;
}

// Leaves the play-list entries in place: Unprepare and the next Open empty it.
extern "C" uint32_t VADIRU_CALL zkAVIPlay_Close(uint32_t caller)
{
    GateHold gate(caller, "Close");
    if (gate.entered())
        WaitPlaybackEnded();
    if (!gate.entered() || !StateAllows({{need::initialised, 115}, {need::open, 116}}))
        return 0;
    // A list that could not be unprepared keeps its session: a prepared list
    // with no session open would be released by nothing.
    if (bPrepared == 1 && (zkAVIPlay_Unprepare(caller + nested_call) == 0 || bPrepared == 1))
        return 0;
    ReleasePlayback(); // also when the list was never prepared
    bOpen = 0;
    mark_session_open(0);
    return 1;
}
