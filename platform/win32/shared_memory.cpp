#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/object_name.h"

#include <windows.h>

namespace plat {

struct shared_mapping {
    HANDLE handle;
};

shared_mapping* mapping_open(const char* name)
{
    HANDLE handle = OpenFileMappingA(FILE_MAP_WRITE, FALSE, win32::object_name(name).c_str());
    return win32::wrap_handle<shared_mapping>(handle);
}

// Page-file backed, committed and uncached. When the name exists already the
// system hands out the existing mapping and says so.
shared_mapping* mapping_create(const char* name, uint32_t size, bool* existed)
{
    HANDLE handle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT | SEC_NOCACHE, 0,
                                       size, win32::object_name(name).c_str());
    if (existed != nullptr)
        *existed = handle != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    return win32::wrap_handle<shared_mapping>(handle);
}

void* mapping_map(shared_mapping* mapping, uint32_t size)
{
    return MapViewOfFile(mapping->handle, FILE_MAP_WRITE, 0, 0, size);
}

void mapping_unmap(void* view, uint32_t) { UnmapViewOfFile(view); }

void mapping_close(shared_mapping* mapping)
{
    if (mapping == nullptr)
        return;
    CloseHandle(mapping->handle);
    delete mapping;
}

} // namespace plat
