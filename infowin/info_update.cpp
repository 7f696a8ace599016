// The update thread: places and shows the window, then rewrites its texts
// and bars every dwInfoInterval ms from the engine's values, which it reads
// without a lock (it needs a recent value of each, not a consistent set).
#include "infowin/info_threads.h"

#include "infowin/info_state.h"
#include "infowin/info_template.h"
#include "media/play_list.h"
#include "playback/cache_reader.h"
#include "playback/engine_state.h"

#include <cstdio>

namespace infowin {

plat::event* update_wake = nullptr;

namespace {

constexpr uint32_t none_shown = 0xFFFFFFFF;
constexpr uint32_t dialog_poll_ms = 10;
constexpr auto relaxed = std::memory_order_relaxed;

// The values last written, so that unchanged texts are not rewritten.
struct shown_values {
    uint32_t files_read = none_shown;
    uint32_t wav_entry = none_shown;
    uint32_t clip_dropped = 0;
    uint32_t dropped = 0;
};

void set_number(plat::dialog* d, uint16_t id, uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%lu", static_cast<unsigned long>(value));
    plat::dialog_set_text(d, id, text);
}

void show_fill(plat::dialog* d, uint16_t bar, uint16_t percent_id, uint16_t kb_id, uint32_t fill, uint32_t size)
{
    if (size == 0)
        return;
    const uint32_t p = fill * 100 / size;  // unsigned 32-bit, as the engine counts
    char text[24];
    plat::dialog_set_position(d, bar, int32_t(p));
    std::snprintf(text, sizeof(text), "%d %%", int(p));
    plat::dialog_set_text(d, percent_id, text);
    std::snprintf(text, sizeof(text), "%lu KB", static_cast<unsigned long>(fill / 1024));
    plat::dialog_set_text(d, kb_id, text);
}

// "(n) name" of the entry, or done when every entry is read.
void show_entry(plat::dialog* d, uint16_t id, uint32_t entry, bool wav, const char* done)
{
    char text[MAX_PATH_CHARS + 24];
    if (entry < dwFileCount) {
        const FileDesc& file = playList[entry].file;
        std::snprintf(text, sizeof(text), "(%lu) %s", static_cast<unsigned long>(entry + 1),
                      wav ? file.wav.szName : file.szName);
        plat::dialog_set_text(d, id, text);
    } else {
        plat::dialog_set_text(d, id, done);
    }
}

void update_once(plat::dialog* d, shown_values& last)
{
    set_number(d, id_last_rate, dwLastReadRate.load(relaxed));
    set_number(d, id_avg_rate, dwAvgReadRate.load(relaxed));
    show_fill(d, id_avi_bar, id_avi_percent, id_avi_kb, dwAviCacheFill.load(relaxed), dwAviCacheSize);
    if (uint32_t read = dwFilesRead.load(relaxed); read != last.files_read) {
        last.files_read = read;
        show_entry(d, id_avi_file, read, false, "video reading done");
    }
    if (uint32_t n = playStatus.dwClipDropped.load(relaxed); n != last.clip_dropped) {
        last.clip_dropped = n;
        set_number(d, id_clip_dropped, n);
    }
    if (uint32_t n = playStatus.dwDropped.load(relaxed); n != last.dropped) {
        last.dropped = n;
        set_number(d, id_total_dropped, n);
    }
    if (bAnyWav != 1)
        return;
    show_fill(d, id_wav_bar, id_wav_percent, id_wav_kb, dwWavCacheFill.load(relaxed), dwWavCacheSize);
    if (uint32_t entry = dwWavEntry.load(relaxed); entry != last.wav_entry) {
        last.wav_entry = entry;
        show_entry(d, id_wav_file, entry, true, "audio reading done");
    }
}

// A saved position of 0, 0 keeps where the system placed the window.
void place(plat::dialog* d)
{
    LoadInfoParameter();
    plat::window_rect now{};
    plat::dialog_window_rect(d, &now);
    const int32_t left = rcInfo.left.load();
    const int32_t top = rcInfo.top.load();
    if (left == 0 && top == 0)
        rcInfo.set(now);
    else
        rcInfo.set({left, top, left + (now.right - now.left), top + (now.bottom - now.top)});
    plat::dialog_place_topmost(d, rcInfo.get());
    plat::set_foreground_window(hPrevForeground.load());
}

} // namespace

uint32_t UpdateThread(void*)
{
    plat::dialog* d = hInfoDlg.load();
    for (; d == nullptr && bInfoRun.load(); d = hInfoDlg.load())
        plat::sleep_ms(dialog_poll_ms);
    if (d == nullptr || d == dialog_failed())
        return 0;
    place(d);
    bInfoWindowUp = 1;
    InfoSpeedChange(4, nInfoSpeed.load());
    shown_values last;
    while (bInfoRun.load()) {
        plat::event_wait(update_wake, dwInfoInterval.load());
        if (!bInfoRun.load())
            break;
        update_once(d, last);
    }
    bInfoWindowUp = 0;
    return 0;
}

} // namespace infowin
