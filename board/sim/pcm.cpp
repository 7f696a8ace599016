#include "board/sim/pcm.h"

#include <cmath>

namespace kdxsim {

std::string format_problem(const wave_format* format, bool recording)
{
    if (!format)
        return "no format";
    if (format->wFormatTag != wave_format_pcm)
        return "format tag " + std::to_string(format->wFormatTag) + " is not PCM (1)";
    if (format->nChannels < 1 || format->nChannels > 2)
        return std::to_string(format->nChannels) + " channels (1 or 2 wanted)";
    bool bits_ok = format->wBitsPerSample == 16 || (!recording && format->wBitsPerSample == 8);
    if (!bits_ok)
        return std::to_string(format->wBitsPerSample) + " bits per sample (" + (recording ? "16" : "8 or 16") +
               " wanted)";
    if (format->nSamplesPerSec < 8000 || format->nSamplesPerSec > 96000)
        return "sample rate " + std::to_string(format->nSamplesPerSec) + " outside 8000 to 96000";
    uint32_t align = format->nChannels * format->wBitsPerSample / 8;
    if (format->nBlockAlign != align)
        return "block align " + std::to_string(format->nBlockAlign) + " (" + std::to_string(align) + " wanted)";
    if (format->nAvgBytesPerSec != format->nSamplesPerSec * align)
        return "average bytes per second " + std::to_string(format->nAvgBytesPerSec) + " (" +
               std::to_string(format->nSamplesPerSec * align) + " wanted)";
    return {};
}

void fill_test_signal(uint8_t* out, uint64_t first, uint32_t frames, const wave_format& format)
{
    const double step = 2 * 3.14159265358979323846 * 1000 / format.nSamplesPerSec;
    for (uint32_t i = 0; i < frames; ++i) {
        uint64_t sample = first + i;
        auto tone = int16_t(std::lround(8000 * std::sin(step * double(sample % format.nSamplesPerSec))));
        auto counter = uint16_t(sample);
        uint8_t* frame = out + size_t(i) * format.nBlockAlign;
        frame[0] = uint8_t(tone);
        frame[1] = uint8_t(uint16_t(tone) >> 8);
        if (format.nChannels == 2) {
            frame[2] = uint8_t(counter);
            frame[3] = uint8_t(counter >> 8);
        }
    }
}

uint64_t pcm_microseconds(uint64_t bytes, const wave_format& format)
{
    return bytes * 1000000 / format.nAvgBytesPerSec;
}

} // namespace kdxsim
