// vadiru play [options] CLIP... | --list FILE: plays clips back to back
// through the board, with a progress line on a terminal, each event as a
// line and a summary at the end.
#include "tools/commands.h"
#include "tools/play_keys.h"
#include "tools/play_list_file.h"
#include "tools/play_window.h"

#include "board/sim/kdxsim.h"
#include "platform/platform.h"
#include "playback/cache_reader.h"
#include "media/play_list.h"
#include "playback/engine_state.h"
#include "vadiru.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* usage = "usage: vadiru play [--trace DIR] [--speed realtime|max|X] [--quiet] [--seek N|Nms] [--keys]\n"
                             "       [--window] [--info]\n"
                             "       CLIP... | --list FILE\n";
constexpr uint32_t update_ms = 100;

struct play_options {
    std::vector<play_clip> clips;
    std::string trace;
    std::string speed;
    bool quiet = false;
    std::optional<PlayPos> seek; // the position before the first Play
    bool keys = false;           // interactive, from the terminal's keys
};

std::mutex events_lock;
std::vector<uint32_t> pending_events;

void VADIRU_CALL on_event(uint32_t code, uint32_t)
{
    std::lock_guard<std::mutex> hold(events_lock);
    pending_events.push_back(code);
}

std::vector<uint32_t> take_events()
{
    std::lock_guard<std::mutex> hold(events_lock);
    std::vector<uint32_t> out;
    out.swap(pending_events);
    return out;
}

const char* event_name(uint32_t code)
{
    switch (code) {
    case PLAYEV_STARTED: return "started";
    case PLAYEV_STOPPED: return "stopped";
    case PLAYEV_PAUSED: return "paused";
    case PLAYEV_RESUMED: return "resumed";
    case PLAYEV_CLIPDONE: return "clip done";
    case PLAYEV_LISTEND: return "list end";
    case PLAYEV_REPOSITIONED: return "repositioned";
    case PLAYEV_ERROR: return "error";
    default: return "unknown";
    }
}

int bad_usage(const char* why)
{
    std::fprintf(stderr, "vadiru play: %s\n%s", why, usage);
    return 1;
}

// 0 when the arguments make a list; else the exit code.
int parse(int argc, char** argv, play_options* o)
{
    std::string list;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if ((a == "--trace" || a == "--speed" || a == "--list" || a == "--seek") && !has_value)
            return bad_usage((a + " needs a value").c_str());
        if (a == "--trace")
            o->trace = argv[++i];
        else if (a == "--speed")
            o->speed = argv[++i];
        else if (a == "--list")
            list = argv[++i];
        else if (a == "--quiet")
            o->quiet = true;
        else if (a == "--keys")
            o->keys = true;
        else if (a == "--seek") {
            PlayPos pos{};
            if (!parse_position(argv[++i], &pos))
                return bad_usage("--seek needs a frame number N or a time Nms");
            o->seek = pos;
        }
        else if (take_window_option(a))
            continue;
        else if (a.starts_with("--"))
            return bad_usage(("unknown option " + a).c_str());
        else
            o->clips.push_back({a, {}, {}, {}, 0});
    }
    if (!list.empty()) {
        if (!o->clips.empty())
            return bad_usage("give clips or --list, not both");
        std::string error;
        if (!read_list_file(list, &o->clips, &error))
            return bad_usage(error.c_str());
    }
    return o->clips.empty() ? bad_usage("no clip to play") : 0;
}

// The simulated board's settings the options name.
int set_board(const play_options& o)
{
    if (!o.trace.empty() && kdxsim_set("KDXSIM_TRACE_DIR", o.trace.c_str()) == 0)
        return bad_usage(kdxsim_last_problem());
    if (!o.speed.empty() && kdxsim_set("KDXSIM_SPEED", o.speed.c_str()) == 0)
        return bad_usage(kdxsim_last_problem());
    return 0;
}

int add_clips(const play_options& o)
{
    for (const play_clip& c : o.clips) {
        PlayPos start = c.start.value_or(PlayPos{}), end = c.end.value_or(PlayPos{});
        if (zkAVIPlay_AddFileEx(1, c.path.c_str(), c.wav.empty() ? nullptr : c.wav.c_str(), c.flags,
                                c.start ? &start : nullptr, c.end ? &end : nullptr) != 1)
            return fail_with_last_error("play", c.path.c_str());
    }
    return 0;
}

