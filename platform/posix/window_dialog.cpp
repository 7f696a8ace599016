// The library's own dialog on X11: one top-level window, always on top,
// drawn with core X requests (no toolkit, so that no main loop enters a host
// that runs GTK or Qt itself). The dialog's thread owns the connection and
// the event loop; other threads change the controls' model under the lock
// and wake the loop, which draws. Dialog units map from the font's size.
#include "platform/platform.h"
#include "platform/posix/dialog_model.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat {
namespace {

// Colours of a classic dialog (0xRRGGBB on a true-colour screen of depth 24).
constexpr uint32_t face = 0xD4D0C8, light = 0xFFFFFF, shadow = 0x808080, ink = 0x000000, fill = 0x0A246A;

// Keysyms the dialog answers.
enum : uint32_t {
    key_home = 0xFF50, key_left = 0xFF51, key_up = 0xFF52, key_right = 0xFF53, key_down = 0xFF54,
    key_prior = 0xFF55, key_next = 0xFF56, key_end = 0xFF57, key_return = 0xFF0D, key_enter = 0xFF8D,
    key_space = 0x20,
};
// Trackbar notification codes (TB_*).
enum : uint32_t { tb_line_up, tb_line_down, tb_page_up, tb_page_down, tb_thumb_position, tb_thumb_track, tb_top,
                  tb_bottom, tb_end_track };

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

void set_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                  uint32_t count, const void* data)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
}

// The running dialog's X side; lives on the dialog's thread.
struct x_dialog {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_font_t font = 0;
    xcb_gcontext_t gc = 0;
    uint32_t char_width = 6, ascent = 10, descent = 3;
    xcb_keycode_t min_keycode = 0;
    uint8_t syms_per_code = 0;
    std::vector<xcb_keysym_t> keysyms;
    int drag_id = -1;  // the trackbar whose thumb is held
};

bool open_font(x_dialog& x)
{
    x.font = xcb_generate_id(x.c);
    xcb_void_cookie_t opened = xcb_open_font_checked(x.c, x.font, 5, "fixed");
    if (xcb_generic_error_t* error = xcb_request_check(x.c, opened)) {
        std::free(error);
        return false;
    }
    auto* info = xcb_query_font_reply(x.c, xcb_query_font(x.c, x.font), nullptr);
    if (!info)
        return false;
    x.char_width = std::max<uint32_t>(1, info->max_bounds.character_width);
    x.ascent = info->font_ascent;
    x.descent = info->font_descent;
    std::free(info);
    return true;
}

void load_keysyms(x_dialog& x)
{
    const xcb_setup_t* setup = xcb_get_setup(x.c);
    x.min_keycode = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto* map = xcb_get_keyboard_mapping_reply(x.c, xcb_get_keyboard_mapping(x.c, setup->min_keycode, count), nullptr);
    if (!map)
        return;
    x.syms_per_code = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    x.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
    std::free(map);
}

xcb_keysym_t keysym_of(const x_dialog& x, xcb_keycode_t code)
{
    const size_t at = size_t(code - x.min_keycode) * x.syms_per_code;
    return code >= x.min_keycode && at < x.keysyms.size() ? x.keysyms[at] : 0;
}

// Dialog units: a quarter of the base width across, an eighth of the base
// height down. The base width is the font's cell widened by a third, as a
// fixed cell is narrower than the average of a proportional dialog font.
window_rect to_pixels(const x_dialog& x, int32_t dx, int32_t dy, int32_t dcx, int32_t dcy)
{
    const int32_t base_x = int32_t((x.char_width * 4 + 2) / 3);
    const int32_t base_y = int32_t(x.ascent + x.descent);
    auto px = [&](int32_t v) { return v * base_x / 4; };
    auto py = [&](int32_t v) { return v * base_y / 8; };
    return {px(dx), py(dy), px(dx + dcx), py(dy + dcy)};
}

