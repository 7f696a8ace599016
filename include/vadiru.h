/** @file vadiru.h
 * vaDiru: host library for the Motion-JPEG codec board.
 *
 * The one header a host includes. Compiles as C and as C++. Every exported
 * function uses the cdecl calling convention and, unless noted, returns 1 for
 * success and 0 for failure after recording the reason: read it back with
 * zkAVIPlay_GetError or zkAVIPlay_GetErrorEx. docs/hosts.md walks through a
 * playback and a capture session.
 *
 * The first argument of most functions is the caller value: pass the value
 * zkAVIPlay_Init returned (always below 5000). Values of 10000 or more are
 * reserved for the library's own nested calls.
 *
 * Threads: any host thread may call any function. The functions take a
 * per-process gate, so one call of a process runs at a time and the others
 * wait for it; a call that cannot get in within 30 s fails with
 * VADIRU_ERR_BUSY (10002). zkAVIPlay_GetStatus and zkAVIPlay_StillPlaying take
 * no gate and answer at once. Callbacks run on threads of the library's own:
 * the play callback takes (event, user), the capture callback (user, code). */
#ifndef VADIRU_H
#define VADIRU_H

#include <stdint.h>

/** Calling convention and symbol export. The library's own code defines
 * VADIRU_BUILD_LIBRARY; a host that links vaDiru.dll leaves it undefined. */
#if defined(_WIN32)
#define VADIRU_CALL __cdecl
#if defined(VADIRU_BUILD_LIBRARY)
#define VADIRU_API __declspec(dllexport)
#else
#define VADIRU_API __declspec(dllimport)
#endif
#else
#define VADIRU_CALL
#define VADIRU_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- error codes --------------------------------------------------------- */

/** The error codes: X(code, NAME, meaning). Each row gives the constant
 * VADIRU_ERR_NAME of enum vadiru_error, its name as vadiru_error_name returns
 * it and the meaning vadiru_error_meaning returns. A failure is reported as a
 * location code (unique to the place that found it, for the log and for
 * support) and one of these codes (what kind of failure). */
#define VADIRU_ERROR_TABLE(X)                                                                            \
    X(0, LOG_LINE, "plain log line")                                                                     \
    X(1, NO_MEMORY, "memory could not be allocated")                                                     \
    X(2, PLAY_LIST_EMPTY, "the play list is empty")                                                      \
    X(4, NOT_ATTACHED, "the library could not attach to the process")                                    \
    X(5, NO_DISK_SPACE, "no capture directory has enough free disk space")                               \
    X(100, FILE_OPEN, "a file could not be opened")                                                      \
    X(101, FILE_SEEK, "seeking in a file failed")                                                        \
    X(102, FILE_READ, "reading a file failed or returned fewer bytes than requested")                    \
    X(103, FILE_CLOSE, "a file could not be closed")                                                     \
    X(110, NOT_RIFF, "the file is not a RIFF file")                                                      \
    X(111, AVI_STRUCTURE, "the AVI file's structure is not as expected")                                 \
    X(112, AVI_NO_INDEX, "the AVI file has no index")                                                    \
    X(114, FILE_MISMATCH, "the file's properties differ from the first file of the play list")           \
    X(115, NOT_MJPEG, "the video is not Motion-JPEG frames in the form the board plays")                 \
    X(116, NO_VIDEO, "no usable video stream was found")                                                 \
    X(117, FRAME_TOO_LARGE, "a video frame is larger than the board accepts")                            \
    X(118, NOT_AVI, "the RIFF file is not of form \"AVI \"")                                             \
    X(119, AUDIO_UNUSABLE, "the file's audio cannot be used and playing without it was not allowed")     \
    X(120, NOT_WAVE, "the audio file is not a RIFF WAVE file")                                           \
    X(121, WAVE_FORMAT_CHUNK, "the audio file's format chunk is missing or too short")                   \
    X(122, AUDIO_FORMAT, "the audio format is not one the board plays")                                  \
    X(150, CAP_DRIVE_TYPE, "a capture directory lies on a drive of an unsuitable type")                  \
    X(151, CAP_READ_ONLY, "a capture directory is read-only")                                            \
    X(152, CAP_NOT_DIRECTORY, "a capture path is not a directory")                                       \
    X(153, CAP_PATH_MISSING, "a capture path does not exist or is offline")                              \
    X(154, CAP_FILE_CREATE, "a capture file could not be created")                                       \
    X(155, CAP_FILE_WRITE, "writing a capture file failed")                                              \
    X(156, CAP_PATH_TOO_LONG, "a capture directory's name leaves no room for its files' names")           \
    X(157, CAP_RESERVE_RANGE, "the disk space to keep free must be below 4096 MB")                        \
    X(201, PLAY_LIST_FULL, "the play list is full")                                                      \
    X(300, NOT_INITIALISED, "the library is not initialised")                                            \
    X(301, SESSION_OPEN, "a playback session is already open")                                           \
    X(302, NO_SESSION, "no playback session is open")                                                    \
    X(303, PREPARED, "the play list is already prepared")                                                \
    X(304, NOT_PREPARED, "the play list is not prepared")                                                \
    X(305, PLAYING, "playback is already running")                                                       \
    X(306, NOT_PLAYING, "playback is not running")                                                       \
    X(350, CAP_NOT_INITIALISED, "the library is not initialised (capture functions)")                    \
    X(351, CAP_SESSION_OPEN, "a capture session is already open")                                        \
    X(352, CAP_NO_SESSION, "no capture session is open")                                                 \
    X(353, CAP_PREPARED, "capture is already prepared")                                                  \
    X(354, CAP_NOT_PREPARED, "capture is not prepared")                                                  \
    X(355, CAP_NO_PROPERTIES, "no capture properties have been set")                                     \
    X(356, CAP_NOT_RUNNING, "capture is not running")                                                    \
    X(357, CAP_RUNNING, "capture is already running")                                                    \
    X(358, CAP_ENDED, "the capture of this preparation has ended: prepare again")                       \
    X(400, POSITION_UNIT, "unknown position unit in a position record")                                  \
    X(401, NO_CALLBACK, "no callback function given")                                                    \
    X(402, POSITION_RANGE, "position out of range")                                                      \
    X(404, BAD_POINTER, "a pointer argument does not point to accessible memory of the record's size")   \
    X(405, RECORD_SIZE, "a record's size field does not hold the size the function expects")             \
    X(450, CAP_STATUS_SIZE, "a capture status record's size field is wrong")                             \
    X(452, CAP_NO_CALLBACK, "no capture callback function given")                                        \
    X(453, CAP_AUDIO_MODE, "the capture audio mode is not one of the allowed values")                    \
    X(454, CAP_VIDEO_STANDARD, "the capture video standard is not one of the allowed values")            \
    X(456, CAP_BAD_POINTER, "a capture record pointer does not point to accessible memory of its size")  \
    X(457, CAP_RECORD_SIZE, "a capture record's size field is wrong")                                    \
    X(458, CAP_BYTES_PER_FRAME, "the capture bytes per frame are out of range")                          \
    X(10000, SYSTEM, "an operating-system call or an internal consistency check failed")                 \
    X(10001, DRIVER, "a call into the board driver library failed")                                      \
    X(10002, BUSY, "the library is busy: the API gate could not be taken within 30 s")                  \
    X(10003, REENTERED, "called from a callback that runs inside another call to the library")

