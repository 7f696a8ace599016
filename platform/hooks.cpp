#include "platform/hooks.h"

#include "platform/platform.h"

#include <array>
#include <atomic>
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

std::mutex g_lock;
std::atomic<bool> g_armed{false};
std::array<failure, static_cast<size_t>(op::count)> g_failures;
std::string g_device_path;
device_handler g_device_handler = nullptr;

} // namespace

void inject_failure(op o, uint32_t nth, bool from_then_on, uint32_t error)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failures[static_cast<size_t>(o)] = failure{0, nth, from_then_on, error};
    g_armed = true;
}

void clear_failures()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_failures = {};
    g_armed = false;
}

bool should_fail(op o)
{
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

} // namespace plat::hooks
