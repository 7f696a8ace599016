// vadiru config: where the configuration lives and every setting in force.
// Attaching has already read "Kadex.ini" and written back what was missing
// or out of range, as every process that loads the library does.
#include "tools/commands.h"

#include "frame/memory.h"
#include "frame/settings_table.h"
#include "frame/state.h"
#include "vadiru.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What "Kadex.ini" said before attaching read it: empty when the key was absent.
std::vector<std::string> written_values()
{
    std::vector<std::string> values;
    for (const SettingRow& row : SettingRows()) {
        char text[64] = {};
        const char* absent = "(absent)";
        plat::profile_get_string("Kadex.ini", "vaDiru", row.key, absent, text, sizeof text);
        values.emplace_back(std::string(text) == absent ? "" : text);
    }
    return values;
}

// Each value attaching wrote back in place of what the file held, and why.
void print_replaced(const std::vector<std::string>& before)
{
    size_t i = 0, replaced = 0;
    for (const SettingRow& row : SettingRows()) {
        const std::string& was = before[i++];
        char now[64] = {};
        plat::profile_get_string("Kadex.ini", "vaDiru", row.key, "", now, sizeof now);
        if (was == now)
            continue;
        if (replaced++ == 0)
            std::printf("values replaced while attaching:\n");
        if (was.empty())
            std::printf("  %-20s missing: %s written\n", row.key, now);
        else
            std::printf("  %-20s %s is outside what it accepts: %s written\n", row.key, was.c_str(), now);
    }
    if (replaced == 0)
        std::printf("no value was replaced while attaching\n");
}

void print_row(const SettingRow& row)
{
    const uint32_t value = SettingValue(row);
    if (row.shift != 0) {
        const char* unit = row.shift == 20 ? "MB" : "KB";
        std::printf("  %-20s %lu bytes (%lu %s)\n", row.key, static_cast<unsigned long>(value),
                    static_cast<unsigned long>(value >> row.shift), unit);
    } else if (row.is_signed) {
        std::printf("  %-20s %ld (%s)\n", row.key, static_cast<long>(static_cast<int32_t>(value)), row.unit);
    } else {
        std::printf("  %-20s %lu (%s)\n", row.key, static_cast<unsigned long>(value), row.unit);
    }
}

int print_config()
{
    if (dwAttachStatus != attach_ok) {
        char what[64];
        std::snprintf(what, sizeof what, "the library could not attach (attach status %lu)",
                      static_cast<unsigned long>(dwAttachStatus));
        return fail_with_error("config", what, 0, VADIRU_ERR_NOT_ATTACHED);
    }
    std::printf("profile directory: %s\n", plat::profile_directory().c_str());
    std::printf("settings in force (%s, section vaDiru):\n", plat::profile_path("Kadex.ini").c_str());
    for (const SettingRow& row : SettingRows())
        print_row(row);
    std::printf("memory driver: %s\n", bVxdOpen ? "open" : "not open (virtual memory)");
    return 0;
}

} // namespace

// Attaches itself, so that it can read the file before attaching does.
int cmd_config(int argc, char** argv)
{
    if (argc > 1) {
        std::fprintf(stderr, "vadiru config: unexpected argument '%s'\nusage: vadiru config\n", argv[1]);
        return 1;
    }
    const std::vector<std::string> before = written_values();
    vadiru_process_attach(nullptr);
    const int code = print_config();
    if (code == 0)
        print_replaced(before);
    vadiru_process_detach();
    return code;
}
