#include "frame/log_text.h"

#include "frame/errors.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* log_section = "Log";

void note_failure(const LogFile& log)
{
    DebugOut("%s (%lu)\n", log.failure_note, static_cast<unsigned long>(plat::last_error()));
}

void write_key(const LogFile& log, plat::profile_editor& ini, const char* key, const char* value)
{
    if (!ini.write_string(log_section, key, value))
        note_failure(log);
}

} // namespace

void flatten_log_line(char* line)
{
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
    for (; *line; ++line) {
        if (static_cast<unsigned char>(*line) < 0x20)
            *line = ' ';
    }
}

uint32_t AppendLogLine(const LogFile& log, const char* line)
{
    uint32_t number = 0;
    const bool written = plat::profile_update(log.file, [&](plat::profile_editor& ini) {
        number = ini.get_int(log_section, "LastLine", 0) + 1;
        char key[16];
        std::snprintf(key, sizeof key, "%0*lu", log.key_digits, static_cast<unsigned long>(number));
        write_key(log, ini, "LastLine", key);
        write_key(log, ini, key, line);
        if (log.window != 0 && number > log.window) {
            // A failure of this delete is ignored.
            std::snprintf(key, sizeof key, "%0*lu", log.key_digits, static_cast<unsigned long>(number - log.window));
            ini.write_string(log_section, key, nullptr);
        }
    });
    if (written)
        return number;
    note_failure(log);
    return 0;
}
