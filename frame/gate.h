// The API gate: at most one thread of a process runs inside the gated
// exported functions at a time, and threads that wait for it get in in the
// order they came (a thread that loops over exports cannot starve another).
// A caller value of 10000 or more (low 16 bits) marks a nested call made by
// the thread that already holds the gate: it neither waits for nor releases
// the gate. Any other call from the thread that holds the gate comes from a
// host callback run inside an export, and is refused.
#pragma once

#include <cstdint>

constexpr uint32_t nested_call = 10000;
// Location codes of a gate that could not be taken.
constexpr uint32_t loc_gate_busy = 1000;
constexpr uint32_t loc_gate_missing = 1002;   // attach could not create the gate
constexpr uint32_t loc_gate_reentered = 1003; // a host callback called in from inside an export

struct Gate;
// Written by attach and detach only, while no export runs; read by every
// export. Never cleared at process end, where other threads may still wait.
extern Gate* hGate;
// Nested calls currently entered. Written and read only by the thread that
// holds the gate, so the gate's own ordering covers it.
extern uint32_t dwNestedCalls;

// At attach and detach.
bool GateCreate();
void GateClose();
// At process end: takes the gate for good (waiting as GateEnter does), so
// that no export body of another thread runs after the process has left the
// shared record; the gate itself stays, for threads still waiting on it.
// The exiting thread's own later calls still get in (and are refused by
// their state checks). false when it could not be taken.
bool GateSeal();

// false when the gate could not be taken: within timeout::gate_wait
// (reported with loc_gate_busy, naming the function), from inside a host
// callback of an export (loc_gate_reentered), or attach never made the gate.
// The call must then fail without running its body and without GateLeave.
bool GateEnter(uint32_t caller, const char* function);
void GateLeave();

// A thread of the library's that runs a host callback is known to the gate
// for the callback's length: while the holder waits for such threads to
// end, their calls are refused at once (loc_gate_busy) instead of waiting
// for a gate that is not left before they end.
class GateCallbackScope {
public:
    GateCallbackScope();
    ~GateCallbackScope();
    GateCallbackScope(const GateCallbackScope&) = delete;
    GateCallbackScope& operator=(const GateCallbackScope&) = delete;
};
class GateAwaitingCallbacks {
public:
    GateAwaitingCallbacks();
    ~GateAwaitingCallbacks();
    GateAwaitingCallbacks(const GateAwaitingCallbacks&) = delete;
    GateAwaitingCallbacks& operator=(const GateAwaitingCallbacks&) = delete;

private:
    bool marked_;
};

// GateEnter for a scope; leaves on every way out when it entered.
class GateHold {
public:
    GateHold(uint32_t caller, const char* function) : entered_(GateEnter(caller, function)) {}
    ~GateHold()
    {
        if (entered_)
            GateLeave();
    }
    GateHold(const GateHold&) = delete;
    GateHold& operator=(const GateHold&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_;
};
