// The backend's objects are small records around a kernel handle.
#pragma once

#include "platform/deadline.h"
#include "platform/platform.h"

#include <new>
#include <windows.h>

namespace plat::win32 {

// A new T holding handle, or null (and handle closed) when handle is null or
// the record cannot be had.
template <typename T> T* wrap_handle(HANDLE handle)
{
    if (handle == nullptr)
        return nullptr;
    auto* wrapped = new (std::nothrow) T{handle};
    if (wrapped == nullptr) {
        CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return wrapped;
}

// A mutex whose owner died is handed over as WAIT_ABANDONED: it is ours then.
// (Threads and processes are never abandoned.) The timeout is measured on
// tick_count, so a test's clock governs it.
inline wait_result wait_for(HANDLE handle, uint32_t timeout_ms)
{
    const deadline until(timeout_ms);
    for (;;) {
        const uint32_t slice = until.slice();
        switch (WaitForSingleObject(handle, slice)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:
            return wait_result::acquired;
        case WAIT_TIMEOUT:
            if (slice == 0)
                return wait_result::timed_out;
            break;
        default:
            return wait_result::failed;
        }
    }
}

} // namespace plat::win32
