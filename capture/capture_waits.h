// How long capture waits for what it waits on.
#pragma once

#include <cstdint>

// The writer's queue lock.
inline constexpr uint32_t cap_lock_wait_ms = 5000;
// No frame for longer than this ends a capture.
inline constexpr uint32_t cap_no_frame_ms = 2000;
// Threads that must end (the writer thread, callback threads, the capture
// thread at unpreparation) are waited for this long at most.
inline constexpr uint32_t cap_thread_end_ms = 10000;
