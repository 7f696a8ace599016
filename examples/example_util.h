/* What the C examples share: a sleep, and the message for a failed call.
 * Copy it with the example. */
#ifndef EXAMPLE_UTIL_H
#define EXAMPLE_UTIL_H

#define _POSIX_C_SOURCE 200809L /* nanosleep */
#include <vadiru.h>

#include <stdio.h>

#ifdef _WIN32
#include <windows.h>
static void sleep_ms(unsigned ms) { Sleep(ms); }
#else
#include <time.h>
static void sleep_ms(unsigned ms)
{
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}
#endif

/* Prints what went wrong, where and why, as the library reported it, and
 * returns 1: "PROGRAM: WHAT [SUBJECT] failed: error N (NAME) at location L:
 * meaning". subject may be null. */
static int report_failure(const char* program, uint16_t me, const char* what, const char* subject)
{
    ErrorInfoEx e = {0};
    zkAVIPlay_GetErrorEx(me, &e);
    const char* name = vadiru_error_name(e.dwError);
    const char* meaning = vadiru_error_meaning(e.dwError);
    fflush(stdout);
    fprintf(stderr, "\n%s: %s%s%s failed: error %u (%s) at location %u: %s\n", program, what, subject ? " " : "",
            subject ? subject : "", (unsigned)e.dwError, name ? name : "?", (unsigned)e.dwLocation,
            meaning ? meaning : "unknown error");
    return 1;
}

#endif
