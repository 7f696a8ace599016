// playback_bench [DATA_DIR [realtime|max]]: how fast a play list of more than 1 GiB plays
// through the simulated board at full speed (KDXSIM_SPEED=max) with
// UnbufferedRead on, timed from Play to the list's end (Prepare apart),
// against reading the same files with `dd iflag=direct` at the engine's
// block size (the disk's limit) and demuxing them with `ffmpeg -c copy -f
// null -` (a peer); at 64 KiB and at 1 MiB blocks. The runs take turns
// round by round and the table gives medians of the ratios. Then one minute
// of PAL clips in real time (alone with `realtime`, left out with `max`): the CPU time and the
// thread wakes per second played, of the library's threads and of the
// simulated board's.
//
// The clips are written once into DATA_DIR (default ./bench-data) and kept.
#include "bench/bench_support.h"
#include "board/sim/kdxsim.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "vadiru.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr uint32_t list_copies = 3; // of the one-hour clip: about 1.1 GiB
constexpr uint32_t rounds = 3;
constexpr uint32_t pal_clips = 6; // one minute

using clock_type = std::chrono::steady_clock;

std::atomic<uint32_t> last_event{0};
std::atomic<int64_t> end_ns{0};

void VADIRU_CALL on_event(uint32_t code, uint32_t)
{
    if (code == PLAYEV_LISTEND || code == PLAYEV_ERROR) {
        end_ns = clock_type::now().time_since_epoch().count();
        last_event = code;
    }
}

struct play_times {
    double prepare = 0;
    double play = 0; // Play to the list's end
};

play_times play_list(const std::vector<fs::path>& clips)
{
    for (const fs::path& clip : clips)
        add_file(clip);
    zkAVIPlay_SetCallback(0, on_event, 0);
    last_event = 0;
    play_times t;
    t.prepare = seconds_of([] { check(zkAVIPlay_Prepare(0) == 1, "Prepare"); });
    const auto start = clock_type::now();
    check(zkAVIPlay_Play(0) == 1, "Play");
    while (last_event == 0)
        plat::sleep_ms(5);
    check(last_event == PLAYEV_LISTEND, "playback");
    t.play = std::chrono::duration<double>(clock_type::duration(end_ns.load()) - start.time_since_epoch()).count();
    zkAVIPlay_Unprepare(0);
    return t;
}

double run_tool(const std::vector<std::string>& argv, uint32_t times)
{
    return seconds_of([&] {
        for (uint32_t i = 0; i < times; ++i) {
            if (plat::process_run(argv) != 0)
                throw std::runtime_error(argv[0] + " failed");
        }
    });
}

void full_speed(const fs::path& dir)
{
    const fs::path clip = ensure_hour_clip(dir);
    const std::vector<fs::path> clips(list_copies, clip);
    const double bytes = static_cast<double>(fs::file_size(clip)) * list_copies;
    kdxsim_set("KDXSIM_SPEED", "max");
    std::vector<double> prepare;
    auto ours = [&](uint32_t block_kb) {
        return [&, block_kb] {
            attach(dir, "AllocateOnce=0\nCloseFiles=1\nUnbufferedRead=1\nDefaultAVIBlockSize=" +
                            std::to_string(block_kb) + "\n");
            const play_times t = play_list(clips);
            detach();
            prepare.push_back(t.prepare);
            return t.play;
        };
    };
    auto dd = [&](uint32_t block_kb) {
        return [&, block_kb] {
            return run_tool({"dd", "if=" + clip.string(), "of=/dev/null", "bs=" + std::to_string(block_kb) + "K",
                             "iflag=direct", "status=none"},
                            list_copies);
        };
    };
    auto ffmpeg = [&] {
        return run_tool({"ffmpeg", "-v", "error", "-i", clip.string(), "-c", "copy", "-f", "null", "-"}, list_copies);
    };
    std::fprintf(stderr, "playback at full speed, %u x %s, %u rounds\n", list_copies, clip.filename().string().c_str(),
                 rounds);
    const auto t = interleaved_rounds(rounds, {ours(64), dd(64), ours(1024), dd(1024), ffmpeg});
    std::printf("playback: %u x the one-hour clip, %.0f MiB, unbuffered, Play to the list's end\n", list_copies,
                bytes / (1 << 20));
    print_rate_row("  max speed, 64 KiB blocks  / dd iflag=direct bs=64K", bytes, t, 0, 1);
    print_rate_row("  max speed, 1 MiB blocks   / dd iflag=direct bs=1M", bytes, t, 2, 3);
    print_rate_row("  max speed, 64 KiB blocks  / ffmpeg -c copy -f null", bytes, t, 0, 4);
    print_row("  Prepare of the list, timed apart", milliseconds(median(prepare)), "", 0);
}

