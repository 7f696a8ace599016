// The configuration table: every key of "Kadex.ini" section "vaDiru" with
// its unit, read default, range and replacement, in the order it is read.
// The reader and `vadiru config` both walk it.
#pragma once

#include "frame/settings.h"
#include "vadiru.h"

#include <cstdint>
#include <span>
#include <variant>

enum class setting_rule {
    plain,
    absent_is_zero,  // UseVXD: the read default only detects an absent key
    round_to_block,  // CapCacheSize: whole CapBlockSize blocks, then the range
};

struct SettingRow {
    const char* key;
    const char* unit;  // for people: "MB", "KB", "flag", ...
    uint32_t shift;    // MB 20, KB 10: the value in force is in bytes
    int32_t read_default;
    bool is_signed;
    uint32_t min, max; // accepted range of the value in force
    uint32_t replacement;
    const char* write_back; // written when replaced; null: never
    setting_rule rule;
    std::variant<uint32_t Settings::*, int32_t Settings::*> field;
};

std::span<const SettingRow> SettingRows();
// The value in force (a signed one as its two's complement).
uint32_t SettingValue(const SettingRow& row);

// Every row as attach read it, for vadiru_GetConfig: the value in force and
// whether attach wrote a replacement. Written at attach, read-only after.
std::span<const VadiruSetting> SettingsAsRead();
