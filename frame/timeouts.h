// Every timeout of the library, in one place, in milliseconds. A test
// shortens one with set_timeout, so that no test waits out the real time;
// the shared library does not export it, so a host never reaches it.
#pragma once

#include <cstdint>

enum class timeout : uint32_t {
    gate_wait,          // for the API gate: 30 s
    play_watchdog,      // playback ends when no frame is retired for 5 s
    play_drain,         // for the decoder to show its last frames: 5 s
    play_thread_end,    // Stop waits this long for the playback thread: 2 s
    play_stop_drain,    // Stop lets the decoder show what it holds: 3 s
    capture_lock_wait,  // for the capture writer's queue lock: 5 s
    capture_frame_gap,  // capture ends when no frame comes for 2 s
    event_drain,        // detach waits this long for event callbacks still running: 5 s
    capture_thread_end, // for the capture thread to end its capture: 10 s
    capture_stream_end, // for the encoder's stream to give its buffers back after a refused stop: 5 s
    count
};

uint32_t timeout_ms(timeout which);

// Tests only: until the process ends or the next call, which lasts ms.
void set_timeout(timeout which, uint32_t ms);
