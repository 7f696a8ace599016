// The reader's tests play one clip larger than the 4 MB cache, so that the
// reader reads on after the fill.
#pragma once

#include "playback/engine_harness.h"

namespace engine_test {

inline clip big_clip()
{
    clip big = interleaved("big", 600, 0);
    big.recipe.width = 320;
    big.recipe.height = 240;
    big.recipe.audio_rate = 0;
    return big;
}

} // namespace engine_test