// Context switches of every thread seen so far (Linux; empty elsewhere):
// a thread that ends keeps its last count.
void sample_switches(std::map<std::string, uint64_t>& by_thread)
{
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream in(task.path() / "status");
        uint64_t n = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                n += std::stoull(line.substr(line.find(':') + 1));
        }
        by_thread[task.path().filename().string()] = n;
    }
}

uint64_t total(const std::map<std::string, uint64_t>& by_thread)
{
    uint64_t n = 0;
    for (const auto& [tid, count] : by_thread)
        n += count;
    return n;
}

constexpr uint32_t sample_period_ms = 1000;

void real_time(const fs::path& dir)
{
    const std::vector<fs::path> clips(pal_clips, ensure_pal_clip(dir));
    kdxsim_set("KDXSIM_SPEED", "realtime");
    attach(dir, "AllocateOnce=0\nCloseFiles=1\nUnbufferedRead=1\n");
    for (const fs::path& clip : clips)
        add_file(clip);
    zkAVIPlay_SetCallback(0, on_event, 0);
    last_event = 0;
    check(zkAVIPlay_Prepare(0) == 1, "Prepare");
    std::map<std::string, uint64_t> before, during;
    sample_switches(before);
    kdxsim_thread_use board_before{};
    kdxsim_get_thread_use(&board_before);
    std::clock_t sampling = 0; // the CPU the sampling itself takes
    const std::clock_t cpu_start = std::clock();
    check(zkAVIPlay_Play(0) == 1, "Play");
    while (last_event == 0) {
        const std::clock_t sample_start = std::clock();
        sample_switches(during);
        sampling += std::clock() - sample_start;
        // Seldom: the sampling thread's own wakes count in the process's CPU.
        plat::sleep_ms(sample_period_ms);
    }
    sample_switches(during);
    const double cpu = static_cast<double>(std::clock() - cpu_start - sampling) / CLOCKS_PER_SEC;
    check(last_event == PLAYEV_LISTEND, "playback");
    zkAVIPlay_Unprepare(0);
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    kdxsim_thread_use board_after{};
    kdxsim_get_thread_use(&board_after);
    detach();
    const double played = static_cast<double>(pal_clip_frames) * pal_clips / 25.0;
    // The sampling thread's own switches are left out; the board's stream
    // threads count their steps and their processor time.
    const double wakes = (double(total(during) - total(before)) - played * 1000 / sample_period_ms) / played;
    const double board_wakes = double(board_after.steps - board_before.steps) / played;
    const double board_cpu = double(board_after.cpu_us - board_before.cpu_us) / 1e6;
    char ours[64], peer[64];
    std::snprintf(ours, sizeof ours, "%.3f %% CPU", (cpu - board_cpu) / played * 100.0);
    std::snprintf(peer, sizeof peer, "%.0f wakes/s", wakes - board_wakes);
    print_row("real time, 1 min PAL + 48 kHz: the library, its wakes", ours, peer, 0);
    std::snprintf(ours, sizeof ours, "%.3f %% CPU", board_cpu / played * 100.0);
    std::snprintf(peer, sizeof peer, "%.0f wakes/s", board_wakes);
    print_row("  the simulated board's threads", ours, peer, 0);
    std::snprintf(ours, sizeof ours, "%u video", c.video_underruns);
    std::snprintf(peer, sizeof peer, "%u audio", c.audio_underruns);
    print_row("  underruns in that minute", ours, peer, 0);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("bench-data");
    fs::create_directories(dir);
    try {
        const std::string part = argc > 2 ? argv[2] : "";
        if (part != "realtime")
            full_speed(dir);
        if (part != "max")
            real_time(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "playback_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
