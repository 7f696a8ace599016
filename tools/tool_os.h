// The tool's operating-system seam. `vadiru` is a host like any other: it
// uses the library only through include/vadiru.h, and what it needs of the
// system beyond the C++ standard library (time, the terminal, its keys and
// interrupts) only through this header, terminal_keys.h and interrupts.h.
// tools/terminal/ implements them, one file per operating system (posix.cpp,
// win32.cpp): the one place of the tool that includes an OS header.
#pragma once

#include <cstdint>

namespace tool_os {

// Milliseconds of a monotonic clock, wrapping at 32 bits.
uint32_t tick_ms();
void sleep_ms(uint32_t ms);
// Whether the standard output is a terminal (else a pipe or a file).
bool stdout_is_terminal();

} // namespace tool_os
