// Can a new clip follow the first clip of the play list without a change of
// format? Twelve checks against entry 0 (frame rate, sizes, fields,
// compression, audio presence and format).
#pragma once

#include "media/play_list.h"

#include <cstdint>

// Reports every mismatch on its own (locations 319 to 331, the first one
// also in ErrorInfoEx), then location 125. Returns 0, or the error code.
uint32_t CheckCompatibility(const PlayListEntry& first, const PlayListEntry& next, uint32_t n);
