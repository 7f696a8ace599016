#include "platform/hooks.h"
#include "platform/platform.h"

#include <windows.h>

namespace plat {

void* vm_alloc(size_t size)
{
    if (hooks::should_fail(hooks::op::vm_alloc))
        return nullptr;
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

bool vm_free(void* p) { return VirtualFree(p, 0, MEM_RELEASE) != FALSE; }

// Large pages need a privilege a host rarely has: no hint is taken.
bool vm_prefer_large_pages(void*, size_t) { return false; }

bool is_readable(const void* p, size_t size) { return !IsBadReadPtr(p, size); }

bool is_writable(void* p, size_t size) { return !IsBadWritePtr(p, size); }

} // namespace plat
