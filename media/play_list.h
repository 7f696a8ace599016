// The play list: a fixed array of at most 999 entries, filled in order by
// zkAVIPlay_AddFileEx. Everything the engine knows of a clip lives in its
// entry: the parsed description (`file`), the playback half (`pb`) and the
// records of its two files. A slot is not cleared when it is reused.
#pragma once

#include "frame/memory.h"
#include "media/file_desc.h"
#include "media/media_file.h"

#include <cstdint>

constexpr uint32_t PLAY_LIST_MAX = 999;

// One chunk of an in-memory index: where its data lies and how long it is.
struct IndexItem {
    uint32_t dwOffset;
    uint32_t dwSize;
};

struct PlayListEntry {
    FileDesc file;
    struct {
        struct {
            struct {
                IndexItem* pBuf;
                MemBlock mem; // the allocation behind pBuf
                uint32_t dwA, dwZ;       // frames whose items are held; 0xFFFFFFFF when none
                uint32_t dwReqA, dwReqZ; // requested first and last frame, inclusive
                uint32_t dwAdjZ;         // last frame to play after reconciliation
                uint32_t dwPosLast;      // index position where the next fill continues
                uint32_t dwBufItems;
            } idx;
            struct {
                uint32_t dwA, dwZ;
            } pos;
            uint32_t dwReadAlign;
        } video;
        struct {
            struct {
                IndexItem* pBuf;
                MemBlock mem;
                uint32_t dwA, dwZ, dwPosLast, dwBufItems;
                uint32_t dwReqA, dwReqZ; // first and last audio chunk of the range
                uint32_t dwReqAOffs;     // bytes skipped in the first
                uint32_t dwReqZLen;      // bytes used of the last
            } idx;
            struct {
                uint32_t dwA, dwZ;
                uint32_t dwAdjZ; // audio bytes to play
                uint32_t dwReqA, dwReqZ;
                uint32_t dwDone;
            } pos;
        } audio;
        struct {
            uint32_t dwDataA, dwDataZ; // first and last byte of the data chunk's content
            uint32_t dwPlayA, dwPlayZ; // first and last byte to play
            uint32_t dwPlayLen;
        } wav;
        struct {
            uint32_t dwPosA, dwPosZ, dwPlayOffs, dwReadOffs, dwInitialOffs, dwLastOffs;
            uint32_t dwMaxFilePos, dwMaxFilePosReal, dwMinFilePos;
        } ring;
        struct {
            uint32_t bBusy;
            void* hFileSema;
            struct {
                uint32_t bRun, bWAV;
            } read;
            struct {
                uint32_t bRun, bAddBuffer, bAddAudBuffer;
            } play;
        } run;
    } pb;
    MediaFile aviFile;
    MediaFile wavFile;
    uint32_t dwAddFlags; // ADDFILE_* as given to zkAVIPlay_AddFileEx
};

extern PlayListEntry playList[PLAY_LIST_MAX];
// Number of entries in the play list.
extern uint32_t dwFileCount;

// Empties the list (Open, Unprepare, the release after a failed preparation).
void PlayListEmpty();
