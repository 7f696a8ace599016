#include "playback/board_calls.h"

#include "frame/errors.h"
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
