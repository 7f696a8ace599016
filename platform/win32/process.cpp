#include "platform/platform.h"

#include <windows.h>

namespace plat {

uint32_t process_id() { return GetCurrentProcessId(); }

bool process_set_priority_class(uint32_t priority_class)
{
    return SetPriorityClass(GetCurrentProcess(), priority_class) != FALSE;
}

} // namespace plat
