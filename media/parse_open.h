// Opening a file for a parse (AddFileEx, FileInfo), with the caller's report.
#pragma once

#include "media/media_file.h"

#include <cstdint>

// Opens path buffered into file. A failure is reported with loc: Err 1 when
// memory ran out, else Err 100 with the system's code and the file's name.
// Returns 0, or the error code it reported.
uint32_t OpenForParse(MediaFile& file, const char* path, uint32_t loc);
