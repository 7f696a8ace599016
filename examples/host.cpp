// host: plays the clips named on its command line, then captures 60 frames
// into two directories and prints the result table, all through the RAII
// wrapper of vadiru.hpp.
//
//   c++ -std=c++17 host.cpp $(pkg-config --cflags --libs vadiru) -o host
//   KDXSIM_SPEED=max ./host DIR1 DIR2 CLIP.avi...
#include "vadiru.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// The code that ended a session, handed from the library's event threads to
// main. Shared, so that a late event finds it alive.
class ending {
public:
    void set(uint32_t code)
    {
        std::lock_guard<std::mutex> hold(lock_);
        code_ = code;
        changed_.notify_all();
    }
    // 0 when nothing ended it within the wait.
    uint32_t wait(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait_for(hold, limit, [this] { return code_ != 0; });
        return code_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    uint32_t code_ = 0;
};

int play(const vadiru::library& lib, int count, char** clips)
{
    auto end = std::make_shared<ending>();
    vadiru::playback session(lib);
    for (int i = 0; i < count; ++i)
        session.add(clips[i]);
    session.on_event([end](uint32_t event) {
        std::printf("play event %u\n", static_cast<unsigned>(event));
        if (event == PLAYEV_LISTEND || event == PLAYEV_ERROR)
            end->set(event);
    });
    session.prepare();
    session.play();
    const uint32_t code = end->wait(std::chrono::seconds(60));
    const PlayStatus s = session.status();
    std::printf("played %u frames of %u clips, %u dropped\n", static_cast<unsigned>(s.dwPlayedFrames),
                static_cast<unsigned>(s.dwEntries), static_cast<unsigned>(s.dwDropped));
    if (code == PLAYEV_ERROR)
        vadiru::throw_last_error(lib.caller(), "playback");
    return code == PLAYEV_LISTEND ? 0 : 1;
}

CapProperties properties()
{
    CapProperties p{};
    p.cbSize = sizeof p;
    p.dwMaxBytesPerFile = 0x7F800000u;
    p.dwMaxFramesPerFile = 25;
    p.qwMaxBytesTotal = ~uint64_t(0);
    p.dwMaxFramesTotal = 60;
    p.dwAudioBlock = 5;
    p.dwAudioMode = CAP_AUDIO_48000;
    p.wVideoStandard = CAP_STANDARD_PAL;
    p.dwFrameBytes = 32768;
    p.bBothFields = 1;
    return p;
}

int capture(const vadiru::library& lib, const char* dir1, const char* dir2)
{
    auto end = std::make_shared<ending>();
    vadiru::capture session(lib);
    session.add_path(dir1);
    session.add_path(dir2);
    session.properties(properties());
    session.on_event([end](uint32_t code) {
        if (code != CAP_EVENT_FILE_STARTED)
            end->set(code);
    });
    session.prepare();
    session.start();
    uint32_t code = end->wait(std::chrono::seconds(60));
    if (code == 0) {
        session.end();
        code = end->wait(std::chrono::seconds(5));
    }
    std::printf("%-60s %8s %8s %10s\n", "file", "frames", "dropped", "bytes");
    for (const CapFileResult& f : session.result())
        std::printf("%-60s %8u %8u %10u\n", f.szName, static_cast<unsigned>(f.dwFrames),
                    static_cast<unsigned>(f.dwDropped), static_cast<unsigned>(f.dwFileSize));
    return code == CAP_EVENT_LIMIT ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: host DIR1 DIR2 CLIP.avi...\n");
        return 2;
    }
    try {
        vadiru::library lib;
        const int played = play(lib, argc - 3, argv + 3);
        const int captured = capture(lib, argv[1], argv[2]);
        return played != 0 || captured != 0;
    } catch (const vadiru::error& e) {
        std::fprintf(stderr, "host: %s\n", e.what());
        return 1;
    }
}
