#include "frame/errors.h"

#include "frame/log_text.h"
#include "frame/settings.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

uint32_t dwDebugLine = 0;

namespace {

constexpr const char* debug_file = "Quillo_DEBUG.log";
constexpr const char* debug_section = "Log";

std::mutex debug_lock; // one numbered line at a time

void write_debug_key(const char* key, const char* value)
{
    if (!plat::profile_write_string(debug_file, debug_section, key, value))
        DebugOut("WritePrivateProfileString FAILED ! (%lu)\n", static_cast<unsigned long>(plat::last_error()));
}

} // namespace

void DebugLog(const char* format, ...)
{
    if (settings.DebugLogFile == 0)
        return;
    std::lock_guard<std::mutex> hold(debug_lock);
    char key[16];
    std::snprintf(key, sizeof key, "%05lu", static_cast<unsigned long>(++dwDebugLine));
    char message[252];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    flatten_log_line(message);
    write_debug_key("LastLine", key);
    write_debug_key(key, message);
}

void DebugLogResume()
{
    std::lock_guard<std::mutex> hold(debug_lock);
    dwDebugLine = plat::profile_get_int(debug_file, debug_section, "LastLine", 0);
}
