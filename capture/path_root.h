// The root of a capture directory: on Windows the drive ("D:\" of
// "D:\capture\day1" or "D:/capture/day1", found within the first ten
// characters); where names use
// '/', the directory itself, whose file system the disk queries find. Paths
// of neither form (a relative path, a name without a drive) have no root.
#pragma once

#include <cstdint>

inline constexpr uint32_t path_root_size = 256;

// false when the path has no root.
bool PathRoot(const char* path, char (&root)[path_root_size]);
