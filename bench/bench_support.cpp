#include "bench/bench_support.h"

#include "clipmaker/clip.h"
#include "frame/errors.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "vadiru.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace {

clipmaker::clip_spec small_clip(const fs::path& path, uint32_t frames)
{
    clipmaker::clip_spec clip;
    clip.path = path.string();
    clip.frames = frames;
    clip.width = 32;
    clip.height = 24;
    clip.micro_sec_per_frame = clipmaker::micro_sec_per_frame_25;
    clip.audio_rate = 22050;
    clip.quality = 50;
    return clip;
}

// Written under a temporary name, so that an interrupted run leaves no clip
// that looks complete.
void write_clip(const fs::path& path, uint32_t frames)
{
    const fs::path part = path.string() + ".part";
    std::string error;
    if (!clipmaker::write_clip(small_clip(part, frames), &error))
        throw std::runtime_error("clip maker: " + error);
    fs::rename(part, path);
}

std::string last_failure()
{
    const ErrorInfoEx e = ErrorSnapshot();
    return "location " + std::to_string(e.dwLocation) + ", error " + std::to_string(e.dwError);
}

} // namespace

fs::path ensure_hour_clip(const fs::path& dir)
{
    const fs::path path = dir / "hour-25fps-32x24-22050.avi";
    if (!fs::exists(path)) {
        std::fprintf(stderr, "writing the one-hour clip %s (once) ...\n", path.string().c_str());
        write_clip(path, hour_frames);
    }
    return path;
}

// One clip made, the others copies of it.
std::vector<fs::path> ensure_second_clips(const fs::path& dir, uint32_t count)
{
    const fs::path folder = dir / "seconds";
    fs::create_directories(folder);
    std::vector<fs::path> clips;
    for (uint32_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "second-%03u.avi", i);
        clips.push_back(folder / name);
    }
    if (!fs::exists(clips[0]))
        write_clip(clips[0], second_frames);
    for (uint32_t i = 1; i < count; ++i) {
        if (!fs::exists(clips[i]))
            fs::copy_file(clips[0], clips[i]);
    }
    return clips;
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

std::vector<std::vector<double>> interleaved_rounds(uint32_t rounds,
                                                    const std::vector<std::function<double()>>& runners)
{
    std::vector<std::vector<double>> times(runners.size());
    for (uint32_t r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < runners.size(); ++i)
            times[i].push_back(runners[i]());
        std::fprintf(stderr, "  round %u of %u done\n", r + 1, rounds);
    }
    return times;
}

double median_ratio(const std::vector<std::vector<double>>& times, size_t ours, size_t peer)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < times[ours].size(); ++r)
        ratios.push_back(times[peer][r] / times[ours][r]);
    return median(ratios);
}

void print_row(const std::string& what, const std::string& ours, const std::string& peer, double ratio)
{
    if (ratio > 0)
        std::printf("%-57s %-20s %-20s %7.3f\n", what.c_str(), ours.c_str(), peer.c_str(), ratio);
    else
        std::printf("%-57s %-20s %-20s %7s\n", what.c_str(), ours.c_str(), peer.c_str(), "-");
    std::fflush(stdout);
}

void print_rate_row(const std::string& what, double bytes, const std::vector<std::vector<double>>& times, size_t ours,
                    size_t peer)
{
    print_row(what, mib_per_s(bytes, median(times[ours])), mib_per_s(bytes, median(times[peer])),
              median_ratio(times, ours, peer));
}

std::string mib_per_s(double bytes, double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB/s", bytes / (1 << 20) / seconds);
    return text;
}

std::string milliseconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    return text;
}

void run_ffprobe(const fs::path& clip, const fs::path& report)
{
    const int code = plat::process_run({"ffprobe", "-v", "error", "-count_packets", "-show_streams", "-o",
                                        report.string(), clip.string()});
    if (code != 0)
        throw std::runtime_error("ffprobe exited with " + std::to_string(code));
}

bool ffprobe_counted(const fs::path& report, uint32_t packets, int streams)
{
    std::ifstream in(report);
    int counted = 0;
    for (std::string line; std::getline(in, line);)
        counted += line == "nb_read_packets=" + std::to_string(packets);
    return counted == streams;
}

void attach(const fs::path& dir, const std::string& settings)
{
    const fs::path profile = dir / "profile";
    fs::create_directories(profile);
    std::ofstream(profile / "Kadex.ini") << "[vaDiru]\n" << settings;
    plat::env_set("VADIRU_PROFILE_DIR", profile.string().c_str());
    plat::env_set("VADIRU_SHM_PREFIX", ("vadiru-bench-" + std::to_string(plat::process_id()) + "_").c_str());
    vadiru_process_attach(nullptr);
    if (zkAVIPlay_Init(0, 0) == 0 || zkAVIPlay_Open(0) != 1)
        throw std::runtime_error("Init or Open failed: " + last_failure());
}

void detach()
{
    zkAVIPlay_Close(0);
    zkAVIPlay_GoodBye(0);
    vadiru_process_detach();
}

void add_file(const fs::path& clip)
{
    if (zkAVIPlay_AddFile(0, clip.string().c_str(), 0) != 1)
        throw std::runtime_error("AddFile of " + clip.string() + " failed: " + last_failure());
}

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + " failed: " + last_failure());
}

} // namespace bench
