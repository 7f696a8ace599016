// The host's hold on the playback thread, the same on both builds. Nothing
// stops the thread from outside: the host asks, and the thread parks at the
// top of its loop, where it is in no board call and holds no lock, until the
// host lets it go. Stop asks it to end; it ends itself. A thread the host
// gave up waiting for keeps what it uses and releases it when it returns.
#pragma once

#include <cstdint>

enum class park_result { parked, ended, timed_out };

// ---- the host (inside the gate) ---------------------------------------------

// Before a new playback thread starts: not parked, not given up. false when
// the events the park needs could not be made (the OS error is kept).
bool ParkReady();
// Asks the thread to park and waits at most timeout_ms for it to do so, or
// to end. A park that did not happen in time is withdrawn.
park_result ParkPlayback(uint32_t timeout_ms);
// Lets a parked thread go on (harmless when it is not parked).
void UnparkPlayback();
bool PlaybackParked();
// The host stops waiting for a thread that has not ended: from now on the
// thread releases what it held when it returns. false when the thread had
// already passed its last use of the engine (it releases nothing then).
bool AbandonPlayback();
// True once AbandonPlayback was called for the current thread.
bool PlaybackAbandoned();

// ---- the playback thread ------------------------------------------------------

// The safe point: parks here while the host asks.
void PlaybackSafePoint();
// The host asks the thread to park.
bool PlaybackParkAsked();
// The thread's last use of the engine: true when the host gave up on it, so
// that the thread releases everything itself.
bool PlaybackFinishing();
// After bThreadAlive went to 0: wakes a host waiting for the park.
void PlaybackGone();
