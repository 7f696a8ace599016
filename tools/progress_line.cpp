#include "tools/progress_line.h"

#include "tools/tool_os.h"

progress_line::progress_line(std::FILE* out, bool terminal, uint32_t plain_every_ms)
    : out_(out), terminal_(terminal), plain_every_ms_(plain_every_ms), last_plain_(tool_os::tick_ms())
{
}

void progress_line::update(const std::string& text)
{
    if (terminal_) {
        std::fprintf(out_, "\r\033[K%s", text.c_str());
        std::fflush(out_);
        shown_ = true;
        return;
    }
    const uint32_t now = tool_os::tick_ms();
    if (now - last_plain_ < plain_every_ms_)
        return;
    last_plain_ = now;
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

void progress_line::clear()
{
    if (terminal_ && shown_)
        std::fprintf(out_, "\r\033[K");
    shown_ = false;
}
