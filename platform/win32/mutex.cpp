#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <windows.h>

namespace plat {

struct mutex {
    HANDLE handle;
};

mutex* mutex_create() { return win32::wrap_handle<mutex>(CreateMutexA(nullptr, FALSE, nullptr)); }

wait_result mutex_lock(mutex* m, uint32_t timeout_ms) { return win32::wait_for(m->handle, timeout_ms); }

void mutex_unlock(mutex* m) { ReleaseMutex(m->handle); }

void mutex_close(mutex* m)
{
    if (m == nullptr)
        return;
    CloseHandle(m->handle);
    delete m;
}

} // namespace plat
