/* play: plays the AVI clips named on its command line back to back, with a
 * progress line, every event and a clear message for each error.
 *
 *   cc play.c $(pkg-config --cflags --libs vadiru) -o play
 *   KDXSIM_SPEED=max ./play a.avi b.avi
 *
 * Exit status 0 when the whole list has played, 1 otherwise. */
#include "example_util.h"

#include <stdatomic.h>
#include <stdio.h>

/* Written by the event threads, read by main. */
static atomic_uint list_ended;
static atomic_uint play_failed;

static const char* event_name(uint32_t event)
{
    switch (event) {
    case PLAYEV_STARTED: return "started";
    case PLAYEV_STOPPED: return "stopped";
    case PLAYEV_PAUSED: return "paused";
    case PLAYEV_RESUMED: return "resumed";
    case PLAYEV_CLIPDONE: return "clip done";
    case PLAYEV_LISTEND: return "list end";
    case PLAYEV_REPOSITIONED: return "repositioned";
    case PLAYEV_ERROR: return "error";
    }
    return "unknown event";
}

/* The play callback takes (event, user) and runs on a thread of its own for
 * every event: events can overtake each other (clip done after list end). */
static void VADIRU_CALL on_event(uint32_t event, uint32_t user)
{
    (void)user;
    printf("\nevent %u: %s\n", (unsigned)event, event_name(event));
    fflush(stdout);
    if (event == PLAYEV_LISTEND)
        atomic_store(&list_ended, 1);
    if (event == PLAYEV_ERROR)
        atomic_store(&play_failed, 1);
}

/* Runs on the thread that called zkAVIPlay_Prepare, once per clip. */
static void VADIRU_CALL on_progress(uint32_t user, uint32_t percent)
{
    (void)user;
    printf("\rpreparing %u%%", (unsigned)percent);
    fflush(stdout);
}

static int fail(uint16_t me, const char* what, const char* subject)
{
    return report_failure("play", me, what, subject);
}

static void show_progress(uint16_t me)
{
    PlayStatus s = {0};
    PlayPos pos = {0, POS_UNIT_MSEC, 0};
    zkAVIPlay_GetStatus(me, &s);
    zkAVIPlay_GetPosition(me, &pos);
    printf("\rclip %u/%u  frame %u  %u.%03u s  dropped %u   ", (unsigned)(s.dwClip + 1), (unsigned)s.dwEntries,
           (unsigned)s.dwPlayedFrames, (unsigned)(pos.dwValue / 1000), (unsigned)(pos.dwValue % 1000),
           (unsigned)s.dwDropped);
    fflush(stdout);
}

/* Waits for the end of the list or the error event; gives up when no frame
 * has been shown for 10 s. */
static int wait_for_end(uint16_t me)
{
    uint32_t last_frames = 0;
    unsigned idle_ms = 0;
    while (!atomic_load(&list_ended) && !atomic_load(&play_failed)) {
        PlayStatus s = {0};
        zkAVIPlay_GetStatus(me, &s);
        idle_ms = s.dwPlayedFrames == last_frames ? idle_ms + 100 : 0;
        last_frames = s.dwPlayedFrames;
        if (idle_ms >= 10000) {
            fprintf(stderr, "\nplay: no frame shown for 10 s, giving up\n");
            return 1;
        }
        show_progress(me);
        sleep_ms(100);
    }
    show_progress(me);
    printf("\n");
    return atomic_load(&play_failed) ? fail(me, "playback", NULL) : 0;
}

static int play(uint16_t me, int count, char** clips)
{
    PlayProperties props = {0};
    props.dwSize = sizeof props;
    if (!zkAVIPlay_GetPlayProperties(me, &props))
        return fail(me, "zkAVIPlay_GetPlayProperties", NULL);
    props.pfnProgress = on_progress;
    if (!zkAVIPlay_SetPlayProperties(me, &props))
        return fail(me, "zkAVIPlay_SetPlayProperties", NULL);
    for (int i = 0; i < count; ++i) {
        if (!zkAVIPlay_AddFile(me, clips[i], 0))
            return fail(me, "zkAVIPlay_AddFile", clips[i]);
    }
    if (!zkAVIPlay_SetCallback(me, on_event, 0))
        return fail(me, "zkAVIPlay_SetCallback", NULL);
    if (!zkAVIPlay_Prepare(me))
        return fail(me, "zkAVIPlay_Prepare", NULL);
    printf("\n");
    if (!zkAVIPlay_Play(me))
        return fail(me, "zkAVIPlay_Play", NULL);
    const int status = wait_for_end(me);
    if (!zkAVIPlay_Unprepare(me) && status == 0)
        return fail(me, "zkAVIPlay_Unprepare", NULL);
    return status;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: play CLIP.avi...\n");
        return 2;
    }
    const uint16_t me = zkAVIPlay_Init(0, 0);
    if (me == 0) {
        fprintf(stderr, "play: zkAVIPlay_Init failed: the board driver did not start\n");
        return 1;
    }
    int status = zkAVIPlay_Open(me) ? play(me, argc - 1, argv + 1) : fail(me, "zkAVIPlay_Open", NULL);
    /* Close unprepares a list still prepared; GoodBye closes a session still open. */
    zkAVIPlay_Close(me);
    zkAVIPlay_GoodBye(me);
    return status;
}
