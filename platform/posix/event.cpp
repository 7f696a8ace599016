// Win32 events on one futex word each: a set that nobody waits for makes no
// system call, and a woken waiter takes no lock on its way out, so it does
// not go back to sleep on the setter's lock.
#include "platform/deadline.h"
#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr uint32_t set_bit = 1;
constexpr uint32_t waiters_bit = 2; // someone sleeps, or is about to, on the word

} // namespace

struct event {
    bool manual_reset;
    // set_bit and waiters_bit. The waker clears waiters_bit and wakes every
    // sleeper; a sleeper that finds the event unset raises it again.
    std::atomic<uint32_t> word;
};

namespace {

// Sleeps while the word still holds expected, at most ms (wait_forever: no
// bound); wakes early for a change, a signal or nothing.
void futex_sleep(std::atomic<uint32_t>& word, uint32_t expected, uint32_t ms)
{
    timespec span{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
            ms == wait_forever ? nullptr : &span, nullptr, 0);
}

// After its exchange the waker touches the event no more: a waiter that
// returns and closes the event leaves it only this call, which passes the
// word's address and reads nothing there.
void futex_wake_all(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Takes the event when set: an auto-reset one is reset by the taking.
bool take(event* e)
{
    uint32_t v = e->word.load(std::memory_order_acquire);
    while ((v & set_bit) != 0) {
        if (e->manual_reset)
            return true;
        if (e->word.compare_exchange_weak(v, v & ~set_bit, std::memory_order_acquire))
            return true;
    }
    return false;
}

} // namespace

event* event_create(bool manual_reset, bool initially_set)
{
    auto* e = new (std::nothrow) event{manual_reset, {initially_set ? set_bit : 0}};
    if (e == nullptr)
        errno = ENOMEM;
    return e;
}

bool event_set(event* e)
{
    const uint32_t before = e->word.exchange(set_bit, std::memory_order_acq_rel);
    if ((before & waiters_bit) != 0)
        futex_wake_all(e->word);
    return true;
}

bool event_reset(event* e)
{
    e->word.fetch_and(~set_bit, std::memory_order_acq_rel);
    return true;
}

// Of the waiters an auto-reset event wakes, the first to take it resets it;
// the others sleep on. The timeout is measured on tick_count (a test's clock
// where one is installed), in the deadline's slices.
wait_result event_wait(event* e, uint32_t timeout_ms)
{
    const deadline until(timeout_ms);
    for (;;) {
        if (take(e))
            return wait_result::acquired;
        const uint32_t slice = until.slice();
        if (slice == 0)
            return wait_result::timed_out;
        uint32_t v = e->word.load(std::memory_order_relaxed);
        if ((v & set_bit) != 0)
            continue;
        if ((v & waiters_bit) == 0 &&
            !e->word.compare_exchange_strong(v, v | waiters_bit, std::memory_order_relaxed))
            continue;
        futex_sleep(e->word, v | waiters_bit, slice);
    }
}

void event_close(event* e)
{
    delete e;
}

} // namespace plat
