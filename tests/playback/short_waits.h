// The engine's fixed pauses (the cue's settling, the still's, the ending
// thread's look at a running Play) cut to nothing, so that a test's Prepare
// and Play wait no real time for them. What they wait for still happens.
#pragma once

#include "frame/timeouts.h"

namespace engine_test {

inline void shorten_engine_pauses()
{
    set_timeout(timeout::cue_settle, 0);
    set_timeout(timeout::still_settle, 0);
    set_timeout(timeout::play_call_poll, 1);
    set_timeout(timeout::play_call_grace, 0);
}

} // namespace engine_test
