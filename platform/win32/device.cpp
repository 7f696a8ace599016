#include "platform/hooks.h"
#include "platform/platform.h"

#include <new>
#include <windows.h>

namespace plat {

// Either a kernel driver's handle or a test's stand-in for the driver.
struct device {
    HANDLE handle;
    hooks::device_handler stand_in;
};

device* device_open(const char* path)
{
    if (hooks::should_fail(hooks::op::device_open))
        return nullptr;
    hooks::device_handler stand_in = hooks::device_for(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (stand_in == nullptr) {
        handle = CreateFileA(path, 0, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return nullptr;
    }
    auto* d = new (std::nothrow) device{handle, stand_in};
    if (d == nullptr) {
        if (stand_in == nullptr)
            CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return d;
}

bool device_control(device* d, uint32_t code, const void* in, uint32_t in_size, void* out, uint32_t out_size,
                    uint32_t* returned)
{
    if (hooks::should_fail(hooks::op::device_control))
        return false;
    if (d->stand_in != nullptr)
        return d->stand_in(code, in, in_size, out, out_size, returned);
    DWORD got = 0;
    const bool ok = DeviceIoControl(d->handle, code, const_cast<void*>(in), in_size, out, out_size, &got, nullptr);
    if (returned != nullptr)
        *returned = got;
    return ok;
}

void device_close(device* d)
{
    if (d == nullptr)
        return;
    if (d->stand_in == nullptr)
        CloseHandle(d->handle);
    delete d;
}

} // namespace plat
