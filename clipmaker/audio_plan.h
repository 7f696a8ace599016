// How a clip's audio is cut into chunks: one per video frame, as a capture
// interleaves it, each holding the samples that fall into that frame's time
// (so chunk sizes alternate where a frame is not a whole number of samples).
// Audio shorter than the video ends with a short chunk and leaves the last
// frames without one; audio longer than the video goes on in frame-sized
// chunks after the last frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace clipmaker {

struct audio_plan {
    uint32_t rate = 0;                   // samples per second; 0: no audio
    uint64_t total_samples = 0;
    std::vector<uint32_t> chunk_samples; // samples in chunk k (the one after frame k)
};

// seconds: the audio's length, or empty for the video's length.
audio_plan plan_audio(uint32_t frames, uint32_t micro_sec_per_frame, uint32_t rate,
                      std::optional<double> seconds);

// Samples that fall into frames [0, frame): floor(frame * duration * rate).
uint64_t samples_before_frame(uint64_t frame, uint32_t micro_sec_per_frame, uint32_t rate);

} // namespace clipmaker
