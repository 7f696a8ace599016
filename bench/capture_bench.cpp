// capture_bench [DIR]: how fast capture writes, in each write mode, against
// the disk's own limit.
//
// Two runs per write mode, unbuffered, into DIR (default ./bench-data):
//   - the AVI writer fed with 200 KB frames (as fast as it takes them), and
//   - a whole capture from the simulated encoder at KDXSIM_SPEED=max, PAL
//     full size, aiming at 200 KB frames (bound by the simulator's JPEG
//     encoding, so it shows the capture path keeps up with it);
// then `dd oflag=direct` writes the same bytes as the writer run, in blocks
// of CapBlockSize. Prints MB/s and the ratio to dd.
#include "board/sim/kdxsim.h"
#include "capture/capture_session.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "vadiru.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t frame_bytes = 200 * 1024;
constexpr uint32_t writer_frames = 2000;
constexpr uint32_t capture_frames = 150;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

CapProperties bench_properties(uint32_t frames)
{
    CapProperties p{};
    p.cbSize = sizeof p;
    p.dwMaxBytesPerFile = 0x7F800000;
    p.dwMaxFramesPerFile = frames;
    p.qwMaxBytesTotal = ~uint64_t(0);
    p.dwMaxFramesTotal = frames;
    p.dwAudioBlock = 1;
    p.wVideoStandard = CAP_STANDARD_PAL;
    p.dwFrameBytes = frame_bytes;
    p.bBothFields = 1;
    return p;
}

bool prepare(uint16_t caller, const fs::path& dir, uint32_t frames)
{
    const CapProperties p = bench_properties(frames);
    return zkAVICap_Open(caller) && zkAVICap_AddCapturePath(caller, dir.string().c_str(), 0) &&
           zkAVICap_SetCapProperties(caller, &p) && zkAVICap_Prepare(caller);
}

// Bytes written per second through the AVI writer alone; the file is removed.
double writer_run(uint16_t caller, const fs::path& dir, uint64_t* bytes)
{
    if (!prepare(caller, dir, writer_frames))
        return 0;
    CaptureSession& s = *g_pCapture;
    capture_video_desc frame = s.VideoDesc[0];
    for (uint32_t i = 0; i < frame_bytes; ++i)
        frame.pData[i] = uint8_t(i * 13);
    frame.dwBytes = frame_bytes;
    const auto start = clock_type::now();
    bool ok = s.StartCaptureFile();
    for (uint32_t i = 0; ok && i < writer_frames; ++i) {
        ok = s.WriteVideoChunk(&frame);
        ++s.dwFramesFile;
    }
    ok = ok && s.FinishCaptureFile();
    const double elapsed = seconds_since(start);
    *bytes = s.qwBytesFinished;
    const std::string name = s.pFileHead ? s.pFileHead->szName : "";
    zkAVICap_Close(caller);
    fs::remove(name);
    return ok ? double(*bytes) / elapsed : 0;
}

// A whole capture from the simulated encoder; MB/s and the average frame.
double capture_run(uint16_t caller, const fs::path& dir, uint32_t* average_frame)
{
    if (!prepare(caller, dir, capture_frames))
        return 0;
    const auto start = clock_type::now();
    if (!zkAVICap_StartCapture(caller))
        return 0;
    while (g_pCapture->bThreadRunning.load())
        plat::sleep_ms(5);
    const double elapsed = seconds_since(start);
    CapResult* r = nullptr;
    zkAVICap_GetCaptureResult(caller, &r);
    const uint64_t bytes = g_pCapture->qwBytesTotal.load();
    *average_frame = r && r->dwFiles ? r->pFiles[0].dwVideoBytes / (r->pFiles[0].dwFrames ? r->pFiles[0].dwFrames : 1) : 0;
    const std::string name = r && r->dwFiles ? r->pFiles[0].szName : "";
    zkAVICap_Close(caller);
    fs::remove(name);
    return double(bytes) / elapsed;
}

double dd_run(const fs::path& dir, uint64_t bytes)
{
    const fs::path out = dir / "dd.bin";
    const uint64_t blocks = bytes / settings.CapBlockSize;
    const std::string command = "dd if=/dev/zero of='" + out.string() + "' bs=" + std::to_string(settings.CapBlockSize) +
                                " count=" + std::to_string(blocks) + " oflag=direct status=none";
    const auto start = clock_type::now();
    const int status = std::system(command.c_str());
    const double elapsed = seconds_since(start);
    fs::remove(out);
    return status == 0 ? double(blocks * settings.CapBlockSize) / elapsed : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = fs::absolute(argc > 1 ? argv[1] : "bench-data");
    fs::create_directories(dir);
    kdxsim_set("KDXSIM_SPEED", "max");
    vadiru_process_attach(nullptr);
    const uint16_t caller = zkAVICap_Init(0, 0);
    if (caller == 0) {
        std::fprintf(stderr, "capture_bench: the board driver could not be initialised\n");
        return 1;
    }
    const char* names[] = {"", "direct", "blocked", "threaded"};
    double writer[4] = {}, capture[4] = {};
    uint64_t bytes = 0;
    uint32_t average = 0;
    for (uint32_t mode = 1; mode <= 3; ++mode) {
        settings.CapWriteMode = mode;
        writer[mode] = writer_run(caller, dir, &bytes);
        capture[mode] = capture_run(caller, dir, &average);
    }
    const double dd = dd_run(dir, bytes);
    constexpr double MB = 1048576.0;
    std::printf("capture into %s, block %lu KB, cache %lu KB\n", dir.string().c_str(),
                (unsigned long)(settings.CapBlockSize / 1024), (unsigned long)(settings.CapCacheSize / 1024));
    std::printf("dd oflag=direct          %8.1f MB/s (%.0f MB)\n", dd / MB, double(bytes) / MB);
    for (uint32_t mode = 1; mode <= 3; ++mode) {
        std::printf("writer, %-9s 200 KB frames %8.1f MB/s  %.2f of dd\n", names[mode], writer[mode] / MB,
                    dd > 0 ? writer[mode] / dd : 0.0);
        std::printf("capture, %-8s simulator  %8.1f MB/s  (frames of %lu KB on average)\n", names[mode],
                    capture[mode] / MB, (unsigned long)(average / 1024));
    }
    zkAVICap_GoodBye(caller);
    vadiru_process_detach();
    return 0;
}
