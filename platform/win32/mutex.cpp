#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/object_name.h"

#include <windows.h>

namespace plat {

struct named_mutex {
    HANDLE handle;
};

struct mutex {
    HANDLE handle;
};

namespace {

// A mutex whose owner died is handed over as WAIT_ABANDONED: it is ours then.
wait_result wait(HANDLE handle, uint32_t timeout_ms)
{
    switch (WaitForSingleObject(handle, timeout_ms)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        return wait_result::acquired;
    case WAIT_TIMEOUT:
        return wait_result::timed_out;
    default:
        return wait_result::failed;
    }
}

} // namespace

named_mutex* named_mutex_open(const char* name)
{
    return win32::wrap_handle<named_mutex>(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, win32::object_name(name).c_str()));
}

named_mutex* named_mutex_create(const char* name)
{
    return win32::wrap_handle<named_mutex>(CreateMutexA(nullptr, FALSE, win32::object_name(name).c_str()));
}

bool named_mutex_lock(named_mutex* m) { return wait(m->handle, INFINITE) == wait_result::acquired; }

void named_mutex_unlock(named_mutex* m) { ReleaseMutex(m->handle); }

void named_mutex_close(named_mutex* m)
{
    if (m == nullptr)
        return;
    CloseHandle(m->handle);
    delete m;
}

mutex* mutex_create() { return win32::wrap_handle<mutex>(CreateMutexA(nullptr, FALSE, nullptr)); }

wait_result mutex_lock(mutex* m, uint32_t timeout_ms) { return wait(m->handle, timeout_ms); }

void mutex_unlock(mutex* m) { ReleaseMutex(m->handle); }

void mutex_close(mutex* m)
{
    if (m == nullptr)
        return;
    CloseHandle(m->handle);
    delete m;
}

} // namespace plat
