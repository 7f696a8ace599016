#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <climits>
#include <windows.h>

namespace plat {

struct semaphore {
    HANDLE handle;
};

// Win32 counts are signed; a larger count is refused.
semaphore* semaphore_create(uint32_t initial, uint32_t maximum)
{
    if (maximum > LONG_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return win32::wrap_handle<semaphore>(
        CreateSemaphoreA(nullptr, static_cast<LONG>(initial), static_cast<LONG>(maximum), nullptr));
}

// A release of nothing is refused, as Windows does (Wine lets it pass).
bool semaphore_release(semaphore* s, uint32_t count, uint32_t* previous)
{
    if (count == 0 || count > LONG_MAX) {
        SetLastError(count == 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return false;
    }
    LONG before = 0;
    if (!ReleaseSemaphore(s->handle, static_cast<LONG>(count), &before))
        return false;
    if (previous != nullptr)
        *previous = static_cast<uint32_t>(before);
    return true;
}

wait_result semaphore_wait(semaphore* s, uint32_t timeout_ms) { return win32::wait_for(s->handle, timeout_ms); }

void semaphore_close(semaphore* s)
{
    if (s == nullptr)
        return;
    CloseHandle(s->handle);
    delete s;
}

} // namespace plat
