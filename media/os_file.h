// The FileSource over an operating-system file. In buffered mode it keeps a
// read-ahead buffer, so the parsers' many 16-byte index reads cost one system
// call per 16 KiB; positions and results stay those of the system's calls.
#pragma once

#include "media/file_source.h"

#include <cstdint>

// Null when memory for the source runs out (*no_memory set, nothing opened)
// or the system refuses (plat::last_error() holds its code).
FileSource* OpenOSFile(const char* path, bool unbuffered, bool* no_memory);
