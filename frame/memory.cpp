#include "frame/memory.h"

#include <atomic>

namespace {

std::atomic<uint32_t> blocks_held{0};

constexpr uint32_t vxd_allocate = 4;
constexpr uint32_t vxd_release = 5;
constexpr uint32_t vxd_page = 4096;

// Driver requests carry two little-endian u32 values each way; the driver
// hands out 32-bit addresses.
struct VxdRequest {
    uint32_t value;
    uint32_t second;
};

bool vxd_request(uint32_t code, VxdRequest in, VxdRequest* out)
{
    uint32_t returned = 0;
    return plat::device_control(hVxd, code, &in, sizeof in, out, sizeof *out, &returned);
}

uint32_t alloc_virtual(MemBlock* block, void** out, uint32_t size)
{
    void* memory = plat::vm_alloc(size);
    if (!memory)
        return MEM_NO_MEMORY;
    *block = {ALLOC_VIRTUAL, memory, size};
    *out = memory;
    return MEM_OK;
}

// Asks for size / 4096 + 1 pages, so one page more than needed when size is
// a multiple of the page size.
uint32_t alloc_driver(MemBlock* block, void** out, uint32_t size)
{
    VxdRequest answer{};
    if (!hVxd || !vxd_request(vxd_allocate, {size / vxd_page + 1, 0}, &answer) || answer.value == 0)
        return alloc_virtual(block, out, size);
    void* memory = reinterpret_cast<void*>(static_cast<uintptr_t>(answer.value));
    *block = {ALLOC_DRIVER, memory, size};
    *out = memory;
    return MEM_OK;
}

} // namespace

namespace {

uint32_t alloc_kind(MemBlock* block, uint32_t kind, void** out, uint32_t size)
{
    switch (kind) {
    case ALLOC_VIRTUAL:
        return alloc_virtual(block, out, size);
    case ALLOC_DRIVER:
        return alloc_driver(block, out, size);
    default:
        return MEM_BAD_KIND;
    }
}

} // namespace

uint32_t MemAlloc(MemBlock* block, uint32_t kind, void** out, uint32_t size)
{
    if (kind == ALLOC_AUTO)
        kind = bVxdOpen ? ALLOC_DRIVER : ALLOC_VIRTUAL;
    const uint32_t result = alloc_kind(block, kind, out, size);
    if (result == MEM_OK)
        ++blocks_held;
    return result;
}

uint32_t MemBlocksHeld()
{
    return blocks_held.load();
}

uint32_t MemFree(MemBlock* block)
{
    switch (block->dwKind) {
    case ALLOC_VIRTUAL:
        plat::vm_free(block->pMem);
        break;
    case ALLOC_DRIVER:
        if (hVxd) {
            VxdRequest ignored{};
            vxd_request(vxd_release, {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block->pMem)), 0}, &ignored);
        }
        break;
    default:
        return MEM_BAD_KIND;
    }
    block->dwKind = ALLOC_FREED;
    --blocks_held;
    return MEM_OK;
}
