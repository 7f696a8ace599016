// A frame of the list shown at once as a still, read straight from its file
// into the scrubbing buffer (or, with NoScrubbingBuffer, the start of the
// AVI cache, which the next Play refills anyway). Runs on the host's thread
// with the gate held, while no playback thread exists.
#pragma once

#include <cstdint>

// Frame n of entry i's file. 0, or the error code it reported.
uint32_t ShowFrame(uint32_t i, uint32_t n);
