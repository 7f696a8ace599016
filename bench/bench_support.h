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
constexpr uint32_t pal_clip_frames = 250;
// Ten seconds of interlaced PAL with 48 kHz sound.
fs::path ensure_pal_clip(const fs::path& dir);

double seconds_of(const std::function<void()>& run);
double median(std::vector<double> v);

// Runs every runner once per round, in turn, so that a shared machine's
// drift falls on all of them alike; the seconds of runner i in round r are
// times[i][r].
std::vector<std::vector<double>> interleaved_rounds(uint32_t rounds,
                                                    const std::vector<std::function<double()>>& runners);
// The median over the rounds of peer's time divided by ours: our speed in
// units of the peer's on the same bytes (above 1: faster).
double median_ratio(const std::vector<std::vector<double>>& times, size_t ours, size_t peer);

// One row of the table `make bench` prints (the Makefile prints its header):
// what was measured, our figure, the peer's, and the median ratio (0: none).
void print_row(const std::string& what, const std::string& ours, const std::string& peer, double ratio);
// A row of rates: bytes in the median seconds of runner ours and of peer,
// and their median ratio.
void print_rate_row(const std::string& what, double bytes, const std::vector<std::vector<double>>& times, size_t ours,
                    size_t peer);
// "%.1f MiB/s" of bytes in seconds, and the like.
std::string mib_per_s(double bytes, double seconds);
std::string milliseconds(double seconds);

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
