// vadiru info FILE.avi [--json]: what zkAVIPlay_FileInfo finds in a clip,
// readable or as JSON.

#include "tools/arguments.h"
#include "tools/clip_path.h"
#include "tools/commands.h"

#include "vadiru.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* usage = "usage: vadiru info FILE.avi [--json]\n";

std::string fourcc(uint32_t v)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(v >> (8 * i));
        s[static_cast<size_t>(i)] = c >= 0x20 && c < 0x7F ? c : '?';
    }
    return s;
}

double frames_per_second(const ClipInfo& c)
{
    return c.avih.dwMicroSecPerFrame ? 1e6 / c.avih.dwMicroSecPerFrame : 0.0;
}

unsigned long lu(uint32_t v)
{
    return v;
}

// The smallest size of a stream without chunks stays at its start value.
unsigned long smallest(uint32_t min_size)
{
    return min_size == 0xFFFFFFFFu ? 0 : min_size;
}

// "16-bit stereo PCM, 48000 Hz"
std::string audio_format(const AudioFormat& f)
{
    const std::string channels = f.nChannels == 1   ? "mono"
                                 : f.nChannels == 2 ? "stereo"
                                                    : std::to_string(f.nChannels) + " channels";
    const std::string kind = f.wFormatTag == 1 ? "PCM" : "format " + std::to_string(f.wFormatTag);
    return std::to_string(f.wBitsPerSample) + "-bit " + channels + " " + kind + ", " + std::to_string(f.nSamplesPerSec) +
           " Hz";
}

void print_text(const ClipInfo& c)
{
    std::printf("%s\n", c.szName);
    std::printf("  frame size       %lu x %lu\n", lu(c.avih.dwWidth), lu(c.avih.dwHeight));
    std::printf("  frame rate       %.3f fps (%lu us per frame)\n", frames_per_second(c),
                lu(c.avih.dwMicroSecPerFrame));
    std::printf("  frames           %lu, %s (%lu field%s per frame)\n", lu(c.video.dwIdxItems),
                c.dwFields == 2 ? "interlaced" : "progressive", lu(c.dwFields), c.dwFields == 1 ? "" : "s");
    std::printf("  video            %s, %lu bytes: smallest frame %lu, largest %lu, average %lu\n",
                fourcc(c.bih.biCompression).c_str(), lu(c.video.dwTotalSize), smallest(c.video.dwMinSize),
                lu(c.video.dwMaxSize), lu(c.video.dwAvgSize));
    if (!c.audio.bIncluded) {
        std::printf("  audio            none\n");
        return;
    }
    std::printf("  audio            %s%s\n", audio_format(c.wfx).c_str(),
                c.bHasAudio ? "" : " (the board cannot play it)");
    std::printf("  audio chunks     %lu, %lu bytes: smallest %lu, largest %lu, average %lu\n", lu(c.audio.dwIdxItems),
                lu(c.audio.dwTotalSize), smallest(c.audio.dwMinSize), lu(c.audio.dwMaxSize),
                lu(c.audio.dwAvgSize));
    std::printf("  audio per frame  %lu bytes\n", lu(c.audio.dwBytesPerFrame));
}

std::string json_string(const char* s)
{
    std::string out = "\"";
    for (; *s; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

const char* json_bool(uint32_t v)
{
    return v ? "true" : "false";
}

void print_stream_sizes(const char* name, uint32_t included, uint32_t valid, uint32_t chunks, uint32_t total,
                        uint32_t min, uint32_t max, uint32_t avg)
{
    std::printf("  \"%s\": {\"included\": %s, \"valid\": %s, \"chunks\": %lu, \"total_size\": %lu, "
                "\"min_size\": %lu, \"max_size\": %lu, \"avg_size\": %lu",
                name, json_bool(included), json_bool(valid), lu(chunks), lu(total), smallest(min), lu(max), lu(avg));
}

void print_json(const ClipInfo& c)
{
    std::printf("{\n  \"file\": %s,\n", json_string(c.szName).c_str());
    std::printf("  \"width\": %lu,\n  \"height\": %lu,\n", lu(c.avih.dwWidth), lu(c.avih.dwHeight));
    std::printf("  \"micro_sec_per_frame\": %lu,\n  \"frames_per_second\": %.3f,\n", lu(c.avih.dwMicroSecPerFrame),
                frames_per_second(c));
    std::printf("  \"frames\": %lu,\n  \"fields\": %lu,\n", lu(c.video.dwIdxItems), lu(c.dwFields));
    std::printf("  \"compression\": %s,\n", json_string(fourcc(c.bih.biCompression).c_str()).c_str());
    std::printf("  \"has_video\": %s,\n  \"has_audio\": %s,\n", json_bool(c.bHasVideo), json_bool(c.bHasAudio));
    const VideoStreamInfo& v = c.video;
    print_stream_sizes("video", v.bIncluded, v.bValid, v.dwIdxItems, v.dwTotalSize, v.dwMinSize, v.dwMaxSize,
                       v.dwAvgSize);
    std::printf("},\n");
    const AudioStreamInfo& a = c.audio;
    print_stream_sizes("audio", a.bIncluded, a.bValid, a.dwIdxItems, a.dwTotalSize, a.dwMinSize, a.dwMaxSize,
                       a.dwAvgSize);
    std::printf(", \"bytes_per_frame\": %lu, \"format_tag\": %u, \"channels\": %u, \"samples_per_second\": %lu, "
                "\"bits_per_sample\": %u}\n}\n",
                lu(a.dwBytesPerFrame), c.wfx.wFormatTag, c.wfx.nChannels, lu(c.wfx.nSamplesPerSec),
                c.wfx.wBitsPerSample);
}

struct info_arguments {
    const char* path = nullptr;
    bool json = false;
};

bool fail_usage(const std::string& text)
{
    std::fprintf(stderr, "vadiru info: %s\n%s", text.c_str(), usage);
    return false;
}

bool parse_arguments(int argc, char** argv, info_arguments& out)
{
    if (argc < 2) {
        std::fputs(usage, stderr);
        return false;
    }
    argument_list args(argc, argv);
    while (args.next()) {
        const std::string arg(args.current());
        if (args.is_option() && arg == "--json")
            out.json = true;
        else if (args.is_option())
            return fail_usage("unknown option '" + arg + "'");
        else if (out.path)
            return fail_usage("more than one file: '" + std::string(out.path) + "' and '" + arg + "'");
        else
            out.path = args.current();
    }
    return out.path ? true : fail_usage("no file given");
}

} // namespace

int cmd_info(int argc, char** argv)
{
    info_arguments a;
    if (!parse_arguments(argc, argv, a))
        return 1;
    const bool json = a.json;
    const char* path = a.path;
    if (!check_clip_path("info", path))
        return 1;
    const uint16_t caller = zkAVIPlay_Init(0, 0);
    if (caller == 0)
        return fail_init("info");
    ClipInfo info{};
    info.dwSize = sizeof info;
    const bool ok = zkAVIPlay_FileInfo(path, &info) == 1;
    const int code = ok ? 0 : fail_with_last_error("info", path);
    if (ok)
        json ? print_json(info) : print_text(info);
    zkAVIPlay_GoodBye(caller);
    return code;
}
