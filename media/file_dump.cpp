#include "frame/errors.h"
#include "media/file_info.h"
#include "media/log_format.h"

#include <cstdint>

namespace {

unsigned long address(const void* p)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

void dump_sizes(uint32_t items, uint32_t total, uint32_t max, uint32_t min, uint32_t avg)
{
    DebugOut("          .dwIdxItems : %lu\n", lu(items));
    DebugOut("          .dwTotalSize: %lu\n", lu(total));
    DebugOut("          .dwMaxSize  : %lu\n", lu(max));
    DebugOut("          .dwMinSize  : %lu\n", lu(min));
    DebugOut("          .dwAvgSize  : %lu\n", lu(avg));
}

void dump_file(const FileDesc& f)
{
    DebugOut("file.szName: %s\n", f.szName);
    DebugOut("    .dwFileSize : %lu\n", lu(f.dwFileSize));
    DebugOut("    .dwIdxAdjust: %lu\n", lu(f.dwIdxAdjust));
    DebugOut("    .dwIdxItems : %lu\n", lu(f.dwIdxItems));
    DebugOut("    .dwPosIDX1  : %lu\n", lu(f.dwPosIDX1));
    DebugOut("    .dwPosMOVI  : %lu\n", lu(f.dwPosMOVI));
    const VideoStreamInfo& v = f.video;
    DebugOut("    .video.bIncluded  : %d\n", static_cast<int>(v.bIncluded));
    DebugOut("          .bValid     : %d\n", static_cast<int>(v.bValid));
    dump_sizes(v.dwIdxItems, v.dwTotalSize, v.dwMaxSize, v.dwMinSize, v.dwAvgSize);
    const AudioStreamInfo& a = f.audio;
    DebugOut("    .audio.bIncluded  : %lu\n", lu(a.bIncluded));
    DebugOut("          .bValid     : %lu\n", lu(a.bValid));
    dump_sizes(a.dwIdxItems, a.dwTotalSize, a.dwMaxSize, a.dwMinSize, a.dwAvgSize);
    DebugOut("          .dwBytesPerFrame: %lu\n", lu(a.dwBytesPerFrame));
    DebugOut("    .wav.szName: %s\n", f.wav.szName);
}

void dump_window(uint32_t a, uint32_t z)
{
    DebugOut("            .dwA       : %lu\n", lu(a));
    DebugOut("            .dwZ       : %lu\n", lu(z));
}

void dump_request(uint32_t a, uint32_t z)
{
    DebugOut("            .dwReqA    : %lu\n", lu(a));
    DebugOut("            .dwReqZ    : %lu\n", lu(z));
}

void dump_fill(uint32_t pos_last, uint32_t buf_items)
{
    DebugOut("            .dwPosLast : %lu\n", lu(pos_last));
    DebugOut("            .dwBufItems: %lu\n", lu(buf_items));
}

void dump_video(const PlayListEntry& e)
{
    const auto& v = e.pb.video;
    DebugOut("pb.video.idx.pBuf      : 0x%08lx\n", address(v.idx.pBuf));
    dump_window(v.idx.dwA, v.idx.dwZ);
    dump_request(v.idx.dwReqA, v.idx.dwReqZ);
    DebugOut("            .dwAdjZ    : %lu\n", lu(v.idx.dwAdjZ));
    dump_fill(v.idx.dwPosLast, v.idx.dwBufItems);
    DebugOut("        .pos.dwA    : %lu\n", lu(v.pos.dwA));
    DebugOut("            .dwZ    : %lu\n", lu(v.pos.dwZ));
    DebugOut("        .dwReadAlign: %lu\n", lu(v.dwReadAlign));
}

void dump_audio(const PlayListEntry& e)
{
    const auto& a = e.pb.audio;
    DebugOut("  .audio.idx.pBuf      : 0x%08lx\n", address(a.idx.pBuf));
    dump_window(a.idx.dwA, a.idx.dwZ);
    dump_request(a.idx.dwReqA, a.idx.dwReqZ);
    DebugOut("            .dwReqAOffs: %lu\n", lu(a.idx.dwReqAOffs));
    DebugOut("            .dwReqZLen : %lu\n", lu(a.idx.dwReqZLen));
    dump_fill(a.idx.dwPosLast, a.idx.dwBufItems);
    DebugOut("        .pos.dwA   : %lu\n", lu(a.pos.dwA));
    DebugOut("            .dwZ   : %lu\n", lu(a.pos.dwZ));
    DebugOut("            .dwAdjZ: %lu\n", lu(a.pos.dwAdjZ));
    DebugOut("            .dwReqA: %lu\n", lu(a.pos.dwReqA));
    DebugOut("            .dwReqZ: %lu\n", lu(a.pos.dwReqZ));
    DebugOut("            .dwDone: %lu\n", lu(a.pos.dwDone));
}

void dump_engine(const PlayListEntry& e)
{
    const auto& r = e.pb.ring;
    DebugOut("  .ring.dwPosA          : %lu\n", lu(r.dwPosA));
    DebugOut("       .dwPosZ          : %lu\n", lu(r.dwPosZ));
    DebugOut("       .dwPlayOffs      : %lu\n", lu(r.dwPlayOffs));
    DebugOut("       .dwReadOffs      : %lu\n", lu(r.dwReadOffs));
    DebugOut("       .dwInitialOffs   : %lu\n", lu(r.dwInitialOffs));
    DebugOut("       .dwLastOffs      : %lu\n", lu(r.dwLastOffs));
    DebugOut("       .dwMaxFilePos    : %lu\n", lu(r.dwMaxFilePos));
    DebugOut("       .dwMaxFilePosReal: %lu\n", lu(r.dwMaxFilePosReal));
    DebugOut("       .dwMinFilePos    : %lu\n", lu(r.dwMinFilePos));
    const auto& run = e.pb.run;
    DebugOut("  .run.bBusy    : %d\n", static_cast<int>(run.bBusy));
    DebugOut("      .hFileSema: 0x%08lx\n", address(run.hFileSema));
    DebugOut("      .read.bRun: %d\n", static_cast<int>(run.read.bRun));
    DebugOut("           .bWAV: %d\n", static_cast<int>(run.read.bWAV));
    DebugOut("      .play.bRun         : %d\n", static_cast<int>(run.play.bRun));
    DebugOut("           .bAddBuffer   : %d\n", static_cast<int>(run.play.bAddBuffer));
    DebugOut("           .bAddAudBuffer: %d\n", static_cast<int>(run.play.bAddAudBuffer));
}

} // namespace

void DumpAddedFileInfo(const PlayListEntry* entry)
{
    DebugOut("DumpAddedFileInfo(0x%08lx)\n", address(entry));
    if (!plat::is_readable(entry, sizeof *entry)) {
        DebugOut("IsBadReadPtr !!!\n");
        return;
    }
    dump_file(entry->file);
    dump_video(*entry);
    dump_audio(*entry);
    dump_engine(*entry);
}
