// The file access layer: every read of an AVI or WAV file goes through these
// six operations. Apart from FileRead they report nothing: they return 1 on
// failure and leave the system's error code in dwOSError for the caller's own
// report. A MediaFile belongs to one thread at a time.
#pragma once

#include "media/file_source.h"

#include <cstdint>
#include <memory>

constexpr uint32_t FILE_MODE_BUFFERED = 0;
constexpr uint32_t FILE_MODE_UNBUFFERED = 1;

// Longest path a MediaFile (and every play-list record) holds.
constexpr uint32_t MAX_PATH_CHARS = 251;

struct MediaFile {
    uint32_t dwMode;      // FILE_MODE_BUFFERED or FILE_MODE_UNBUFFERED
    FileSource* hFile;    // null while closed
    uint32_t dwReserved1; // zero; printed in the buffered-read failure text
    uint32_t dwReserved2; // zero; printed in the buffered-read failure text
    char szName[MAX_PATH_CHARS + 1];
    uint32_t dwPos;       // tracked position of the file pointer
    uint32_t dwOSError;   // system error of the last failed operation; 0 after an open
};

// A path of more than MAX_PATH_CHARS characters is refused (1, dwOSError 0),
// never cut. Unbuffered access that the file system refuses falls back to
// buffered reading, with a debug-log line. FILE_OPEN_NO_MEMORY when memory
// for the record's reading ran out: nothing is opened and dwOSError is 0;
// the caller reports Err 1.
constexpr uint32_t FILE_OPEN_NO_MEMORY = 2;
uint32_t FileOpen(MediaFile& file, uint32_t mode, const char* path);
// Opens the record on a source that is already open (memory in tests and fuzz
// targets), in buffered mode; takes the source over.
uint32_t FileOpenOn(MediaFile& file, const char* name, std::unique_ptr<FileSource> source);
uint32_t FileClose(MediaFile& file);
// origin: 0 from the beginning, 1 from the current position, 2 from the end.
uint32_t FileSeek(MediaFile& file, int32_t distance, uint32_t origin);
// The system's current position, also stored in dwPos; 0xFFFFFFFF on failure.
uint32_t FileTell(MediaFile& file);
// Reads up to count bytes; a short read at the end of the file succeeds.
// A failing system read is reported here (locations 284 and 147) before the
// caller reports it again.
uint32_t FileRead(MediaFile& file, void* buffer, uint32_t count, uint32_t* obtained);
uint32_t FileOSError(const MediaFile& file);

// A read at an explicit position, for reads in flight: FileReadAt may run on
// any thread while the record's owner goes on; it changes nothing in the
// record and reports nothing. FileReadDone then books its result on the
// owner's thread as FileRead would have booked a read from pos (position,
// error, the reports 284 and 147) and returns what FileRead would have. The
// file's own pointer is undefined afterwards: FileSeek before a FileRead.
struct FileReadResult {
    bool bOk;
    uint32_t dwObtained;
    uint32_t dwOSError; // when not bOk
};
FileReadResult FileReadAt(const MediaFile& file, uint32_t pos, void* buffer, uint32_t count);
uint32_t FileReadDone(MediaFile& file, uint32_t pos, uint32_t count, const FileReadResult& result);
