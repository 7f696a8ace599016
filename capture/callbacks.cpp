// The host's callback: one short thread per notification, carrying its own
// copy of the callback, the user value and the code, so that it never
// touches the session, which the host may end meanwhile.
#include "capture/capture_session.h"

#include "frame/errors.h"
#include "frame/gate.h"
#include "frame/timeouts.h"

#include <new>

namespace {

struct notification {
    VadiruCapCallback callback;
    uint32_t user;
    uint32_t code;
};

uint32_t deliver(void* arg)
{
    auto* n = static_cast<notification*>(arg);
    {
        const GateCallbackScope scope;
        n->callback(n->user, n->code);
    }
    delete n;
    return 0;
}

} // namespace

uint32_t CaptureSession::SetCallback(VadiruCapCallback callback, uint32_t user)
{
    if (callback == nullptr) {
        ReportSessionError(243, VADIRU_ERR_CAP_NO_CALLBACK, nullptr);
        return 0;
    }
    plat::mutex_lock(hFileLock, plat::wait_forever);
    pfnCallback = callback;
    dwCallbackUser = user;
    plat::mutex_unlock(hFileLock);
    return 1;
}

// Runs on the capture thread (the host's for the first file). Threads that
// have ended are closed here; the rest at unpreparation.
void CaptureSession::NotifyHost(uint32_t code)
{
    plat::mutex_lock(hFileLock, plat::wait_forever);
    const notification given{pfnCallback, dwCallbackUser, code};
    plat::mutex_unlock(hFileLock);
    if (given.callback == nullptr)
        return;
    dwCallbackCode = code;
    auto* n = new (std::nothrow) notification{given};
    if (n == nullptr)
        return;
    plat::thread* t = plat::thread_create(deliver, n, false);
    if (t == nullptr) {
        delete n; // the notification is lost
        return;
    }
    plat::mutex_lock(hFileLock, plat::wait_forever);
    std::erase_if(callbackThreads, [](plat::thread* old) {
        if (plat::thread_exit_code(old) == plat::still_active)
            return false;
        plat::thread_close(old);
        return true;
    });
    callbackThreads.push_back(t);
    bCallbackBusy = 1;
    plat::mutex_unlock(hFileLock);
}

// A callback that does not return in time is left to run on its own copy.
// Meanwhile a call a callback makes is refused rather than waited for: the
// caller may hold the gate.
void CaptureSession::WaitForCallbacks()
{
    const GateAwaitingCallbacks awaiting;
    plat::mutex_lock(hFileLock, plat::wait_forever);
    std::vector<plat::thread*> threads;
    threads.swap(callbackThreads);
    bCallbackBusy = 0;
    plat::mutex_unlock(hFileLock);
    const uint32_t bound = timeout_ms(timeout::capture_callbacks);
    const uint32_t start = plat::tick_count();
    for (plat::thread* t : threads) {
        const uint32_t spent = plat::tick_count() - start;
        plat::thread_wait(t, spent < bound ? bound - spent : 0);
        plat::thread_close(t);
    }
}
