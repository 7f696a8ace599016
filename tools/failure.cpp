#include "tools/commands.h"

#include "frame/errors.h"

#include <cstdio>
#include <string>

int fail_with_error(const char* command, const char* what, uint32_t location, uint32_t error)
{
    const char* meaning = vadiru_error_meaning(error);
    std::fprintf(stderr, "vadiru %s: %s: location %lu, error %lu: %s\n", command, what,
                 static_cast<unsigned long>(location), static_cast<unsigned long>(error),
                 meaning ? meaning : "unknown error");
    return 1;
}

// File access failures carry the system's error code, and short reads the
// byte counts, in the report's details.
void print_file_details(const ErrorInfoEx& info)
{
    const bool read = info.dwError == VADIRU_ERR_FILE_READ;
    const bool file_access = info.dwError >= VADIRU_ERR_FILE_OPEN && info.dwError <= VADIRU_ERR_FILE_CLOSE;
    std::string details;
    if (read)
        details = std::to_string(info.dwInfo3) + " of " + std::to_string(info.dwInfo2) + " bytes read";
    if (file_access && info.dwDetail != 0)
        details += (read ? ", " : "") + std::string("system error ") + std::to_string(info.dwDetail);
    else if (read)
        details += ": the file ends there";
    if (!details.empty())
        std::fprintf(stderr, "  %s\n", details.c_str());
}

// Reads the report directly: zkAVIPlay_GetErrorEx would replace it by its
// own when the library is not initialised.
int fail_with_last_error(const char* command, const char* what)
{
    const ErrorInfoEx info = ErrorSnapshot();
    fail_with_error(command, what, info.dwLocation, info.dwError);
    print_file_details(info);
    return 1;
}
