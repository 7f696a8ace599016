#include "platform/platform.h"

#include <unistd.h>

namespace plat {

bool stdout_is_terminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

} // namespace plat
