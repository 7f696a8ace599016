#include "media/media_file.h"

#include "frame/errors.h"
#include "media/log_format.h"
#include "media/os_file.h"

#include <cstring>

namespace {

bool usable(const MediaFile& file)
{
    return file.dwMode <= FILE_MODE_UNBUFFERED && file.hFile != nullptr;
}

bool store_name(MediaFile& file, const char* path)
{
    if (std::strlen(path) > MAX_PATH_CHARS) {
        file.szName[0] = '\0';
        return false;
    }
    std::strcpy(file.szName, path);
    return true;
}

void attach(MediaFile& file, FileSource* source)
{
    file.hFile = source;
    file.dwReserved1 = 0;
    file.dwReserved2 = 0;
    file.dwPos = 0;
}

void report_read_failure(const MediaFile& file, uint32_t requested, uint32_t obtained)
{
    if (file.dwMode == FILE_MODE_UNBUFFERED)
        ReportErrorF(284, VADIRU_ERR_LOG_LINE, "%lu, %lu, %lu, %lu", lu(requested), lu(obtained), lu(file.dwPos), lu(file.dwOSError));
    else
        ReportErrorF(147, VADIRU_ERR_LOG_LINE, "%lu, %lu, %lu, %lu, %lu", lu(file.dwReserved2), lu(file.dwReserved1), lu(requested),
                     lu(obtained), lu(file.dwOSError));
}

} // namespace

uint32_t FileOpen(MediaFile& file, uint32_t mode, const char* path)
{
    file.dwMode = mode;
    file.dwOSError = 0;
    if (mode > FILE_MODE_UNBUFFERED || !store_name(file, path))
        return 1;
    bool no_memory = false;
    FileSource* source = OpenOSFile(path, mode == FILE_MODE_UNBUFFERED, &no_memory);
    if (no_memory)
        return FILE_OPEN_NO_MEMORY;
    if (source == nullptr) {
        file.dwOSError = plat::last_error();
        return 1;
    }
    attach(file, source);
    return 0;
}

uint32_t FileOpenOn(MediaFile& file, const char* name, std::unique_ptr<FileSource> source)
{
    file.dwMode = FILE_MODE_BUFFERED;
    file.dwOSError = 0;
    if (!store_name(file, name))
        return 1;
    attach(file, source.release());
    return 0;
}

uint32_t FileClose(MediaFile& file)
{
    if (!usable(file))
        return 1;
    uint32_t error = 0;
    const bool ok = file.hFile->close(&error);
    delete file.hFile;
    file.hFile = nullptr;
    if (!ok) {
        file.dwOSError = error;
        return 1;
    }
    file.szName[0] = '\0';
    return 0;
}

uint32_t FileSeek(MediaFile& file, int32_t distance, uint32_t origin)
{
    if (!usable(file) || origin > 2)
        return 1;
    uint32_t error = 0;
    const uint32_t pos = file.hFile->seek(distance, static_cast<plat::seek_origin>(origin), &error);
    if (pos == plat::invalid_position) {
        file.dwOSError = error;
        return 1;
    }
    file.dwPos = pos;
    return 0;
}

uint32_t FileTell(MediaFile& file)
{
    if (!usable(file))
        return plat::invalid_position;
    uint32_t error = 0;
    file.dwPos = file.hFile->seek(0, plat::seek_origin::current, &error);
    return file.dwPos;
}

uint32_t FileRead(MediaFile& file, void* buffer, uint32_t count, uint32_t* obtained)
{
    *obtained = 0;
    if (!usable(file))
        return 1;
    uint32_t error = 0;
    if (!file.hFile->read(buffer, count, obtained, &error)) {
        file.dwOSError = error;
        report_read_failure(file, count, *obtained);
        return 1;
    }
    file.dwPos += *obtained;
    return 0;
}

uint32_t FileOSError(const MediaFile& file)
{
    return file.dwOSError;
}

FileReadResult FileReadAt(const MediaFile& file, uint32_t pos, void* buffer, uint32_t count)
{
    FileReadResult result{false, 0, 0};
    if (usable(file))
        result.bOk = file.hFile->read_at(pos, buffer, count, &result.dwObtained, &result.dwOSError);
    return result;
}

uint32_t FileReadDone(MediaFile& file, uint32_t pos, uint32_t count, const FileReadResult& result)
{
    if (!usable(file))
        return 1;
    file.dwPos = pos;
    if (!result.bOk) {
        file.dwOSError = result.dwOSError;
        report_read_failure(file, count, result.dwObtained);
        return 1;
    }
    file.dwPos += result.dwObtained;
    return 0;
}
