// The in-process mutex: recursive and owned by a thread, like a Win32 mutex.
// The owner and the depth are kept here, so that a thread that does not own
// it never calls into the native mutex to release it.
#include "platform/deadline.h"
#include "platform/platform.h"
#include "platform/posix/clock.h"

#include <atomic>
#include <cerrno>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace plat {

struct mutex {
    pthread_mutex_t native;
    // Written by the owner alone, set after it takes the native mutex and
    // cleared before it gives it back; another thread never reads its own id.
    std::atomic<pid_t> owner{0};
    uint32_t depth = 0; // owner only
};

namespace {

// The native mutex is taken (error 0): the caller owns it now.
int taken(mutex* m, int error)
{
    if (error == 0) {
        m->owner.store(gettid(), std::memory_order_relaxed);
        m->depth = 1;
    }
    return error;
}

int lock_native(mutex* m, uint32_t timeout_ms)
{
    if (timeout_ms == wait_forever)
        return pthread_mutex_lock(&m->native);
    const deadline until(timeout_ms);
    for (;;) {
        const uint32_t slice = until.slice();
        if (slice == 0)
            return pthread_mutex_trylock(&m->native);
        const timespec at = posix::deadline_after(CLOCK_MONOTONIC, slice);
        const int error = pthread_mutex_clocklock(&m->native, CLOCK_MONOTONIC, &at);
        if (error != ETIMEDOUT)
            return error;
    }
}

} // namespace

mutex* mutex_create()
{
    auto* m = new (std::nothrow) mutex;
    if (m == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    const int error = pthread_mutex_init(&m->native, nullptr);
    if (error != 0) {
        delete m;
        errno = error;
        return nullptr;
    }
    return m;
}

// The wait is measured on tick_count (a test's clock where one is installed),
// its slices on the monotonic clock, so a change of the wall clock neither
// shortens nor stretches it.
wait_result mutex_lock(mutex* m, uint32_t timeout_ms)
{
    if (m->owner.load(std::memory_order_relaxed) == gettid()) {
        ++m->depth;
        return wait_result::acquired;
    }
    const int error = taken(m, lock_native(m, timeout_ms));
    if (error == 0)
        return wait_result::acquired;
    if (error == ETIMEDOUT || error == EBUSY)
        return wait_result::timed_out;
    errno = error;
    return wait_result::failed;
}

// Only the owner releases; from another thread this does nothing (EPERM).
void mutex_unlock(mutex* m)
{
    if (m->owner.load(std::memory_order_relaxed) != gettid()) {
        errno = EPERM;
        return;
    }
    if (--m->depth != 0)
        return;
    m->owner.store(0, std::memory_order_relaxed);
    pthread_mutex_unlock(&m->native);
}

void mutex_close(mutex* m)
{
    if (m == nullptr)
        return;
    pthread_mutex_destroy(&m->native);
    delete m;
}

} // namespace plat
