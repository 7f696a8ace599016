#include "infowin/info_state.h"

#include <algorithm>
#include <cstdio>

std::atomic<plat::dialog*> hInfoDlg{nullptr};
std::atomic<uint32_t> bInfoRun{0};
std::atomic<uint32_t> bInfoStarted{0};
std::atomic<void*> hPrevForeground{nullptr};
InfoRect rcInfo;
std::atomic<int32_t> nInfoSpeed{3};
std::atomic<uint32_t> dwInfoInterval{500};

namespace {

constexpr const char* ini_file = "Kadex.ini";
constexpr const char* ini_section = "vaDiru";
constexpr const char* ini_key = "InfoBoxParameter";
constexpr size_t parameter_chars = 200;

// Trackbar notification codes.
constexpr uint32_t line_up = 0, line_down = 1, page_up = 2, page_down = 3, thumb_position = 4, top = 6,
                   bottom = 7;

} // namespace

plat::dialog* dialog_failed()
{
    return reinterpret_cast<plat::dialog*>(~uintptr_t{0});
}

uint32_t InfoIntervalFor(int32_t level)
{
    constexpr uint32_t intervals[] = {1000, 750, 500, 250, 100};
    return intervals[std::clamp(level, info_speed_slowest, info_speed_fastest) - 1];
}

// Home (top) lowers the level by one like the other codes towards the
// start, End raises it by one: the level follows the codes, not the thumb.
void InfoSpeedChange(uint32_t code, int32_t position)
{
    int32_t level = nInfoSpeed.load();
    if (code == line_up || code == page_up || code == top)
        --level;
    else if (code == line_down || code == page_down || code == bottom)
        ++level;
    else if (code == thumb_position)
        level = position;
    level = std::clamp(level, info_speed_slowest, info_speed_fastest);
    nInfoSpeed = level;
    dwInfoInterval = InfoIntervalFor(level);
}

// Fields missing from the text keep their values.
void LoadInfoParameter()
{
    char text[parameter_chars + 1] = {};
    plat::profile_get_string(ini_file, ini_section, ini_key, "0 0 3", text, sizeof(text));
    long left = rcInfo.left;
    long top_edge = rcInfo.top;
    int speed = nInfoSpeed.load();
    std::sscanf(text, "%ld %ld %d", &left, &top_edge, &speed);
    rcInfo.left = int32_t(left);
    rcInfo.top = int32_t(top_edge);
    nInfoSpeed = speed;
}

// A failed write is ignored.
void SaveInfoParameter()
{
    char text[64];
    std::snprintf(text, sizeof(text), "%ld %ld %d", long(rcInfo.left.load()), long(rcInfo.top.load()),
                  int(nInfoSpeed.load()));
    plat::profile_write_string(ini_file, ini_section, ini_key, text);
}
