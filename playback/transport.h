// Transport: start, resume, pause and stop of the playback thread. Runs on
// the host's thread with the gate held.
#pragma once

#include <cstdint>

// 0, or the error code it reported.
uint32_t PlayStart();
uint32_t StopPlayback();
uint32_t PausePlayback();
// Lets the decoder show what it holds, then empties it.
void DrainDecoder();

// True while the engine holds what a prepared list needs (a Stop that had
// to terminate the playback thread released it under a set bPrepared).
bool PlaybackResourcesHeld();
// Waits for a playback thread that is ending by itself (end of list, error)
// and closes its handle; Play, Prepare, positioning, Unprepare and Close
// call it first, so that no release runs beside the thread's own.
void WaitPlaybackEnded();
// zkAVIPlay_StillPlaying: the play entry's busy flag.
uint32_t StillPlaying();
// zkAVIPlay_Stop past its checks: stopped and back at the start. 0 = done.
uint32_t StopAndRewind();
