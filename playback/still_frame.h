// One frame shown as a still: queued alone, the decoder stream started until
// the board marks it done, then stopped again. The start-up display and
// positioning both show their frame this way, each with its own locations.
// Runs on the host's thread while no playback thread exists.
#pragma once

#include "board/records.h"

#include <cstdint>

// Where each step's failure is reported (all Err 10001).
struct StillLocations {
    uint32_t add;   // kdx_Decoder_AddBuffer refused the frame
    uint32_t start; // kdx_Decoder_StreamStart failed
    uint32_t late;  // not shown within the polls
    uint32_t stop;  // kdx_Decoder_StreamStop failed
};

// The header's dwOffset and dwLength name the frame. 0, or the error code
// it reported.
uint32_t ShowStillFrame(VideoBufferHeader& header, const StillLocations& loc);
