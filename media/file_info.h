// Diagnostics on top of the AVI reader: what a file holds before it is added
// (ClipInfo), and a dump of one play-list entry to the debug output.
#pragma once

#include "media/play_list.h"
#include "vadiru.h"

#include <cstdint>

// The body of zkAVIPlay_FileInfo, run with the gate held: parses the file as
// an add without flags and a frame range would, touching no play-list entry.
// 1 on success; 0 after a report, with info->dwResult set once the record
// has been accepted.
uint32_t ExamineFile(const char* aviPath, ClipInfo* info);

// Every field of the entry through DebugOut; a snapshot when the engine runs.
void DumpAddedFileInfo(const PlayListEntry* entry);
