// position_bench [DATA_DIR]: how long SetPosition takes to put the still on
// the display, from the call to the frame the board shows, at 50 random
// positions of the one-hour clip: with the clip's pages dropped from the
// system's cache before every call (cold) and with them cached (warm). With
// the board in real time the still waits for the board's next frame time
// (at most 40 ms) as on the card; at full speed the figure is the library's
// own part (the read and the driver calls).
#include "bench/bench_support.h"
#include "board/sim/kdxsim.h"
#include "platform/harness.h"
#include "vadiru.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace bench;
using steady = std::chrono::steady_clock;

namespace {

constexpr int positions = 50;

uint32_t frames_shown()
{
    kdxsim_counters c{};
    kdxsim_get_counters(&c);
    return c.frames_shown;
}

// Milliseconds from the call to the board's showing the still.
double time_to_still(uint32_t frame)
{
    const uint32_t before = frames_shown();
    std::atomic<bool> running{true};
    steady::time_point shown{};
    const steady::time_point start = steady::now();
    std::thread watcher([&] {
        while (running && frames_shown() == before)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        shown = steady::now();
    });
    const PlayPos pos{0, POS_UNIT_FRAMES, frame};
    const uint32_t taken = zkAVIPlay_SetPosition(0, &pos, 0);
    running = false;
    watcher.join();
    check(taken == 1 && frames_shown() != before, "SetPosition");
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

void measure(const fs::path& clip, const std::string& name, bool cold, uint32_t total)
{
    std::mt19937 random(4711);
    std::vector<double> times;
    for (int i = 0; i < positions; ++i) {
        const uint32_t frame = random() % total;
        if (cold && !plat::drop_file_cache(clip.string()))
            throw std::runtime_error("the clip's pages cannot be dropped from the cache");
        times.push_back(time_to_still(frame));
    }
    char largest[32];
    std::snprintf(largest, sizeof largest, "largest %.1f ms", *std::max_element(times.begin(), times.end()));
    print_row("SetPosition to the still, " + name + ", " + std::to_string(positions) + " positions",
              milliseconds(median(times) / 1e3), largest, 0);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("bench-data");
    try {
        const fs::path clip = ensure_hour_clip(dir);
        attach(dir, "NoScrubbingBuffer=0\n");
        kdxsim_set("KDXSIM_SPEED", "realtime");
        add_file(clip);
        check(zkAVIPlay_Prepare(0) == 1, "Prepare");
        const CacheInfo* info = nullptr;
        check(zkAVIPlay_GetCacheInfo(0, &info) == 1 && info != nullptr, "GetCacheInfo");
        // The first positioning ends the prepared list's cue; the others
        // find it stopped.
        time_to_still(0);
        for (const char* speed : {"realtime", "max"}) {
            kdxsim_set("KDXSIM_SPEED", speed);
            const std::string board = std::string(" (board ") + speed + ")";
            measure(clip, "cold" + board, true, info->dwTotalFrames);
            measure(clip, "warm" + board, false, info->dwTotalFrames);
        }
        check(zkAVIPlay_Unprepare(0) == 1, "Unprepare");
        detach();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "position_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
