// The cache reader: moves AVI data into the AVI cache ring and WAV data into
// the WAV cache ring, ahead across clip boundaries. The playback thread
// calls ReadAviStep once a pass: the step books the AVI reads that came in
// (read_queue.h), in the order it issued them, and issues new ones while the
// ring has room and the workers take them; it never waits for a read. A
// read is one block, or several while the board drains the ring faster
// than the disk fills it. A
// step that finds no room returns at once (the thread waits for the board or
// for a read to come in). FillCaches runs the same steps on the host's
// thread before that thread exists (Prepare, restart), one read at a time.
// WAV reads stay on the calling thread.
//
// Everything here is written by whichever of the two threads runs the
// engine at the time (never both); the thread's creation and the wait for
// its end hand it over. The values the information window and the host read
// without the gate are atomic and relaxed: they are only shown.
#pragma once

#include "media/play_list.h"
#include "playback/engine_state.h"

#include <atomic>
#include <cstdint>

// The reader's values (dwReadEntry, the WAV reader's, the fill and speeds
// shown) live in the preparation's table of engine_state.h.

// The average over the last 5 to 10 seconds of reading; the playback thread
// starts it afresh.
struct ReadRate {
    uint64_t qwBytes;
    uint64_t qwMs;
    uint64_t qwCutBytes;
    uint64_t qwCutMs;
};
extern ReadRate readRate;
// Counts one read of bytes that took ms (2 <= ms < 1000 only).
void CountRead(ReadRate& rate, uint64_t bytes, uint32_t ms);
void ResetReadRate();

// The entry of the play list whose file a read belongs to.
PlayListEntry& ReadEntry();
// The entry lists audio the list plays (the list has sound, the entry's is valid).
bool EntryPlaysAudio(const PlayListEntry& e);

// 0, or the error code it reported.
uint32_t FillCaches();
// Bytes asked of the disk in this step, 0 when nothing was read.
uint32_t ReadAviStep();
// Waits for the AVI reads in flight and books them (a failed one ends
// playback as in a step): before the playback thread parks.
void SettleReads();
// 1 after a successful read, 0 when nothing was read or a read failed.
uint32_t ReadWavStep();
// 1 = accept the short unbuffered read, 0 = a read error (reported).
uint32_t CheckUnbufferedShortRead(uint32_t requested, uint32_t obtained, PlayListEntry& e);
// Closes every AVI and WAV file of the list still open.
void CloseListFiles();
