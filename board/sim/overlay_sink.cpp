#include "board/sim/overlay_sink.h"

#include <mutex>

namespace {

// Its own lock, taken inside the board's lock, never around it.
struct sink_slot {
    std::mutex lock;
    kdxsim_frame_sink sink = nullptr;
    void* context = nullptr;
};

sink_slot& slot()
{
    static sink_slot* const instance = new sink_slot;
    return *instance;
}

} // namespace

extern "C" void kdxsim_set_frame_sink(kdxsim_frame_sink sink, void* context)
{
    sink_slot& s = slot();
    std::lock_guard<std::mutex> hold(s.lock);
    s.sink = sink;
    s.context = context;
}

namespace kdxsim {

bool overlay_sink_set()
{
    sink_slot& s = slot();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.sink != nullptr;
}

void overlay_frame_shown(const std::vector<uint8_t>& bytes, const video_dimension& display)
{
    sink_slot& s = slot();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.sink && !bytes.empty())
        s.sink(s.context, bytes.data(), bytes.size(), display.dwWidth, display.dwHeight);
}

} // namespace kdxsim
