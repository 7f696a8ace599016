#include "pictures/video_screen.h"
#include "pictures/xserver.h"

namespace pictures_test {

struct video_screen::impl {
    x_server server;
};

namespace {

uint32_t as_id(void* window) { return uint32_t(reinterpret_cast<uintptr_t>(window)); }

} // namespace

video_screen::video_screen() : impl_(std::make_unique<impl>()) {}
video_screen::~video_screen() = default;

bool video_screen::start(std::string* why) { return impl_->server.start(why); }

void* video_screen::make_window(uint32_t width, uint32_t height)
{
    return reinterpret_cast<void*>(uintptr_t(impl_->server.make_window(width, height)));
}

rgb_image video_screen::grab(void* window) { return impl_->server.grab(as_id(window)); }

void video_screen::forget_display() { x_server::forget_display(); }

} // namespace pictures_test
