#include "clipmaker/pcm_tone.h"

#include <cstddef>

namespace clipmaker {

namespace {

// -8192..8192 over one period.
int16_t triangle(uint64_t index, uint32_t frequency, uint32_t rate)
{
    auto phase = int32_t((index * frequency % rate) * 65536 / rate);
    int32_t v = phase < 32768 ? phase - 16384 : 49152 - phase;
    return int16_t(v / 2);
}

void put_sample(std::vector<uint8_t>& out, int16_t v)
{
    out.push_back(uint8_t(uint16_t(v)));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}

} // namespace

void append_tone(std::vector<uint8_t>& out, uint64_t first, uint32_t count, uint32_t rate)
{
    out.reserve(out.size() + size_t{count} * pcm_block_align);
    for (uint64_t i = first; i < first + count; ++i) {
        put_sample(out, triangle(i, 440, rate));
        put_sample(out, triangle(i, 660, rate));
    }
}

} // namespace clipmaker
