// A board-ready copy of a Motion-JPEG AVI from another tool (ffmpeg and the
// like): each frame's JFIF APP0 marker becomes the "AVI1" one board frames
// carry (field polarity kept from an AVI1 source, else 0: whole frames),
// the compressed image data untouched; 16-bit PCM interleaved one chunk per
// frame, or written into a WAV file; a new idx1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct conform_request {
    std::string in, out;
    std::string wav; // empty: the sound stays in the AVI
    // Called after each frame with the frames done and in all.
    std::function<void(uint32_t done, uint32_t total)> progress;
};

struct conform_result {
    uint32_t frames = 0, width = 0, height = 0, micro_sec_per_frame = 0;
    uint32_t sample_rate = 0; // 0: no sound
    uint64_t sound_samples = 0;
};

// False with *error, one line saying why and, where a conversion would
// help, the ffmpeg command that makes a clip this can take.
bool conform_clip(const conform_request& request, conform_result* result, std::string* error);
