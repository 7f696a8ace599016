// The playback engine's process-wide state, in two tables by lifetime: the
// values of the process (what the host set, what is held), reset at process
// attach, and the values of a preparation (flags, positions, the audio
// feed), reset at attach and by every Prepare. Each table both defines the
// variables and makes their reset, so a value added to it cannot be left out
// of a reset. A first Init resets part of the process's values besides.
//
// Who writes what. "Host" is the thread inside an exported function, holding
// the API gate (Prepare, Unprepare, Close, the transport). "Playback" is the
// playback thread, which also runs the cache reader and the audio feed; it
// exists only between Play and its end, and the host does not prepare or
// release while it runs. Values both sides touch, or that a host thread reads
// without the gate, are std::atomic: sequentially consistent where one side
// hands a value over, relaxed where the value is only shown (status,
// position). Everything else is written by the host alone.
#pragma once

#include "board/records.h"
#include "frame/memory.h"
#include "platform/platform.h"
#include "vadiru.h"

#include <array>
#include <atomic>
#include <cstdint>

// ---- what the host reads -----------------------------------------------------

// The status of zkAVIPlay_GetStatus, read without the gate. dwEntries: the
// host (every successful add); the counters: playback.
struct EngineStatus {
    std::atomic<uint32_t> dwEntries{0};
    std::atomic<uint32_t> dwClip{0};
    std::atomic<uint32_t> dwClipFrames{0};
    std::atomic<uint32_t> dwPlayedFrames{0};
    std::atomic<uint32_t> dwClipDropped{0};
    std::atomic<uint32_t> dwDropped{0};
    // Field by field, each store atomic: a reset while GetStatus reads.
    EngineStatus& operator=(const EngineStatus& other)
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        for (auto field : {&EngineStatus::dwEntries, &EngineStatus::dwClip, &EngineStatus::dwClipFrames,
                           &EngineStatus::dwPlayedFrames, &EngineStatus::dwClipDropped, &EngineStatus::dwDropped})
            (this->*field).store((other.*field).load(relaxed), relaxed);
        return *this;
    }
};

// ---- what is held ------------------------------------------------------------

// Bits of dwResourceState.
enum : uint32_t {
    res_stream = 0x0001,           // decoder stream started (playback)
    res_cache_registered = 0x0002, // AVI cache and frame slots registered
    res_decoder_init = 0x0004,     // kdx_Decoder_Init done (playback)
    res_decoder_open = 0x0008,
    res_audio_started = 0x0010,    // playback
    res_audio_begun = 0x0020,      // audio format set
    res_audio_open = 0x0040,
    res_audio_headers = 0x0080,    // audio buffer headers prepared
    res_video_index = 0x0100,      // video index buffers allocated
    res_audio_index = 0x0200,      // audio index buffers allocated
    res_caches = 0x0400,           // caches allocated
    res_scrub_registered = 0x0800, // scrubbing buffer registered
};

constexpr uint32_t frame_slot_count = 35;
constexpr uint32_t audio_buffer_count = 35;
constexpr uint32_t audio_buffer_size = 16384;
constexpr uint32_t scrub_buffer_size = 256000;
constexpr uint32_t cache_align = 4096;

// The entry of the play list each frame slot's frame belongs to.
using SlotEntries = std::array<uint32_t, frame_slot_count>;

// What AllocateOnceAttach registered, under which handle: Init clears the
// resource word and Prepare changes hDecoder, detach must not follow either.
struct OnceRegistrations {
    uint16_t hDecoder;
    uint32_t dwSlots; // frame slots registered
    bool bCache;      // CacheHeader registered
    bool bScrub;      // ScrubHeader registered
};

// ---- the process's values: X(type, name, value at attach) ----------------------

