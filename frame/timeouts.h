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
    capture_lock_wait,  // for the capture writer's queue lock: 5 s
    capture_frame_gap,  // capture ends when no frame comes for 2 s
    event_drain,        // detach waits this long for event callbacks still running: 5 s
    play_park,          // Pause waits this long for the playback thread to park: 2 s
    play_call_poll,     // the ending thread looks this often whether Play has returned: 100 ms
    play_call_grace,    // and then waits this much more: 50 ms
    cue_settle,         // the start-up display lets the board settle: 150 ms
    still_settle,       // a still stays this long on screen before its stream stops: 80 ms
    still_show,         // for the board to show a still, in polls of 10 ms: 1.49 s
    play_thread_ending, // for a playback thread ending by itself: 30 s
    capture_thread_end, // for the capture thread to end its capture, and for the writer thread: 10 s
    capture_stream_end, // for the encoder's stream to give its buffers back after a refused stop: 5 s
    capture_callbacks,  // for capture callbacks still running at unpreparation: 10 s
    info_window_end,    // for the information window's threads to end once it is closed: 5 s
    count
};

uint32_t timeout_ms(timeout which);

// Tests only: until the process ends or the next call, which lasts ms.
void set_timeout(timeout which, uint32_t ms);
