// playback_bench [DATA_DIR]: how fast a play list of more than 1 GiB plays
// through the simulated board at full speed (KDXSIM_SPEED=max) with
// UnbufferedRead on, against reading the same files with `dd iflag=direct`
// at the engine's block size (the disk's limit) and demuxing them with
// `ffmpeg -c copy -f null -` (a peer). Then one minute of PAL clips in real
// time, and the CPU time the process used per second played.
//
// The clips are written once into DATA_DIR (default ./bench-data) and kept.
#include "bench/bench_support.h"
#include "board/sim/kdxsim.h"
#include "clipmaker/clip.h"
#include "frame/settings.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "vadiru.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr uint32_t list_copies = 3; // of the one-hour clip: about 1.2 GB
constexpr uint32_t pal_clip_frames = 250;
constexpr uint32_t pal_clips = 6; // one minute

std::atomic<uint32_t> last_event{0};

void VADIRU_CALL on_event(uint32_t code, uint32_t)
{
    if (code == PLAYEV_LISTEND || code == PLAYEV_ERROR)
        last_event = code;
}

// Prepare, Play and the wait for the list's end; the seconds it took.
double play_list(const std::vector<fs::path>& clips)
{
    for (const fs::path& clip : clips)
        add_file(clip);
    zkAVIPlay_SetCallback(0, on_event, 0);
    last_event = 0;
    return seconds_of([] {
        check(zkAVIPlay_Prepare(0) == 1, "Prepare");
        check(zkAVIPlay_Play(0) == 1, "Play");
        while (last_event == 0)
            plat::sleep_ms(5);
        check(last_event == PLAYEV_LISTEND, "playback");
        zkAVIPlay_Unprepare(0);
    });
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
    const double frames = static_cast<double>(hour_frames) * list_copies;
    kdxsim_set("KDXSIM_SPEED", "max");
    attach(dir, "AllocateOnce=0\nCloseFiles=1\nUnbufferedRead=1\n");
    const uint32_t block = settings.DefaultAVIBlockSize;
    const double ours = play_list(clips);
    detach();
    const double dd = run_tool({"dd", "if=" + clip.string(), "of=/dev/null", "bs=" + std::to_string(block), "iflag=direct",
                                "status=none"},
                               list_copies);
    const double ffmpeg = run_tool({"ffmpeg", "-v", "error", "-i", clip.string(), "-c", "copy", "-f", "null", "-"}, list_copies);
    const double mib = bytes / (1 << 20);
    std::printf("full speed, %u x %s (%.0f MiB, %.0f frames), UnbufferedRead=1, block %u:\n", list_copies,
                clip.filename().string().c_str(), mib, frames, block);
    std::printf("  vadiru play:       %8.2f s  %9.0f frames/s  %7.1f MiB/s\n", ours, frames / ours, mib / ours);
    std::printf("  dd iflag=direct:   %8.2f s  %29.1f MiB/s  (vadiru at %.4f of it)\n", dd, mib / dd, dd / ours);
    std::printf("  ffmpeg -c copy:    %8.2f s  %9.0f frames/s  %7.1f MiB/s  (vadiru at %.4f of it)\n", ffmpeg,
                frames / ffmpeg, mib / ffmpeg, ffmpeg / ours);
}

fs::path ensure_pal_clip(const fs::path& dir)
{
    const fs::path path = dir / "pal-10s-720x576-48000.avi";
    if (fs::exists(path))
        return path;
    clipmaker::clip_spec recipe;
    recipe.path = path.string();
    recipe.frames = pal_clip_frames;
    recipe.fields = 2;
    std::string error;
    if (!clipmaker::write_clip(recipe, &error))
        throw std::runtime_error(error);
    return path;
}

void real_time(const fs::path& dir)
{
    const std::vector<fs::path> clips(pal_clips, ensure_pal_clip(dir));
    kdxsim_set("KDXSIM_SPEED", "realtime");
    attach(dir, "AllocateOnce=0\nCloseFiles=1\nUnbufferedRead=1\n");
    const std::clock_t cpu_start = std::clock();
    const double wall = play_list(clips);
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    detach();
    const double played = static_cast<double>(pal_clip_frames) * pal_clips / 25.0;
    std::printf("real time, %u x 10 s of PAL 720x576 with 48 kHz sound:\n", pal_clips);
    std::printf("  %.1f s played in %.1f s, %u video and %u audio underruns\n", played, wall, c.video_underruns,
                c.audio_underruns);
    std::printf("  CPU time of the process (the simulated board included): %.3f s, %.3f %% of one core per second played\n",
                cpu, cpu / played * 100.0);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("bench-data");
    fs::create_directories(dir);
    try {
        full_speed(dir);
        real_time(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "playback_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
