#include "frame/settings.h"

#include "frame/memory.h"
#include "frame/settings_table.h"
#include "platform/platform.h"

#include <string_view>

Settings settings = {};

namespace {

constexpr const char* ini_file = "Kadex.ini";
constexpr const char* ini_section = "vaDiru";
constexpr int32_t absent_marker = 12345;
constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * 1024;

using S = Settings;
// clang-format off
constexpr SettingRow rows[] = {
    {"DefaultAVICacheSize", "MB", 20, 0, false, 4 * MB, 32 * MB, 4 * MB, "4", setting_rule::plain, &S::DefaultAVICacheSize},
    {"DefaultWAVCacheSize", "KB", 10, 0, false, 1152 * KB, 8192 * KB, 1500 * KB, "1500", setting_rule::plain, &S::DefaultWAVCacheSize},
    {"DefaultAVIBlockSize", "KB", 10, 0, false, 16 * KB, 1024 * KB, 64 * KB, "64", setting_rule::plain, &S::DefaultAVIBlockSize},
    {"DefaultWAVBlockSize", "KB", 10, 0, false, 16 * KB, 1024 * KB, 256 * KB, "256", setting_rule::plain, &S::DefaultWAVBlockSize},
    {"PlayPrioCl", "process priority class", 0, 43981, false, 32, 128, 128, "128", setting_rule::plain, &S::PlayPrioCl},
    {"PlayPrio", "thread priority", 0, 43981, true, 1, 99, 15, "15", setting_rule::plain, &S::PlayPrio},
    {"CacheFullPause", "number", 0, 0, false, 0, 500, 40, "40", setting_rule::plain, &S::CacheFullPause},
    {"UseVXD", "flag", 0, absent_marker, false, 0, 1, 0, "0", setting_rule::absent_is_zero, &S::UseVXD},
    {"CloseFiles", "flag", 0, -1, true, 0, 1, 1, "1", setting_rule::plain, &S::CloseFiles},
    {"AllocateOnce", "flag", 0, -1, true, 0, 1, 0, "0", setting_rule::plain, &S::AllocateOnce},
    {"LogFile", "flag", 0, -1, true, 0, 1, 0, "0", setting_rule::plain, &S::LogFile},
    {"InfoBox", "flag", 0, -1, true, 0, 1, 0, "0", setting_rule::plain, &S::InfoBox},
    {"DebugLogFile", "flag", 0, -1, true, 0, 1, 0, nullptr, setting_rule::plain, &S::DebugLogFile},
    {"UnbufferedRead", "flag", 0, -1, true, 0, 1, 1, "1", setting_rule::plain, &S::UnbufferedRead},
    {"NoScrubbingBuffer", "flag", 0, -1, true, 0, 1, 1, "1", setting_rule::plain, &S::NoScrubbingBuffer},
    {"CapCacheFrames", "video buffers", 0, 0, false, 4, 40, 30, "30", setting_rule::plain, &S::CapCacheFrames},
    {"CapPriority", "capture priority level", 0, 999, false, 0, 4, 0, "0", setting_rule::plain, &S::CapPriority},
    {"CapBlockSize", "KB", 10, 9999, false, 16 * KB, 1024 * KB, 64 * KB, "64", setting_rule::plain, &S::CapBlockSize},
    {"CapCacheSize", "KB", 10, 9999, false, 512 * KB, 8192 * KB, 1024 * KB, "1024", setting_rule::round_to_block, &S::CapCacheSize},
    {"CapWriteMode", "writer mode", 0, 9999, false, 1, 3, 2, "2", setting_rule::plain, &S::CapWriteMode},
};
// clang-format on
static_assert(std::size(rows) == 20, "twenty settings");

bool in_range(const SettingRow& row, uint32_t value)
{
    if (row.is_signed)
        return static_cast<int32_t>(value) >= static_cast<int32_t>(row.min) &&
               static_cast<int32_t>(value) <= static_cast<int32_t>(row.max);
    return value >= row.min && value <= row.max;
}

VadiruSetting as_read[std::size(rows)] = {};
// What the file held of each key attach replaced and wrote back.
char found_text[std::size(rows)][32] = {};

// Only on a replacement, which is rare: whether the key was there at all.
void note_replaced(const SettingRow& row)
{
    const size_t i = static_cast<size_t>(&row - rows);
    const char* absent = "\x01";
    plat::profile_get_string(ini_file, ini_section, row.key, absent, found_text[i], sizeof found_text[i]);
    const bool missing = std::string_view(found_text[i]) == absent;
    if (missing)
        found_text[i][0] = '\0';
    as_read[i].dwFound = missing ? VADIRU_SETTING_MISSING : VADIRU_SETTING_OUTSIDE;
}

void replace(const SettingRow& row, uint32_t* value)
{
    *value = row.replacement;
    if (!row.write_back)
        return;
    note_replaced(row);
    plat::profile_write_string(ini_file, ini_section, row.key, row.write_back); // a failure is ignored
}

// The value in force for one key; writes the replacement back when needed.
uint32_t read_row(const SettingRow& row)
{
    const uint32_t raw = plat::profile_get_int(ini_file, ini_section, row.key, row.read_default);
    if (row.rule == setting_rule::absent_is_zero) {
        uint32_t value = raw != 0 ? 1 : 0;
        if (raw == static_cast<uint32_t>(absent_marker))
            replace(row, &value);
        return value;
    }
    uint32_t value = raw << row.shift; // bits shifted out are lost: a huge value wraps to a small one
    if (row.rule == setting_rule::round_to_block)
        value -= value % settings.CapBlockSize; // validated before, never 0
    if (!in_range(row, value))
        replace(row, &value);
    return value;
}

void store(const SettingRow& row, uint32_t value)
{
    std::visit([&](auto member) { settings.*member = static_cast<std::remove_reference_t<decltype(settings.*member)>>(value); },
               row.field);
}

} // namespace

std::span<const SettingRow> SettingRows()
{
    return rows;
}

std::span<const VadiruSetting> SettingsAsRead()
{
    return as_read;
}

uint32_t SettingValue(const SettingRow& row)
{
    return std::visit([](auto member) { return static_cast<uint32_t>(settings.*member); }, row.field);
}

void ReadSettings()
{
    for (size_t i = 0; i < std::size(rows); ++i) {
        const SettingRow& row = rows[i];
        found_text[i][0] = '\0';
        as_read[i] = {row.key, row.unit, row.shift, row.is_signed ? 1u : 0u, 0, VADIRU_SETTING_KEPT, found_text[i]};
        store(row, read_row(row));
        if (row.rule == setting_rule::absent_is_zero && settings.UseVXD)
            VxdOpen();
    }
    // UnbufferedRead implies closing the files; without it the file's
    // CloseFiles takes effect.
    if (settings.UnbufferedRead)
        settings.CloseFiles = 1;
    for (size_t i = 0; i < std::size(rows); ++i)
        as_read[i].dwValue = SettingValue(rows[i]);
}
