#include "playback/events.h"

#include "frame/errors.h"
#include "platform/platform.h"

#include <atomic>
#include <new>
#include <vector>

namespace {

// Written under the gate, read by delivery threads when they run.
std::atomic<PlayCallback> pfnPlayCallback{nullptr};
std::atomic<uint32_t> dwCallbackUser{0};

// Handles of delivery threads not yet closed, guarded by deliveriesLock.
plat::mutex* deliveriesLock = nullptr;
std::vector<plat::thread*> deliveries;

struct Delivery {
    uint32_t dwCode;
};

uint32_t deliver(void* arg)
{
    const Delivery* delivery = static_cast<Delivery*>(arg);
    const PlayCallback callback = pfnPlayCallback.load();
    if (callback != nullptr)
        callback(delivery->dwCode, dwCallbackUser.load());
    delete delivery;
    return 0;
}

// Closes the handles of deliveries that have ended. Called with the lock held.
void reap_ended()
{
    std::erase_if(deliveries, [](plat::thread* t) {
        if (plat::thread_exit_code(t) == plat::still_active)
            return false;
        plat::thread_close(t);
        return true;
    });
}

bool lock_deliveries()
{
    return deliveriesLock != nullptr && plat::mutex_lock(deliveriesLock, plat::wait_forever) == plat::wait_result::acquired;
}

} // namespace

void SetPlayCallback(PlayCallback callback, uint32_t user)
{
    dwCallbackUser = user;
    pfnPlayCallback = callback;
}

// An event that cannot be delivered (no memory, no thread) is dropped with a
// debug-log line: playback goes on.
void SendEvent(uint32_t code)
{
    if (pfnPlayCallback.load() == nullptr || !lock_deliveries())
        return;
    reap_ended();
    auto* delivery = new (std::nothrow) Delivery{code};
    plat::thread* t = delivery ? plat::thread_create(deliver, delivery, false) : nullptr;
    if (t != nullptr) {
        deliveries.push_back(t);
    } else {
        delete delivery;
        DebugLog("Event %lu lost: no delivery thread", static_cast<unsigned long>(code));
    }
    plat::mutex_unlock(deliveriesLock);
}

bool EventsAttach()
{
    pfnPlayCallback = nullptr;
    dwCallbackUser = 0;
    // Made once: a playback thread that outlives a detach may still raise
    // an event, so the lock is never closed.
    if (deliveriesLock == nullptr)
        deliveriesLock = plat::mutex_create();
    return deliveriesLock != nullptr;
}

bool EventsDetach(uint32_t timeout_ms)
{
    if (!lock_deliveries())
        return true;
    const uint32_t start = plat::tick_count();
    for (plat::thread* t : deliveries) {
        const uint32_t spent = plat::tick_count() - start;
        plat::thread_wait(t, spent < timeout_ms ? timeout_ms - spent : 0);
    }
    reap_ended();
    const bool all_ended = deliveries.empty();
    if (!all_ended)
        DebugLog("%lu event deliveries still running at detach", static_cast<unsigned long>(deliveries.size()));
    pfnPlayCallback = nullptr;
    plat::mutex_unlock(deliveriesLock);
    return all_ended;
}

uint32_t EventDeliveriesPending()
{
    if (!lock_deliveries())
        return 0;
    reap_ended();
    const uint32_t pending = static_cast<uint32_t>(deliveries.size());
    plat::mutex_unlock(deliveriesLock);
    return pending;
}