void create_window(x_dialog& x, const dialog_template& t, window_rect size)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    x.window = xcb_generate_id(x.c);
    // Where the system places it: the screen's lower right corner, clear of
    // a video window at the top left.
    const auto left = int16_t(std::max<int32_t>(0, int32_t(screen->width_in_pixels) - size.right - 16));
    const auto top = int16_t(std::max<int32_t>(0, int32_t(screen->height_in_pixels) - size.bottom - 16));
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {face, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                         XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION};
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, x.window, screen->root, left, top, uint16_t(size.right),
                      uint16_t(size.bottom), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
    const auto length = uint32_t(std::strlen(t.caption));
    set_property(x.c, x.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length, t.caption);
    set_property(x.c, x.window, atom(x.c, "_NET_WM_NAME"), atom(x.c, "UTF8_STRING"), 8, length, t.caption);
    set_property(x.c, x.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 14, "vadiru\0vaDiru\0");
    // Fixed size (WM_NORMAL_HINTS: flags PMinSize | PMaxSize, then min and max).
    uint32_t hints[18] = {};
    hints[0] = 16 | 32;
    hints[5] = hints[7] = uint32_t(size.right);
    hints[6] = hints[8] = uint32_t(size.bottom);
    set_property(x.c, x.window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // The caption's close box does nothing: the window takes the delete request and ignores it.
    const xcb_atom_t delete_window = atom(x.c, "WM_DELETE_WINDOW");
    set_property(x.c, x.window, atom(x.c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &delete_window);
    const xcb_atom_t above = atom(x.c, "_NET_WM_STATE_ABOVE");
    set_property(x.c, x.window, atom(x.c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &above);
    const xcb_atom_t type = atom(x.c, "_NET_WM_WINDOW_TYPE_DIALOG");
    set_property(x.c, x.window, atom(x.c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    x.gc = xcb_generate_id(x.c);
    const uint32_t gc_values[] = {ink, face, x.font};
    xcb_create_gc(x.c, x.gc, x.window, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, gc_values);
}

// ---- drawing --------------------------------------------------------------------

void fill_rect(const x_dialog& x, uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right <= left || bottom <= top)
        return;
    xcb_change_gc(x.c, x.gc, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t r{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
    xcb_poly_fill_rectangle(x.c, x.window, x.gc, 1, &r);
}

// A 3-D edge: raised (light top left) or sunken.
void edge(const x_dialog& x, const window_rect& r, bool raised)
{
    fill_rect(x, raised ? light : shadow, r.left, r.top, r.right, r.top + 1);
    fill_rect(x, raised ? light : shadow, r.left, r.top, r.left + 1, r.bottom);
    fill_rect(x, raised ? shadow : light, r.left, r.bottom - 1, r.right, r.bottom);
    fill_rect(x, raised ? shadow : light, r.right - 1, r.top, r.right, r.bottom);
}

void text_at(const x_dialog& x, const std::string& text, const window_rect& r, bool centred)
{
    const auto columns = size_t(std::max<int32_t>(0, (r.right - r.left) / int32_t(x.char_width)));
    const std::string shown = text.substr(0, std::min<size_t>(std::min(text.size(), columns), 255));
    if (shown.empty())
        return;
    const int32_t width = int32_t(shown.size() * x.char_width);
    const int32_t left = centred ? r.left + (r.right - r.left - width) / 2 : r.left;
    const int32_t baseline = r.top + int32_t(x.ascent);
    const uint32_t colours[] = {ink, face};
    xcb_change_gc(x.c, x.gc, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, colours);
    xcb_image_text_8(x.c, uint8_t(shown.size()), x.window, x.gc, int16_t(left), int16_t(baseline), shown.c_str());
}

int32_t thumb_width(const window_rect& r) { return std::max<int32_t>(6, (r.bottom - r.top) * 2 / 3); }

// The thumb's left edge for a position.
int32_t thumb_left(const dialog_control_state& s)
{
    const window_rect& r = s.pixels;
    const int32_t travel = r.right - r.left - thumb_width(r);
    const int32_t span = std::max<int32_t>(1, s.high - s.low);
    return r.left + (std::clamp(s.position, s.low, s.high) - s.low) * travel / span;
}

void draw_control(const x_dialog& x, const dialog_control_state& s)
{
    const window_rect& r = s.pixels;
    switch (s.kind) {
    case control_kind::default_button:
        fill_rect(x, ink, r.left, r.top, r.right, r.bottom);  // the default button's dark frame
        edge(x, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, true);
        fill_rect(x, face, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
        text_at(x, s.text, {r.left, r.top + (r.bottom - r.top - int32_t(x.ascent + x.descent)) / 2, r.right, r.bottom},
                true);
        break;
    case control_kind::text:
    case control_kind::text_centred:
        text_at(x, s.text, r, s.kind == control_kind::text_centred);
        break;
    case control_kind::progress: {
        edge(x, r, false);
        const int32_t span = std::max<int32_t>(1, s.high - s.low);
        const int32_t inner = r.right - r.left - 2;
        const int32_t filled = (std::clamp(s.position, s.low, s.high) - s.low) * inner / span;
        fill_rect(x, fill, r.left + 1, r.top + 1, r.left + 1 + filled, r.bottom - 1);
        break;
    }
    case control_kind::trackbar: {
        const int32_t middle = (r.top + r.bottom) / 2;
        edge(x, {r.left + 2, middle - 2, r.right - 2, middle + 2}, false);
        const int32_t left = thumb_left(s);
        edge(x, {left, r.top, left + thumb_width(r), r.bottom}, true);
        break;
    }
    }
}

void draw(const x_dialog& x, const std::vector<dialog_control_state>& controls, int32_t width, int32_t height)
{
    fill_rect(x, face, 0, 0, width, height);
    for (const dialog_control_state& s : controls)
        if (s.shown)
            draw_control(x, s);
    xcb_flush(x.c);
}

// ---- the loop ---------------------------------------------------------------------

// What one input event asks of the handler, decided under the model's lock.
struct reaction {
    int command = -1;
    std::vector<std::pair<uint32_t, int32_t>> scrolls;  // code, position
};

dialog_control_state* control_of_kind(std::vector<dialog_control_state>& controls, control_kind kind)
{
    for (dialog_control_state& s : controls)
        if (s.kind == kind && s.shown)
            return &s;
    return nullptr;
}

dialog_control_state* control_at(std::vector<dialog_control_state>& controls, int32_t px, int32_t py)
{
    for (dialog_control_state& s : controls)
        if (s.shown && px >= s.pixels.left && px < s.pixels.right && py >= s.pixels.top && py < s.pixels.bottom)
            return &s;
    return nullptr;
}

// Moves a trackbar's thumb as the control itself does, then tells the code.
void track(dialog_control_state& bar, uint32_t code, reaction& out)
{
    const int32_t page = std::max<int32_t>(1, (bar.high - bar.low) / 5);
    switch (code) {
    case tb_line_up: bar.position -= 1; break;
    case tb_line_down: bar.position += 1; break;
    case tb_page_up: bar.position -= page; break;
    case tb_page_down: bar.position += page; break;
    case tb_top: bar.position = bar.low; break;
    case tb_bottom: bar.position = bar.high; break;
    default: break;
    }
    bar.position = std::clamp(bar.position, bar.low, bar.high);
    out.scrolls.push_back({code, bar.position});
    if (code != tb_thumb_track)
        out.scrolls.push_back({tb_end_track, 0});
}

int32_t position_at(const dialog_control_state& bar, int32_t px)
{
    const window_rect& r = bar.pixels;
    const int32_t travel = std::max<int32_t>(1, r.right - r.left - thumb_width(r));
    const int32_t span = bar.high - bar.low;
    return std::clamp(bar.low + ((px - r.left - thumb_width(r) / 2) * span + travel / 2) / travel, bar.low, bar.high);
}

void on_key(x_dialog& x, std::vector<dialog_control_state>& controls, xcb_keysym_t key, reaction& out)
{
    if (key == key_return || key == key_enter || key == key_space) {
        if (dialog_control_state* button = control_of_kind(controls, control_kind::default_button))
            out.command = button->id;
        return;
    }
    dialog_control_state* bar = control_of_kind(controls, control_kind::trackbar);
    const struct {
        xcb_keysym_t key;
        uint32_t code;
    } keys[] = {{key_left, tb_line_up},    {key_up, tb_line_up},      {key_right, tb_line_down},
                {key_down, tb_line_down},  {key_prior, tb_page_up},   {key_next, tb_page_down},
                {key_home, tb_top},        {key_end, tb_bottom}};
    for (const auto& k : keys)
        if (bar && k.key == key)
            track(*bar, k.code, out);
    (void)x;
}

void on_press(x_dialog& x, std::vector<dialog_control_state>& controls, int32_t px, int32_t py, reaction& out)
{
    dialog_control_state* s = control_at(controls, px, py);
    if (!s || s->kind != control_kind::trackbar)
        return;
    const int32_t left = thumb_left(*s);
    if (px < left)
        track(*s, tb_page_up, out);
    else if (px >= left + thumb_width(s->pixels))
        track(*s, tb_page_down, out);
    else
        x.drag_id = s->id;
}

void on_release(x_dialog& x, std::vector<dialog_control_state>& controls, int32_t px, int32_t py, reaction& out)
{
    for (dialog_control_state& s : controls)
        if (x.drag_id == s.id) {
            s.position = position_at(s, px);
            track(s, tb_thumb_position, out);
        }
    x.drag_id = -1;
    dialog_control_state* s = control_at(controls, px, py);
    if (s && s->kind == control_kind::default_button)
        out.command = s->id;
}

void on_motion(x_dialog& x, std::vector<dialog_control_state>& controls, int32_t px, reaction& out)
{
    for (dialog_control_state& s : controls)
        if (x.drag_id == s.id) {
            s.position = position_at(s, px);
            track(s, tb_thumb_track, out);
        }
}

} // namespace

// ---- the dialog object and its calls -------------------------------------------------

dialog_state& the_dialog()
{
    static dialog_state* const instance = new dialog_state;  // handles stay valid for the process
    return *instance;
}

namespace {

dialog_state& state_of(dialog* d) { return *reinterpret_cast<dialog_state*>(d); }

void wake(dialog_state& s)
{
    const uint64_t one = 1;
    if (s.wake_fd >= 0)
        [[maybe_unused]] ssize_t written = write(s.wake_fd, &one, sizeof(one));
}

// Changes one control of a running dialog and wakes its loop to draw.
template <class Change>
void change_control(dialog* d, uint16_t id, Change change)
{
    dialog_state& s = state_of(d);
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.running)
        return;
    for (dialog_control_state& c : s.controls)
        if (c.id == id)
            change(c);
    s.dirty = true;
    wake(s);
}

bool set_up(dialog_state& s, x_dialog& x, const dialog_template& t)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    x.c = xcb_connect(name, nullptr);
    if (xcb_connection_has_error(x.c) || !open_font(x)) {
        xcb_disconnect(x.c);
        return false;
    }
    load_keysyms(x);
    const window_rect size = to_pixels(x, 0, 0, t.cx, t.cy);
    create_window(x, t, size);
    std::lock_guard<std::mutex> hold(s.lock);
    s.controls.clear();
    for (size_t i = 0; i < t.count; ++i) {
        const dialog_control& c = t.controls[i];
        dialog_control_state state;
        state.id = c.id;
        state.kind = c.kind;
        state.text = c.text;
        state.pixels = to_pixels(x, c.x, c.y, c.cx, c.cy);
        s.controls.push_back(state);
    }
    s.width = size.right;
    s.height = size.bottom;
    s.connection = x.c;
    s.window = x.window;
    s.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s.commands.clear();
    s.ended = false;
    s.running = true;
    s.dirty = true;
    return s.wake_fd >= 0;
}

void tear_down(dialog_state& s, x_dialog& x)
{
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.running = false;
        if (s.wake_fd >= 0)
            close(s.wake_fd);
        s.wake_fd = -1;
        s.connection = nullptr;
        s.window = 0;
    }
    xcb_destroy_window(x.c, x.window);
    xcb_free_gc(x.c, x.gc);
    xcb_close_font(x.c, x.font);
    xcb_disconnect(x.c);
}

// One event: what it asks of the handler (input) or that the window be drawn.
void handle_event(dialog_state& s, x_dialog& x, xcb_generic_event_t* e, reaction& out)
{
    std::lock_guard<std::mutex> hold(s.lock);
    switch (e->response_type & 0x7F) {
    case XCB_EXPOSE:
        s.dirty = true;
        break;
    case XCB_KEY_PRESS: {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(e);
        on_key(x, s.controls, keysym_of(x, key->detail), out);
        break;
    }
    case XCB_BUTTON_PRESS: {
        auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
        if (b->detail == 1)
            on_press(x, s.controls, b->event_x, b->event_y, out);
        break;
    }
    case XCB_BUTTON_RELEASE: {
        auto* b = reinterpret_cast<xcb_button_release_event_t*>(e);
        if (b->detail == 1)
            on_release(x, s.controls, b->event_x, b->event_y, out);
        break;
    }
    case XCB_MOTION_NOTIFY:
        on_motion(x, s.controls, reinterpret_cast<xcb_motion_notify_event_t*>(e)->event_x, out);
        break;
    default:
        break;
    }
    if (!out.scrolls.empty())
        s.dirty = true;
}

// Tells the handler, without the lock (it may change the controls).
void answer(dialog* d, dialog_handler& handler, const reaction& r)
{
    for (const auto& [code, position] : r.scrolls)
        handler.scrolled(d, code, position);
    if (r.command >= 0)
        handler.command(d, uint16_t(r.command));
}

void run_loop(dialog_state& s, x_dialog& x, dialog_handler& handler)
{
    dialog* d = reinterpret_cast<dialog*>(&s);
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
            reaction r;
            handle_event(s, x, e, r);
            std::free(e);
            answer(d, handler, r);
        }
        std::vector<uint16_t> commands;
        std::vector<dialog_control_state> controls;
        bool redraw = false;
        {
            std::lock_guard<std::mutex> hold(s.lock);
            commands.swap(s.commands);
            redraw = s.dirty;
            s.dirty = false;
            if (redraw)
                controls = s.controls;
        }
        for (uint16_t id : commands)
            handler.command(d, id);
        if (redraw)
            draw(x, controls, s.width, s.height);
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.ended || xcb_connection_has_error(x.c))
            return;
        if (!s.commands.empty() || s.dirty)
            continue;
        pollfd fds[2] = {{xcb_get_file_descriptor(x.c), POLLIN, 0}, {s.wake_fd, POLLIN, 0}};
        s.lock.unlock();
        xcb_flush(x.c);
        poll(fds, 2, -1);
        uint64_t count = 0;
        [[maybe_unused]] ssize_t got = read(s.wake_fd, &count, sizeof(count));
        s.lock.lock();
    }
}

} // namespace

