#include "platform/platform.h"

#include <algorithm>
#include <windows.h>

namespace plat {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The root directory of the volume holding path: "D:\" for "D:\cap\day1",
// "\\server\share\" for a share; empty for a relative path, which the
// queries take as the current directory's volume (as POSIX takes it).
std::string root_of(const char* path)
{
    const std::string p(path);
    if (p.size() >= 2 && p[1] == ':')
        return p.substr(0, 2) + '\\';
    if (p.size() < 2 || !is_separator(p[0]) || !is_separator(p[1]))
        return {};
    const size_t server_end = std::min(p.find_first_of("\\/", 2), p.size());
    const size_t share_end = std::min(p.find_first_of("\\/", server_end + 1), p.size());
    return p.substr(0, share_end) + '\\';
}

const char* root_or_current(const std::string& root) { return root.empty() ? nullptr : root.c_str(); }

using free_space_ex_fn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// The extended query exists from Windows NT and from the later Windows 95
// builds (above 1000) on; where it is missing the system has no volumes too
// large for the plain one.
free_space_ex_fn find_free_space_ex()
{
    os_version version;
    if (!query_os_version(version))
        return nullptr;
    const bool later_95 = version.platform_name == "Win95" && (version.build & 0xFFFF) > 1000;
    if (version.platform_name != "WinNT" && !later_95)
        return nullptr;
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (kernel == nullptr)
        return nullptr;
    return reinterpret_cast<free_space_ex_fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")));
}

} // namespace

drive_type query_drive_type(const char* path)
{
    switch (GetDriveTypeA(root_or_current(root_of(path)))) {
    case DRIVE_NO_ROOT_DIR:
        return drive_type::no_root;
    case DRIVE_REMOVABLE:
        return drive_type::removable;
    case DRIVE_FIXED:
        return drive_type::fixed;
    case DRIVE_REMOTE:
        return drive_type::remote;
    case DRIVE_CDROM:
        return drive_type::cdrom;
    case DRIVE_RAMDISK:
        return drive_type::ramdisk;
    default:
        return drive_type::unknown;
    }
}

bool query_attributes(const char* path, path_attributes& out)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    out.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    out.offline = (attributes & FILE_ATTRIBUTE_OFFLINE) != 0;
    return true;
}

// Free bytes available to the caller on the volume holding path.
bool query_free_space(const char* path, uint64_t* free_bytes)
{
    static const free_space_ex_fn free_space_ex = find_free_space_ex();
    const std::string root = root_of(path);
    *free_bytes = 0;
    if (free_space_ex != nullptr) {
        ULARGE_INTEGER available{}, total{};
        if (!free_space_ex(root_or_current(root), &available, &total, nullptr))
            return false;
        *free_bytes = available.QuadPart;
        return true;
    }
    DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(root_or_current(root), &sectors_per_cluster, &bytes_per_sector, &free_clusters, &clusters))
        return false;
    *free_bytes = uint64_t{free_clusters} * bytes_per_sector * sectors_per_cluster;
    return true;
}

uint32_t query_sector_size(const char* path)
{
    DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
    const std::string root = root_of(path);
    if (!GetDiskFreeSpaceA(root_or_current(root), &sectors_per_cluster, &bytes_per_sector, &free_clusters, &clusters) ||
        bytes_per_sector == 0)
        return unknown_sector_size;
    return bytes_per_sector;
}

char path_separator() { return '\\'; }

} // namespace plat
