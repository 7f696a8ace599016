// The tool's window on X11 (see tools/host_window.h), on a connection of its
// own: the library draws into it through its connection, by the window id.
#include "tools/host_window.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace tool_os {
namespace {

// Open while a window of ours is; every use holds the lock.
struct display {
    std::mutex lock;
    xcb_connection_t* connection = nullptr;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t delete_window = XCB_ATOM_NONE;  // the close box's message
    std::vector<xcb_window_t> open;            // not yet closed
    std::vector<xcb_window_t> closed;          // by the user, not yet told
};

display& the_display()
{
    static display d;
    return d;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool connect(display& d)
{
    if (d.connection)
        return true;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);  // the display DISPLAY names
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    d.connection = c;
    d.protocols = intern(c, "WM_PROTOCOLS");
    d.delete_window = intern(c, "WM_DELETE_WINDOW");
    return true;
}

// A round trip: the window is on the server when the call returns.
void sync(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool contains(const std::vector<xcb_window_t>& ids, xcb_window_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void erase(std::vector<xcb_window_t>& ids, xcb_window_t id)
{
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

// Destroys one of ours; the connection closes with the last.
void forget(display& d, xcb_window_t id)
{
    erase(d.open, id);
    erase(d.closed, id);
    xcb_destroy_window(d.connection, id);
    xcb_flush(d.connection);
    if (!d.open.empty())
        return;
    xcb_disconnect(d.connection);
    d.connection = nullptr;
}

// Notes every window of ours the user closed since the last look.
void take_events(display& d)
{
    while (xcb_generic_event_t* e = xcb_poll_for_event(d.connection)) {
        const uint8_t type = e->response_type & 0x7F;
        xcb_window_t gone = XCB_NONE;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == d.protocols && m->data.data32[0] == d.delete_window)
                gone = m->window;
        } else if (type == XCB_DESTROY_NOTIFY) {
            gone = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
        }
        if (contains(d.open, gone) && !contains(d.closed, gone))
            d.closed.push_back(gone);
        std::free(e);
    }
}

xcb_window_t id_of(const void* window)
{
    return xcb_window_t(reinterpret_cast<uintptr_t>(window));
}

} // namespace

void* window_open(const char* title, uint32_t width, uint32_t height)
{
    display& d = the_display();
    std::lock_guard<std::mutex> hold(d.lock);
    if (!connect(d))
        return nullptr;
    xcb_connection_t* c = d.connection;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, uint16_t(width), uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(title)), title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, d.protocols, XCB_ATOM_ATOM, 32, 1, &d.delete_window);
    xcb_map_window(c, w);
    sync(c);
    d.open.push_back(w);
    return reinterpret_cast<void*>(uintptr_t(w));
}

bool window_closed(void* window)
{
    display& d = the_display();
    std::lock_guard<std::mutex> hold(d.lock);
    const xcb_window_t id = id_of(window);
    if (!contains(d.open, id))
        return true;
    if (xcb_connection_has_error(d.connection)) {  // the display went away, and the window with it
        d.closed = d.open;
    } else {
        take_events(d);
    }
    if (!contains(d.closed, id))
        return false;
    forget(d, id);
    return true;
}

void window_close(void* window)
{
    display& d = the_display();
    std::lock_guard<std::mutex> hold(d.lock);
    if (contains(d.open, id_of(window)))
        forget(d, id_of(window));
}

} // namespace tool_os
