// The host's window: no window services yet, so there is never a window.
#include "platform/platform.h"

namespace plat {

bool window_exists(const void*)
{
    return false;
}

bool window_fill_black(const void*)
{
    return false;
}

} // namespace plat
