#include "infowin/info_template.h"

#include <iterator>

namespace infowin {
namespace {

using plat::control_kind;

// The labels of 1016 and 1017 read "dropped" (the original texts misspell it).
const plat::dialog_control controls[] = {
    {id_close, control_kind::default_button, "Close", 238, 96, 50, 14},
    {id_avi_label, control_kind::text, "AVIFILL", 7, 10, 40, 8},
    {id_avi_percent, control_kind::text, "100 %", 228, 9, 20, 10},
    {id_avi_bar, control_kind::progress, "Progress1", 54, 10, 174, 8},
    {id_speed_label, control_kind::text_centred, "Update speed", 40, 86, 54, 8},
    {id_speed, control_kind::trackbar, "Slider1", 36, 96, 64, 9},
    {id_slow, control_kind::text, "slow", 10, 97, 22, 8},
    {id_fast, control_kind::text, "fast", 101, 97, 40, 8},
    {id_last_rate, control_kind::text, "0", 58, 30, 30, 8},
    {id_avg_rate, control_kind::text, "0", 58, 42, 30, 8},
    {id_last_rate_label, control_kind::text, "Last IO (KB/s)", 7, 30, 51, 8},
    {id_avg_rate_label, control_kind::text, "Avg (KB/s):", 7, 42, 45, 8},
    {id_avi_file, control_kind::text, "IDC_CURAVIFILE_VAL", 56, 58, 230, 8},
    {id_reading_label, control_kind::text, "Reading file:", 7, 58, 42, 8},
    {id_clip_dropped_label, control_kind::text, "Frames dropped (clip):", 152, 30, 73, 8},
    {id_total_dropped_label, control_kind::text, "Frames dropped (total):", 152, 42, 73, 8},
    {id_clip_dropped, control_kind::text, "0", 226, 30, 20, 8},
    {id_total_dropped, control_kind::text, "0", 226, 42, 20, 8},
    {id_wav_file, control_kind::text, "IDC_CURWAVFILE_VAL", 56, 68, 230, 8},
    {id_wav_bar, control_kind::progress, "Progress1", 54, 19, 174, 8},
    {id_wav_label, control_kind::text, "WAVFILL", 7, 19, 40, 8},
    {id_wav_percent, control_kind::text, "100 %", 228, 19, 20, 10},
    {id_avi_kb, control_kind::text, "100", 255, 9, 29, 10},
    {id_wav_kb, control_kind::text, "100", 255, 19, 29, 10},
    {id_debug, control_kind::text, "IDC_DEBUG_TXT", 108, 82, 180, 8},
};

const plat::dialog_template info{101, "RadirAzoviz Info Window", 295, 117, "MS Sans Serif", 8, controls,
                                 std::size(controls)};

} // namespace

const plat::dialog_template& info_template()
{
    return info;
}

} // namespace infowin
