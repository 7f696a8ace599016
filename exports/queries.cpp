// Play properties, position, status and cache information.
#include "exports/state_checks.h"
#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/state.h"
#include "playback/engine_state.h"
#include "playback/queries.h"
#include "playback/transport.h"

namespace {
// The host's pointer is checked as every record pointer is; this site has
// no location of its own in the tables, so it takes the next free one.
constexpr uint32_t loc_cache_info_pointer = 307;
} // namespace

extern "C" uint32_t VADIRU_CALL zkAVIPlay_GetPlayProperties(uint32_t caller, PlayProperties* props)
{
    GateHold gate(caller, "GetPlayProperties");
    if (!gate.entered() || !WritableRecord(props, sizeof *props, 298))
        return 0;
    if (props->dwSize != sizeof(PlayProperties)) {
        ReportError(299, VADIRU_ERR_RECORD_SIZE, nullptr);
        return 0;
    }
    *props = playProperties;
    props->dwSize = sizeof(PlayProperties);
    return 1;
}

extern "C" uint32_t VADIRU_CALL zkAVIPlay_SetPlayProperties(uint32_t caller, const PlayProperties* props)
{
    GateHold gate(caller, "SetPlayProperties");
    if (!gate.entered() || !ReadableRecord(props, sizeof *props, 300))
        return 0;
    // Read once: what is checked is what is stored, even if the host
    // changes its record meanwhile; a refused record changes nothing.
    PlayProperties wished = *props;
    if (wished.dwSize != sizeof(PlayProperties)) {
        ReportError(301, VADIRU_ERR_RECORD_SIZE, nullptr);
        return 0;
    }
    wished.dwReserved = 0;
    playProperties = wished;
    hPlayWindow = wished.hWnd;
    return 1;
}

extern "C" uint32_t VADIRU_CALL zkAVIPlay_GetPosition(uint32_t caller, PlayPos* pos)
{
    GateHold gate(caller, "GetPosition");
    if (!gate.entered() || !StateAllows({{need::initialised, 139}}) || !WritableRecord(pos, sizeof *pos, 302))
        return 0;
    uint32_t value = 0;
    if (!ListPositionIn(pos->dwUnit, &value)) {
        ReportError(140, VADIRU_ERR_POSITION_UNIT, nullptr);
        return 0;
    }
    pos->dwValue = value;
    return 1;
}

// Ungated: answers while another thread is inside the library.
extern "C" uint32_t VADIRU_CALL zkAVIPlay_GetStatus(uint32_t, PlayStatus* status)
{
    if (!StateAllows({{need::initialised, 144}}) || !WritableRecord(status, sizeof *status, 306))
        return 0;
    *status = StatusSnapshot(LastErrorCode());
    return 1;
}

// The record points into the caches: a playback thread that Stop gave up on
// frees them when it returns, with the list still marked prepared.
extern "C" uint32_t VADIRU_CALL zkAVIPlay_GetCacheInfo(uint32_t caller, const CacheInfo** out)
{
    GateHold gate(caller, "GetCacheInfo");
    if (!gate.entered() || !StateAllows({{need::initialised, 148}, {need::open, 149}, {need::prepared, 150}}) ||
        !PlaybackCachesReadable(150) || !WritableRecord(out, sizeof *out, loc_cache_info_pointer))
        return 0;
    *out = &cacheInfo;
    return 1;
}
