#include "platform/platform.h"

#include <windows.h>

namespace plat {

void debug_output(const char* text) { OutputDebugStringA(text); }

bool is_readable(const void* p, size_t size) { return !IsBadReadPtr(p, size); }

bool is_writable(void* p, size_t size) { return !IsBadWritePtr(p, size); }

} // namespace plat
