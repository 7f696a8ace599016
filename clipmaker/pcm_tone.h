// The clips' sound: 16-bit stereo PCM, a 440 Hz triangle on the left and a
// 660 Hz one on the right at a quarter of full scale. Integer arithmetic only,
// so every build makes the same bytes, and each sample depends only on its
// index: any stretch of the audio can be made again on its own.
#pragma once

#include <cstdint>
#include <vector>

namespace clipmaker {

constexpr uint32_t pcm_block_align = 4; // bytes per stereo sample

// Appends samples [first, first + count) of the tone at this rate, little-endian.
void append_tone(std::vector<uint8_t>& out, uint64_t first, uint32_t count, uint32_t rate);

} // namespace clipmaker
