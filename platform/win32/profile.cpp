#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/object_name.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <windows.h>

namespace plat {

namespace {

// The system's private-profile functions place a bare file name in the
// Windows directory. $VADIRU_PROFILE_DIR moves the files elsewhere (each
// test case has its own); they are then named with their full path.
const char* profile_override()
{
    const char* dir = std::getenv("VADIRU_PROFILE_DIR");
    return dir != nullptr && *dir != '\0' ? dir : nullptr;
}

bool has_directory(const char* file) { return std::strpbrk(file, "\\/:") != nullptr; }

std::string profile_name(const char* file)
{
    return profile_override() != nullptr ? profile_path(file) : std::string(file);
}

// The Windows directory always exists; a profile directory of one's own is
// made on the first write, as on POSIX.
void create_override_directory()
{
    if (const char* dir = profile_override()) {
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
    }
}

// Windows NT keeps a profile file locked while it changes it. Wine reads,
// changes and rewrites the whole file unlocked, so that processes writing
// one log at once lose each other's lines. One named mutex around every
// call (and around every read-modify-write of profile_update) serialises
// them on both.
class profile_lock {
public:
    profile_lock() : handle_(CreateMutexA(nullptr, FALSE, win32::object_name("vaDiru_ProfileLock").c_str()))
    {
        // Without the lock the call still runs, unserialised.
        if (handle_ != nullptr && win32::wait_for(handle_, INFINITE) != wait_result::acquired) {
            CloseHandle(handle_);
            handle_ = nullptr;
        }
    }
    // Leaves the call's own error code for last_error().
    ~profile_lock()
    {
        if (handle_ != nullptr) {
            const DWORD error = GetLastError();
            ReleaseMutex(handle_);
            CloseHandle(handle_);
            SetLastError(error);
        }
    }
    profile_lock(const profile_lock&) = delete;
    profile_lock& operator=(const profile_lock&) = delete;

private:
    HANDLE handle_;
};

// The editor of profile_update: the system's calls, made with the lock held.
class locked_editor final : public profile_editor {
public:
    explicit locked_editor(const std::string& name) : name_(name) {}

    uint32_t get_int(const char* section, const char* key, int32_t default_value) override
    {
        return GetPrivateProfileIntA(section, key, default_value, name_.c_str());
    }

    bool write_string(const char* section, const char* key, const char* value) override
    {
        return WritePrivateProfileStringA(section, key, value, name_.c_str()) != FALSE;
    }

private:
    const std::string& name_;
};

} // namespace

uint32_t profile_get_int(const char* file, const char* section, const char* key, int32_t default_value)
{
    const std::string name = profile_name(file);
    const profile_lock hold;
    return locked_editor(name).get_int(section, key, default_value);
}

size_t profile_get_string(const char* file, const char* section, const char* key, const char* default_value,
                          char* out, size_t out_size)
{
    const std::string name = profile_name(file);
    const profile_lock hold;
    return GetPrivateProfileStringA(section, key, default_value, out, static_cast<DWORD>(out_size), name.c_str());
}

bool profile_write_string(const char* file, const char* section, const char* key, const char* value)
{
    create_override_directory();
    const std::string name = profile_name(file);
    const profile_lock hold;
    return locked_editor(name).write_string(section, key, value);
}

// Each write is the system's own and says for itself whether it failed, so
// nothing is left to fail at the end.
bool profile_update(const char* file, const std::function<void(profile_editor&)>& change)
{
    create_override_directory();
    const std::string name = profile_name(file);
    const profile_lock hold;
    locked_editor editor(name);
    change(editor);
    return true;
}

std::string profile_directory()
{
    if (const char* dir = profile_override())
        return dir;
    char dir[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(dir, sizeof(dir));
    return length > 0 && length < sizeof(dir) ? std::string(dir, length) : std::string();
}

std::string profile_path(const char* file)
{
    if (has_directory(file))
        return file;
    std::string dir = profile_directory();
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    return dir + file;
}

} // namespace plat
