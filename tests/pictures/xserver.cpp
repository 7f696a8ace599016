#include "pictures/xserver.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pictures_test {
namespace {

// Xvfb writes its display number to the pipe once it accepts connections.
bool read_display_number(int fd, std::string* number)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char c = 0;
    while (std::chrono::steady_clock::now() < give_up) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        if (read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return !number->empty();
        number->push_back(c);
    }
    return false;
}

uint32_t channel_value(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    return ((pixel & mask) >> shift) * 255 / (mask >> shift);
}

} // namespace

uint32_t rgb_image::level(uint32_t x, uint32_t y) const
{
    const uint8_t* p = at(x, y);
    return (uint32_t(p[0]) + p[1] + p[2]) / 3;
}

bool x_server::start(std::string* why)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *why = "pipe failed";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], 3);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    const bool started = pid_ > 0 && read_display_number(fds[0], &number);
    close(fds[0]);
    if (!started) {
        *why = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    connection_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) {
        *why = "no connection to " + display_;
        return false;
    }
    return true;
}

x_server::~x_server()
{
    if (connection_)
        xcb_disconnect(connection_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    unsetenv("DISPLAY");
}

uint32_t x_server::make_window(uint32_t width, uint32_t height, int x, int y)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    xcb_window_t w = xcb_generate_id(connection_);
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(x), int16_t(y), uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(connection_, w);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return w;
}

void x_server::destroy_window(uint32_t window)
{
    xcb_destroy_window(connection_, window);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

rgb_image x_server::grab(uint32_t window)
{
    rgb_image image;
    auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry)
        return image;
    image.width = geometry->width;
    image.height = geometry->height;
    free(geometry);
    auto* reply = xcb_get_image_reply(connection_,
                                      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                    uint16_t(image.width), uint16_t(image.height), ~0u),
                                      nullptr);
    if (!reply)
        return {};
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                visual = v.data;
    const uint8_t* data = xcb_get_image_data(reply);
    image.rgb.resize(size_t(image.width) * image.height * 3);
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, data + i * 4, 4);  // Xvfb: 32 bits a pixel, host order
        image.rgb[i * 3] = uint8_t(channel_value(pixel, visual->red_mask));
        image.rgb[i * 3 + 1] = uint8_t(channel_value(pixel, visual->green_mask));
        image.rgb[i * 3 + 2] = uint8_t(channel_value(pixel, visual->blue_mask));
    }
    free(reply);
    return image;
}

void XServerTest::SetUp()
{
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
}

void XServerTest::TearDown() {}

void NoDisplayTest::SetUp()
{
    if (const char* d = std::getenv("DISPLAY")) {
        had_ = true;
        saved_ = d;
    }
    unsetenv("DISPLAY");
}

void NoDisplayTest::TearDown()
{
    if (had_)
        setenv("DISPLAY", saved_.c_str(), 1);
}

} // namespace pictures_test
