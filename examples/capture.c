/* capture: captures from the board's encoder into two directories and
 * prints the result table, one line per file.
 *
 *   cc capture.c $(pkg-config --cflags --libs vadiru) -o capture
 *   KDXSIM_SPEED=max ./capture DIR1 DIR2 [FRAMES]
 *
 * Exit status 0 when the capture reached its frame limit, 1 otherwise. */
#include "example_util.h"

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

/* The code that ended the capture; written by the notification threads. */
static atomic_uint end_code;

/* The capture callback takes (user, code) -- the other order than the play
 * callback -- and runs on a thread of its own for every notification. */
static void VADIRU_CALL on_capture(uint32_t user, uint32_t code)
{
    (void)user;
    if (code == CAP_EVENT_FILE_STARTED)
        printf("\nnew file\n");
    else
        atomic_store(&end_code, code);
}

static int fail(uint16_t me, const char* what, const char* subject)
{
    return report_failure("capture", me, what, subject);
}

/* PAL, 48 kHz audio, at most 25 frames a file, so that a short capture
 * spreads over several files. */
static CapProperties properties(uint32_t frames)
{
    CapProperties p = {0};
    p.cbSize = sizeof p;
    p.dwMaxBytesPerFile = 0x7F800000u;
    p.dwMaxFramesPerFile = 25;
    p.qwMaxBytesTotal = ~(uint64_t)0;
    p.dwMaxFramesTotal = frames;
    p.dwAudioBlock = 5;
    p.dwAudioMode = CAP_AUDIO_48000;
    p.wVideoStandard = CAP_STANDARD_PAL;
    p.dwFrameBytes = 32768;
    p.bBothFields = 1;
    return p;
}

static void show_progress(uint16_t me)
{
    CapStatus s = {0};
    s.cbSize = sizeof s;
    if (!zkAVICap_GetStatus(me, &s))
        return;
    printf("\rfile %u  frames %u  dropped %u  %.1f MB  %s   ", (unsigned)s.dwFiles, (unsigned)s.dwTotalFrames,
           (unsigned)s.dwTotalDropped, (double)s.qwTotalBytes / 1048576.0, s.pszPath ? s.pszPath : "");
    fflush(stdout);
}

/* The capture ends itself at its frame limit; EndCapture ends it early after
 * 60 s. */
static void wait_for_end(uint16_t me)
{
    for (unsigned waited = 0; atomic_load(&end_code) == 0; waited += 100) {
        if (waited == 60000)
            zkAVICap_EndCapture(me);
        show_progress(me);
        sleep_ms(100);
    }
    show_progress(me);
    printf("\n");
}

static int print_result(uint16_t me)
{
    CapResult* r = NULL;
    if (!zkAVICap_GetCaptureResult(me, &r))
        return fail(me, "zkAVICap_GetCaptureResult", NULL);
    printf("%-60s %8s %8s %10s\n", "file", "frames", "dropped", "bytes");
    for (uint32_t i = 0; i < r->dwFiles; ++i) {
        const CapFileResult* f = &r->pFiles[i];
        printf("%-60s %8u %8u %10u\n", f->szName, (unsigned)f->dwFrames, (unsigned)f->dwDropped,
               (unsigned)f->dwFileSize);
    }
    printf("%u files, %u frames, %u dropped\n", (unsigned)r->dwFiles, (unsigned)r->dwTotalFrames,
           (unsigned)r->dwTotalDropped);
    const uint32_t code = atomic_load(&end_code);
    if (code == CAP_EVENT_LIMIT)
        return 0;
    fprintf(stderr, "capture: ended with code %u before its frame limit\n", (unsigned)code);
    return 1;
}

static int capture(uint16_t me, const char* dir1, const char* dir2, uint32_t frames)
{
    const CapProperties props = properties(frames);
    if (!zkAVICap_AddCapturePath(me, dir1, 0))
        return fail(me, "zkAVICap_AddCapturePath", dir1);
    if (!zkAVICap_AddCapturePath(me, dir2, 0))
        return fail(me, "zkAVICap_AddCapturePath", dir2);
    if (!zkAVICap_SetCapProperties(me, &props))
        return fail(me, "zkAVICap_SetCapProperties", NULL);
    if (!zkAVICap_SetCallback(me, on_capture, 0))
        return fail(me, "zkAVICap_SetCallback", NULL);
    if (!zkAVICap_Prepare(me))
        return fail(me, "zkAVICap_Prepare", NULL);
    if (!zkAVICap_StartCapture(me))
        return fail(me, "zkAVICap_StartCapture", NULL);
    wait_for_end(me);
    const int status = print_result(me);
    /* Unprepare forgets the directories, the results and the callback. */
    if (!zkAVICap_Unprepare(me) && status == 0)
        return fail(me, "zkAVICap_Unprepare", NULL);
    return status;
}

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: capture DIR1 DIR2 [FRAMES]\n");
        return 2;
    }
    const uint32_t frames = argc == 4 ? (uint32_t)strtoul(argv[3], NULL, 10) : 125;
    const uint16_t me = zkAVICap_Init(0, 0);
    if (me == 0) {
        fprintf(stderr, "capture: zkAVICap_Init failed: the board driver did not start\n");
        return 1;
    }
    const int status = zkAVICap_Open(me) ? capture(me, argv[1], argv[2], frames) : fail(me, "zkAVICap_Open", NULL);
    zkAVICap_Close(me);
    zkAVICap_GoodBye(me);
    return status;
}
