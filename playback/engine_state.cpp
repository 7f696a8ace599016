#include "playback/engine_state.h"

#include "media/index_window.h"

#define ENGINE_DEFINE_VALUE(type, name, value) type name = value;
ENGINE_PROCESS_VALUES(ENGINE_DEFINE_VALUE)
ENGINE_PREPARATION_VALUES(ENGINE_DEFINE_VALUE)
#undef ENGINE_DEFINE_VALUE

// Atomic values are stored one by one, as the host's ungated reads expect.
#define ENGINE_RESET_VALUE(type, name, value) name = value;

void EngineAttachReset()
{
    ENGINE_PROCESS_VALUES(ENGINE_RESET_VALUE)
    EnginePreparationReset();
}

void EnginePreparationReset()
{
    ENGINE_PREPARATION_VALUES(ENGINE_RESET_VALUE)
}

#undef ENGINE_RESET_VALUE

void EngineInitReset()
{
    playStatus = {};
    playProperties.dwReserved = 0;
    playProperties.hWnd = nullptr;
    for (std::atomic<uint32_t>* count :
         {&dwResourceState, &dwAudioHdrsPrepared, &dwSlotsPrepared, &dwAudioIdxBufs, &dwVideoIdxBufs})
        *count = 0;
}
