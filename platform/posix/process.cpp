#include "platform/platform.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace plat {
namespace {

// Nice values for the Win32 priority classes; other classes are refused as
// SetPriorityClass refuses them.
bool nice_for_class(uint32_t priority_class, int* nice_value)
{
    switch (priority_class) {
    case 0x40: *nice_value = 19; return true;    // IDLE
    case 0x4000: *nice_value = 10; return true;  // BELOW_NORMAL
    case 0x20: *nice_value = 0; return true;     // NORMAL
    case 0x8000: *nice_value = -5; return true;  // ABOVE_NORMAL
    case 0x80: *nice_value = -10; return true;   // HIGH
    case 0x100: *nice_value = -20; return true;  // REALTIME
    default: return false;
    }
}

// The class of the nice value, rounding towards normal.
uint32_t class_for_nice(int nice_value)
{
    if (nice_value >= 19)
        return 0x40;
    if (nice_value >= 10)
        return 0x4000;
    if (nice_value > -5)
        return 0x20;
    if (nice_value > -10)
        return 0x8000;
    if (nice_value > -20)
        return 0x80;
    return 0x100;
}

// The nice value belongs to the thread and the class sets it, so the thread
// level is only remembered.
thread_local int t_thread_priority = 0;

} // namespace

uint32_t process_id()
{
    return static_cast<uint32_t>(getpid());
}

// Linux keeps a nice value per thread: this changes the calling thread's, and
// the threads it creates afterwards inherit it. A refusal (raising the
// priority needs a privilege) is no error.
bool process_set_priority_class(uint32_t priority_class)
{
    int nice_value = 0;
    if (!nice_for_class(priority_class, &nice_value)) {
        errno = EINVAL;
        return false;
    }
    setpriority(PRIO_PROCESS, 0, nice_value);
    return true;
}

uint32_t process_priority_class()
{
    errno = 0;
    const int nice_value = getpriority(PRIO_PROCESS, 0);
    return class_for_nice(errno == 0 ? nice_value : 0);
}

int current_thread_priority()
{
    return t_thread_priority;
}

bool current_thread_set_priority(int priority)
{
    t_thread_priority = priority;
    return true;
}

} // namespace plat
