#include "board/sim/overlay_view.h"
#include "board/sim/overlay_picture.h"
#include "board/sim/overlay_sink.h"
#include "platform/platform.h"

namespace kdxsim {
namespace {

// The rectangle, given on the display, on a client area of that size.
plat::window_rect on_client(const video_rect& r, uint32_t display_width, uint32_t display_height,
                            const plat::window_rect& client)
{
    const int64_t w = client.right - client.left;
    const int64_t h = client.bottom - client.top;
    auto x = [&](int32_t v) { return int32_t(v * w / int64_t(display_width)); };
    auto y = [&](int32_t v) { return int32_t(v * h / int64_t(display_height)); };
    return {x(r.left), y(r.top), x(r.right), y(r.bottom)};
}

const void* as_handle(uintptr_t window) { return reinterpret_cast<const void*>(window); }

} // namespace

overlay_view& the_view()
{
    static overlay_view* const instance = new overlay_view;
    return *instance;
}

void overlay_view::show(uint16_t ho, uintptr_t window, const video_rect& rect)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        owner_ = ho;
        window_ = window;
        rect_ = rect;
        if (!thread_.joinable())
            thread_ = std::thread(&overlay_view::run, this, run_id_);
    }
    kdxsim_set_frame_sink(&overlay_view::take_frame, this);
}

void overlay_view::end(uint16_t ho)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (owner_ == 0 || (ho != 0 && ho != owner_))
            return;
        owner_ = 0;  // a frame shown last is still drawn
        ++run_id_;
        if (thread_.joinable())
            ended_.push_back(std::move(thread_));
    }
    wake_.notify_all();
    kdxsim_set_frame_sink(nullptr, nullptr);
}

void overlay_view::join_ended()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(lock_);
        threads.swap(ended_);
    }
    for (std::thread& t : threads)
        t.join();
}

void overlay_view::take_frame(void* self, const uint8_t* bytes, size_t size, uint32_t display_width,
                              uint32_t display_height)
{
    auto* view = static_cast<overlay_view*>(self);
    {
        std::lock_guard<std::mutex> hold(view->lock_);
        if (view->owner_ == 0 || display_width == 0 || display_height == 0)
            return;
        view->pending_.assign(bytes, bytes + size);
        view->display_width_ = display_width;
        view->display_height_ = display_height;
        view->has_pending_ = true;
    }
    view->wake_.notify_all();
}

void overlay_view::run(uint32_t run_id)
{
    std::unique_lock<std::mutex> hold(lock_);
    std::vector<uint8_t> frame;
    for (;;) {
        wake_.wait(hold, [&] { return run_id_ != run_id || has_pending_; });
        if (!has_pending_)
            return;  // told to end, and nothing is left to draw
        frame.swap(pending_);
        has_pending_ = false;
        hold.unlock();
        draw(frame);
        hold.lock();
    }
}

// Runs on the drawing thread; reads the target under the lock, draws without it.
void overlay_view::draw(const std::vector<uint8_t>& frame)
{
    rgb_picture picture;
    if (!decode_picture(frame.data(), frame.size(), &picture))
        return;
    uintptr_t window = 0;
    video_rect rect{};
    uint32_t display_width = 0;
    uint32_t display_height = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        window = window_;
        rect = rect_;
        display_width = display_width_;
        display_height = display_height_;
    }
    plat::window_rect client{};
    if (window == 0 || !plat::window_client_rect(as_handle(window), &client))
        return;
    plat::window_draw_rgb(as_handle(window), on_client(rect, display_width, display_height, client),
                          picture.rgb.data(), picture.width, picture.height);
}

} // namespace kdxsim
