#include "playback/engine_state.h"

PlayStatus playStatus = {};
PlayProperties playProperties = {};
uint32_t dwResourceState = 0;
uint32_t dwAudioHdrsPrepared = 0;
uint32_t dwSlotsPrepared = 0;
uint32_t dwAudioIdxBufs = 0;
uint32_t dwVideoIdxBufs = 0;
FileFrames* pFileFrames = nullptr;
uint8_t* pAviCache = nullptr;
plat::thread* hPlayThread = nullptr;
uint32_t dwHostPriorityClass = 0;
uint32_t dwHostThreadPriority = 0;

void EngineAttachReset()
{
    playStatus = {};
    playProperties = {};
    dwResourceState = 0;
    dwAudioHdrsPrepared = 0;
    dwSlotsPrepared = 0;
    dwAudioIdxBufs = 0;
    dwVideoIdxBufs = 0;
    pAviCache = nullptr;
    hPlayThread = nullptr;
    dwHostPriorityClass = 0;
    dwHostThreadPriority = 0;
}

void EngineInitReset()
{
    playStatus.dwEntries = 0;
    playStatus.dwClip = 0;
    playStatus.dwClipFrames = 0;
    playStatus.dwPlayedFrames = 0;
    playStatus.dwClipDropped = 0;
    playStatus.dwDropped = 0;
    playProperties.dwReserved = 0;
    playProperties.hWnd = nullptr;
    dwResourceState = 0;
    dwAudioHdrsPrepared = 0;
    dwSlotsPrepared = 0;
    dwAudioIdxBufs = 0;
    dwVideoIdxBufs = 0;
}
