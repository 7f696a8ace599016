// Examining an AVI file before it is added.
#include "frame/gate.h"
#include "media/file_info.h"

// Takes no caller value: an outer call through the gate.
extern "C" uint32_t VADIRU_CALL zkAVIPlay_FileInfo(const char* aviPath, ClipInfo* info)
{
    GateHold gate(0, "FileInfo");
    if (!gate.entered())
        return 0;
    return ExamineFile(aviPath, info);
}
