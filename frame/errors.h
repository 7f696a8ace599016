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

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
