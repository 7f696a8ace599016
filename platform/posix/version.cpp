#include "platform/platform.h"

#include <cctype>
#include <sys/utsname.h>

namespace plat {
namespace {

// Reads the next number of a release string such as "6.1.0-18-amd64".
uint32_t next_number(const char*& p)
{
    while (*p != '\0' && std::isdigit(static_cast<unsigned char>(*p)) == 0)
        ++p;
    uint32_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)) != 0; ++p)
        value = value * 10 + static_cast<uint32_t>(*p - '0');
    return value;
}

} // namespace

bool query_os_version(os_version& out)
{
    utsname names{};
    if (uname(&names) != 0)
        return false;
    const char* release = names.release;
    out.platform_name = "Linux";
    out.major = next_number(release);
    out.minor = next_number(release);
    out.build = next_number(release); // the patch level
    return true;
}

} // namespace plat
