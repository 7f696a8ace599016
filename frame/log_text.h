// Helpers shared by the two INI-format logs.
#pragma once

// A log line is one INI value: a line break at its end is dropped, and other
// control characters (a newline in a file name) would start a bogus key, so
// they become spaces.
void flatten_log_line(char* line);
