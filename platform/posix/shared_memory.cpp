// Named mappings: the data of a shared-memory object, zero filled at creation.
#include "platform/platform.h"
#include "platform/posix/shm_object.h"

#include <sys/mman.h>

namespace plat {

struct shared_mapping {
    posix::shm_object* object;
};

namespace {

shared_mapping* wrap(posix::shm_object* object)
{
    if (object == nullptr)
        return nullptr;
    return new shared_mapping{object};
}

} // namespace

shared_mapping* mapping_open(const char* name)
{
    return wrap(posix::shm_object_open(name, posix::shm_kind::mapping, 0, false, nullptr, nullptr));
}

shared_mapping* mapping_create(const char* name, uint32_t size, bool* existed)
{
    return wrap(posix::shm_object_open(name, posix::shm_kind::mapping, size, true, existed, nullptr));
}

void* mapping_map(shared_mapping* mapping, uint32_t size)
{
    return posix::shm_object_map_view(mapping->object, size);
}

void mapping_unmap(void* view, uint32_t size)
{
    if (view != nullptr)
        munmap(view, size);
}

// Views stay usable after the mapping is closed, as on Win32.
void mapping_close(shared_mapping* mapping)
{
    if (mapping == nullptr)
        return;
    posix::shm_object_close(mapping->object);
    delete mapping;
}

} // namespace plat
