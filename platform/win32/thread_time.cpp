#include "platform/platform.h"

#include <windows.h>

namespace plat {

namespace {

uint64_t micros(const FILETIME& t)
{
    return ((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 10; // 100 ns units
}

} // namespace

uint64_t thread_cpu_us()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    return micros(kernel) + micros(user);
}

} // namespace plat
