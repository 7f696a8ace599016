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

bool check_video(const clip_spec& params, std::string* error)
{
    if (params.frames < 1)
        return fail(error, "frames must be at least 1");
    if (!in_range(params.width, 16, 4096) || !in_range(params.height, 16, 4096))
        return fail(error, "width and height must be 16..4096, not " + std::to_string(params.width) +
                               "x" + std::to_string(params.height));
    if (!in_range(params.micro_sec_per_frame, 1000, 10000000))
        return fail(error, "micro_sec_per_frame must be 1000..10000000, not " +
                               std::to_string(params.micro_sec_per_frame));
    if (params.fields != 1 && params.fields != 2)
        return fail(error, "fields must be 1 or 2, not " + std::to_string(params.fields));
    if (params.fields == 2 && params.height % 2 != 0)
        return fail(error, "an interlaced frame needs an even height, not " + std::to_string(params.height));
    if (params.fields == 2 && params.polarity != 1 && params.polarity != 2)
        return fail(error, "polarity must be 1 or 2, not " + std::to_string(params.polarity));
    if (params.quality < 1 || params.quality > 100)
        return fail(error, "quality must be 1..100, not " + std::to_string(params.quality));
    return true;
}

bool check_audio(const clip_spec& params, std::string* error)
{
    if (params.audio_rate == 0) {
        if (!params.wav_path.empty())
            return fail(error, "a WAV file needs audio, but audio_rate is 0");
        if (params.audio_seconds)
            return fail(error, "audio_seconds is set, but audio_rate is 0");
        return true;
    }
    if (!in_range(params.audio_rate, 8000, 192000))
        return fail(error, "audio_rate must be 8000..192000 or 0, not " + std::to_string(params.audio_rate));
    if (!params.audio_seconds)
        return true;
    // The sample data must fit the 32-bit sizes of RIFF (and leave room for the headers).
    double max_seconds = double(0xFFFF0000u / pcm_block_align) / params.audio_rate;
    if (!std::isfinite(*params.audio_seconds) || *params.audio_seconds < 0 || *params.audio_seconds > max_seconds)
        return fail(error, "audio_seconds must be 0.." + std::to_string(max_seconds) + " at " +
                               std::to_string(params.audio_rate) + " Hz, not " +
                               std::to_string(*params.audio_seconds));
    return true;
}

bool check_clip_spec(const clip_spec& params, std::string* error)
{
    if (params.path.empty())
        return fail(error, "no output path");
    if (!params.wav_path.empty() && params.wav_path == params.path)
        return fail(error, "the WAV file and the AVI file are the same file: " + params.path);
    return check_video(params, error) && check_audio(params, error);
}

} // namespace

bool write_clip(const clip_spec& params, clip_result& result, std::string* error)
{
    if (!check_clip_spec(params, error))
        return false;
    result = {};
    audio_plan audio = plan_audio(params.frames, params.micro_sec_per_frame, params.audio_rate, params.audio_seconds);
    bool separate_wav = !params.wav_path.empty();
    if (!write_avi(params, separate_wav ? audio_plan{} : audio, result, error))
        return false;
    if (!separate_wav)
        return true;
    if (!write_wav(params.wav_path, audio, result.wav_bytes, error)) {
        std::error_code ignored;
        std::filesystem::remove(params.path, ignored);
        return false;
    }
    result.audio_samples = audio.total_samples;
    return true;
}

bool write_clip(const clip_spec& params, std::string* error)
{
    clip_result ignored;
    return write_clip(params, ignored, error);
}

} // namespace clipmaker
