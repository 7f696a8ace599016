// The 16-byte record every process that loads the library shares, in the
// named mapping "vaDiru_FileMap", guarded by the named mutex
// "vaDiru_ShMemExcl" (SharedLock / SharedUnlock, no time-out).
#pragma once

#include <cstdint>

struct SharedState {
    uint32_t dwAttachCount; // processes that have the library attached
    uint32_t bSessionOpen;  // a playback or capture session is open
    uint16_t wInitCounter;  // advanced by every first Init, 1..4999 once used
    uint16_t wPadding;
    // While nonzero Init skips kdx_Initialize. Nothing sets it: the driver's
    // initialisation holds per process, so every process's first Init must
    // call kdx_Initialize; the last process's GoodBye clears it.
    uint32_t bDriverInit;
};
static_assert(sizeof(SharedState) == 16, "the shared record is 16 bytes");

// Null until attach has mapped the record. The pointer is written by attach
// and detach only (never at process end); the record behind it is touched
// only under SharedLock, by any thread.
extern SharedState* pShared;

// Creates or joins the record and counts this process in; returns the
// attach status (attach_ok or the step that failed).
uint32_t SharedAttach();
// Counts this process out and closes what SharedAttach obtained.
void SharedDetach();
// At process end, with other threads possibly still running: counts this
// process out and gives the names up, but keeps the view and the mutex
// usable (the system takes them with the process).
void SharedLeave();
// Both do nothing in a process that did not attach itself: a forked child
// shares its parent's handles and locks, and the record stays the parent's.
bool SharedAttachedHere();

void SharedLock();
void SharedUnlock();
