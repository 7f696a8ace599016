// The AVI reads in flight. The cache reader issues each read at an explicit
// file position into an explicit place of the AVI cache; while the playback
// thread runs, a few worker threads do them at once, and the reader books
// them back strictly in the order it issued them, so the ring holds the same
// bytes in the same order however the reads finish. Without workers (the
// fill on the host's thread, before the playback thread exists) a read is
// done at once on the issuing thread, one at a time, as before.
//
// Only the issuing thread (the playback thread, or the host before it
// exists) calls these, except that a worker runs the read itself. A slot's
// state hands the read over: the issuer writes the read and publishes it,
// the worker publishes the result.
#pragma once

#include "media/media_file.h"

#include <cstdint>

// Reads a worker pool keeps in flight at most.
constexpr uint32_t reads_in_flight = 4;

struct AviRead {
    uint32_t dwEntry;   // play-list index of the file read
    uint32_t dwFilePos; // where in the file
    uint32_t dwOffs;    // where in the AVI cache
    uint32_t dwBytes;   // asked; 0: no read, the entry's end only (bLast)
    bool bFirst;        // the entry's first read since the reader reached it
    bool bLast;         // ends the entry's window: its file closes once booked
    bool bTimed;        // timed for the information window
    // Once done:
    FileReadResult result;
    uint32_t dwMs;      // the read's time when bTimed
};

// The playback thread's start: workers up (fewer, or none, when the system
// gives no threads: the reads are then done at once). Its end: waits for
// every read in flight to finish, forgets them and ends the workers.
void BeginReads();
void EndReads();

// Workers do the reads: more than one may be in flight.
bool ReadsRunAhead();
// Another read may be issued now.
bool ReadsRoom();
// Reads issued and not done yet.
uint32_t ReadsInFlight();
// Reads issued and not yet booked, and their bytes.
uint32_t ReadsPending();
uint32_t BytesPending();
// With workers the read goes to one; without, it is done before this returns.
void IssueRead(const AviRead& read);
// The oldest read not yet booked, once it is done; null while none is
// pending or the oldest is still in flight.
const AviRead* OldestDoneRead();
// Forgets the oldest read (booked by the caller).
void RetireOldestRead();
// Waits until no read is in flight (a stalled disk stalls it).
void WaitForReads();
// Waits until no read is in flight, then forgets
// every pending read: their bytes are not booked.
void DropReads();
