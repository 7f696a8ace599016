// Process attach and detach, called by the OS entry point of the shared
// library (and by hand in the tool and the tests, which link statically).
#include "capture/capture_session.h"
#include "frame/gate.h"
#include "frame/memory.h"
#include "frame/settings.h"
#include "frame/shared_state.h"
#include "frame/start_log.h"
#include "frame/state.h"
#include "frame/timeouts.h"
#include "media/play_list.h"
#include "platform/platform.h"
#include "playback/caches.h"
#include "playback/engine_state.h"
#include "playback/events.h"
#include "playback/transport.h"

namespace {

void reset_process_state()
{
    bInitialized = 0;
    bOpen = 0;
    bPrepared = 0;
    dwNestedCalls = 0;
    PlayListEmpty();
    EngineAttachReset();
    hPlayWindow = nullptr;
}

// The gate comes first, so that every export can refuse cleanly (rather
// than wait on nothing) when the shared record cannot be reached.
uint32_t attach()
{
    reset_process_state();
    if (!GateCreate())
        return attach_no_gate;
    if (const uint32_t status = SharedAttach(); status != attach_ok)
        return status;
    ReadSettings();
    WriteStartLogs();
    if (!EventsAttach())
        return attach_no_gate;
    if (AllocateOnceAttach() == 0)
        return attach_allocate_once;
    return attach_ok;
}

// An event callback that has not returned may be anywhere in the library:
// everything stays, as at the process's end, and later calls are refused.
void leave_to_callbacks()
{
    bInitialized = 0;
    dwAttachStatus = attach_process_ended;
    SharedLeave();
}

} // namespace

void vadiru_process_attach(plat::module_handle module)
{
    hInstance = module;
    dwAttachStatus = attach();
}

// Stops nothing and does not shut the driver down: the host is expected to
// have called GoodBye. A playback thread that Stop gave up on keeps the
// caches (the one-time ones too) and the driver's handle its own release
// goes through: they are leaked on purpose, since the library stays loaded
// until the process ends (the entry points see to it) and the system takes
// them then. A later detach, once the thread has ended, gives them back.
void vadiru_process_detach()
{
    CaptureDeleteSession();
    if (!EventsDetach(timeout_ms(timeout::event_drain))) {
        leave_to_callbacks();
        return;
    }
    if (PlaybackDetachable()) {
        AllocateOnceDetach();
        VxdClose();
    }
    bInitialized = 0;
    SharedDetach();
    GateClose();
}

// Other threads may still be inside the library: frees, closes and clears
// nothing they may touch (the system takes it all with the process). Once
// the gate is sealed no export of theirs runs again, and one that this
// thread still makes is refused.
void vadiru_process_exit()
{
    // A forked child leaves everything to its parent; its copy of the gate
    // may even be held by a thread that exists only in the parent.
    if (!SharedAttachedHere())
        return;
    if (GateSeal())
        bInitialized = 0;
    dwAttachStatus = attach_process_ended;
    SharedLeave();
}
