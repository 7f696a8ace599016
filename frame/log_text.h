// Helpers shared by the two INI-format logs.
#pragma once

#include <cstdint>

// A log line is one INI value: a line break at its end is dropped, and other
// control characters (a newline in a file name) would start a bogus key, so
// they become spaces.
void flatten_log_line(char* line);

// One of the logs: numbered lines in section "Log", the newest number in
// "LastLine".
struct LogFile {
    const char* file;
    int key_digits;           // the line's key is its number, zero-filled to this width
    uint32_t window;          // lines kept (older ones deleted); 0 keeps all
    const char* failure_note; // what DebugOut says, with the system's code, when a write fails
};

// Appends line as the number after "LastLine", reading, advancing and writing
// "LastLine", the line and the deletion of the line that leaves the window in
// one step under the file's lock, so that every line of every process is
// kept, numbered in the order the lock gave them. Returns the line's number,
// 0 when the file could not be written (DebugOut has said so).
uint32_t AppendLogLine(const LogFile& log, const char* line);
