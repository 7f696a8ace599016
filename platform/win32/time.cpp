#include "platform/hooks.h"
#include "platform/platform.h"

#include <windows.h>
#include <mmsystem.h>

namespace plat {

// GetTickCount moves in steps of the system tick (15.6 ms; 16 under Wine),
// so a wait measured on it lasts a tick however short it is: the
// performance counter gives the milliseconds in between.
uint32_t tick_count()
{
    uint32_t test_now = 0;
    if (hooks::clock_reading(&test_now))
        return test_now;
    static const int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const int64_t ms = now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency;
    return static_cast<uint32_t>(ms); // wraps after 49.7 days, as GetTickCount does
}

void fine_timer_begin() { timeBeginPeriod(1); }

void fine_timer_end() { timeEndPeriod(1); }

} // namespace plat
