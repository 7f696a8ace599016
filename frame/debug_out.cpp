#include "frame/errors.h"

#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex out_lock; // keeps the prefix and its message together
}

void DebugOut(const char* format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(out_lock);
    plat::debug_output("vaDiru: ");
    plat::debug_output(message);
}
