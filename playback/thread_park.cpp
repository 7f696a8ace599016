#include "playback/thread_park.h"

#include "platform/platform.h"
#include "playback/engine_state.h"
#include "playback/thread_wake.h"

#include <atomic>

namespace {

enum : uint32_t { running = 0, asked = 1, parked = 2 };
enum : uint32_t { fate_abandoned = 1, fate_finished = 2 };

// Written by the host (asked, running) and the thread (parked).
std::atomic<uint32_t> park_state{running};
// Bits: fate_abandoned by the host, fate_finished by the thread; whoever
// comes second learns what the other did.
std::atomic<uint32_t> thread_fate{0};
// Made once, never closed: a thread the host gave up on may still set them.
// There is no lock here: the platform's events have their own, taken only
// inside their calls.
plat::event* changed = nullptr; // auto-reset, the thread to the host
plat::event* wake = nullptr;    // manual-reset, the host to the parked thread

} // namespace

bool ParkReady()
{
    if (changed == nullptr)
        changed = plat::event_create(false, false);
    if (wake == nullptr)
        wake = plat::event_create(true, false);
    park_state = running;
    thread_fate = 0;
    return changed != nullptr && wake != nullptr;
}

park_result ParkPlayback(uint32_t timeout_ms)
{
    plat::event_reset(wake);
    park_state = asked;
    WakePlaybackThread();
    const uint32_t start = plat::tick_count();
    for (;;) {
        if (park_state.load() == parked)
            return park_result::parked;
        const uint32_t elapsed = plat::tick_count() - start;
        const bool gone = bThreadAlive.load(std::memory_order_acquire) == 0;
        if (gone || elapsed >= timeout_ms) {
            uint32_t expected = asked;
            if (park_state.compare_exchange_strong(expected, running))
                return gone ? park_result::ended : park_result::timed_out;
            return park_result::parked;
        }
        plat::event_wait(changed, timeout_ms - elapsed);
    }
}

void UnparkPlayback()
{
    park_state = running;
    if (wake != nullptr)
        plat::event_set(wake);
}

bool PlaybackParked()
{
    return park_state.load() == parked;
}

bool AbandonPlayback()
{
    return (thread_fate.fetch_or(fate_abandoned) & fate_finished) == 0;
}

bool PlaybackAbandoned()
{
    return (thread_fate.load() & fate_abandoned) != 0;
}

void PlaybackSafePoint()
{
    uint32_t expected = asked;
    if (!park_state.compare_exchange_strong(expected, parked))
        return;
    plat::event_set(changed);
    while (park_state.load() == parked)
        plat::event_wait(wake, plat::wait_forever);
}

bool PlaybackParkAsked()
{
    return park_state.load() == asked;
}

bool PlaybackFinishing()
{
    return (thread_fate.fetch_or(fate_finished) & fate_abandoned) != 0;
}

void PlaybackGone()
{
    plat::event_set(changed);
}
