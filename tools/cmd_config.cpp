// vadiru config: where the configuration lives and every setting in force.
// Loading the library has already read "Kadex.ini" and written back what was
// missing or out of range, as in every process that loads it; the library
// says what it found (vadiru_GetConfig).
#include "tools/commands.h"

#include "vadiru.h"

#include <cstdio>

namespace {

// Each value attaching wrote back in place of what the file held, and why.
void print_replaced(const VadiruConfig& c)
{
    uint32_t replaced = 0;
    for (uint32_t i = 0; i < c.dwSettings; ++i) {
        const VadiruSetting& s = c.pSettings[i];
        if (s.dwFound == VADIRU_SETTING_KEPT)
            continue;
        if (replaced++ == 0)
            std::printf("values replaced while attaching:\n");
        const unsigned long written = s.dwValue >> s.dwShift;
        if (s.dwFound == VADIRU_SETTING_MISSING)
            std::printf("  %-20s missing: %lu written\n", s.pszKey, written);
        else
            std::printf("  %-20s %s is outside what it accepts: %lu written\n", s.pszKey, s.pszFound, written);
    }
    if (replaced == 0)
        std::printf("no value was replaced while attaching\n");
}

void print_row(const VadiruSetting& s)
{
    if (s.dwShift != 0) {
        const char* unit = s.dwShift == 20 ? "MB" : "KB";
        std::printf("  %-20s %lu bytes (%lu %s)\n", s.pszKey, static_cast<unsigned long>(s.dwValue),
                    static_cast<unsigned long>(s.dwValue >> s.dwShift), unit);
    } else if (s.bSigned) {
        std::printf("  %-20s %ld (%s)\n", s.pszKey, static_cast<long>(static_cast<int32_t>(s.dwValue)), s.pszUnit);
    } else {
        std::printf("  %-20s %lu (%s)\n", s.pszKey, static_cast<unsigned long>(s.dwValue), s.pszUnit);
    }
}

int print_config(const VadiruConfig& c)
{
    if (c.dwAttachStatus != 0)
        return fail_not_attached("config", c.dwAttachStatus);
    std::printf("profile directory: %s\n", c.szProfileDir);
    std::printf("settings in force (%s, section vaDiru):\n", c.szSettingsFile);
    for (uint32_t i = 0; i < c.dwSettings; ++i)
        print_row(c.pSettings[i]);
    std::printf("memory driver: %s\n", c.bMemoryDriver ? "open" : "not open (virtual memory)");
    return 0;
}

} // namespace

int cmd_config(int argc, char** argv)
{
    if (argc > 1) {
        std::fprintf(stderr, "vadiru config: unexpected argument '%s'\nusage: vadiru config\n", argv[1]);
        return 1;
    }
    static VadiruConfig c{}; // two paths of 1 KB: not on the stack
    c.dwSize = sizeof c;
    if (vadiru_GetConfig(&c) != 1)
        return fail_with_error("config", "the configuration", 0, VADIRU_ERR_SYSTEM);
    const int code = print_config(c);
    if (code == 0)
        print_replaced(c);
    return code;
}
