// Memory registered with the decoder: the whole AVI cache, the frame slots
// over it, the scrubbing buffer. Shared by preparation, release and the
// one-time caches of AllocateOnce.
#pragma once

#include "board/records.h"

#include <cstdint>

// Set in a frame slot's dwUser before it is unregistered.
constexpr uint32_t slot_unregistered = 0xFFFFFFFF;

// A header over size bytes at data, queueing nothing.
VideoBufferHeader WholeRegion(uint8_t* data, uint32_t size);
// Unregisters the first count frame slots under handle h; each failure is
// reported at loc, unless loc is 0 (not checked).
void UnregisterFrameSlots(uint16_t h, uint32_t count, uint32_t loc);
// Unregisters CacheHeader under h; a failure is reported at loc unless it is 0.
bool UnregisterCacheHeader(uint16_t h, uint32_t loc);
