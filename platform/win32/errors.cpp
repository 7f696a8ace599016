#include "platform/platform.h"

#include <windows.h>

namespace plat {

uint32_t last_error() { return GetLastError(); }

void set_last_error(uint32_t code) { SetLastError(code); }

uint32_t error_file_not_found() { return ERROR_FILE_NOT_FOUND; }

uint32_t error_disk_full() { return ERROR_DISK_FULL; }

} // namespace plat
