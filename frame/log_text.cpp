#include "frame/log_text.h"

#include <cstring>

void flatten_log_line(char* line)
{
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
    for (; *line; ++line) {
        if (static_cast<unsigned char>(*line) < 0x20)
            *line = ' ';
    }
}
