#include "frame/gate.h"

#include "frame/errors.h"
#include "frame/timeouts.h"
#include "platform/deadline.h"
#include "platform/platform.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

// One thread waiting for the gate; lives on its stack for the wait.
struct Waiter {
    Waiter* next = nullptr;
    bool granted = false; // the gate is this waiter's: set by the thread that left it
};

// What this thread is to the gate. Each thread writes only its own.
enum class role { none, holder, sealer };
thread_local role tRole = role::none;

} // namespace

// The gate is handed from the thread that leaves it straight to the first
// waiter, so a thread that leaves and enters again queues behind it. lock
// guards every field; it is the innermost lock of the library and is held
// only to read or change them, never across a wait of its own or a call out.
struct Gate {
    std::mutex lock;
    std::condition_variable handed;
    bool held = false;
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

// Takes the gate in its turn within timeout_ms; false when the time ran out.
bool take(Gate& g, uint32_t timeout_ms)
{
    std::unique_lock<std::mutex> held(g.lock);
    if (!g.held) {
        g.held = true;
        return true;
    }
    Waiter me;
    enqueue(g, me);
    const plat::deadline until(timeout_ms);
    while (!me.granted) {
        const uint32_t slice = until.slice();
        if (slice == 0)
            break;
        if (slice == plat::wait_forever)
            g.handed.wait(held);
        else
            g.handed.wait_for(held, std::chrono::milliseconds(slice));
    }
    if (!me.granted)
        unlink(g, me);
    return me.granted;
}

void give(Gate& g)
{
    {
        std::lock_guard<std::mutex> held(g.lock);
        Waiter* next = g.first;
        if (next == nullptr) {
            g.held = false;
            return;
        }
        g.first = next->next;
        if (g.last == next)
            g.last = nullptr;
        next->granted = true;
    }
    g.handed.notify_all();
}

} // namespace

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
    if (tRole != role::none || take(*hGate, timeout_ms(timeout::gate_wait))) {
        tRole = role::sealer;
        return true;
    }
    return false;
}

bool GateEnter(uint32_t caller, const char* function)
{
    if ((caller & 0xFFFFu) >= nested_call || tRole == role::sealer) {
        ++dwNestedCalls;
        return true;
    }
    if (!hGate) {
        ReportError(loc_gate_missing, VADIRU_ERR_NOT_ATTACHED, function);
        return false;
    }
    if (tRole == role::holder) {
        ReportError(loc_gate_reentered, VADIRU_ERR_REENTERED, function);
        return false;
    }
    if (!take(*hGate, timeout_ms(timeout::gate_wait))) {
        ReportError(loc_gate_busy, VADIRU_ERR_BUSY, function);
        return false;
    }
    tRole = role::holder;
    return true;
}

// From a thread that does not hold the gate this does nothing.
void GateLeave()
{
    if (dwNestedCalls != 0) {
        --dwNestedCalls;
        return;
    }
    if (tRole == role::none)
        return;
    tRole = role::none;
    give(*hGate);
}
