#include "clipmaker/audio_plan.h"

#include <algorithm>
#include <cmath>

namespace clipmaker {

uint64_t samples_before_frame(uint64_t frame, uint32_t micro_sec_per_frame, uint32_t rate)
{
    return frame * micro_sec_per_frame * rate / 1000000;
}

audio_plan plan_audio(uint32_t frames, uint32_t micro_sec_per_frame, uint32_t rate,
                      std::optional<double> seconds)
{
    audio_plan plan;
    plan.rate = rate;
    if (rate == 0)
        return plan;
    plan.total_samples = seconds ? uint64_t(std::llround(*seconds * rate))
                                 : samples_before_frame(frames, micro_sec_per_frame, rate);
    uint64_t done = 0;
    for (uint64_t k = 0; done < plan.total_samples; ++k) {
        uint64_t end = std::min(plan.total_samples, samples_before_frame(k + 1, micro_sec_per_frame, rate));
        plan.chunk_samples.push_back(uint32_t(end - done));
        done = end;
    }
    return plan;
}

} // namespace clipmaker
