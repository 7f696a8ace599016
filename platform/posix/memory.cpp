// Virtual memory and the probes that tell whether memory can be touched.
#include "platform/hooks.h"
#include "platform/platform.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

namespace plat {
namespace {

// munmap needs the size; the caller of vm_free gives only the pointer.
std::mutex g_lock;
std::map<void*, size_t> g_sizes;

size_t page_size()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Touches one byte of every page of [p, p + size) through the kernel, which
// answers EFAULT instead of faulting. writable: each byte is read and written
// back unchanged.
bool probe(const void* p, size_t size, bool writable)
{
    if (size == 0)
        return true;
    const auto start = reinterpret_cast<uintptr_t>(p);
    if (p == nullptr || size - 1 > UINTPTR_MAX - start)
        return false;
    const uintptr_t last = start + (size - 1);
    for (uintptr_t at = start;;) {
        unsigned char byte = 0;
        iovec local{&byte, 1};
        iovec remote{reinterpret_cast<void*>(at), 1};
        if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != 1)
            return false;
        if (writable && process_vm_writev(getpid(), &local, 1, &remote, 1, 0) != 1)
            return false;
        const uintptr_t next_page = (at / page_size() + 1) * page_size();
        if (next_page == 0 || next_page > last)
            return true;
        at = next_page;
    }
}

} // namespace

bool is_readable(const void* p, size_t size)
{
    return probe(p, size, false);
}

bool is_writable(void* p, size_t size)
{
    return probe(p, size, true);
}

void* vm_alloc(size_t size)
{
    if (hooks::should_fail(hooks::op::vm_alloc))
        return nullptr;
    if (size == 0) {
        errno = EINVAL;
        return nullptr;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    g_sizes.emplace(p, size);
    return p;
}

bool vm_free(void* p)
{
    size_t size = 0;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const auto found = g_sizes.find(p);
        if (found == g_sizes.end()) {
            errno = EINVAL;
            return false;
        }
        size = found->second;
        g_sizes.erase(found);
    }
    return munmap(p, size) == 0;
}

} // namespace plat
