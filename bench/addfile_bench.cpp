// addfile_bench [DATA_DIR]: how long zkAVIPlay_AddFile takes for a one-hour
// clip (90000 frames at 25 fps, one audio chunk per frame), against
// `ffprobe -v error -count_packets -show_streams` on the same file. Prints
// both times (medians, warm file cache) and their ratio.
//
// The clip is written once into DATA_DIR (default ./bench-data) and kept for
// later runs: 32x24 frames, 22050 Hz audio, about 400 MB.
#include "bench/bench_support.h"
#include "media/play_list.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "vadiru.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr int rounds = 5;

void add_hour(const fs::path& clip)
{
    add_file(clip);
    const FileDesc& d = playList[dwFileCount - 1].file;
    if (d.video.dwIdxItems != hour_frames || d.audio.dwIdxItems != hour_frames)
        throw std::runtime_error("AddFile counted " + std::to_string(d.video.dwIdxItems) + " frames and " +
                                 std::to_string(d.audio.dwIdxItems) + " audio chunks");
}

void measure(const fs::path& dir)
{
    const fs::path clip = ensure_hour_clip(dir);
    const fs::path report = dir / "ffprobe.txt";
    // The first of each warms the file cache and checks the counts.
    add_hour(clip);
    run_ffprobe(clip, report);
    if (!ffprobe_counted(report, hour_frames, 2))
        throw std::runtime_error("ffprobe did not count " + std::to_string(hour_frames) + " packets in both streams");
    const auto t = interleaved_rounds(rounds, {[&] { return seconds_of([&] { add_hour(clip); }); },
                                               [&] { return seconds_of([&] { run_ffprobe(clip, report); }); }});
    print_row("AddFile of the one-hour clip (90000 frames) / ffprobe", milliseconds(median(t[0])),
              milliseconds(median(t[1])), median_ratio(t, 0, 1));
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("bench-data");
    try {
        fs::create_directories(dir);
        attach(dir);
        measure(dir);
        detach();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "addfile_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
