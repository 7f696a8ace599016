// How long capture waits for its callback threads to end. The capture
// thread's and the writer thread's end, the queue lock's wait and the time
// without frames that ends a capture are in frame/timeouts.h.
#pragma once

#include <cstdint>

// Callback threads are waited for this long at most; one that has not
// returned runs on its own copy of the notification.
inline constexpr uint32_t cap_thread_end_ms = 10000;
