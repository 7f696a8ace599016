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

namespace {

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

} // namespace

int cmd_config(int argc, char** argv)
{
    if (argc > 1) {
        std::fprintf(stderr, "vadiru config: unexpected argument '%s'\nusage: vadiru config\n", argv[1]);
        return 1;
    }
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
