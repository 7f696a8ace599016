// Threads with Win32 control on top of std::thread.
//
// Suspension is cooperative: a suspended thread parks at its next safe point
// (thread_safe_point, and inside sleep_ms), and thread_suspend returns once
// it is parked (at once when a thread suspends itself). A thread busy
// elsewhere, in a driver call or a file read, finishes that first.
//
// Termination abandons the thread: its exit code is set at once and its wait
// ends, and the thread parks for good at its next safe point, touching nothing
// more; if it returns from its procedure instead, its result is dropped. It is
// never cancelled, so it holds no lock it would never give back.
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <new>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace plat {

struct thread_state {
    std::mutex lock;
    std::condition_variable changed; // any field below changed
    thread_proc proc = nullptr;
    void* arg = nullptr;
    uint32_t suspend_count = 0;
    bool parked = false;
    bool finished = false;
    bool abandoned = false;
    uint32_t exit_code = still_active;
    pid_t tid = 0;
    bool priority_set = false;
    int priority = 0;
};

struct thread {
    std::shared_ptr<thread_state> state;
};

namespace {

thread_local thread_state* t_current = nullptr;

bool must_park(const thread_state& s)
{
    return s.suspend_count > 0 || s.abandoned;
}

// Called with s.lock held (in lock). Returns when resumed; an abandoned
// thread never returns.
void park(thread_state& s, std::unique_lock<std::mutex>& lock)
{
    s.parked = true;
    s.changed.notify_all();
    s.changed.wait(lock, [&] { return !must_park(s); });
    s.parked = false;
}

// Win32 levels run from -15 (idle) to 15 (time critical); nice runs the other
// way. A refusal (a higher priority needs a privilege) is no error.
void apply_priority(const thread_state& s)
{
    if (s.tid != 0 && s.priority_set)
        setpriority(PRIO_PROCESS, static_cast<id_t>(s.tid), std::clamp(-s.priority, -20, 19));
}

void run(const std::shared_ptr<thread_state>& s)
{
    t_current = s.get();
    {
        std::unique_lock<std::mutex> lock(s->lock);
        s->tid = gettid();
        apply_priority(*s);
        if (must_park(*s))
            park(*s, lock);
    }
    const uint32_t code = s->proc(s->arg);
    std::lock_guard<std::mutex> hold(s->lock);
    if (!s->abandoned)
        s->exit_code = code;
    s->finished = true;
    s->changed.notify_all();
}

bool ended(const thread_state& s)
{
    return s.finished || s.abandoned;
}

} // namespace

thread* thread_create(thread_proc proc, void* arg, bool suspended)
{
    auto* t = new (std::nothrow) thread;
    if (t == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    try {
        t->state = std::make_shared<thread_state>();
        t->state->proc = proc;
        t->state->arg = arg;
        t->state->suspend_count = suspended ? 1 : 0;
        std::thread([s = t->state] { run(s); }).detach();
    } catch (const std::exception&) {
        delete t;
        errno = EAGAIN;
        return nullptr;
    }
    return t;
}

// A thread that has ended cannot be suspended (ESRCH).
bool thread_suspend(thread* t)
{
    thread_state& s = *t->state;
    std::unique_lock<std::mutex> lock(s.lock);
    if (ended(s)) {
        errno = ESRCH;
        return false;
    }
    ++s.suspend_count;
    s.changed.notify_all(); // wakes it from a sleep
    if (&s == t_current)
        park(s, lock);
    else
        s.changed.wait(lock, [&] { return s.parked || ended(s); });
    return true;
}

bool thread_resume(thread* t)
{
    thread_state& s = *t->state;
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.suspend_count > 0 && --s.suspend_count == 0)
        s.changed.notify_all();
    return true;
}

// A thread that has already ended keeps its own exit code.
bool thread_terminate(thread* t, uint32_t exit_code)
{
    thread_state& s = *t->state;
    std::unique_lock<std::mutex> lock(s.lock);
    if (ended(s))
        return true;
    s.abandoned = true;
    s.exit_code = exit_code;
    s.changed.notify_all();
    if (&s == t_current)
        park(s, lock);
    return true;
}

uint32_t thread_exit_code(thread* t)
{
    std::lock_guard<std::mutex> hold(t->state->lock);
    return t->state->exit_code;
}

wait_result thread_wait(thread* t, uint32_t timeout_ms)
{
    thread_state& s = *t->state;
    std::unique_lock<std::mutex> lock(s.lock);
    if (timeout_ms == wait_forever) {
        s.changed.wait(lock, [&] { return ended(s); });
        return wait_result::acquired;
    }
    const bool done = s.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return ended(s); });
    return done ? wait_result::acquired : wait_result::timed_out;
}

bool thread_set_priority(thread* t, int priority)
{
    thread_state& s = *t->state;
    std::lock_guard<std::mutex> hold(s.lock);
    s.priority_set = true;
    s.priority = priority;
    apply_priority(s);
    return true;
}

// The thread runs on; only the handle goes.
void thread_close(thread* t)
{
    delete t;
}

void thread_safe_point()
{
    thread_state* s = t_current;
    if (s == nullptr)
        return;
    std::unique_lock<std::mutex> lock(s->lock);
    if (must_park(*s))
        park(*s, lock);
}

// On the library's own threads a sleep is a safe point all through: a suspend
// parks it at once, and the time parked counts towards the sleep.
void sleep_ms(uint32_t ms)
{
    thread_state* s = t_current;
    if (s == nullptr || ms == 0) {
        thread_safe_point();
        if (ms == 0)
            std::this_thread::yield(); // as Sleep(0), gives up the time slice
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(s->lock);
    for (;;) {
        if (must_park(*s))
            park(*s, lock);
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        s->changed.wait_until(lock, deadline, [&] { return must_park(*s); });
    }
}

} // namespace plat
