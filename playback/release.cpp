#include "playback/release.h"

// Nothing can be held yet: preparation, the only taker of resources, comes
// with the playback engine.
uint32_t ReleasePlayback()
{
    return 0;
}