#define VADIRU_ERROR_ENUM_(code, name, meaning) VADIRU_ERR_##name = code,
/** VADIRU_ERR_LOG_LINE (0) ... VADIRU_ERR_BUSY (10002): one constant per row of
 * VADIRU_ERROR_TABLE, whose third column says what it means. */
enum vadiru_error { VADIRU_ERROR_TABLE(VADIRU_ERROR_ENUM_) };
#undef VADIRU_ERROR_ENUM_

/** The meaning of an error code, or null for a code the library never
 * reports. Pure: any thread, no library call. */
static inline const char* vadiru_error_meaning(uint32_t code)
{
    switch (code) {
#define VADIRU_ERROR_CASE_(c, name, meaning) \
    case c:                                  \
        return meaning;
        VADIRU_ERROR_TABLE(VADIRU_ERROR_CASE_)
#undef VADIRU_ERROR_CASE_
    }
    return 0;
}

/** The constant's name without its prefix ("NOT_INITIALISED"), or null. Pure:
 * any thread, no library call. */
static inline const char* vadiru_error_name(uint32_t code)
{
    switch (code) {
#define VADIRU_ERROR_CASE_(c, name, meaning) \
    case c:                                  \
        return #name;
        VADIRU_ERROR_TABLE(VADIRU_ERROR_CASE_)
#undef VADIRU_ERROR_CASE_
    }
    return 0;
}

/* ---- records ---------------------------------------------------------------
 * Fields that hold an address, a handle or a function pointer are
 * pointer-sized; on 32-bit targets every record has the size a 32-bit host
 * compiles against, as the checks below hold. */

/** The most recent report, as zkAVIPlay_GetErrorEx copies it. dwError and
 * dwLocation describe it; the detail fields hold what the reporting site
 * added and are never cleared. */
typedef struct ErrorInfoEx {
    uint32_t dwReserved; /**< always 0 */
    uint32_t dwError;    /**< the error code (VADIRU_ERR_...) */
    uint32_t dwLocation; /**< the location code: where the failure was found */
    uint32_t dwDetail;   /**< OS error code of a file access failure, or the number of a compatibility check */
    uintptr_t dwInfo1;   /**< after a file access failure: address of the failed file's name */
    uint32_t dwInfo2;    /**< after a read failure: bytes requested */
    uint32_t dwInfo3;    /**< after a read failure: bytes obtained */
    uint32_t dwInfo4;    /**< reserved */
    uint32_t dwInfo5;    /**< reserved */
    uint32_t dwInfo6;    /**< reserved */
} ErrorInfoEx;

/** PlayPos.dwUnit: milliseconds. */
#define POS_UNIT_MSEC 0u
/** PlayPos.dwUnit: frames. */
#define POS_UNIT_FRAMES 1u

/** A position: milliseconds or a frame number counting from 0. */
typedef struct PlayPos {
    uint32_t dwReserved; /**< not used */
    uint32_t dwUnit;     /**< POS_UNIT_MSEC or POS_UNIT_FRAMES; any other is refused with 400 */
    uint32_t dwValue;    /**< the position in that unit */
} PlayPos;