#define ENGINE_PROCESS_VALUES(X) \
    /* The status, read without the gate (GetStatus). */ \
    X(EngineStatus, playStatus, {}) \
    /* Properties as the host last set them. Host. */ \
    X(PlayProperties, playProperties, {}) \
    /* What is held. Host, and playback for the stream bits; the release */ \
    /* routines run on either. */ \
    X(std::atomic<uint32_t>, dwResourceState, 0) \
    X(std::atomic<uint32_t>, dwAudioHdrsPrepared, 0) \
    X(std::atomic<uint32_t>, dwSlotsPrepared, 0) \
    X(std::atomic<uint32_t>, dwAudioIdxBufs, 0) \
    X(std::atomic<uint32_t>, dwVideoIdxBufs, 0) \
    /* Board handles (host); hOverlay is the start-up display's, 0 when none. */ \
    X(uint16_t, hDecoder, 0) \
    X(uint16_t, hAudioOut, 0) \
    X(uint16_t, hOverlay, 0) \
    /* The AVI cache: pAviCache is aligned to 4096, pAviCacheBase the */ \
    /* allocation's start (kept for release), aviCacheMem its record. Host. */ \
    X(uint8_t*, pAviCache, nullptr) \
    X(uint8_t*, pAviCacheBase, nullptr) \
    X(uint32_t, dwAviCacheSize, 0) \
    X(MemBlock, aviCacheMem, {}) \
    X(uint8_t*, pWavCache, nullptr) \
    X(uint32_t, dwWavCacheSize, 0) \
    X(MemBlock, wavCacheMem, {}) \
    X(uint8_t*, pScrubBuffer, nullptr) \
    X(uint32_t, dwScrubBufferSize, 0) \
    X(MemBlock, scrubMem, {}) \
    X(VideoBufferHeader*, pFrameSlots, nullptr) /* frame_slot_count records */ \
    X(MemBlock, frameSlotsMem, {}) \
    X(uint8_t*, pAudioMem, nullptr) /* the allocation; buffers start 4096-aligned in it */ \
    X(MemBlock, audioMem, {}) \
    X(AudioBufferHeader*, pAudioHdrs, nullptr) /* audio_buffer_count records */ \
    X(MemBlock, audioHdrsMem, {}) \
    X(FileFrames*, pFileFrames, nullptr) /* one record per entry */ \
    X(MemBlock, fileFramesMem, {}) \
    /* Registers the whole AVI cache, and is the template of the frame slots. */ \
    X(VideoBufferHeader, CacheHeader, {}) \
    X(VideoBufferHeader, ScrubHeader, {}) \
    /* What AllocateOnceAttach registered, and its one block of the AVI and */ \
    /* WAV caches. */ \
    X(OnceRegistrations, onceRegs, {}) \
    X(uint8_t*, pOnceBlock, nullptr) \
    X(MemBlock, onceBlockMem, {}) \
    /* Priorities of the host saved by Prepare, restored by Unprepare. Host. */ \
    X(uint32_t, dwHostPriorityClass, 0) \
    X(uint32_t, dwHostThreadPriority, 0) \
    /* The information window shows: the cache reader times its reads. */ \
    /* The window's update thread. */ \
    X(std::atomic<uint32_t>, bInfoWindowUp, 0)

// ---- a preparation's values: X(type, name, value at preparation) -----------------

