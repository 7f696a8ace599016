#include "media/file_memory.h"

#include <atomic>
#include <new>

namespace {

// Set by a test while no file is in use; read by whichever thread allocates.
std::atomic<uint32_t> fail_from_nth{0};
std::atomic<uint32_t> calls{0};
std::atomic<uint32_t> live{0};

bool refused()
{
    const uint32_t from = fail_from_nth.load(std::memory_order_relaxed);
    return from != 0 && calls.fetch_add(1, std::memory_order_relaxed) + 1 >= from;
}

} // namespace

void* FileMemoryAlloc(size_t size) noexcept
{
    if (refused())
        return nullptr;
    void* p = ::operator new(size, std::nothrow);
    if (p)
        live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void FileMemoryFree(void* p) noexcept
{
    if (!p)
        return;
    live.fetch_sub(1, std::memory_order_relaxed);
    ::operator delete(p);
}

namespace file_memory_hooks {

void fail_from(uint32_t nth)
{
    calls.store(0, std::memory_order_relaxed);
    fail_from_nth.store(nth, std::memory_order_relaxed);
}

uint32_t held()
{
    return live.load(std::memory_order_relaxed);
}

} // namespace file_memory_hooks
