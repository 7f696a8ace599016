#include "clipmaker/clip.h"

#include "clipmaker/audio_plan.h"
#include "clipmaker/avi_writer.h"
#include "clipmaker/pcm_tone.h"
#include "clipmaker/wav_writer.h"

#include <cmath>
#include <filesystem>

namespace clipmaker {

namespace {

bool fail(std::string* error, const std::string& text)
{
    *error = text;
    return false;
}

bool in_range(uint64_t v, uint64_t low, uint64_t high) { return v >= low && v <= high; }

bool check_video(const clip_spec& spec, std::string* error)
{
    if (spec.frames < 1)
        return fail(error, "frames must be at least 1");
    if (!in_range(spec.width, 16, 4096) || !in_range(spec.height, 16, 4096))
        return fail(error, "width and height must be 16..4096, not " + std::to_string(spec.width) +
                               "x" + std::to_string(spec.height));
    if (!in_range(spec.micro_sec_per_frame, 1000, 10000000))
        return fail(error, "micro_sec_per_frame must be 1000..10000000, not " +
                               std::to_string(spec.micro_sec_per_frame));
    if (spec.fields != 1 && spec.fields != 2)
        return fail(error, "fields must be 1 or 2, not " + std::to_string(spec.fields));
    if (spec.fields == 2 && spec.height % 2 != 0)
        return fail(error, "an interlaced frame needs an even height, not " + std::to_string(spec.height));
    if (spec.fields == 2 && spec.polarity != 1 && spec.polarity != 2)
        return fail(error, "polarity must be 1 or 2, not " + std::to_string(spec.polarity));
    if (spec.quality < 1 || spec.quality > 100)
        return fail(error, "quality must be 1..100, not " + std::to_string(spec.quality));
    return true;
}

bool check_audio(const clip_spec& spec, std::string* error)
{
    if (spec.audio_rate == 0) {
        if (!spec.wav_path.empty())
            return fail(error, "a WAV file needs audio, but audio_rate is 0");
        if (spec.audio_seconds)
            return fail(error, "audio_seconds is set, but audio_rate is 0");
        return true;
    }
    if (!in_range(spec.audio_rate, 8000, 192000))
        return fail(error, "audio_rate must be 8000..192000 or 0, not " + std::to_string(spec.audio_rate));
    if (!spec.audio_seconds)
        return true;
    // The sample data must fit the 32-bit sizes of RIFF (and leave room for the headers).
    double max_seconds = double(0xFFFF0000u / pcm_block_align) / spec.audio_rate;
    if (!std::isfinite(*spec.audio_seconds) || *spec.audio_seconds < 0 || *spec.audio_seconds > max_seconds)
        return fail(error, "audio_seconds must be 0.." + std::to_string(max_seconds) + " at " +
                               std::to_string(spec.audio_rate) + " Hz, not " +
                               std::to_string(*spec.audio_seconds));
    return true;
}

bool check_clip_spec(const clip_spec& spec, std::string* error)
{
    if (spec.path.empty())
        return fail(error, "no output path");
    if (!spec.wav_path.empty() && spec.wav_path == spec.path)
        return fail(error, "the WAV file and the AVI file are the same file: " + spec.path);
    return check_video(spec, error) && check_audio(spec, error);
}

} // namespace

bool write_clip(const clip_spec& spec, clip_result& result, std::string* error)
{
    if (!check_clip_spec(spec, error))
        return false;
    result = {};
    audio_plan audio = plan_audio(spec.frames, spec.micro_sec_per_frame, spec.audio_rate, spec.audio_seconds);
    bool separate_wav = !spec.wav_path.empty();
    if (!write_avi(spec, separate_wav ? audio_plan{} : audio, result, error))
        return false;
    if (!separate_wav)
        return true;
    if (!write_wav(spec.wav_path, audio, result.wav_bytes, error)) {
        std::error_code ignored;
        std::filesystem::remove(spec.path, ignored);
        return false;
    }
    result.audio_samples = audio.total_samples;
    return true;
}

bool write_clip(const clip_spec& spec, std::string* error)
{
    clip_result ignored;
    return write_clip(spec, ignored, error);
}

} // namespace clipmaker
