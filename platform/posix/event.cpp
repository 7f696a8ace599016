// Win32 events on the waits of waits.h.
#include "platform/platform.h"
#include "platform/posix/waits.h"

#include <cerrno>
#include <new>

namespace plat {

// Guarded by the waits' lock.
struct event {
    bool manual_reset;
    bool set;
    std::condition_variable changed;
};

event* event_create(bool manual_reset, bool initially_set)
{
    auto* e = new (std::nothrow) event{manual_reset, initially_set, {}};
    if (e == nullptr)
        errno = ENOMEM;
    return e;
}

bool event_set(event* e)
{
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    e->set = true;
    // An auto-reset event's waiters race for it; the losers wait on.
    e->changed.notify_all();
    return true;
}

bool event_reset(event* e)
{
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    e->set = false;
    return true;
}

// Of the waiters an auto-reset event wakes, the first to take the lock
// resets it; the others wait on.
wait_result event_wait(event* e, uint32_t timeout_ms)
{
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    if (!posix::wait_until(lock, e->changed, timeout_ms, [e] { return e->set; }))
        return wait_result::timed_out;
    if (!e->manual_reset)
        e->set = false;
    return wait_result::acquired;
}

void event_close(event* e)
{
    delete e;
}

} // namespace plat
