// Error reporting: every failure is reported once, where it starts, as a
// location code and an error code, and kept for the host as the last error.
#pragma once

#include "vadiru.h"

#include <cstdint>

// Err of the most recent report; zkAVIPlay_Init also sets it directly.
extern uint32_t dwLastError;
// Fields 2 and 3 are written by ReportError; the reporting site writes the
// details (fields 4 to 10) just before it reports.
extern ErrorInfoEx errorInfo;
// Library-wide buffers a reporting site fills before it reports.
extern char szErrorText[252];
extern char szErrorFile[256];

// Safe from any thread: concurrent reports never mix their texts or numbers.
void ReportError(uint32_t loc, uint32_t err, const char* text);
// Formats the text under the same lock, so that szErrorText is not raced.
void ReportErrorF(uint32_t loc, uint32_t err, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The most recent report whole, taken under the report lock.
ErrorInfoEx ErrorSnapshot();
// dwLastError, read and set alone (Init sets it), under the report lock.
uint32_t LastErrorCode();
void SetLastErrorCode(uint32_t err);

// Line numbers of the error log "Vexoplay.log" and the debug log
// "Quillo_DEBUG.log"; attach continues each from its file's "LastLine".
extern uint32_t dwLogLine;
extern uint32_t dwDebugLine;
void ErrorLogResume();
void DebugLogResume();

// A numbered line in the debug log, when DebugLogFile is set. Safe from any
// thread.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "vaDiru: " and the message to the system debugger.
void DebugOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
