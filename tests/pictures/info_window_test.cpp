// The information window on a virtual X server: found by its caption,
// always on top, its texts read back from screenshots by matching the
// glyphs of the dialog's font, its speed levels, its saved position, the
// keyboard and the Close button; with InfoBox = 0 or without a display
// nothing is shown and Prepare and Unprepare go on as before.
#include "board/sim/kdxsim.h"
#include "clipmaker/clip.h"
#include "infowin/info_state.h"
#include "infowin/info_template.h"
#include "pictures/library_window_test.h"
#include "pictures/xserver.h"
#include "platform/hooks.h"
#include "playback/cache_reader.h"
#include "playback/engine_state.h"

#include <xcb/xcb.h>
#include "support/vadiru_test.h"
#include "vadiru.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace pictures_test {
namespace {

using namespace infowin;

constexpr const char* caption = "RadirAzoviz Info Window";
constexpr uint32_t key_home = 0xFF50, key_end = 0xFF57, key_right = 0xFF53;


class InfoWindowTest : public LibraryWindowTest<x_server> {
protected:
    void before_attach() override
    {
        nInfoSpeed = 3;  // as in a fresh process
        kdxsim_reset();
        kdxsim_set("KDXSIM_SPEED", "max");
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nInfoBox=" + std::to_string(info_box) +
                                                         "\nAllocateOnce=0\nUnbufferedRead=0\n" + parameter);
    }

    void add_clips(bool wav)
    {
        for (uint32_t i = 0; i < 2; ++i) {
            clipmaker::clip_spec wanted;
            wanted.path = vadiru_test::scratch_dir("clips") + "/clip" + std::to_string(i) + ".avi";
            wanted.frames = 10;
            wanted.width = 176;
            wanted.height = 144;
            if (wav)
                wanted.wav_path = wanted.path + ".wav";
            std::string error;
            ASSERT_TRUE(clipmaker::write_clip(wanted, &error)) << error;
            if (wav)
                ASSERT_EQ(zkAVIPlay_AddFileEx(1, wanted.path.c_str(), wanted.wav_path.c_str(), 0, 0, 0), 1u);
            else
                ASSERT_EQ(zkAVIPlay_AddFile(1, wanted.path.c_str(), 0), 1u);
        }
    }

    // Prepares and waits until the window is up; returns it.
    uint32_t prepare(bool wav = false)
    {
        add_clips(wav);
        EXPECT_EQ(zkAVIPlay_Prepare(1), 1u);
        uint32_t w = 0;
        EXPECT_TRUE(eventually([&] { return (w = find_window(server.connection(), caption)) != 0; }));
        EXPECT_TRUE(eventually([] { return bInfoWindowUp.load() == 1; })) << "the update thread runs";
        return w;
    }

    plat::window_rect control(uint16_t id)
    {
        plat::window_rect r{};
        EXPECT_TRUE(plat::dialog_control_rect(hInfoDlg.load(), id, &r)) << id;
        return r;
    }

    // The control shows exactly text, glyph for glyph.
    bool shows(uint32_t window, uint16_t id, const std::string& text)
    {
        const plat::window_rect r = control(id);
        const auto width = uint32_t(r.right - r.left);
        const auto height = uint32_t(r.bottom - r.top);
        const rgb_image expected = render_text(server.connection(), text, width, height);
        const rgb_image got = crop(server.grab(window), uint32_t(r.left), uint32_t(r.top), width, height);
        return got.rgb == expected.rgb;
    }

    void expect_shows(uint32_t window, uint16_t id, const std::string& text)
    {
        EXPECT_TRUE(eventually([&] { return shows(window, id, text); })) << id << " does not read \"" << text << "\"";
    }

    // Nothing but the dialog's face where the control would be.
    bool blank(uint32_t window, uint16_t id)
    {
        const plat::window_rect r = control(id);
        const rgb_image part = crop(server.grab(window), uint32_t(r.left), uint32_t(r.top), uint32_t(r.right - r.left),
                                    uint32_t(r.bottom - r.top));
        for (size_t i = 0; i < part.rgb.size(); i += 3)
            if (part.rgb[i] != 0xD4 || part.rgb[i + 1] != 0xD0 || part.rgb[i + 2] != 0xC8)
                return false;
        return true;
    }

