// The audio feed: copies an entry's sound out of the AVI cache (interleaved
// chunks) or the WAV cache into the 35 audio buffers and queues them. Runs on
// the thread that runs the engine (the playback thread, or the host's thread
// at the cue), like the reader whose caches it drains.
#pragma once

#include "playback/engine_state.h"

#include <cstdint>

// The entry whose sound the feed takes is the play entry, or a later one once
// the sound of every entry before it is queued, so that the board never
// waits for sound at a clip boundary. Entries are fed in order. Of the WAV
// stream, only the play entry's own bytes are fed. The feed's values
// (dwAudioEntry, dwAudioTail, dwAudioHead, dwAudioQueued, dwNextChunk,
// dwEntryAudioBytes, bAudioReset, dwWavFeedEntry, dwWavFeedLeft) are a
// preparation's, in engine_state.h.

// Starts the WAV stream at the first WAV entry at or after entry, skip bytes
// into its play range.
void StartWavFeed(uint32_t entry, uint32_t skip);

// The feed starts on entry i: its first chunk, nothing of it queued yet.
void StartAudioEntry(uint32_t i);

// 1 when it should be called again at once, 0 when it queued all it could,
// could not go on, or failed (bPlayError, bRunning cleared).
uint32_t QueueAudioBH_AVI();
// Copies n bytes out of a ring of size bytes from offset, wrapping.
void CopyFromRing(uint8_t* destination, const uint8_t* ring, uint32_t size, uint32_t offset, uint32_t n);
// Retires the played buffers at the head (the playback thread, the drain
// at the list's end).
void RetireAudio();
// Every header idle and done, the queue empty (a restart, the cue).
void ResetAudioQueue();
