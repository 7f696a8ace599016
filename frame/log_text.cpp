#include "frame/log_text.h"

void flatten_log_line(char* line)
{
    for (; *line; ++line) {
        if (static_cast<unsigned char>(*line) < 0x20)
            *line = ' ';
    }
}
