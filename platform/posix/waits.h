// The waits of thread states and semaphores in the POSIX backend (events
// wait on futex words of their own): one lock, and a condition for each
// object, so a change wakes only the threads waiting on that object.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace plat::posix {

std::unique_lock<std::mutex> lock_waits();
// With the lock held: waits on the object's condition until ready() or the
// timeout has passed, true when ready. Whoever changes what ready() looks at
// notifies that condition with the lock held.
bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, uint32_t timeout_ms,
                const std::function<bool()>& ready);

} // namespace plat::posix
