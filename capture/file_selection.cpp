// Which directory the next capture file goes to, and its name.
#include "capture/capture_session.h"

#include "capture/path_root.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint64_t MB = 1048576;
constexpr uint64_t min_reserve = 15 * MB;
constexpr uint64_t min_available = 20 * MB;

uint64_t reserve_of(const CapturePath& path)
{
    const uint64_t reserve = path.dwReserveMB * MB;
    return reserve < min_reserve ? min_reserve : reserve;
}

} // namespace

// The directory in use stays until its volume has no more than 20 MB above
// its reserve; then the walk moves on and never comes back.
uint32_t CaptureSession::SelectCaptureFile(char* name, uint32_t size)
{
    uint64_t available = 0;
    for (; pPathCur != nullptr; pPathCur = pPathCur->pNext.load(std::memory_order_acquire)) {
        char root[path_root_size];
        const uint64_t free_bytes = PathRoot(pPathCur->szPath, root) ? FreeSpace(root) : 0;
        const uint64_t reserve = reserve_of(*pPathCur);
        available = free_bytes > reserve ? free_bytes - reserve : 0;
        if (available > min_available)
            break;
    }
    if (pPathCur == nullptr) {
        dwLastErr = VADIRU_ERR_NO_DISK_SPACE;
        return 0;
    }
    dwFileBudget = available < cap_file_budget_limit ? uint32_t(available) : cap_file_budget_limit;
    std::snprintf(name, size, "%s%cCap_%08lX_%04lu.avi", pPathCur->szPath, plat::path_separator(),
                  static_cast<unsigned long>(dwPrepareTick), static_cast<unsigned long>(dwFileSeq));
    ++dwFileSeq;
    // The host reads the text through its status while this runs: it is
    // written only when the directory changes.
    if (std::strcmp(szCurPath, pPathCur->szPath) != 0)
        std::strcpy(szCurPath, pPathCur->szPath);
    return 1;
}

// Others have filled the volume of the file being written down to its
// reserve: the file is to end now, so that its index and headers are
// written within the reserve rather than find the disk full.
bool CaptureSession::VolumeAtReserve() const
{
    char root[path_root_size];
    if (pPathCur == nullptr || !PathRoot(pPathCur->szPath, root))
        return false;
    return FreeSpace(root) <= reserve_of(*pPathCur);
}
