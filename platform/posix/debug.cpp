#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

// Read on every call, so that a test can switch it on.
void debug_output(const char* text)
{
    const char* enabled = std::getenv("VADIRU_DEBUG_OUT");
    if (text != nullptr && enabled != nullptr && std::strcmp(enabled, "1") == 0)
        std::fputs(text, stderr);
}

} // namespace plat
