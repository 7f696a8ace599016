// The host's window on X11: a window id on the display $DISPLAY names,
// reached through the library's own connection. xcb gives protocol errors
// back as replies, so that an id that names nothing never reaches the error
// handler of a host that runs Xlib, GTK or Qt itself.
#include "platform/platform.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace plat {
namespace {

template <class Reply>
using reply_ptr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
reply_ptr<Reply> own(Reply* reply)
{
    return {reply, &std::free};
}

// The connection opens at the first use of a nonzero handle, and again after
// the display went away, when DISPLAY names another one, or in a forked child
// (which leaves its parent's connection alone). Every use holds the lock.
struct display_link {
    std::mutex lock;
    xcb_connection_t* connection = nullptr;
    pid_t owner = 0;
    std::string name;
};

display_link& link()
{
    static display_link* const instance = new display_link;  // outlives threads still drawing at exit
    return *instance;
}

xcb_connection_t* connection(display_link& d)
{
    const char* name = std::getenv("DISPLAY");
    const bool same = name && d.name == name && d.owner == getpid();
    if (d.connection && same && !xcb_connection_has_error(d.connection))
        return d.connection;
    if (d.connection && d.owner == getpid())
        xcb_disconnect(d.connection);
    d.connection = nullptr;
    d.name.clear();
    if (!name || !*name)
        return nullptr;
    xcb_connection_t* c = xcb_connect(name, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    d.connection = c;
    d.owner = getpid();
    d.name = name;
    return c;
}

// A window id fits in 29 bits; other handles name nothing.
bool window_id(const void* window, xcb_window_t* id)
{
    const auto value = reinterpret_cast<uintptr_t>(window);
    if (value == 0 || value > 0x1FFFFFFF)
        return false;
    *id = static_cast<xcb_window_t>(value);
    return true;
}

// What the drawing calls need to know of one window.
struct window_info {
    xcb_window_t id = 0;
    xcb_get_geometry_reply_t geometry{};
    xcb_visualid_t visual = 0;
};

bool query(xcb_connection_t* c, xcb_window_t id, window_info* info)
{
    auto attributes = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!attributes || !geometry)
        return false;
    info->id = id;
    info->geometry = *geometry;
    info->visual = attributes->visual;
    return true;
}

// Runs op(connection, window) for a live window, under the lock.
template <class Op>
bool with_window(const void* window, Op op)
{
    xcb_window_t id = 0;
    if (!window_id(window, &id))
        return false;
    display_link& d = link();
    std::lock_guard<std::mutex> hold(d.lock);
    xcb_connection_t* c = connection(d);
    window_info info;
    bool found = c && query(c, id, &info);
    if (!found && c && xcb_connection_has_error(c)) {  // the display went away: once more on a new connection
        c = connection(d);
        found = c && query(c, id, &info);
    }
    return found && op(c, info);
}

const xcb_screen_t* screen_of(xcb_connection_t* c, xcb_window_t root)
{
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root)
            return it.data;
    return nullptr;
}

const xcb_visualtype_t* visual_of(const xcb_screen_t* screen, xcb_visualid_t visual)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == visual)
                return v.data;
    return nullptr;
}

uint32_t bits_per_pixel(xcb_connection_t* c, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    return 0;
}

// One 8-bit channel placed in a visual's mask.
uint32_t channel(uint8_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    const uint32_t top = mask >> shift;
    return (uint32_t(value) * top / 255u) << shift;
}

// Pixels of a true-colour visual at 32 bits, in the server's byte order.
class pixel_rows {
public:
    pixel_rows(xcb_connection_t* c, const xcb_visualtype_t& visual, uint32_t width)
        : visual_(visual), width_(width), msb_first_(xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST)
    {
    }

    void put(std::vector<uint8_t>& out, size_t at, const uint8_t* rgb) const
    {
        const uint32_t p = channel(rgb[0], visual_.red_mask) | channel(rgb[1], visual_.green_mask) |
                           channel(rgb[2], visual_.blue_mask);
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(p >> (msb_first_ ? 24 - 8 * i : 8 * i));
    }
    uint32_t stride() const { return width_ * 4; }

private:
    const xcb_visualtype_t& visual_;
    uint32_t width_;
    bool msb_first_;
};

// The part of dest that lies in the client area.
window_rect clipped(const window_rect& dest, const xcb_get_geometry_reply_t& g)
{
    return {std::max(dest.left, 0), std::max(dest.top, 0), std::min(dest.right, int32_t(g.width)),
            std::min(dest.bottom, int32_t(g.height))};
}

