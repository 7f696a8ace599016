// Where a MediaFile's bytes come from: an operating-system file (FileOpen),
// or memory in tests and fuzz targets (FileOpenOn). The parsers only ever see
// the MediaFile operations, so both feed them through the same code.
#pragma once

#include "platform/platform.h"

#include <cstdint>

class FileSource {
public:
    virtual ~FileSource() = default;
    // SetFilePointer semantics: the new position, or plat::invalid_position
    // with *error set to the system's code.
    virtual uint32_t seek(int32_t distance, plat::seek_origin origin, uint32_t* error) = 0;
    // Up to count bytes; a short read at the end of the file is no failure.
    virtual bool read(void* buffer, uint32_t count, uint32_t* obtained, uint32_t* error) = 0;
    // Up to count bytes at pos. An operating-system file reads there without
    // its pointer and may be read so by several threads at once; others
    // (memory) seek and read, for one thread only. Either way the position
    // a later read continues from is undefined until a seek.
    virtual bool read_at(uint32_t pos, void* buffer, uint32_t count, uint32_t* obtained, uint32_t* error)
    {
        *obtained = 0;
        return seek(static_cast<int32_t>(pos), plat::seek_origin::begin, error) != plat::invalid_position &&
               read(buffer, count, obtained, error);
    }
    // Releases the file; the object is deleted afterwards whatever the result.
    virtual bool close(uint32_t* error) = 0;
};
