#include "playback/thread_wake.h"

#include "platform/platform.h"

#include <atomic>

namespace {

// Auto-reset; made once, never closed: a thread the host gave up on, or a
// read completing late, may still set it.
std::atomic<plat::event*> wake{nullptr};
// Written by the playback thread, read by the read workers.
std::atomic<bool> reads_awaited{true};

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

// The thread raises the flag and then looks for finished reads; a worker
// publishes its read and then looks at the flag. The fences keep each
// side's store before its load, so one of the two sees the other and no
// read the thread awaits is missed.
void AwaitReads(bool awaited)
{
    reads_awaited.store(awaited, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void WakeForRead()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (reads_awaited.load(std::memory_order_relaxed))
        WakePlaybackThread();
}

void WaitForWake(uint32_t ms)
{
    if (plat::event* e = wake.load())
        plat::event_wait(e, ms);
    else
        plat::sleep_ms(ms);
}