/** Progress during Prepare: (dwProgressUser, percent), once per clip, with
 * 100 * (clips prepared) / (clips in the list), also for a clip that failed.
 * Runs on the thread that called zkAVIPlay_Prepare, inside that call: keep it
 * short and do not call the library from it. */
typedef void(VADIRU_CALL* VadiruProgressFn)(uint32_t user, uint32_t percent);

/** The few playback settings a host controls (zkAVIPlay_SetPlayProperties).
 * Cache and block sizes and the progress function take effect at the next
 * Prepare, the window at the next start of playback. */
typedef struct PlayProperties {
    uint32_t dwSize;              /**< must be sizeof(PlayProperties) (28 on 32-bit targets); else 405 */
    uint32_t dwReserved;          /**< not used */
    uint32_t dwCacheSize;         /**< wished AVI cache size in bytes (4 MiB to 32 MiB, else the default) */
    uint32_t dwBlockSize;         /**< wished AVI read size in bytes (16 KiB to 1 MiB, else the default) */
    void* hWnd;                   /**< window that shows the video (an X11 window id on Linux); null for none */
    VadiruProgressFn pfnProgress; /**< called during Prepare; null for none */
    uint32_t dwProgressUser;      /**< passed back as the progress function's first argument */
} PlayProperties;

/** What playback is doing (zkAVIPlay_GetStatus). */
typedef struct PlayStatus {
    uint32_t dwStatusReserved; /**< not used */
    uint32_t dwEntries;        /**< entries in the play list */
    uint32_t dwClip;           /**< index of the clip being played, from 0 */
    uint32_t dwClipFrames;     /**< frames shown so far in the current clip */
    uint32_t dwPlayedFrames;   /**< frames shown since the start of the list */
    uint32_t dwClipDropped;    /**< frames dropped during the current clip */
    uint32_t dwDropped;        /**< dropped frames as last reported by the decoder */
    uint32_t dwErrorCode;      /**< the last error code */
} PlayStatus;

/** One clip of a prepared list: the frames it plays, first to last. Clip i
 * holds list positions from the sum of dwFrames of clips 0 to i - 1 on. */
typedef struct FileFrames {
    uint32_t dwReserved; /**< not used */
    uint32_t dwFrames;   /**< dwLast - dwFirst + 1 */
    uint32_t dwFirst;    /**< first frame of the file that plays */
    uint32_t dwLast;     /**< last frame of the file that plays */
} FileFrames;

/** CacheInfo.dwKind. */
#define CACHE_INFO_KIND 2u

/** What zkAVIPlay_GetCacheInfo points at: valid while the list is prepared,
 * rebuilt by the next Prepare. Read only. */
typedef struct CacheInfo {
    uint32_t dwReserved;     /**< not used */
    uint32_t dwKind;         /**< CACHE_INFO_KIND */
    uint32_t dwFiles;        /**< clips in the list */
    uint32_t dwTotalFrames;  /**< frames of all clips */
    FileFrames* pFileFrames; /**< one record per clip */
    void* pScrubBuffer;      /**< buffer of the still frames of positioning; null when none */
} CacheInfo;

/* Playback events, passed to the callback as its first argument. */
#define PLAYEV_STARTED 1u        /**< playback has started: the decoder and the audio output run */
#define PLAYEV_STOPPED 2u        /**< playback ended because of Stop */
#define PLAYEV_PAUSED 4u         /**< playback is paused */
#define PLAYEV_RESUMED 8u        /**< playback continues after Pause or a change of position */
#define PLAYEV_CLIPDONE 16u      /**< the last frame of a clip has been shown; the next clip, if any, plays */
#define PLAYEV_LISTEND 32u       /**< the whole list has been played; the position is back at the start */
#define PLAYEV_REPOSITIONED 64u  /**< playback ended because the position was changed */
#define PLAYEV_ERROR 0xFFFFFFFFu /**< playback ended by an error; the list is no longer prepared; the last error says why */

/** The play callback: (event, user value given to zkAVIPlay_SetCallback) --
 * event first. Runs on a new thread of the library's own for every event, so
 * callbacks may run at the same time and arrive out of order (16 after 32 at
 * the end of a list). It may call the library, and then waits at the gate
 * like any other caller. */
typedef void(VADIRU_CALL* PlayCallback)(uint32_t event, uint32_t user);

#ifdef __cplusplus
#define VADIRU_SIZE_CHECK_(type, size) static_assert(sizeof(type) == (size), #type " has the size hosts compile against")
#else
#define VADIRU_SIZE_CHECK_(type, size) _Static_assert(sizeof(type) == (size), #type " has the size hosts compile against")
#endif

/* Records with pointer-sized fields have these sizes where pointers are
 * 4 bytes; they grow on 64-bit builds. */
#if UINTPTR_MAX == 0xFFFFFFFFu
VADIRU_SIZE_CHECK_(ErrorInfoEx, 40);
VADIRU_SIZE_CHECK_(PlayPos, 12);
VADIRU_SIZE_CHECK_(PlayProperties, 28);
VADIRU_SIZE_CHECK_(PlayStatus, 32);
VADIRU_SIZE_CHECK_(FileFrames, 16);
VADIRU_SIZE_CHECK_(CacheInfo, 24);
#endif

/* ---- session --------------------------------------------------------------- */

