// The arithmetic of the AVI cache ring: where a file byte lies, how much is
// free, where the next entry starts. Pure functions, no state, no threads.
// C is the ring's size (a multiple of 4096); offsets lie in 0..C-1.
#pragma once

#include <cstdint>

constexpr uint32_t ring_align = 4096;

// The ring fields of one entry that the arithmetic needs.
struct RingPlace {
    uint32_t dwPosA;     // file position of the oldest byte still needed
    uint32_t dwPlayOffs; // ring offset of dwPosA
};

// (offset + bytes) mod C.
uint32_t RingAdvance(uint32_t offset, uint32_t bytes, uint32_t size);
// Ring offset of file byte x of the play entry: (x - dwPosA + dwPlayOffs) mod C.
uint32_t RingOffsetOf(const RingPlace& place, uint32_t x, uint32_t size);

// The free run the reader may fill next, from the write offset W up to the
// play offset P.
struct RingFree {
    uint32_t dwBytes; // contiguous free bytes at W
    uint32_t dwFill;  // bytes held
    bool bWraps;      // the free space goes on at offset 0
};
// P = W is ambiguous: full says whether the ring is full (else empty; an
// empty ring offers the whole run to its end).
RingFree RingFreeRun(uint32_t play, uint32_t write, uint32_t size, bool full);

// Where a clip's first read starts for needed byte x: 0 up to 4096, else
// the 4096 boundary below x (a whole block below when x is one).
uint32_t RingReadStart(uint32_t x);
// Where the next entry starts: 4096 past the previous entry's last offset,
// wrapped, rounded down to a 4096 boundary.
uint32_t RingNextEntryStart(uint32_t last_offs, uint32_t size);
// Ring offset where an entry starting at start with file window min..max ends.
uint32_t RingLastOffs(uint32_t start, uint32_t min_pos, uint32_t max_pos, uint32_t size);

// The first 4096 boundary at or after address.
uintptr_t RingAlignUp(uintptr_t address);
// A memory region moved up to the next 4096 boundary, shrunk by as much and
// cut to whole 4096 blocks. size 0 when nothing whole remains.
struct AlignedRegion {
    uintptr_t pStart;
    uint32_t dwSize;
};
AlignedRegion RingAlignRegion(uintptr_t start, uint32_t size);
