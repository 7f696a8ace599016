// Adding clips to the play list.
#include "exports/state_checks.h"
#include "frame/gate.h"
#include "media/add_file.h"
#include "media/play_list.h"
#include "playback/engine_state.h"

extern "C" uint32_t VADIRU_CALL zkAVIPlay_AddFileEx(uint32_t caller, const char* aviPath, const char* wavPath,
                                                   uint32_t flags, PlayPos* start, PlayPos* end)
{
    GateHold gate(caller, "AddFileEx");
    if (!gate.entered() || !StateAllows({{need::initialised, 117}, {need::open, 118}, {need::unprepared, 119}}))
        return 0;
    if (AddPlayListFile(aviPath, wavPath, flags, start, end) != 0)
        return 0;
    playStatus.dwEntries = dwFileCount;
    return 1;
}

extern "C" uint32_t VADIRU_CALL zkAVIPlay_AddFile(uint32_t caller, const char* aviPath, uint32_t flags)
{
    GateHold gate(caller, "AddFile");
    if (!gate.entered())
        return 0;
    return zkAVIPlay_AddFileEx(caller + nested_call, aviPath, nullptr, flags, nullptr, nullptr);
}