/** Initialises the library and the board driver for this process; call it
 * first. Returns the caller value to use from now on: a number the machine's
 * first Inits count up (1 to 4999, wrapping to 0 after 4999, still a success),
 * 1 when already initialised, 0 on failure: the library could not attach to
 * the process (last error 4) or the board driver did not start (nothing
 * reported). Both arguments are ignored. Any thread. */
VADIRU_API uint16_t VADIRU_CALL zkAVIPlay_Init(uint32_t reserved1, uint32_t reserved2);
/** The same as zkAVIPlay_Init: one initialisation serves playback and capture. */
VADIRU_API uint16_t VADIRU_CALL zkAVICap_Init(uint32_t reserved1, uint32_t reserved2);
/** Ends the initialisation: closes an open playback session (unpreparing it
 * first) and, in the last process that has the library loaded, shuts the
 * board driver down. It does not touch a capture session: call zkAVICap_Close
 * first. Errors: 300. Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_GoodBye(uint32_t caller);
/** The same as zkAVIPlay_GoodBye (it does not close a capture session either). */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_GoodBye(uint32_t caller);
/** Opens the process's playback session with an empty play list. Errors: 300,
 * 301 (already open). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Open(uint32_t caller);
/** Closes the playback session, unpreparing first when prepared, and closes
 * the decoder and the audio output. Errors: 300, 302. Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Close(uint32_t caller);

/* ---- preparation, properties and queries ------------------------------------- */

/** Prepares the play list: matches each clip's audio to its video, opens the
 * decoder and the audio output, allocates and registers the caches, prepares
 * every clip, fills the caches and cues the first frame. Calls the progress
 * function of the properties once per clip, on this thread. On failure
 * everything taken is given back. Errors: 300, 303 (already prepared), 2
 * (empty list), 1 (memory), file errors (100 to 122), 10000, 10001. Any
 * thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Prepare(uint32_t caller);
/** Stops playback, releases everything a prepared play list holds and empties
 * the list. Errors: 300, 304 (not prepared). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Unprepare(uint32_t caller);
/** Copies the play properties into *props; props->dwSize must be
 * sizeof(PlayProperties). Needs no Init. Errors: 404 (props not writable),
 * 405 (dwSize). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_GetPlayProperties(uint32_t caller, PlayProperties* props);
/** Takes new play properties; props->dwSize must be sizeof(PlayProperties).
 * Needs no Init; the values take effect at the next Prepare (the window at the
 * next start of playback). Errors: 404, 405. Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_SetPlayProperties(uint32_t caller, const PlayProperties* props);
/** Sets pos->dwValue to the play position in the unit pos->dwUnit names.
 * Errors: 300, 400 (unit), 404 (pos not writable). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_GetPosition(uint32_t caller, PlayPos* pos);
/** Copies the playback status into *status. Takes no gate: answers at once,
 * also while another thread is inside the library and from callbacks.
 * Errors: 300, 404 (status not writable). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_GetStatus(uint32_t caller, PlayStatus* status);
/** Stores the address of the cache information of the prepared list in
 * *out; the record stays valid until Unprepare. Errors: 300, 302, 304, 404.
 * Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_GetCacheInfo(uint32_t caller, const CacheInfo** out);
/** Registers the play callback (not null) and its user value; it replaces an
 * earlier one and stays until replaced. Events raised before it are lost.
 * The callback takes (event, user) and runs on a thread of its own per event.
 * Errors: 300, 401 (null callback; the earlier one stays). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_SetCallback(uint32_t caller, PlayCallback callback, uint32_t user);

/* ---- transport ---------------------------------------------------------------- */

/** Starts playback of the prepared list on the library's playback thread,
 * resumes it after Pause, or starts it again from the current position after
 * Stop or the end of the list; returns without waiting for it. Events follow
 * through the play callback. Errors: 300, 302, 304, 305 (already playing),
 * 10000, 10001. Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Play(uint32_t caller);
/** Halts playback in place (event 4); Play resumes it (event 8). Errors: 300,
 * 306 (not playing). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Pause(uint32_t caller);
/** Ends playback (event 2) and goes back to the start of the list; waits,
 * bounded, for the playback thread to end. Errors: 300, 306 (not playing).
 * Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_Stop(uint32_t caller);
/** 1 while the current clip plays or waits to play, 0 once the list has
 * played to its end. Takes no gate and no caller value: any thread, any
 * time, also from callbacks. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_StillPlaying(void);
/** Moves the play position to pos (frames or milliseconds from the start of
 * the list; below the list's frame count), ending playback if it runs (event
 * 64), and shows the frame there as a still; the next Play continues from it
 * (event 8). A still that could not be shown leaves the position taken and
 * the reason in the last error. The third argument is not used. Errors: 300,
 * 302, 304, 400 (unit), 402 (out of range), 404. Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_SetPosition(uint32_t caller, const PlayPos* pos, uint32_t reserved);

/* ---- errors ----------------------------------------------------------------- */

/** Stores the last error code (of playback or capture: the library keeps one)
 * in *error. Returns 0, and stores 300, when not initialised; 0 with 404 when
 * error is not writable. Any thread; the last error is the process's, so
 * another thread's failure can replace it. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_GetError(uint32_t caller, uint32_t* error);
/** The same as zkAVIPlay_GetError. */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_GetError(uint32_t caller, uint32_t* error);
/** Copies the most recent report with its location and details into *info.
 * Returns 1, also when not initialised (the record then reports 300) and
 * when info is not writable (404 is reported); 0 only when the library is
 * busy (10002). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_GetErrorEx(uint32_t caller, ErrorInfoEx* info);

/* ---- clips and the play list ------------------------------------------------ */

