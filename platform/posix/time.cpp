#include "platform/hooks.h"
#include "platform/platform.h"

#include <ctime>

namespace plat {

uint32_t tick_count()
{
    uint32_t test_now = 0;
    if (hooks::clock_reading(&test_now))
        return test_now;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms); // wraps after 49.7 days, as GetTickCount does
}

void fine_timer_begin() {}

void fine_timer_end() {}

} // namespace plat
