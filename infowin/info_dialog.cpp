// The dialog thread: runs dialog template 101 until the dialog ends.
#include "infowin/info_threads.h"

#include "frame/state.h"
#include "infowin/info_state.h"
#include "infowin/info_template.h"
#include "playback/engine_state.h"

namespace infowin {
namespace {

constexpr uint16_t wav_controls[] = {id_wav_bar, id_wav_label, id_wav_percent, id_wav_kb};

class info_dialog final : public plat::dialog_handler {
public:
    void created(plat::dialog* d) override
    {
        hInfoDlg = d;
        const bool wav = bAnyWav == 1;
        plat::dialog_set_text(d, id_avi_label, wav ? "Video cache" : "AVI cache");
        if (wav)
            plat::dialog_set_text(d, id_wav_label, "Audio cache");
        for (uint16_t id : wav_controls)
            plat::dialog_show_control(d, id, wav);
        for (uint16_t bar : {id_avi_bar, id_wav_bar}) {
            plat::dialog_set_range(d, bar, 0, 100);
            plat::dialog_set_position(d, bar, 0);
        }
        plat::dialog_set_range(d, id_speed, info_speed_slowest, info_speed_fastest);
        plat::dialog_set_position(d, id_speed, nInfoSpeed.load());
        for (uint16_t id : {id_avi_file, id_wav_file, id_debug})
            plat::dialog_set_text(d, id, "");
    }

    void command(plat::dialog* d, uint16_t id) override
    {
        if (id == id_close)
            CloseWindow();
        else if (id == command_end)
            plat::dialog_end(d);
    }

    void scrolled(plat::dialog*, uint32_t code, int32_t position) override { InfoSpeedChange(code, position); }
};

} // namespace

uint32_t DialogThread(void*)
{
    hPrevForeground = plat::foreground_window();
    info_dialog handler;
    if (!plat::dialog_run(hInstance, info_template(), handler))
        hInfoDlg = dialog_failed();
    return 0;
}

} // namespace infowin
