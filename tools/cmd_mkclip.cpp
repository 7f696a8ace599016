// vadiru mkclip OUT.avi [options]: writes a playable Motion-JPEG test clip.

#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/progress_line.h"
#include "tools/tool_os.h"

#include "clipmaker/clip.h"
#include "clipmaker/mjpeg_frame.h"
#include "clipmaker/riff_writer.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage =
    "usage: vadiru mkclip OUT.avi [--frames N] [--size WxH] [--fps 25|29.97|30] [--fields 1|2]\n"
    "                     [--audio 22050|44100|48000|none] [--wav OUT.wav] [--audio-seconds S]\n"
    "                     [--absolute-index]\n";

struct named_value {
    std::string_view name;
    uint32_t value;
};

constexpr named_value frame_rates[] = {{"25", clipmaker::micro_sec_per_frame_25},
                                       {"29.97", clipmaker::micro_sec_per_frame_29_97},
                                       {"30", clipmaker::micro_sec_per_frame_30}};
constexpr named_value audio_rates[] = {{"22050", 22050}, {"44100", 44100}, {"48000", 48000}, {"none", 0}};
constexpr named_value field_counts[] = {{"1", 1}, {"2", 2}};

// An option's value failed: name the option, what was given and what is allowed.
bool bad_value(std::string_view option, std::string_view value, std::string_view allowed)
{
    std::fprintf(stderr, "vadiru mkclip: %.*s: '%.*s' is not allowed; use %.*s\n", int(option.size()),
                 option.data(), int(value.size()), value.data(), int(allowed.size()), allowed.data());
    return false;
}

template <size_t N>
bool parse_choice(std::string_view option, std::string_view value, const named_value (&choices)[N],
                  std::string_view allowed, uint32_t& out)
{
    for (const named_value& c : choices) {
        if (c.name == value) {
            out = c.value;
            return true;
        }
    }
    return bad_value(option, value, allowed);
}

bool parse_u32(std::string_view text, uint32_t& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool parse_frames(std::string_view value, uint32_t& out)
{
    if (!parse_u32(value, out) || out == 0)
        return bad_value("--frames", value, "a whole number from 1 to 4294967295");
    return true;
}

bool parse_size(std::string_view value, uint32_t& width, uint32_t& height)
{
    size_t x = value.find('x');
    if (x == std::string_view::npos || !parse_u32(value.substr(0, x), width) ||
        !parse_u32(value.substr(x + 1), height) || width < 16 || width > 4096 || height < 16 ||
        height > 4096)
        return bad_value("--size", value, "WxH, each 16..4096, for example 720x576");
    return true;
}

bool parse_seconds(std::string_view value, std::optional<double>& out)
{
    double seconds = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (ec != std::errc() || end != value.data() + value.size() || value.empty() || !(seconds >= 0) ||
        seconds > 86400)
        return bad_value("--audio-seconds", value, "seconds from 0 to 86400, for example 2.5");
    out = seconds;
    return true;
}

// Options that take a value, each with its parser.
struct value_option {
    std::string_view name;
    bool (*parse)(std::string_view value, clipmaker::clip_spec& params);
};

constexpr value_option value_options[] = {
    {"--frames", [](std::string_view v, clipmaker::clip_spec& s) { return parse_frames(v, s.frames); }},
    {"--size", [](std::string_view v, clipmaker::clip_spec& s) { return parse_size(v, s.width, s.height); }},
    {"--fps",
     [](std::string_view v, clipmaker::clip_spec& s) {
         return parse_choice("--fps", v, frame_rates, "25, 29.97 or 30", s.micro_sec_per_frame);
     }},
    {"--fields",
     [](std::string_view v, clipmaker::clip_spec& s) {
         return parse_choice("--fields", v, field_counts, "1 or 2", s.fields);
     }},
    {"--audio",
     [](std::string_view v, clipmaker::clip_spec& s) {
         return parse_choice("--audio", v, audio_rates, "22050, 44100, 48000 or none", s.audio_rate);
     }},
    {"--wav",
     [](std::string_view v, clipmaker::clip_spec& s) {
         s.wav_path = std::string(v);
         return true;
     }},
    {"--audio-seconds", [](std::string_view v, clipmaker::clip_spec& s) { return parse_seconds(v, s.audio_seconds); }},
};

const value_option* find_value_option(std::string_view name)
{
    for (const value_option& o : value_options)
        if (o.name == name)
            return &o;
    return nullptr;
}

bool fail_usage(const std::string& text)
{
    std::fprintf(stderr, "vadiru mkclip: %s\n%s", text.c_str(), usage);
    return false;
}

// Options combine only where a clip can be made of them.
bool check_combination(const clipmaker::clip_spec& params)
{
    if (params.path.empty())
        return fail_usage("no output file given");
    if (params.audio_rate == 0 && !params.wav_path.empty())
        return fail_usage("--wav needs audio, but --audio is none");
    if (params.audio_rate == 0 && params.audio_seconds)
        return fail_usage("--audio-seconds needs audio, but --audio is none");
    return true;
}

bool parse_arguments(int argc, char** argv, clipmaker::clip_spec& params)
{
    argument_list args(argc, argv);
    while (args.next()) {
        const std::string_view arg = args.current();
        const value_option* option = args.is_option() ? find_value_option(arg) : nullptr;
        if (args.is_option() && arg == "--absolute-index") {
            params.absolute_index = true;
        } else if (option) {
            const char* value = args.value();
            if (!value)
                return fail_usage(std::string(arg) + " needs a value");
            if (!option->parse(value, params))
                return false;
        } else if (args.is_option()) {
            return fail_usage("unknown option '" + std::string(arg) + "'");
        } else if (!params.path.empty()) {
            return fail_usage("more than one output file: '" + params.path + "' and '" + std::string(arg) + "'");
        } else {
            params.path = std::string(arg);
        }
    }
    return check_combination(params);
}

std::string frame_rate_name(uint32_t micro_sec_per_frame)
{
    for (const named_value& c : frame_rates)
        if (c.value == micro_sec_per_frame)
            return std::string(c.name);
    return std::to_string(micro_sec_per_frame) + " us";
}

void print_video(const clipmaker::clip_spec& params, const clipmaker::clip_result& result)
{
    std::printf("  video: %u frames, %ux%u, %s fps (%u us per frame), %s, Motion-JPEG %u..%u bytes per frame\n",
                params.frames, params.width, params.height, frame_rate_name(params.micro_sec_per_frame).c_str(),
                params.micro_sec_per_frame, params.fields == 2 ? "interlaced (2 fields)" : "progressive",
                result.min_frame_bytes, result.max_frame_bytes);
    if (params.width % 8 != 0 || params.height % 8 != 0)
        std::printf("  note: the board needs a frame size that is a multiple of 8; vaDiru will refuse this clip\n");
}

void print_audio(const clipmaker::clip_spec& params, const clipmaker::clip_result& result)
{
    if (params.audio_rate == 0) {
        std::printf("  audio: none\n");
        return;
    }
    std::printf("  audio: %u Hz 16-bit stereo PCM, %llu samples (%.3f s), ", params.audio_rate,
                static_cast<unsigned long long>(result.audio_samples),
                double(result.audio_samples) / params.audio_rate);
    if (params.wav_path.empty())
        std::printf("interleaved in %u chunks\n", result.audio_chunks);
    else
        std::printf("in %s (%llu bytes)\n", params.wav_path.c_str(), static_cast<unsigned long long>(result.wav_bytes));
}

void print_result(const clipmaker::clip_spec& params, const clipmaker::clip_result& result)
{
    std::printf("wrote %s (%llu bytes)\n", params.path.c_str(), static_cast<unsigned long long>(result.avi_bytes));
    print_video(params, result);
    print_audio(params, result);
    std::printf("  index: idx1, %s offsets\n",
                params.absolute_index ? "absolute" : "movi-relative");
}

} // namespace

