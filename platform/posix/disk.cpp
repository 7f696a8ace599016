// Disk queries. The root of a path is the path's own file system.
#include "platform/platform.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plat {
namespace {

// File-system magic numbers (statfs f_type).
constexpr unsigned long fs_tmpfs = 0x01021994, fs_ramfs = 0x858458f6;
constexpr unsigned long fs_nfs = 0x6969, fs_smb = 0x517b, fs_cifs = 0xff534d42, fs_smb2 = 0xfe534d42,
                        fs_afs = 0x5346414f, fs_ceph = 0x00c36400;
constexpr unsigned long fs_iso9660 = 0x9660, fs_udf = 0x15013346;

drive_type type_of(unsigned long magic)
{
    switch (magic) {
    case fs_tmpfs:
    case fs_ramfs: return drive_type::ramdisk;
    case fs_nfs:
    case fs_smb:
    case fs_cifs:
    case fs_smb2:
    case fs_afs:
    case fs_ceph: return drive_type::remote;
    case fs_iso9660:
    case fs_udf: return drive_type::cdrom;
    default: return drive_type::fixed;
    }
}

// The number in a sysfs file, or 0.
uint32_t read_sysfs_number(const std::string& path)
{
    std::ifstream in(path);
    uint32_t value = 0;
    return in >> value ? value : 0;
}

} // namespace

// Removable media are not told apart from fixed disks.
// The drive of a path that does not exist yet is that of its nearest
// existing parent, as Windows answers for the path's root.
drive_type query_drive_type(const char* path)
{
    std::string at = path != nullptr && path[0] != '\0' ? path : ".";
    struct statfs info{};
    while (statfs(at.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return drive_type::unknown;
        const size_t slash = at.find_last_of('/');
        if (at == "/" || at == ".")
            return drive_type::no_root;
        at = slash == std::string::npos ? "." : slash == 0 ? "/" : at.substr(0, slash);
    }
    return type_of(static_cast<unsigned long>(info.f_type));
}

bool query_attributes(const char* path, path_attributes& out)
{
    struct stat info{};
    if (stat(path, &info) != 0)
        return false;
    out.directory = S_ISDIR(info.st_mode);
    out.read_only = access(path, W_OK) != 0;
    return true;
}

bool query_free_space(const char* path, uint64_t* free_bytes)
{
    struct statvfs info{};
    if (statvfs(path, &info) != 0)
        return false;
    *free_bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}

// The logical block size of the device the path lies on (a partition has it
// from its disk, one level up in sysfs).
uint32_t query_sector_size(const char* path)
{
    struct stat info{};
    if (stat(path, &info) != 0)
        return unknown_sector_size;
    const std::string device =
        "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    for (const char* queue : {"/queue/logical_block_size", "/../queue/logical_block_size"}) {
        if (const uint32_t size = read_sysfs_number(device + queue))
            return size;
    }
    return unknown_sector_size;
}

char path_separator()
{
    return '/';
}

} // namespace plat
