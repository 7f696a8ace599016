// Dialog template 101, "RadirAzoviz Info Window": the window's controls in
// template order, rectangles in dialog units.
#pragma once

#include "platform/platform.h"

namespace infowin {

enum control_id : uint16_t {
    id_close = 1,
    id_avi_label = 1002,
    id_avi_percent = 1003,
    id_avi_bar = 1004,
    id_speed_label = 1005,
    id_speed = 1006,
    id_slow = 1007,
    id_fast = 1008,
    id_last_rate = 1009,
    id_avg_rate = 1010,
    id_wav_bar = 1011,
    id_last_rate_label = 1012,
    id_avg_rate_label = 1013,
    id_avi_file = 1014,
    id_reading_label = 1015,
    id_clip_dropped_label = 1016,
    id_total_dropped_label = 1017,
    id_clip_dropped = 1018,
    id_total_dropped = 1019,
    id_wav_file = 1020,
    id_wav_label = 1021,
    id_wav_percent = 1022,
    id_avi_kb = 1023,
    id_wav_kb = 1024,
    id_debug = 1025,
};

// The command that ends the dialog.
constexpr uint16_t command_end = 102;

const plat::dialog_template& info_template();

} // namespace infowin
