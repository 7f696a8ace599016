// Positioning: the play position moved anywhere in the list, playback ended
// first if it runs, the frame there shown as a still. The next Play refills
// the caches from it. Runs on the host's thread with the gate held.
#pragma once

#include <cstdint>

// List position f (below dwTotalFrames) as a clip and a frame in it. 0; or,
// when the playback it stopped had ended with an error and released the
// list, or did not end in time, the error code it reported (nothing is
// shown and the position is left as it was then).
uint32_t SetPositionInternal(uint32_t f);

// Clip i and the frame r within its played range that list position f
// names; f below dwTotalFrames.
struct ListPlace {
    uint32_t dwEntry;
    uint32_t dwFrame;
};
ListPlace FindListPlace(uint32_t f);