/* Flags of zkAVIPlay_AddFile and zkAVIPlay_AddFileEx; other bits are kept and
 * not interpreted. */
#define ADDFILE_NO_AUDIO 1u     /**< the clip plays without sound; its audio is not validated */
#define ADDFILE_KEEP_LENGTHS 4u /**< audio and video lengths are compared and logged, not shortened */
#define ADDFILE_NO_LIMITS 8u    /**< no 4 MiB chunk distance limit, no audio chunk size limit */

/** The AVI main header ("avih", 56 bytes), as the file holds it. */
typedef struct AviMainHeader {
    uint32_t dwMicroSecPerFrame;    /**< frame duration in microseconds */
    uint32_t dwMaxBytesPerSec;      /**< as the file says */
    uint32_t dwPaddingGranularity;  /**< as the file says */
    uint32_t dwFlags;               /**< 0x10: the file has an index */
    uint32_t dwTotalFrames;         /**< frames, as the header says */
    uint32_t dwInitialFrames;       /**< as the file says */
    uint32_t dwStreams;             /**< streams in the file */
    uint32_t dwSuggestedBufferSize; /**< as the file says */
    uint32_t dwWidth;               /**< picture width in pixels */
    uint32_t dwHeight;              /**< picture height in pixels */
    uint32_t dwReserved[4];         /**< as the file holds them */
} AviMainHeader;

/** The first 44 bytes of the video stream's format: a bitmap information
 * header and the 4 bytes after it. */
typedef struct VideoFormat {
    uint32_t biSize;          /**< size of the bitmap information header */
    int32_t biWidth;          /**< picture width in pixels */
    int32_t biHeight;         /**< picture height; negative for a top-down picture */
    uint16_t biPlanes;        /**< as the file says */
    uint16_t biBitCount;      /**< as the file says */
    uint32_t biCompression;   /**< "MJPG" or "mjpg" */
    uint32_t biSizeImage;     /**< as the file says */
    int32_t biXPelsPerMeter;  /**< as the file says */
    int32_t biYPelsPerMeter;  /**< as the file says */
    uint32_t biClrUsed;       /**< as the file says */
    uint32_t biClrImportant;  /**< as the file says */
    uint32_t dwExtra;         /**< the 4 bytes after the header */
} VideoFormat;

/** The audio format: 18 bytes and 2 bytes of padding. */
typedef struct AudioFormat {
    uint16_t wFormatTag;      /**< 1: PCM */
    uint16_t nChannels;       /**< channels */
    uint32_t nSamplesPerSec;  /**< sample frames per second */
    uint32_t nAvgBytesPerSec; /**< bytes per second */
    uint16_t nBlockAlign;     /**< bytes per sample frame */
    uint16_t wBitsPerSample;  /**< bits per sample */
    uint16_t cbSize;          /**< bytes of format after these 18 */
} AudioFormat;

/** What the index says of the video stream; sizes in bytes. */
typedef struct VideoStreamInfo {
    uint32_t bIncluded;   /**< the file has a video stream */
    uint32_t bValid;      /**< the board can decode it */
    uint32_t dwIdxItems;  /**< video chunks in the index: the frames */
    uint32_t dwTotalSize; /**< all video chunks together */
    uint32_t dwMaxSize;   /**< the largest chunk */
    uint32_t dwMinSize;   /**< the smallest chunk */
    uint32_t dwAvgSize;   /**< the average chunk */
} VideoStreamInfo;

/** What the index says of the audio stream; sizes in bytes. */
typedef struct AudioStreamInfo {
    uint32_t bIncluded;       /**< the file has an audio stream */
    uint32_t bValid;          /**< the board can play it, and it was wanted */
    uint32_t dwIdxItems;      /**< audio chunks in the index */
    uint32_t dwTotalSize;     /**< all audio chunks together */
    uint32_t dwMaxSize;       /**< the largest chunk */
    uint32_t dwMinSize;       /**< the smallest chunk */
    uint32_t dwAvgSize;       /**< the average chunk */
    uint32_t dwBytesPerFrame; /**< audio bytes per video frame */
} AudioStreamInfo;

/** What zkAVIPlay_FileInfo finds in an AVI file: 400 bytes on every build. */
typedef struct ClipInfo {
    uint32_t dwSize;       /**< set by the host to 400 */
    uint32_t dwResult;     /**< 0, or the error code of the failure */
    char szName[200];      /**< the path as given */
    AviMainHeader avih;    /**< the main header */
    VideoFormat bih;       /**< the video format */
    AudioFormat wfx;       /**< 18 bytes; the 2 bytes after it are not written */
    uint32_t bHasAudio;    /**< the audio stream exists and can be played */
    uint32_t bHasVideo;    /**< the video stream exists and can be decoded */
    VideoStreamInfo video; /**< the video stream's index */
    uint32_t dwFields;     /**< video fields per frame: 1 or 2 */
    AudioStreamInfo audio; /**< the audio stream's index */
} ClipInfo;

VADIRU_SIZE_CHECK_(AviMainHeader, 56);
VADIRU_SIZE_CHECK_(VideoFormat, 44);
VADIRU_SIZE_CHECK_(AudioFormat, 20);
VADIRU_SIZE_CHECK_(ClipInfo, 400);

