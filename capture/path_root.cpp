#include "capture/path_root.h"

#include "platform/platform.h"

#include <cstring>

bool PathRoot(const char* path, char (&root)[path_root_size])
{
    if (plat::path_separator() == '/') {
        if (path[0] != '/' || std::strlen(path) >= path_root_size)
            return false;
        std::strcpy(root, path);
        return true;
    }
    // Windows takes '/' for '\\' too.
    for (uint32_t i = 0; i < 10 && path[i] != '\0'; ++i) {
        if (path[i] == '\\' || path[i] == '/') {
            std::memcpy(root, path, i);
            root[i] = '\\';
            root[i + 1] = '\0';
            return true;
        }
    }
    return false;
}
