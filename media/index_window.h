// Index windows and per-entry preparation. At Prepare every entry gets its
// video and audio index in memory as (file position, size) items, the audio
// chunks of its frame range trimmed to the exact first and last byte, and the
// window of its file the reader must read. During playback the engine looks
// items up here; the lookups only read memory once the entry is prepared.
//
// PrepareEntry, ScanEntryRanges and ReleaseEntry run inside the API gate on
// the thread that prepares or releases; the lookups, GetFrameRangeFilePos and
// RestoreAudioTrim on the engine's threads while the entry is prepared.
#pragma once

#include "media/play_list.h"

#include <cstdint>

// An empty window (dwA, dwZ) and an empty AudioTrim.
constexpr uint32_t INDEX_NONE = 0xFFFFFFFFu;

// The item of a frame (of an audio chunk), or null when the number is not
// below the stream's item count or a fill from the file fails. The pointer
// stays valid until ReleaseEntry; the engine may change the item through it.
IndexItem* GetVideoIdx(PlayListEntry& e, uint32_t frame);
IndexItem* GetAudioIdx(PlayListEntry& e, uint32_t chunk);

// The index buffers PrepareEntry allocated, for the caller's resource state.
struct EntryBuffers {
    bool videoIndex = false;
    bool audioIndex = false;
};
// bAudio: the list plays audio (its first entry has valid audio). Returns 0,
// or the error code it reported; what was taken so far (in *taken, also on
// failure) is given back by ReleaseEntry in the release that follows.
uint32_t PrepareEntry(uint32_t index, uint32_t bAudio, EntryBuffers* taken = nullptr);
// The frames of a prepared entry that play.
FileFrames EntryFrames(const PlayListEntry& e);
// Called by PrepareEntry with the entry's AVI file open: the file positions
// of the frame range, its audio chunks and bytes, and the read window.
uint32_t ScanEntryRanges(PlayListEntry& e, uint32_t bAudio);
// Closes the entry's files and frees its index buffers (the caller clears
// its record of them). Returns 0.
uint32_t ReleaseEntry(uint32_t index);

// Audio bytes of frames first..last of a PCM entry, counted from the start
// of its audio: [first, end), whole sample frames, end within the audio.
struct AudioBytes {
    uint32_t first;
    uint32_t end;
};
AudioBytes AudioRangeBytes(const PlayListEntry& e, uint32_t first, uint32_t last);

// The file bytes [*start, *end) that hold frames first..last of a prepared
// entry and, with interleaved audio, their sound. The audio item holding the
// first sound byte is trimmed to it in place and saved in AudioTrim first.
// Returns 0.
uint32_t GetFrameRangeFilePos(uint32_t index, uint32_t first, uint32_t last, uint32_t* start, uint32_t* end);

// The audio item GetFrameRangeFilePos trimmed last, untrimmed; dwEntry is
// INDEX_NONE when none is saved.
struct AudioTrimRecord {
    uint32_t dwEntry;
    uint32_t dwItem;
    uint32_t dwOffset;
    uint32_t dwSize;
};
extern AudioTrimRecord AudioTrim;
// All four values to INDEX_NONE (at preparation).
void ResetAudioTrim();
// Puts a saved item back into its entry's audio index and empties AudioTrim.
void RestoreAudioTrim();
