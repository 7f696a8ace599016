// The caches and buffer arrays of a preparation, and the one-time caches of
// AllocateOnce. Called with the gate held (or at attach and detach).
#pragma once

#include "frame/memory.h"

#include <cstdint>

// Allocates what is not held yet (each pointer null when not held).
template <typename T>
bool TakeBlock(MemBlock& block, T*& pointer, uint32_t size)
{
    return pointer != nullptr || MemAlloc(&block, ALLOC_AUTO, &pointer, size) == MEM_OK;
}
template <typename T>
void GiveBlock(MemBlock& block, T*& pointer)
{
    if (pointer == nullptr)
        return;
    MemFree(&block);
    pointer = nullptr;
}

// 0 = done, 1 = an allocation failed (what was taken stays recorded for the
// release).
uint32_t AllocateCaches();
// Gives back what AllocateCaches took; with AllocateOnce the one-time caches
// stay. Returns 0.
uint32_t FreeCaches();
// The 4096-aligned start and size of the AVI cache, from its allocation.
void AlignAviCache();
// Start of audio buffer i, inside the 4096-aligned audio memory.
uint8_t* AudioBuffer(uint32_t i);

// Process attach with AllocateOnce: the AVI and WAV caches, the frame slots
// and the scrubbing buffer, registered under decoder handle 1. 1 = done.
uint32_t AllocateOnceAttach();
// The AVI and WAV caches inside the one-time block; null when there is none.
uint8_t* OnceAviCache();
uint8_t* OnceWavCache();
// Process detach: unregisters what attach registered, with the handle and
// count it used, and frees the one-time blocks. Returns 1.
uint32_t AllocateOnceDetach();