struct picture {
    const uint8_t* rgb;
    uint32_t width;
    uint32_t height;
};

// Scales the picture to dest (nearest pixel) and sends the visible part in
// bands that fit the server's request size.
bool put_scaled(xcb_connection_t* c, const window_info& w, const window_rect& dest, const picture& pic)
{
    const xcb_screen_t* screen = screen_of(c, w.geometry.root);
    const xcb_visualtype_t* visual = screen ? visual_of(screen, w.visual) : nullptr;
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || bits_per_pixel(c, w.geometry.depth) != 32)
        return false;
    const window_rect area = clipped(dest, w.geometry);
    if (area.left >= area.right || area.top >= area.bottom)
        return true;
    const auto span_x = uint64_t(dest.right - dest.left);
    const auto span_y = uint64_t(dest.bottom - dest.top);
    const auto columns = uint32_t(area.right - area.left);
    const pixel_rows rows(c, *visual, columns);
    const uint64_t request_bytes = uint64_t(xcb_get_maximum_request_length(c)) * 4;
    const auto band = uint32_t(std::clamp<uint64_t>((request_bytes - 64) / rows.stride(), 1, 256));
    std::vector<uint8_t> out(size_t(rows.stride()) * band);
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, w.id, 0, nullptr);
    for (int32_t y0 = area.top; y0 < area.bottom; y0 += int32_t(band)) {
        const auto n = uint32_t(std::min<int32_t>(int32_t(band), area.bottom - y0));
        for (uint32_t r = 0; r < n; ++r) {
            const uint64_t sy = uint64_t(y0 + int32_t(r) - dest.top) * pic.height / span_y;
            const uint8_t* line = pic.rgb + size_t(sy) * pic.width * 3;
            for (uint32_t x = 0; x < columns; ++x) {
                const uint64_t sx = uint64_t(area.left + int32_t(x) - dest.left) * pic.width / span_x;
                rows.put(out, size_t(r) * rows.stride() + size_t(x) * 4, line + sx * 3);
            }
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w.id, gc, uint16_t(columns), uint16_t(n), int16_t(area.left),
                      int16_t(y0), 0, w.geometry.depth, n * rows.stride(), out.data());
    }
    xcb_free_gc(c, gc);
    // A round trip, so that the picture is on the server when the call returns.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

} // namespace

bool window_exists(const void* window)
{
    return with_window(window, [](xcb_connection_t*, const window_info&) { return true; });
}

bool window_client_rect(const void* window, window_rect* rect)
{
    return with_window(window, [rect](xcb_connection_t*, const window_info& w) {
        *rect = {0, 0, int32_t(w.geometry.width), int32_t(w.geometry.height)};
        return true;
    });
}

bool window_fill_black(const void* window)
{
    return with_window(window, [](xcb_connection_t* c, const window_info& w) {
        const xcb_screen_t* screen = screen_of(c, w.geometry.root);
        const uint32_t black = screen ? screen->black_pixel : 0;
        xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, w.id, XCB_GC_FOREGROUND, &black);
        const xcb_rectangle_t all{0, 0, w.geometry.width, w.geometry.height};
        xcb_poly_fill_rectangle(c, w.id, gc, 1, &all);
        xcb_free_gc(c, gc);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return true;
    });
}

bool window_draw_rgb(const void* window, const window_rect& dest, const uint8_t* rgb, uint32_t width,
                     uint32_t height)
{
    if (!rgb || width == 0 || height == 0 || dest.left >= dest.right || dest.top >= dest.bottom)
        return false;
    return with_window(window, [&](xcb_connection_t* c, const window_info& w) {
        return put_scaled(c, w, dest, {rgb, width, height});
    });
}

void* foreground_window()
{
    display_link& d = link();
    std::lock_guard<std::mutex> hold(d.lock);
    xcb_connection_t* c = connection(d);
    if (!c)
        return nullptr;
    auto focus = own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const bool window = focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT;
    return window ? reinterpret_cast<void*>(uintptr_t(focus->focus)) : nullptr;
}

void set_foreground_window(void* window)
{
    with_window(window, [](xcb_connection_t* c, const window_info& w) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w.id, XCB_CURRENT_TIME);
        xcb_flush(c);
        return true;
    });
}

} // namespace plat
