// The playback engine's process-wide state: one instance per process, zero
// at process attach, partly reset by every first Init.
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
};
extern EngineStatus playStatus;
// Properties as the host last set them. Host.
extern PlayProperties playProperties;
// Built by Prepare for zkAVIPlay_GetCacheInfo. Host.
extern CacheInfo cacheInfo;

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
// Host, and playback for the stream bits; the release routines run on either.
extern std::atomic<uint32_t> dwResourceState;
extern std::atomic<uint32_t> dwAudioHdrsPrepared;
extern std::atomic<uint32_t> dwSlotsPrepared;
extern std::atomic<uint32_t> dwAudioIdxBufs;
extern std::atomic<uint32_t> dwVideoIdxBufs;

inline void ResourceSet(uint32_t bits) { dwResourceState.fetch_or(bits); }
inline void ResourceClear(uint32_t bits) { dwResourceState.fetch_and(~bits); }
inline bool ResourceHeld(uint32_t bit) { return (dwResourceState.load() & bit) != 0; }
// Clears bit and says whether it was set: each release step runs once.
inline bool ResourceTake(uint32_t bit) { return (dwResourceState.fetch_and(~bit) & bit) != 0; }

// ---- board handles (host) ------------------------------------------------------

extern uint16_t hDecoder;
extern uint16_t hAudioOut;
extern uint16_t hOverlay; // the start-up display's overlay, 0 when none

// ---- caches and buffer arrays (host) ---------------------------------------------

constexpr uint32_t frame_slot_count = 35;
constexpr uint32_t audio_buffer_count = 35;
constexpr uint32_t audio_buffer_size = 16384;
constexpr uint32_t scrub_buffer_size = 256000;
constexpr uint32_t cache_align = 4096;

// The AVI cache: pAviCache is aligned to 4096, pAviCacheBase the allocation's
// start (kept for release), aviCacheMem its record.
extern uint8_t* pAviCache;
extern uint8_t* pAviCacheBase;
extern uint32_t dwAviCacheSize;
extern MemBlock aviCacheMem;
extern uint8_t* pWavCache;
extern uint32_t dwWavCacheSize;
extern MemBlock wavCacheMem;
extern uint8_t* pScrubBuffer;
extern uint32_t dwScrubBufferSize;
extern MemBlock scrubMem;
extern VideoBufferHeader* pFrameSlots; // frame_slot_count records
extern MemBlock frameSlotsMem;
extern uint8_t* pAudioMem;             // the allocation; buffers start 4096-aligned in it
extern MemBlock audioMem;
extern AudioBufferHeader* pAudioHdrs;  // audio_buffer_count records
extern MemBlock audioHdrsMem;
extern FileFrames* pFileFrames;        // one record per entry
extern MemBlock fileFramesMem;
// Registers the whole AVI cache, and is the template of the frame slots.
extern VideoBufferHeader CacheHeader;
extern VideoBufferHeader ScrubHeader;

// Sizes of one AVI and one WAV read, fixed by preparation.
extern uint32_t dwAviBlockSize;
extern uint32_t dwWavBlockSize;

// What AllocateOnceAttach registered, under which handle: Init clears the
// resource word and Prepare changes hDecoder, detach must not follow either.
struct OnceRegistrations {
    uint16_t hDecoder;
    uint32_t dwSlots; // frame slots registered
    bool bCache;      // CacheHeader registered
    bool bScrub;      // ScrubHeader registered
};
extern OnceRegistrations onceRegs;
// The one block of the AVI and WAV caches made at attach.
extern uint8_t* pOnceBlock;
extern MemBlock onceBlockMem;

// ---- flags and positions -------------------------------------------------------

// Host (Prepare).
extern uint32_t bAudio;
extern uint32_t bAnyWav;
extern uint32_t dwFrameTime; // microseconds per frame for positions: 40000 or 33367
extern uint32_t dwTotalFrames;
extern uint32_t dwEntryFrame; // host (transport, positioning)
// Host at Prepare, then playback.
extern std::atomic<uint32_t> dwPlayEntry;
extern std::atomic<uint32_t> dwListPos; // read by the host without the gate
extern std::atomic<uint32_t> dwFilesRead;
extern std::atomic<uint32_t> bReadAhead;
// Transport: host and playback.
extern std::atomic<uint32_t> bRunning;
extern std::atomic<uint32_t> bStopped;
extern std::atomic<uint32_t> bPaused;
extern std::atomic<uint32_t> bAtEnd;
extern std::atomic<uint32_t> bThreadAlive;
extern std::atomic<uint32_t> bInPlay;
extern std::atomic<uint32_t> bRepositioning;
extern std::atomic<uint32_t> bDecoderReady;
extern std::atomic<uint32_t> bPlayError;
// The playback thread, null when none, and its id. Host.
extern plat::thread* hPlayThread;
extern uint32_t dwPlayThreadId;
// Priorities of the host saved by Prepare, restored by Unprepare. Host.
extern uint32_t dwHostPriorityClass;
extern uint32_t dwHostThreadPriority;

// Process attach: everything to zero.
void EngineAttachReset();
// A first Init, once the driver is up: the status counters, the window,
// the record of resources held.
void EngineInitReset();
