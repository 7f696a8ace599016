#include "frame/errors.h"

#include "frame/log_text.h"
#include "frame/settings.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

uint32_t dwDebugLine = 0;

namespace {

// The debug log keeps every line.
constexpr LogFile debug_log = {"Quillo_DEBUG.log", 5, 0, "WritePrivateProfileString FAILED !"};

std::mutex debug_lock; // one numbered line at a time; guards dwDebugLine

} // namespace

void DebugLog(const char* format, ...)
{
    if (settings.DebugLogFile == 0)
        return;
    char message[252];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    flatten_log_line(message);
    std::lock_guard<std::mutex> hold(debug_lock);
    if (const uint32_t number = AppendLogLine(debug_log, message))
        dwDebugLine = number;
}