// The file's size from that of a frame showing the most-lit number of its
// digits (frames differ only in the digits drawn), so that a clip past what
// an AVI file holds is refused before gigabytes are written.
bool fits_in_an_avi(const clipmaker::clip_spec& params)
{
    const int polarity = params.fields == 2 ? params.polarity : 0;
    const uint32_t last = params.first_number + params.frames - 1;
    uint32_t most_lit = 8;
    for (uint32_t rest = last / 10; rest != 0 && most_lit < 800000000u; rest /= 10)
        most_lit = most_lit * 10 + 8;
    const size_t frame =
        clipmaker::make_mjpeg_frame({params.width, params.height, most_lit, polarity, params.quality}).size();
    const double seconds = params.audio_seconds.value_or(params.frames * params.micro_sec_per_frame / 1e6);
    const double sound = params.wav_path.empty() ? seconds * params.audio_rate * 4 : 0;
    const double per_frame = frame + 64; // with the chunk head, pad and index entry
    const double bytes = params.frames * per_frame + sound + 8192;
    if (bytes <= double(clipmaker::riff_limit))
        return true;
    const double room = double(clipmaker::riff_limit) - sound - 8192;
    std::fprintf(stderr,
                 "vadiru mkclip: %u frames of %u x %u would take about %.1f GiB, past the 4 GiB an AVI file holds; "
                 "at most about %.0f frames fit\n",
                 params.frames, params.width, params.height, bytes / 1073741824.0, room > 0 ? room / per_frame : 0.0);
    return false;
}

int cmd_mkclip(int argc, char** argv)
{
    clipmaker::clip_spec params;
    if (!parse_arguments(argc, argv, params) || !fits_in_an_avi(params))
        return 1;
    progress_line line(stderr, tool_os::stdout_is_terminal());
    params.progress = [&](uint32_t done) {
        if (done % 25 == 0 || done == params.frames)
            line.update("mkclip: frame " + std::to_string(done) + " of " + std::to_string(params.frames));
    };
    clipmaker::clip_result result;
    std::string error;
    const bool written = clipmaker::write_clip(params, result, &error);
    line.clear();
    if (!written) {
        std::fprintf(stderr, "vadiru mkclip: %s\n", error.c_str());
        return 1;
    }
    print_result(params, result);
    return 0;
}
