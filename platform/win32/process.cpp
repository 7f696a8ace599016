#include "platform/platform.h"

#include <windows.h>

namespace plat {

uint32_t process_id() { return GetCurrentProcessId(); }

bool process_set_priority_class(uint32_t priority_class)
{
    return SetPriorityClass(GetCurrentProcess(), priority_class) != FALSE;
}

uint32_t process_priority_class() { return GetPriorityClass(GetCurrentProcess()); }

int current_thread_priority() { return GetThreadPriority(GetCurrentThread()); }

bool current_thread_set_priority(int priority) { return SetThreadPriority(GetCurrentThread(), priority) != FALSE; }

} // namespace plat
