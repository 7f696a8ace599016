// Transport: start, resume, pause and stop of the playback thread. Runs on
// the host's thread with the gate held.
#pragma once

#include <cstdint>

// 0, or the error code it reported.
uint32_t PlayStart();
uint32_t StopPlayback();
uint32_t PausePlayback();
// Throws away what the decoder and the audio output hold, without playing it.
void EmptyDecoder();

// True while the engine holds what a prepared list needs (a playback thread
// that Stop gave up on releases it, with bPrepared left set).
bool PlaybackResourcesHeld();
// Waits (bounded) for a playback thread that is ending by itself (end of
// list, error) and closes its handle; Play, Prepare, positioning, Unprepare
// and Close call it first, so that no release runs beside the thread's own.
// false, with a report, while the thread still runs: the call is refused.
bool WaitPlaybackEnded();
// As WaitPlaybackEnded, without waiting: for a call that would free what a
// thread Stop gave up on may still use.
bool PlaybackThreadGone();
// Whether the caches and records a prepared list hands out (GetCacheInfo)
// may be read: not while a thread Stop gave up on may still free them, nor
// once it has (false, with a report at loc for the latter).
bool PlaybackCachesReadable(uint32_t loc);
// Process detach: true when no playback thread may still run, with an ended
// thread's handle closed. A thread that has cleared bThreadAlive has only to
// return, and is given a bounded moment for it.
bool PlaybackDetachable();
// zkAVIPlay_StillPlaying: the play entry's busy flag.
uint32_t StillPlaying();
// zkAVIPlay_Stop past its checks: stopped and back at the start. 0 = done.
uint32_t StopAndRewind();
