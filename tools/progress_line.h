// A command's progress: redrawn in place on a terminal; elsewhere (a pipe,
// a log file) a plain line every few seconds, so that logs stay readable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class progress_line {
public:
    // out: the stream the line goes to; terminal: whether it is one.
    progress_line(std::FILE* out, bool terminal, uint32_t plain_every_ms = 5000);
    // Shows text now on a terminal, or when the last plain line is old enough.
    void update(const std::string& text);
    // Ends the line on a terminal (the next output starts on a clean line).
    void clear();

private:
    std::FILE* out_;
    bool terminal_;
    uint32_t plain_every_ms_;
    uint32_t last_plain_ = 0;
    bool shown_ = false;
};
