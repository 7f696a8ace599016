// Per-entry preparation of the play list (index windows, read window, frame
// table record) and its undoing.
#pragma once

#include <cstdint>

// 0, or the error code it reported.
uint32_t PrepareEntry(uint32_t index, uint32_t bAudio);
// Closes the entry's files and frees its index buffers. Returns 0.
uint32_t ReleaseEntry(uint32_t index);
