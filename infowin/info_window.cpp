#include "infowin/info_window.h"

#include "frame/settings.h"
#include "frame/timeouts.h"
#include "infowin/info_state.h"
#include "infowin/info_template.h"
#include "infowin/info_threads.h"
#include "playback/cache_reader.h"

namespace {

std::atomic<bool> forced{false};
// Started and reaped on the host's thread only.
plat::thread* dialog_thread = nullptr;
plat::thread* update_thread = nullptr;

// Both threads end by themselves once closed; the host's thread waits for
// them (the dialog's own thread never does: it would wait for itself).
// A thread that does not end in time keeps running on what it uses, which
// lives for the process; its handle is given up.
void reap(plat::thread*& t)
{
    if (t && plat::thread_wait(t, timeout_ms(timeout::info_window_end)) == plat::wait_result::acquired)
        plat::thread_close(t);
    t = nullptr;
}

void reap_threads()
{
    reap(dialog_thread);
    reap(update_thread);
}

} // namespace

namespace infowin {

// InfoWindowClose's own steps, also run by the Close button.
void CloseWindow()
{
    if (bInfoStarted.load() != 1)
        return;
    plat::dialog* d = hInfoDlg.load();
    plat::window_rect r{};
    if (d && d != dialog_failed() && plat::dialog_window_rect(d, &r))
        rcInfo.set(r);
    if (!forced.load())  // a run shown by force leaves the settings file alone
        SaveInfoParameter();
    if (d) {
        if (d != dialog_failed())
            plat::dialog_send_command(d, command_end);
        hInfoDlg = nullptr;
    }
    bInfoRun = 0;
    bInfoStarted = 0;
    plat::event_set(update_wake);
}

} // namespace infowin

void InfoWindowForce(bool on)
{
    forced = on;
}

void InfoWindowStart()
{
    if (settings.InfoBox == 0 && !forced.load())
        return;
    reap_threads();
    dwAvgReadRate = 0;
    dwLastReadRate = 0;
    bInfoRun = 1;
    hInfoDlg = nullptr;
    if (!infowin::update_wake)
        infowin::update_wake = plat::event_create(false, false);
    plat::event_reset(infowin::update_wake);
    dialog_thread = plat::thread_create(infowin::DialogThread, nullptr, false);
    update_thread = plat::thread_create(infowin::UpdateThread, nullptr, false);
    if (update_thread) {
        bInfoStarted = 1;
        plat::thread_set_priority(update_thread, 1);
    }
}

void InfoWindowClose()
{
    infowin::CloseWindow();
    reap_threads();
}
