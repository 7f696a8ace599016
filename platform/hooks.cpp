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
std::array<failure, static_cast<size_t>(op::count)> g_failures;
write_limits g_writes;
std::string g_device_path;
device_handler g_device_handler = nullptr;

// Lock order: taken alone, never with g_lock; a blocked read gives it up
// while it waits on released.
struct read_stall {
    std::mutex lock;
    std::condition_variable released;
    uint32_t calls = 0;
    uint32_t nth = 0; // 0: none armed
    // A read waits for the next release, not for the hold to be off: a
    // hold armed straight after a release must not keep it.
    uint32_t releases = 0;
    uint32_t blocked = 0;
};
read_stall g_stall;
std::atomic<bool> g_stall_armed{false};

void stall_point()
{
    if (!g_stall_armed.load(std::memory_order_relaxed))
        return;
    std::unique_lock<std::mutex> hold(g_stall.lock);
    if (g_stall.nth == 0 || ++g_stall.calls != g_stall.nth)
        return;
    ++g_stall.blocked;
    const uint32_t seen = g_stall.releases;
    g_stall.released.wait(hold, [seen] { return g_stall.releases != seen; });
    --g_stall.blocked;
}

} // namespace

void stall_read(uint32_t nth)
{
    std::lock_guard<std::mutex> hold(g_stall.lock);
    g_stall.calls = 0;
    g_stall.nth = nth;
    g_stall_armed = true;
}

void release_reads()
{
    std::lock_guard<std::mutex> hold(g_stall.lock);
    g_stall.nth = 0;
    ++g_stall.releases;
    g_stall_armed = false;
    g_stall.released.notify_all();
}

uint32_t stalled_reads()
{
    std::lock_guard<std::mutex> hold(g_stall.lock);
    return g_stall.blocked;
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
    std::lock_guard<std::mutex> hold(g_lock);
    g_failures = {};
    g_writes = {};
    g_armed = false;
}

bool should_fail(op o)
{
    if (o == op::file_read)
        stall_point();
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
}

uint32_t write_allowance(uint32_t count, uint32_t* error)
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
        if (allowed > w.disk_room) {
            allowed = static_cast<uint32_t>(w.disk_room);
            *error = error_disk_full();
        }
        w.disk_room -= allowed;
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
