#include "frame/gate.h"

#include "frame/errors.h"
#include "frame/timeouts.h"
#include "platform/deadline.h"
#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// One thread waiting for the gate; lives on its stack for the wait.
struct Waiter {
    std::thread::id thread;
    Waiter* next = nullptr;
    bool granted = false; // the gate is this waiter's: set by the thread that left it
};

} // namespace

// The gate is handed from the thread that leaves it straight to the first
// waiter, so a thread that leaves and enters again queues behind it. lock
// guards every field; it is the innermost lock of the library and is held
// only to read or change them, never across a wait of its own or a call out.
// The holder is known by its thread id rather than a thread-local value, so
// that host threads carry no storage of the library's.
struct Gate {
    std::mutex lock;
    std::condition_variable handed;
    bool held = false;
    std::thread::id holder; // while held
    bool sealed = false;    // held for good by the thread that ends the process
    bool awaiting_callbacks = false; // the holder waits for callback threads
    std::vector<std::thread::id> callback_threads; // running a host callback
    Waiter* first = nullptr; // the queue, oldest first
    Waiter* last = nullptr;
};

Gate* hGate = nullptr;
uint32_t dwNestedCalls = 0;

namespace {

void enqueue(Gate& g, Waiter& w)
{
    if (g.last)
        g.last->next = &w;
    else
        g.first = &w;
    g.last = &w;
}

void unlink(Gate& g, Waiter& w)
{
    Waiter* before = nullptr;
    for (Waiter* at = g.first; at != &w; at = at->next)
        before = at;
    (before ? before->next : g.first) = w.next;
    if (g.last == &w)
        g.last = before;
}

bool refused_callback(const Gate& g)
{
    return g.awaiting_callbacks && std::find(g.callback_threads.begin(), g.callback_threads.end(),
                                             std::this_thread::get_id()) != g.callback_threads.end();
}

// With the lock held: takes the gate for this thread in its turn within
// timeout_ms; false when the time ran out, or at once for a callback the
// holder waits for.
bool take(Gate& g, std::unique_lock<std::mutex>& held, uint32_t timeout_ms)
{
    const std::thread::id me = std::this_thread::get_id();
    if (!g.held) {
        g.held = true;
        g.holder = me;
        return true;
    }
    if (refused_callback(g))
        return false;
    Waiter w{me};
    enqueue(g, w);
    const plat::deadline until(timeout_ms);
    while (!w.granted && !refused_callback(g)) {
        const uint32_t slice = until.slice();
        if (slice == 0)
            break;
        if (slice == plat::wait_forever)
            g.handed.wait(held);
        else
            g.handed.wait_for(held, std::chrono::milliseconds(slice));
    }
    if (!w.granted)
        unlink(g, w);
    return w.granted;
}

// What the calling thread is to the gate.
enum class role { none, holder, sealer };

role role_of_caller(const Gate& g)
{
    if (!g.held || g.holder != std::this_thread::get_id())
        return role::none;
    return g.sealed ? role::sealer : role::holder;
}

} // namespace

GateCallbackScope::GateCallbackScope()
{
    if (hGate == nullptr)
        return;
    const std::lock_guard<std::mutex> held(hGate->lock);
    hGate->callback_threads.push_back(std::this_thread::get_id());
}

GateCallbackScope::~GateCallbackScope()
{
    if (hGate == nullptr)
        return;
    const std::lock_guard<std::mutex> held(hGate->lock);
    auto& ids = hGate->callback_threads;
    if (const auto at = std::find(ids.begin(), ids.end(), std::this_thread::get_id()); at != ids.end())
        ids.erase(at);
}

GateAwaitingCallbacks::GateAwaitingCallbacks() : marked_(false)
{
    if (hGate == nullptr)
        return;
    const std::lock_guard<std::mutex> held(hGate->lock);
    if (role_of_caller(*hGate) != role::holder || hGate->awaiting_callbacks)
        return;
    hGate->awaiting_callbacks = marked_ = true;
    hGate->handed.notify_all();
}

GateAwaitingCallbacks::~GateAwaitingCallbacks()
{
    if (!marked_)
        return;
    const std::lock_guard<std::mutex> held(hGate->lock);
    hGate->awaiting_callbacks = false;
}

bool GateCreate()
{
    hGate = new (std::nothrow) Gate;
    return hGate != nullptr;
}

void GateClose()
{
    delete hGate;
    hGate = nullptr;
}

bool GateSeal()
{
    if (hGate == nullptr)
        return false;
    std::unique_lock<std::mutex> held(hGate->lock);
    if (role_of_caller(*hGate) == role::none && !take(*hGate, held, timeout_ms(timeout::gate_wait)))
        return false;
    hGate->sealed = true;
    return true;
}

bool GateEnter(uint32_t caller, const char* function)
{
    if ((caller & 0xFFFFu) >= nested_call) {
        ++dwNestedCalls;
        return true;
    }
    if (!hGate) {
        ReportError(loc_gate_missing, VADIRU_ERR_NOT_ATTACHED, function);
        return false;
    }
    std::unique_lock<std::mutex> held(hGate->lock);
    switch (role_of_caller(*hGate)) {
    case role::sealer: // the process's last calls, refused by their state checks
        ++dwNestedCalls;
        return true;
    case role::holder:
        held.unlock();
        ReportError(loc_gate_reentered, VADIRU_ERR_REENTERED, function);
        return false;
    case role::none:
        break;
    }
    if (take(*hGate, held, timeout_ms(timeout::gate_wait)))
        return true;
    held.unlock();
    ReportError(loc_gate_busy, VADIRU_ERR_BUSY, function);
    return false;
}

// From a thread that does not hold the gate this does nothing.
void GateLeave()
{
    if (dwNestedCalls != 0) {
        --dwNestedCalls;
        return;
    }
    Gate& g = *hGate;
    {
        std::lock_guard<std::mutex> held(g.lock);
        if (role_of_caller(g) == role::none)
            return;
        g.sealed = false;
        Waiter* next = g.first;
        if (next == nullptr) {
            g.held = false;
            g.holder = {};
            return;
        }
        g.first = next->next;
        if (g.last == next)
            g.last = nullptr;
        g.holder = next->thread;
        next->granted = true;
    }
    g.handed.notify_all();
}