    int info_box = 1;
    std::string parameter;  // an InfoBoxParameter line of the settings file
};

TEST_F(InfoWindowTest, ShowsItsCaptionOnTopWithoutTheSecondBarWhenNoWavFileIsUsed)
{
    const uint32_t w = prepare();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(window_name(server.connection(), w), caption);
    const std::vector<std::string> state = window_atoms(server.connection(), w, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end()) << "always on top";
    expect_shows(w, id_avi_label, "AVI cache");
    expect_shows(w, id_clip_dropped_label, "Frames dropped (clip):");
    expect_shows(w, id_reading_label, "Reading file:");
    for (uint16_t id : {id_wav_bar, id_wav_label, id_wav_percent, id_wav_kb})
        EXPECT_TRUE(blank(w, id)) << id << " is hidden";
    EXPECT_FALSE(blank(w, id_avi_bar));
    EXPECT_TRUE(blank(w, id_debug)) << "cleared at start";
}

TEST_F(InfoWindowTest, WithWavFilesLabelsTheBarsVideoAndAudio)
{
    const uint32_t w = prepare(true);
    expect_shows(w, id_avi_label, "Video cache");
    expect_shows(w, id_wav_label, "Audio cache");
    EXPECT_FALSE(blank(w, id_wav_bar));
}

// The small list is read ahead whole by Prepare.
TEST_F(InfoWindowTest, SaysWhenTheVideoIsReadAndShowsTheFill)
{
    plat::profile_write_string("Kadex.ini", "vaDiru", "InfoBoxParameter", "0 0 5");
    const uint32_t w = prepare();
    ASSERT_EQ(dwFilesRead.load(), 2u);
    expect_shows(w, id_avi_file, "video reading done");
    const uint32_t fill = dwAviCacheFill.load() / 1024;
    expect_shows(w, id_avi_kb, std::to_string(fill) + " KB");
    expect_shows(w, id_total_dropped, "0");
}

// The cache filled again by the Play after a SetPosition, one clip a read,
// with the reader held at one of its reads: the first bar and its
// percentage show the fill held then, and more of it at a later read. (Each
// hold is a fill of its own: a read let go and a new hold armed at once
// could leave the first one held.)
class CacheFillTest : public InfoWindowTest {
protected:
    static constexpr uint32_t clips = 8;

    void before_attach() override
    {
        parameter = "InfoBoxParameter=0 0 5\n";  // updates every 100 ms
        InfoWindowTest::before_attach();
    }

    uint32_t prepare_large_list()
    {
        // One clip made, the others copies of it: files of their own to read.
        clipmaker::clip_spec wanted;
        wanted.path = vadiru_test::scratch_dir("clips") + "/big0.avi";
        wanted.frames = 24;
        wanted.audio_rate = 0;
        std::string error;
        EXPECT_TRUE(clipmaker::write_clip(wanted, &error)) << error;
        for (uint32_t i = 0; i < clips; ++i) {
            const std::string path = vadiru_test::scratch_dir("clips") + "/big" + std::to_string(i) + ".avi";
            if (i > 0)
                std::filesystem::copy_file(wanted.path, path, std::filesystem::copy_options::overwrite_existing);
            EXPECT_EQ(zkAVIPlay_AddFile(1, path.c_str(), 0), 1u);
        }
        PlayProperties props{};
        props.dwSize = sizeof(props);
        EXPECT_EQ(zkAVIPlay_GetPlayProperties(1, &props), 1u);
        props.dwCacheSize = 4u << 20;  // the smallest: each clip moves the bar
        EXPECT_EQ(zkAVIPlay_SetPlayProperties(1, &props), 1u);
        EXPECT_EQ(zkAVIPlay_Prepare(1), 1u);
        uint32_t w = 0;
        EXPECT_TRUE(eventually([&] { return (w = find_window(server.connection(), caption)) != 0; }));
        EXPECT_TRUE(eventually([] { return bInfoWindowUp.load() == 1; }));
        return w;
    }

