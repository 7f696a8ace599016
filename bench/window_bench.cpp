// window_bench [DATA_DIR]: what the windows cost the playback. 20 s of PAL
// clips play in real time twice: without windows, and with the video drawn
// into a window and the information window at its fastest speed (100 ms).
// Each run gives the CPU per second played of the threads Play starts (the
// playback thread and the simulated board's stream threads; the windows'
// threads start at Prepare) and of the whole process, and the underruns and dropped
// frames. Needs a display: `make bench` runs it under xvfb-run when DISPLAY
// names none.
//
// The clip is written once into DATA_DIR (default ./bench-data) and kept.
#include "bench/bench_support.h"
#include "board/sim/kdxsim.h"
#include "platform/platform.h"
#include "tools/host_window.h"
#include "vadiru.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr uint32_t clips = 2;

std::atomic<uint32_t> last_event{0};

void VADIRU_CALL on_event(uint32_t code, uint32_t)
{
    if (code == PLAYEV_LISTEND || code == PLAYEV_ERROR)
        last_event = code;
}

// User and system clock ticks of every thread seen so far: a thread that
// ends keeps its last reading.
void sample_ticks(std::map<std::string, uint64_t>& by_thread)
{
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t name_end = text.rfind(')');
        if (name_end == std::string::npos)
            continue;
        std::istringstream fields(text.substr(name_end + 2));
        std::string field;
        uint64_t user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {  // utime and stime are fields 14 and 15
            if (i == 14)
                user = std::stoull(field);
            if (i == 15)
                system = std::stoull(field);
        }
        by_thread[task.path().filename().string()] = user + system;
    }
}

struct run_figures {
    double play_threads_cpu = 0;  // seconds of CPU per second played
    double process_cpu = 0;
    uint32_t video_underruns = 0;
    uint32_t audio_underruns = 0;
    uint32_t dropped = 0;
};

run_figures play(const fs::path& dir, const fs::path& clip, bool windows)
{
    kdxsim_reset();  // counters from zero
    kdxsim_set("KDXSIM_SPEED", "realtime");
    attach(dir, std::string("AllocateOnce=0\nCloseFiles=1\nUnbufferedRead=1\n") +
                    (windows ? "InfoBox=1\nInfoBoxParameter=0 0 5\n" : "InfoBox=0\n"));
    for (uint32_t i = 0; i < clips; ++i)
        add_file(clip);
    void* window = windows ? tool_os::window_open("window_bench", 720, 576) : nullptr;
    if (windows && !window)
        throw std::runtime_error("no display for the windows (run under xvfb-run)");
    PlayProperties props{};
    props.dwSize = sizeof(props);
    check(zkAVIPlay_GetPlayProperties(0, &props) == 1, "GetPlayProperties");
    props.hWnd = window;
    check(zkAVIPlay_SetPlayProperties(0, &props) == 1, "SetPlayProperties");
    zkAVIPlay_SetCallback(0, on_event, 0);
    last_event = 0;
    check(zkAVIPlay_Prepare(0) == 1, "Prepare");
    std::map<std::string, uint64_t> before, during;
    sample_ticks(before);
    const std::clock_t cpu_start = std::clock();
    check(zkAVIPlay_Play(0) == 1, "Play");
    while (last_event == 0) {
        sample_ticks(during);
        if (window)
            tool_os::window_closed(window);
        plat::sleep_ms(50);
    }
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    check(last_event == PLAYEV_LISTEND, "playback");
    PlayStatus status{};
    zkAVIPlay_GetStatus(0, &status);
    zkAVIPlay_Unprepare(0);
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    detach();
    if (window)
        tool_os::window_close(window);

    uint64_t play_ticks = 0;
    uint32_t play_threads = 0;
    for (const auto& [tid, ticks] : during)
        if (!before.count(tid)) {
            play_ticks += ticks;
            ++play_threads;
        }
    std::fprintf(stderr, "  %s windows: Play started %u thread(s)\n", windows ? "with" : "without", play_threads);
    const double played = static_cast<double>(pal_clip_frames) * clips / 25.0;
    run_figures f;
    f.play_threads_cpu = static_cast<double>(play_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / played;
    f.process_cpu = cpu / played;
    f.video_underruns = c.video_underruns;
    f.audio_underruns = c.audio_underruns;
    f.dropped = status.dwDropped;
    return f;
}

std::string percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %% CPU", share * 100.0);
    return text;
}

std::string faults(const run_figures& f)
{
    return std::to_string(f.video_underruns) + "/" + std::to_string(f.audio_underruns) + "/" +
           std::to_string(f.dropped);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("bench-data");
    fs::create_directories(dir);
    try {
        const fs::path clip = ensure_pal_clip(dir);
        std::fprintf(stderr, "windows: %u x %s in real time, without and with the windows\n", clips,
                     clip.filename().string().c_str());
        const run_figures without = play(dir, clip, false);
        const run_figures with = play(dir, clip, true);
        std::printf("windows: 20 s PAL + 48 kHz in real time; with: the video drawn and the information window at 100 ms\n");
        print_row("  threads Play starts (playback): with / without windows", percent(with.play_threads_cpu),
                  percent(without.play_threads_cpu), 0);
        print_row("  whole process: with / without windows", percent(with.process_cpu), percent(without.process_cpu),
                  0);
        print_row("  underruns video/audio, dropped: with / without", faults(with), faults(without), 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
