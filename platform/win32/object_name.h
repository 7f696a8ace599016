// Names of kernel objects shared between processes.
#pragma once

#include <cstdlib>
#include <string>

namespace plat::win32 {

// $VADIRU_SHM_PREFIX in front, so that parallel test runs never meet.
inline std::string object_name(const char* name)
{
    const char* prefix = std::getenv("VADIRU_SHM_PREFIX");
    return std::string(prefix != nullptr ? prefix : "") + name;
}

} // namespace plat::win32
