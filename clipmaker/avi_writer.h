// Writes a clip's AVI file; see clip.h for the layout.
#pragma once

#include "clipmaker/audio_plan.h"
#include "clipmaker/clip.h"

#include <string>

namespace clipmaker {

// audio.rate 0: no audio stream. write_clip has checked the clip_spec. On failure the
// file is removed.
bool write_avi(const clip_spec& params, const audio_plan& audio, clip_result& result, std::string* error);

} // namespace clipmaker
