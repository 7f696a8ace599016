// capture_bench [DIR]: how fast capture writes, against the disk's own
// limit, unbuffered, into DIR (default ./bench-data):
//   - the AVI writer fed with 200 KB frames as fast as it takes them, in
//     threaded mode at CapBlockSize 64 KB and 1 MB, and in blocked and
//     direct mode at 64 KB, each against `dd oflag=direct` writing the same
//     bytes in blocks of CapBlockSize;
//   - a whole capture from the simulated encoder at KDXSIM_SPEED=max, PAL
//     full size, frames of about 200 KB served encoded once, against dd on
//     the same bytes.
// The runs take turns round by round; the table gives medians of the ratios.
#include "bench/bench_support.h"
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
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr uint32_t frame_bytes = 200 * 1024;
constexpr uint32_t writer_frames = 2000;
constexpr uint32_t capture_frames = 1500;
constexpr uint32_t rounds = 5;
constexpr uint32_t KB = 1024;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The settings one run is made with.
struct writer_form {
    uint32_t mode;   // CapWriteMode
    uint32_t block;  // CapBlockSize
    uint32_t cache;  // CapCacheSize
};

void apply(const writer_form& f)
{
    settings.CapWriteMode = f.mode;
    settings.CapBlockSize = f.block;
    settings.CapCacheSize = f.cache;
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

// Seconds of writing through the AVI writer alone; the file is removed.
double writer_run(uint16_t caller, const fs::path& dir, uint64_t* bytes)
{
    if (!prepare(caller, dir, writer_frames))
        throw std::runtime_error("capture preparation failed");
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
    if (!ok)
        throw std::runtime_error("the writer failed");
    return elapsed;
}

// Seconds of a whole capture from the simulated encoder.
double capture_run(uint16_t caller, const fs::path& dir, uint64_t* bytes, uint32_t* dropped)
{
    if (!prepare(caller, dir, capture_frames))
        throw std::runtime_error("capture preparation failed");
    const auto start = clock_type::now();
    if (!zkAVICap_StartCapture(caller))
        throw std::runtime_error("StartCapture failed");
    while (g_pCapture->bThreadRunning.load())
        plat::sleep_ms(5);
    const double elapsed = seconds_since(start);
    CapResult* r = nullptr;
    zkAVICap_GetCaptureResult(caller, &r);
    *bytes = g_pCapture->qwBytesTotal.load();
    *dropped = r && r->dwFiles ? r->pFiles[0].dwDropped : 0;
    const std::string name = r && r->dwFiles ? r->pFiles[0].szName : "";
    zkAVICap_Close(caller);
    fs::remove(name);
    return elapsed;
}

// Seconds dd takes to write bytes (rounded down to whole blocks) directly.
double dd_run(const fs::path& dir, uint64_t bytes, uint32_t block)
{
    const fs::path out = dir / "dd.bin";
    const std::string command = "dd if=/dev/zero of='" + out.string() + "' bs=" + std::to_string(block) +
                                " count=" + std::to_string(bytes / block) + " oflag=direct status=none";
    const auto start = clock_type::now();
    const int status = std::system(command.c_str());
    const double elapsed = seconds_since(start);
    fs::remove(out);
    if (status != 0)
        throw std::runtime_error("dd failed");
    return elapsed;
}

void run_all(uint16_t caller, const fs::path& dir)
{
    const writer_form threaded64{3, 64 * KB, 1024 * KB}, threaded1m{3, 1024 * KB, 8192 * KB};
    const writer_form blocked64{2, 64 * KB, 1024 * KB}, direct64{1, 64 * KB, 1024 * KB};
    uint64_t writer_bytes = 0, capture_bytes = 0;
    uint32_t dropped = 0;
    auto writer = [&](writer_form f) {
        return [&, f] {
            apply(f);
            return writer_run(caller, dir, &writer_bytes);
        };
    };
    auto dd = [&](const uint64_t& bytes, uint32_t block) { return [&, block] { return dd_run(dir, bytes, block); }; };
    auto capture = [&] {
        apply(threaded64);
        return capture_run(caller, dir, &capture_bytes, &dropped);
    };
    std::fprintf(stderr, "capture into %s, %u rounds\n", dir.string().c_str(), rounds);
    // The runs before a dd run set the bytes it writes.
    const auto t = interleaved_rounds(rounds, {writer(threaded64), dd(writer_bytes, 64 * KB), writer(threaded1m),
                                               dd(writer_bytes, 1024 * KB), writer(blocked64), writer(direct64),
                                               capture, dd(capture_bytes, 64 * KB)});
    const double w = double(writer_bytes), c = double(capture_bytes);
    std::printf("capture: 200 KB frames, unbuffered, into %s\n", dir.string().c_str());
    print_rate_row("  writer threaded, block 64 KB  / dd oflag=direct bs=64K", w, t, 0, 1);
    print_rate_row("  writer threaded, block 1 MB   / dd oflag=direct bs=1M", w, t, 2, 3);
    print_rate_row("  writer blocked,  block 64 KB  / dd oflag=direct bs=64K", w, t, 4, 1);
    print_rate_row("  writer direct                 / dd oflag=direct bs=64K", w, t, 5, 1);
    char frames[64];
    std::snprintf(frames, sizeof frames, ", %u dropped", dropped);
    print_row("  whole capture, simulator at max, threaded / dd bs=64K", mib_per_s(c, median(t[6])) + frames,
              mib_per_s(c, median(t[7])), median_ratio(t, 6, 7));
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path dir = fs::absolute(argc > 1 ? argv[1] : "bench-data");
    fs::create_directories(dir);
    kdxsim_set("KDXSIM_SPEED", "max");
    // The encoder's frames padded to what the writer is fed.
    kdxsim_set("KDXSIM_FRAME_BYTES", std::to_string(frame_bytes).c_str());
    vadiru_process_attach(nullptr);
    const uint16_t caller = zkAVICap_Init(0, 0);
    if (caller == 0) {
        std::fprintf(stderr, "capture_bench: the board driver could not be initialised\n");
        return 1;
    }
    int status = 0;
    try {
        run_all(caller, dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "capture_bench: %s\n", e.what());
        status = 1;
    }
    zkAVICap_GoodBye(caller);
    vadiru_process_detach();
    return status;
}
