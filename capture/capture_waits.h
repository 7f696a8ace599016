// How long capture waits for its helper threads to end. The capture
// thread's own end, the queue lock's wait and the time without frames that
// ends a capture are in frame/timeouts.h.
#pragma once

#include <cstdint>

// Threads that must end (the writer thread, callback threads) are waited
// for this long at most.
inline constexpr uint32_t cap_thread_end_ms = 10000;
