// The engine's waits in one place, so that tests can shorten them: the
// watchdog, the drains and the start-up display's settling times.
#pragma once

#include <cstdint>

enum class engine_timeout : uint32_t {
    watchdog,     // no frame retired for this long ends playback (5000)
    end_of_list,  // the wait for the decoder to empty at the list's end (5000)
    audio_margin, // beyond the queued sound's own length at the list's end (1000)
    stop_wait,    // Stop's wait for the thread before it terminates it (2000)
    drain,        // Stop's wait for the decoder to empty (3000)
    poll,         // between two looks at the board (10)
    still_settle, // after the still frame was shown (80)
    cue_settle,   // after the pre-fill (150)
    count
};

uint32_t EngineTimeout(engine_timeout which);
// ms = 0 gives the value back its default. Any thread.
void SetEngineTimeout(engine_timeout which, uint32_t ms);
