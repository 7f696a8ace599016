// Kernel drivers: there are none here, but a test can stand one in
// (plat::hooks::install_device).
#include "platform/hooks.h"
#include "platform/platform.h"
#include "platform/posix/fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>

namespace plat {

struct device {
    hooks::device_handler handler; // null for an opened path
    posix::unique_fd fd;
};

// A Win32 device name ("\\.\PXM.VXD") names nothing here, and is never taken
// for a file of that name in the current directory.
device* device_open(const char* path)
{
    if (hooks::should_fail(hooks::op::device_open))
        return nullptr;
    if (const hooks::device_handler handler = hooks::device_for(path))
        return new device{handler, {}};
    if (std::strncmp(path, "\\\\.\\", 4) == 0) {
        errno = ENOENT;
        return nullptr;
    }
    posix::unique_fd fd(open(path, O_RDWR | O_CLOEXEC));
    if (!fd.valid())
        return nullptr;
    return new device{nullptr, std::move(fd)};
}

// Only a stand-in driver answers requests; an opened path knows none (ENOTTY).
bool device_control(device* d, uint32_t code, const void* in, uint32_t in_size, void* out, uint32_t out_size,
                    uint32_t* returned)
{
    if (hooks::should_fail(hooks::op::device_control))
        return false;
    if (d->handler == nullptr) {
        errno = ENOTTY;
        return false;
    }
    return d->handler(code, in, in_size, out, out_size, returned);
}

void device_close(device* d)
{
    delete d;
}

} // namespace plat
