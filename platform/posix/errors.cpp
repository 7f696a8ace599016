// The OS error code is errno, which is already per thread.
#include "platform/platform.h"

#include <cerrno>

namespace plat {

uint32_t last_error()
{
    return static_cast<uint32_t>(errno);
}

void set_last_error(uint32_t code)
{
    errno = static_cast<int>(code);
}

uint32_t error_file_not_found()
{
    return ENOENT;
}

uint32_t error_disk_full()
{
    return ENOSPC;
}

} // namespace plat
