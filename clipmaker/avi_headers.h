// The AVI header list ('hdrl') of a clip. Its size does not depend on the
// statistics, so the writer puts it down first with zeros and again over the
// same bytes once the chunks are written.
#pragma once

#include "clipmaker/audio_plan.h"
#include "clipmaker/clip.h"

#include <cstdint>
#include <vector>

namespace clipmaker {

struct avi_stats {
    uint32_t max_video_chunk = 0; // bytes of data
    uint32_t max_audio_chunk = 0;
};

// 'LIST' size 'hdrl' and its content. audio.rate 0: no audio stream.
std::vector<uint8_t> avi_header_list(const clip_spec& params, const audio_plan& audio,
                                     const avi_stats& stats);

} // namespace clipmaker
