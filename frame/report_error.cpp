#include "frame/errors.h"

#include "frame/log_text.h"
#include "frame/settings.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

uint32_t dwLastError = 0;
ErrorInfoEx errorInfo = {};
char szErrorText[252] = {};
char szErrorFile[256] = {};
uint32_t dwLogLine = 0;

namespace {

constexpr LogFile error_log = {"Vexoplay.log", 3, 200, "WritePrivateProfileString FAILED!"};

// The report lock: serialises reports from host and worker threads, so that
// codes, texts, details and log lines never mix.
std::mutex report_lock;

// The whole line, which the log then cuts at 251 characters.
using whole_line = char[320];

void format_line(whole_line& line, uint32_t loc, uint32_t err, const char* text)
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
}

// As much of from as fits, cut if need be.
template <size_t N>
void copy_text(char (&to)[N], const char* from)
{
    size_t length = 0;
    while (length < N - 1 && from[length] != '\0')
        ++length;
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// The detail fields in ErrorReport's numbering: dwDetail, dwInfo1..dwInfo6.
void set_detail(unsigned field, uintptr_t value)
{
    const uint32_t value32 = static_cast<uint32_t>(value);
    switch (field) {
    case 0: errorInfo.dwDetail = value32; break;
    case 1: errorInfo.dwInfo1 = value; break;
    case 2: errorInfo.dwInfo2 = value32; break;
    case 3: errorInfo.dwInfo3 = value32; break;
    case 4: errorInfo.dwInfo4 = value32; break;
    case 5: errorInfo.dwInfo5 = value32; break;
    case 6: errorInfo.dwInfo6 = value32; break;
    }
}

} // namespace

ErrorReport& ErrorReport::text(const char* text)
{
    has_text_ = text != nullptr;
    if (has_text_)
        copy_text(text_, text);
    return *this;
}

ErrorReport& ErrorReport::format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vformat(format, args);
    va_end(args);
    return *this;
}

ErrorReport& ErrorReport::vformat(const char* format, va_list args)
{
    std::vsnprintf(text_, sizeof text_, format, args);
    has_text_ = true;
    return *this;
}

ErrorReport& ErrorReport::file(const char* name, uint32_t os_error)
{
    copy_text(file_, name);
    has_file_ = true;
    return detail(os_error);
}

ErrorReport& ErrorReport::detail(uint32_t value)
{
    details_[0] = value;
    set_fields_ |= 1u;
    return *this;
}

ErrorReport& ErrorReport::info(unsigned number, uintptr_t value)
{
    if (number >= 1 && number < detail_fields) {
        details_[number] = value;
        set_fields_ |= 1u << number;
    }
    return *this;
}

uint32_t ReportError(const ErrorReport& report)
{
    std::lock_guard<std::mutex> hold(report_lock);
    if (report.has_file_) {
        copy_text(szErrorFile, report.file_);
        errorInfo.dwInfo1 = reinterpret_cast<uintptr_t>(szErrorFile);
    }
    for (unsigned field = 0; field < ErrorReport::detail_fields; ++field) {
        if (report.set_fields_ & (1u << field))
            set_detail(field, report.details_[field]);
    }
    if (report.has_text_)
        copy_text(szErrorText, report.text_);
    dwLastError = report.err_;
    errorInfo.dwError = report.err_;
    errorInfo.dwLocation = report.loc_;
    if (settings.LogFile == 0)
        return report.err_;

    whole_line whole;
    format_line(whole, report.loc_, report.err_, report.has_text_ ? szErrorText : nullptr);
    char line[252];
    copy_text(line, whole);
    flatten_log_line(line);
    if (const uint32_t number = AppendLogLine(error_log, line))
        dwLogLine = number;
    return report.err_;
}

uint32_t ReportError(uint32_t loc, uint32_t err, const char* text)
{
    return ReportError(ErrorReport(loc, err).text(text));
}

uint32_t ReportErrorF(uint32_t loc, uint32_t err, const char* format, ...)
{
    ErrorReport report(loc, err);
    va_list args;
    va_start(args, format);
    report.vformat(format, args);
    va_end(args);
    return ReportError(report);
}

ErrorInfoEx ErrorSnapshot(std::string* file_name)
{
    std::lock_guard<std::mutex> hold(report_lock);
    if (file_name)
        *file_name = szErrorFile;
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
