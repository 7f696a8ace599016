// The reports of the board driver's calls: every call site passes its own
// location, so that a test failing the N-th call of a function (KDXSIM_FAIL)
// sees exactly one report, from that site.
#pragma once

#include <cstdint>

// True when the driver call succeeded (result nonzero); else reports error
// 10001 at loc.
bool DriverCall(uint32_t result, uint32_t loc);
// A failed driver call reported at loc, then the release: the release's own
// reports come after, and the failure stays the last error.
uint32_t ReportThenRelease(uint32_t loc, const char* text);
// The release first, then the report of the failure at loc with err.
uint32_t ReleaseThenReport(uint32_t loc, uint32_t err);
// The release after a failure already reported: its code stays the last error.
uint32_t ReleaseAndFail();

// Calls whose results are not relied on: the clip plays either way.
// Switches the decoder to the standard the clip's frame time and height ask
// for, when they ask for one.
void ApplyVideoStandard(uint32_t usec, uint32_t height);
// Ends the start-up overlay when one is open (a failed cue can leave it
// streaming).
void EndOverlay();
