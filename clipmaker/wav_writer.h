// Writes a clip's audio as a WAV file: RIFF 'WAVE' { 'fmt ' (16 bytes, PCM),
// 'data' }, 16-bit stereo, the same samples the AVI would interleave.
#pragma once

#include "clipmaker/audio_plan.h"

#include <cstdint>
#include <string>

namespace clipmaker {

// On failure the file is removed.
bool write_wav(const std::string& path, const audio_plan& audio, uint64_t& bytes, std::string* error);

} // namespace clipmaker
