// Threads with Win32 control on top of std::thread.
//
// A thread created suspended parks before its procedure until resumed. A
// thread is never cancelled or abandoned: it ends by returning.
#include "platform/deadline.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "platform/posix/waits.h"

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

// Every field is guarded by the waits' lock.
struct thread_state {
    thread_proc proc = nullptr;
    void* arg = nullptr;
    uint32_t suspend_count = 0;
    bool finished = false;
    uint32_t exit_code = still_active;
    pid_t tid = 0;
    bool priority_set = false;
    int priority = 0;
    std::condition_variable changed; // resumed, finished
};

struct thread {
    std::shared_ptr<thread_state> state;
};

namespace {

// Lock order: innermost. Taken only inside the platform's thread and
// semaphore calls, and no other lock is taken while it is held. Never
// destroyed: threads still running while the process exits go on waiting
// under it.
std::mutex& waits_lock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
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
    {
        std::unique_lock<std::mutex> lock = posix::lock_waits();
        s->tid = gettid();
        apply_priority(*s);
        s->changed.wait(lock, [&] { return s->suspend_count == 0; });
    }
    const uint32_t code = s->proc(s->arg);
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    s->exit_code = code;
    s->finished = true;
    s->changed.notify_all();
}

} // namespace

namespace posix {

std::unique_lock<std::mutex> lock_waits()
{
    return std::unique_lock<std::mutex>(waits_lock());
}

bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, uint32_t timeout_ms,
                const std::function<bool()>& ready)
{
    const deadline until(timeout_ms);
    for (;;) {
        if (ready())
            return true;
        const uint32_t slice = until.slice();
        if (slice == 0)
            return false;
        if (slice == wait_forever)
            changed.wait(lock);
        else
            changed.wait_for(lock, std::chrono::milliseconds(slice));
    }
}

} // namespace posix

thread* thread_create(thread_proc proc, void* arg, bool suspended)
{
    if (hooks::should_fail(hooks::op::thread_create))
        return nullptr;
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

bool thread_resume(thread* t)
{
    thread_state& s = *t->state;
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    if (s.suspend_count > 0 && --s.suspend_count == 0)
        s.changed.notify_all();
    return true;
}

uint32_t thread_exit_code(thread* t)
{
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    return t->state->exit_code;
}

wait_result thread_wait(thread* t, uint32_t timeout_ms)
{
    thread_state& s = *t->state;
    std::unique_lock<std::mutex> lock = posix::lock_waits();
    return posix::wait_until(lock, s.changed, timeout_ms, [&] { return s.finished; }) ? wait_result::acquired
                                                                          : wait_result::timed_out;
}

bool thread_set_priority(thread* t, int priority)
{
    thread_state& s = *t->state;
    std::unique_lock<std::mutex> lock = posix::lock_waits();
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

// A sleep waits for nothing but its timeout: no other thread's change ends
// it early or wakes it on the way.
void sleep_ms(uint32_t ms)
{
    if (ms == 0) {
        std::this_thread::yield(); // as Sleep(0), gives up the time slice
        return;
    }
    const deadline until(ms);
    for (uint32_t slice = until.slice(); slice != 0; slice = until.slice())
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
}

} // namespace plat
