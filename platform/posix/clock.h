// Deadlines for the timed waits.
#pragma once

#include <cstdint>
#include <ctime>

namespace plat::posix {

// now on clock + ms.
inline timespec deadline_after(clockid_t clock, uint32_t ms)
{
    timespec at{};
    clock_gettime(clock, &at);
    at.tv_sec += static_cast<time_t>(ms / 1000);
    at.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

} // namespace plat::posix
