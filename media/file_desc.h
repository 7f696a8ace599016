// FileDesc: what the AVI reader (and the WAV reader for the audio) found in
// one added file. It starts every play-list entry as its `file` member.
#pragma once

#include "media/media_file.h"
#include "vadiru.h"

#include <cstdint>

struct FileDesc {
    char szName[MAX_PATH_CHARS + 1]; // the AVI file
    AviMainHeader avih;
    VideoFormat bih;
    AudioFormat wfx;      // from the AVI's audio stream or the WAV file
    uint32_t dwFields;    // video fields per frame: 1 or 2
    uint32_t dwFileSize;
    uint32_t dwIdxAdjust; // added to an idx1 offset gives the chunk's header position
    uint32_t dwIdxItems;  // 16-byte idx1 entries
    uint32_t dwPosIDX1;   // position of the first idx1 entry
    uint32_t dwPosMOVI;   // position of the movi list type
    uint32_t bWAVFile;    // 1: the audio comes from wav.szName
    VideoStreamInfo video;
    AudioStreamInfo audio;
    struct {
        char szName[MAX_PATH_CHARS + 1];
    } wav;
};
