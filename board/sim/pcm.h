// PCM formats the card takes, and the test signal its audio input records.
#pragma once

#include "board/records.h"

#include <cstdint>
#include <string>

namespace kdxsim {

// What is wrong with the format, or empty. The output plays 8- or 16-bit
// PCM; the input records 16-bit PCM only.
std::string format_problem(const wave_format* format, bool recording);

// Fills frames sample frames from sample number first on: channel 0 a
// 1 kHz tone, channel 1 (in stereo) the low 16 bits of the sample number,
// so that a recording shows where every sample came from.
void fill_test_signal(uint8_t* out, uint64_t first, uint32_t frames, const wave_format& format);

// Duration of bytes of the format, in microseconds.
uint64_t pcm_microseconds(uint64_t bytes, const wave_format& format);

} // namespace kdxsim
