// The capture directories the host adds, and the free space of their volumes.
#include "capture/capture_session.h"

#include "capture/path_root.h"
#include "frame/errors.h"

#include <cstring>
#include <new>

namespace {

bool accepted_drive(plat::drive_type type)
{
    return type != plat::drive_type::unknown && type != plat::drive_type::no_root;
}

// What is refused before the directory itself is looked at: a name that
// leaves no room for its files' names, a reserve beyond the 32-bit byte
// count, a path without a root.
bool refused_as_given(const char* path, uint32_t reserveMB, char (&root)[path_root_size])
{
    if (std::strlen(path) > cap_path_max)
        ReportError(340, VADIRU_ERR_CAP_PATH_TOO_LONG, path);
    else if (reserveMB >= 4096)
        ReportErrorF(341, VADIRU_ERR_CAP_RESERVE_RANGE, "%lu MB", static_cast<unsigned long>(reserveMB));
    else if (!PathRoot(path, root))
        ReportError(186, VADIRU_ERR_CAP_DRIVE_TYPE, path);
    else
        return false;
    return true;
}

} // namespace

uint32_t CaptureSession::AddCapturePath(const char* path, uint32_t reserveMB)
{
    char root[path_root_size];
    if (refused_as_given(path, reserveMB, root))
        return 0;
    if (!accepted_drive(plat::query_drive_type(root))) {
        ReportError(186, VADIRU_ERR_CAP_DRIVE_TYPE, path);
        return 0;
    }
    plat::path_attributes attributes;
    uint32_t loc = 0, err = 0;
    if (!plat::query_attributes(path, attributes))
        loc = 190, err = VADIRU_ERR_CAP_PATH_MISSING;
    else if (!attributes.directory)
        loc = 187, err = VADIRU_ERR_CAP_NOT_DIRECTORY;
    else if (attributes.read_only)
        loc = 188, err = VADIRU_ERR_CAP_READ_ONLY;
    else if (attributes.offline)
        loc = 189, err = VADIRU_ERR_CAP_PATH_MISSING;
    if (loc != 0) {
        ReportError(loc, err, path);
        return 0;
    }
    auto* node = new (std::nothrow) CapturePath{};
    if (node == nullptr) {
        ReportError(186, VADIRU_ERR_NO_MEMORY, path);
        return 0;
    }
    std::strcpy(node->szPath, path);
    node->dwSectorSize = plat::query_sector_size(root);
    node->dwReserveMB = reserveMB;
    // Linked in fully before it is published through the tail's next link.
    CapturePath* tail = pPathTail.load(std::memory_order_relaxed);
    node->pPrev = tail;
    if (tail == nullptr) {
        pPathHead = node;
        pPathCur = node;
    } else {
        tail->pNext.store(node, std::memory_order_release);
    }
    pPathTail.store(node, std::memory_order_relaxed);
    dwPathCount.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

uint64_t CaptureSession::FreeSpace(const char* root) const
{
    if (pfnGetDiskFreeSpaceEx != nullptr)
        return pfnGetDiskFreeSpaceEx(root);
    // Without the extended query the count is taken in 32 bits.
    uint64_t free_bytes = 0;
    return plat::query_free_space(root, &free_bytes) ? uint32_t(free_bytes) : 0;
}

void CaptureSession::FreePathList()
{
    for (CapturePath* node = pPathHead; node != nullptr;) {
        CapturePath* next = node->pNext.load(std::memory_order_relaxed);
        delete node;
        node = next;
    }
    pPathHead = nullptr;
    pPathTail.store(nullptr, std::memory_order_relaxed);
    pPathCur = nullptr;
    dwPathCount.store(0, std::memory_order_relaxed);
}

void CaptureSession::FreeFileList()
{
    plat::mutex_lock(hFileLock, plat::wait_forever);
    for (CaptureFileRecord* node = pFileHead; node != nullptr;) {
        CaptureFileRecord* next = node->pNext;
        delete node;
        node = next;
    }
    pFileHead = nullptr;
    pFileTail = nullptr;
    dwFileCount.store(0, std::memory_order_relaxed);
    plat::mutex_unlock(hFileLock);
}
