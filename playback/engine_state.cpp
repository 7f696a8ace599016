#include "playback/engine_state.h"

EngineStatus playStatus;
PlayProperties playProperties = {};
CacheInfo cacheInfo = {};

std::atomic<uint32_t> dwResourceState{0};
std::atomic<uint32_t> dwAudioHdrsPrepared{0};
std::atomic<uint32_t> dwSlotsPrepared{0};
std::atomic<uint32_t> dwAudioIdxBufs{0};
std::atomic<uint32_t> dwVideoIdxBufs{0};

uint16_t hDecoder = 0;
uint16_t hAudioOut = 0;
uint16_t hOverlay = 0;

uint8_t* pAviCache = nullptr;
uint8_t* pAviCacheBase = nullptr;
uint32_t dwAviCacheSize = 0;
MemBlock aviCacheMem = {};
uint8_t* pWavCache = nullptr;
uint32_t dwWavCacheSize = 0;
MemBlock wavCacheMem = {};
uint8_t* pScrubBuffer = nullptr;
uint32_t dwScrubBufferSize = 0;
MemBlock scrubMem = {};
VideoBufferHeader* pFrameSlots = nullptr;
MemBlock frameSlotsMem = {};
uint8_t* pAudioMem = nullptr;
MemBlock audioMem = {};
AudioBufferHeader* pAudioHdrs = nullptr;
MemBlock audioHdrsMem = {};
FileFrames* pFileFrames = nullptr;
MemBlock fileFramesMem = {};
VideoBufferHeader CacheHeader = {};
VideoBufferHeader ScrubHeader = {};
uint32_t dwAviBlockSize = 0;
uint32_t dwWavBlockSize = 0;
OnceRegistrations onceRegs = {};
uint8_t* pOnceBlock = nullptr;
MemBlock onceBlockMem = {};

uint32_t bAudio = 0;
uint32_t bAnyWav = 0;
uint32_t dwFrameTime = 0;
uint32_t dwTotalFrames = 0;
uint32_t dwEntryFrame = 0;
std::atomic<uint32_t> dwPlayEntry{0};
std::atomic<uint32_t> dwListPos{0};
std::atomic<uint32_t> dwFilesRead{0};
std::atomic<uint32_t> bReadAhead{0};
std::atomic<uint32_t> bRunning{0};
std::atomic<uint32_t> bStopped{0};
std::atomic<uint32_t> bPaused{0};
std::atomic<uint32_t> bAtEnd{0};
std::atomic<uint32_t> bThreadAlive{0};
std::atomic<uint32_t> bInPlay{0};
std::atomic<uint32_t> bRepositioning{0};
std::atomic<uint32_t> bDecoderReady{0};
std::atomic<uint32_t> bPlayError{0};
plat::thread* hPlayThread = nullptr;
uint32_t dwPlayThreadId = 0;
uint32_t dwHostPriorityClass = 0;
uint32_t dwHostThreadPriority = 0;

namespace {

void clear_status_counters()
{
    playStatus.dwEntries = 0;
    playStatus.dwClip = 0;
    playStatus.dwClipFrames = 0;
    playStatus.dwPlayedFrames = 0;
    playStatus.dwClipDropped = 0;
    playStatus.dwDropped = 0;
}

void clear_resource_record()
{
    dwResourceState = 0;
    dwAudioHdrsPrepared = 0;
    dwSlotsPrepared = 0;
    dwAudioIdxBufs = 0;
    dwVideoIdxBufs = 0;
}

void clear_flags()
{
    for (std::atomic<uint32_t>* flag : {&dwPlayEntry, &dwListPos, &dwFilesRead, &bReadAhead, &bRunning, &bStopped,
                                        &bPaused, &bAtEnd, &bThreadAlive, &bInPlay, &bRepositioning, &bDecoderReady,
                                        &bPlayError})
        *flag = 0;
    bAudio = bAnyWav = dwFrameTime = dwTotalFrames = dwEntryFrame = 0;
}

void forget_buffers()
{
    hDecoder = hAudioOut = hOverlay = 0;
    pAviCache = pAviCacheBase = pWavCache = pScrubBuffer = pAudioMem = pOnceBlock = nullptr;
    dwAviCacheSize = dwWavCacheSize = dwScrubBufferSize = dwAviBlockSize = dwWavBlockSize = 0;
    pFrameSlots = nullptr;
    pAudioHdrs = nullptr;
    pFileFrames = nullptr;
    for (MemBlock* block : {&aviCacheMem, &wavCacheMem, &scrubMem, &frameSlotsMem, &audioMem, &audioHdrsMem,
                            &fileFramesMem, &onceBlockMem})
        *block = {};
    CacheHeader = {};
    ScrubHeader = {};
    cacheInfo = {};
    onceRegs = {};
}

} // namespace

void EngineAttachReset()
{
    clear_status_counters();
    playProperties = {};
    clear_resource_record();
    clear_flags();
    forget_buffers();
    hPlayThread = nullptr;
    dwPlayThreadId = 0;
    dwHostPriorityClass = 0;
    dwHostThreadPriority = 0;
}

void EngineInitReset()
{
    clear_status_counters();
    playProperties.dwReserved = 0;
    playProperties.hWnd = nullptr;
    clear_resource_record();
}
