// vadiru capture --dir DIR[:RESERVE_MB]... [options]: captures from the
// simulated encoder into numbered AVI files, shows its progress and ends with
// the capture result.

#include "tools/commands.h"

#include "tools/arguments.h"
#include "tools/board_speed.h"
#include "tools/interrupts.h"
#include "tools/progress_line.h"
#include "tools/terminal_keys.h"
#include "tools/tool_os.h"
#include "vadiru.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: vadiru capture --dir DIR[:RESERVE_MB]... [--frames N] [--audio none|22050|44100|48000]\n"
    "                      [--pal|--ntsc] [--max-bytes-per-file N] [--max-frames-per-file N]\n"
    "                      [--single-file] [--duration SECONDS] [--speed realtime|max|X]\n";

struct options {
    std::vector<std::pair<std::string, uint32_t>> dirs;
    CapProperties props{};
    std::string speed;
    uint32_t duration_s = 0; // 0: until a limit
};

bool parse_u32(std::string_view text, uint32_t& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool bad(const char* what, std::string_view value)
{
    std::fprintf(stderr, "vadiru capture: %s: '%.*s'\n%s", what, int(value.size()), value.data(), usage);
    return false;
}

// DIR or DIR:RESERVE_MB (a trailing number after the last colon). The
// library takes only a full path: a relative one is made absolute here.
void add_dir(options& o, std::string_view value)
{
    uint32_t reserve = 0;
    const size_t colon = value.rfind(':');
    if (colon != std::string_view::npos && parse_u32(value.substr(colon + 1), reserve))
        value = value.substr(0, colon);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(value), ec);
    o.dirs.emplace_back(ec || value.empty() ? std::string(value) : full.string(), reserve);
}

bool parse_audio(std::string_view v, uint32_t& mode)
{
    constexpr std::pair<std::string_view, uint32_t> modes[] = {
        {"none", CAP_AUDIO_NONE}, {"22050", CAP_AUDIO_22050}, {"44100", CAP_AUDIO_44100}, {"48000", CAP_AUDIO_48000}};
    for (const auto& [name, m] : modes) {
        if (name == v) {
            mode = m;
            return true;
        }
    }
    return bad("--audio takes none, 22050, 44100 or 48000", v);
}

bool parse_value(options& o, std::string_view option, std::string_view value)
{
    CapProperties& p = o.props;
    uint32_t n = 0;
    if (option == "--dir")
        add_dir(o, value);
    else if (option == "--audio")
        return parse_audio(value, p.dwAudioMode);
    else if (option == "--speed")
        o.speed = value;
    else if (!parse_u32(value, n) || n == 0)
        return bad("a positive number is needed", value);
    else if (option == "--frames")
        p.dwMaxFramesTotal = n;
    else if (option == "--duration")
        o.duration_s = n;
    else if (option == "--max-bytes-per-file")
        p.dwMaxBytesPerFile = n;
    else if (option == "--max-frames-per-file")
        p.dwMaxFramesPerFile = n;
    else
        return bad("unknown option", option);
    return true;
}

// PAL, 48 kHz audio, 300 frames, files limited only by their size.
void defaults(CapProperties& p)
{
    p.cbSize = sizeof p;
    p.dwMaxBytesPerFile = 0x7F800000;
    p.dwMaxFramesPerFile = 0xFFFFFFFF;
    p.qwMaxBytesTotal = ~uint64_t(0);
    p.dwMaxFramesTotal = 300;
    p.dwAudioBlock = 5;
    p.dwAudioMode = CAP_AUDIO_48000;
    p.wVideoStandard = CAP_STANDARD_PAL;
    p.dwFrameBytes = 65536;
    p.bBothFields = 1;
}

bool parse(int argc, char** argv, options& o)
{
    defaults(o.props);
    bool frames_given = false;
    argument_list args(argc, argv);
    while (args.next()) {
        const std::string_view arg = args.current();
        if (!args.is_option())
            return bad("unexpected argument", arg);
        if (arg == "--pal" || arg == "--ntsc") {
            o.props.wVideoStandard = arg == "--pal" ? CAP_STANDARD_PAL : CAP_STANDARD_NTSC;
            continue;
        }
        if (arg == "--single-file") {
            o.props.bSingleFile = 1;
            continue;
        }
        const char* value = args.value();
        if (value == nullptr)
            return bad("option without a value, or unknown", arg);
        frames_given = frames_given || arg == "--frames";
        if (!parse_value(o, arg, value))
            return false;
    }
    if (o.dirs.empty())
        return bad("at least one --dir is needed", "");
    if (o.duration_s != 0 && !frames_given)
        o.props.dwMaxFramesTotal = 0xFFFFFFFF; // the duration alone ends it
    return true;
}

std::atomic<uint32_t> end_code{0};

void VADIRU_CALL on_event(uint32_t, uint32_t code)
{
    if (code != CAP_EVENT_FILE_STARTED)
        end_code = code;
}

