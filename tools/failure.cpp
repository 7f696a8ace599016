#include "tools/commands.h"

#include "frame/errors.h"

#include <cstdio>

int fail_with_error(const char* command, const char* what, uint32_t location, uint32_t error)
{
    const char* meaning = vadiru_error_meaning(error);
    std::fprintf(stderr, "vadiru %s: %s: location %lu, error %lu: %s\n", command, what,
                 static_cast<unsigned long>(location), static_cast<unsigned long>(error),
                 meaning ? meaning : "unknown error");
    return 1;
}

// Reads the report directly: zkAVIPlay_GetErrorEx would replace it by its
// own when the library is not initialised.
int fail_with_last_error(const char* command, const char* what)
{
    const ErrorInfoEx info = ErrorSnapshot();
    return fail_with_error(command, what, info.dwLocation, info.dwError);
}
