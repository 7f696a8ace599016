// The play list: a fixed array of at most 999 entries.
#pragma once

#include <cstdint>

// Number of entries in the play list.
extern uint32_t dwFileCount;

// Empties the list (Open, Unprepare, the release after a failed preparation).
void PlayListEmpty();
