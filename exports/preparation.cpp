// Preparing and unpreparing the play list.
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "playback/engine_state.h"
#include "playback/preparation.h"
#include "playback/release.h"
#include "playback/transport.h"

namespace {
// A list is prepared only inside a session: Close unprepares it, and the
// next Open would empty a list still prepared under it.
constexpr uint32_t loc_prepare_no_session = 181;
} // namespace

extern "C" uint32_t VADIRU_CALL zkAVIPlay_Prepare(uint32_t caller)
{
    GateHold gate(caller, "Prepare");
    if (gate.entered())
        WaitPlaybackEnded();
    if (!gate.entered() ||
        !StateAllows({{need::initialised, 126}, {need::open, loc_prepare_no_session}, {need::unprepared, 127}}))
        return 0;
    return PreparePlayList();
}

// A running playback is stopped first; one ending by itself is waited for.
extern "C" uint32_t VADIRU_CALL zkAVIPlay_Unprepare(uint32_t caller)
{
    GateHold gate(caller, "Unprepare");
    if (gate.entered())
        WaitPlaybackEnded();
    if (!gate.entered() || !StateAllows({{need::initialised, 128}, {need::prepared, 129}}))
        return 0;
    if (hPlayThread != nullptr && bRunning)
        zkAVIPlay_Stop(caller + nested_call);
    UnpreparePlayList();
    return 1;
}
