#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <windows.h>

namespace plat {

struct event {
    HANDLE handle;
};

event* event_create(bool manual_reset, bool initially_set)
{
    return win32::wrap_handle<event>(CreateEventA(nullptr, manual_reset, initially_set, nullptr));
}

bool event_set(event* e) { return SetEvent(e->handle) != FALSE; }

bool event_reset(event* e) { return ResetEvent(e->handle) != FALSE; }

wait_result event_wait(event* e, uint32_t timeout_ms) { return win32::wait_for(e->handle, timeout_ms); }

void event_close(event* e)
{
    if (e == nullptr)
        return;
    CloseHandle(e->handle);
    delete e;
}

} // namespace plat