    // The filled part of the bar, in pixels along its middle row.
    uint32_t bar_pixels(uint32_t window)
    {
        const plat::window_rect r = control(id_avi_bar);
        const rgb_image shot = server.grab(window);
        uint32_t filled = 0;
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint8_t* p = shot.at(uint32_t(x), uint32_t((r.top + r.bottom) / 2));
            filled += p[0] == 0x0A && p[1] == 0x24 && p[2] == 0x6A;
        }
        return filled;
    }

    // The bar and its percentage show the fill held now; returns the percentage.
    uint32_t expect_bar_shows_fill(uint32_t window, uint32_t cache_size)
    {
        const uint32_t percent = dwAviCacheFill.load() * 100 / cache_size;
        const plat::window_rect r = control(id_avi_bar);
        const uint32_t inner = uint32_t(r.right - r.left - 2);
        EXPECT_TRUE(eventually([&] { return bar_pixels(window) == percent * inner / 100; }))
            << bar_pixels(window) << " pixels filled, " << percent << " % held";
        expect_shows(window, id_avi_percent, std::to_string(percent) + " %");
        return percent;
    }
};

TEST_F(CacheFillTest, TheFirstBarMovesWhileTheCacheFills)
{
    using namespace plat::hooks;
    const uint32_t w = prepare_large_list();
    const uint32_t cache_size = dwAviCacheSize;
    // The percentage the window shows with the fill held at its nth read.
    auto held_at = [&](uint32_t nth) {
        const PlayPos start{0, POS_UNIT_FRAMES, 0};
        EXPECT_EQ(zkAVIPlay_SetPosition(1, &start, 0), 1u);  // stopped: the next Play fills again
        stall_read(nth);
        std::thread play([] { EXPECT_EQ(zkAVIPlay_Play(1), 1u); });
        struct release_at_end {
            std::thread& t;
            ~release_at_end()
            {
                release_reads();
                t.join();
            }
        } releasing{play};
        EXPECT_TRUE(eventually([] { return stalled_reads() == 1; })) << "the fill reads";
        return expect_bar_shows_fill(w, cache_size);
    };
    const uint32_t early = held_at(3);
    const uint32_t later = held_at(6);
    EXPECT_GT(early, 0u);
    EXPECT_GT(later, early);
    EXPECT_LT(later, 100u);
}

struct saved_speed {
    const char* name;
    const char* parameter;
    int32_t level;
    uint32_t interval;
};

class SavedSpeedTest : public InfoWindowTest, public ::testing::WithParamInterface<saved_speed> {
    void before_attach() override
    {
        parameter = std::string("InfoBoxParameter=") + GetParam().parameter + "\n";
        InfoWindowTest::before_attach();
    }
};

TEST_P(SavedSpeedTest, IsClampedToTheLevels)
{
    prepare();
    // The update thread clamps the loaded level just after it says it is up.
    EXPECT_TRUE(eventually([] {
        return nInfoSpeed.load() == GetParam().level && dwInfoInterval.load() == GetParam().interval;
    })) << nInfoSpeed.load() << " " << dwInfoInterval.load();
}

const saved_speed speeds[] = {
    {"Nine", "0 0 9", 5, 100},  {"Zero", "0 0 0", 1, 1000}, {"Two", "0 0 2", 2, 750},
    {"Missing", "0 0", 3, 500}, {"Default", "", 3, 500},
};
INSTANTIATE_TEST_SUITE_P(Saved, SavedSpeedTest, ::testing::ValuesIn(speeds), vadiru_test::named_case{});

TEST_F(InfoWindowTest, HomeLowersTheLevelByOneAndEndRaisesIt)
{
    plat::profile_write_string("Kadex.ini", "vaDiru", "InfoBoxParameter", "0 0 4");
    const uint32_t w = prepare();
    ASSERT_EQ(nInfoSpeed.load(), 4);
    send_key(server.connection(), w, key_home);
    EXPECT_TRUE(eventually([] { return nInfoSpeed.load() == 3; })) << nInfoSpeed.load();
    EXPECT_EQ(dwInfoInterval.load(), 500u);
    send_key(server.connection(), w, key_end);
    EXPECT_TRUE(eventually([] { return nInfoSpeed.load() == 4; }));
    send_key(server.connection(), w, key_right);
    EXPECT_TRUE(eventually([] { return nInfoSpeed.load() == 5; }));
    send_key(server.connection(), w, key_right);
    send_key(server.connection(), w, key_home);
    EXPECT_TRUE(eventually([] { return nInfoSpeed.load() == 4; })) << "clamped at 5, then one down";
}

