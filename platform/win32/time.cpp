#include "platform/hooks.h"
#include "platform/platform.h"

#include <windows.h>

namespace plat {

uint32_t tick_count()
{
    uint32_t test_now = 0;
    return hooks::clock_reading(&test_now) ? test_now : GetTickCount();
}

} // namespace plat
