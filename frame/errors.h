// Error reporting: every failure is reported once, where it starts, as a
// location code and an error code, and kept for the host as the last error.
#pragma once

#include "vadiru.h"

#include <cstdarg>
#include <cstdint>
#include <string>

// The report's values below are written only under the report lock (by
// ReportError, from whichever thread reports, and SetLastErrorCode). Threads
// read them through ErrorSnapshot / LastErrorCode; a single-threaded test may
// read them as they stand. A host reads szErrorFile at the address dwInfo1
// gives it, unlocked, as it reads any of the library's buffers.
//
// Err of the most recent report; zkAVIPlay_Init also sets it directly.
extern uint32_t dwLastError;
// Fields 2 and 3 come from every report, the details (fields 4 to 10) from
// the reports that carry them; a report without details leaves them.
extern ErrorInfoEx errorInfo;
// The text and the failed file's name of the most recent report that had one.
extern char szErrorText[252];
extern char szErrorFile[256];

// One report whole: codes, text, file name and details travel together to
// ReportError, which sets them and writes the log line under one lock, so that
// concurrent reports never mix. Build it where the failure is seen:
//
//   return ReportError(ErrorReport(loc, VADIRU_ERR_FILE_READ)
//                          .file(name, os_error).info(2, requested).format("%lu", os_error));
class ErrorReport {
public:
    ErrorReport(uint32_t loc, uint32_t err) : loc_(loc), err_(err) {}

    // The optional text; null for none. At most 251 characters are kept.
    ErrorReport& text(const char* text);
    ErrorReport& format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ErrorReport& vformat(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    // A file access failure: the name goes to szErrorFile, dwInfo1 points
    // there and dwDetail holds the system's error code.
    ErrorReport& file(const char* name, uint32_t os_error);
    // dwDetail, and dwInfo1 to dwInfo6 by their number.
    ErrorReport& detail(uint32_t value);
    ErrorReport& info(unsigned number, uintptr_t value);

private:
    friend uint32_t ReportError(const ErrorReport& report);

    static constexpr unsigned detail_fields = 7; // dwDetail, dwInfo1..dwInfo6
    uint32_t loc_;
    uint32_t err_;
    bool has_text_ = false;
    bool has_file_ = false;
    unsigned set_fields_ = 0; // bit n: field n of details_ is set
    uintptr_t details_[detail_fields] = {};
    char text_[252] = {};
    char file_[256] = {};
};

// Makes the report: the last error, ErrorInfoEx, szErrorText, szErrorFile
// and the error log's line, all under the report lock. Safe from any thread.
// Returns the report's Err, so that a routine can return what it reported.
uint32_t ReportError(const ErrorReport& report);
uint32_t ReportError(uint32_t loc, uint32_t err, const char* text);
uint32_t ReportErrorF(uint32_t loc, uint32_t err, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The most recent report whole, taken under the report lock; with file_name,
// also the name szErrorFile held at that moment.
ErrorInfoEx ErrorSnapshot(std::string* file_name = nullptr);
// dwLastError, read and set alone (Init sets it), under the report lock.
uint32_t LastErrorCode();
void SetLastErrorCode(uint32_t err);

// Line numbers of the error log "Vexoplay.log" and the debug log
// "Quillo_DEBUG.log": the number of the line this process wrote last. Each
// line takes the number after its file's "LastLine", read inside the file's
// lock, so that the numbering continues across runs and processes writing
// one log at once share it. Written under the report lock and the debug
// log's lock respectively.
extern uint32_t dwLogLine;
extern uint32_t dwDebugLine;

// A numbered line in the debug log, when DebugLogFile is set. Safe from any
// thread.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "vaDiru: " and the message to the system debugger.
void DebugOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
