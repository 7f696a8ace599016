#include "playback/board_calls.h"

#include "board/kdx.h"
#include "board/ovl.h"
#include "frame/errors.h"
#include "playback/cache_sizes.h"
#include "playback/engine_state.h"
#include "playback/release.h"

bool DriverCall(uint32_t result, uint32_t loc)
{
    if (result != 0)
        return true;
    ReportError(loc, VADIRU_ERR_DRIVER, nullptr);
    return false;
}

uint32_t ReleaseAndFail()
{
    const uint32_t kept = LastErrorCode();
    ReleasePlayback();
    SetLastErrorCode(kept);
    return kept;
}

uint32_t ReportThenRelease(uint32_t loc, const char* text)
{
    ReportError(loc, VADIRU_ERR_DRIVER, text);
    return ReleaseAndFail();
}

uint32_t ReleaseThenReport(uint32_t loc, uint32_t err)
{
    ReleasePlayback();
    ReportError(loc, err, nullptr);
    return err;
}

void ApplyVideoStandard(uint32_t usec, uint32_t height)
{
    if (!StandardMatters(usec, height))
        return;
    switch (ChooseVideoStandard(usec, height, kdx_GetVideoStandard(hDecoder))) {
    case StandardChange::to_ntsc:
        kdx_SetVideoStandard(hDecoder, kdx_standard_ntsc);
        break;
    case StandardChange::to_pal:
        kdx_SetVideoStandard(hDecoder, kdx_standard_pal);
        break;
    case StandardChange::keep:
        break;
    }
}

void EndOverlay()
{
    if (hOverlay == 0)
        return;
    ovlStreaming(hOverlay, 0);
    ovlEnd(hOverlay);
    hOverlay = 0;
}
