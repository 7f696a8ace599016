#include "platform/hooks.h"

#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

namespace plat::hooks {
namespace {

struct failure {
    uint32_t calls = 0;
    uint32_t nth = 0; // 0: none armed
    bool from_then_on = false;
    uint32_t error = 0;
};

struct write_limits {
    uint32_t calls = 0;
    uint32_t short_nth = 0; // 0: no short write armed
    uint32_t short_bytes = 0;
    bool disk_limited = false;
    uint64_t disk_room = 0;
};

std::mutex g_lock;
std::atomic<bool> g_armed{false};
std::atomic<bool> g_disk_limited{false};
std::array<failure, static_cast<size_t>(op::count)> g_failures;
write_limits g_writes;
std::string g_device_path;
device_handler g_device_handler = nullptr;

// Lock order: taken alone, never with g_lock; a blocked call gives it up
// while it waits on released.
struct call_stall {
    std::mutex lock;
    std::condition_variable released;
    uint32_t calls = 0;
    uint32_t nth = 0; // 0: none armed
    // A call waits for the next release, not for the hold to be off: a
    // hold armed straight after a release must not keep it.
    uint32_t releases = 0;
    uint32_t blocked = 0;
    std::atomic<bool> armed{false};

    void arm(uint32_t n)
    {
        std::lock_guard<std::mutex> hold(lock);
        calls = 0;
        nth = n;
        armed = true;
    }
    void release()
    {
        std::lock_guard<std::mutex> hold(lock);
        nth = 0;
        ++releases;
        armed = false;
        released.notify_all();
    }
    uint32_t count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return blocked;
    }
    void point()
    {
        if (!armed.load(std::memory_order_relaxed))
            return;
        std::unique_lock<std::mutex> hold(lock);
        if (nth == 0 || ++calls != nth)
            return;
        ++blocked;
        const uint32_t seen = releases;
        released.wait(hold, [this, seen] { return releases != seen; });
        --blocked;
    }
};
// Never destroyed: a call still blocked while the process exits waits on them.
call_stall& g_read_stall = *new call_stall;
call_stall& g_write_stall = *new call_stall;

} // namespace

void stall_read(uint32_t nth)
{
    g_read_stall.arm(nth);
}

void release_reads()
{
    g_read_stall.release();
}

uint32_t stalled_reads()
{
    return g_read_stall.count();
}

void stall_write(uint32_t nth)
{
    g_write_stall.arm(nth);
}

void release_writes()
{
    g_write_stall.release();
}

uint32_t stalled_writes()
{
    return g_write_stall.count();
}

void inject_failure(op o, uint32_t nth, bool from_then_on, uint32_t error)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failures[static_cast<size_t>(o)] = failure{0, nth, from_then_on, error};
    g_armed = true;
}

void clear_failures()
{
    release_reads();
    release_writes();
    std::lock_guard<std::mutex> hold(g_lock);
    g_failures = {};
    g_writes = {};
    g_armed = false;
    g_disk_limited = false;
}

bool should_fail(op o)
{
    if (o == op::file_read)
        g_read_stall.point();
    if (o == op::file_write)
        g_write_stall.point();
    if (!g_armed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard<std::mutex> hold(g_lock);
    failure& f = g_failures[static_cast<size_t>(o)];
    if (f.nth == 0)
        return false;
    ++f.calls;
    const bool fail = f.calls == f.nth || (f.from_then_on && f.calls > f.nth);
    if (fail)
        set_last_error(f.error);
    return fail;
}

void inject_short_write(uint32_t nth, uint32_t bytes)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_writes.calls = 0;
    g_writes.short_nth = nth;
    g_writes.short_bytes = bytes;
    g_armed = true;
}

void inject_disk_full(uint64_t bytes)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_writes.disk_limited = true;
    g_writes.disk_room = bytes;
    g_armed = true;
    g_disk_limited = true;
}

bool disk_limited()
{
    return g_disk_limited.load(std::memory_order_relaxed);
}

uint32_t write_allowance(uint32_t count, uint32_t in_place, uint32_t* error)
{
    *error = 0;
    if (!g_armed.load(std::memory_order_relaxed))
        return count;
    std::lock_guard<std::mutex> hold(g_lock);
    write_limits& w = g_writes;
    uint32_t allowed = count;
    if (w.short_nth != 0 && ++w.calls == w.short_nth)
        allowed = std::min(allowed, w.short_bytes);
    if (w.disk_limited) {
        const uint32_t kept = std::min(allowed, in_place);
        if (allowed - kept > w.disk_room) {
            allowed = kept + static_cast<uint32_t>(w.disk_room);
            *error = error_disk_full();
        }
        w.disk_room -= allowed - kept;
    }
    return allowed;
}

void install_device(const char* path, device_handler handler)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_device_path = path;
    g_device_handler = handler;
}

void remove_devices()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_device_path.clear();
    g_device_handler = nullptr;
}

device_handler device_for(const char* path)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_device_handler != nullptr && g_device_path == path ? g_device_handler : nullptr;
}

namespace {

// The reading is published before the flag that makes backends read it.
std::atomic<bool> g_clock_installed{false};
std::atomic<uint32_t> g_clock_now{0};

} // namespace

void install_clock(uint32_t start_ms)
{
    g_clock_now = start_ms;
    g_clock_installed = true;
}

void advance_clock(uint32_t ms)
{
    g_clock_now += ms;
}

void remove_clock()
{
    g_clock_installed = false;
}

bool clock_reading(uint32_t* now)
{
    if (!g_clock_installed.load(std::memory_order_acquire))
        return false;
    *now = g_clock_now;
    return true;
}

} // namespace plat::hooks
