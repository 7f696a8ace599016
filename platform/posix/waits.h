// The cooperative waits of the POSIX backend: thread states, events and
// semaphores share one lock and one condition. Every change wakes every
// waiter, which looks again at what it waits for; so a thread waiting on an
// event also sees its own suspension, and no wake-up is lost between two
// objects. The library runs a handful of threads, so the extra wake-ups cost
// little.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace plat::posix {

std::unique_lock<std::mutex> lock_waits();
// With the lock held, after a change a waiter may be waiting for.
void wake_waiters();
// With the lock held: waits until ready() or the timeout has passed, true when
// ready. On the library's own threads the wait is a safe point all through:
// a suspend parks the thread in it, and the time parked counts.
bool wait_until(std::unique_lock<std::mutex>& lock, uint32_t timeout_ms, const std::function<bool()>& ready);

} // namespace plat::posix
