// Preparation of the play list for the board. Runs on the host's thread
// with the gate held; no playback thread exists meanwhile.
#pragma once

#include <cstdint>

// Forgets the transport state and, without AllocateOnce, the caches of the
// last preparation (all given back by then).
void ResetEngineState();
// 0 when the list is prepared, else the last error code; a failure has given
// back everything it took.
uint32_t CachePrepare();
// zkAVIPlay_Prepare past its state checks: saves the host's priorities, runs
// CachePrepare and sets bPrepared. 1 = prepared.
uint32_t PreparePlayList();
