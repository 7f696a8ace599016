// Releasing what the playback engine holds.
#pragma once

#include <cstdint>

// The tolerant release: undoes whatever dwResourceState and its counters say
// is held, reports each failure and goes on. Returns 0.
uint32_t ReleasePlayback();
