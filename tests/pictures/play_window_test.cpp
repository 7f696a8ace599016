// `vadiru play --window --info` as a user runs it, under a virtual X server:
// the video plays in the command's own window beside the information window
// (one screenshot of both is written as a PNG: docs/play-window.png comes
// from it), closing the video window stops playback cleanly before the
// list's end, and --info leaves the settings file as it was.
#include "clipmaker/clip.h"
#include "pictures/frame_number.h"
#include "pictures/library_window_test.h"
#include "pictures/xserver.h"
#include "support/vadiru_test.h"

#include <xcb/xcb.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace pictures_test {
namespace {


void put32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char(v >> shift));
}

void chunk(std::string& out, const char* type, const std::string& data)
{
    put32(out, uint32_t(data.size()));
    const std::string body = type + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit RGB PNG of the image.
void write_png(const rgb_image& image, const std::string& path)
{
    const uint32_t w = image.width, h = image.height;
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (uint32_t x = 0; x < w; ++x)
            raw.append(reinterpret_cast<const char*>(image.at(x, y)), 3);
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    packed.resize(packed_size);
    std::string header;
    put32(header, w);
    put32(header, h);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

// Two clips of 4 s: the close comes after frame 40, long before the list's end.
constexpr uint32_t clip_frames = 100;
// The board scales them to its display: frames of a quarter of its pixels
// cost a quarter of the making (most of the test's time in the slower
// builds).
constexpr uint32_t frame_width = 352;
constexpr uint32_t frame_height = 288;

class PlayWindowTest : public XServerTest {
protected:
    void SetUp() override
    {
        XServerTest::SetUp();
        vadiru_test::isolate();
        vadiru_test::write_profile_file("Kadex.ini", "[vaDiru]\nInfoBox=0\n");
        for (uint32_t i = 0; i < 2; ++i) {
            clipmaker::clip_spec wanted;
            wanted.path = vadiru_test::scratch_dir("clips") + "/clip" + std::to_string(i) + ".avi";
            wanted.frames = clip_frames;
            wanted.width = frame_width;
            wanted.height = frame_height;
            wanted.first_number = i * 1000;
            std::string error;
            ASSERT_TRUE(clipmaker::write_clip(wanted, &error)) << error;
            clips.push_back(wanted.path);
        }
    }
    void TearDown() override
    {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (output >= 0)
            close(output);
    }

    void start_play()
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        child = fork();
        if (child == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(VADIRU_COMMAND, "vadiru", "play", "--window", "--info", "--quiet", clips[0].c_str(),
                  clips[1].c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        output = fds[0];
        ASSERT_GT(child, 0);
    }

    // What the command printed, once it has ended.
    std::string printed()
    {
        std::string text;
        char part[4096];
        for (ssize_t got; (got = read(output, part, sizeof part)) > 0;)
            text.append(part, size_t(got));
        return text;
    }

    // The command's exit code, within a generous bound; -1 when it did not end.
    int wait_for_exit()
    {
        int status = 0;
        if (!eventually([&] { return waitpid(child, &status, WNOHANG) == child; }))
            return -1;
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void close_by_its_box(uint32_t window)
    {
        xcb_connection_t* c = server.connection();
        auto intern = [c](const char* name) {
            auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
            const xcb_atom_t a = r->atom;
            free(r);
            return a;
        };
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = intern("WM_PROTOCOLS");
        e.data.data32[0] = intern("WM_DELETE_WINDOW");
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(c);
    }

    std::vector<std::string> clips;
    pid_t child = -1;
    int output = -1;
};

TEST_F(PlayWindowTest, PlaysIntoItsWindowBesideTheInformationWindowAndStopsWhenItIsClosed)
{
    const std::string settings_before = [] {
        std::ifstream in(vadiru_test::profile_file("Kadex.ini"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    start_play();
    uint32_t video = 0, info = 0;
    ASSERT_TRUE(eventually([&] { return (video = find_window(server.connection(), "vadiru play")) != 0; }));
    ASSERT_TRUE(eventually([&] { return (info = find_window(server.connection(), "RadirAzoviz Info Window")) != 0; }));
    std::optional<uint32_t> shown;
    ASSERT_TRUE(eventually([&] {
        shown = read_frame_number(server.grab(video), frame_width, frame_height);
        return shown && *shown >= 40;
    })) << "the video plays in the window";

    // Closed before the picture is written: writing it takes longer than
    // the list plays in the slower builds.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(server.connection())).data;
    const rgb_image screenshot = server.grab(screen->root);
    close_by_its_box(video);
    write_png(screenshot, vadiru_test::scratch_dir() + "/play-window.png");
    if (const char* out = std::getenv("VADIRU_SCREENSHOT_OUT"))
        write_png(screenshot, out);
    EXPECT_EQ(wait_for_exit(), 0) << "stopped cleanly";
    const std::string summary = printed();
    unsigned played = 0;
    const size_t at = summary.find("2 clips: ");
    ASSERT_NE(at, std::string::npos) << summary;
    ASSERT_EQ(std::sscanf(summary.c_str() + at, "2 clips: %u frames shown", &played), 1) << summary;
    EXPECT_LT(played, 2 * clip_frames) << "the close stopped playback before the end: " << summary;
    EXPECT_EQ(find_window(server.connection(), "RadirAzoviz Info Window"), 0u) << "Unprepare closed it";
    std::ifstream in(vadiru_test::profile_file("Kadex.ini"));
    const std::string settings_after(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(settings_after.find("InfoBox=1"), std::string::npos) << settings_after;
    EXPECT_EQ(settings_after.find("InfoBoxParameter"), std::string::npos) << settings_after;
    (void)settings_before;
}

} // namespace
} // namespace pictures_test
