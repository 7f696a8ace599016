#include "playback/thread_wake.h"

#include "platform/platform.h"

#include <atomic>

namespace {

// Auto-reset; made once, never closed: a thread the host gave up on, or a
// read completing late, may still set it.
std::atomic<plat::event*> wake{nullptr};

} // namespace

bool WakeReady()
{
    if (wake.load() == nullptr)
        wake.store(plat::event_create(false, false));
    return wake.load() != nullptr;
}

void WakePlaybackThread()
{
    if (plat::event* e = wake.load())
        plat::event_set(e);
}

void WaitForWake(uint32_t ms)
{
    if (plat::event* e = wake.load())
        plat::event_wait(e, ms);
    else
        plat::sleep_ms(ms);
}
