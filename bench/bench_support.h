// What the benchmarks share: the clips they time (written once into the data
// folder and kept), timing, ffprobe, and a library attached with settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

constexpr uint32_t hour_frames = 90000;
constexpr uint32_t second_frames = 25;

// The one-hour clip: 25 fps, 32x24, 22050 Hz audio, about 400 MB.
fs::path ensure_hour_clip(const fs::path& dir);
// count one-second clips of the same form, in their own folder.
std::vector<fs::path> ensure_second_clips(const fs::path& dir, uint32_t count);

double seconds_of(const std::function<void()>& run);
double median(std::vector<double> v);

// `ffprobe -v error -count_packets -show_streams` on clip, its report into
// report; throws when it fails.
void run_ffprobe(const fs::path& clip, const fs::path& report);
// Every stream in the report counted packets packets.
bool ffprobe_counted(const fs::path& report, uint32_t packets, int streams);

// Attaches with the Kadex.ini lines given (profile in dir/profile), Init, Open.
void attach(const fs::path& dir, const std::string& settings = {});
void detach();
// AddFile, throwing with the location and error when it fails.
void add_file(const fs::path& clip);
// Throws "what failed" with the last error's location and code unless ok.
void check(bool ok, const char* what);

} // namespace bench