#define ENGINE_PREPARATION_VALUES(X) \
    /* Built by Prepare for zkAVIPlay_GetCacheInfo. Host. */ \
    X(CacheInfo, cacheInfo, {}) \
    /* Sizes of one AVI and one WAV read, set by preparation. The reading */ \
    /* thread raises dwAviBlockSize for the length of a fill (FillCaches) or */ \
    /* of a step that reads a larger run (read_step), and puts it back. */ \
    X(uint32_t, dwAviBlockSize, 0) \
    X(uint32_t, dwWavBlockSize, 0) \
    /* Host (Prepare). */ \
    X(uint32_t, bAudio, 0) \
    X(uint32_t, bAnyWav, 0) \
    X(uint32_t, dwFrameTime, 0) /* microseconds per frame for positions: 40000 or 33367 */ \
    X(uint32_t, dwTotalFrames, 0) \
    X(uint32_t, dwEntryFrame, 0) /* host (transport, positioning) */ \
    /* Host at Prepare, then playback. */ \
    X(std::atomic<uint32_t>, dwPlayEntry, 0) \
    X(std::atomic<uint32_t>, dwListPos, 0) /* read by the host without the gate */ \
    X(std::atomic<uint32_t>, dwFilesRead, 0) \
    X(std::atomic<uint32_t>, bReadAhead, 0) \
    /* Transport: host and playback. */ \
    X(std::atomic<uint32_t>, bRunning, 0) \
    X(std::atomic<uint32_t>, bStopped, 0) \
    X(std::atomic<uint32_t>, bPaused, 0) \
    X(std::atomic<uint32_t>, bAtEnd, 0) \
    X(std::atomic<uint32_t>, bThreadAlive, 0) \
    X(std::atomic<uint32_t>, bInPlay, 0) \
    X(std::atomic<uint32_t>, bRepositioning, 0) \
    X(std::atomic<uint32_t>, bDecoderReady, 0) \
    X(std::atomic<uint32_t>, bPlayError, 0) \
    /* The playback thread, null when none, and its id. Host. */ \
    X(plat::thread*, hPlayThread, nullptr) \
    X(uint32_t, dwPlayThreadId, 0) \
    /* The playback thread's video queue (playback_thread.h): the oldest */ \
    /* queued slot, the next free one, how many are queued and not retired */ \
    /* (at most 33), the entry each slot's frame belongs to, the entry the */ \
    /* video feed queues from and its next frame. Playback; the cue (host). */ \
    X(uint32_t, dwSlotHead, 0) \
    X(uint32_t, dwSlotTail, 0) \
    X(uint32_t, dwFramesQueued, 0) \
    X(SlotEntries, slotEntries, {}) \
    X(uint32_t, dwVideoEntry, 0) \
    X(uint32_t, dwNextFrame, 0) \
    /* Tick of the last retired frame: playback, and the host on a resume */ \
    /* (with the thread parked); frames retired, for the board's pace. */ \
    X(std::atomic<uint32_t>, dwLastFrameTick, 0) \
    X(uint32_t, dwFramesRetired, 0) \
    /* Milliseconds the thread asked to wait while it found nothing to do */ \
    /* (benchmarks and tests read it). */ \
    X(std::atomic<uint32_t>, dwIdleWaitMs, 0) \
    /* Waits the thread made between passes (tests read it). */ \
    X(std::atomic<uint32_t>, dwWaits, 0) \
    /* Dropped frames as the decoder last told, and when the play entry began. */ \
    X(uint32_t, dwDroppedSeen, 0) \
    X(uint32_t, dwClipDroppedBase, 0) \
    /* File position of the interleaved chunk the audio feed is taking; */ \
    /* frames ending at or past it stay queued. INDEX_NONE when none. */ \
    X(uint32_t, dwAudioHoldPos, INDEX_NONE) \
    /* The thread's waits: idle passes in a row, and the board's pace: its */ \
    /* window's start and the frames retired before it, whether the first */ \
    /* window has begun, the time per frame */ \
    /* in microseconds (0: not known); the board's schedule: when its next */ \
    /* frame is due, in microseconds of tick_count (wrapping), whether that */ \
    /* is known, and the frames retired when it was last set. */ \
    X(uint32_t, dwIdlePasses, 0) \
    X(uint32_t, dwPaceTick, 0) \
    X(uint32_t, dwPaceFrames, 0) \
    X(uint32_t, bPaceBegun, 0) \
    X(uint32_t, dwFrameMicros, 0) \
    X(uint32_t, dwDueMicros, 0) \
    X(uint32_t, bOnSchedule, 0) \
    X(uint32_t, dwScheduleFrames, 0) \
    /* The audio feed (audio_feed.h): the entry whose sound it takes, the */ \
    /* header being filled, the oldest queued one, how many are queued and */ \
    /* not retired (at most 33), the play entry's next interleaved chunk, */ \
    /* and whether the next call forgets the chunk state first. */ \
    X(uint32_t, dwAudioEntry, 0) \
    X(uint32_t, dwAudioTail, 0) \
    X(uint32_t, dwAudioHead, 0) \
    X(uint32_t, dwAudioQueued, 0) \
    X(uint32_t, dwNextChunk, 0) \
    X(uint32_t, dwEntryAudioBytes, 0) \
    X(uint32_t, bAudioReset, 0) \
    /* The WAV stream: the entry whose bytes lie at dwWavReadOffs and how */ \
    /* many of them are still to be fed. */ \
    X(uint32_t, dwWavFeedEntry, INDEX_NONE) \
    X(uint32_t, dwWavFeedLeft, 0) \
    /* The cache reader (cache_reader.h): the host in FillCaches, then */ \
    /* playback. The entry whose AVI data is read, and the entries from the */ \
    /* play entry to it, both included. */ \
    X(uint32_t, dwReadEntry, 0) \
    X(uint32_t, dwEntriesInCache, 0) \
    /* The WAV reader: the entry whose WAV file is read (INDEX_NONE when */ \
    /* done; read by the information window), its ring's offsets and fill, */ \
    /* the bytes left of the entry, whether the next file is still to be */ \
    /* opened, where the first file starts at a restart. */ \
    X(std::atomic<uint32_t>, dwWavEntry, INDEX_NONE) \
    X(uint32_t, dwWavWriteOffs, 0) \
    X(uint32_t, dwWavReadOffs, 0) \
    X(std::atomic<uint32_t>, dwWavCacheFill, 0) \
    X(uint32_t, dwWavRemaining, 0) \
    X(uint32_t, bWavNextFile, 0) \
    X(uint32_t, dwWavFirstSkip, 0) \
    /* Shown only: the AVI ring's fill, read speeds in KB/s. */ \
    X(std::atomic<uint32_t>, dwAviCacheFill, 0) \
    X(std::atomic<uint32_t>, dwLastReadRate, 0) \
    X(std::atomic<uint32_t>, dwAvgReadRate, 0)

#define ENGINE_DECLARE_VALUE(type, name, value) extern type name;
ENGINE_PROCESS_VALUES(ENGINE_DECLARE_VALUE)
ENGINE_PREPARATION_VALUES(ENGINE_DECLARE_VALUE)
#undef ENGINE_DECLARE_VALUE

inline void ResourceSet(uint32_t bits) { dwResourceState.fetch_or(bits); }
inline void ResourceClear(uint32_t bits) { dwResourceState.fetch_and(~bits); }
inline bool ResourceHeld(uint32_t bit) { return (dwResourceState.load() & bit) != 0; }
// Clears bit and says whether it was set: each release step runs once.
inline bool ResourceTake(uint32_t bit) { return (dwResourceState.fetch_and(~bit) & bit) != 0; }

// Process attach: both tables to their values.
void EngineAttachReset();
// Every Prepare: the preparation's table to its values.
void EnginePreparationReset();
// A first Init, once the driver is up: the status counters, the window,
// the record of resources held.
void EngineInitReset();