/** Adds an AVI file to the play list: zkAVIPlay_AddFileEx without a WAV file
 * and without a frame range. Errors: those of zkAVIPlay_AddFileEx. Any
 * thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_AddFile(uint32_t caller, const char* aviPath, uint32_t flags);
/** Adds an AVI file to the play list, optionally with a WAV file (null for
 * none) that replaces its audio, and the first and last frame to play (null
 * for the first and the last of the file). start and end are converted to
 * frames in place. Paths hold at most 251 characters. The file is checked
 * against the first file of the list. Errors: 300, 302, 303 (the list is
 * prepared), 201 (999 clips), 404, 1 (memory), file and format errors 100 to
 * 122 (114: differs from the first file). Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_AddFileEx(uint32_t caller, const char* aviPath, const char* wavPath,
                                                    uint32_t flags, PlayPos* start, PlayPos* end);
/** Examines an AVI file the way zkAVIPlay_AddFileEx would, without touching
 * the play list. info->dwSize must be 400; the path holds at most 199
 * characters. Returns 1 when the file could be added; info->dwResult holds
 * the error code otherwise. Errors: 300, 404, 405 (dwSize), file and format
 * errors 100 to 122. Any thread. */
VADIRU_API uint32_t VADIRU_CALL zkAVIPlay_FileInfo(const char* aviPath, ClipInfo* info);

/* ---- capture ------------------------------------------------------------------
 * One capture session per process: Open, AddCapturePath for each directory,
 * SetCapProperties, SetCallback, Prepare, StartCapture, GetStatus while it
 * runs, EndCapture, GetCaptureResult, Unprepare, Close. Capture files are
 * named DIR/Cap_XXXXXXXX_NNNN.avi (DIR\... on Windows).
 *
 * Every capture function but Init, GoodBye and GetError reports 350 when the
 * library is not initialised and 352 when no capture session is open (351
 * from zkAVICap_Open when one is). Any host thread may call them; a playback
 * session neither tests nor disturbs a capture session. */

#define CAP_AUDIO_NONE 0u    /**< CapProperties.dwAudioMode: no audio */
#define CAP_AUDIO_44100 1u   /**< 44100 Hz */
#define CAP_AUDIO_48000 2u   /**< 48000 Hz */
#define CAP_AUDIO_22050 7u   /**< 22050 Hz */
#define CAP_STANDARD_NTSC 1u /**< CapProperties.wVideoStandard: NTSC */
#define CAP_STANDARD_PAL 2u  /**< PAL */

/** What a capture is to be: 80 bytes on every build. Out-of-range limits are
 * brought into range by zkAVICap_SetCapProperties. */
typedef struct CapProperties {
    uint32_t cbSize;             /**< 80 */
    uint32_t dwMaxBytesPerFile;  /**< a file ends when data and index reach this (15 MiB to just below 2 GiB) */
    uint32_t dwMaxFramesPerFile; /**< a file ends when it holds this many frames */
    uint32_t dwReserved1;        /**< not used */
    uint64_t qwMaxBytesTotal;    /**< capture ends when all files together reach this */
    uint32_t dwMaxFramesTotal;   /**< capture ends after this many frames */
    uint32_t dwReserved2;        /**< not used */
    uint32_t dwAudioBlock;       /**< video frames per audio chunk (NTSC: multiples of 5), at most 30 */
    uint32_t bSingleFile;        /**< nonzero: capture ends when the first file is finished */
    uint32_t dwAudioMode;        /**< CAP_AUDIO_... (16-bit stereo PCM); another value is refused with 453 */
    uint32_t dwReserved3;        /**< not used */
    uint16_t wInput1;            /**< encoder input settings */
    uint16_t wPad1;              /**< padding */
    uint16_t wInput2;            /**< encoder input settings */
    uint16_t wPad2;              /**< padding */
    uint16_t wVideoStandard;     /**< CAP_STANDARD_NTSC or CAP_STANDARD_PAL; another value is refused with 454 */
    uint16_t wPad3;              /**< padding */
    uint32_t dwFrameBytes;       /**< compressed bytes per frame to aim at, 8192 to 245760; else 458 */
    uint32_t bCrop;              /**< nonzero: cut a border from the picture */
    uint32_t bHalfSize;          /**< nonzero: half width, one field's height */
    uint32_t bBothFields;        /**< nonzero: dwFrameBytes covers both fields */
    uint32_t dwReserved4;        /**< not used */
} CapProperties;

/** Progress of a running capture. cbSize must be sizeof(CapStatus) (48 on
 * 32-bit targets). */
typedef struct CapStatus {
    uint32_t cbSize;         /**< set by the host to sizeof(CapStatus) */
    uint32_t dwFiles;        /**< files begun */
    uint32_t dwFileFrames;   /**< in the file being written, dropped frames included */
    uint32_t dwFileDropped;  /**< dropped frames in the file being written */
    uint32_t dwTotalFrames;  /**< frames of all files, dropped frames included */
    uint32_t dwTotalDropped; /**< dropped frames of all files */
    uint32_t dwFileBytes;    /**< written to the current file */
    uint32_t dwReserved1;    /**< not used */
    uint64_t qwTotalBytes;   /**< written to all files */
    const char* pszPath;     /**< directory of the file being written */
    uint32_t dwReserved2;    /**< not used */
} CapStatus;

