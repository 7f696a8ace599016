#include "platform/deadline.h"

#include "platform/hooks.h"
#include "platform/platform.h"

#include <atomic>

namespace plat {
namespace {

// Any thread begins and ends its waits; a test reads the count.
std::atomic<uint32_t> g_test_clock_waiters{0};

} // namespace

deadline::deadline(uint32_t timeout_ms) : timeout_ms_(timeout_ms), start_(tick_count())
{
    uint32_t now = 0;
    on_test_clock_ = timeout_ms != 0 && timeout_ms != wait_forever && hooks::clock_reading(&now);
    if (on_test_clock_)
        ++g_test_clock_waiters;
}

deadline::~deadline()
{
    if (on_test_clock_)
        --g_test_clock_waiters;
}

// Elapsed time by unsigned difference, so the wrap of the 32-bit clock does
// not matter.
uint32_t deadline::slice() const
{
    if (timeout_ms_ == wait_forever)
        return wait_forever;
    const uint32_t elapsed = tick_count() - start_;
    if (elapsed >= timeout_ms_)
        return 0;
    return on_test_clock_ ? 1 : timeout_ms_ - elapsed;
}

namespace hooks {

uint32_t clock_waiters()
{
    return g_test_clock_waiters;
}

} // namespace hooks
} // namespace plat
