#include "platform/platform.h"

#include <windows.h>

namespace plat {

uint32_t tick_count() { return GetTickCount(); }

} // namespace plat