/** One captured file: 280 bytes on every build. */
typedef struct CapFileResult {
    uint32_t dwReserved;     /**< not used */
    char szName[252];        /**< the file's full name */
    uint32_t dwFrames;       /**< frames, dropped frames included */
    uint32_t dwDropped;      /**< dropped frames */
    uint32_t dwVideoBytes;   /**< bytes of video data */
    uint32_t dwAudioSamples; /**< audio sample frames */
    uint32_t dwAudioBytes;   /**< bytes of audio data */
    uint32_t dwFileSize;     /**< the file's size in bytes */
} CapFileResult;

/** What a capture made (20 bytes on 32-bit targets). pFiles holds dwFiles
 * entries and stays valid until Unprepare. */
typedef struct CapResult {
    uint32_t cbSize;         /**< the record's size */
    uint32_t dwFiles;        /**< files made */
    uint32_t dwTotalFrames;  /**< frames of all files, dropped frames included */
    uint32_t dwTotalDropped; /**< dropped frames of all files */
    CapFileResult* pFiles;   /**< one record per file, in order */
} CapResult;

/* Codes of the capture callback. */
#define CAP_EVENT_FILE_STARTED 1u   /**< a capture file has been begun */
#define CAP_EVENT_LIMIT 2u          /**< capture ended: a frame or byte limit, or the single file, was reached */
#define CAP_EVENT_NO_ROOM 4u        /**< capture ended: no capture directory had room for the next file */
#define CAP_EVENT_ENDED 8u          /**< capture ended after zkAVICap_EndCapture or Unprepare */
#define CAP_EVENT_NO_FRAMES 16u     /**< capture ended: no frame arrived for more than 2 s */
#define CAP_EVENT_ERROR 0xFFFFFFFFu /**< capture ended by an error */

/** The capture callback: (user value given to zkAVICap_SetCallback, code) --
 * user first, the other way round from the play callback. Runs on a new
 * thread of the library's own for every notification, so that the capture
 * never waits for the host; callbacks may run at the same time. */
typedef void(VADIRU_CALL* VadiruCapCallback)(uint32_t user, uint32_t code);

VADIRU_SIZE_CHECK_(CapProperties, 80);
VADIRU_SIZE_CHECK_(CapFileResult, 280);
#if UINTPTR_MAX == 0xFFFFFFFFu
VADIRU_SIZE_CHECK_(CapStatus, 48);
VADIRU_SIZE_CHECK_(CapResult, 20);
#endif
#undef VADIRU_SIZE_CHECK_

/** Opens the process's capture session and the board's encoder. Errors: 350,
 * 351 (already open), 1 (memory), 10001 (encoder). */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_Open(uint32_t caller);
/** Closes the session, ending and unpreparing a capture first. Errors: 350,
 * 352. */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_Close(uint32_t caller);
/** Adds a capture directory (an absolute path of at most 228 characters) and
 * the megabytes to leave free on its volume (below 4096; at least 15 are
 * always kept). Each new file goes to a directory chosen by free space.
 * Errors: 350, 352, 150 to 153 (drive type, read-only, not a directory,
 * missing), 156 (too long), 157 (reserve), 1. */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_AddCapturePath(uint32_t caller, const char* path, uint32_t reserveMB);
/** Takes the capture properties, bringing out-of-range limits into range;
 * a preparation uses those valid at that moment. Errors: 350, 352, 456 (props
 * not readable), 457 (cbSize), 453 (audio mode), 454 (video standard), 458
 * (bytes per frame). */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_SetCapProperties(uint32_t caller, const CapProperties* props);
/** Allocates the buffers, starts the writer, sets the encoder up and creates
 * the capture thread, which waits for StartCapture. Errors: 350, 352, 353
 * (already prepared), 355 (no properties), 1, 10000, 10001. */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_Prepare(uint32_t caller);
/** Ends a capture still running, releases what Prepare took and forgets the
 * directories, the results and the callback: a new preparation needs
 * AddCapturePath and SetCallback again. Errors: 350, 352, 354 (not
 * prepared), 10000 (the capture thread did not end). */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_Unprepare(uint32_t caller);
/** Begins the first file (callback code 1) and starts the encoder; the
 * capture thread then writes until a limit, EndCapture, lack of room, a gap
 * in the frames or an error ends it, and tells the callback why. Returns
 * without waiting. Errors: 350, 352, 354, 357 (running), 358 (this
 * preparation's capture has ended: prepare again), 5 (no room), 154, 155,
 * 10000, 10001. */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_StartCapture(uint32_t caller);
/** Ends a running capture at the end of the current audio chunk and waits,
 * bounded, until it has ended (callback code 8). Errors: 350, 352, 356 (not
 * running), 10000 (it did not end in time). */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_EndCapture(uint32_t caller);
/** Copies the progress of the capture into *status; status->cbSize must be
 * sizeof(CapStatus). Errors: 350, 352, 456 (not writable), 457 (cbSize). */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_GetStatus(uint32_t caller, CapStatus* status);
/** Stores in *result the address of what the capture made; it stays valid
 * until Unprepare. Errors: 350, 352, 456 (result not writable). */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_GetCaptureResult(uint32_t caller, CapResult** result);
