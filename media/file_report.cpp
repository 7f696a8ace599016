#include "media/file_report.h"

#include "frame/errors.h"
#include "media/log_format.h"

#include <cstring>

namespace {

void set_file_details(const char* name, uint32_t os_error)
{
    std::strncpy(szErrorFile, name, sizeof szErrorFile - 1);
    szErrorFile[sizeof szErrorFile - 1] = '\0';
    errorInfo.dwDetail = os_error;
    errorInfo.dwInfo1 = reinterpret_cast<uintptr_t>(szErrorFile);
}

uint32_t report_with_os_error(uint32_t loc, uint32_t err, const MediaFile& file)
{
    set_file_details(file.szName, file.dwOSError);
    ReportErrorF(loc, err, "%lu", lu(file.dwOSError));
    return dwLastError;
}

} // namespace

uint32_t ReportOpenFailure(uint32_t loc, const MediaFile& file)
{
    return report_with_os_error(loc, VADIRU_ERR_FILE_OPEN, file);
}

uint32_t ReportSeekFailure(uint32_t loc, const MediaFile& file)
{
    return report_with_os_error(loc, VADIRU_ERR_FILE_SEEK, file);
}

uint32_t ReportReadFailure(uint32_t loc, const MediaFile& file, uint32_t requested, uint32_t obtained)
{
    set_file_details(file.szName, file.dwOSError);
    errorInfo.dwInfo2 = requested;
    errorInfo.dwInfo3 = obtained;
    ReportErrorF(loc, VADIRU_ERR_FILE_READ, "%lu, %lu, %lu", lu(file.dwOSError), lu(requested), lu(obtained));
    return dwLastError;
}

uint32_t ReportCloseFailure(uint32_t loc)
{
    ReportError(loc, VADIRU_ERR_FILE_CLOSE, nullptr);
    return dwLastError;
}

uint32_t ReportRefusal(uint32_t loc, uint32_t err)
{
    ReportError(loc, err, nullptr);
    return dwLastError;
}

uint32_t CheckPathLength(uint32_t loc, const char* path, uint32_t max_chars)
{
    if (path == nullptr) {
        set_file_details("", 0);
        ReportError(loc, VADIRU_ERR_FILE_OPEN, "no file name given");
        return dwLastError;
    }
    const size_t length = std::strlen(path);
    if (length <= max_chars)
        return 0;
    set_file_details(path, 0);
    ReportErrorF(loc, VADIRU_ERR_FILE_OPEN, "file name of %lu characters, at most %lu allowed", lu_clamped(length),
                 lu(max_chars));
    return dwLastError;
}

uint32_t ReadExact(MediaFile& file, void* buffer, uint32_t n, uint32_t loc)
{
    uint32_t obtained = 0;
    if (FileRead(file, buffer, n, &obtained) != 0 || obtained != n)
        return ReportReadFailure(loc, file, n, obtained);
    return 0;
}

uint32_t SeekTo(MediaFile& file, uint64_t position, uint32_t loc)
{
    if (position > INT32_MAX) {
        set_file_details(file.szName, 0);
        ReportErrorF(loc, VADIRU_ERR_FILE_SEEK, "position %llu out of reach", static_cast<unsigned long long>(position));
        return dwLastError;
    }
    if (FileSeek(file, static_cast<int32_t>(position), 0) != 0)
        return ReportSeekFailure(loc, file);
    return 0;
}

uint32_t SeekBy(MediaFile& file, int32_t distance, uint32_t loc)
{
    if (FileSeek(file, distance, 1) != 0)
        return ReportSeekFailure(loc, file);
    return 0;
}
