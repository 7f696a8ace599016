// The playback thread's wake: the thread waits on it between passes, and
// whatever gives it work sets it (a host call that asks for the thread, a
// read that completed while the board is short of it), so no wait outlasts
// the work it waits for, and no read wakes the thread for nothing.
#pragma once

#include <cstdint>

// Before a playback thread starts (the host, inside the gate). false when
// the event could not be made (the OS error is kept).
bool WakeReady();
// Ends the thread's current or next wait at once. Any thread, any time.
void WakePlaybackThread();
// The playback thread, before it waits: whether a finished read ends the
// wait. Once this returns, a read that finishes sees it; one that finished
// before may not have: the caller looks for finished reads after it.
void AwaitReads(bool awaited);
// A read worker, after it has published a finished read: wakes the thread
// when it awaits reads.
void WakeForRead();
// The playback thread: waits at most ms, or until woken.
void WaitForWake(uint32_t ms);
