// vadiru play [options] CLIP... | --list FILE: plays clips back to back
// through the board, with a progress line on a terminal, each event as a
// line and a summary at the end.
#include "tools/clip_path.h"
#include "tools/board_speed.h"
#include "tools/commands.h"
#include "tools/play_keys.h"
#include "tools/play_list_file.h"
#include "tools/play_window.h"
#include "tools/progress_line.h"
#include "tools/tool_os.h"

#include "kdxsim.h"
#include "vadiru.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* usage = "usage: vadiru play [--trace DIR] [--speed realtime|max|X] [--quiet] [--seek N|Nms] [--keys]\n"
                             "       [--events json] [--window] [--info] CLIP... | --list FILE\n";
constexpr uint32_t update_ms = 100;

struct play_options {
    std::vector<play_clip> clips;
    std::string trace;
    std::string speed;
    bool quiet = false;
    std::optional<PlayPos> seek; // the position before the first Play
    bool keys = false;           // interactive, from the terminal's keys
    bool json_events = false;    // one JSON line per event instead of the event lines
};

// An event as it was delivered: when, and where playback stood then
// (zkAVIPlay_GetStatus answers at once, also in a callback). Clips end in
// order, so "clip done" and "list end" name the clip that ended by counting.
struct play_event {
    uint32_t code;
    uint32_t tick;
    uint32_t clip, frame, dropped; // clip from 1; frames played in the list
};

std::mutex events_lock;
std::vector<play_event> pending_events;
uint32_t clips_done = 0; // under events_lock

void VADIRU_CALL on_event(uint32_t code, uint32_t)
{
    PlayStatus s{};
    zkAVIPlay_GetStatus(1, &s);
    play_event e{code, tool_os::tick_ms(), s.dwClip + 1, s.dwPlayedFrames, s.dwDropped};
    std::lock_guard<std::mutex> hold(events_lock);
    if (code == PLAYEV_CLIPDONE)
        e.clip = ++clips_done;
    else if (code == PLAYEV_LISTEND && clips_done != 0)
        e.clip = clips_done; // the last clip; the engine's own count starts over

    pending_events.push_back(e);
}

std::vector<play_event> take_events()
{
    std::lock_guard<std::mutex> hold(events_lock);
    std::vector<play_event> out;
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
        if ((a == "--trace" || a == "--speed" || a == "--list" || a == "--seek" || a == "--events") && !has_value)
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
        else if (a == "--events") {
            if (std::string(argv[++i]) != "json")
                return bad_usage("--events takes json");
            o->json_events = true;
        }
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
    if (!o.speed.empty() && !set_board_speed("play", o.speed))
        return 1;
    return 0;
}

// Whether the clip plays with sound: its WAV file, or sound in the AVI file
// the board plays, unless the clip is to play without. Unknown when the
// file cannot be examined.
std::optional<bool> has_sound(const play_clip& c)
{
    if ((c.flags & ADDFILE_NO_AUDIO) != 0)
        return false;
    if (!c.wav.empty())
        return true;
    static ClipInfo info{}; // 400 bytes
    if (c.path.size() >= sizeof info.szName) // FileInfo would refuse it, and log the refusal
        return std::nullopt;
    info = {};
    info.dwSize = sizeof info;
    if (zkAVIPlay_FileInfo(c.path.c_str(), &info) != 1)
        return std::nullopt;
    return info.bHasAudio == 1;
}

// The first clip decides whether the list has sound: a first clip without
// it mutes every clip after it.
void warn_if_muted(const std::vector<play_clip>& clips)
{
    if (clips.size() < 2 || has_sound(clips[0]) != false)
        return;
    for (size_t i = 1; i < clips.size(); ++i) {
        if (has_sound(clips[i]) == true) {
            std::fprintf(stderr, "vadiru play: warning: the first clip has no sound, so the whole list plays without "
                                 "sound (clip %zu has sound); put a clip with sound first to hear it\n", i + 1);
            return;
        }
    }
}

int add_clips(const play_options& o)
{
    for (const play_clip& c : o.clips) {
        if (!check_clip_path("play", c.path) || (!c.wav.empty() && !check_clip_path("play", c.wav)))
            return 1;
        PlayPos start = c.start.value_or(PlayPos{}), end = c.end.value_or(PlayPos{});
        if (zkAVIPlay_AddFileEx(1, c.path.c_str(), c.wav.empty() ? nullptr : c.wav.c_str(), c.flags,
                                c.start ? &start : nullptr, c.end ? &end : nullptr) != 1)
            return fail_with_last_error("play", c.path.c_str());
    }
    warn_if_muted(o.clips);
    return 0;
}

std::string time_code(uint32_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}

std::string progress_text(uint32_t clips)
{
    PlayStatus s{};
    zkAVIPlay_GetStatus(1, &s);
    PlayPos pos{0, 0, 0};
    zkAVIPlay_GetPosition(1, &pos);
    VadiruPlayView view{};
    view.dwSize = sizeof view;
    vadiru_GetPlayView(1, &view);
    const uint32_t fill =
        view.dwAviCacheSize ? static_cast<uint32_t>(uint64_t{view.dwAviCacheFill} * 100 / view.dwAviCacheSize) : 0;
    char text[160];
    std::snprintf(text, sizeof text, "clip %u/%u  frame %u  %s  dropped %u  cache %3u%%", s.dwClip + 1, clips,
                  s.dwPlayedFrames, time_code(pos.dwValue).c_str(), s.dwDropped, fill);
    return text;
}

