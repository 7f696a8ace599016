// The WAV reader: checks that a WAV file holds audio the board can play and
// records where its sample data lies in the entry (file.wfx, file.audio
// flags, pb.wav). The caller closes the file.
#pragma once

#include "media/media_file.h"
#include "media/play_list.h"

#include <cstdint>

// file: opened buffered on the WAV file. Returns 0, or the error code it
// reported; on failure the entry's audio fields are left as they were.
uint32_t ParseWAVFile(MediaFile& file, PlayListEntry& entry);
