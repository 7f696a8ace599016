// The mutex shared by processes, named like the shared mappings.
#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/object_name.h"

#include <windows.h>

namespace plat {

struct named_mutex {
    HANDLE handle;
};

named_mutex* named_mutex_open(const char* name)
{
    return win32::wrap_handle<named_mutex>(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, win32::object_name(name).c_str()));
}

named_mutex* named_mutex_create(const char* name)
{
    return win32::wrap_handle<named_mutex>(CreateMutexA(nullptr, FALSE, win32::object_name(name).c_str()));
}

bool named_mutex_lock(named_mutex* m) { return win32::wait_for(m->handle, INFINITE) == wait_result::acquired; }

void named_mutex_unlock(named_mutex* m) { ReleaseMutex(m->handle); }

void named_mutex_close(named_mutex* m)
{
    if (m == nullptr)
        return;
    CloseHandle(m->handle);
    delete m;
}

// The system closes the handle with the process.
void named_mutex_close_at_exit(named_mutex*) {}

} // namespace plat
