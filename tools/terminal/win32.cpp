// The tool's operating-system seam on Windows (see tools/tool_os.h).
#include "tools/interrupts.h"
#include "tools/terminal_keys.h"
#include "tools/tool_os.h"

#include <atomic>

#include <conio.h>
#include <windows.h>

namespace {

std::atomic<bool> interrupt_noted{false}; // written by the console's handler thread

BOOL WINAPI note_interrupt(DWORD)
{
    interrupt_noted.store(true);
    return TRUE;
}

} // namespace

void catch_interrupts()
{
    SetConsoleCtrlHandler(note_interrupt, TRUE);
}

bool interrupted()
{
    return interrupt_noted.load();
}

terminal_keys::terminal_keys()
{
    active_ = GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR;
}

terminal_keys::~terminal_keys() = default;

// The arrows come as 0xE0 (or 0) followed by 'K' and 'M'.
play_key terminal_keys::next(uint32_t wait_ms)
{
    if (!active_)
        return play_key::none;
    const DWORD start = GetTickCount();
    while (!_kbhit()) {
        if (GetTickCount() - start >= wait_ms)
            return play_key::none;
        Sleep(10);
    }
    const int c = _getch();
    if (c == 0xE0 || c == 0) {
        const int code = _getch();
        return code == 'K' ? play_key::left : code == 'M' ? play_key::right : play_key::other;
    }
    switch (c) {
    case ' ':
        return play_key::space;
    case 's':
    case 'S':
        return play_key::stop;
    case 'q':
    case 'Q':
        return play_key::quit;
    default:
        return play_key::other;
    }
}

namespace tool_os {

uint32_t tick_ms()
{
    return GetTickCount();
}

void sleep_ms(uint32_t ms)
{
    Sleep(ms);
}

bool stdout_is_terminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

} // namespace tool_os