// {"time": ms since Play, "event": name, "code": N, "clip": N (from 1),
//  "frame": frames of the list played, "dropped": N}
void print_json_event(const play_event& e, uint32_t started)
{
    std::printf("{\"time\": %lu, \"event\": \"%s\", \"code\": %lu, \"clip\": %lu, \"frame\": %lu, \"dropped\": %lu}\n",
                static_cast<unsigned long>(e.tick - started), event_name(e.code), static_cast<unsigned long>(e.code),
                static_cast<unsigned long>(e.clip), static_cast<unsigned long>(e.frame),
                static_cast<unsigned long>(e.dropped));
    std::fflush(stdout);
}

// What the watch prints: event lines (or JSON lines) and the progress, which
// is redrawn on a terminal and otherwise a plain line every few seconds.
class play_screen_out {
public:
    play_screen_out(const play_options& o, uint32_t started)
        : o_(o), started_(started), line_(stdout, tool_os::stdout_is_terminal())
    {
    }

    // Prints the events; the last one that ends playback, or 0.
    uint32_t events()
    {
        uint32_t ending = 0;
        for (const play_event& e : take_events()) {
            line_.clear();
            if (o_.json_events)
                print_json_event(e, started_);
            else if (!o_.quiet)
                std::printf("event %lu: %s\n", static_cast<unsigned long>(e.code), event_name(e.code));
            if (e.code == PLAYEV_LISTEND || e.code == PLAYEV_ERROR || e.code == PLAYEV_STOPPED)
                ending = e.code;
        }
        return ending;
    }

    void progress()
    {
        if (!o_.quiet && !o_.json_events)
            line_.update(progress_text(static_cast<uint32_t>(o_.clips.size())));
    }

    void end() { line_.clear(); }

private:
    const play_options& o_;
    uint32_t started_;
    progress_line line_;
};

uint32_t watch(const play_options& o, uint32_t started)
{
    play_screen_out out(o, started);
    uint32_t ending = 0;
    while ((ending = out.events()) == 0) {
        stop_when_window_closed();
        out.progress();
        tool_os::sleep_ms(o.json_events ? update_ms / 5 : update_ms);
    }
    out.end();
    return ending;
}

uint32_t watch_interactive(const play_options& o, uint32_t started)
{
    play_screen_out out(o, started);
    const uint32_t ending = watch_keys({[&] { return out.events(); }, [&] { out.progress(); }});
    out.end();
    return ending;
}

// Counts what the board showed from Play on (not the still of the cue or of
// --seek before it), so that the count holds after --seek and keys too.
// sound_rate: bytes per second of the list's sound, 0 when it plays without.
void summary(uint32_t started_ms, const play_options& o, const kdxsim_counters& at_play, uint32_t sound_rate)
{
    PlayStatus s{};
    zkAVIPlay_GetStatus(1, &s);
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    const uint32_t shown = c.frames_shown - at_play.frames_shown;
    const double rate = sound_rate;
    std::printf("%zu clip%s: %lu frames shown, %lu dropped, %lu video and %lu audio underruns, %.2f s of audio, %.2f s taken\n",
                o.clips.size(), o.clips.size() == 1 ? "" : "s", static_cast<unsigned long>(shown),
                static_cast<unsigned long>(s.dwDropped), static_cast<unsigned long>(c.video_underruns),
                static_cast<unsigned long>(c.audio_underruns), rate > 0 ? static_cast<double>(c.audio_bytes_played) / rate : 0.0,
                (tool_os::tick_ms() - started_ms) / 1000.0);
}

// The watchdog ends playback with no report of its own: say what it saw.
int fail_playback()
{
    ErrorInfoEx info{};
    zkAVIPlay_GetErrorEx(1, &info);
    if (info.dwError != VADIRU_ERR_LOG_LINE)
        return fail_with_last_error("play", "playback");
    std::fprintf(stderr, "vadiru play: playback: the board stopped taking frames: the library's watchdog saw "
                         "none shown for too long and ended playback\n");
    return 1;
}

// Bytes per second of the prepared list's sound.
uint32_t sound_rate()
{
    VadiruPlayView view{};
    view.dwSize = sizeof view;
    return vadiru_GetPlayView(1, &view) == 1 ? view.dwSoundBytesPerSec : 0;
}

int play(const play_options& o)
{
    if (zkAVIPlay_Init(0, 0) == 0)
        return fail_init("play");
    if (zkAVIPlay_Open(1) != 1)
        return fail_with_last_error("play", "the board");
    zkAVIPlay_SetCallback(1, on_event, 0);
    if (const int code = add_clips(o))
        return code;
    if (!open_play_window())
        return 1;
    const uint32_t started = tool_os::tick_ms();
    if (zkAVIPlay_Prepare(1) != 1)
        return fail_with_last_error("play", "prepare");
    if (o.seek && zkAVIPlay_SetPosition(1, &*o.seek, 0) != 1)
        return fail_with_last_error("play", "--seek");
    const uint32_t rate = sound_rate();
    kdxsim_counters at_play{};
    kdxsim_get_counters(&at_play);
    const uint32_t playing = tool_os::tick_ms();
    if (zkAVIPlay_Play(1) != 1)
        return fail_with_last_error("play", "play");
    const uint32_t ending = o.keys ? watch_interactive(o, playing) : watch(o, playing);
    summary(started, o, at_play, rate);
    if (ending == PLAYEV_ERROR)
        return fail_playback();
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
