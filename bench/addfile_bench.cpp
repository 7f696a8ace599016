// addfile_bench [DATA_DIR]: how long zkAVIPlay_AddFile takes for a one-hour
// clip (90000 frames at 25 fps, one audio chunk per frame), against
// `ffprobe -v error -count_packets -show_streams` on the same file. Prints
// both times (medians, warm file cache) and their ratio.
//
// The clip is written once into DATA_DIR (default ./bench-data) and kept for
// later runs: 32x24 frames, 22050 Hz audio, about 400 MB.
#include "bench/bench_support.h"
#include "media/play_list.h"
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
    std::printf("clip: %s, %.0f MB, %u frames\n", clip.string().c_str(), fs::file_size(clip) / 1e6, hour_frames);
    // The first of each warms the file cache and checks the counts.
    add_hour(clip);
    run_ffprobe(clip, report);
    if (!ffprobe_counted(report, hour_frames, 2))
        throw std::runtime_error("ffprobe did not count " + std::to_string(hour_frames) + " packets in both streams");
    std::vector<double> ours, theirs;
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(seconds_of([&] { add_hour(clip); }));
        theirs.push_back(seconds_of([&] { run_ffprobe(clip, report); }));
    }
    const double a = median(ours), f = median(theirs);
    std::printf("AddFile: %8.1f ms (median of %d)\n", a * 1e3, rounds);
    std::printf("ffprobe: %8.1f ms (median of %d)\n", f * 1e3, rounds);
    std::printf("ratio:   %8.3f (AddFile / ffprobe)\n", a / f);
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
