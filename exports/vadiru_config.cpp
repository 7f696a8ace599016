// vadiru_GetConfig: where the configuration lives and what this process's
// attach made of it. Ungated and without Init, so that it answers also when
// attach failed (there is then no gate to take); what it reads was written
// by attach and is read-only afterwards.
#include "frame/errors.h"
#include "frame/memory.h"
#include "frame/settings_table.h"
#include "frame/state.h"
#include "platform/platform.h"

#include <cstring>
#include <string>

namespace {

// Codes of their own: this function has no place in the location tables.
constexpr uint32_t loc_config_pointer = 1100;
constexpr uint32_t loc_config_size = 1101;
constexpr uint32_t loc_config_path = 1102;

bool copy_path(char (&to)[VADIRU_CONFIG_PATH_CHARS], const std::string& path)
{
    if (path.size() >= sizeof to) {
        ReportErrorF(loc_config_path, VADIRU_ERR_SYSTEM, "a path of %lu characters; %lu fit",
                     static_cast<unsigned long>(path.size()), static_cast<unsigned long>(VADIRU_CONFIG_PATH_CHARS - 1));
        return false;
    }
    std::memcpy(to, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

extern "C" uint32_t VADIRU_CALL vadiru_GetConfig(VadiruConfig* config)
{
    if (!plat::is_writable(config, sizeof *config)) {
        ReportError(loc_config_pointer, VADIRU_ERR_BAD_POINTER, nullptr);
        return 0;
    }
    if (config->dwSize != sizeof(VadiruConfig)) {
        ReportError(loc_config_size, VADIRU_ERR_RECORD_SIZE, nullptr);
        return 0;
    }
    const std::span<const VadiruSetting> rows = SettingsAsRead();
    config->dwAttachStatus = dwAttachStatus.load();
    config->bMemoryDriver = bVxdOpen != 0;
    config->dwSettings = static_cast<uint32_t>(rows.size());
    config->pSettings = rows.data();
    const bool paths = copy_path(config->szProfileDir, plat::profile_directory()) &&
                       copy_path(config->szSettingsFile, plat::profile_path("Kadex.ini"));
    return paths ? 1 : 0;
}
