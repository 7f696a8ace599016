// The backend's objects are small records around a kernel handle.
#pragma once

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

} // namespace plat::win32
