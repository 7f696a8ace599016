// A virtual X server for the tests that look at windows: each test process
// starts its own Xvfb on a free display number (so that tests run in
// parallel), and DISPLAY names it while it runs. Screenshots are read back
// with GetImage.
#pragma once

#include "pictures/rgb_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace pictures_test {

class x_server {
public:
    x_server() = default;
    x_server(const x_server&) = delete;
    x_server& operator=(const x_server&) = delete;
    ~x_server();

    // Starts Xvfb and connects; false with why when it could not.
    bool start(std::string* why);
    std::string display() const { return display_; }
    xcb_connection_t* connection() const { return connection_; }

    // A mapped top-level window of that size at (x, y), black.
    uint32_t make_window(uint32_t width, uint32_t height, int x = 0, int y = 0);
    void destroy_window(uint32_t window);
    // The window's contents as the server holds them.
    rgb_image grab(uint32_t window);
    // From now on no display names any window: DISPLAY is unset.
    static void forget_display();

private:
    int pid_ = -1;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
};

// The fixture of a test with windows: the server runs from SetUp to TearDown.
class XServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    x_server server;
};

// Without a display: DISPLAY unset for the test.
class NoDisplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::string saved_;
    bool had_ = false;
};

} // namespace pictures_test

namespace pictures_test {

// The first top-level window whose WM_NAME is name, 0 when there is none.
uint32_t find_window(xcb_connection_t* c, const std::string& name);
// A window property as text (STRING or UTF8_STRING) or as atoms' names.
std::string window_name(xcb_connection_t* c, uint32_t window);
std::vector<std::string> window_atoms(xcb_connection_t* c, uint32_t window, const char* property);
// Where the window is on the screen.
bool window_origin(xcb_connection_t* c, uint32_t window, int* x, int* y);
// Text drawn with the core font "fixed" as a dialog draws it (ink 0 on
// face 0xD4D0C8, left-aligned, baseline at the font's ascent) into an
// image of width x height.
rgb_image render_text(xcb_connection_t* c, const std::string& text, uint32_t width, uint32_t height);
// Part of an image.
rgb_image crop(const rgb_image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
// Synthetic input into a window.
void send_key(xcb_connection_t* c, uint32_t window, uint32_t keysym);
void send_click(xcb_connection_t* c, uint32_t window, int x, int y);

} // namespace pictures_test
