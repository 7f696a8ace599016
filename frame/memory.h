// The memory provider for the large playback buffers: pages from the memory
// kernel driver "\\.\PXM.VXD" when it is open, else virtual memory. Each
// block's MemBlock says where it came from, so that it goes back there.
// No locks: a block is never allocated or released from two threads at once.
#pragma once

#include "platform/platform.h"

#include <cstdint>

enum : uint32_t {
    ALLOC_AUTO = 0, // the driver when open, else virtual memory
    ALLOC_VIRTUAL = 2,
    ALLOC_DRIVER = 3,
    ALLOC_FREED = 4, // after MemFree
};

// MemAlloc and MemFree results.
enum : uint32_t {
    MEM_OK = 0,
    MEM_BAD_KIND = 2,
    MEM_NO_MEMORY = 3,
};

struct MemBlock {
    uint32_t dwKind;
    void* pMem;
    uint32_t dwSize; // as requested
};

// Fills block and *out, or leaves both untouched on failure. Reports
// nothing: the callers report Err 1.
uint32_t MemAlloc(MemBlock* block, uint32_t kind, void** out, uint32_t size);
// MEM_BAD_KIND, touching nothing, unless the block is held (kind 2 or 3).
uint32_t MemFree(MemBlock* block);

// For a typed buffer pointer.
template <typename T>
uint32_t MemAlloc(MemBlock* block, uint32_t kind, T** out, uint32_t size)
{
    void* memory = nullptr;
    const uint32_t result = MemAlloc(block, kind, &memory, size);
    if (result == MEM_OK)
        *out = static_cast<T*>(memory);
    return result;
}

// Blocks allocated and not yet freed, over the process's life (tests of
// the releases count on it).
uint32_t MemBlocksHeld();

// The driver, opened at attach (when UseVXD asks) and closed at detach:
// written only there, read by the memory provider on any thread in between.
extern plat::device* hVxd;
extern uint32_t bVxdOpen;
// 0 when open, 1 when it could not be opened.
uint32_t VxdOpen();
uint32_t VxdClose();
