// Virtual memory and the probes that tell whether memory can be touched.
#include "platform/hooks.h"
#include "platform/platform.h"

#include "platform/posix/probe.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

namespace plat {

namespace posix {
std::atomic<int> vm_probe_refusal{0};
}

namespace {

// munmap needs the size; the caller of vm_free gives only the pointer. Made
// on first use (attach may come before this file's initialisers) and never
// destroyed (threads may still free while the process ends).
std::mutex g_lock;

std::map<void*, size_t>& block_sizes()
{
    static auto* const sizes = new std::map<void*, size_t>;
    return *sizes;
}

size_t page_size()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

enum class answer { usable, bad, refused };

answer from_errno()
{
    return errno == EFAULT ? answer::bad : answer::refused;
}

// One byte through process_vm_readv (and process_vm_writev back, unchanged).
// The kernel answers EFAULT for a bad address; anything else means the calls
// are refused here (a seccomp filter, a container).
answer probe_byte_vm(void* at, bool writable)
{
    if (const int refusal = posix::vm_probe_refusal.load(std::memory_order_relaxed)) {
        errno = refusal;
        return answer::refused;
    }
    unsigned char byte = 0;
    iovec local{&byte, 1};
    iovec remote{at, 1};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != 1)
        return from_errno();
    if (writable && process_vm_writev(getpid(), &local, 1, &remote, 1, 0) != 1)
        return from_errno();
    return answer::usable;
}

// Where those are refused: write() takes the byte into a pipe and read()
// gives it back (into the byte itself when it must be writable); both answer
// EFAULT rather than fault.
class pipe_probe {
public:
    pipe_probe() { open_ = pipe2(fds_, O_CLOEXEC) == 0; }
    ~pipe_probe() { drop(); }
    pipe_probe(const pipe_probe&) = delete;
    pipe_probe& operator=(const pipe_probe&) = delete;

    answer byte(void* at, bool writable)
    {
        if (!open_)
            return answer::refused;
        unsigned char scratch = 0;
        if (write(fds_[1], at, 1) != 1)
            return from_errno();
        if (read(fds_[0], writable ? at : &scratch, 1) == 1)
            return answer::usable;
        const answer a = from_errno();
        drop(); // the byte left in the pipe would go to the next page
        return a;
    }

private:
    void drop()
    {
        if (open_) {
            close(fds_[0]);
            close(fds_[1]);
        }
        open_ = false;
    }

    int fds_[2] = {-1, -1};
    bool open_ = false;
};

// Touches one byte of every page of [p, p + size). When no probe can run,
// the pointer counts as usable.
bool probe(const void* p, size_t size, bool writable)
{
    if (size == 0)
        return true;
    const auto start = reinterpret_cast<uintptr_t>(p);
    if (p == nullptr || size - 1 > UINTPTR_MAX - start)
        return false;
    const uintptr_t last = start + (size - 1);
    std::optional<pipe_probe> fallback;
    for (uintptr_t at = start;;) {
        void* byte = reinterpret_cast<void*>(at);
        answer a = probe_byte_vm(byte, writable);
        if (a == answer::refused) {
            if (!fallback)
                fallback.emplace();
            a = fallback->byte(byte, writable);
        }
        if (a == answer::bad)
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
    block_sizes().emplace(p, size);
    return p;
}

// Transparent huge pages: the range is backed by them as it is touched.
bool vm_prefer_large_pages(void* p, size_t size)
{
    return madvise(p, size, MADV_HUGEPAGE) == 0;
}

bool vm_free(void* p)
{
    size_t size = 0;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        std::map<void*, size_t>& sizes = block_sizes();
        const auto found = sizes.find(p);
        if (found == sizes.end()) {
            errno = EINVAL;
            return false;
        }
        size = found->second;
        sizes.erase(found);
    }
    return munmap(p, size) == 0;
}

} // namespace plat
