#include "frame/shared_state.h"

#include "frame/state.h"
#include "platform/platform.h"

namespace {

constexpr const char* mapping_name = "vaDiru_FileMap";
constexpr const char* mutex_name = "vaDiru_ShMemExcl";

plat::shared_mapping* mapping = nullptr;
plat::named_mutex* shared_mutex = nullptr;
// The process that attached; 0 before attach and after detach.
uint32_t attached_process = 0;

void count_out()
{
    SharedLock();
    --pShared->dwAttachCount;
    SharedUnlock();
}

// Opens or creates the mapping and its mutex. Creation is exclusive, so of
// two processes attaching at once only one is the creator.
uint32_t open_or_create()
{
    bool existed = true;
    mapping = plat::mapping_open(mapping_name);
    if (!mapping) {
        mapping = plat::mapping_create(mapping_name, sizeof(SharedState), &existed);
        if (!mapping)
            return attach_no_mapping;
    }
    // named_mutex_create opens the mutex when it exists: a joiner that comes
    // between its creator's mapping and mutex does not fail.
    shared_mutex = plat::named_mutex_create(mutex_name);
    if (shared_mutex)
        return attach_ok;
    plat::mapping_close(mapping);
    mapping = nullptr;
    return existed ? attach_no_shared_mutex : attach_mutex_create;
}

} // namespace

SharedState* pShared = nullptr;

uint32_t SharedAttach()
{
    // The creator's record is new and zero-filled, so creator and joiner
    // both only count themselves in: a joiner that got the mutex first is
    // not reset away.
    attached_process = plat::process_id();
    if (const uint32_t status = open_or_create(); status != attach_ok)
        return status;
    pShared = static_cast<SharedState*>(plat::mapping_map(mapping, sizeof(SharedState)));
    if (!pShared)
        return attach_no_view;
    SharedLock();
    ++pShared->dwAttachCount;
    SharedUnlock();
    return attach_ok;
}

bool SharedAttachedHere()
{
    return attached_process != 0 && attached_process == plat::process_id();
}

void SharedDetach()
{
    if (!SharedAttachedHere())
        return;
    if (pShared) {
        count_out();
        plat::mapping_unmap(pShared, sizeof(SharedState));
        pShared = nullptr;
    }
    if (mapping)
        plat::mapping_close(mapping);
    if (shared_mutex)
        plat::named_mutex_close(shared_mutex);
    mapping = nullptr;
    shared_mutex = nullptr;
    attached_process = 0;
}

void SharedLeave()
{
    if (!SharedAttachedHere() || !pShared)
        return;
    count_out();
    plat::mapping_close(mapping); // pShared, a view of it, stays usable
    mapping = nullptr;
    plat::named_mutex_close_at_exit(shared_mutex);
    attached_process = 0;
}

void SharedLock()
{
    plat::named_mutex_lock(shared_mutex);
}

void SharedUnlock()
{
    plat::named_mutex_unlock(shared_mutex);
}