const char* end_reason(uint32_t code)
{
    switch (code) {
    case CAP_EVENT_LIMIT: return "the frame or byte limit was reached";
    case CAP_EVENT_NO_ROOM: return "no capture directory had room for the next file";
    case CAP_EVENT_ENDED: return "capture was ended";
    case CAP_EVENT_NO_FRAMES: return "no frame arrived for more than 2 s";
    case CAP_EVENT_ERROR: return "an error stopped the capture";
    default: return "capture ended";
    }
}

void print_progress(uint16_t caller, uint32_t start, progress_line& line)
{
    CapStatus st{};
    st.cbSize = sizeof st;
    if (!zkAVICap_GetStatus(caller, &st))
        return;
    const double seconds = (tool_os::tick_ms() - start) / 1000.0;
    const double mb = double(st.qwTotalBytes) / 1048576.0;
    char text[400];
    std::snprintf(text, sizeof text, "file %lu  frames %lu  dropped %lu  %.1f MB  %.1f MB/s  %s", (unsigned long)st.dwFiles,
                  (unsigned long)st.dwTotalFrames, (unsigned long)st.dwTotalDropped, mb,
                  seconds > 0 ? mb / seconds : 0.0, st.pszPath ? st.pszPath : "");
    line.update(text);
}

int print_result(uint16_t caller)
{
    CapResult* r = nullptr;
    if (!zkAVICap_GetCaptureResult(caller, &r))
        return fail_with_last_error("capture", "the capture result");
    const uint32_t code = end_code.load();
    std::printf("%s: %lu files, %lu frames, %lu dropped\n", end_reason(code), (unsigned long)r->dwFiles,
                (unsigned long)r->dwTotalFrames, (unsigned long)r->dwTotalDropped);
    for (uint32_t i = 0; i < r->dwFiles; ++i) {
        const CapFileResult& f = r->pFiles[i];
        std::printf("  %s  frames %lu  dropped %lu  bytes %lu\n", f.szName, (unsigned long)f.dwFrames,
                    (unsigned long)f.dwDropped, (unsigned long)f.dwFileSize);
    }
    return code == CAP_EVENT_LIMIT || code == CAP_EVENT_ENDED ? 0 : 1;
}

// Whether the user asked the capture to end: Ctrl-C, SIGTERM, `q`, or the
// --duration run out.
bool asked_to_end(const options& o, uint32_t start, terminal_keys& keys, uint32_t wait_ms)
{
    if (keys.active() ? keys.next(wait_ms) == play_key::quit : (tool_os::sleep_ms(wait_ms), false))
        return true;
    if (interrupted())
        return true;
    return o.duration_s != 0 && tool_os::tick_ms() - start >= o.duration_s * 1000u;
}

// Until the capture ends by itself or the user ends it through EndCapture,
// which finishes the current file.
void watch(uint16_t caller, const options& o, uint32_t start, progress_line& line)
{
    terminal_keys keys;
    while (end_code.load() == 0) {
        print_progress(caller, start, line);
        if (!asked_to_end(o, start, keys, 250))
            continue;
        if (!zkAVICap_EndCapture(caller) && end_code.load() == 0)
            fail_with_last_error("capture", "ending the capture");
        // The end's event follows EndCapture from the delivery thread.
        for (int i = 0; i < 100 && end_code.load() == 0; ++i)
            tool_os::sleep_ms(50);
        uint32_t none = 0;
        end_code.compare_exchange_strong(none, CAP_EVENT_ENDED);
    }
}

int capture(const options& o)
{
    const uint16_t caller = zkAVICap_Init(0, 0);
    if (caller == 0)
        return fail_init("capture");
    if (!zkAVICap_Open(caller))
        return fail_with_last_error("capture", "opening the encoder");
    for (const auto& [dir, reserve] : o.dirs) {
        if (!zkAVICap_AddCapturePath(caller, dir.c_str(), reserve))
            return fail_with_last_error("capture", dir.c_str());
    }
    if (!zkAVICap_SetCapProperties(caller, &o.props))
        return fail_with_last_error("capture", "the capture properties");
    if (!zkAVICap_Prepare(caller))
        return fail_with_last_error("capture", "preparing");
    zkAVICap_SetCallback(caller, on_event, 0);
    if (!zkAVICap_StartCapture(caller))
        return fail_with_last_error("capture", "starting");
    const uint32_t start = tool_os::tick_ms();
    progress_line line(stderr, tool_os::stdout_is_terminal());
    watch(caller, o, start, line);
    line.clear();
    const int code = print_result(caller);
    zkAVICap_Close(caller);
    zkAVICap_GoodBye(caller);
    return code;
}

} // namespace

int cmd_capture(int argc, char** argv)
{
    catch_interrupts();
    options o;
    if (!parse(argc, argv, o))
        return 1;
    if (!o.speed.empty() && !set_board_speed("capture", o.speed))
        return 1;
    return capture(o);
}
