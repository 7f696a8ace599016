// Adding a clip to the play list: the body of zkAVIPlay_AddFileEx, run with
// the gate held, once the export has checked the state flags.
#pragma once

#include "vadiru.h"

#include <cstdint>

// Parses the AVI file (and the WAV file, when wavPath is not null), checks
// the clip against the first entry and appends it, incrementing dwFileCount.
// Returns 0, or the error code it reported; a failed add leaves the count.
uint32_t AddPlayListFile(const char* aviPath, const char* wavPath, uint32_t flags, PlayPos* start, PlayPos* end);
