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

void x_server::forget_display() { unsetenv("DISPLAY"); }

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

namespace pictures_test {
namespace {

std::string property_text(xcb_connection_t* c, uint32_t window, xcb_atom_t property)
{
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                         nullptr);
    if (!reply)
        return {};
    std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    free(reply);
    return text;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

} // namespace

std::string window_name(xcb_connection_t* c, uint32_t window) { return property_text(c, window, XCB_ATOM_WM_NAME); }

uint32_t find_window(xcb_connection_t* c, const std::string& name)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    uint32_t found = 0;
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        if (window_name(c, children[i]) == name)
            found = children[i];
    free(tree);
    return found;
}

std::vector<std::string> window_atoms(xcb_connection_t* c, uint32_t window, const char* property)
{
    std::vector<std::string> names;
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, intern(c, property), XCB_ATOM_ATOM, 0, 64),
                                         nullptr);
    if (!reply)
        return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
        auto* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
        if (n) {
            names.emplace_back(xcb_get_atom_name_name(n), size_t(xcb_get_atom_name_name_length(n)));
            free(n);
        }
    }
    free(reply);
    return names;
}

bool window_origin(xcb_connection_t* c, uint32_t window, int* x, int* y)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr);
    if (!at)
        return false;
    *x = at->dst_x;
    *y = at->dst_y;
    free(at);
    return true;
}

rgb_image render_text(xcb_connection_t* c, const std::string& text, uint32_t width, uint32_t height)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_pixmap_t p = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, p, screen->root, uint16_t(width), uint16_t(height));
    xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 5, "fixed");
    auto* info = xcb_query_font_reply(c, xcb_query_font(c, font), nullptr);
    const int ascent = info ? info->font_ascent : 10;
    const uint32_t char_width = info ? info->max_bounds.character_width : 6;
    free(info);
    xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t face_values[] = {0xD4D0C8, 0xD4D0C8, font};
    xcb_create_gc(c, gc, p, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, face_values);
    const xcb_rectangle_t all{0, 0, uint16_t(width), uint16_t(height)};
    xcb_poly_fill_rectangle(c, p, gc, 1, &all);
    const uint32_t ink = 0;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &ink);
    const std::string shown = text.substr(0, std::min<size_t>(text.size(), width / char_width));
    xcb_image_text_8(c, uint8_t(shown.size()), p, gc, 0, int16_t(ascent), shown.c_str());
    rgb_image image;
    auto* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, p, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr);
    if (reply) {
        const uint8_t* data = xcb_get_image_data(reply);
        image.width = width;
        image.height = height;
        image.rgb.resize(size_t(width) * height * 3);
        for (size_t i = 0; i < size_t(width) * height; ++i) {  // Xvfb: BGRX
            image.rgb[i * 3] = data[i * 4 + 2];
            image.rgb[i * 3 + 1] = data[i * 4 + 1];
            image.rgb[i * 3 + 2] = data[i * 4];
        }
        free(reply);
    }
    xcb_free_gc(c, gc);
    xcb_close_font(c, font);
    xcb_free_pixmap(c, p);
    return image;
}

rgb_image crop(const rgb_image& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    rgb_image part;
    part.width = width;
    part.height = height;
    part.rgb.resize(size_t(width) * height * 3);
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t col = 0; col < width; ++col)
            if (x + col < image.width && y + row < image.height)
                std::memcpy(&part.rgb[(size_t(row) * width + col) * 3], image.at(x + col, y + row), 3);
    return part;
}

void send_key(xcb_connection_t* c, uint32_t window, uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    xcb_keycode_t code = 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    for (int i = 0; i < count && !code; ++i)
        if (syms[i * map->keysyms_per_keycode] == keysym)
            code = xcb_keycode_t(setup->min_keycode + i);
    free(map);
    xcb_key_press_event_t e{};
    e.response_type = XCB_KEY_PRESS;
    e.detail = code;
    e.event = window;
    e.same_screen = 1;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

void send_click(xcb_connection_t* c, uint32_t window, int x, int y)
{
    for (uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t e{};
        e.response_type = type;
        e.detail = 1;
        e.event = window;
        e.event_x = int16_t(x);
        e.event_y = int16_t(y);
        e.same_screen = 1;
        const uint32_t mask = type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
        xcb_send_event(c, 0, window, mask, reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c);
}

} // namespace pictures_test
