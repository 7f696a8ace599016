// The in-process mutex: recursive and owned by a thread, like a Win32 mutex.
#include "platform/deadline.h"
#include "platform/platform.h"
#include "platform/posix/clock.h"

#include <cerrno>
#include <new>
#include <pthread.h>

namespace plat {

struct mutex {
    pthread_mutex_t native;
};

mutex* mutex_create()
{
    auto* m = new (std::nothrow) mutex;
    if (m == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    const int error = pthread_mutex_init(&m->native, &attributes);
    pthread_mutexattr_destroy(&attributes);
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
    int error = 0;
    if (timeout_ms == wait_forever)
        error = pthread_mutex_lock(&m->native);
    else {
        const deadline until(timeout_ms);
        for (;;) {
            const uint32_t slice = until.slice();
            if (slice == 0) {
                error = pthread_mutex_trylock(&m->native);
                break;
            }
            const timespec at = posix::deadline_after(CLOCK_MONOTONIC, slice);
            error = pthread_mutex_clocklock(&m->native, CLOCK_MONOTONIC, &at);
            if (error != ETIMEDOUT)
                break;
        }
    }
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
    const int error = pthread_mutex_unlock(&m->native);
    if (error != 0)
        errno = error;
}

void mutex_close(mutex* m)
{
    if (m == nullptr)
        return;
    pthread_mutex_destroy(&m->native);
    delete m;
}

} // namespace plat
