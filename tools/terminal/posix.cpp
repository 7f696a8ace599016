// The tool's operating-system seam on POSIX systems (see tools/tool_os.h).
#include "tools/interrupts.h"
#include "tools/terminal_keys.h"
#include "tools/tool_os.h"

#include <atomic>
#include <csignal>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

static_assert(sizeof(termios) <= 64, "the saved settings must fit");

namespace {

std::atomic<bool> interrupt_noted{false}; // written by the signal handler
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may store it");

void note_interrupt(int)
{
    interrupt_noted.store(true);
}

bool byte_within(uint32_t wait_ms, unsigned char* c)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait_ms)) <= 0)
        return false;
    return read(STDIN_FILENO, c, 1) == 1;
}

} // namespace

terminal_keys::terminal_keys()
{
    termios t{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &t) != 0)
        return;
    std::memcpy(saved_, &t, sizeof t);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
}

terminal_keys::~terminal_keys()
{
    if (!active_)
        return;
    termios t{};
    std::memcpy(&t, saved_, sizeof t);
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

// The arrows come as ESC [ D and ESC [ C.
play_key terminal_keys::next(uint32_t wait_ms)
{
    unsigned char c = 0;
    if (!active_ || !byte_within(wait_ms, &c))
        return play_key::none;
    switch (c) {
    case ' ':
        return play_key::space;
    case 's':
    case 'S':
        return play_key::stop;
    case 'q':
    case 'Q':
        return play_key::quit;
    case 0x1B: {
        unsigned char b1 = 0, b2 = 0;
        if (byte_within(20, &b1) && b1 == '[' && byte_within(20, &b2))
            return b2 == 'D' ? play_key::left : b2 == 'C' ? play_key::right : play_key::other;
        return play_key::other;
    }
    default:
        return play_key::other;
    }
}

void catch_interrupts()
{
    struct sigaction action{};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted()
{
    return interrupt_noted.load();
}

namespace tool_os {

uint32_t tick_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000);
}

void sleep_ms(uint32_t ms)
{
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool stdout_is_terminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

} // namespace tool_os
