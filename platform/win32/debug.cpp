#include "platform/platform.h"

#include <windows.h>

namespace plat {

void debug_output(const char* text)
{
    if (text != nullptr)
        OutputDebugStringA(text);
}

} // namespace plat
