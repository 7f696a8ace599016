#include "media/file_report.h"

#include "frame/errors.h"
#include "media/log_format.h"

#include <cstring>

namespace {

uint32_t report_with_os_error(uint32_t loc, uint32_t err, const MediaFile& file)
{
    return ReportError(ErrorReport(loc, err).file(file.szName, file.dwOSError).format("%lu", lu(file.dwOSError)));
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
    return ReportError(ErrorReport(loc, VADIRU_ERR_FILE_READ)
                           .file(file.szName, file.dwOSError)
                           .info(2, requested)
                           .info(3, obtained)
                           .format("%lu, %lu, %lu", lu(file.dwOSError), lu(requested), lu(obtained)));
}

uint32_t ReportCloseFailure(uint32_t loc)
{
    return ReportError(loc, VADIRU_ERR_FILE_CLOSE, nullptr);
}

uint32_t ReportRefusal(uint32_t loc, uint32_t err)
{
    return ReportError(loc, err, nullptr);
}

uint32_t CheckPathLength(uint32_t loc, const char* path, uint32_t max_chars)
{
    if (path == nullptr)
        return ReportError(ErrorReport(loc, VADIRU_ERR_FILE_OPEN).file("", 0).text("no file name given"));
    const size_t length = std::strlen(path);
    if (length <= max_chars)
        return 0;
    return ReportError(ErrorReport(loc, VADIRU_ERR_FILE_OPEN)
                           .file(path, 0)
                           .format("file name of %lu characters, at most %lu allowed", lu_clamped(length), lu(max_chars)));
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
        return ReportError(ErrorReport(loc, VADIRU_ERR_FILE_SEEK)
                               .file(file.szName, 0)
                               .format("position %llu out of reach", static_cast<unsigned long long>(position)));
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
