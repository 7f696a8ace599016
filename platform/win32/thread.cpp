#include "platform/deadline.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <new>
#include <windows.h>

namespace plat {

struct thread {
    HANDLE handle;
};

namespace {

// Handed to the new thread, which owns it: the caller may close its handle
// at once (fire-and-forget threads) without pulling the start data away.
struct start_block {
    thread_proc proc;
    void* arg;
};

DWORD WINAPI thread_start(LPVOID param)
{
    const start_block start = *static_cast<start_block*>(param);
    delete static_cast<start_block*>(param);
    return start.proc(start.arg);
}

} // namespace

thread* thread_create(thread_proc proc, void* arg, bool suspended)
{
    if (hooks::should_fail(hooks::op::thread_create))
        return nullptr;
    auto* t = new (std::nothrow) thread{nullptr};
    auto* start = new (std::nothrow) start_block{proc, arg};
    if (t != nullptr && start != nullptr) {
        DWORD id = 0;
        t->handle = CreateThread(nullptr, 0, thread_start, start, suspended ? CREATE_SUSPENDED : 0, &id);
        if (t->handle != nullptr)
            return t;
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    delete start;
    delete t;
    return nullptr;
}

bool thread_resume(thread* t) { return ResumeThread(t->handle) != static_cast<DWORD>(-1); }

uint32_t thread_exit_code(thread* t)
{
    DWORD code = 0;
    return GetExitCodeThread(t->handle, &code) ? code : 0;
}

wait_result thread_wait(thread* t, uint32_t timeout_ms) { return win32::wait_for(t->handle, timeout_ms); }

bool thread_set_priority(thread* t, int priority) { return SetThreadPriority(t->handle, priority) != FALSE; }

void thread_close(thread* t)
{
    if (t == nullptr)
        return;
    CloseHandle(t->handle);
    delete t;
}

// Measured on tick_count, so a test's clock governs it.
void sleep_ms(uint32_t ms)
{
    if (ms == 0) {
        Sleep(0);
        return;
    }
    const deadline until(ms);
    for (uint32_t slice = until.slice(); slice != 0; slice = until.slice())
        Sleep(slice);
}

} // namespace plat
