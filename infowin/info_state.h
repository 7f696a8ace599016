// The state the information window's threads share (per process). The host
// thread starts and closes, the dialog thread answers the button and the
// trackbar, the update thread writes the texts; each value is atomic.
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <cstdint>

// The dialog; null until it exists and after it is closed, dialog_failed
// when it could not be created.
extern std::atomic<plat::dialog*> hInfoDlg;
extern std::atomic<uint32_t> bInfoRun;
extern std::atomic<uint32_t> bInfoStarted;
extern std::atomic<void*> hPrevForeground;
// The window's placement (screen pixels), loaded from and saved to
// "InfoBoxParameter". Written by the update thread (load) and by InfoWindowClose.
struct InfoRect {
    std::atomic<int32_t> left{0}, top{0}, right{0}, bottom{0};

    plat::window_rect get() const { return {left.load(), top.load(), right.load(), bottom.load()}; }
    void set(const plat::window_rect& r)
    {
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
    }
};
extern InfoRect rcInfo;
extern std::atomic<int32_t> nInfoSpeed;
extern std::atomic<uint32_t> dwInfoInterval;

plat::dialog* dialog_failed();

// The speed levels 1 to 5 and their update intervals in ms.
constexpr int32_t info_speed_slowest = 1;
constexpr int32_t info_speed_fastest = 5;
uint32_t InfoIntervalFor(int32_t level);
// The trackbar's scroll code and thumb position: lowers, raises or sets the
// level, clamps it and sets the interval.
void InfoSpeedChange(uint32_t code, int32_t position);

// "InfoBoxParameter" of "Kadex.ini", section "vaDiru": "left top speed".
void LoadInfoParameter();
void SaveInfoParameter();
