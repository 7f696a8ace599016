#include "media/index_window.h"

#include <algorithm>

// Both ends fall on whole sample frames: a range that began mid-sample
// would play noise, or swap left and right.
AudioBytes AudioRangeBytes(const PlayListEntry& e, uint32_t first, uint32_t last)
{
    const AudioFormat& wfx = e.file.wfx;
    const uint32_t block = std::max(1u, wfx.wBitsPerSample / 8u * wfx.nChannels);
    const uint64_t per_frame = uint64_t{e.file.avih.dwMicroSecPerFrame} * wfx.nSamplesPerSec * block;
    const uint64_t start = uint64_t{first} * per_frame / 1000000;
    const uint64_t end = std::min<uint64_t>((uint64_t{last} + 1) * per_frame / 1000000, e.file.audio.dwTotalSize);
    auto whole = [block](uint64_t bytes) { return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX) / block * block); };
    return {whole(start), whole(end)};
}
