#include "frame/timeouts.h"

#include <array>
#include <atomic>

namespace {

// Read by every thread that waits; written only by tests, perhaps while the
// library's threads run.
std::array<std::atomic<uint32_t>, static_cast<size_t>(timeout::count)> g_timeouts{
    30000, 5000, 5000, 2000, 5000, 2000, 5000,
    2000, 100, 50, 150, 80, 1490, 30000,
    10000, 5000, 10000, 5000};

} // namespace

uint32_t timeout_ms(timeout which)
{
    return g_timeouts[static_cast<size_t>(which)].load(std::memory_order_relaxed);
}

void set_timeout(timeout which, uint32_t ms)
{
    g_timeouts[static_cast<size_t>(which)].store(ms, std::memory_order_relaxed);
}
