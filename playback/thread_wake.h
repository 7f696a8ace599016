// The playback thread's wake: the thread waits on it between passes, and
// whatever gives it work sets it (a host call that asks for the thread, a
// read that completed), so no wait outlasts the work it waits for.
#pragma once

#include <cstdint>

// Before a playback thread starts (the host, inside the gate). false when
// the event could not be made (the OS error is kept).
bool WakeReady();
// Ends the thread's current or next wait at once. Any thread, any time.
void WakePlaybackThread();
// The playback thread: waits at most ms, or until woken.
void WaitForWake(uint32_t ms);
