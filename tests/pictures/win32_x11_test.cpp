// The Windows build's windows under Wine on a virtual X server: the host's
// window services on a real window (made as the command makes its own), and
// the information window's controls, placement and speed while a list is
// prepared.
#include "board/sim/kdxsim.h"
#include "clipmaker/clip.h"
#include "frame/state.h"
#include "infowin/info_state.h"
#include "infowin/info_template.h"
#include "platform/platform.h"
#include "playback/cache_reader.h"
#include "support/vadiru_test.h"
#include "tools/host_window.h"
#include "vadiru.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace infowin;

bool eventually(const std::function<bool()>& done)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

const uint8_t quadrants[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

TEST(Win32Window, ServicesWorkOnARealWindow)
{
    void* w = tool_os::window_open("window test", 200, 100);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(plat::window_exists(w));
    EXPECT_FALSE(plat::window_exists(nullptr));
    plat::window_rect r{};
    ASSERT_TRUE(plat::window_client_rect(w, &r));
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    tool_os::window_closed(w);  // handles the window's first messages
    ASSERT_TRUE(plat::window_draw_rgb(w, {0, 0, 200, 100}, quadrants, 2, 2));
    HDC dc = GetDC(static_cast<HWND>(w));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 190, 90), RGB(255, 255, 255));
    ASSERT_TRUE(plat::window_fill_black(w));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0));
    ReleaseDC(static_cast<HWND>(w), dc);
    tool_os::window_close(w);
    EXPECT_FALSE(plat::window_exists(w));
}

class Win32InfoWindow : public vadiru_test::AttachedTest {
protected:
    void before_attach() override
    {
        kdxsim_reset();
        kdxsim_set("KDXSIM_SPEED", "max");
        vadiru_test::write_profile_file("Kadex.ini",
                                        "[vaDiru]\nInfoBox=1\nAllocateOnce=0\nInfoBoxParameter=40 30 9\n");
    }
    void TearDown() override
    {
        zkAVIPlay_Unprepare(1);
        zkAVIPlay_GoodBye(1);
        AttachedTest::TearDown();
    }
    static std::string text(HWND w, int id)
    {
        char t[300] = {};
        GetDlgItemTextA(w, id, t, sizeof(t));
        return t;
    }
};

TEST_F(Win32InfoWindow, ShowsItsControlsAtTheSavedPlaceWithTheSpeedClamped)
{
    hInstance = GetModuleHandleA(nullptr);  // the resource is linked into this program
    ASSERT_NE(zkAVIPlay_Init(0, 0), 0);
    ASSERT_EQ(zkAVIPlay_Open(1), 1u);
    clipmaker::clip_spec wanted;
    wanted.path = vadiru_test::scratch_dir("clips") + "/clip.avi";
    wanted.frames = 10;
    wanted.width = 176;
    wanted.height = 144;
    std::string error;
    ASSERT_TRUE(clipmaker::write_clip(wanted, &error)) << error;
    ASSERT_EQ(zkAVIPlay_AddFile(1, wanted.path.c_str(), 0), 1u);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    HWND w = nullptr;
    ASSERT_TRUE(eventually([&] { return (w = FindWindowA(nullptr, "RadirAzoviz Info Window")) != nullptr; }));
    ASSERT_TRUE(eventually([] { return bInfoWindowUp.load() == 1; }));
    // The update thread clamps the loaded level just after it says it is up.
    EXPECT_TRUE(eventually([] { return nInfoSpeed.load() == 5 && dwInfoInterval.load() == 100u; }))
        << "a saved 9 is clamped: " << nInfoSpeed.load();
    EXPECT_EQ(text(w, id_avi_label), "AVI cache");
    EXPECT_EQ(text(w, id_clip_dropped_label), "Frames dropped (clip):");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, id_wav_bar)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(w, id_avi_bar)));
    EXPECT_TRUE(eventually([&] { return text(w, id_avi_file) == "video reading done"; })) << text(w, id_avi_file);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(vadiru_test::ini_value("Kadex.ini", "vaDiru", "InfoBoxParameter"), "40 30 5");
}

} // namespace
