#include "frame/start_log.h"

#include "frame/errors.h"
#include "frame/settings.h"
#include "platform/platform.h"

#include <cstdio>

namespace {

constexpr unsigned long version_major = 2;
constexpr unsigned long version_minor = 30; // prints as 2.0030

void write_error_log_start()
{
    char line[252];
    std::snprintf(line, sizeof line,
                  "Start (Ver. %lu.%04lu) ------------------------------------------------------------------",
                  version_major, version_minor);
    ReportError(0, 0, line);

    plat::os_version os;
    if (plat::query_os_version(os)) {
        std::snprintf(line, sizeof line, "%s %lu.%lu Build 0x%08x", os.platform_name.c_str(),
                      static_cast<unsigned long>(os.major), static_cast<unsigned long>(os.minor),
                      static_cast<unsigned>(os.build));
        ReportError(0, 0, line);
    }

    const Settings& s = settings;
    std::snprintf(line, sizeof line, "1:%lu 2:%lu 3:%lu 4:%lu 5:%lu 6:%d 7:%d 8:%lu 9:%d 10:%d 11:%d 12:%d 13:%d",
                  static_cast<unsigned long>(s.DefaultAVICacheSize), static_cast<unsigned long>(s.DefaultWAVCacheSize),
                  static_cast<unsigned long>(s.DefaultAVIBlockSize), static_cast<unsigned long>(s.DefaultWAVBlockSize),
                  static_cast<unsigned long>(s.PlayPrioCl), static_cast<int>(s.PlayPrio),
                  static_cast<int>(s.CacheFullPause), static_cast<unsigned long>(s.CloseFiles),
                  static_cast<int>(s.AllocateOnce), static_cast<int>(s.InfoBox), static_cast<int>(s.UnbufferedRead),
                  static_cast<int>(s.NoScrubbingBuffer), static_cast<int>(s.LogFile));
    ReportError(0, 0, line);
}

} // namespace

void WriteStartLogs()
{
    if (settings.LogFile == 1)
        write_error_log_start();
    if (settings.DebugLogFile == 1)
        DebugLog("Kadex vaDiru Started");
}
