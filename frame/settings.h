// The settings in force, read once at process attach from "Kadex.ini",
// section "vaDiru". Sizes are in bytes, flags 0 or 1.
#pragma once

#include <cstdint>

struct Settings {
    uint32_t DefaultAVICacheSize;
    uint32_t DefaultWAVCacheSize;
    uint32_t DefaultAVIBlockSize;
    uint32_t DefaultWAVBlockSize;
    uint32_t PlayPrioCl;
    int32_t PlayPrio;
    uint32_t CacheFullPause;
    uint32_t UseVXD;
    uint32_t CloseFiles;
    uint32_t AllocateOnce;
    uint32_t LogFile;
    uint32_t InfoBox;
    uint32_t DebugLogFile;
    uint32_t UnbufferedRead;
    uint32_t NoScrubbingBuffer;
    uint32_t CapCacheFrames;
    uint32_t CapPriority;
    uint32_t CapBlockSize;
    uint32_t CapCacheSize;
    uint32_t CapWriteMode;
};

// Written by ReadSettings at process attach, before any export or worker
// thread runs; read-only afterwards, so readers take no lock.
extern Settings settings;

// Reads, validates and writes back every key (at attach).
void ReadSettings();
