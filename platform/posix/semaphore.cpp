// Win32 semaphores on the waits of waits.h.
#include "platform/platform.h"
#include "platform/posix/waits.h"

#include <cerrno>
#include <new>

namespace plat {

// Guarded by the waits' lock.
struct semaphore {
    uint32_t count;
    uint32_t maximum;
    std::condition_variable changed;
};

// As CreateSemaphore: the maximum lies between 1 and 0x7FFFFFFF (Win32
// counts are signed) and the initial count is at most the maximum.
semaphore* semaphore_create(uint32_t initial, uint32_t maximum)
{
    if (maximum == 0 || maximum > 0x7FFFFFFFu || initial > maximum) {
        errno = EINVAL;
        return nullptr;
    }
    auto* s = new (std::nothrow) semaphore{initial, maximum, {}};
    if (s == nullptr)
        errno = ENOMEM;
    return s;
}

bool semaphore_release(semaphore* s, uint32_t count, uint32_t* previous)
{
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    if (count == 0 || count > s->maximum - s->count) {
        errno = count == 0 ? EINVAL : EOVERFLOW;
        return false;
    }
    if (previous != nullptr)
        *previous = s->count;
    s->count += count;
    s->changed.notify_all();
    return true;
}

wait_result semaphore_wait(semaphore* s, uint32_t timeout_ms)
{
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    if (!posix::wait_until(lock, s->changed, timeout_ms, [s] { return s->count > 0; }))
        return wait_result::timed_out;
    --s->count;
    return wait_result::acquired;
}

void semaphore_close(semaphore* s)
{
    delete s;
}

} // namespace plat
