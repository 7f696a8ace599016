// A host of the tests' own over libvaDiruHooked (the library with the test
// seams of hooked_seams.cpp), loaded by name: it plays a clip larger than the
// AVI cache, stalls the playback thread's next read, lets Stop give up on the
// thread after its shortened bound, and then leaves:
//   unload: unloads the library, lets the read return and waits for the
//           thread, which releases what it held, and returns from main;
//   exit:   returns from main while the read is still stalled;
//   events: plays the clip to its end with a callback and returns from main
//           while the last event deliveries may still run.
// Nothing may be freed under the thread: a sanitizer report or a crash fails.
// The exit code is the number of the first check that failed, 0 when all held.
//
//   unload_host LIBRARY CLIP unload|exit|events
#include "platform/harness.h"
#include "vadiru.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

struct Library {
    decltype(&zkAVIPlay_Init) Init = nullptr;
    decltype(&zkAVIPlay_Open) Open = nullptr;
    decltype(&zkAVIPlay_AddFile) AddFile = nullptr;
    decltype(&zkAVIPlay_Prepare) Prepare = nullptr;
    decltype(&zkAVIPlay_Play) Play = nullptr;
    decltype(&zkAVIPlay_Stop) Stop = nullptr;
    decltype(&zkAVIPlay_GetErrorEx) GetErrorEx = nullptr;
    decltype(&zkAVIPlay_SetCallback) SetCallback = nullptr;
    void(VADIRU_CALL* StallRead)(uint32_t) = nullptr;
    void(VADIRU_CALL* ReleaseReads)() = nullptr;
    uint32_t(VADIRU_CALL* StalledReads)() = nullptr;
    void(VADIRU_CALL* StopBound)(uint32_t) = nullptr;
    uint32_t(VADIRU_CALL* PlaybackAlive)() = nullptr;
};

template <typename F>
bool find(void* library, const char* name, F& out)
{
    out = reinterpret_cast<F>(plat::library_function(library, name));
    if (out == nullptr)
        std::fprintf(stderr, "unload_host: no %s\n", name);
    return out != nullptr;
}

bool find_all(void* library, Library& l)
{
    return find(library, "zkAVIPlay_Init", l.Init) && find(library, "zkAVIPlay_Open", l.Open) &&
           find(library, "zkAVIPlay_AddFile", l.AddFile) && find(library, "zkAVIPlay_Prepare", l.Prepare) &&
           find(library, "zkAVIPlay_Play", l.Play) && find(library, "zkAVIPlay_Stop", l.Stop) &&
           find(library, "zkAVIPlay_GetErrorEx", l.GetErrorEx) &&
           find(library, "zkAVIPlay_SetCallback", l.SetCallback) &&
           find(library, "vadiru_seam_stall_read", l.StallRead) &&
           find(library, "vadiru_seam_release_reads", l.ReleaseReads) &&
           find(library, "vadiru_seam_stalled_reads", l.StalledReads) &&
           find(library, "vadiru_seam_stop_bound", l.StopBound) &&
           find(library, "vadiru_seam_playback_alive", l.PlaybackAlive);
}

// Polls for at most 20 s.
template <typename Ready>
bool wait_for(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::atomic<uint32_t> list_ends{0};

void VADIRU_CALL count_list_end(uint32_t event, uint32_t)
{
    if (event == PLAYEV_LISTEND)
        ++list_ends;
}

// Plays the list to its end, with a callback, and returns at once: the
// last deliveries may still be on their way.
int play_to_end(const Library& l, uint16_t me)
{
    if (l.SetCallback(me, count_list_end, 0) != 1 || l.Play(me) != 1)
        return 6;
    return wait_for([] { return list_ends.load() == 1; }) ? 0 : 7;
}

int run(const char* library_name, const char* clip, const std::string& mode)
{
    void* library = plat::library_load(library_name);
    Library l;
    if (library == nullptr || !find_all(library, l))
        return 1;
    l.StopBound(50);
    const uint16_t me = l.Init(0, 0);
    if (me == 0 || l.Open(me) != 1 || l.AddFile(me, clip, 0) != 1 || l.Prepare(me) != 1)
        return 2;
    if (mode == "events")
        return play_to_end(l, me);
    if (l.Play(me) != 1)
        return 2;
    l.StallRead(1);
    if (!wait_for([&] { return l.StalledReads() == 1; }))
        return 3;
    ErrorInfoEx info{};
    if (l.Stop(me) != 0 || l.GetErrorEx(me, &info) != 1 || info.dwLocation != 382)
        return 4;
    if (mode == "exit")
        return 0;
    plat::library_unload(library);
    // The library stays loaded for the thread: its seams still answer.
    l.ReleaseReads();
    return wait_for([&] { return l.PlaybackAlive() == 0; }) ? 0 : 5;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 9;
    const int failed = run(argv[1], argv[2], argv[3]);
    if (failed != 0)
        std::fprintf(stderr, "unload_host: check %d failed\n", failed);
    return failed;
}
