#include "platform/platform.h"

#include <windows.h>

namespace plat {

bool query_os_version(os_version& out)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info))
        return false;
    switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
        out.platform_name = "Win95";
        break;
    case VER_PLATFORM_WIN32_NT:
        out.platform_name = "WinNT";
        break;
    default:
        out.platform_name = "Win??";
        break;
    }
    out.major = info.dwMajorVersion;
    out.minor = info.dwMinorVersion;
    out.build = info.dwBuildNumber;
    return true;
}

} // namespace plat