/** Registers the capture callback (not null) and its user value, until
 * Unprepare. The callback takes (user, code) and runs on a thread of its own
 * per notification. Errors: 350, 352, 452 (null callback). */
VADIRU_API uint32_t VADIRU_CALL zkAVICap_SetCallback(uint32_t caller, VadiruCapCallback callback, uint32_t user);

/* ---- the library's own view (vadiru_*) -------------------------------------
 * Functions of this library alone, for hosts that show more than the records
 * above carry (the `vadiru` command's progress line and its `config`). The
 * board's own software has nothing like them: a host that must also run with
 * other libraries of this API leaves them out. They take no part in, and
 * change nothing of, the records above. */

/** What the information window shows of a playback (vadiru_GetPlayView).
 * Values the engine counts while it plays are a recent value of each, not a
 * set taken at one instant. Dropped frames are in PlayStatus. */
typedef struct VadiruPlayView {
    uint32_t dwSize;             /**< set by the host to sizeof(VadiruPlayView) */
    uint32_t bRunning;           /**< playback runs (also while paused) */
    uint32_t bPaused;            /**< playback is paused */
    uint32_t dwFrameTime;        /**< microseconds per frame of the prepared list; 0 when none is prepared */
    uint32_t dwSoundBytesPerSec; /**< bytes per second of the list's sound; 0 when it plays without sound */
    uint32_t dwAviCacheSize;     /**< bytes of the AVI cache; 0 when none is prepared */
    uint32_t dwAviCacheFill;     /**< bytes of it that hold video not yet played */
    uint32_t dwWavCacheSize;     /**< bytes of the WAV cache; 0 when no clip has a WAV file */
    uint32_t dwWavCacheFill;     /**< bytes of it that hold sound not yet played */
    uint32_t dwReadingClip;      /**< index of the clip whose video is being read; dwEntries once all is read */
    uint32_t dwLastReadRate;     /**< KB/s of the last read (measured while the information window shows) */
    uint32_t dwAvgReadRate;      /**< KB/s over the last 5 to 10 s of reading (the same) */
} VadiruPlayView;

/** Fills *view (view->dwSize must be sizeof(VadiruPlayView)). Takes the gate
 * like the other calls; while playback runs it answers at once. Errors: 300,
 * 404 (view not writable), 405 (dwSize), 10002. Any thread. */
VADIRU_API uint32_t VADIRU_CALL vadiru_GetPlayView(uint32_t caller, VadiruPlayView* view);

/** Shows the information window at every Prepare of this process whatever
 * the setting InfoBox says (show nonzero), or leaves it to InfoBox again (0);
 * the settings file is not touched. Needs no Init; returns 1. Any thread. */
VADIRU_API uint32_t VADIRU_CALL vadiru_ForceInfoWindow(uint32_t show);

#define VADIRU_SETTING_KEPT 0u    /**< VadiruSetting.dwFound: the file's value is in force */
#define VADIRU_SETTING_MISSING 1u /**< the key was missing: the replacement was written into the file */
#define VADIRU_SETTING_OUTSIDE 2u /**< the value was outside what the key accepts: the replacement was written */

/** One key of section "vaDiru" of the settings file "Kadex.ini", as this
 * process's attach read it. The texts stay valid while the library is loaded. */
typedef struct VadiruSetting {
    const char* pszKey;   /**< the key */
    const char* pszUnit;  /**< what the value counts, for people: "MB", "KB", "flag", "thread priority", ... */
    uint32_t dwShift;     /**< 20 (MB) or 10 (KB): the file holds dwValue >> dwShift; else 0 */
    uint32_t bSigned;     /**< dwValue is signed (two's complement) */
    uint32_t dwValue;     /**< the value in force (bytes for MB and KB keys) */
    uint32_t dwFound;     /**< VADIRU_SETTING_KEPT, _MISSING or _OUTSIDE */
    const char* pszFound; /**< with VADIRU_SETTING_OUTSIDE the text the file held; else "" */
} VadiruSetting;

/** Room for a path in VadiruConfig, terminating zero included. */
#define VADIRU_CONFIG_PATH_CHARS 1024u

/** Where the configuration lives and what attach made of it (vadiru_GetConfig). */
typedef struct VadiruConfig {
    uint32_t dwSize;                 /**< set by the host to sizeof(VadiruConfig) */
    uint32_t dwAttachStatus;         /**< 0: attached; else the step of attach that failed (Init then fails with 4) */
    uint32_t bMemoryDriver;          /**< the memory driver is open (UseVXD); else memory is virtual memory */
    uint32_t dwSettings;             /**< entries of pSettings */
    const VadiruSetting* pSettings;  /**< every key, in the order attach reads them; valid while loaded */
    char szProfileDir[VADIRU_CONFIG_PATH_CHARS];  /**< the folder of the settings file and the logs */
    char szSettingsFile[VADIRU_CONFIG_PATH_CHARS]; /**< the settings file's full name */
} VadiruConfig;

/** Fills *config (config->dwSize must be sizeof(VadiruConfig)). Needs no
 * Init and no gate, and answers also when attach failed. Errors: 404 (config
 * not writable), 405 (dwSize), 10000 (a path longer than the record holds).
 * Any thread. */
VADIRU_API uint32_t VADIRU_CALL vadiru_GetConfig(VadiruConfig* config);

#ifdef __cplusplus
}
#endif

#endif /* VADIRU_H */
