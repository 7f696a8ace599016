#include "playback/events.h"

#include "frame/errors.h"
#include "platform/platform.h"

#include <atomic>
#include <new>

namespace {

struct Delivery {
    uint32_t dwCode;
};

// Written under the gate, read by delivery threads when they run.
std::atomic<PlayCallback> pfnPlayCallback{nullptr};
std::atomic<uint32_t> dwCallbackUser{0};

// Each delivery frees itself: its handle is closed at its start and its
// record goes when it returns, so that nothing is left at the process's end
// but the deliveries still inside the host's callback. deliveriesLock guards
// the count; deliveriesDone is set while it is 0. Both are made once and
// never closed: a delivery or a playback thread may outlive a detach.
plat::mutex* deliveriesLock = nullptr;
plat::event* deliveriesDone = nullptr;
uint32_t dwDeliveries = 0;

bool lock_deliveries()
{
    return deliveriesLock != nullptr && plat::mutex_lock(deliveriesLock, plat::wait_forever) == plat::wait_result::acquired;
}

uint32_t deliver(void* arg)
{
    const Delivery* delivery = static_cast<Delivery*>(arg);
    const PlayCallback callback = pfnPlayCallback.load();
    if (callback != nullptr)
        callback(delivery->dwCode, dwCallbackUser.load());
    delete delivery;
    if (lock_deliveries()) {
        if (--dwDeliveries == 0)
            plat::event_set(deliveriesDone);
        plat::mutex_unlock(deliveriesLock);
    }
    return 0;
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
    auto* delivery = new (std::nothrow) Delivery{code};
    plat::thread* t = delivery ? plat::thread_create(deliver, delivery, false) : nullptr;
    if (t != nullptr) {
        plat::thread_close(t);
        if (dwDeliveries++ == 0)
            plat::event_reset(deliveriesDone);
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
    if (deliveriesLock == nullptr)
        deliveriesLock = plat::mutex_create();
    if (deliveriesDone == nullptr)
        deliveriesDone = plat::event_create(true, true);
    return deliveriesLock != nullptr && deliveriesDone != nullptr;
}

bool EventsDetach(uint32_t timeout_ms)
{
    if (deliveriesDone == nullptr)
        return true;
    const bool all_ended = plat::event_wait(deliveriesDone, timeout_ms) == plat::wait_result::acquired;
    if (!all_ended)
        DebugLog("%lu event deliveries still running at detach", static_cast<unsigned long>(EventDeliveriesPending()));
    pfnPlayCallback = nullptr;
    return all_ended;
}

uint32_t EventDeliveriesPending()
{
    if (!lock_deliveries())
        return 0;
    const uint32_t pending = dwDeliveries;
    plat::mutex_unlock(deliveriesLock);
    return pending;
}