TEST_F(InfoWindowTest, ItsPositionIsSavedAtCloseAndUsedAtTheNextPrepare)
{
    uint32_t w = prepare();
    const uint32_t values[] = {150, 120};
    xcb_configure_window(server.connection(), w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(server.connection());
    int x = 0, y = 0;
    ASSERT_TRUE(eventually([&] { return window_origin(server.connection(), w, &x, &y) && x == 150 && y == 120; }));
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_EQ(vadiru_test::ini_value("Kadex.ini", "vaDiru", "InfoBoxParameter"), "150 120 3");
    EXPECT_TRUE(eventually([&] { return find_window(server.connection(), caption) == 0; })) << "closed";

    // The library's move and this query come over two connections: the
    // server may answer the query first.
    w = prepare();
    EXPECT_TRUE(eventually([&] { return window_origin(server.connection(), w, &x, &y) && x == 150 && y == 120; }))
        << x << "," << y;
}

TEST_F(InfoWindowTest, TheCloseButtonClosesItUntilTheNextPrepare)
{
    const uint32_t w = prepare();
    int x = 0, y = 0;
    ASSERT_TRUE(window_origin(server.connection(), w, &x, &y));
    const plat::window_rect close = control(id_close);
    send_click(server.connection(), w, (close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EXPECT_TRUE(eventually([&] { return find_window(server.connection(), caption) == 0; }));
    EXPECT_EQ(bInfoStarted.load(), 0u);
    EXPECT_TRUE(eventually([] { return bInfoWindowUp.load() == 0; }));
    EXPECT_NE(x, 0) << "where the system placed it";
    EXPECT_EQ(vadiru_test::ini_value("Kadex.ini", "vaDiru", "InfoBoxParameter"),
              std::to_string(x) + " " + std::to_string(y) + " 3");
    EXPECT_EQ(zkAVIPlay_Unprepare(1), 1u);
}

class NoInfoBoxTest : public InfoWindowTest {
    void before_attach() override
    {
        info_box = 0;
        InfoWindowTest::before_attach();
    }
};

TEST_F(NoInfoBoxTest, PrepareShowsNothing)
{
    add_clips(false);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_EQ(bInfoStarted.load(), 0u);
    EXPECT_EQ(hInfoDlg.load(), nullptr);
    EXPECT_EQ(find_window(server.connection(), caption), 0u);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
    EXPECT_FALSE(vadiru_test::ini_value("Kadex.ini", "vaDiru", "InfoBoxParameter").has_value());
}

class NoDisplayInfoTest : public InfoWindowTest {
    void SetUp() override
    {
        with_display = false;
        InfoWindowTest::SetUp();
    }
};

// A dialog that cannot be created: nothing reported, the update thread ends.
TEST_F(NoDisplayInfoTest, PrepareAndUnprepareGoOnAsBefore)
{
    add_clips(false);
    ErrorInfoEx before{};
    zkAVIPlay_GetErrorEx(1, &before);
    ASSERT_EQ(zkAVIPlay_Prepare(1), 1u);
    EXPECT_TRUE(eventually([] { return hInfoDlg.load() == dialog_failed(); }));
    EXPECT_EQ(bInfoWindowUp.load(), 0u);
    ErrorInfoEx after{};
    zkAVIPlay_GetErrorEx(1, &after);
    EXPECT_EQ(after.dwError, before.dwError) << "nothing reported";
    EXPECT_EQ(after.dwLocation, before.dwLocation);
    ASSERT_EQ(zkAVIPlay_Unprepare(1), 1u);
}

} // namespace
} // namespace pictures_test