bool dialog_run(module_handle, const dialog_template& t, dialog_handler& handler)
{
    dialog_state& s = the_dialog();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.running)
            return false;  // one at a time
    }
    x_dialog x;
    if (!set_up(s, x, t))
        return false;
    dialog* d = reinterpret_cast<dialog*>(&s);
    handler.created(d);
    xcb_map_window(x.c, x.window);
    xcb_flush(x.c);
    run_loop(s, x, handler);
    tear_down(s, x);
    return true;
}

void dialog_end(dialog* d)
{
    dialog_state& s = state_of(d);
    std::lock_guard<std::mutex> hold(s.lock);
    s.ended = true;
    wake(s);
}

void dialog_send_command(dialog* d, uint16_t id)
{
    dialog_state& s = state_of(d);
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.running)
        return;
    s.commands.push_back(id);
    wake(s);
}

void dialog_set_text(dialog* d, uint16_t id, const char* text)
{
    change_control(d, id, [text](dialog_control_state& c) { c.text = text ? text : ""; });
}

void dialog_show_control(dialog* d, uint16_t id, bool shown)
{
    change_control(d, id, [shown](dialog_control_state& c) { c.shown = shown; });
}

void dialog_set_range(dialog* d, uint16_t id, int32_t low, int32_t high)
{
    change_control(d, id, [=](dialog_control_state& c) {
        c.low = low;
        c.high = std::max(low, high);
    });
}

void dialog_set_position(dialog* d, uint16_t id, int32_t position)
{
    change_control(d, id, [position](dialog_control_state& c) { c.position = position; });
}

bool dialog_window_rect(dialog* d, window_rect* rect)
{
    dialog_state& s = state_of(d);
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.running)
        return false;
    xcb_connection_t* c = s.connection;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, s.window, screen->root, 0, 0), nullptr);
    if (!at)
        return false;
    *rect = {at->dst_x, at->dst_y, at->dst_x + s.width, at->dst_y + s.height};
    std::free(at);
    return true;
}

bool dialog_control_rect(dialog* d, uint16_t id, window_rect* rect)
{
    dialog_state& s = state_of(d);
    std::lock_guard<std::mutex> hold(s.lock);
    for (const dialog_control_state& c : s.controls)
        if (c.id == id && s.running) {
            *rect = c.pixels;
            return true;
        }
    return false;
}

void dialog_place_topmost(dialog* d, const window_rect& rect)
{
    dialog_state& s = state_of(d);
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.running)
        return;
    const uint32_t values[] = {uint32_t(rect.left), uint32_t(rect.top), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(s.connection, s.window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_map_window(s.connection, s.window);
    xcb_flush(s.connection);
}

} // namespace plat
