// Releasing what the playback engine holds. dwResourceState and its counters
// say what that is; both routines run on the host's thread (or on the
// playback thread after a failed playback, with the host kept out).
#pragma once

#include <cstdint>

// The orderly release of a prepared list: stops at the first failed call.
// 0 = released (or nothing prepared); 1 = an entry could not be released;
// else the error code it reported.
uint32_t ClosePlayback();
// The tolerant release: undoes whatever dwResourceState and its counters say
// is held, reports each failure and goes on. Returns 0.
uint32_t ReleasePlayback();
// zkAVIPlay_Unprepare past its state checks: the overlay ended, everything
// released, the play list emptied, the host's priorities back.
void UnpreparePlayList();
