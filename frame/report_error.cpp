#include "frame/errors.h"

#include "frame/log_text.h"
#include "frame/settings.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

uint32_t dwLastError = 0;
ErrorInfoEx errorInfo = {};
char szErrorText[252] = {};
char szErrorFile[256] = {};
uint32_t dwLogLine = 0;

namespace {

constexpr const char* log_file = "Vexoplay.log";
constexpr const char* log_section = "Log";
constexpr uint32_t log_window = 200;

// Serialises reports from host and worker threads, so that texts, numbers
// and the last error never mix.
std::mutex report_lock;

void write_log_key(const char* key, const char* value)
{
    if (!plat::profile_write_string(log_file, log_section, key, value))
        DebugOut("WritePrivateProfileString FAILED! (%lu)\n", static_cast<unsigned long>(plat::last_error()));
}

void format_line(char (&line)[252], uint32_t loc, uint32_t err, const char* text)
{
    const unsigned long ticks = plat::tick_count();
    if (text && loc == 0 && err == 0)
        std::snprintf(line, sizeof line, "[%8lu] %s", ticks, text);
    else if (text)
        std::snprintf(line, sizeof line, "[%8lu] Loc:%5d, Err:%5d (%s)", ticks, static_cast<int>(loc),
                      static_cast<int>(err), text);
    else
        std::snprintf(line, sizeof line, "[%8lu] Loc:%5d, Err:%5d", ticks, static_cast<int>(loc),
                      static_cast<int>(err));
    flatten_log_line(line);
}

// Called with report_lock held.
void report_locked(uint32_t loc, uint32_t err, const char* text)
{
    dwLastError = err;
    errorInfo.dwError = err;
    errorInfo.dwLocation = loc;
    if (settings.LogFile == 0)
        return;

    char key[16];
    std::snprintf(key, sizeof key, "%03lu", static_cast<unsigned long>(++dwLogLine));
    write_log_key("LastLine", key);
    char line[252];
    format_line(line, loc, err, text);
    write_log_key(key, line);
    if (dwLogLine > log_window) {
        char old_key[16];
        std::snprintf(old_key, sizeof old_key, "%03lu", static_cast<unsigned long>(dwLogLine - log_window));
        plat::profile_write_string(log_file, log_section, old_key, nullptr);
    }
}

} // namespace

void ReportError(uint32_t loc, uint32_t err, const char* text)
{
    std::lock_guard<std::mutex> hold(report_lock);
    report_locked(loc, err, text);
}

void ReportErrorF(uint32_t loc, uint32_t err, const char* format, ...)
{
    std::lock_guard<std::mutex> hold(report_lock);
    va_list args;
    va_start(args, format);
    std::vsnprintf(szErrorText, sizeof szErrorText, format, args);
    va_end(args);
    report_locked(loc, err, szErrorText);
}

ErrorInfoEx ErrorSnapshot()
{
    std::lock_guard<std::mutex> hold(report_lock);
    return errorInfo;
}

uint32_t LastErrorCode()
{
    std::lock_guard<std::mutex> hold(report_lock);
    return dwLastError;
}

void SetLastErrorCode(uint32_t err)
{
    std::lock_guard<std::mutex> hold(report_lock);
    dwLastError = err;
}

void ErrorLogResume()
{
    std::lock_guard<std::mutex> hold(report_lock);
    dwLogLine = plat::profile_get_int(log_file, log_section, "LastLine", 0);
}
