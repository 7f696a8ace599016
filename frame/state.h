// Process-wide state of the library frame: what attach obtained and the
// global state flags every exported function tests.
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <cstdint>

// Attach results (dwAttachStatus). Any value but attach_ok makes Init fail.
enum : uint32_t {
    attach_ok = 0,
    attach_no_shared_mutex = 1,    // the record existed, its mutex could not be opened
    attach_no_mapping = 2,         // the record could not be created
    attach_mutex_create = 3,       // the record's mutex could not be created
    attach_no_view = 4,            // the record could not be mapped
    attach_allocate_once = 5,      // the one-time cache allocation failed
    attach_no_gate = 7,            // the gate mutex could not be created
    attach_process_ended = 8,      // the process has left the record on its way out
};

// Written by process attach, before any export can run; read-only after.
extern plat::module_handle hInstance;
// Written by attach and at process end; read by Init in any host thread,
// also while the process exits, so atomic.
extern std::atomic<uint32_t> dwAttachStatus;

// 0 or 1. Written by the exported functions under the gate, and by attach and
// detach; read also by the ungated exports and the library's worker threads,
// so atomic. They hand no data over: what they describe is guarded by the
// gate.
extern std::atomic<uint32_t> bInitialized;
extern std::atomic<uint32_t> bOpen;     // playback session open
extern std::atomic<uint32_t> bPrepared; // play list prepared

// The window of the play properties (hWnd), handed to the playback thread,
// which reads it when it starts or resumes. Written with the properties
// (SetPlayProperties, Init, attach) under the gate.
extern std::atomic<void*> hPlayWindow;
