// addfile_bench [DATA_DIR]: how long zkAVIPlay_AddFile takes for a one-hour
// clip (90000 frames at 25 fps, one audio chunk per frame), against
// `ffprobe -v error -count_packets -show_streams` on the same file. Prints
// both times (medians, warm file cache) and their ratio.
//
// The clip is written once into DATA_DIR (default ./bench-data) and kept for
// later runs: 32x24 frames, 22050 Hz audio, about 400 MB.
#include "clipmaker/clip.h"
#include "frame/errors.h"
#include "media/play_list.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "vadiru.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t hour_frames = 90000;
constexpr int rounds = 5;

clipmaker::clip_spec hour_clip(const fs::path& path)
{
    clipmaker::clip_spec clip;
    clip.path = path.string();
    clip.frames = hour_frames;
    clip.width = 32;
    clip.height = 24;
    clip.micro_sec_per_frame = clipmaker::micro_sec_per_frame_25;
    clip.audio_rate = 22050;
    clip.quality = 50;
    return clip;
}

// Written under a temporary name, so that an interrupted run leaves no clip
// that looks complete.
fs::path ensure_clip(const fs::path& dir)
{
    const fs::path path = dir / "hour-25fps-32x24-22050.avi";
    if (fs::exists(path))
        return path;
    std::printf("writing the one-hour clip %s (once) ...\n", path.string().c_str());
    std::fflush(stdout);
    const fs::path part = dir / "hour.avi.part";
    std::string error;
    if (!clipmaker::write_clip(hour_clip(part), &error))
        throw std::runtime_error("clip maker: " + error);
    fs::rename(part, path);
    return path;
}

double seconds_of(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void add_file(const fs::path& clip)
{
    if (zkAVIPlay_AddFile(0, clip.string().c_str(), 0) != 1)
        throw std::runtime_error("AddFile failed: location " + std::to_string(errorInfo.dwLocation) + ", error " +
                                 std::to_string(dwLastError));
    const FileDesc& d = playList[dwFileCount - 1].file;
    if (d.video.dwIdxItems != hour_frames || d.audio.dwIdxItems != hour_frames)
        throw std::runtime_error("AddFile counted " + std::to_string(d.video.dwIdxItems) + " frames and " +
                                 std::to_string(d.audio.dwIdxItems) + " audio chunks");
}

// ffprobe's report goes to a file, so that the terminal costs nothing.
void run_ffprobe(const fs::path& clip, const fs::path& report)
{
    const int code = plat::process_run({"ffprobe", "-v", "error", "-count_packets", "-show_streams", "-o",
                                        report.string(), clip.string()});
    if (code != 0)
        throw std::runtime_error("ffprobe exited with " + std::to_string(code));
}

// Both streams must have every packet counted.
void check_ffprobe_report(const fs::path& report)
{
    std::ifstream in(report);
    int counted = 0;
    for (std::string line; std::getline(in, line);)
        counted += line == "nb_read_packets=" + std::to_string(hour_frames);
    if (counted != 2)
        throw std::runtime_error("ffprobe did not count " + std::to_string(hour_frames) + " packets in both streams");
}

void attach(const fs::path& dir)
{
    fs::create_directories(dir / "profile");
    plat::env_set("VADIRU_PROFILE_DIR", (dir / "profile").string().c_str());
    plat::env_set("VADIRU_SHM_PREFIX", ("vadiru-bench-" + std::to_string(plat::process_id()) + "_").c_str());
    vadiru_process_attach(nullptr);
    if (zkAVIPlay_Init(0, 0) == 0 || zkAVIPlay_Open(0) != 1)
        throw std::runtime_error("Init or Open failed: location " + std::to_string(errorInfo.dwLocation));
}

void detach()
{
    zkAVIPlay_Close(0);
    zkAVIPlay_GoodBye(0);
    vadiru_process_detach();
}

void measure(const fs::path& dir)
{
    const fs::path clip = ensure_clip(dir);
    const fs::path report = dir / "ffprobe.txt";
    std::printf("clip: %s, %.0f MB, %u frames\n", clip.string().c_str(), fs::file_size(clip) / 1e6, hour_frames);
    // The first of each warms the file cache and checks the counts.
    add_file(clip);
    run_ffprobe(clip, report);
    check_ffprobe_report(report);
    std::vector<double> ours, theirs;
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(seconds_of([&] { add_file(clip); }));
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
