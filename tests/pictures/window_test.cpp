// The host's window through the platform layer, on a virtual X server: a
// window id is told apart from what names nothing, its client area is read,
// filled black and drawn into; without a display nothing is a window.
#include "pictures/xserver.h"
#include "platform/platform.h"

#include <cstdlib>

namespace pictures_test {
namespace {

const void* handle(uint32_t window) { return reinterpret_cast<const void*>(uintptr_t(window)); }

// Four quadrants: red, green / blue, white.
const uint8_t quadrants[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

class WindowTest : public XServerTest {};

TEST_F(WindowTest, TellsALiveWindowFromWhatNamesNone)
{
    uint32_t w = server.make_window(120, 80);
    EXPECT_TRUE(plat::window_exists(handle(w)));
    EXPECT_FALSE(plat::window_exists(nullptr));
    EXPECT_FALSE(plat::window_exists(handle(w + 1000))) << "an id no client made";
    EXPECT_FALSE(plat::window_exists(reinterpret_cast<const void*>(uintptr_t(0x7FFFFFFFFF))));
    server.destroy_window(w);
    EXPECT_FALSE(plat::window_exists(handle(w))) << "a window that was destroyed";
}

TEST_F(WindowTest, ReadsTheClientRectangle)
{
    uint32_t w = server.make_window(321, 123, 40, 50);
    plat::window_rect r{};
    ASSERT_TRUE(plat::window_client_rect(handle(w), &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 321);
    EXPECT_EQ(r.bottom, 123);
    EXPECT_FALSE(plat::window_client_rect(handle(w + 1000), &r));
}

TEST_F(WindowTest, DrawsAPictureScaledIntoTheRectangleThenFillsBlack)
{
    uint32_t w = server.make_window(200, 100);
    ASSERT_TRUE(plat::window_draw_rgb(handle(w), {0, 0, 200, 100}, quadrants, 2, 2));
    rgb_image shot = server.grab(w);
    ASSERT_EQ(shot.width, 200u);
    const struct {
        uint32_t x, y;
        uint8_t r, g, b;
    } expected[] = {{10, 10, 255, 0, 0}, {190, 10, 0, 255, 0}, {10, 90, 0, 0, 255}, {190, 90, 255, 255, 255},
                    {99, 49, 255, 0, 0}, {100, 50, 255, 255, 255}};
    for (const auto& e : expected) {
        const uint8_t* p = shot.at(e.x, e.y);
        EXPECT_EQ(p[0], e.r) << e.x << "," << e.y;
        EXPECT_EQ(p[1], e.g) << e.x << "," << e.y;
        EXPECT_EQ(p[2], e.b) << e.x << "," << e.y;
    }

    ASSERT_TRUE(plat::window_fill_black(handle(w)));
    shot = server.grab(w);
    for (uint32_t y = 0; y < shot.height; y += 9)
        for (uint32_t x = 0; x < shot.width; x += 7)
            ASSERT_EQ(shot.level(x, y), 0u) << x << "," << y;
}

TEST_F(WindowTest, ADestinationOutsideTheClientAreaIsClipped)
{
    uint32_t w = server.make_window(100, 100);
    ASSERT_TRUE(plat::window_draw_rgb(handle(w), {50, 50, 250, 250}, quadrants, 2, 2));
    rgb_image shot = server.grab(w);
    EXPECT_EQ(shot.level(10, 10), 0u) << "outside the destination";
    const uint8_t* p = shot.at(90, 90);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0) << "the top left quadrant reaches to 150, 150";
    EXPECT_TRUE(plat::window_draw_rgb(handle(w), {200, 200, 300, 300}, quadrants, 2, 2)) << "nothing visible";
    EXPECT_FALSE(plat::window_draw_rgb(handle(w), {10, 10, 10, 20}, quadrants, 2, 2)) << "an empty destination";
}

class NoWindowTest : public NoDisplayTest {};

TEST_F(NoWindowTest, WithoutADisplayNothingIsAWindow)
{
    plat::window_rect r{};
    EXPECT_FALSE(plat::window_exists(handle(0x200001)));
    EXPECT_FALSE(plat::window_client_rect(handle(0x200001), &r));
    EXPECT_FALSE(plat::window_fill_black(handle(0x200001)));
    EXPECT_FALSE(plat::window_draw_rgb(handle(0x200001), {0, 0, 2, 2}, quadrants, 2, 2));
}

TEST_F(NoWindowTest, ADisplayThatDoesNotAnswerIsNoDisplay)
{
    setenv("DISPLAY", ":987", 1);
    EXPECT_FALSE(plat::window_exists(handle(0x200001)));
    EXPECT_FALSE(plat::window_fill_black(handle(0x200001)));
    unsetenv("DISPLAY");
}

} // namespace
} // namespace pictures_test
