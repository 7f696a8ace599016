// A host as one is built, against the shared library alone: it loops the
// transport calls hosts race each other with (Pause/Play, Pause/Stop,
// Play/Pause at the end of the list, SetPosition while paused), with random
// delays between them, over the simulated board. Every call must return 1
// or leave a report of the kind that call gives; at the end nothing is held
// on the board. Prints its figures; the exit code is the number of the
// first check that failed, 0 when all held.
//
// transport_host SPEED ITERATIONS MAX_DELAY_MS SEED CLIP...
#include "board/sim/kdxsim.h"
#include "vadiru.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <thread>

namespace {

uint16_t me = 0;
std::mt19937 rng;
uint32_t max_delay_ms = 0;
uint32_t total_frames = 0;

struct figures {
    uint32_t calls = 0;
    uint32_t ones = 0;
    uint32_t reports = 0;
    uint32_t unexpected = 0;
} seen;

std::atomic<uint32_t> progress{0};

void delay()
{
    if (max_delay_ms != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % (max_delay_ms + 1)));
}

// A result of 1, or 0 with one of the reports the call may give.
void check(const char* name, uint32_t result, std::initializer_list<uint32_t> may)
{
    ++seen.calls;
    progress.fetch_add(1);
    if (result == 1) {
        ++seen.ones;
        return;
    }
    ErrorInfoEx e = {};
    zkAVIPlay_GetErrorEx(me, &e);
    ++seen.reports;
    for (uint32_t loc : may) {
        if (loc == e.dwLocation)
            return;
    }
    ++seen.unexpected;
    std::fprintf(stderr, "transport_host: %s returned %u, report %u/%u\n", name, result, e.dwLocation, e.dwError);
}

// Play refused as playing; Pause and Stop refused as not playing, or at the
// end of the list, or their bound ran out; SetPosition on a list it stops.
void play() { check("Play", zkAVIPlay_Play(me), {133}); }
void pause() { check("Pause", zkAVIPlay_Pause(me), {138, 383}); }
void stop() { check("Stop", zkAVIPlay_Stop(me), {135, 382}); }
void set_position()
{
    const PlayPos pos = {0, POS_UNIT_FRAMES, static_cast<uint32_t>(rng() % total_frames)};
    check("SetPosition", zkAVIPlay_SetPosition(me, &pos, 0), {});
}

void pause_play() { play(); delay(); pause(); delay(); play(); }
void pause_stop() { play(); delay(); pause(); delay(); stop(); }
void pause_at_the_end()
{
    play();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (zkAVIPlay_StillPlaying() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    delay();
    pause();
    play();
}
void position_paused() { play(); delay(); pause(); set_position(); delay(); play(); }

void (*const scenarios[])() = {pause_play, pause_stop, pause_at_the_end, position_paused};

// A call that never returns is reported before the test's own timeout.
void watch()
{
    std::thread([] {
        for (uint32_t last = progress.load();; last = progress.load()) {
            std::this_thread::sleep_for(std::chrono::seconds(30));
            if (progress.load() == last) {
                std::fprintf(stderr, "transport_host: no call returned for 30 s (%u calls)\n", last);
                std::fflush(stderr);
                std::_Exit(20);
            }
        }
    }).detach();
}

int run(int argc, char** argv)
{
    if (argc < 6)
        return 1;
    if (kdxsim_set("KDXSIM_SPEED", argv[1]) != 1)
        return 2;
    const uint32_t iterations = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    max_delay_ms = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    rng.seed(static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    me = zkAVIPlay_Init(0, 0);
    if (me == 0 || zkAVIPlay_Open(me) != 1)
        return 3;
    for (int i = 5; i < argc; ++i) {
        if (zkAVIPlay_AddFile(me, argv[i], 0) != 1)
            return 4;
    }
    if (zkAVIPlay_Prepare(me) != 1)
        return 5;
    const CacheInfo* info = nullptr;
    if (zkAVIPlay_GetCacheInfo(me, &info) != 1 || info->dwTotalFrames == 0)
        return 6;
    total_frames = info->dwTotalFrames;
    watch();
    for (uint32_t i = 0; i < iterations; ++i) {
        scenarios[rng() % 4]();
        PlayStatus status = {};
        check("GetStatus", zkAVIPlay_GetStatus(me, &status), {});
    }
    // Ended, stopped or paused: stopped either way, then everything given back.
    if (zkAVIPlay_Stop(me) != 1) {
        ErrorInfoEx e = {};
        zkAVIPlay_GetErrorEx(me, &e);
        if (e.dwLocation != 135)
            return 7;
    }
    if (zkAVIPlay_Unprepare(me) != 1)
        return 8;
    kdxsim_held held = {};
    kdxsim_get_held(&held);
    std::printf("transport_host: %u iterations, %u calls, %u returned 1, %u reports, %u unexpected; held %u %u %u %u\n",
                iterations, seen.calls, seen.ones, seen.reports, seen.unexpected, held.decoder_open,
                held.decoder_registrations, held.audio_out_open, held.audio_headers_prepared);
    if (held.decoder_open != 0 || held.decoder_registrations != 0 || held.audio_out_open != 0 ||
        held.audio_headers_prepared != 0)
        return 9;
    if (seen.unexpected != 0)
        return 10;
    if (zkAVIPlay_Close(me) != 1 || zkAVIPlay_GoodBye(me) != 1)
        return 11;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int failed = run(argc, argv);
    if (failed != 0)
        std::fprintf(stderr, "transport_host: check %d failed\n", failed);
    return failed;
}
