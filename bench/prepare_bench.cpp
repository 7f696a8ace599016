// prepare_bench [DATA_DIR]: how long zkAVIPlay_Prepare and zkAVIPlay_Unprepare
// take together, for a list of 999 one-second clips and for one one-hour
// clip, with UnbufferedRead off and on, against `ffprobe -count_packets` on
// the same files (every clip of the list probed in turn). Prints the times
// (medians, warm file cache) and their ratios.
//
// The clips are written once into DATA_DIR (default ./bench-data) and kept:
// the one-hour clip is the one of addfile_bench.
#include "bench/bench_support.h"
#include "vadiru.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr int rounds = 3;
constexpr uint32_t list_clips = 999;

struct clip_list {
    const char* name;
    std::vector<fs::path> clips;
    uint32_t frames; // of each clip
};

double prepare_and_unprepare(const clip_list& list)
{
    for (const fs::path& clip : list.clips)
        add_file(clip);
    return seconds_of([] {
        if (zkAVIPlay_Prepare(0) != 1 || zkAVIPlay_Unprepare(0) != 1) {
            ErrorInfoEx e{};
            zkAVIPlay_GetErrorEx(0, &e);
            throw std::runtime_error("Prepare or Unprepare failed: location " + std::to_string(e.dwLocation) +
                                     ", error " + std::to_string(e.dwError));
        }
    });
}

double ours(const fs::path& dir, const clip_list& list, uint32_t unbuffered)
{
    attach(dir, "AllocateOnce=0\nCloseFiles=1\nUnbufferedRead=" + std::to_string(unbuffered) + "\n");
    prepare_and_unprepare(list); // warms the file cache
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(prepare_and_unprepare(list));
    detach();
    return median(times);
}

double theirs(const fs::path& dir, const clip_list& list)
{
    const fs::path report = dir / "ffprobe.txt";
    run_ffprobe(list.clips[0], report);
    if (!ffprobe_counted(report, list.frames, 2))
        throw std::runtime_error(std::string("ffprobe miscounted the packets of ") + list.name);
    // A process per clip: one round of a long list takes minutes already.
    const int probe_rounds = list.clips.size() > 1 ? 1 : rounds;
    std::vector<double> times;
    for (int i = 0; i < probe_rounds; ++i) {
        times.push_back(seconds_of([&] {
            for (const fs::path& clip : list.clips)
                run_ffprobe(clip, report);
        }));
    }
    return median(times);
}

void measure(const fs::path& dir, const clip_list& list)
{
    const double off = ours(dir, list, 0);
    const double on = ours(dir, list, 1);
    const double probe = theirs(dir, list);
    print_row(std::string("Prepare+Unprepare, ") + list.name + " / ffprobe", milliseconds(off),
              milliseconds(probe), probe / off);
    print_row("  the same with UnbufferedRead=1", milliseconds(on), milliseconds(probe), probe / on);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("bench-data");
    try {
        fs::create_directories(dir);
        measure(dir, {"999 one-second clips", ensure_second_clips(dir, list_clips), second_frames});
        measure(dir, {"one one-hour clip", {ensure_hour_clip(dir)}, hour_frames});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "prepare_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