std::string time_code(uint32_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}

void progress(uint32_t clips)
{
    PlayStatus s{};
    zkAVIPlay_GetStatus(1, &s);
    PlayPos pos{0, 0, 0};
    zkAVIPlay_GetPosition(1, &pos);
    const uint32_t fill = dwAviCacheSize ? static_cast<uint32_t>(uint64_t{dwAviCacheFill.load()} * 100 / dwAviCacheSize) : 0;
    std::printf("\rclip %u/%u  frame %u  %s  dropped %u  cache %3u%%   ", s.dwClip + 1, clips, s.dwPlayedFrames,
                time_code(pos.dwValue).c_str(), s.dwDropped, fill);
    std::fflush(stdout);
}

// Prints the events; the last one that ends playback, or 0.
uint32_t print_events(bool terminal, bool quiet)
{
    uint32_t ending = 0;
    for (const uint32_t code : take_events()) {
        if (!quiet)
            std::printf("%sevent %lu: %s\n", terminal ? "\r\033[K" : "", static_cast<unsigned long>(code), event_name(code));
        if (code == PLAYEV_LISTEND || code == PLAYEV_ERROR || code == PLAYEV_STOPPED)
            ending = code;
    }
    return ending;
}

uint32_t watch(const play_options& o)
{
    const bool terminal = plat::stdout_is_terminal() && !o.quiet;
    uint32_t ending = 0;
    while ((ending = print_events(terminal, o.quiet)) == 0) {
        stop_when_window_closed();
        if (terminal)
            progress(static_cast<uint32_t>(o.clips.size()));
        plat::sleep_ms(update_ms);
    }
    if (terminal)
        std::printf("\r\033[K");
    return ending;
}

uint32_t watch_interactive(const play_options& o)
{
    const bool terminal = plat::stdout_is_terminal() && !o.quiet;
    const auto clips = static_cast<uint32_t>(o.clips.size());
    const uint32_t ending = watch_keys({[&] { return print_events(terminal, o.quiet); },
                                        [&] {
                                            if (terminal)
                                                progress(clips);
                                        }});
    if (terminal)
        std::printf("\r\033[K");
    return ending;
}

void summary(uint32_t started_ms, const play_options& o)
{
    PlayStatus s{};
    zkAVIPlay_GetStatus(1, &s);
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    const double rate = bAudio ? playList[0].file.wfx.nAvgBytesPerSec : 0;
    std::printf("%zu clip%s: %lu frames shown, %lu dropped, %lu video and %lu audio underruns, %.2f s of audio, %.2f s taken\n",
                o.clips.size(), o.clips.size() == 1 ? "" : "s", static_cast<unsigned long>(s.dwPlayedFrames),
                static_cast<unsigned long>(s.dwDropped), static_cast<unsigned long>(c.video_underruns),
                static_cast<unsigned long>(c.audio_underruns), rate > 0 ? static_cast<double>(c.audio_bytes_played) / rate : 0.0,
                (plat::tick_count() - started_ms) / 1000.0);
}

int play(const play_options& o)
{
    if (zkAVIPlay_Init(0, 0) == 0 || zkAVIPlay_Open(1) != 1)
        return fail_with_last_error("play", "the board");
    zkAVIPlay_SetCallback(1, on_event, 0);
    if (const int code = add_clips(o))
        return code;
    if (!open_play_window())
        return 1;
    const uint32_t started = plat::tick_count();
    if (zkAVIPlay_Prepare(1) != 1)
        return fail_with_last_error("play", "prepare");
    if (o.seek && zkAVIPlay_SetPosition(1, &*o.seek, 0) != 1)
        return fail_with_last_error("play", "--seek");
    if (zkAVIPlay_Play(1) != 1)
        return fail_with_last_error("play", "play");
    const uint32_t ending = o.keys ? watch_interactive(o) : watch(o);
    summary(started, o);
    if (ending == PLAYEV_ERROR)
        return fail_with_last_error("play", "playback");
    zkAVIPlay_Unprepare(1);
    close_play_window();
    zkAVIPlay_Close(1);
    zkAVIPlay_GoodBye(1);
    return 0;
}

} // namespace

int cmd_play(int argc, char** argv)
{
    play_options o;
    if (const int code = parse(argc, argv, &o))
        return code;
    if (const int code = set_board(o))
        return code;
    return play(o);
}
